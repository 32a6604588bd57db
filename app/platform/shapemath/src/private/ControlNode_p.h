#pragma once

#include "ControlNode.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QString>

#include <functional>

class ControlNodePrivate
{
public:
    static ControlNodePrivate* Get(ControlNode* node) { return node->d.get(); }

    // The node's own outline: its shape when it has one, else its rectangle.
    QPainterPath Outline() const;
    QRectF LabelRect() const;
    QRectF Extent() const;
    bool Lit(const ControlNode* node) const { return sunken || active || node->isSelected(); }

    QRectF rect = QRectF(-3.5, -3.5, 7, 7);
    QColor fill = QColor(255, 255, 255);
    QColor edge = QColor(0x32, 0x7B, 0xF5);
    QColor litFill = QColor(0x32, 0x7B, 0xF5);
    QPainterPath customShape;
    QString label;
    QPointF labelOffset;
    QFont labelFont;
    bool shapeAsBound = false;
    bool inverse = false;
    bool sunken = false;
    bool anchor = false;
    bool active = false;
    bool overflow = false;
    bool defaultMove = true;
    int buttons = 0;

    // The geometry item that owns the node hears of its moves before and
    // after they happen, apart from the node's signals (which callers may
    // cut).
    std::function<void()> aboutToMove;
    std::function<void(ControlNode*)> moved;
};
