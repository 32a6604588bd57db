#pragma once

// What the document area, the document view, the document sub-window and
// the main window take from a drop: local files, or image data when the drag
// names no local file. One body for all, so a file dropped anywhere on the
// program opens the same way.

#include <QDropEvent>
#include <QImage>
#include <QStringList>

class QMimeData;

namespace VLDocumentDrops {

// The drag is worth accepting: its drop brings a local file or an image.
bool Accepts(const QMimeData* data);

struct Dropped
{
    enum Kind { Nothing, Files, Image } kind = Nothing;
    QStringList files; // absolute local paths only, each once, in the drag's order
    QImage image;      // null when the data could not be made an image
    int mouseButtons = 0;
};

// Reads the drop; local files win over image data, which is taken when no
// address is a local file (a picture dragged from a web page).
Dropped Read(const QDropEvent* event);

// The body of dragEnterEvent and dragMoveEvent: the proposed action is
// accepted when the drag is worth it.
void AcceptIfWanted(QDragMoveEvent* event);

// The body of dropEvent: hands the files or the image to onFiles or onImage
// (each called with the Dropped) and accepts the proposed action.
template <class OnFiles, class OnImage>
void Deliver(QDropEvent* event, OnFiles onFiles, OnImage onImage)
{
    const Dropped dropped = Read(event);
    if (dropped.kind == Dropped::Files)
        onFiles(dropped);
    else if (dropped.kind == Dropped::Image)
        onImage(dropped);
    event->acceptProposedAction();
}

// The same, emitting the receiver's DropFiles or DropImage with the mouse
// buttons held.
template <class Receiver>
void Deliver(QDropEvent* event, Receiver* receiver)
{
    Deliver(
        event, [receiver](const Dropped& dropped) { emit receiver->DropFiles(dropped.files, dropped.mouseButtons); },
        [receiver](const Dropped& dropped) { emit receiver->DropImage(dropped.image, dropped.mouseButtons); });
}

// The same for a receiver whose DropFiles and DropImage take no buttons.
template <class Receiver>
void DeliverWithoutButtons(QDropEvent* event, Receiver* receiver)
{
    Deliver(
        event, [receiver](const Dropped& dropped) { emit receiver->DropFiles(dropped.files); },
        [receiver](const Dropped& dropped) { emit receiver->DropImage(dropped.image); });
}

} // namespace VLDocumentDrops
