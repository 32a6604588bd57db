#pragma once

#include "NavigatorWidget.h"

#include <QFutureWatcher>
#include <QMutex>
#include <QPixmap>

#include <VLImage.h>

class NavigatorWidgetPrivate
{
public:
    QPixmap thumbnail;
    // Guards the document pointer and the colour transform against the task.
    QMutex mutex;
    KTDocumentInterface* document = nullptr;
    KTColorTransformBase* transform = nullptr;
    QRectF viewRect;
    QRectF frame;
    QRectF dragBounds;
    bool dragging = false;
    QPoint dragStart;
    QPointF frameOriginAtDragStart;
    QTransform documentToThumbnail;
    QSize documentSize;
    QFutureWatcher<NavigatorWidget::ProcessingResult>* watcher = nullptr;
    QPainterPath cross;
    bool rebuildPending = false;
    bool idle = true;
};

// The thumbnail of a composite as the navigator makes it: the whole image
// when it fits 1024 x 768, else scaled by min(1023 / width, 767 / height)
// into (trunc(width x s), trunc(height x s)) pixels; transform receives the
// scaling.
QImage NavigatorThumbnail(const VLImage<KTRGBA32i, 128, 128>& composite, QTransform* transform);
