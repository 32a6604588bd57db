/*
 * Plain state for the camera view, without logic of its own: the images, the position and zoom
 * limits, the display options, and the flags and watcher for background results.
 */
#pragma once

#include "CameraView.h"

#include <QFutureWatcher>
#include <QPixmap>

class CameraViewPrivate
{
public:
    QImage sourceImage;
    std::shared_ptr<QImage> resultImage;
    QPixmap checkerboard;
    QPoint resultPosition;
    QPoint lookPoint;
    double scale = 1.0;
    double zoomStep = 2.0;
    double maximumScale = 32.0;
    double minimumScale = 1.0;
    KTDocumentInterface* document = nullptr;
    QFutureWatcher<CameraView::ProcessNewPosResult>* watcher = nullptr;
    unsigned layerIndex = 0;
    bool idle = true;
    bool rebuildPending = false;
    bool showCross = true;
    bool showZoomText = true;
    CameraView::GridType gridType = CameraView::GridNone;
    KTColorTransformBase* transform = nullptr;
    bool transformUpdatePending = false;
    int wheelRemainder = 0;
    /* Keeping the connection handles allows each of these connections to be cut singly, leaving
       other connections between the same objects alone. */
    QMetaObject::Connection profileConnection;
    QMetaObject::Connection channelConnection;
    QMetaObject::Connection closeConnection;
};
