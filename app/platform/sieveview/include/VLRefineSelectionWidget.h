#pragma once

// The settings of Refine selection: smooth, feather, contrast and shift
// edge over the document's selection mask (the widget's source), and how the
// view shows the selection while the dialog is open: 0 the usual display,
// 1 over a black shield, 2 over a white one, 3 over the custom colour (red
// at first). The result is the refined mask with its canvas offset, grown
// by the feather's reach and clipped to the canvas.

#include "KTFilterWidgetBase.h"

#include <VLRefineSelectionProcessing.h>

#include <QColor>

class KTFilterColorButton;
class KTFilterValueControls;
class QComboBox;

class VLRefineSelectionWidget : public KTFilterWidgetImp<VLRefineSelectionProcessing::VLRefineSelectionResult>
{
    Q_OBJECT

public:
    enum Mode
    {
        Ants = 0,
        OnBlack = 1,
        OnWhite = 2,
        OnCustom = 3,
    };

    explicit VLRefineSelectionWidget(Form form, QWidget* parent = nullptr);
    ~VLRefineSelectionWidget() override;

    void SetCanvasSize(const QSize& size) { m_canvas = size; }
    // The selection mask's offset on the canvas (the source's position).
    void SetSelectionOffset(const QPoint& offset) { SetLayerPos(offset); }
    QPoint GetSelectionOffset() const { return GetLayerPos(); }

    int SelectionMode() const;
    void SetSelectionMode(int mode);
    QColor GetCustomColor() const;
    void SetCustomColor(const QColor& color);

    VLRefineSelectionProcessing::Params GetValue() const;
    void SetValue(const VLRefineSelectionProcessing::Params& params);
    void Reset() override;
    // The latest result; the source at its offset while there is none.
    VLRefineSelectionProcessing::VLRefineSelectionResult GetProcessingResult() const override;

signals:
    void ModeChanged();
    void ShieldColorChanged();

protected:
    KTPreviewEngine::Kernel MakeKernel() const override;

private:
    void Load(const VLRefineSelectionProcessing::Params& params);

    QSize m_canvas;
    bool m_loading = false;
    KTFilterValueControls* m_smooth = nullptr;
    KTFilterValueControls* m_feather = nullptr;
    KTFilterValueControls* m_contrast = nullptr;
    KTFilterValueControls* m_shift = nullptr;
    QComboBox* m_mode = nullptr;
    KTFilterColorButton* m_color = nullptr;
};
