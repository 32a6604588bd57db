/*
 * Shows a document as one pixmap made of a base screen, which is the document or an attached mask,
 * and the selection screen drawn over it. KTViewport forwards its calls to KTRenderer, which
 * passes size, scroll and zoom on to the screens. When a screen completes, the renderer starts a
 * merge on the thread pool; the result comes back through a future watcher, is published in
 * m_merged and m_change and announced by ViewportComplete. One merge runs at a time, and requests
 * made meanwhile are answered by a single further one.
 */
#include "KTViewport.h"

#include "KTDocumentScreen.h"
#include "KTMaskScreen.h"
#include "KTScreenBuffers.h"
#include "KTSelectionScreen.h"
#include "KTViewportRenderer.h"

#include <QPainter>
#include <QtConcurrentRun>

#include <algorithm>

// ---- the viewport -----------------------------------------------------------------------

KTViewport::KTViewport(QObject* parent) : QObject(parent)
{
    m_renderer = new KTRenderer(this);
    connect(m_renderer, &KTRenderer::ViewportComplete, this, &KTViewport::ScreenChanged);
}

KTViewport::~KTViewport()
{
    // Deleted here although it is a child, so it waits for a running merge while the viewport
    // still exists. A deleted child leaves its parent's list, so it is not deleted twice.
    delete m_renderer;
    m_renderer = nullptr;
}

void KTViewport::SetDocument(KTDocumentInterface* document) { m_renderer->SetDocument(document); }
void KTViewport::Resize(int width, int height) { m_renderer->Resize(width, height); }
void KTViewport::ScrollContents(const QPoint& offset) { m_renderer->ScrollContents(offset); }
void KTViewport::Scale(double zoom, const QPoint& offset) { m_renderer->Scale(zoom, offset); }
const QPixmap& KTViewport::Screen() const { return m_renderer->Screen(); }
const KTViewport::ScreenChange& KTViewport::Change() const { return m_renderer->Change(); }
QPoint KTViewport::ScreenPosition(bool* placed) const { return m_renderer->ScreenPosition(placed); }
void KTViewport::SetSelectionMode(SelectionMode mode) { m_renderer->SetSelectionMode(int(mode)); }
void KTViewport::SetSelectionShieldColor(const QColor& color) { m_renderer->SetSelectionShieldColor(color); }
void KTViewport::EnableSelectionAnts(bool enable) { m_renderer->EnableSelectionAnts(enable); }
void KTViewport::AttachToMask(uint layerIndex) { m_renderer->AttachToMask(layerIndex); }
void KTViewport::DetachFromMask() { m_renderer->DetachFromMask(); }
QString KTViewport::GetAttachedMaskLayer() const { return m_renderer->GetAttachedMaskLayer(); }
void KTViewport::CreatePreview() { m_renderer->MovePreviewSplitter(0.5); }
void KTViewport::MovePreviewSplitter(double position)
{
    // Positions are held to the range 0 to 1: 1.3 becomes 1.
    m_renderer->MovePreviewSplitter(std::max(0.0, std::min(1.0, position)));
}
void KTViewport::RemovePreview() { m_renderer->RemovePreview(); }
void KTViewport::SetDynamicResolutionScalingEnabled(bool enabled)
{
    m_renderer->SetDynamicResolutionScalingEnabled(enabled);
}
void KTViewport::SetDynamicResolutionScalingValue(float value) { m_renderer->SetDynamicResolutionScalingValue(value); }
void KTViewport::SetDynamicResolutionScalingActive(bool active)
{
    m_renderer->SetDynamicResolutionScalingActive(active);
}

// ---- the renderer ---------------------------------------------------------------------

KTViewport::KTRenderer::KTRenderer(QObject* viewport) : QObject(viewport), m_viewport(viewport)
{
    m_documentScreen = new KTDocumentScreen;
    m_selectionScreen = new KTSelectionScreen;
    m_maskScreen = new KTMaskScreen;
    connect(m_documentScreen, &KTRenderScreen::ScreenComplete, this, &KTRenderer::OnScreenComplete);
    connect(m_selectionScreen, &KTRenderScreen::ScreenComplete, this, &KTRenderer::OnSelectionComplete);
    connect(m_maskScreen, &KTRenderScreen::ScreenComplete, this, &KTRenderer::OnMaskComplete);
    m_watcher = new QFutureWatcher<QSharedPointer<QPixmap>>(this);
    // resultReadyAt arrives before finished, so a result is published before the next merge may
    // start.
    connect(m_watcher, &QFutureWatcherBase::resultReadyAt, this, &KTRenderer::OnMergeReady);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &KTRenderer::OnMergeFinished);
}

KTViewport::KTRenderer::~KTRenderer()
{
    // Waits so that no merge outlives the renderer. The screens have no parent, so they are
    // deleted by hand below.
    m_watcher->waitForFinished();
    delete m_watcher;
    m_watcher = nullptr;
    delete m_documentScreen;
    delete m_selectionScreen;
    delete m_maskScreen;
    m_merged = QPixmap();
}

void KTViewport::KTRenderer::SetDocument(KTDocumentInterface* document)
{
    m_document = document;
    ChangeEverything();
    m_documentScreen->SetDocument(document);
    m_selectionScreen->SetDocument(document);
    m_maskScreen->SetDocument(nullptr, uint(-1));
}

void KTViewport::KTRenderer::Resize(int width, int height)
{
    // Stored because only the base screen in use is told of the change. AttachToMask and
    // DetachFromMask hand the stored size, zoom and offset to the screen that takes over.
    m_viewSize = QSize(width, height);
    if (m_maskAttached)
        m_maskScreen->Resize(width, height);
    else
        m_documentScreen->Resize(width, height);
    m_selectionScreen->Resize(width, height);
}

void KTViewport::KTRenderer::ScrollContents(const QPoint& offset)
{
    m_offset = offset;
    if (m_maskAttached)
        m_maskScreen->ScrollContents(offset);
    else
        m_documentScreen->ScrollContents(offset);
    m_selectionScreen->ScrollContents(offset);
}

void KTViewport::KTRenderer::Scale(double zoom, const QPoint& offset)
{
    m_zoom = zoom;
    m_offset = offset;
    if (m_maskAttached)
        m_maskScreen->Scale(zoom, offset);
    else
        m_documentScreen->Scale(zoom, offset);
    m_selectionScreen->Scale(zoom, offset);
}

void KTViewport::KTRenderer::SetSelectionMode(int mode)
{
    if (mode == m_selectionMode)
        return;
    m_selectionMode = mode;
    m_selectionScreen->SetSelectionMode(mode);
}

void KTViewport::KTRenderer::SetSelectionShieldColor(const QColor& color)
{
    m_selectionScreen->SetShieldColor(color);
}

// Tells how far the published picture must move to match the newest scroll. Made at offset (100,
// 0) with the view now at (130, 0), it must move by (-30, 0). At another zoom no shift lines it
// up: placed becomes false and the answer is (0, 0), which without placed looks like a picture
// already in place.
QPoint KTViewport::KTRenderer::ScreenPosition(bool* placed) const
{
    const bool asked = m_change.zoom == m_zoom;
    if (placed)
        *placed = asked;
    return asked ? m_change.offset - m_offset : QPoint();
}

void KTViewport::KTRenderer::EnableSelectionAnts(bool enable)
{
    m_selectionScreen->EnableAnts(enable);
    m_selectionOutline = enable;
    // The switch shows or hides the outline over what is there already.
    Merge();
}

void KTViewport::KTRenderer::AttachToMask(uint layerIndex)
{
    // From here on completions of the document screen are ignored and those of the mask screen
    // start merges.
    m_maskAttached = true;
    ChangeEverything();
    m_maskScreen->SetDocument(m_document, layerIndex);
    m_maskScreen->Resize(m_viewSize.width(), m_viewSize.height());
    m_maskScreen->Scale(m_zoom, m_offset);
}

void KTViewport::KTRenderer::DetachFromMask()
{
    m_maskScreen->SetDocument(nullptr, uint(-1));
    m_maskAttached = false;
    ChangeEverything();
    // The document screen missed each resize, scroll and zoom while the mask was attached, so it
    // gets the latest values now.
    m_documentScreen->Resize(m_viewSize.width(), m_viewSize.height());
    m_documentScreen->Scale(m_zoom, m_offset);
}

QString KTViewport::KTRenderer::GetAttachedMaskLayer() const
{
    return m_maskScreen->GetLayerUID();
}

void KTViewport::KTRenderer::MovePreviewSplitter(double position)
{
    m_documentScreen->MovePreviewSplitter(position);
}

void KTViewport::KTRenderer::RemovePreview()
{
    m_documentScreen->RemovePreview();
}

void KTViewport::KTRenderer::SetDynamicResolutionScalingEnabled(bool enabled)
{
    // Both possible base screens are told, whichever is in use, so a switch has nothing to pass
    // on.
    m_documentScreen->SetDynamicResolutionScalingEnabled(enabled);
    m_maskScreen->SetDynamicResolutionScalingEnabled(enabled);
}

void KTViewport::KTRenderer::SetDynamicResolutionScalingValue(float value)
{
    m_documentScreen->SetDynamicResolutionScalingValue(value);
    m_maskScreen->SetDynamicResolutionScalingValue(value);
}

void KTViewport::KTRenderer::SetDynamicResolutionScalingActive(bool active)
{
    m_documentScreen->SetDynamicResolutionScalingActive(active);
    m_maskScreen->SetDynamicResolutionScalingActive(active);
}

// ---- merging ------------------------------------------------------------------------------

QSharedPointer<QPixmap> KTViewport::KTRenderer::MergeScreens(QSharedPointer<QPixmap> base,
                                                             QSharedPointer<QPixmap> overlay, bool draw,
                                                             const QRegion& covered, bool coveredKnown)
{
    // Handing back base itself, not a copy, lets OnMergeReady recognise an unchanged screen by its
    // pointer. A null base gives a null result.
    if (!base || !draw || !overlay)
        return base;
    // The screens' results are never painted into: the merge draws on a
    // copy, in a recycled buffer (one per frame of the ants otherwise).
    QImage copy = KTScreenBuffers::CopyOf(base->toImage());
    {
        // The painter must end before the image is moved from, hence the inner block.
        QPainter painter(&copy);
        if (coveredKnown) {
            // Only where the overlay can hold anything; the painter counts
            // in logical pixels, each covering `ratio` device pixels a way.
            const int ratio = std::max(1, int(copy.devicePixelRatio()));
            // Rounding to logical pixels can only widen the clip, as the far corner is inclusive.
            // At ratio 2, device columns 11 to 20 give logical 5 to 10, which are device columns
            // 10 to 21.
            QRegion clip;
            for (const QRect& rect : covered)
                clip += QRect(QPoint(rect.left() / ratio, rect.top() / ratio),
                              QPoint(rect.right() / ratio, rect.bottom() / ratio));
            painter.setClipRegion(clip);
        }
        painter.drawPixmap(QPointF(0, 0), *overlay);
    }
    auto merged = QSharedPointer<QPixmap>::create(QPixmap::fromImage(std::move(copy), Qt::NoOpaqueDetection));
    merged->setDevicePixelRatio(base->devicePixelRatio());
    return merged;
}

void KTViewport::KTRenderer::Accumulate(const KTViewport::ScreenChange& change)
{
    KTViewport::ScreenChange& sum = m_baseChange;
    // Marks made at different zooms cannot be joined, so the whole screen counts as changed, at
    // the newest offset and zoom. Once whole, the sum stays so until a merge takes it.
    if (change.whole || sum.whole || change.zoom != sum.zoom) {
        sum = change;
        sum.SetWhole();
        return;
    }
    // The earlier marks, moved to where their pixels are in the newer
    // screen.
    const int factor = m_documentScreen->GetDeviceFactor();
    // Offsets count logical pixels and regions device pixels, hence the factor. Going from offset
    // 100 to 130 at factor 2 moves the old marks by -60.
    sum.region.translate((sum.offset - change.offset) * factor);
    sum.region += change.region;
    sum.offset = change.offset;
}

void KTViewport::KTRenderer::Merge()
{
    if (m_merging) {
        // However many requests come during a merge, one more follows, and it takes the screens as
        // they are then.
        m_mergePending = true;
        return;
    }
    const QSharedPointer<QPixmap> base = m_maskAttached ? m_maskScreen->GetScreen() : m_documentScreen->GetScreen();
    const QSharedPointer<QPixmap> selection = m_selectionScreen->GetScreen();
    const bool draw = m_selectionOutline;
    // An outline drawn over the screen, now or in the merge before, changes
    // the pixels it covers in either; where its screen does not say which
    // (the shield), it may change any.
    m_mergeChange = m_baseChange;
    const bool drawn = base && selection && draw;
    QRegion covered;
    // With nothing drawn, the covered region is empty and counts as known, so such a merge does
    // not force the next one to mark everything.
    const bool known = !drawn || m_selectionScreen->GetCovered(&covered);
    if ((drawn || m_mergeDrew) && !m_mergeChange.whole) {
        if (!known || !m_mergeCoveredKnown) {
            m_mergeChange.SetWhole();
        } else {
            const int factor = m_documentScreen->GetDeviceFactor();
            // The last outline's pixels change too, since it is gone from there; its region is
            // first moved from the last merge's offset to this one's.
            m_mergeChange.region += m_mergeCovered.translated((m_mergeOffset - m_mergeChange.offset) * factor);
            m_mergeChange.region += covered;
        }
    }
    m_mergeDrew = drawn;
    m_mergeCovered = covered;
    m_mergeCoveredKnown = known;
    m_mergeOffset = m_mergeChange.offset;
    // These marks now belong to the merge being started. Offset and zoom stay, because Accumulate
    // compares the next screen with them.
    m_baseChange.whole = false;
    m_baseChange.region = QRegion();
    ++m_mergesStarted;
    // The worker uses only these arguments; the shared pointers keep both pixmaps alive even if
    // the screens replace theirs meanwhile.
    m_watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), &KTRenderer::MergeScreens, base, selection, draw,
                                           covered, known));
    // The watcher reports through the event loop, so OnMergeFinished cannot run before this is
    // set.
    m_merging = true;
    m_mergePending = false;
}

void KTViewport::KTRenderer::OnScreenComplete()
{
    if (!m_maskAttached) {
        Accumulate(m_documentScreen->GetChange());
        Merge();
    }
}

void KTViewport::KTRenderer::OnMaskComplete()
{
    if (m_maskAttached) {
        Accumulate(m_maskScreen->GetChange());
        Merge();
    }
}

void KTViewport::KTRenderer::OnSelectionComplete()
{
    // No Accumulate here: Merge itself marks what the old and new outlines cover.
    Merge();
}

void KTViewport::KTRenderer::OnMergeReady(int index)
{
    const QSharedPointer<QPixmap> result = m_watcher->future().resultAt(index);
    // A merge that gives the very pixmap on show (a screen whose pass
    // changed nothing that shows, such as the selection screen without a
    // selection answering a scroll, or answering before the document
    // screen's pass is done) announces nothing: the view would only paint
    // the same picture again.
    if (m_published && result == m_lastResult)
        return;
    // The first screen, and any after an empty one, change everything.
    const bool related = m_published && m_lastResult && result;
    // Tells a first null result from a repeated one, since m_lastResult starts out null as well.
    m_published = true;
    m_lastResult = result;
    m_merged = result ? *result : QPixmap();
    // m_mergeChange still belongs to this result, as no other merge starts before OnMergeFinished.
    // It is copied before the signal, so that receivers can read it through Change().
    m_change = m_mergeChange;
    if (!related)
        m_change.SetWhole();
    emit ViewportComplete();
}

bool KTViewport::KTRenderer::IsBusy() const
{
    if (m_merging || m_mergePending)
        return true;
    // A screen that is not in use as the base counts too, so its passes also keep the renderer
    // busy.
    for (const KTRenderScreen* screen : {static_cast<const KTRenderScreen*>(m_documentScreen),
                                         static_cast<const KTRenderScreen*>(m_selectionScreen),
                                         static_cast<const KTRenderScreen*>(m_maskScreen)})
        if (screen->IsBusy() || screen->PendingCount() > 0)
            return true;
    return false;
}

void KTViewport::KTRenderer::OnMergeFinished()
{
    // Cleared before Merge is called, which would otherwise only set the pending flag again, and
    // no merge would follow.
    m_merging = false;
    if (m_mergePending)
        Merge();
}
