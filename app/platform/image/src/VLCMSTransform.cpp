/*
 * Converts 32-bit pixels from one RGB colour profile to another through Little CMS. A constructor
 * looks in a process-wide cache for a transform with equal profiles and intent, and on a miss
 * builds one and adds it if that worked. Objects share the built data by pointer, so copying a
 * transform is cheap. Single colours and straight pixels go through Process, while premultiplied
 * rows take a detour through a small buffer. An empty transform leaves pixels as they are, and
 * GetError holds a reason when building failed.
 */
#include "VLCMSTransform.h"

#include "VLCMSContext.h"
#include "VLColorLog.h"
#include "VLImageRuns.h"
#include "VLParallelRows.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <lcms2.h>

#include <memory>
#include <algorithm>

class VLCMSTransformData
{
public:
    // The body runs before the members are destroyed, so the engine's transform is deleted while
    // the context it was made in still exists.
    ~VLCMSTransformData()
    {
        if (straight)
            cmsDeleteTransform(straight);
    }

    // Builds an engine transform with the same pixel format on both sides. The format must
    // describe 32-bit pixels here, because callers convert in place.
    cmsHTRANSFORM Make(cmsUInt32Number format, QString* error) const;

    std::unique_ptr<VLCMSContext> context = std::make_unique<VLCMSContext>();
    VLCMSProfile source;
    VLCMSProfile target;
    int intent = 0;
    QString error;
    cmsHTRANSFORM straight = nullptr;
};

cmsHTRANSFORM VLCMSTransformData::Make(cmsUInt32Number format, QString* failure) const
{
    // Profiles and transform live in this transform's own context, which
    // outlives them; its error texts belong to this transform alone.
    context->SetError(QString());
    cmsHPROFILE in = context->Open(source.ToByteArray());
    // The target is opened only once the source has opened, so the error text kept is that of the
    // first failure.
    cmsHPROFILE out = in ? context->Open(target.ToByteArray()) : nullptr;
    cmsHTRANSFORM transform = nullptr;
    if (in && out) {
        // Without the engine's one-pixel cache a transform keeps no state
        // between calls, so any number of threads may use it at once.
        transform = cmsCreateTransformTHR(context->Get(), in, format, out, format,
                                          static_cast<cmsUInt32Number>(intent), cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE);
    }
    // The engine needs the profile handles just while it builds the transform, so both are closed
    // on success and failure alike.
    if (in)
        cmsCloseProfile(in);
    if (out)
        cmsCloseProfile(out);
    // The engine's own message comes first; the general text is for a failure that left none.
    if (!transform && failure)
        *failure = context->Error().isEmpty() ? QStringLiteral("The colour transform cannot be made.")
                                              : context->Error();
    return transform;
}

VLCMSTransform::VLCMSTransform() = default;
VLCMSTransform::VLCMSTransform(const VLCMSTransform& other) = default;
VLCMSTransform& VLCMSTransform::operator=(const VLCMSTransform& other) = default;
VLCMSTransform::~VLCMSTransform() = default;

namespace {

// Making a transform costs milliseconds, and callers make the same one again
// and again (a thumbnail job, a text colour, a sampled pixel). The last few
// made are kept and handed out again; transforms never change once made, so
// sharing them is safe.
class VLCMSTransformCache
{
public:
    // Looks for an entry with the same intent and equal profiles, and moves it to the front so
    // that the entry unused for longest drifts to the end.
    QSharedPointer<const VLCMSTransformData> Find(const VLCMSProfile& source, const VLCMSProfile& target,
                                                  int intent)
    {
        QMutexLocker locker(&m_mutex);
        for (int i = 0; i < m_entries.size(); ++i) {
            const QSharedPointer<const VLCMSTransformData>& entry = m_entries[i];
            if (entry->intent == intent && entry->source == source && entry->target == target) {
                // The pointer is copied first, since entry refers into the list and would name
                // another element after the move.
                QSharedPointer<const VLCMSTransformData> found = entry;
                m_entries.move(i, 0);
                return found;
            }
        }
        return {};
    }

    // Puts a new transform in front and drops from the back beyond kSize. An entry dropped here
    // lives on while a VLCMSTransform still points to it. Equal entries are not looked for, so two
    // threads that miss together may both add one.
    void Add(const QSharedPointer<const VLCMSTransformData>& data)
    {
        QMutexLocker locker(&m_mutex);
        m_entries.prepend(data);
        while (m_entries.size() > kSize)
            m_entries.removeLast();
    }

private:
    static constexpr int kSize = 16;
    QMutex m_mutex;
    QList<QSharedPointer<const VLCMSTransformData>> m_entries;
};

VLCMSTransformCache& TransformCache()
{
    // A local static is built on the first call, and the language makes that first call safe
    // between threads.
    static VLCMSTransformCache cache;
    return cache;
}

} // namespace

VLCMSTransform::VLCMSTransform(const VLCMSProfile& source, const VLCMSProfile& target, int intent)
{
    // Equal profiles need no conversion, so d stays null: the transform is empty and has no error
    // text.
    if (source.IsEmpty() || target.IsEmpty() || source == target)
        return;
    // An intent out of range becomes Perceptual before the lookup, so it shares the cache entry of
    // a plain Perceptual request.
    intent = (intent >= Perceptual && intent <= AbsoluteColorimetric) ? intent : int(Perceptual);
    d = TransformCache().Find(source, target, intent);
    if (d)
        return;
    auto data = QSharedPointer<VLCMSTransformData>::create();
    data->source = source;
    data->target = target;
    data->intent = intent;
    // The pixels handled here are BGRA words, so a grey or CMYK profile at either end is refused
    // before the engine is asked.
    if (source.GetColorSpace() != VLCMSProfile::RGBColorSpace
        || target.GetColorSpace() != VLCMSProfile::RGBColorSpace) {
        data->error = QStringLiteral("Only RGB profiles convert RGB pixels.");
    } else {
        data->straight = data->Make(TYPE_BGRA_8, &data->error);
    }
    // A failed build is kept in this object with its error and profiles but is not cached, so the
    // next request for it tries again.
    if (!data->straight)
        VL_COLOR_LOG(QStringLiteral("Colour transform left empty: %1").arg(data->error));
    else
        TransformCache().Add(data);
    d = data;
}

bool VLCMSTransform::IsEmpty() const
{
    return !d || !d->straight;
}

QString VLCMSTransform::GetError() const
{
    return d ? d->error : QString();
}

VLCMSProfile VLCMSTransform::GetSourceProfile() const
{
    return d ? d->source : VLCMSProfile();
}

VLCMSProfile VLCMSTransform::GetTargetProfile() const
{
    return d ? d->target : VLCMSProfile();
}

void VLCMSTransform::Process(quint32* pixels, int count) const
{
    Process(pixels, pixels, count);
}

void VLCMSTransform::Process(const quint32* source, quint32* target, int count) const
{
    if (count <= 0)
        return;
    // An empty transform still has to fill a separate target, so the pixels are copied; in place
    // there is nothing to do.
    if (IsEmpty()) {
        if (source != target)
            std::copy(source, source + count, target);
        return;
    }
    cmsDoTransform(d->straight, source, target, static_cast<cmsUInt32Number>(count));
}

void VLCMSTransform::ProcessPremultiplied(quint32* pixels, int count) const
{
    if (count <= 0 || IsEmpty())
        return;
    // Colours are taken out of alpha, converted as straight pixels and
    // scaled back, a short run at a time, so premultiplied pixels get the
    // very conversion straight ones get.
    constexpr int run = 256;
    // The buffer is on the stack and its size is fixed. A count of 600 is worked off as runs of
    // 256, 256 and 88.
    quint32 buffer[run];
    for (int start = 0; start < count; start += run) {
        const int n = std::min(run, count - start);
        for (int i = 0; i < n; ++i)
            buffer[i] = qUnpremultiply(pixels[start + i]);
        cmsDoTransform(d->straight, buffer, buffer, static_cast<cmsUInt32Number>(n));
        for (int i = 0; i < n; ++i)
            pixels[start + i] = qPremultiply(buffer[i]);
    }
}

void VLCMSTransform::operator()(QColor& color) const
{
    if (IsEmpty() || !color.isValid())
        return;
    const int alpha = color.alpha();
    // The colour is converted as an opaque pixel and its own alpha is put back afterwards. The
    // result is an RGB colour of 8 bits a channel, whatever the colour held before.
    quint32 value = color.rgb() | 0xFF000000u;
    Process(&value, 1);
    color = QColor::fromRgb(qRed(value), qGreen(value), qBlue(value), alpha);
}

QRgb VLCMSTransform::operator()(QRgb pixel) const
{
    quint32 value = pixel;
    Process(&value, 1);
    return value;
}

void VLCMSTransform::operator()(QImage& image) const
{
    (*this)(image, image.rect());
}

void VLCMSTransform::operator()(QImage& image, const QRect& rect) const
{
    // The rectangle is clipped to the image, since the rows below are addressed by pointer without
    // further checks.
    const QRect area = rect.intersected(image.rect());
    if (IsEmpty() || image.isNull() || area.isEmpty())
        return;
    const QImage::Format original = image.format();
    const bool premultiplied = original == QImage::Format_ARGB32_Premultiplied;
    const bool direct = premultiplied || original == QImage::Format_ARGB32 || original == QImage::Format_RGB32;
    // Other formats pass through a 32-bit one, and the whole image is converted even for a small
    // rectangle. The alpha form is chosen when the image has alpha, so that it survives.
    if (!direct)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // convertToFormat gives a null image when memory runs out, and there would be no rows to work
    // on.
    if (image.isNull())
        return;
    image.bits(); // detach once, before the rows are shared out
    QImage& target = image;
    VLParallelRows::Run(area.height(), area.width(), [&](int first, int last) {
        for (int row = first; row < last; ++row) {
            auto* line = reinterpret_cast<quint32*>(target.scanLine(area.top() + row)) + area.left();
            if (premultiplied)
                ProcessPremultiplied(line, area.width());
            else
                Process(line, area.width());
        }
    });
    // The caller gets its own format back, which may round the converted colours to fewer bits.
    if (!direct)
        image = image.convertToFormat(original);
}

void VLCMSTransform::operator()(VLImage<KTRGBA32i, 128, 128>& image, const QRect& rect) const
{
    Apply(image, rect, {});
}

// Converts the tiles' pixels run by run and passes progress on to the run walker.
void VLCMSTransform::Apply(VLImage<KTRGBA32i, 128, 128>& image, const QRect& rect,
                    const std::function<void(int, int)>& progress) const
{
    if (IsEmpty()) {
        // Nothing to convert: the rows are done at once.
        const int rows = (rect.isNull() ? image.GetImageRect() : rect).intersected(image.GetImageRect()).height();
        if (progress && rows > 0)
            progress(rows, rows);
        return;
    }
    VLImageRuns::ForEachWritableRun(
        image, rect,
        [this](KTRGBA32i* pixels, int count) { Process(reinterpret_cast<quint32*>(pixels), count); }, progress);
}
