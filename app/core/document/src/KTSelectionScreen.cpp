/*
 * Draws the selection over the view, either as an animated striped outline or as a colour over the
 * unselected part of the canvas. The interface-thread methods only record what was asked for and
 * queue tasks; Render reduces a batch of them and alone changes the drawing state. Its data passes
 * through three stages: m_mask holds the selection as seen in the view, m_outline is derived from
 * it, and the returned pixmap is coloured from a copy of m_outline. An animation step or a new
 * colour therefore repeats just the last stage. The document pointer is shared by both sides, so
 * it is replaced only after waiting for the running pass.
 */
#include "KTSelectionScreen.h"

#include "KTDocumentInterface.h"
#include "KTDocumentSelectionLockerForRead.h"
#include "KTModelTestHooks.h"
#include "KTScreenBuffers.h"
#include "KTScreenResample.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// These are the mode numbers that SetSelectionMode receives. With another number BuildOutline
// leaves a null outline and Render returns no pixmap.
constexpr int MarchingAnts = 1;
constexpr int Shield = 2;
// The side of the square cells in which the outline's extent is kept.
constexpr int OutlineCell = 32;

} // namespace

KTSelectionScreen::KTSelectionScreen() : KTRenderScreen("KTSelectionScreen")
{
    // Diagonal stripes, five pixels black and three white: (x - y) mod 8 in
    // 0..4 is black.
    m_pattern = QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
    m_pattern.fill(Qt::white);
    QPainter painter(&m_pattern);
    for (int y = 0; y < 8; ++y) {
        // Row y starts its black run at x = y, and what passes the right edge is drawn again from
        // the left. In row 6 the first line fills 6 and 7 and the second 0 to 2, five pixels in
        // all, so the stripes join when the tile repeats.
        painter.drawLine(y, y, y + 4, y);
        if (y >= 4)
            painter.drawLine(0, y, y - 4, y);
    }
}

KTSelectionScreen::~KTSelectionScreen()
{
    // A running pass uses the members, so it has to end before anything is taken down.
    WaitForPass();
    DropPending();
    if (m_antsTimer != -1)
        killTimer(m_antsTimer);
}

QImage KTSelectionScreen::GetAntsPattern() const
{
    // Read between passes only.
    return m_pattern;
}

// ---- interface thread ------------------------------------------------------------------

void KTSelectionScreen::SetDocument(KTDocumentInterface* document)
{
    // Render reads m_document several times in one pass; changing it in between would mix two
    // documents.
    WaitForPass();
    // Without this the previous document would go on queueing updates for a screen that no longer
    // shows it.
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_document = document;
    if (document) {
        m_connections << connect(document, &KTDocumentInterface::AboutToClose, this, &KTSelectionScreen::OnAboutToClose);
        m_connections << connect(document, &KTDocumentInterface::SelectionChanged, this,
                                 &KTSelectionScreen::OnSelectionChanged);
        m_connections << connect(document, &KTDocumentInterface::SelectionMovedTo, this,
                                 &KTSelectionScreen::OnSelectionMoved);
        m_connections << connect(document, &KTDocumentInterface::SizeChanged, this,
                                 &KTSelectionScreen::OnDocumentSizeChanged);
        Queue(new KTResizeCanvas(document->GetDocumentSize()));
    } else {
        Queue(new KTResizeCanvas(QSize()));
    }
    Queue(new KTUpdateTask(QRect()));
    UpdateAntsTimer();
}

// Switches the animation only; the outline stays visible and stands still.
void KTSelectionScreen::EnableAnts(bool on)
{
    m_ants = on;
    UpdateAntsTimer();
}

void KTSelectionScreen::SetSelectionMode(int mode)
{
    // The comparison is with the last requested mode, because m_renderMode belongs to the pass and
    // lags behind until the queued task has been handled.
    if (mode == m_requestedMode)
        return;
    m_requestedMode = mode;
    UpdateAntsTimer();
    Queue(new KTSelectionModeTask(mode));
}

void KTSelectionScreen::SetShieldColor(const QColor& color)
{
    if (color == m_requestedColor)
        return;
    m_requestedColor = color;
    Queue(new KTShieldColorTask(color));
}

void KTSelectionScreen::UpdateAntsTimer()
{
    // The animation runs only while there is an outline to animate: with the
    // switch on, in ants mode and with a selection.
    const bool wanted = m_ants && m_requestedMode == MarchingAnts && m_document && m_document->HasSelection();
    // Must be called after a change to anything the condition reads. Calling it too often does no
    // harm: -1 stands for no timer, and a running timer is left alone so that its interval does
    // not start over.
    if (!wanted) {
        if (m_antsTimer != -1) {
            killTimer(m_antsTimer);
            m_antsTimer = -1;
        }
    } else if (m_antsTimer == -1) {
        m_antsTimer = startTimer(KTModelTestHooks::AntsInterval(), Qt::CoarseTimer);
    }
}

void KTSelectionScreen::OnSelectionChanged()
{
    // The task carries no details, as the pass reads the mask and geometry from the document anew.
    Queue(new KTUpdateTask(QRect()));
    UpdateAntsTimer();
}

void KTSelectionScreen::OnSelectionMoved(QPoint, QPoint)
{
    Queue(new KTUpdateTask(QRect()));
}

void KTSelectionScreen::OnDocumentSizeChanged(QSize size)
{
    // Both tasks are needed: on its own the canvas task sets m_canvas in the pass but redraws
    // nothing.
    Queue(new KTResizeCanvas(size));
    Queue(new KTUpdateTask(QRect()));
}

void KTSelectionScreen::OnAboutToClose(KTDocumentInterface*)
{
    // Waits for the pass and drops the pointer and connections while the document still exists.
    SetDocument(nullptr);
}

void KTSelectionScreen::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_antsTimer)
        return KTRenderScreen::timerEvent(event);
    // A pass with just this task turns the pattern and colours the kept outline again; m_mask and
    // m_outline are not rebuilt.
    Queue(new KTUpdateProfile(-1));
}

// ---- the pass ------------------------------------------------------------------------------

bool KTSelectionScreen::Draws(bool hasSelection) const
{
    // The shield covers what is not selected, so it has something to draw even without a
    // selection.
    return hasSelection || m_renderMode == Shield;
}

QSize KTSelectionScreen::ScaledCanvas() const
{
    return KTScreenResample::ScaledCanvas(m_canvas, m_zoom);
}

// Renders the selection for the rectangle v, given in coordinates of the scaled canvas, not of the
// view; callers subtract m_offset when they draw the image. An empty mask, rectangle or canvas
// gives a null image, which QPainter draws as nothing.
QImage KTSelectionScreen::RenderSelectionRegion(const QRect& v) const
{
    VLImageRGBA32 mask;
    QRect geometry;
    {
        // Mask and geometry are taken under one lock so that they belong to the same state of the
        // selection. The slow resampling runs after the lock is released.
        KTDocumentSelectionLockerForRead lock(m_document);
        mask = m_document->GetSelectionMask();
        geometry = m_document->GetSelectionGeometry();
    }
    const QSize S = ScaledCanvas();
    if (mask.IsEmpty() || v.width() <= 0 || v.height() <= 0 || S.isEmpty())
        return QImage();
    QImage out(v.size(), QImage::Format_ARGB32);
    KTScreenResample::Resample(mask, geometry.topLeft(), m_canvas, S, v, 0u, 0u, [](quint32 p) { return p; }, out);
    return out;
}

void KTSelectionScreen::ClearMask()
{
    if (!m_mask || m_mask->isNull())
        return;
    // Filling with transparent gives the pixmap an alpha channel, which an opaque fill alone would
    // not do, so it comes first for the shield too. White then marks what lies off the canvas,
    // where no shield is drawn.
    m_mask->fill(Qt::transparent);
    if (m_renderMode == Shield)
        m_mask->fill(Qt::white);
}

// Redraws a region given in document coordinates into m_mask. m_canvas, m_zoom and m_offset must
// already hold their new values, since the mapping uses all three.
void KTSelectionScreen::UpdateRegion(const QRect& region)
{
    if (!m_mask || m_mask->isNull())
        return;
    // When zoomed out, one view pixel blends several document pixels, so the region grows by that
    // many: 4 at zoom 0.25, 1 at zoom 1.0, 0 above that.
    const int m = m_zoom > 1.0 ? 0 : int(1.0 / m_zoom);
    const QRect grown = region.adjusted(-m, -m, m, m);
    const QRect canvas(QPoint(0, 0), m_canvas);
    const QSize S = ScaledCanvas();
    const QRect view(m_offset, m_mask->size());
    QPainter painter(m_mask.data());
    // Source mode replaces pixels instead of blending, so a transparent fill really erases and old
    // selection pixels do not show through.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (m_renderMode == Shield) {
        // For the shield the canvas is cut out of the white surroundings first; the selection is
        // then drawn into the hole.
        const QRect base = KTScreenResample::MapToView(m_canvas, S, canvas.intersected(grown))
                               .intersected(QRect(QPoint(0, 0), S))
                               .intersected(view);
        if (!base.isEmpty())
            painter.fillRect(base.translated(-m_offset), Qt::transparent);
    }
    QRect geometry;
    {
        KTDocumentSelectionLockerForRead lock(m_document);
        geometry = m_document->GetSelectionGeometry();
    }
    const QRect b = KTScreenResample::MapToView(m_canvas, S, geometry.intersected(grown).intersected(canvas))
                        .intersected(QRect(QPoint(0, 0), S))
                        .intersected(view);
    if (!b.isEmpty())
        painter.drawImage(b.topLeft() - m_offset, RenderSelectionRegion(b));
}

// Shifts m_mask along one axis and redraws just the strip that this uncovers. m_offset must
// already hold the new value for that axis, because it places the strip on the canvas.
void KTSelectionScreen::ScrollAxis(int dx, int dy)
{
    QPixmap& pixmap = *m_mask;
    const QRect strip = KTScreenResample::ScrollAxis(pixmap, dx, dy);
    const QSize S = ScaledCanvas();
    const QRect onCanvas = strip.translated(m_offset).intersected(QRect(QPoint(0, 0), S));
    {
        // This painter has to end before the second one below starts, as a pixmap takes one active
        // painter at a time.
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(strip, m_renderMode == Shield ? QColor(Qt::white) : QColor(Qt::transparent));
        if (!onCanvas.isEmpty())
            painter.fillRect(onCanvas.translated(-m_offset), Qt::transparent);
    }
    if (onCanvas.isEmpty())
        return;
    // The strip's part that the selection covers.
    QRect geometry;
    {
        KTDocumentSelectionLockerForRead lock(m_document);
        geometry = m_document->GetSelectionGeometry();
    }
    const QRect b = KTScreenResample::MapToView(m_canvas, S, geometry.intersected(QRect(QPoint(0, 0), m_canvas)))
                        .intersected(onCanvas);
    if (b.isEmpty())
        return;
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(b.topLeft() - m_offset, RenderSelectionRegion(b));
}

// Derives m_outline from m_mask: the mask itself for the shield, lines along the selection's edge
// for the ants, nothing for other modes. Has to run after each change to m_mask that is to be
// seen.
void KTSelectionScreen::BuildOutline()
{
    m_outlineCovered = QRegion();
    if (!m_mask || m_mask->isNull()) {
        m_outline = QPixmap();
        return;
    }
    if (m_renderMode == Shield) {
        m_outline = *m_mask;
        return;
    }
    if (m_renderMode != MarchingAnts) {
        m_outline = QPixmap();
        return;
    }
    const QImage levels = m_mask->toImage().convertToFormat(QImage::Format_ARGB32);
    QPixmap outline(m_mask->size());
    outline.fill(Qt::transparent);
    QPainter painter(&outline);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(Qt::black), GetDeviceFactor(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int width = levels.width(), height = levels.height();
    // The cells of the screen the outline's pen reaches, so that a step of
    // the ants repaints those and not the whole view.
    const int columns = (width + OutlineCell - 1) / OutlineCell;
    const int rows = (height + OutlineCell - 1) / OutlineCell;
    std::vector<char> cells(std::size_t(columns) * std::size_t(rows), 0);
    const int reach = GetDeviceFactor() + 1;
    auto mark = [&](int x, int y) {
        // A line can touch several cells. At x = 31 with a device factor of 1, reach is 2 and the
        // columns run from 29 / 32 = 0 to 34 / 32 = 1. Clamping to the view keeps the indices
        // inside the vector.
        const int left = std::max(0, x - reach) / OutlineCell, right = std::min(width - 1, x + 1 + reach) / OutlineCell;
        const int top = std::max(0, y - reach) / OutlineCell, bottom = std::min(height - 1, y + 1 + reach) / OutlineCell;
        for (int cy = top; cy <= bottom; ++cy)
            for (int cx = left; cx <= right; ++cx)
                cells[std::size_t(cy) * std::size_t(columns) + std::size_t(cx)] = 1;
    };
    const quint32* previous = nullptr;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(levels.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // Half alpha or more counts as selected, and a line is drawn wherever that answer
            // changes between neighbours. Alphas 0, 0, 255, 255, 0 in a row give vertical lines at
            // x = 2 and x = 4. The view's first column and row have no neighbour before them, so a
            // selection that runs out of view gets no false edge there.
            const bool selected = (row[x] >> 24) >= 128;
            if (x > 0 && selected != ((row[x - 1] >> 24) >= 128)) {
                painter.drawLine(x, y, x, y + 1);
                mark(x, y);
            }
            if (previous && selected != ((previous[x] >> 24) >= 128)) {
                painter.drawLine(x, y, x + 1, y);
                mark(x, y);
            }
        }
        previous = row;
    }
    // The painter must let go of the pixmap before it is shared with m_outline.
    painter.end();
    m_outline = outline;
    const QRect bounds(QPoint(0, 0), outline.size());
    for (int cy = 0; cy < rows; ++cy) {
        const char* line = cells.data() + std::size_t(cy) * std::size_t(columns);
        for (int cx = 0; cx < columns;) {
            if (!line[cx]) {
                ++cx;
                continue;
            }
            // Neighbouring cells in a row become one rectangle, which keeps the region small: 0 1
            // 1 0 1 gives two rectangles. They are clipped because the last cells can reach past
            // the pixmap, as 4 cells span 128 pixels of a width of 100.
            const int first = cx;
            while (cx < columns && line[cx])
                ++cx;
            m_outlineCovered +=
                QRect(first * OutlineCell, cy * OutlineCell, (cx - first) * OutlineCell, OutlineCell).intersected(bounds);
        }
    }
}

void KTSelectionScreen::RotatePattern()
{
    // One row down; the last row becomes the first.
    QImage rotated(m_pattern.size(), m_pattern.format());
    const int rows = m_pattern.height();
    // Row 7 wraps to (7 + 1) % 8 = 0, so the pattern is back where it began after eight steps.
    // Copying whole lines works because both images have the same size and format.
    for (int y = 0; y < rows; ++y)
        std::memcpy(rotated.scanLine((y + 1) % rows), m_pattern.constScanLine(y), std::size_t(m_pattern.bytesPerLine()));
    m_pattern = rotated;
}

QSharedPointer<QPixmap> KTSelectionScreen::Render(const QList<KTRenderTask*>& batch)
{
    const KTRenderBatch b = KTRenderBatch::Reduce(batch);
    if (!m_document || m_document->GetDocumentSize().isEmpty()) {
        // Mode and colour are taken over even when there is nothing to draw: the setters do not
        // queue a value twice, so one skipped here would be lost.
        if (b.mode)
            m_renderMode = b.mode->GetMode();
        if (b.color)
            m_renderColor = b.color->GetColor();
        if (!m_document)
            return QSharedPointer<QPixmap>();
    }
    const bool hasSelection = m_document->HasSelection();
    if (!m_document->GetDocumentSize().isEmpty()) {
        for (int i = 0; i < b.animationSteps && hasSelection; ++i)
            RotatePattern();
        if (b.mode)
            m_renderMode = b.mode->GetMode();
        if (b.color)
            m_renderColor = b.color->GetColor();
        if (b.canvas)
            m_canvas = b.canvas->GetSize();

        const int factor = GetDeviceFactor();
        bool hasOffset = false;
        // Offsets arrive in logical pixels and are kept in device pixels: (10, 5) at factor 2
        // becomes (20, 10).
        const QPoint offset = b.Offset(&hasOffset) * factor;
        const QRect whole(QPoint(0, 0), m_canvas);
        const bool draws = Draws(hasSelection);
        // Only a resize creates the mask; until then the other branches below have nothing to work
        // on.
        const bool hasMask = m_mask && !m_mask->isNull();
        // A screen that shows nothing leaves its mask as it is: every step
        // that starts drawing again clears and redraws the whole of it, so
        // clearing it now would only write a screenful of memory for
        // nothing (a long scroll or a zoom without a selection).
        auto clear = [&] {
            if (draws)
                ClearMask();
        };
        if (b.resize) {
            // Just one of the branches runs for a batch, so the resize also takes in a zoom and an
            // offset that came with it, before UpdateRegion maps with them.
            const QSize size = DeviceSize(b.resize->GetSize());
            if (!m_mask || m_mask->size() != size)
                m_mask = QSharedPointer<QPixmap>::create(size);
            clear();
            if (b.scale)
                m_zoom = b.scale->GetZoom();
            if (hasOffset)
                m_offset = offset;
            if (draws) {
                UpdateRegion(whole);
                BuildOutline();
            }
        } else if (b.scale && hasMask) {
            m_zoom = b.scale->GetZoom();
            m_offset = offset;
            clear();
            if (draws) {
                UpdateRegion(whole);
                BuildOutline();
            }
        } else if (b.mode && hasMask) {
            if (b.scroll)
                m_offset = offset;
            clear();
            if (draws) {
                UpdateRegion(whole);
                BuildOutline();
            }
        } else if (hasMask && !b.scale) {
            if (b.scroll) {
                // The old offset minus the new one is how far the picture moves. Going from 100 to
                // 130 gives -30: in a view 800 wide, 770 columns are kept and 30 on the right are
                // drawn. A move by a full view or more keeps nothing, so the whole is redrawn.
                const int dx = m_offset.x() - offset.x();
                const int dy = m_offset.y() - offset.y();
                if (std::abs(dx) < m_mask->width() && std::abs(dy) < m_mask->height()) {
                    if (dx != 0) {
                        // Only x changes before the horizontal shift; y must still match the
                        // picture in the pixmap while the strip is drawn. The vertical shift then
                        // starts from a picture that is right in x.
                        m_offset.setX(offset.x());
                        if (draws)
                            ScrollAxis(dx, 0);
                    }
                    if (dy != 0) {
                        m_offset.setY(offset.y());
                        if (draws)
                            ScrollAxis(0, dy);
                    }
                } else {
                    m_offset = offset;
                    clear();
                    if (draws)
                        UpdateRegion(whole);
                }
            }
            if (b.update.any) {
                // Comes after the scroll, so the redraw already uses the new offset.
                clear();
                if (draws) {
                    UpdateRegion(whole);
                    BuildOutline();
                }
            } else if (b.scroll && draws) {
                BuildOutline();
            }
        }
    }
    // Compose.
    if (!m_mask || m_mask->isNull() || !Draws(hasSelection) || m_outline.isNull())
        return QSharedPointer<QPixmap>();
    // Each step of the ants draws on a copy of the outline, in a recycled
    // buffer.
    QImage copy = KTScreenBuffers::CopyOf(m_outline.toImage());
    {
        // The painter's scope ends before the image is moved into the result.
        QPainter painter(&copy);
        if (m_renderMode == MarchingAnts) {
            // The outline holds nothing outside its cells.
            painter.setClipRegion(m_outlineCovered);
            // SourceIn puts the pattern where the outline has alpha, so the black of the pen
            // serves only as a stencil.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(copy.rect(), QBrush(m_pattern));
        } else if (m_renderMode == Shield) {
            // SourceOut weakens the colour by the alpha already there: full colour on the
            // transparent canvas, none on selected pixels with alpha 255 or on the white outside
            // the canvas, about half at 128.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOut);
            painter.fillRect(copy.rect(), m_renderColor);
        }
    }
    if (m_renderMode == MarchingAnts)
        SetCovered(m_outlineCovered);
    auto result = QSharedPointer<QPixmap>::create(QPixmap::fromImage(std::move(copy), Qt::NoOpaqueDetection));
    // The pixmap is in device pixels; the ratio makes one of 1600 pixels at factor 2 show 800
    // wide.
    result->setDevicePixelRatio(GetDeviceFactor());
    return result;
}
