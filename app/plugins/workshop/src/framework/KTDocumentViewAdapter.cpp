/*
 * Gives tools a single access point to a document widget, its view and the document shown there;
 * queries to the view answer with null or default values once it is gone. The current document's
 * signals are wired in ConnectDocument and wired anew when the view reports another document. The
 * adapter's own lock is a flag kept here, separate from the document's lock, whose changes are
 * passed on as DocumentLockChanged.
 */
#include "KTDocumentViewAdapter.h"

#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"

#include <QGraphicsItem>
#include <QGraphicsScene>

KTDocumentViewAdapter::KTDocumentViewAdapter(VLDocumentWidget* widget, QObject* parent)
    : IDocumentView(parent), m_widget(widget), m_view(widget ? widget->GetView() : nullptr)
{
    if (m_view)
        connect(m_view.data(), &VLDocumentView::DocumentChanged, this, &KTDocumentViewAdapter::OnViewDocumentChanged);
    ConnectDocument();
}

KTDocumentViewAdapter::~KTDocumentViewAdapter() = default;

void KTDocumentViewAdapter::OnViewDocumentChanged()
{
    if (m_document)
        disconnect(m_document.data(), nullptr, this, nullptr);
    // Once disconnected, the old document can no longer report BackupFinished, so a backup under
    // way there would leave this flag stuck at true.
    m_backupRunning = false;
    ConnectDocument();
}

void KTDocumentViewAdapter::ConnectDocument()
{
    KTDocumentModel* model = m_view ? m_view->GetModel() : nullptr;
    m_document = model ? model->GetDocument() : nullptr;
    if (!m_document)
        return;
    KTDocumentInterface* document = m_document.data();
    // Each lambda has this adapter as its context object, so the disconnect in
    // OnViewDocumentChanged, which names the adapter as receiver, removes them as well.
    connect(document, &KTDocumentInterface::BackupProcessing, this, [this] { m_backupRunning = true; });
    connect(document, &KTDocumentInterface::BackupFinished, this, [this] { m_backupRunning = false; });
    connect(document, &KTDocumentInterface::Locked, this, [this] { emit DocumentLockChanged(true); });
    connect(document, &KTDocumentInterface::Unlocked, this, [this] { emit DocumentLockChanged(false); });
    connect(document, &KTDocumentInterface::DocumentStateChanged, this, &KTDocumentViewAdapter::DocumentStateChanged);
}

VLDocumentView* KTDocumentViewAdapter::GetView() const
{
    return m_view.data();
}

KTDocumentInterface* KTDocumentViewAdapter::GetDocument() const
{
    // The document may outlive its view; without the view it is reported as absent.
    return m_view ? m_document.data() : nullptr;
}

KestUndoStack* KTDocumentViewAdapter::GetHistory() const
{
    return m_view ? m_view->GetHistory() : nullptr;
}

QGraphicsScene* KTDocumentViewAdapter::GetScene() const
{
    return m_view ? m_view->scene() : nullptr;
}

VLDocumentWidget* KTDocumentViewAdapter::GetDocumentWidget() const
{
    return m_widget.data();
}

QCursor KTDocumentViewAdapter::GetCursor() const
{
    return m_view ? m_view->viewport()->cursor() : QCursor();
}

void KTDocumentViewAdapter::SetCursor(const QCursor& cursor)
{
    if (!m_view)
        return;
    // Read before the new cursor goes in, so the saved one is whatever was showing just before the
    // latest call. Setting a cross and then a hand leaves the cross saved.
    m_savedCursor = m_view->viewport()->cursor();
    m_view->viewport()->setCursor(cursor);
    m_view->setCursor(cursor);
}

QCursor KTDocumentViewAdapter::GetSavedCursor() const
{
    return m_savedCursor;
}

bool KTDocumentViewAdapter::IsLocked() const
{
    return m_locked;
}

bool KTDocumentViewAdapter::Lock()
{
    // The lock is not counted: a second Lock fails while the first is held, and a single Unlock
    // releases it.
    if (m_locked)
        return false;
    m_locked = true;
    emit Locked();
    return true;
}

bool KTDocumentViewAdapter::Unlock()
{
    if (m_locked) {
        m_locked = false;
        emit Unlocked();
    }
    // Unlocking what is not locked also succeeds, but emits nothing.
    return true;
}

QPoint KTDocumentViewAdapter::MapFromGlobal(const QPoint& point) const
{
    return m_view ? m_view->viewport()->mapFromGlobal(point) : QPoint();
}

QPoint KTDocumentViewAdapter::MapToGlobal(const QPoint& point) const
{
    return m_view ? m_view->viewport()->mapToGlobal(point) : QPoint();
}

QPointF KTDocumentViewAdapter::MapToScene(const QPoint& point) const
{
    return m_view ? m_view->mapToScene(point) : QPointF();
}

QPoint KTDocumentViewAdapter::MapFromScene(const QPointF& point) const
{
    return m_view ? m_view->mapFromScene(point) : QPoint();
}

QPainterPath KTDocumentViewAdapter::MapFromScene(const QPainterPath& path) const
{
    return m_view ? m_view->mapFromScene(path) : QPainterPath();
}

QList<QGraphicsItem*> KTDocumentViewAdapter::ItemsAt(const QPointF& center, double rx, double ry) const
{
    if (!m_view || !m_view->scene())
        return {};
    // Centre and radii are in view coordinates, so the area picked in the scene depends on the
    // zoom: at 200 % a radius of 10 covers 5 scene units. The topmost item comes first in the
    // result.
    QPainterPath ellipse;
    ellipse.addEllipse(center, rx, ry);
    return m_view->scene()->items(m_view->mapToScene(ellipse), Qt::IntersectsItemShape, Qt::DescendingOrder,
                                  m_view->transform());
}

bool KTDocumentViewAdapter::IsBackupRunning() const
{
    return m_backupRunning;
}
