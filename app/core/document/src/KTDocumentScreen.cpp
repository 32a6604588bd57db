/*
 * Keeps a screen-sized picture of the document's composite current and turns it into the pixmap to
 * show. Document, channel and profile signals only queue tasks; Render later takes a batch of
 * them, reduces it, applies it in a fixed order and ends in Compose. The pixels live in a main
 * part drawn from the live composite and, while a preview runs, a right part drawn from a frozen
 * copy. Canvas size, zoom and offset say which piece of the scaled canvas those pixels show, so
 * they must be set before anything is painted. A record of opaque rows, tied to the main image's
 * cache key, lets Compose publish that image without copying; a shared image must therefore be
 * replaced before it is written.
 */
#include "KTDocumentScreen.h"

#include "KTChannelModel.h"
#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTScreenBuffers.h"
#include "KTScreenResample.h"
#include "KTScreenSampling.h"

#include <VLApplication.h>
#include <VLCMSManager.h>
#include <VLParallel.h>
#include <VLPixelRows.h>


#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

KTDocumentScreen::KTDocumentScreen() : KTRenderScreen("KTDocumentScreen")
{
    // The stack holds the addresses of these two members. Render can thus change the filter or the
    // profile in place without rebuilding the stack.
    m_stack.Push(&m_filter);
    m_stack.Push(&m_profile);
    m_scalingEnabled.store(
        VLApplication::GetUserValue(VLApplication::DynamicResolutionScalingEnabled, true).toBool());
    // The setting is a percentage and is kept as a factor: the default 50 becomes 0.5.
    m_scalingValue.store(
        float(VLApplication::GetUserValue(VLApplication::DynamicResolutionScalingValue, 50).toDouble() * 0.01));
    // This connection is not put into m_connections, so it outlives changes of document.
    if (VLCMSManager* manager = VLCMSManager::GetInstance())
        connect(manager, &VLCMSManager::WorkingRGBIndexChanged, this, &KTDocumentScreen::OnWorkingRGBIndexChanged);
}

KTDocumentScreen::~KTDocumentScreen()
{
    // A pass uses the stack and the pixmaps, so it has to end before any member is taken apart.
    WaitForPass();
    DropPending();
    // The stack must not delete the members it holds.
    m_stack.PopAll();
}

// ---- interface thread ----------------------------------------------------------------

void KTDocumentScreen::SetDocument(KTDocumentInterface* document)
{
    // Both steps come before m_document changes: queued tasks refer to the old document, and a
    // running pass reads the pointer repeatedly.
    DropPending();
    WaitForPass();
    // Only the handles collected for the old document are disconnected, which leaves the profile
    // manager's connection from the constructor in place.
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_document = document;
    if (!document)
        return;
    m_connections << connect(document, &KTDocumentInterface::AboutToClose, this, &KTDocumentScreen::OnAboutToClose);
    m_connections << connect(document, &KTDocumentInterface::CompositionChanged, this,
                             &KTDocumentScreen::OnCompositionChanged);
    m_connections << connect(document, &KTDocumentInterface::StyledCompositionChanged, this,
                             &KTDocumentScreen::OnStyledCompositionChanged);
    m_connections << connect(document, &KTDocumentInterface::StyleStateChanged, this,
                             &KTDocumentScreen::OnStyleStateChanged);
    m_connections << connect(document, &KTDocumentInterface::UseDocumentSizeForUpdateContent, this,
                             &KTDocumentScreen::SetupUsingDocumentSizeFlag);
    // The signals report later changes only, so the current filter, and below it the current
    // profile, are queued once by hand for the new document.
    if (KTChannelModel* channels = document->GetChannelModel()) {
        m_connections << connect(channels, &KTChannelModel::VisibilityChanged, this,
                                 &KTDocumentScreen::OnChannelVisibility);
        Queue(new KTUpdateChannelFilter(channels->CurrentFilter().GetChannelFilter()));
    }
    // The task carries just the index. Render builds the transform itself, because it also needs
    // the document's own profile.
    if (VLCMSManager* manager = VLCMSManager::GetInstance())
        Queue(new KTUpdateProfile(manager->GetWorkingRGBIndex()));
}

void KTDocumentScreen::MovePreviewSplitter(double position)
{
    // The position is a fraction of the screen's width, not a pixel: ApplySplitter multiplies it
    // by the width, so 0.5 splits in the middle.
    Queue(new VLMovePreviewSplitter(position));
}

void KTDocumentScreen::RemovePreview()
{
    Queue(new VLRemovePreviewSplitter);
}

void KTDocumentScreen::OnCompositionChanged(QRect rect)
{
    Queue(new KTUpdateTask(rect));
}

void KTDocumentScreen::OnStyledCompositionChanged(QRect rect)
{
    Queue(new KTUpdateStyleTask(rect));
}

void KTDocumentScreen::OnStyleStateChanged(bool on)
{
    // Switching styles changes which composite CopyComposition takes. The kind of task has to
    // match, since Render looks at the style region when styles are on and at the plain one
    // otherwise.
    if (on)
        Queue(new KTUpdateStyleTask(QRect()));
    else
        Queue(new KTUpdateTask(QRect()));
}

void KTDocumentScreen::OnChannelVisibility()
{
    if (!m_document)
        return;
    if (KTChannelModel* channels = m_document->GetChannelModel())
        Queue(new KTUpdateChannelFilter(channels->CurrentFilter().GetChannelFilter()));
}

void KTDocumentScreen::OnWorkingRGBIndexChanged(int index)
{
    Queue(new KTUpdateProfile(index));
}

void KTDocumentScreen::OnAboutToClose(KTDocumentInterface*)
{
    // Goes through the full change to no document, so the running pass is waited for and the
    // pointer cleared before this slot returns.
    SetDocument(nullptr);
}

void KTDocumentScreen::SetupUsingDocumentSizeFlag(bool use)
{
    // Stored atomically because EffectiveScale reads it from within the pass.
    m_useDocumentSize.store(use);
}

// ---- the pass --------------------------------------------------------------------------

namespace {

// Moves an image's pixels by (dx, dy); what is uncovered keeps its old
// pixels until the caller paints it.
void ScrollImage(QImage& image, int dx, int dy)
{
    const int width = image.width(), height = image.height();
    // A move by the full width or height or more leaves no pixel to keep, so the image stays
    // untouched.
    if (std::abs(dx) >= width || std::abs(dy) >= height)
        return;
    const std::size_t pixel = sizeof(quint32);
    if (dy > 0) {
        // Runs bottom up so that each source row is read before it is overwritten. With height 10
        // and dy 2, row 9 takes row 7 and so on until row 2 takes row 0; rows 0 and 1 are left for
        // the caller.
        for (int y = height - 1; y >= dy; --y)
            std::memcpy(image.scanLine(y), image.constScanLine(y - dy), std::size_t(width) * pixel);
    } else if (dy < 0) {
        // Runs top down for the same reason. With height 10 and dy -2, row 0 takes row 2 and row 7
        // takes row 9; rows 8 and 9 are left.
        for (int y = 0; y < height + dy; ++y)
            std::memcpy(image.scanLine(y), image.constScanLine(y - dy), std::size_t(width) * pixel);
    }
    if (dx != 0) {
        // Rows move within themselves, so bands of them go on the pool.
        const int keep = width - std::abs(dx);
        // Taken once before the pool starts: bits() may detach the image, which must not happen
        // from several threads at once.
        uchar* const bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        constexpr int Band = 64;
        // The band count rounds up: 130 rows make three bands, the last holding two rows.
        VLParallelFor((height + Band - 1) / Band, [=](int band) {
            const int end = std::min(height, (band + 1) * Band);
            for (int y = band * Band; y < end; ++y) {
                auto* row = reinterpret_cast<quint32*>(bits + y * stride);
                // Source and target overlap within the row, hence memmove. In the other branch dx
                // is negative, so row - dx points to the right: dx -5 reads from the sixth pixel
                // on.
                if (dx > 0)
                    std::memmove(row + dx, row, std::size_t(keep) * pixel);
                else
                    std::memmove(row, row - dx, std::size_t(keep) * pixel);
            }
        });
    }
}

// Copies source into target (same size and depth) moved by (dx, dy); what
// is uncovered becomes transparent until the caller paints it.
void ShiftInto(QImage& target, const QImage& source, int dx, int dy)
{
    const int width = source.width(), height = source.height();
    uchar* const out = target.bits();
    const uchar* const in = source.constBits();
    const qsizetype outStride = target.bytesPerLine(), inStride = source.bytesPerLine();
    const std::size_t pixel = sizeof(quint32);
    // Zero when the move is as wide as the image or wider. Rows are then cleared whole below,
    // which keeps the partial clears from running past the row's end.
    const int keep = std::max(0, width - std::abs(dx));
    constexpr int Band = 64;
    VLParallelFor((height + Band - 1) / Band, [=](int band) {
        const int end = std::min(height, (band + 1) * Band);
        for (int y = band * Band; y < end; ++y) {
            auto* row = reinterpret_cast<quint32*>(out + y * outStride);
            // The source row for this target row. With dy 3, row 5 takes row 2, while rows 0 to 2
            // have no source and are cleared.
            const int from = y - dy;
            if (from < 0 || from >= height || keep == 0) {
                std::memset(row, 0, std::size_t(width) * pixel);
                continue;
            }
            const auto* src = reinterpret_cast<const quint32*>(in + from * inStride);
            // Moving right clears the first dx pixels and copies the rest behind them; moving left
            // skips the first -dx source pixels and clears the end.
            if (dx >= 0) {
                std::memset(row, 0, std::size_t(dx) * pixel);
                std::memcpy(row + dx, src, std::size_t(keep) * pixel);
            } else {
                std::memcpy(row, src - dx, std::size_t(keep) * pixel);
                std::memset(row + keep, 0, std::size_t(-dx) * pixel);
            }
        }
    });
}

} // namespace

VLImageRGBA32 KTDocumentScreen::CopyComposition(bool deep) const
{
    VLImageRGBA32 copy;
    // With styles on, the document hands out the styled composite. Otherwise layer 0 is the
    // composite, and it is copied while the read locker is held. Without a layer image the copy
    // stays default-constructed, so callers test for an empty one.
    if (m_document->IsStyleEnabled()) {
        copy = m_document->GetStyledComposition();
    } else {
        KTDocumentLayerLockerForRead lock(m_document, 0);
        if (const VLImageRGBA32* composite = m_document->GetLayerImage(0))
            copy = *composite;
    }
    // Ordinary painting passes false. The deep form is for the preview, whose frozen picture must
    // not follow later edits.
    return deep ? copy.Clone(copy.IsTiled()) : copy;
}

double KTDocumentScreen::EffectiveScale(const VLImageRGBA32& image, bool useDocumentSize) const
{
    // Callers painting preview parts pass true, and the image's size then counts only while
    // m_useDocumentSize is set. Callers passing false always have the sizes compared.
    if (useDocumentSize && !m_useDocumentSize.load())
        return m_zoom;
    // Equal sizes need no correction, and the empty cases would lead to a division by zero below.
    if (image.Size() == m_canvas || image.IsEmpty() || m_canvas.isEmpty())
        return m_zoom;
    // A composite reduced by dynamic resolution scaling covers the whole
    // canvas: its reduction is what its size says (the document's factor,
    // rounded), whatever the view's own setting names. The longer side
    // tells it most exactly.
    if (m_canvas.width() >= m_canvas.height())
        return m_zoom * m_canvas.width() / image.Width();
    // For a canvas of 3000 x 4000, a composite of 1500 x 2000 and zoom 0.5 this gives 0.5 * 4000 /
    // 2000 = 1.0: one composite pixel for one screen pixel.
    return m_zoom * m_canvas.height() / image.Height();
}

QSize KTDocumentScreen::ScaledCanvas() const
{
    // Rendering, clipping and the checkerboard all take the size from here, so they agree on how
    // it is rounded.
    return KTScreenResample::ScaledCanvas(m_canvas, m_zoom);
}

QImage KTDocumentScreen::RenderFrom(const VLImageRGBA32& image, const QRect& v, bool useDocumentSize)
{
    return KTScreenSampling::RenderRegion(image, ScaledCanvas(), v, EffectiveScale(image, useDocumentSize), &m_stack,
                                          true);
}

// True means that rowsOpaque has been filled in. It is false when the caller passed no vector and
// when the slower path of rendering apart was taken, which reports nothing about opacity.
bool KTDocumentScreen::PaintRendered(QImage& target, const QPoint& at, const VLImageRGBA32& image, const QRect& v,
                                     bool useDocumentSize, std::vector<char>* rowsOpaque)
{
    // Rendered straight into the target where it fits (the same pixels as
    // rendering apart and copying them in, without the copy).
    if (KTScreenSampling::RenderRegionInto(target, at, image, ScaledCanvas(), v,
                                           EffectiveScale(image, useDocumentSize), &m_stack, rowsOpaque))
        return rowsOpaque != nullptr;
    Paint(target, at, RenderFrom(image, v, useDocumentSize));
    return false;
}

void KTDocumentScreen::PaintMain(const QPoint& at, const VLImageRGBA32& image, const QRect& v, bool useDocumentSize)
{
    // Has to be asked before painting: writing to the image changes its cache key, after which the
    // record would look stale.
    const bool known = OpaqueRowsKnown();
    std::vector<char> written;
    const bool told = PaintRendered(m_main, at, image, v, useDocumentSize, known ? &written : nullptr);
    // Without a report from the renderer a null pointer is passed, and the touched rows become
    // unknown instead of keeping an outdated answer.
    NoteWrite(QRect(at, v.size()), known, told ? &written : nullptr);
}

QImage KTDocumentScreen::NewPixmap(int width, int height)
{
    // A null image stands for an absent part, such as the right part when the splitter sits at the
    // right edge. Callers check isNull() for it.
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    return image;
}

void KTDocumentScreen::Paint(QImage& target, const QPoint& at, const QImage& image)
{
    // Composition mode Source: the rows are copied as they are.
    if (target.isNull() || image.isNull())
        return;
    // The image may hang over any edge of the target. Placed at x = -3, it is copied from its
    // fourth column on into column 0.
    const QRect area = QRect(at, image.size()).intersected(target.rect());
    if (area.isEmpty())
        return;
    // Rows are copied as raw 32-bit pixels, so both images must have the same format first.
    const QImage source = image.format() == target.format() ? image : image.convertToFormat(target.format());
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(reinterpret_cast<quint32*>(target.scanLine(y)) + area.left(),
                    reinterpret_cast<const quint32*>(source.constScanLine(y - at.y())) + (area.left() - at.x()),
                    std::size_t(area.width()) * sizeof(quint32));
}

int KTDocumentScreen::MainWidth() const
{
    // m_main can be null although the screen has been set up, namely with the splitter at the left
    // edge; its width then counts as 0.
    return (m_hasMain && !m_main.isNull()) ? m_main.width() : 0;
}

void KTDocumentScreen::UpdateRegion(const QRect& region)
{
    // When zoomed out, one screen pixel is made from several canvas pixels, so a change also
    // reaches neighbours outside its rectangle. Zoom 0.25 widens the region by 4 canvas pixels on
    // each side.
    const int m = m_zoom > 1.0 ? 0 : int(1.0 / m_zoom);
    const QRect canvas(QPoint(0, 0), m_canvas);
    const QRect grown = region.adjusted(-m, -m, m, m).intersected(canvas);
    const QSize S = ScaledCanvas();
    if (S.isEmpty() || m_canvas.isEmpty() || grown.isEmpty() || !m_hasMain)
        return;
    // One more screen pixel on each side makes up for rounding in the mapping. The result is in
    // scaled canvas coordinates, cut to that canvas.
    QRect v = KTScreenResample::MapToView(m_canvas, S, grown).adjusted(-1, -1, 1, 1).intersected(QRect(QPoint(0, 0), S));
    if (!PreviewRuns()) {
        // m_offset is the scaled canvas point at the screen's top left corner, so this rectangle
        // is what the screen shows. Subtracting the offset later turns scaled canvas into screen
        // coordinates.
        v = v.intersected(QRect(m_offset, m_main.size()));
        if (!v.isEmpty()) {
            // The last published pixmap may share these pixels, so they have to be made the
            // screen's own before the write.
            OwnMain();
            PaintMain(v.topLeft() - m_offset, CopyComposition(false), v, false);
            MarkChanged(v.translated(-m_offset));
        }
        return;
    }
    MarkAllChanged();
    // The right part continues where the main part ends, so its origin lies one main width further
    // along the scaled canvas.
    const QPoint rightOrigin(MainWidth() + m_offset.x(), m_offset.y());
    const QRect right = v.intersected(QRect(rightOrigin, m_right.size()));
    // Painted from the frozen composite, so the right side keeps the picture from before the
    // preview while the main part below follows the document.
    if (!right.isEmpty() && !m_right.isNull())
        PaintRendered(m_right, right.topLeft() - rightOrigin, m_frozen, right, true);
    const QRect main = v.intersected(QRect(m_offset, m_main.size()));
    if (!main.isEmpty() && !m_main.isNull())
        PaintRendered(m_main, main.topLeft() - m_offset, CopyComposition(false), main, true);
}

void KTDocumentScreen::UpdateCheckerboard()
{
    // The squares grow with the zoom only above 1: zoom 2 gives 18 pixels and zoom 1.5 gives 13,
    // while 1 and below stay at 8.
    m_cell = m_zoom > 1.0 ? int(9 * m_zoom) : 8;
}

void KTDocumentScreen::MoveMain(int dx, int dy)
{
    if (m_main.isNull())
        return;
    // Asked before the move, because moving pixels changes the cache key the record is checked
    // against.
    const bool known = OpaqueRowsKnown();
    // Nobody else shares the pixels, so they can move in place. A shared image goes into a
    // recycled buffer instead, with copy and move done in one go.
    if (m_main.isDetached()) {
        ScrollImage(m_main, dx, dy);
    } else {
        QImage moved = KTScreenBuffers::Take(m_main.width(), m_main.height(), m_main.format());
        if (moved.isNull()) {
            ScrollImage(m_main, dx, dy); // a plain detach and move
        } else {
            ShiftInto(moved, m_main, dx, dy);
            // The taken buffer knows nothing of the old image's pixel ratio, so it is carried over
            // before the old image is replaced.
            moved.setDevicePixelRatio(m_main.devicePixelRatio());
            m_main = std::move(moved);
        }
    }
    // A row keeps what it knew across a move along it; rows moved up or
    // down take their own along, uncovered ones know nothing. The strips
    // the caller paints next are noted by it.
    if (!known)
        return;
    // The row record moves exactly like the pixels, and the direction of the copy again depends on
    // the overlap. This needs |dy| to be no more than the number of rows, which Render ensures by
    // scrolling only less than the height.
    if (dy > 0) {
        std::move_backward(m_opaqueRows.begin(), m_opaqueRows.end() - dy, m_opaqueRows.end());
        std::fill(m_opaqueRows.begin(), m_opaqueRows.begin() + dy, char(RowUnknown));
    } else if (dy < 0) {
        std::move(m_opaqueRows.begin() - dy, m_opaqueRows.end(), m_opaqueRows.begin());
        std::fill(m_opaqueRows.end() + dy, m_opaqueRows.end(), char(RowUnknown));
    }
    // Ties the record to the image as it is after the move; otherwise the next check would discard
    // it.
    m_opaqueKey = m_main.cacheKey();
}

void KTDocumentScreen::OwnMain()
{
    if (m_main.isNull() || m_main.isDetached())
        return;
    // The copy has the same pixels but another cache key, so a valid record stays true and only
    // needs the new key.
    const bool known = OpaqueRowsKnown();
    m_main = KTScreenBuffers::CopyOf(m_main);
    if (known)
        m_opaqueKey = m_main.cacheKey();
}

bool KTDocumentScreen::OpaqueRowsKnown() const
{
    // QImage gives altered contents a new cache key. A write that was not noted therefore makes
    // the record invalid by itself, and MainOpaque starts over.
    return !m_main.isNull() && m_opaqueKey == m_main.cacheKey() && int(m_opaqueRows.size()) == m_main.height();
}

void KTDocumentScreen::NoteWrite(const QRect& area, bool known, const std::vector<char>* written)
{
    // A record that was stale before the write stays stale. Giving it the new key would make old
    // entries look valid.
    if (!known)
        return;
    const QRect rows = area.intersected(m_main.rect());
    // A row written across its whole width is what the writer says; a row
    // written in part stays opaque only if it was and the part is.
    const bool across = rows.left() == 0 && rows.right() == m_main.width() - 1;
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        char& row = m_opaqueRows[std::size_t(y)];
        // The writer's entries count from the top of the painted area, not from the top of the
        // image.
        const bool opaque = written && (*written)[std::size_t(y - area.top())];
        // An opaque row stays opaque if the painted part is, and turns not opaque if it isn't. A
        // row that was not opaque and is painted in part becomes unknown and is scanned again by
        // MainOpaque.
        if (written && (across || row == RowOpaque))
            row = opaque ? RowOpaque : RowNotOpaque;
        else
            row = RowUnknown; // what was not opaque may have been covered
    }
    m_opaqueKey = m_main.cacheKey();
}

bool KTDocumentScreen::MainOpaque()
{
    if (m_main.isNull())
        return false;
    // With no valid record all rows start as unknown, so the search for a row known not to be
    // opaque finds nothing and the scan below decides.
    if (!OpaqueRowsKnown())
        m_opaqueRows.assign(std::size_t(m_main.height()), RowUnknown);
    std::vector<char>& rows = m_opaqueRows;
    // One such row settles the answer, so the unknown rows need not be scanned.
    if (std::find(rows.begin(), rows.end(), RowNotOpaque) != rows.end())
        return false;
    if (std::find(rows.begin(), rows.end(), RowUnknown) != rows.end()) {
        const int width = m_main.width(), height = m_main.height();
        const uchar* const bits = m_main.constBits();
        const qsizetype stride = m_main.bytesPerLine();
        constexpr int Band = 32;
        // Bands write separate elements of a vector of char, so the threads do not touch each
        // other's entries. Rows already known are skipped.
        VLParallelFor((height + Band - 1) / Band, [&](int band) {
            const int end = std::min(height, (band + 1) * Band);
            for (int y = band * Band; y < end; ++y) {
                char& row = rows[std::size_t(y)];
                if (row == RowUnknown)
                    row = VLPixelRows::AllOpaque(reinterpret_cast<const quint32*>(bits + y * stride), width) ? RowOpaque
                                                                                                              : RowNotOpaque;
            }
        });
    }
    m_opaqueKey = m_main.cacheKey();
    return std::all_of(rows.begin(), rows.end(), [](char row) { return row == RowOpaque; });
}

// The caller has already set the new offset. With width 800 and the offset going from 100 to 130,
// dx is -30: the pixels move left, and the strip starts at 130 + 800 - 30 = 900 on the scaled
// canvas and lands at screen x 770. MoveMain has left the image unshared, so the strip can be
// painted at once.
void KTDocumentScreen::ScrollHorizontally(int dx)
{
    MoveMain(dx, 0);
    const int width = m_main.width(), height = m_main.height();
    const QRect strip = dx < 0 ? QRect(m_offset.x() + width + dx, m_offset.y(), -dx, height)
                               : QRect(m_offset.x(), m_offset.y(), dx, height);
    PaintMain(QPoint(dx < 0 ? width + dx : 0, 0), CopyComposition(false), strip, false);
    MarkChanged(strip.translated(-m_offset));
}

// The same along the other axis. An offset going from 130 to 100 gives dy 30: the pixels move down
// and the top 30 rows are painted.
void KTDocumentScreen::ScrollVertically(int dy)
{
    MoveMain(0, dy);
    const int width = m_main.width(), height = m_main.height();
    const QRect strip = dy < 0 ? QRect(m_offset.x(), m_offset.y() + height + dy, width, -dy)
                               : QRect(m_offset.x(), m_offset.y(), width, dy);
    PaintMain(QPoint(0, dy < 0 ? height + dy : 0), CopyComposition(false), strip, false);
    MarkChanged(strip.translated(-m_offset));
}

// Scrolls one part of a preview. origin is the part's top left corner on the scaled canvas after
// the move, so the uncovered strips are rendered from their new places.
void KTDocumentScreen::ScrollPixmap(QImage& pixmap, const VLImageRGBA32& image, const QPoint& origin, int dx, int dy)
{
    if (pixmap.isNull())
        return;
    ScrollImage(pixmap, dx, dy);
    const int width = pixmap.width(), height = pixmap.height();
    // Both strips span the full width or height. After a diagonal move their shared corner is
    // painted twice with the same pixels.
    if (dy != 0) {
        const int y = dy < 0 ? height + dy : 0;
        PaintRendered(pixmap, QPoint(0, y), image, QRect(origin.x(), origin.y() + y, width, std::abs(dy)), true);
    }
    if (dx != 0) {
        const int x = dx < 0 ? width + dx : 0;
        PaintRendered(pixmap, QPoint(x, 0), image, QRect(origin.x() + x, origin.y(), std::abs(dx), height), true);
    }
}

void KTDocumentScreen::RedrawAll()
{
    // A preview has two parts with different sources, so it takes the plain way: clear, then paint
    // the whole canvas through UpdateRegion.
    if (PreviewRuns() || m_main.isNull() || !m_hasMain) {
        ClearPixmaps();
        UpdateRegion(QRect(QPoint(0, 0), m_canvas));
        return;
    }
    // The buffer may now hold leftover pixels, so everything from here on must be either cleared
    // or rendered.
    FreshMain();
    // The scaled canvas is rendered where the screen shows it, and only the
    // rest is cleared (not the whole screen first). What is cleared is
    // transparent; the rendered rows are noted as the sampler tells. With
    // no composite to render (none yet), everything is cleared.
    QRect drawn = QRect(QPoint(0, 0), ScaledCanvas()).intersected(QRect(m_offset, m_main.size())).translated(-m_offset);
    // Fetched once and used for both the test and the painting, so the area left uncleared is the
    // one this composite will fill.
    const VLImageRGBA32 composite = drawn.isEmpty() ? VLImageRGBA32() : CopyComposition(false);
    if (composite.IsEmpty())
        drawn = QRect();
    const int width = m_main.width(), height = m_main.height();
    uchar* const bits = m_main.bits();
    const qsizetype stride = m_main.bytesPerLine();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(bits + y * stride);
        if (drawn.isEmpty() || y < drawn.top() || y > drawn.bottom()) {
            std::memset(row, 0, std::size_t(width) * sizeof(quint32));
            continue;
        }
        // Only the margins beside the canvas are cleared. With width 800 and the canvas in columns
        // 100 to 699, that is 100 pixels on each side; the middle is left to PaintMain.
        std::memset(row, 0, std::size_t(drawn.left()) * sizeof(quint32));
        std::memset(row + drawn.right() + 1, 0, std::size_t(width - drawn.right() - 1) * sizeof(quint32));
    }
    const bool spans = !drawn.isEmpty() && drawn.left() == 0 && drawn.right() == width - 1;
    // Cleared rows and rows with cleared margins are not opaque. Rows the canvas spans are entered
    // as opaque only for the moment: PaintMain writes them across and replaces the entry with the
    // renderer's answer, or with unknown.
    m_opaqueRows.assign(std::size_t(height), char(RowNotOpaque));
    if (spans)
        std::fill(m_opaqueRows.begin() + drawn.top(), m_opaqueRows.begin() + drawn.bottom() + 1, char(RowOpaque));
    // Must follow the clearing and precede PaintMain, which keeps the record only if the key
    // matches when it starts.
    m_opaqueKey = m_main.cacheKey();
    if (!drawn.isEmpty())
        PaintMain(drawn.topLeft(), composite, drawn.translated(m_offset), false);
}

void KTDocumentScreen::FreshMain()
{
    // Used where the old pixels are about to be replaced anyway, so unlike OwnMain it does not
    // copy them. If no buffer is to be had, the shared image stays and detaches itself on the next
    // write.
    if (m_main.isNull() || m_main.isDetached())
        return;
    QImage fresh = KTScreenBuffers::Take(m_main.width(), m_main.height(), m_main.format());
    if (!fresh.isNull()) {
        fresh.setDevicePixelRatio(m_main.devicePixelRatio());
        m_main = std::move(fresh);
    }
}

void KTDocumentScreen::ClearPixmaps()
{
    if (!m_main.isNull()) {
        FreshMain();
        m_main.fill(0);
    }
    if (PreviewRuns() && !m_right.isNull())
        m_right.fill(0);
}

QImage KTDocumentScreen::GrowRight(const QImage& old, int width, int height)
{
    // The right part grows to the left: its old pixels keep their place on
    // the canvas, the uncovered strip comes from the frozen composite.
    QImage grown = NewPixmap(width, height);
    // With no old part the width is 0 and the whole new part is rendered.
    const int oldWidth = old.isNull() ? 0 : old.width();
    Paint(grown, QPoint(width - oldWidth, 0), old);
    // MainWidth() must already be the new, smaller width, so ApplySplitter cuts the main part
    // before calling this. Moving the splitter from 0.75 to 0.5 on 800 pixels puts the old 200
    // columns at x 200 and renders the 200 before them from offset + 400.
    const int left = m_offset.x() + MainWidth();
    PaintRendered(grown, QPoint(0, 0), m_frozen, QRect(left, m_offset.y(), width - oldWidth, height), true);
    return grown;
}

QImage KTDocumentScreen::GrowMain(const QImage& old, int width, int height)
{
    QImage grown = NewPixmap(width, height);
    const int oldWidth = old.isNull() ? 0 : old.width();
    Paint(grown, QPoint(0, 0), old);
    // The added columns follow directly on the old ones and come from the live composite, not from
    // the frozen one.
    PaintRendered(grown, QPoint(oldWidth, 0), CopyComposition(false),
                  QRect(m_offset.x() + oldWidth, m_offset.y(), width - oldWidth, height), true);
    return grown;
}

void KTDocumentScreen::ApplySplitter(double position)
{
    if (!PreviewRuns()) {
        m_splitter = position;
        // A deep copy, because the right side has to go on showing this moment while the document
        // changes.
        m_frozen = CopyComposition(true);
        if (m_frozen.IsEmpty() || !m_hasMain || m_main.isNull())
            return;
        const QImage whole = m_main;
        const int width = whole.width(), height = whole.height();
        // Cut down to a whole pixel: 801 * 0.5 gives a main part of 400 and a right part of 401.
        // Both are cut from the existing screen, so starting a preview renders nothing.
        const int split = int(width * position);
        m_right = split < width ? whole.copy(split, 0, width - split, height) : QImage();
        m_main = split > 0 ? whole.copy(0, 0, split, height) : QImage();
        return;
    }
    if (!m_hasMain)
        return;
    const int mainWidth = MainWidth();
    const int rightWidth = m_right.isNull() ? 0 : m_right.width();
    const int width = mainWidth + rightWidth;
    const int height = std::max(m_main.isNull() ? 0 : m_main.height(), m_right.isNull() ? 0 : m_right.height());
    // Compared with the old position, so it must come before m_splitter is overwritten.
    const bool grew = position > m_splitter;
    m_splitter = position;
    const int split = int(width * position);
    // A move of less than a pixel changes the stored position but no pixels.
    if (split == mainWidth || height == 0)
        return;
    if (!grew) {
        const QImage oldMain = m_main;
        m_main = split > 0 ? oldMain.copy(0, 0, split, height) : QImage();
        m_right = GrowRight(m_right, width - split, height);
    } else {
        // The right part loses columns on its left side, so its last keep columns are the ones
        // that stay.
        const int keep = width - split;
        m_right = keep > 0 ? m_right.copy(rightWidth - keep, 0, keep, height) : QImage();
        m_main = GrowMain(m_main, split, height);
    }
}

QSharedPointer<QPixmap> KTDocumentScreen::Compose()
{
    if (!m_hasMain || (m_main.isNull() && m_right.isNull()))
        return QSharedPointer<QPixmap>();
    const int mainWidth = MainWidth();
    const int rightWidth = (PreviewRuns() && !m_right.isNull()) ? m_right.width() : 0;
    const int height = std::max(m_main.isNull() ? 0 : m_main.height(), rightWidth ? m_right.height() : 0);
    // The pixmaps laid over the checkerboard, which covers exactly the
    // canvas and is anchored at its corner; transparent elsewhere. A screen
    // that lies wholly on the canvas is opaque: made as such, the pixmap
    // needs no scan for transparent pixels and no conversion (the pixmap
    // would end up in this format all the same).
    const QRect canvas(-m_offset, ScaledCanvas());
    // In screen coordinates the canvas starts at minus the offset. Offset (100, 50) with a scaled
    // canvas of 2000 x 1500 covers a screen of 800 x 600 completely; a canvas starting inside the
    // screen leaves transparent borders.
    const bool opaque = canvas.contains(QRect(0, 0, mainWidth + rightWidth, height));
    // MainOpaque comes last because it may have to scan rows, which is wasted when a cheaper
    // condition already fails.
    if (opaque && rightWidth == 0 && !m_main.isNull() && MainOpaque()) {
        // Nothing of the checkerboard shows: the screen is the main
        // pixmap's own pixels, shared with it, not a copy. The pass's next
        // write into them moves them to a recycled buffer first (OwnMain,
        // MoveMain), so the published screen never changes.
        auto* holder = new QImage(m_main);
        // Wraps the pixels without copying and relabels them RGB32, which is right only because
        // each alpha is 255. The holder counts as a second owner, so m_main no longer reports
        // itself detached; it is deleted when the last user of the wrapped image lets go.
        QImage shared(const_cast<uchar*>(holder->constBits()), holder->width(), holder->height(),
                      holder->bytesPerLine(), QImage::Format_RGB32,
                      [](void* info) { delete static_cast<QImage*>(info); }, holder);
        auto pixmap = QSharedPointer<QPixmap>::create(QPixmap::fromImage(std::move(shared)));
        pixmap->setDevicePixelRatio(GetDeviceFactor());
        return pixmap;
    }
    // Every pixel of the result is written below, so a recycled buffer
    // serves: a steady run of frames touches no fresh memory.
    QImage result = KTScreenBuffers::Take(mainWidth + rightWidth, height,
                                          opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QSharedPointer<QPixmap>();
    // Never below 1, since the cell size is divided by for each transparent pixel on the canvas.
    const int cell = std::max(1, m_cell);
    const quint32 grey = QColor(Qt::gray).rgba(), white = 0xFFFFFFFFu;
    const QImage& main = m_main;
    const QImage& right = m_right;
    // Row addresses from one bits() call, not a scanLine() per row on every
    // band's thread (each would write the image's shared header).
    uchar* const resultBits = result.bits();
    const qsizetype resultStride = result.bytesPerLine();
    auto composeRow = [&](int y) {
        auto* out = reinterpret_cast<quint32*>(resultBits + y * resultStride);
        // A missing part, or one shorter than the result, gives a null row that is filled with
        // transparent pixels below.
        const quint32* left = (!main.isNull() && y < main.height()) ? reinterpret_cast<const quint32*>(main.constScanLine(y)) : nullptr;
        const quint32* rest = (rightWidth && y < right.height()) ? reinterpret_cast<const quint32*>(right.constScanLine(y)) : nullptr;
        const bool rowOnCanvas = y >= canvas.top() && y <= canvas.bottom();
        // Counted from the canvas's corner and not the screen's, so the squares move with the
        // picture when it scrolls.
        const int cellRow = rowOnCanvas ? (y - canvas.top()) / cell : 0;
        // Opaque pixels are copied as they are; only runs that hold a pixel
        // that is not opaque go through the checkerboard and the blend.
        const int total = mainWidth + rightWidth;
        if (left)
            std::memcpy(out, left, std::size_t(mainWidth) * sizeof(quint32));
        else
            std::memset(out, 0, std::size_t(mainWidth) * sizeof(quint32));
        if (rightWidth) {
            if (rest)
                std::memcpy(out + mainWidth, rest, std::size_t(rightWidth) * sizeof(quint32));
            else
                std::memset(out + mainWidth, 0, std::size_t(rightWidth) * sizeof(quint32));
        }
        // Most rows are wholly opaque, which one vector pass tells.
        if (VLPixelRows::AllOpaque(out, total))
            return;
        constexpr int Run = 16;
        for (int start = 0; start < total; start += Run) {
            const int end = std::min(total, start + Run);
            // Joining the pixels with AND keeps the top byte at 255 only if all of them have alpha
            // 255; a single lower alpha clears a bit.
            quint32 opaque = 0xFFFFFFFFu;
            for (int x = start; x < end; ++x)
                opaque &= out[x];
            if ((opaque >> 24) == 255)
                continue;
            for (int x = start; x < end; ++x) {
                const quint32 pixel = out[x];
                const quint32 alpha = pixel >> 24;
                if (alpha == 255)
                    continue;
                quint32 base = 0;
                // With cell 8, a pixel 20 to the right and 9 below the canvas's corner is in
                // column 2 and row 1; the sum 3 is odd, so it is white. Outside the canvas the
                // base stays 0, which is transparent.
                if (rowOnCanvas && x >= canvas.left() && x <= canvas.right())
                    base = ((x - canvas.left()) / cell + cellRow) % 2 == 0 ? grey : white;
                if (alpha == 0) {
                    out[x] = base;
                    continue;
                }
                // Source over, premultiplied.
                const quint32 keep = 255 - alpha;
                // Each channel, alpha included, gets the pixel plus the rounded rest of the base.
                // Alpha 128 with red 128 over white: keep is 127, (255 * 127 + 127) / 255 is 127,
                // and 128 + 127 gives 255. The min stops a sum over 255 from spilling into the
                // next channel.
                quint32 value = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const quint32 under = (base >> shift) & 0xFF;
                    value |= std::min(255u, ((pixel >> shift) & 0xFF) + (under * keep + 127) / 255) << shift;
                }
                out[x] = value;
            }
        }
    };
    constexpr int Band = 32;
    // A row writes only its own part of the result and reads the two parts through const access,
    // so bands can run in any order.
    VLParallelFor((height + Band - 1) / Band, [&](int band) {
        const int end = std::min(height, (band + 1) * Band);
        for (int y = band * Band; y < end; ++y)
            composeRow(y);
    });
    auto pixmap = QSharedPointer<QPixmap>::create(QPixmap::fromImage(std::move(result)));
    pixmap->setDevicePixelRatio(GetDeviceFactor());
    return pixmap;
}

QSharedPointer<QPixmap> KTDocumentScreen::Render(const QList<KTRenderTask*>& batch)
{
    if (!m_document)
        return QSharedPointer<QPixmap>();
    const QSize canvasBefore = m_canvas;
    // Read again in each pass, as the document may have been resized since the last one; the old
    // size is kept just for the comparison below.
    m_canvas = m_document->GetDocumentSize();
    // Below, every write into the screen's pixels is marked; what is not
    // marked keeps the pixels of the screen before (moved by a scroll).
    // Whatever changes the canvas, the zoom, the size, the preview or the
    // display settings changes everything.
    if (m_canvas != canvasBefore || m_document != m_renderedDocument)
        MarkAllChanged();
    m_renderedDocument = m_document;
    if (m_canvas.isEmpty() || batch.isEmpty())
        return Compose();

    // What follows works from the reduced batch and not from the order in which tasks came in, so
    // the sequence of the steps below decides the result.
    const KTRenderBatch b = KTRenderBatch::Reduce(batch, m_document->IsDynamicResolutionScalingActive());
    const int factor = GetDeviceFactor();
    if (b.splitter || b.removeSplitter || b.filter || b.profile || b.resize || b.scale || PreviewRuns())
        MarkAllChanged();
    // Comes before the removal, so a batch with both ends without a preview.
    if (b.splitter)
        ApplySplitter(b.splitter->GetPosition());
    if (b.removeSplitter) {
        m_splitter = 1.0;
        const int width = MainWidth() + (m_right.isNull() ? 0 : m_right.width());
        // The main part grows over the right one from the live composite. This has to happen while
        // m_right still gives the total width, so the preview's images are cleared afterwards.
        if (m_hasMain && MainWidth() < width) {
            const int height = std::max(m_main.isNull() ? 0 : m_main.height(), m_right.height());
            m_main = GrowMain(m_main, width, height);
        }
        m_frozen = VLImageRGBA32();
        m_right = QImage();
    }
    // Filter and profile change only what later rendering does to colours. The repaint follows
    // below, through RedrawAll or an update of the whole canvas.
    if (b.filter)
        m_filter.SetChannelFilter(b.filter->GetFilter());
    if (b.profile) {
        if (VLCMSManager* manager = VLCMSManager::GetInstance())
            m_profile = KTRGBA32ColorProfileTransform(m_document->GetICCProfile(),
                                                      manager->GetRGBProfile(b.profile->GetIndex()));
    }

    bool hasOffset = false;
    // Task offsets are multiplied by the device factor into device pixels, the unit m_offset and
    // the pixmaps use: 50 at factor 2 becomes 100.
    const QPoint offset = b.Offset(&hasOffset) * factor;
    const QRect whole(QPoint(0, 0), m_canvas);
    if (b.resize) {
        const QSize size = DeviceSize(b.resize->GetSize());
        const int current = MainWidth() + (PreviewRuns() && !m_right.isNull() ? m_right.width() : 0);
        const int currentHeight = std::max(m_main.isNull() ? 0 : m_main.height(),
                                           PreviewRuns() && !m_right.isNull() ? m_right.height() : 0);
        // An unchanged size keeps the existing images, whose pixels RedrawAll replaces in any
        // case.
        if (!m_hasMain || current != size.width() || currentHeight != size.height()) {
            m_hasMain = true;
            if (!PreviewRuns()) {
                m_main = NewPixmap(size.width(), size.height());
            } else {
                // The new width is split by the stored fraction, so the splitter keeps its
                // relative place: 0.25 of 800 gives a main part of 200.
                const int split = int(size.width() * m_splitter);
                m_right = NewPixmap(size.width() - split, size.height());
                m_main = NewPixmap(split, size.height());
            }
        }
        // Zoom and offset of the same batch are taken in first, so a single redraw covers them.
        // Its early return also skips the update regions, which that redraw includes.
        if (b.scale) {
            m_zoom = b.scale->GetZoom();
            UpdateCheckerboard();
        }
        if (hasOffset)
            m_offset = offset;
        RedrawAll();
        return Compose();
    }
    const bool hasPixmap = m_hasMain && (!m_main.isNull() || (PreviewRuns() && !m_right.isNull()));
    if (b.scale) {
        if (hasPixmap) {
            // RedrawAll works out the visible area from both zoom and offset, so both are set
            // before it.
            m_zoom = b.scale->GetZoom();
            m_offset = offset;
            RedrawAll();
            UpdateCheckerboard();
        }
        return Compose();
    }
    if (!hasPixmap)
        return Compose();
    if (b.scroll) {
        const QPoint target = offset;
        // Old minus new: a view moving right by 30 gives -30, the distance the pixels themselves
        // have to travel.
        const int dx = m_offset.x() - target.x();
        const int dy = m_offset.y() - target.y();
        const int width = MainWidth() + (PreviewRuns() && !m_right.isNull() ? m_right.width() : 0);
        const int height = std::max(m_main.isNull() ? 0 : m_main.height(), m_right.isNull() ? 0 : m_right.height());
        // Scrolling pays only if part of the old screen stays visible; otherwise the branch below
        // redraws everything.
        if (std::abs(dy) < height && std::abs(dx) < width) {
            if (PreviewRuns()) {
                // Set for both axes at once, since ScrollPixmap paints its strips relative to the
                // new origin.
                m_offset = target;
                ScrollPixmap(m_main, CopyComposition(false), m_offset, dx, dy);
                ScrollPixmap(m_right, m_frozen, QPoint(MainWidth() + m_offset.x(), m_offset.y()), dx, dy);
            } else {
                if (dx != 0) {
                    // One axis at a time: the horizontal strip is painted with the old vertical
                    // offset, matching the rows still on screen, and the vertical move then
                    // carries it along with them.
                    m_offset.setX(target.x());
                    ScrollHorizontally(dx);
                }
                if (dy != 0) {
                    m_offset.setY(target.y());
                    ScrollVertically(dy);
                }
            }
        } else {
            m_offset = target;
            RedrawAll();
            MarkAllChanged();
        }
    }
    // A new filter or profile alters the colours everywhere, so the whole canvas is repainted and
    // the batch's smaller regions are covered by it.
    if (b.filter || b.profile) {
        UpdateRegion(whole);
    } else {
        const bool styled = m_document->IsStyleEnabled();
        // Runs after a scroll, so the region is painted with the new offset over pixels that have
        // already moved.
        const KTRenderBatch::Region& region = styled ? b.styleUpdate : b.update;
        if (region.any)
            UpdateRegion(region.On(m_canvas));
    }
    return Compose();
}
