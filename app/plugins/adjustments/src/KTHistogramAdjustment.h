#pragma once

// An adjustment whose widget shows a histogram of the image it adjusts
// (levels, curves, threshold). The host of an adjustment layer or effect
// attaches the image a session adjusts; the class keeps it per session
// (KTAttachedImage), hands it to the session's widget, has the histogram
// recounted when the host reports a change and drops it on detach or when
// the session is released.
//
// The host attaches from the composition's threads while the widgets live
// on the GUI thread: the map is guarded, and an image reaches a widget on
// the widget's own thread (queued there from any other; the queued calls
// keep their order, and die with the widget).

#include "KTRecordAdjustment.h"

#include <KTSharedImage.h>

#include <QImage>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

// What a session has attached: kind 1 a shared QImage, 0 a shared tiled
// image; the host owns the image.
struct KTAttachedImage
{
    int kind = 0;
    void* image = nullptr;
};

template <class Transformation, class Widget>
class KTHistogramAdjustment : public KTRecordAdjustment<Transformation, Widget>
{
public:
    using KTRecordAdjustment<Transformation, Widget>::KTRecordAdjustment;

    void AttachImage(const QString& session, KTSharedImage<QImage>* image) override
    {
        Attach(session, KTAttachedImage{1, image});
    }
    void AttachImage(const QString& session, KTSharedImage<VLImageRGBA32>* image, KTSharedImage<VLImageRGBA32>*,
                     const QPoint*, bool) override
    {
        Attach(session, KTAttachedImage{0, image});
    }
    void DetachImage(const QString& session) override
    {
        KTAttachedImage attached;
        {
            QMutexLocker locker(&m_attachedLock);
            if (!m_attached.contains(session))
                return;
            attached = m_attached.take(session);
        }
        attached.image = nullptr;
        HandToWidget(session, attached);
    }

    // The session's record, if any.
    bool FindAttached(const QString& session, KTAttachedImage* attached = nullptr) const
    {
        QMutexLocker locker(&m_attachedLock);
        const auto it = m_attached.constFind(session);
        if (it == m_attached.constEnd())
            return false;
        if (attached)
            *attached = *it;
        return true;
    }

protected:
    // The record adjustment's widget, holding the session's attached image.
    Widget* MakeWidget(const QString& session)
    {
        Widget* widget = KTRecordAdjustment<Transformation, Widget>::MakeWidget(session);
        KTAttachedImage attached;
        if (FindAttached(session, &attached))
            HandToWidget(session, attached);
        return widget;
    }
    // OnAttachedImageChanged's body: a recount with both a widget and an
    // image.
    void AttachedImageChanged(const QString& session)
    {
        auto* widget = qobject_cast<Widget*>(this->GetSessionWidget(session));
        if (widget && FindAttached(session))
            RunOnWidget(widget, [](Widget* w) { w->UpdateHistogramm(); });
    }

private:
    void Attach(const QString& session, const KTAttachedImage& attached)
    {
        {
            QMutexLocker locker(&m_attachedLock);
            m_attached.insert(session, attached);
        }
        HandToWidget(session, attached);
    }
    template <class Call>
    static void RunOnWidget(Widget* widget, Call call)
    {
        if (widget->thread() == QThread::currentThread()) {
            call(widget);
            return;
        }
        QPointer<Widget> guarded(widget);
        QMetaObject::invokeMethod(
            widget,
            [guarded, call] {
                if (guarded)
                    call(guarded.data());
            },
            Qt::QueuedConnection);
    }
    void HandToWidget(const QString& session, const KTAttachedImage& attached)
    {
        auto* widget = qobject_cast<Widget*>(this->GetSessionWidget(session));
        if (!widget)
            return;
        if (attached.kind == 1) {
            auto* image = static_cast<KTSharedImage<QImage>*>(attached.image);
            RunOnWidget(widget, [image](Widget* w) { w->AttachQImage(image); });
        } else {
            auto* image = static_cast<KTSharedImage<VLImageRGBA32>*>(attached.image);
            RunOnWidget(widget, [image](Widget* w) { w->AttachRGB32iImage(image); });
        }
    }

    mutable QMutex m_attachedLock;
    QMap<QString, KTAttachedImage> m_attached;
};
