#include "KTRenderScreen.h"

#include "KTModelTestHooks.h"

#include <VLDiagnostics.h>

#include <QGuiApplication>
#include <QtConcurrentRun>

#include <cmath>

KTRenderScreen::KTRenderScreen(const char* kind) : m_kind(kind)
{
    m_factor = (qGuiApp && qGuiApp->devicePixelRatio() > 1.0) ? 2 : 1;
    m_watcher = new QFutureWatcher<Pass>(this);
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

bool KTRenderScreen::GetCovered(QRegion* region) const
{
    *region = m_covered;
    return m_coveredKnown;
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
    m_askedOffset = offset;
    Queue(new KTScrollTask(offset));
}

void KTRenderScreen::Scale(double zoom, const QPoint& offset)
{
    m_askedOffset = offset;
    m_askedZoom = zoom;
    Queue(new KTScaleTask(zoom, offset));
}

void KTRenderScreen::MarkChanged(const QRect& rect)
{
    if (!m_passWhole && !rect.isEmpty())
        m_passChanged += rect;
}

void KTRenderScreen::MarkAllChanged()
{
    m_passWhole = true;
    m_passChanged = QRegion();
}

void KTRenderScreen::SetCovered(const QRegion& region)
{
    m_passCovered = region;
    m_passCoveredKnown = true;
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
    // The pass honours the newest scroll and zoom of its batch.
    m_passOffset = m_askedOffset;
    m_passZoom = m_askedZoom;
    const QFuture<Pass> future = QtConcurrent::run(QThreadPool::globalInstance(), [this, batch, kind]() {
        KTModelTestHooks::JobStarted(kind, QString());
        Pass pass;
        m_passChanged = QRegion();
        m_passWhole = !TracksChanges();
        m_passCovered = QRegion();
        m_passCoveredKnown = false;
        // A failed pass publishes nothing new; the screen keeps its last
        // result and the next batch starts afresh.
        try {
            pass.screen = Render(batch);
            pass.changed = m_passChanged;
            pass.whole = m_passWhole;
            pass.covered = m_passCovered;
            pass.coveredKnown = m_passCoveredKnown;
        } catch (const std::exception& error) {
            VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
            m_failed.store(true);
        }
        qDeleteAll(batch);
        // Whoever waits for this pass sees everything it wrote.
        m_passesDone.fetch_add(1, std::memory_order_release);
        return pass;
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
    if (m_failed.exchange(false)) {
        m_chainBroken = true;
        return;
    }
    const Pass pass = m_watcher->future().resultAt(index);
    // A result is a change of the one before only where both exist and
    // show the same zoom.
    const bool related = m_result && pass.screen && !m_chainBroken && m_change.zoom == m_passZoom;
    m_result = pass.screen;
    m_change.offset = m_passOffset;
    m_change.zoom = m_passZoom;
    m_change.whole = pass.whole || !related;
    m_change.region = m_change.whole ? QRegion() : pass.changed;
    m_covered = pass.covered;
    m_coveredKnown = pass.coveredKnown && pass.screen;
    m_chainBroken = false;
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
