#pragma once

// Helpers of the adjustment classes: parameter records in and out of their
// role (the record's own stream operators, the stream's defaults), and the
// session widget a reload may touch.

#include "KTImageAdjustment.h"

#include <QByteArray>
#include <QDataStream>
#include <QThread>
#include <QVariant>
#include <QWidget>

namespace KTAdjustmentRecords {

// The record a role holds; the default one (and the record's log line) when
// the role does not read as one.
template <class Record>
Record Read(const QVariant& role)
{
    Record record;
    const QByteArray bytes = role.toByteArray();
    QDataStream stream(bytes);
    stream >> record;
    return record;
}

template <class Record>
QByteArray Write(const Record& record)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << record;
    return bytes;
}

// The session's widget of the type, null without one; widgets are reloaded
// on their own thread only: fail(file, line) (the failed assertion) for a
// widget of another thread.
template <class Widget>
Widget* ReloadableWidget(const KTImageAdjustment* adjustment, const QString& session, const char* file, int line,
                         void (*fail)(const char*, int))
{
    auto* widget = qobject_cast<Widget*>(adjustment->GetSessionWidget(session));
    if (widget && widget->thread() != QThread::currentThread())
        fail(file, line);
    return widget;
}

} // namespace KTAdjustmentRecords
