#pragma once

// What the document view and the document sub-window take from a drop: local
// files, or image data when the drag carries no addresses. One body for
// both, so a file dropped on a window or on its view opens the same way.

#include <QDropEvent>
#include <QImage>
#include <QStringList>

class QMimeData;

namespace VLDocumentDrops {

// The drag is worth accepting: it has an image or addresses.
bool Accepts(const QMimeData* data);

struct Dropped
{
    enum Kind { Nothing, Files, Image } kind = Nothing;
    QStringList files; // local files only, in the drag's order
    QImage image;      // null when the data could not be made an image
    int mouseButtons = 0;
};

// Reads the drop; addresses win over image data, and addresses none of
// which is a local file give Nothing.
Dropped Read(const QDropEvent* event);

// The body of dragEnterEvent and dragMoveEvent: the proposed action is
// accepted when the drag is worth it.
void AcceptIfWanted(QDragMoveEvent* event);

// The body of dropEvent: emits the receiver's DropFiles or DropImage.
template <class Receiver>
void Deliver(QDropEvent* event, Receiver* receiver)
{
    const Dropped dropped = Read(event);
    if (dropped.kind == Dropped::Files)
        emit receiver->DropFiles(dropped.files, dropped.mouseButtons);
    else if (dropped.kind == Dropped::Image)
        emit receiver->DropImage(dropped.image, dropped.mouseButtons);
    event->acceptProposedAction();
}

} // namespace VLDocumentDrops
