#pragma once

#include "GeometryItem.h"

#include <QPointer>

class QTimer;

class GeometryItemPrivate
{
public:
    // The hook, or null when there is none or it was deleted elsewhere.
    CustomGeometryPaint* LivePainter();
    void ReleasePainter();

    QPen pen = QPen(QBrush(Qt::black), 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    CustomGeometryPaint* painter = nullptr;
    // Set when the hook is a QObject, so that its deletion elsewhere is seen.
    QPointer<QObject> painterObject;
    bool painterIsObject = false;

    QTimer* timer = nullptr;
    int interval = 0;
    int steps = 1;
    int frame = 0;

    QList<QPointer<ControlNode>> nodes;
    bool movingQuietly = false;
};
