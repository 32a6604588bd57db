#pragma once

// The view of one open document: a graphics view that paints the screen its
// viewport (KTViewport) renders off the interface thread and then the scene
// items (tool overlays, guides, path outlines) on top. Every tool, panel and
// dialog reaches the document on screen through it.
//
// It owns the layers model, the viewport and, for each bound document, the
// undo stack, the layer selection and the path selection. It keeps the zoom
// factor (0.05 to 40) and the scroll position (its two scroll bars, which a
// document window hides and mirrors), converts viewport points to scene
// points, pans with the space bar or for a tool, scrolls while a left drag
// leaves it, zooms with Alt+wheel, shows the split before/after preview and
// a layer's mask, and outlines the path selected in the paths panel.
//
// Scene units are document pixels divided by the pixel ratio (2 when the
// application's device pixel ratio is above 1, else 1): at zoom 1 one
// document pixel covers one device pixel. A viewport point q shows the scene
// point (q + scroll position) / zoom.
//
// Destroying the view ends its document's life: the document goes to the
// disposer (or is released at once when there is none).
//
// Decisions recorded here:
// - Zoom factors that are not finite are ignored like a factor of 0, so the
//   zoom never leaves 0.05 to 40.
// - Binding a document while the zoom is already 1 still lays out the scene
//   rectangle and scroll range for the new canvas and tells the viewport
//   (no ScaleChanged: the zoom did not change).
// - Alt+wheel takes the horizontal angle, or the vertical one when the
//   window system left the wheel vertical (not every desktop turns it).
//
// Interface thread only.

#include <QCursor>
#include <QGraphicsView>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>

class GuideItem;
class KestUndoStack;
class KTColorTransformBase;
class KTDocumentInterface;
class KTDocumentModel;
class KTPathSelectionModel;
class KTViewport;
class QItemSelection;
class QItemSelectionModel;
class VLDocumentViewPrivate;

class VLDocumentView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit VLDocumentView(QWidget* parent = nullptr);
    ~VLDocumentView() override;

    // ---- binding and activation -------------------------------------------

    void SetDocument(KTDocumentInterface* document);
    // The current view follows the key hook (the space bar pans).
    void Activate();
    void Deactivate();
    KTDocumentModel* GetModel() const;
    // The next three are null while no document is bound; the path selection
    // also when the document has no paths model.
    KestUndoStack* GetHistory() const;
    QItemSelectionModel* GetLayerSelection() const;
    KTPathSelectionModel* GetPathSelection() const;
    // A new transform (owned by the caller) from the document's profile to
    // the working profile with the channel filter.
    KTColorTransformBase* GetColorTransform() const;

    // ---- zoom and scrolling -----------------------------------------------

    // Multiplies the zoom by factor about a scene point, which stays under
    // the same viewport pixel.
    void Scale(double factor, const QPointF& scenePoint);
    void SetFactor(double scale, const QPointF& scenePoint);
    void ActualPixels();
    // Fits the canvas into the viewport (a margin of 5 pixels) and centres it.
    void FitSizeToViewPort();
    double GetScale() const;
    void MoveViewportTo(const QPointF& scenePoint);
    QRectF GetActualSceneRect() const;
    int GetPixelRatio() const;
    // False only while an anchored zoom replaces the scene rectangle.
    bool IsToolEnabled() const;

    // ---- coordinates ------------------------------------------------------

    QPointF ConvertCoordinates(const QPointF& viewportPoint) const;
    // Snaps to the device pixel grid by truncation toward zero.
    QPointF RatioRound(const QPointF& point) const;
    QRectF RatioRound(const QRectF& rect) const;
    double RatioRound(double value) const;

    // ---- panning, autoscroll, cursor --------------------------------------

    void AllowPanning(bool allow);
    bool IsPanningAllowed() const;
    void EnablePanning(bool enable);
    bool IsPanningEnabled() const;
    void EnableAutoscroll(bool enable);
    bool IsAutoscrollEnabled() const;
    // While panning the hand stays; the cursor shows when panning ends.
    void SetOverrideCursor(const QCursor& cursor);
    void RestoreOverrideCursor();

    // ---- renderer settings, passed to the viewport ------------------------

    void EnableSelectionAnts(bool enable);
    void SetSelectionMode(unsigned int mode);
    void SetSelectionShieldColor(const QColor& color);
    void SetDynamicResolutionScalingActive(bool active);
    void SetDynamicResolutionScalingEnabled(bool enabled);
    void SetDynamicResolutionScalingValue(float value);

    // ---- panels and modes -------------------------------------------------

    void BlockLayerOrderOperations(bool block);
    void BlockPathOrderOperations(bool block);
    void BlockStylizationView(bool block);
    void EnableViewModeSwitching(bool enable);
    void ShowMask();
    void HideMask();
    QString GetVisibleMaskLayer() const;
    bool IsMaskVisible() const;
    void CreatePreview();
    void RemovePreview();
    void MovePreviewSplitter(double position);
    void HideSplitter(bool hide);
    void SetDeleteState(bool state);
    bool GetDeleteState() const;

    // The viewport that renders the document (tests and the benchmark).
    KTViewport* GetViewport() const;

signals:
    // First thing in the destructor, while the view, its model and its
    // document are whole: a listener that holds the document lets it go
    // here (the view releases it before QObject::destroyed is sent).
    void AboutToBeDestroyed();
    void SceneAreaChanged();
    void DropFiles(QStringList fileNames, int mouseButtons);
    void DropImage(QImage image, int mouseButtons);
    void ScaleChanged(double scale);
    void DocumentChanged();
    void StyleChanged();
    void PanningEnabled(bool enabled);
    void BlockLayerOrder(bool block);
    void BlockPathOrder(bool block);
    void EmitRemoveGuides(QList<int> keys);
    void EmitInsertGuides(QMap<int, GuideItem>& guides);
    void EmitMoveGuides(QList<int> keys, QList<QLineF> lines);
    void CheckDocumentGuides();
    void EmitLockGuides();
    void EmitUnlockGuides();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

public slots:
    // The repaint throttle: at most one repaint per 20 ms while scene changes
    // keep coming. Callers connect it to the scene themselves.
    void OnSceneChanged(QList<QRectF> region);

private slots:
    void OnDocumentDestroyed(QObject* document);
    void OnPathChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnSubpathInserted(int path, int sub);
    void OnSubpathChanged(int path, int sub);
    void OnSubpathRemoved(int path, int sub);
    void OnXViewportPosChanged(int value);
    void OnYViewportPosChanged(int value);
    void OnXViewportRangeChnaged(int minimum, int maximum);
    void OnYViewportRangeChnaged(int minimum, int maximum);
    void OnDocumentSize(QSize size);
    void OnActivateMaskView();
    void OnDeactivateMaskView();
    void OnKeyPress(int key);
    void OnKeyRelease(int key);

private:
    friend class VLDocumentViewPrivate;
    // The tests reach the timers and overlay items through the private half.
    friend struct VLDocumentViewTesting;

    int GetXViewportPosition() const;
    int GetYViewportPosition() const;
    void UpdateScrollBars();
    void UpdateScrollBars(const QPointF& scenePoint);
    void UpdateCoordinateConverter();
    void RemovePathFromScene();

    std::unique_ptr<VLDocumentViewPrivate> d;
};
