#pragma once

// The document's blending thread: it takes the document's composition
// requests. Until the composition runs here, the thread keeps the requests
// it was given (the document's tests read them) and reports itself idle.

#include "IBlendingThread.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QRect>

class KTDocumentInterface;

class KTBlendingThread : public QObject, public IBlendingThread
{
    Q_OBJECT

public:
    KTBlendingThread(QObject* parent, KTDocumentInterface* document);
    ~KTBlendingThread() override;

    void PostBlendRect(const QRect& rect) override;
    void SetSuspended(bool suspend, bool force) override;
    void ResetBusyFlags() override;
    void BlockStylization(bool block) override;

    // The rectangles posted and not dropped, oldest first.
    QList<QRect> GetPostedRects() const;
    void ClearPostedRects();
    bool IsSuspended() const;

signals:
    void Exception(QString text);
    void StylizingProgressRangeChanged(int minimum, int maximum);
    void StylizingProgressChanged(int value);
    void InBlending(bool busy);
    void Stylizing(bool busy);
    void BlockStylizationUpdate(bool block);

private:
    KTDocumentInterface* m_document = nullptr;
    mutable QMutex m_mutex;
    QList<QRect> m_posted;
    bool m_suspended = false;
    bool m_forced = false;
};
