#pragma once

// What the tuningview tests share: flat and tiled pictures, a gate that
// holds preview jobs, and firing the widgets' timers by hand.

#include <KTAdjustmentWidget.h>
#include <KTPreviewEngine.h>
#include <VLImage.h>
#include <VLLogCapture.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace TuningTest {

// Every pixel different, on flat or tiled storage.
inline VLImageRGBA32 Picture(int width, int height, bool tiled)
{
    VLImageRGBA32 flat(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            flat.SetPixel(x, y, KTRGBA32i(quint8(x * 7 + y), quint8(x + y * 5), quint8(x * 3 + y * 11), 255));
    return tiled ? flat.Clone(true) : flat;
}

inline void Fire(QTimer* timer)
{
    QMetaObject::invokeMethod(timer, "timeout");
}

// Holds every preview job at its start until released.
struct JobGate
{
    QSemaphore started;
    QSemaphore gate;

    void Hold()
    {
        KTPreviewEngine::SetRunHook([this] {
            started.release();
            gate.acquire();
        });
    }
    ~JobGate()
    {
        KTPreviewEngine::SetRunHook({});
        gate.release(100);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }
};

// A named child; a missing one fails the test.
template <class T>
T* Child(QWidget* widget, const char* name)
{
    T* child = widget->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Records the order of the announcements of one widget.
struct Announcements
{
    QStringList order;
    template <class W, class Signal>
    void Watch(W* widget, Signal signal, const char* name)
    {
        QObject::connect(widget, signal, [this, name] { order << QLatin1String(name); });
    }
};

// The bytes a write gives.
inline QByteArray Bytes(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    write(stream);
    return bytes;
}

// A record's bytes as its stream operator writes them.
template <class Params>
QByteArray BytesOf(const Params& params)
{
    return Bytes([&](QDataStream& s) { s << params; });
}

// The record read from bytes over start (a failed read gives what the
// operator leaves).
template <class Params>
Params From(const QByteArray& bytes, Params start)
{
    QDataStream stream(bytes);
    stream >> start;
    return start;
}

using VLTest::LogCapture;

} // namespace TuningTest
