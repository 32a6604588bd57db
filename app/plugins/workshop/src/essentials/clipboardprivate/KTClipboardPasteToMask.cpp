/*
 * Blends a picture into a layer mask and leaves the outcome in m_result, whose alpha bytes hold
 * the mask values. Run() sizes the result, fills it with the empty value, lets PreparePass() copy
 * the old mask in, and blends the picture over it in a second pass of rows. MakeMaskPasteRegion()
 * works out which part of the old mask meets the result. The two subclasses differ in the result's
 * size and origin and in whether a selection weighs the blend. Both passes watch one cancel flag,
 * and m_complete becomes true only when both have run through.
 */
#include "KTClipboardPasteToMask.h"

#include "VLIterativeProcess.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

// The function-local static gives one hook for the objects of both classes. Workers read it
// without a lock, so set it before the work starts.
std::function<void(KTClipboardPasteToMaskBase*, int)>& PassHook()
{
    static std::function<void(KTClipboardPasteToMaskBase*, int)> hook;
    return hook;
}

// Both classes look their labels up under this one context, so a paste with a selection shares the
// translations of a paste without one.
QString MaskPasteText(const char* text)
{
    return QCoreApplication::translate("KTClipboardPasteToMask", text);
}

// The lightness of a pixel: the mean of its largest and smallest channel.
inline int Lightness(KTRGBA32i pixel)
{
    // Red 200, green 100 and blue 50 give (200 + 50) >> 1 = 125. The middle channel has no
    // influence.
    const int r = pixel.r(), g = pixel.g(), b = pixel.b();
    return (std::max({r, g, b}) + std::min({r, g, b})) >> 1;
}

// A row buffer of the calling task, kept across rows and passes.
KTRGBA32i* RowBuffer(int which, int width)
{
    // Being thread_local, the buffers need no lock. A buffer keeps its old contents and its
    // largest size, so a row must fill what it reads. Images used in the same row need different
    // numbers, or one would overwrite the other.
    thread_local std::vector<KTRGBA32i> buffers[3];
    std::vector<KTRGBA32i>& buffer = buffers[which];
    if (buffer.size() < size_t(width))
        buffer.resize(size_t(width));
    return buffer.data();
}

inline KTRGBA32i WithAlpha(KTRGBA32i pixel, int alpha)
{
    // The alpha must lie in 0 to 255: 256 would be shifted out of the byte and leave 0.
    return KTRGBA32i((pixel.value & 0x00FFFFFFu) | (quint32(alpha) << 24));
}

} // namespace

// Pairs two rectangles of equal size and clips both together, so that each source pixel keeps its
// target pixel. An invalid rectangle stands for its whole image. Example: a 100 x 100 mask placed
// at (-10, 20) on a 50 x 50 result gives target (0, 20), source (10, 0) and size 50 x 30.
MaskPasteRegion MakeMaskPasteRegion(const QSize& source, const QSize& target, QRect sourceRect, QRect targetRect)
{
    MaskPasteRegion region;
    if (!sourceRect.isValid())
        sourceRect = QRect(QPoint(0, 0), source);
    if (!targetRect.isValid())
        targetRect = QRect(QPoint(0, 0), target);
    const QSize size(std::min(sourceRect.width(), targetRect.width()), std::min(sourceRect.height(), targetRect.height()));
    sourceRect.setSize(size);
    targetRect.setSize(size);
    // An empty mask ends here. Its target rectangle is invalid too and was widened to the whole
    // target, but the common size is still 0 x 0.
    QRect clippedSource = sourceRect & QRect(QPoint(0, 0), source);
    if (clippedSource.isEmpty())
        return region;
    // What was cut off the source's left and top moves the target start by as much.
    const QRect placed(targetRect.topLeft() + (clippedSource.topLeft() - sourceRect.topLeft()), clippedSource.size());
    const QRect clippedTarget = placed & QRect(QPoint(0, 0), target);
    if (clippedTarget.isEmpty())
        return region;
    // The same the other way round: in the example the target lost 10 columns on the left, so the
    // source starts at column 10.
    clippedSource = QRect(clippedSource.topLeft() + (clippedTarget.topLeft() - placed.topLeft()), clippedTarget.size());
    region.width = clippedTarget.width();
    region.height = clippedTarget.height();
    region.source = clippedSource.topLeft();
    region.target = clippedTarget.topLeft();
    return region;
}

// ---- the common part ----------------------------------------------------------

KTClipboardPasteToMaskBase::KTClipboardPasteToMaskBase(const VLImageRGBA32& source, const VLImageRGBA32& mask,
                                                       const QPoint& maskOffset, bool maskType, QWidget* parent)
    : KTOperationProgress(parent), m_source(source), m_mask(mask), m_maskOffset(maskOffset), m_maskType(maskType)
{
    // The signals are emitted from worker threads. Queued connections carry them to the dialog's
    // own thread, where widgets may be touched.
    connect(this, &KTClipboardPasteToMaskBase::ConversionProgressRange, this,
            &KTOperationProgressDlg::SetProgressRange, Qt::QueuedConnection);
    connect(this, &KTClipboardPasteToMaskBase::ConversionPosition, this, &KTOperationProgressDlg::SetProgressPos,
            Qt::QueuedConnection);
    connect(this, &KTClipboardPasteToMaskBase::ConversionLabel, this, &KTOperationProgressDlg::SetProgressLabel,
            Qt::QueuedConnection);
    // A direct call sets the flag at once, without waiting for an event loop. OnCancel() touches
    // just the atomic, so the thread it runs on does not matter.
    connect(this, &KTDialog::Rejected, this, &KTClipboardPasteToMaskBase::OnCancel, Qt::DirectConnection);
    // The bar's end accepts the dialog only when the work has returned.
    SetAutoAccept(false);
}

KTClipboardPasteToMaskBase::~KTClipboardPasteToMaskBase() = default;

void KTClipboardPasteToMaskBase::SetPassHookForTesting(std::function<void(KTClipboardPasteToMaskBase*, int)> hook)
{
    PassHook() = std::move(hook);
}

void KTClipboardPasteToMaskBase::OnCancel()
{
    // Run() does not clear the flag, so an object once cancelled stays cancelled.
    m_cancel.exchange(1);
}

void KTClipboardPasteToMaskBase::Pass(int number)
{
    if (PassHook())
        PassHook()(this, number);
}

bool KTClipboardPasteToMaskBase::RunRows(const QString& label, int rows, const std::function<void(int)>& row)
{
    emit ConversionLabel(label);
    emit ConversionProgressRange(0, rows);
    emit ConversionPosition(0);
    // A pass without rows counts as done unless the work was cancelled.
    if (rows <= 0)
        return m_cancel.load() == 0;
    // Counts finished rows. Rows may end in any order, so a row's own number would make the bar
    // jump.
    std::atomic<int> done{0};
    return VLIterativeRows(
        rows, [this] { return m_cancel.load() != 0; }, row,
        [this, &done] { emit ConversionPosition(done.fetch_add(1) + 1); });
}

bool KTClipboardPasteToMaskBase::PreparePass(const MaskPasteRegion& region)
{
    Pass(1);
    const int bytes = region.width * int(sizeof(KTRGBA32i));
    // A region of no width has no rows to run either, which keeps RowBuffer() from being asked for
    // an empty line.
    return RunRows(MaskPasteText("Prepare conversion"), region.width > 0 ? region.height : 0, [&](int i) {
        KTRGBA32i* line = RowBuffer(0, region.width);
        m_mask.ReadLine(region.source.y() + i, region.source.x(), line, bytes);
        m_result.WriteLine(region.target.y() + i, region.target.x(), line, bytes);
    });
}

// ---- without a selection ------------------------------------------------------

KTClipboardPasteToMask::KTClipboardPasteToMask(const VLImageRGBA32& source, const VLImageRGBA32& mask,
                                               const QPoint& maskOffset, bool maskType, QWidget* parent)
    : KTClipboardPasteToMaskBase(source, mask, maskOffset, maskType, parent)
{
}

void KTClipboardPasteToMask::Run()
{
    m_complete = false;
    // The result takes the picture's size; parts of the old mask beyond it are clipped away by the
    // region.
    m_result = VLImageRGBA32(m_source.Width(), m_source.Height());
    m_result.Fill(KTRGBA32i(EmptyValue()));
    // The result's origin is the canvas origin: each mask pixel goes to the
    // pixel at its canvas position.
    const MaskPasteRegion prepare = MakeMaskPasteRegion(m_mask.Size(), m_result.Size(), QRect(),
                                                        QRect(m_maskOffset, m_mask.Size()));
    if (!PreparePass(prepare))
        return;
    Pass(2);
    const int width = m_result.Width();
    const int bytes = width * int(sizeof(KTRGBA32i));
    const bool ran = RunRows(MaskPasteText("Mask conversion"), width > 0 ? m_result.Height() : 0, [&](int y) {
        KTRGBA32i* picture = RowBuffer(0, width);
        KTRGBA32i* target = RowBuffer(1, width);
        m_source.ReadLine(y, 0, picture, bytes);
        m_result.ReadLine(y, 0, target, bytes);
        for (int x = 0; x < width; ++x) {
            // A plain alpha blend of the picture's lightness over the old mask value, rounded
            // down. Alpha 128, old value 255 and lightness 100 give (127 * 255 + 128 * 100) / 255
            // = 177. Alpha 0 leaves the old value.
            const int a = picture[x].a();
            const int r = target[x].a();
            target[x] = WithAlpha(target[x], ((255 - a) * r + a * Lightness(picture[x])) / 255);
        }
        m_result.WriteLine(y, 0, target, bytes);
    });
    m_complete = ran;
}

// ---- with a selection ---------------------------------------------------------

KTClipboardPasteToMaskBySelection::KTClipboardPasteToMaskBySelection(const VLImageRGBA32& source,
                                                                     const VLImageRGBA32& mask,
                                                                     const VLImageRGBA32& selection,
                                                                     const QPoint& maskOffset,
                                                                     const QPoint& selectionOffset, bool maskType,
                                                                     QWidget* parent)
    : KTClipboardPasteToMaskBase(source, mask, maskOffset, maskType, parent),
      m_selectionMask(selection),
      m_selectionOffset(selectionOffset)
{
}

void KTClipboardPasteToMaskBySelection::Run()
{
    m_complete = false;
    // The lesser sizes keep row y and each column x inside both the picture and the selection,
    // which are read from their own top-left corners.
    m_result = VLImageRGBA32(std::min(m_source.Width(), m_selectionMask.Width()),
                             std::min(m_source.Height(), m_selectionMask.Height()));
    m_result.Fill(KTRGBA32i(EmptyValue()));
    // The result's origin lies at the selection's top-left.
    const MaskPasteRegion prepare = MakeMaskPasteRegion(m_mask.Size(), m_result.Size(), QRect(),
                                                        QRect(m_maskOffset - m_selectionOffset, m_mask.Size()));
    if (!PreparePass(prepare))
        return;
    Pass(2);
    const int width = m_result.Width();
    const int bytes = width * int(sizeof(KTRGBA32i));
    const bool ran = RunRows(MaskPasteText("Mask conversion"), width > 0 ? m_result.Height() : 0, [&](int y) {
        KTRGBA32i* picture = RowBuffer(0, width);
        KTRGBA32i* target = RowBuffer(1, width);
        KTRGBA32i* selected = RowBuffer(2, width);
        m_source.ReadLine(y, 0, picture, bytes);
        m_result.ReadLine(y, 0, target, bytes);
        m_selectionMask.ReadLine(y, 0, selected, bytes);
        for (int x = 0; x < width; ++x) {
            const int a = picture[x].a();
            const int r = target[x].a();
            const int s = selected[x].a();
            // First the value as if fully selected, then a second blend by the selection.
            // Lightness 100 at alpha 255 over an old value of 0 gives t = 100; with s = 128 the
            // mask gets 100 * 128 / 255 = 50. An s of 0 keeps the old value.
            const int t = (Lightness(picture[x]) * a + (255 - a) * r) / 255;
            target[x] = WithAlpha(target[x], ((255 - s) * r + t * s) / 255);
        }
        m_result.WriteLine(y, 0, target, bytes);
    });
    m_complete = ran;
}
