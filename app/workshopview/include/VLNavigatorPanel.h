#pragma once
// The navigator panel of the main window: three tabs for the active view, a
// thumbnail with the visible area's frame and the zoom controls, a
// magnifier around the pointer, and the histogram with its read-outs.
// Dragging the frame scrolls the view and zoom edits zoom it; the view's own
// zooming and scrolling move the frame and the controls, each side without
// feeding back into the other.
#include <QPointer>
#include <QRect>
#include <QWidget>

class CameraView;
class HistogramWidget;
class KTCommonComboBox;
class NavigatorWidget;
class QComboBox;
class QLabel;
class QTabWidget;
class QToolButton;
class VLDocumentView;
class VLDoubleSpinBox;
class VLSlider;

class VLNavigatorPanel : public QWidget
{
    Q_OBJECT

public:
    explicit VLNavigatorPanel(QWidget* parent = nullptr);
    ~VLNavigatorPanel() override;

    void SetSourceView(VLDocumentView* view);
    // The pointer's scene point over the followed view: the magnifier looks
    // at the document pixel there.
    void OnMouseMove(QPointF point, Qt::MouseButtons buttons);
    void SetLookAt(const QPoint& point);
    QRect GetDefaultGeometry() const;

    // The zoom presets the buttons step through, in percent.
    static const QVector<double>& ZoomPresets();

private slots:
    void OnViewAboutToBeDestroyed();
    void OnScaleChanged(double zoom);
    void OnZoomChanged(double percent);
    void OnZoomChanged(int value);
    void OnZoomIn();
    void OnZoomOut();
    void OnSceneAreaChanged();
    void OnFrameChanged(QRectF rect);
    void OnCompositionChanged(QRect rect);
    void OnStyleStateChanged(bool enabled);
    void OnStyleChanged();
    void OnHistogrammChanngel(int index);
    void OnHistogramRangeChanged(int minimum, int maximum);
    void OnHistogramCount(int count);
    void OnHistogramStatus(int level, int count);
    void OnHistogramNoInfo();

private:
    void UpdateNavigatorFrame();
    void ConnectView(bool connecting);
    void RebuildDisplays();
    QRectF VisibleSceneRect() const;

    QTabWidget* m_pTabWidget = nullptr;
    NavigatorWidget* m_pNavigator = nullptr;
    VLDoubleSpinBox* m_pZoomSpn = nullptr;
    QToolButton* m_pZoomOut = nullptr;
    VLSlider* m_pZoomSldr = nullptr;
    QToolButton* m_pZoomIn = nullptr;
    CameraView* m_pZoom = nullptr;
    KTCommonComboBox* m_pGridType = nullptr;
    HistogramWidget* m_pHistogram = nullptr;
    QLabel* m_pRange = nullptr;
    QLabel* m_pLevel = nullptr;
    QLabel* m_pPixels = nullptr;
    QLabel* m_pCount = nullptr;
    KTCommonComboBox* m_pChannel = nullptr;
    QPointer<VLDocumentView> m_view;
};
