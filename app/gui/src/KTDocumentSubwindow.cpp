#include "KTDocumentSubwindow.h"

#include "VLDocumentDrops.h"

#include <QDragEnterEvent>

KTDocumentSubwindow::KTDocumentSubwindow(QWidget* parent) : KTMdiSubWindow(parent)
{
    setAcceptDrops(true);
}

KTDocumentSubwindow::~KTDocumentSubwindow() = default;

void KTDocumentSubwindow::dragEnterEvent(QDragEnterEvent* event)
{
    VLDocumentDrops::AcceptIfWanted(event);
}

void KTDocumentSubwindow::dragMoveEvent(QDragMoveEvent* event)
{
    VLDocumentDrops::AcceptIfWanted(event);
}

void KTDocumentSubwindow::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void KTDocumentSubwindow::dropEvent(QDropEvent* event)
{
    VLDocumentDrops::Deliver(event, this);
}
