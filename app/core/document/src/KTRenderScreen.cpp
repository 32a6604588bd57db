#include "KTRenderScreen.h"

#include "KTModelTestHooks.h"

#include <VLDiagnostics.h>

#include <QGuiApplication>
#include <QtConcurrent>

#include <cmath>

KTRenderScreen::KTRenderScreen(const char* kind) : m_kind(kind)
{
    m_factor = (qGuiApp && qGuiApp->devicePixelRatio() > 1.0) ? 2 : 1;
    m_watcher = new QFutureWatcher<QSharedPointer<QPixmap>>(this);
    connect(m_watcher, &QFutureWatcherBase::resultReadyAt, this, &KTRenderScreen::OnScreenReady);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &KTRenderScreen::OnProcessingFinished);
}

KTRenderScreen::~KTRenderScreen()
{
    // Derived screens have waited already; the pending tasks never ran.
    WaitForPass();
    DropPending();
}

QSharedPointer<QPixmap> KTRenderScreen::GetScreen() const
{
    return m_result;
}

QSize KTRenderScreen::DeviceSize(const QSize& logical) const
{
    return QSize(int(std::floor(logical.width() * m_factor + 0.5)), int(std::floor(logical.height() * m_factor + 0.5)));
}

void KTRenderScreen::Resize(int width, int height)
{
    Queue(new KTResizeTask(QSize(width, height)));
}

void KTRenderScreen::ScrollContents(const QPoint& offset)
{
    Queue(new KTScrollTask(offset));
}

void KTRenderScreen::Scale(double zoom, const QPoint& offset)
{
    Queue(new KTScaleTask(zoom, offset));
}

void KTRenderScreen::Queue(KTRenderTask* task)
{
    m_pending.append(task);
    Process();
}

void KTRenderScreen::Process()
{
    if (m_busy || m_pending.isEmpty())
        return;
    const QList<KTRenderTask*> batch = m_pending;
    m_pending.clear();
    m_busy = true;
    KTModelTestHooks::BatchStarted(QString::fromLatin1(m_kind), batch.size());
    const QString kind = QString::fromLatin1(m_kind);
    const QFuture<QSharedPointer<QPixmap>> future = QtConcurrent::run(QThreadPool::globalInstance(), [this, batch, kind]() {
        KTModelTestHooks::JobStarted(kind, QString());
        QSharedPointer<QPixmap> result;
        // A failed pass publishes nothing new; the screen keeps its last
        // result and the next batch starts afresh.
        try {
            result = Render(batch);
        } catch (const std::exception& error) {
            VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
            m_failed.store(true);
        }
        qDeleteAll(batch);
        // Whoever waits for this pass sees everything it wrote.
        m_passesDone.fetch_add(1, std::memory_order_release);
        return result;
    });
    m_watcher->setFuture(future);
}

void KTRenderScreen::WaitForPass()
{
    m_watcher->waitForFinished();
    (void)m_passesDone.load(std::memory_order_acquire);
}

void KTRenderScreen::DropPending()
{
    qDeleteAll(m_pending);
    m_pending.clear();
}

void KTRenderScreen::OnScreenReady(int index)
{
    if (m_failed.exchange(false))
        return;
    m_result = m_watcher->future().resultAt(index);
    emit ScreenComplete();
}

void KTRenderScreen::OnProcessingFinished()
{
    // A finished notice of a pass that a rebinding waited for arrives after
    // the next pass may have started: only the running pass's own counts.
    if (!m_watcher->isFinished())
        return;
    m_busy = false;
    Process();
}
