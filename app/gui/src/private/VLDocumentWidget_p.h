#pragma once

#include <QCursor>
#include <QList>
#include <QMetaObject>
#include <QPointer>

class KTDocumentGuides;
class KTDocumentInterface;
class QProgressBar;
class QScrollBar;
class QWidget;
class ScaleSlider;
class VLDocumentView;
class VLDocumentWidget;

class VLDocumentWidgetPrivate
{
public:
    explicit VLDocumentWidgetPrivate(VLDocumentWidget* owner) : q(owner) {}

    // Rebuilds the grid with or without the rulers.
    void Layout(bool rulers);
    // Both rulers take the view's zoom and the place of the canvas corner.
    void FollowView();
    void UpdateTitle();
    void ShowOverlayBars();
    void HideOverlayBars();
    bool HandleRulerEvent(ScaleSlider* ruler, QEvent* event);
    // Takes the window's guide map away from a document that still refers
    // to it.
    void DetachGuideMap(KTDocumentInterface* document);
    void StopStylizationTimer();

    VLDocumentWidget* q;
    QPointer<KTDocumentInterface> document;
    QList<QMetaObject::Connection> documentConnections;
    int stylizationTimer = -1;
    QProgressBar* progress = nullptr;
    ScaleSlider* horizontalRuler = nullptr;
    ScaleSlider* verticalRuler = nullptr;
    KTDocumentGuides* guides = nullptr;
    VLDocumentView* view = nullptr;
    QScrollBar* verticalBar = nullptr;
    QScrollBar* horizontalBar = nullptr;
    QWidget* corner = nullptr;
    QCursor horizontalGuideCursor;
    QCursor verticalGuideCursor;
    QCursor savedCursor;
    bool guideDrag = false;
    bool rulersShown = false;
};
