#pragma once

// The settings widget of a destructive filter: its controls, and in dialog
// form the frame around them (progress bar, the preview slider switch, OK,
// Cancel and Reset). The widget processes a copy of the layer with the
// preview engine and announces each result with ImageReady(); the filter
// writes the result into the layer.

#include <VLAdjustmentWidget.h>
#include <KTPreviewEngine.h>
#include <VLDocumentView.h>

#include <QPoint>
#include <QPointer>
#include <QRect>

class QCheckBox;
class QGridLayout;
class QProgressBar;
class QPushButton;


class KTFilterWidgetBase : public VLAdjustmentWidget
{
    Q_OBJECT

public:
    enum Form
    {
        PanelForm = 0,
        DialogForm = 1,
    };

    explicit KTFilterWidgetBase(Form form, QWidget* parent = nullptr);
    ~KTFilterWidgetBase() override;

    Form GetForm() const { return m_form; }

    // The canvas in layer coordinates, and the layer's position on it.
    void SetBoundExtending(const QRect& bounds) { m_bounds = bounds; }
    QRect GetBoundExtending() const { return m_bounds; }
    void SetLayerPos(const QPoint& position) { m_layerPos = position; }
    QPoint GetLayerPos() const { return m_layerPos; }

    // The layer's pixels, the selection mask (null or empty: none), the
    // mask's offset from the layer's origin and the selected area in mask
    // coordinates; processing starts after the engine's pause.
    void SetImage(const VLImageRGBA32& image, const VLImageRGBA32* mask, const QPoint& maskOffset,
                  const QRect& selectedArea);
    // The same with the canvas bounds and layer position in one call.
    void SetImage(const VLImageRGBA32& image, const VLImageRGBA32* mask, const QPoint& maskOffset,
                  const QRect& selectedArea, const QRect& bounds, const QPoint& layerPos, VLDocumentView* view);
    void SetView(VLDocumentView* view);
    VLDocumentView* GetView() const { return m_view; }
    // Whether the image given last came with a selection mask.
    bool HasSelection() const { return m_hasSelection; }

    // True when nothing is processing; with cancel the running processing
    // is cancelled first. Otherwise Finished(int) follows once.
    bool WaitForProcessingFinished(bool cancel);
    const VLImageRGBA32& SourceImage() const { return m_engine.Source(); }
    void ClearData();

    KTPreviewEngine* GetEngine() { return &m_engine; }

    // The widget's parameters back to their defaults.
    virtual void Reset() = 0;

signals:
    void ImageReady();
    void Finished(int code);
    void ValueChanged();
    void Ok();
    void Cancel();

protected:
    // The grid the subclass puts its controls in.
    QGridLayout* ControlsLayout() const { return m_controls; }
    // The kernel for the current parameters (read on the GUI thread).
    virtual KTPreviewEngine::Kernel MakeKernel() const = 0;
    // Called by the subclass when the user changed a parameter.
    void UserParamsChanged();
    // Called by the subclass after SetValue: a new run, no ValueChanged.
    void ParamsLoaded();

private slots:
    void OnHidePreviewSlider(bool hide);
    void OnProcessingStarted();
    void OnImageReady();

private:
    Form m_form;
    QRect m_bounds;
    QPoint m_layerPos;
    bool m_hasSelection = false;
    QPointer<VLDocumentView> m_view;
    KTPreviewEngine m_engine;
    QGridLayout* m_controls = nullptr;
    QProgressBar* m_progress = nullptr;
    QCheckBox* m_hideSlider = nullptr;
};

// A filter widget whose processing result has the type Result.
template <class Result>
class KTFilterWidgetImp : public KTFilterWidgetBase
{
public:
    using KTFilterWidgetBase::KTFilterWidgetBase;
    virtual Result GetProcessingResult() const = 0;
};

// The widgets whose result is the layer image itself.
class KTFilterWidget : public KTFilterWidgetImp<VLImageRGBA32>
{
    Q_OBJECT

public:
    using KTFilterWidgetImp<VLImageRGBA32>::KTFilterWidgetImp;
    // The latest result; the source while there is none.
    VLImageRGBA32 GetProcessingResult() const override;
};
