#pragma once

// The typed value writer of the undo temporary files: one overload per value
// type. A data object's Serialize writes its payload through it, value after
// value, with no framing between them; Deserialize reads the same values in
// the same order through IReader. Every overload answers whether the value
// was written in full; the raw-bytes overload answers the number of bytes
// written, or -1. Once one write failed, every later write fails too.

#include <QtCore/qcontainerfwd.h>

class GuideItem;
class KTPathElement;
struct KTRGBA32i;
class QBrush;
class QFont;
class QImage;
class QLineF;
class QMatrix4x4;
class QPainterPath;
class QPoint;
class QPointF;
class QRect;
class QSize;
class QString;
class QTransform;
template <class T, int TW, int TH>
class VLImage;

class IWriter
{
public:
    virtual ~IWriter() = default;

    virtual bool Write(const QImage& value) = 0;
    virtual bool Write(int value) = 0;
    virtual bool Write(unsigned int value) = 0;
    virtual bool Write(double value) = 0;
    virtual bool Write(const QList<KTPathElement>& value) = 0;
    virtual bool Write(const QList<QPair<QList<KTPathElement>, int>>& value) = 0;
    virtual bool Write(const QPainterPath& value) = 0;
    virtual bool Write(const QPoint& value) = 0;
    virtual bool Write(const QPointF& value) = 0;
    virtual int Write(const char* data, int length) = 0;
    virtual bool Write(const QRect& value) = 0;
    virtual bool Write(const QSize& value) = 0;
    virtual bool Write(const QString& value) = 0;
    virtual bool Write(const QTransform& value) = 0;
    virtual bool Write(const VLImage<KTRGBA32i, 128, 128>& value) = 0;
    virtual bool Write(const QBrush& value) = 0;
    virtual bool Write(const QMatrix4x4& value) = 0;
    virtual bool Write(const QFont& value) = 0;
    virtual bool Write(const QByteArray& value) = 0;
    virtual bool Write(const GuideItem& value) = 0;
    virtual bool Write(const QLineF& value) = 0;
};
