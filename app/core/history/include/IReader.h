#pragma once

// The typed value reader of the undo temporary files, the twin of IWriter:
// one overload per value type, in the same order. Every overload answers
// whether the value was read in full and was sound (counts, lengths and
// sizes that the bytes left cannot hold are refused before anything is
// allocated); the raw-bytes overload answers the number of bytes read, or
// -1. A failed read leaves its target empty, and once one read failed every
// later read fails too, so a payload stops at its first bad value.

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

class IReader
{
public:
    virtual ~IReader() = default;

    virtual bool Read(QImage& value) = 0;
    virtual bool Read(int& value) = 0;
    virtual bool Read(unsigned int& value) = 0;
    virtual bool Read(double& value) = 0;
    virtual bool Read(QList<KTPathElement>& value) = 0;
    virtual bool Read(QList<QPair<QList<KTPathElement>, int>>& value) = 0;
    virtual bool Read(QPainterPath& value) = 0;
    virtual bool Read(QPoint& value) = 0;
    virtual bool Read(QPointF& value) = 0;
    virtual int Read(char* data, int length) = 0;
    virtual bool Read(QRect& value) = 0;
    virtual bool Read(QSize& value) = 0;
    virtual bool Read(QString& value) = 0;
    virtual bool Read(QTransform& value) = 0;
    virtual bool Read(VLImage<KTRGBA32i, 128, 128>& value) = 0;
    virtual bool Read(QBrush& value) = 0;
    virtual bool Read(QMatrix4x4& value) = 0;
    virtual bool Read(QFont& value) = 0;
    virtual bool Read(QByteArray& value) = 0;
    virtual bool Read(GuideItem& value) = 0;
    virtual bool Read(QLineF& value) = 0;

    // A count written with Write(int) before `count` items of at least
    // `bytesEach` bytes: false (count 0) for a count below 0 or one that the
    // rest of the file cannot hold, so a damaged count never drives a loop
    // or an allocation.
    virtual bool ReadCount(int& count, int bytesEach) = 0;
};
