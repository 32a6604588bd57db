#pragma once

#include <QCursor>
#include <QList>
#include <QPainterPath>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTransform>

class KestUndoStack;
class KTDocumentModel;
class KTPathElement;
class KTPathSelectionModel;
class KTPathsListModel;
class KTViewport;
class PathStrokeItem;
class QAction;
class QBackingStore;
class QItemSelectionModel;
class QWidget;
class VLDocumentView;
class VLSplitter;

class VLDocumentViewPrivate
{
public:
    explicit VLDocumentViewPrivate(VLDocumentView* owner);

    bool HasDocument() const;
    // Switches panning off without the checks of EnablePanning: anchor from
    // the cursor, the saved cursor back, PanningEnabled(false).
    void StopPanning();
    void StopWatchingPopup();
    void StopTimer(int& id);
    // The path items, the history and both selections of the bound document
    // go.
    void DropDocumentState();
    KTPathsListModel* Paths() const;
    // The outline of a sub-path in scene units, and a stroke item drawing it.
    QPainterPath Outline(const QList<KTPathElement>& elements) const;
    PathStrokeItem* MakePathItem(const QList<KTPathElement>& elements) const;
    int CurrentPathRow() const;
    // The sub-path's elements when the path is the selection's current one.
    bool CurrentSubPath(int path, int sub, QList<KTPathElement>& elements) const;
    // The scroll position at a zoom: the scroll bar's value, or where the
    // view centres a canvas that fits.
    int ViewportPosition(Qt::Orientation orientation, double zoom) const;
    // Tells the viewport the zoom and scroll position and rebuilds the
    // converter: the end of every change of zoom, range or canvas size.
    void TellViewportScale();
    // Sets the zoom, kept within its limits, about the scene point (which
    // stays under its viewport pixel) and announces it; nothing when the
    // limit it would pass is already reached.
    void ZoomTo(double wanted, const QPointF& scenePoint);
    // The mask keys (Shift+1, Shift+2) are on while the view is the active
    // one, its switching allowed and the key hook's switch on.
    void UpdateMaskKeys();
    // A new screen: repaints what it changed where the view shows it.
    void OnScreenChanged();

    VLDocumentView* q;

    KTDocumentModel* model = nullptr;
    KestUndoStack* history = nullptr;
    KTViewport* viewport = nullptr;
    QItemSelectionModel* layerSelection = nullptr;
    KTPathSelectionModel* pathSelection = nullptr;
    QList<PathStrokeItem*> pathItems;
    QPointer<QWidget> watchedPopup;
    QRectF actualSceneRect;
    QPoint panAnchor;
    double splitterPosition = 0.0;
    QCursor savedCursor;
    int wheelRemainder = 0;
    int autoscrollTimer = -1;
    int repaintTimer = -1;
    bool panningOn = false;
    bool autoscrollEnabled = false;
    bool panningAllowed = true;
    bool panDrag = false;
    double pixelRatio = 1.0;
    double scale = 1.0;
    bool scrollSyncSuppressed = false;
    bool toolEnabled = true;
    bool popupTrackingSaved = false;
    bool repaintPending = false;
    // The screen the viewport widget was last asked to show: the offset it
    // was made for and its logical size, whether it shows the zoom asked
    // (and so stands at its own offset), and whether a repaint it asked
    // for is still to come.
    QPoint shownOffset;
    QSize shownSize;
    bool shownPlaced = false;
    bool screenUpdatePending = false;
    // The viewport's size at its last paint of a screen into the window
    // (empty before, and again once the viewport is hidden: what the
    // window holds there may be another widget's since), and the window's
    // backing store then, with its size: a new one holds nothing of ours.
    QSize paintedSize;
    const QBackingStore* paintedStore = nullptr;
    QSize paintedStoreSize;
    // The view asked the viewport to repaint for a zoom whose screen is
    // still to come: that repaint may leave the window's picture as it is.
    bool keepShownPicture = false;
    // The window shows all of the screen at hand scaled to the zoom asked
    // (a part of it painted meanwhile needs nothing more).
    bool scaledPictureShown = false;
    QString visibleMaskLayer;
    QAction* showMaskAction = nullptr;
    QAction* hideMaskAction = nullptr;
    // EnableViewModeSwitching's word on the mask keys.
    bool maskKeysAllowed = true;
    VLSplitter* previewSplitter = nullptr;
    bool deleteState = false;
    QTransform converter;

    // The bound document's connections (document, its paths model).
    QList<QMetaObject::Connection> documentConnections;
    QList<QMetaObject::Connection> keyHookConnections;
};

// Sets a flag for the life of the scope.
class VLFlagScope
{
public:
    explicit VLFlagScope(bool& flag, bool value = true) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~VLFlagScope() { m_flag = m_old; }
    VLFlagScope(const VLFlagScope&) = delete;
    VLFlagScope& operator=(const VLFlagScope&) = delete;

private:
    bool& m_flag;
    bool m_old;
};
