/*
 * Runs four filters (Gaussian, box, sharpen and smoothen) over a rectangle of a VLImageRGBA32 or a
 * QImage, in place, and keeps their settings as tagged records in a QDataStream. Each filter turns
 * its setting into a reach, grows the rectangle by it, clips it to the image and filters that area
 * along rows and columns. Gaussian and smoothen hand a kernel to one shared convolution step,
 * while box and sharpen run a horizontal and then a vertical line pass themselves. Apply returns
 * false once the cancel flag is set, and the area may then be partly filtered, so the caller has
 * to discard or restore it.
 */
#include "KTBlurProcessing.h"

#include "VLConvolution.h"

#include <QString>

#include <algorithm>

namespace {

// Written into each record. Readers accept this version and higher ones, so a later layout must
// keep the value directly after the version.
constexpr qint32 kBlurRecordVersion = 1;

// Overloaded on the image type so that the Apply templates can ask either image for its size in
// the same way.
QSize BlurImageSize(const VLImageRGBA32& image)
{
    return image.Size();
}

// None for a QImage of another depth than 32 bits (or a null one): an
// empty size, whose rectangle intersects to nothing (that of QSize(), of a
// negative size, intersected to rows and columns -2..0).
QSize BlurImageSize(const QImage& image)
{
    return image.depth() == 32 ? image.size() : QSize(0, 0);
}

// The rectangle with reach pixels more on each side, cut to the image. With reach 3 in a 100 x 100
// image, a 20 x 20 rectangle at (2, 10) becomes columns -1..24 and rows 7..32, then columns 0..24.
QRect GrownArea(const QSize& image, const QRect& rect, int reach)
{
    // Tested before growing: QRect() spans 0..-1, and 3 pixels more on each side would turn it
    // into the valid span -3..2, so a corner of the image would be filtered.
    if (!rect.isValid())
        return QRect();
    return rect.adjusted(-reach, -reach, reach, reach).intersected(QRect(QPoint(0, 0), image));
}

// One line for each row of the horizontal pass and each column of the vertical one: an area of 25
// x 26 counts 51.
int AreaLines(const QRect& area)
{
    return area.isEmpty() ? 0 : area.width() + area.height();
}

// A null flag means the work cannot be cancelled; with a flag, each value but 0 cancels.
bool NotCancelled(const std::atomic<int>* cancel)
{
    return !cancel || cancel->load() == 0;
}

// Says where the colour is scaled by alpha. ConvolveArea turns on exactly one of the engine's two
// switches from it.
enum class BlurAlpha
{
    Premultiplied, // around the two passes
    Weighed,       // within each pass
};

// The fixed-point engine over the area.
template <class Image>
bool ConvolveArea(Image& image, const QRect& area, const VLKernel& kernel, BlurAlpha alpha,
                  const std::atomic<int>* cancel, const KTBlurProgress& progress)
{
    // Nothing to filter is a success unless the flag is already set.
    if (area.isEmpty())
        return NotCancelled(cancel);
    VLIterativeConvolutionFast2D<Image> engine(kernel, image, area);
    engine.SetPremultiply(alpha == BlurAlpha::Premultiplied);
    engine.SetWeighByAlpha(alpha == BlurAlpha::Weighed);
    engine.Run(cancel, progress);
    // The result comes from the flag, not from the engine, so a flag raised just after the last
    // line also gives false.
    return NotCancelled(cancel);
}

// The tag and version of a record; false (the record stays default) for a
// foreign or short stream.
bool ReadRecordHead(QDataStream& stream, const char* tag)
{
    QString name;
    qint32 version = 0;
    // Both fields are taken from the stream before either is checked, so a refused record has lost
    // its tag and version but its value is still unread.
    stream >> name >> version;
    return stream.status() == QDataStream::Ok && name == QLatin1String(tag) && version >= 1;
}

template <class Value>
void ReadRecordValue(QDataStream& stream, const char* tag, Value& value)
{
    if (!ReadRecordHead(stream, tag))
        return;
    // Read into a local first: a failed read can leave zero in its target, and value must then
    // keep the default its caller put there.
    Value read{};
    stream >> read;
    if (stream.status() == QDataStream::Ok)
        value = read;
}

// The counterpart of ReadRecordValue. The value is written in the width of its own type, so
// changing the type of a Params field changes the record's bytes.
template <class Value>
QDataStream& WriteRecord(QDataStream& stream, const char* tag, Value value)
{
    stream << QString::fromLatin1(tag) << kBlurRecordVersion << value;
    return stream;
}

} // namespace

// ---- Gaussian blur --------------------------------------------------------------------------

int KTGaussianBlurProcessing::Reach(double radius)
{
    // The kernel is built only to be measured, which keeps this reach equal to the one Apply takes
    // from the same kernel: 7 taps reach 3 pixels.
    return int(VLBlur::CreateGaussianKernel(radius).size() / 2);
}

QRect KTGaussianBlurProcessing::Area(const QSize& image, const QRect& rect, double radius)
{
    return GrownArea(image, rect, Reach(radius));
}

// Counts the lines of the area that Apply filters for the same rectangle and radius, provided the
// image is one whose pixels Apply accepts.
int KTGaussianBlurProcessing::LineCount(const QSize& image, const QRect& rect, double radius)
{
    return AreaLines(Area(image, rect, radius));
}

template <class Image>
bool KTGaussianBlurProcessing::Apply(Image& image, const QRect& rect, double radius, const std::atomic<int>* cancel,
                                     const KTBlurProgress& progress)
{
    const VLKernel kernel = VLBlur::CreateGaussianKernel(radius);
    const QRect area = GrownArea(BlurImageSize(image), rect, int(kernel.size() / 2));
    // Weighed by alpha: transparent pixels, whose colour is black, would
    // otherwise darken every edge on transparency.
    return ConvolveArea(image, area, kernel, BlurAlpha::Weighed, cancel, progress);
}

// ---- Box blur ---------------------------------------------------------------------------------

int KTBoxBlurProcessing::Reach(int radius)
{
    // A negative radius gives reach 0, and a large one stops at the library's limit.
    return std::clamp(radius, 0, VLBlur::MaxReach);
}

QRect KTBoxBlurProcessing::Area(const QSize& image, const QRect& rect, int radius)
{
    return GrownArea(image, rect, Reach(radius));
}

int KTBoxBlurProcessing::LineCount(const QSize& image, const QRect& rect, int radius)
{
    return AreaLines(Area(image, rect, radius));
}

template <class Image>
bool KTBoxBlurProcessing::Apply(Image& image, const QRect& rect, int radius, const std::atomic<int>* cancel,
                                const KTBlurProgress& progress)
{
    const int reach = Reach(radius);
    const QRect area = GrownArea(BlurImageSize(image), rect, reach);
    if (area.isEmpty())
        return NotCancelled(cancel);
    const KTRGBABlurAccumulatorPremul accumulator(reach);
    // The vertical pass reads what this one has written into the same image, so the two cannot be
    // swapped for passes running side by side.
    KTBlurLinePass<Image, KTImageUtils::Horizontal>(accumulator, image, area).Run(cancel, progress);
    // When cancelled here, the area stays filtered along its rows only.
    if (NotCancelled(cancel))
        KTBlurLinePass<Image, KTImageUtils::Vertical>(accumulator, image, area).Run(cancel, progress);
    return NotCancelled(cancel);
}

// ---- Sharpen ----------------------------------------------------------------------------------

int KTSharpenProcessing::Reach(int strength)
{
    return KTSimpleSharpenKernel1D(strength).GetRadius();
}

QRect KTSharpenProcessing::Area(const QSize& image, const QRect& rect, int strength)
{
    return GrownArea(image, rect, Reach(strength));
}

int KTSharpenProcessing::LineCount(const QSize& image, const QRect& rect, int strength)
{
    return AreaLines(Area(image, rect, strength));
}

template <class Image>
bool KTSharpenProcessing::Apply(Image& image, const QRect& rect, int strength, const std::atomic<int>* cancel,
                                const KTBlurProgress& progress)
{
    // One kernel gives the reach and serves both passes, so the area always fits the taps in use.
    const KTSimpleSharpenKernel1D kernel(strength);
    const QRect area = GrownArea(BlurImageSize(image), rect, kernel.GetRadius());
    if (area.isEmpty())
        return NotCancelled(cancel);
    KTKernelLinePass<Image, KTImageUtils::Horizontal>(kernel, image, area).Run(cancel, progress);
    if (NotCancelled(cancel))
        KTKernelLinePass<Image, KTImageUtils::Vertical>(kernel, image, area).Run(cancel, progress);
    return NotCancelled(cancel);
}

// ---- Smoothen ---------------------------------------------------------------------------------

int KTSmoothenProcessing::Reach(int value)
{
    return int(VLBlur::CreateSimpleBoxKernel(value).size() / 2);
}

QRect KTSmoothenProcessing::Area(const QSize& image, const QRect& rect, int value)
{
    return GrownArea(image, rect, Reach(value));
}

int KTSmoothenProcessing::LineCount(const QSize& image, const QRect& rect, int value)
{
    return AreaLines(Area(image, rect, value));
}

template <class Image>
bool KTSmoothenProcessing::Apply(Image& image, const QRect& rect, int value, const std::atomic<int>* cancel,
                                 const KTBlurProgress& progress)
{
    const VLKernel kernel = VLBlur::CreateSimpleBoxKernel(value);
    const QRect area = GrownArea(BlurImageSize(image), rect, int(kernel.size() / 2));
    // The colour is premultiplied once around both passes here, unlike the Gaussian, which weighs
    // within each pass.
    return ConvolveArea(image, area, kernel, BlurAlpha::Premultiplied, cancel, progress);
}

// The template bodies live in this source file, so other sources can link only to the forms listed
// here. Another image type needs a line for each filter and its own BlurImageSize.
template bool KTGaussianBlurProcessing::Apply(VLImageRGBA32&, const QRect&, double, const std::atomic<int>*,
                                              const KTBlurProgress&);
template bool KTGaussianBlurProcessing::Apply(QImage&, const QRect&, double, const std::atomic<int>*,
                                              const KTBlurProgress&);
template bool KTBoxBlurProcessing::Apply(VLImageRGBA32&, const QRect&, int, const std::atomic<int>*,
                                         const KTBlurProgress&);
template bool KTBoxBlurProcessing::Apply(QImage&, const QRect&, int, const std::atomic<int>*, const KTBlurProgress&);
template bool KTSharpenProcessing::Apply(VLImageRGBA32&, const QRect&, int, const std::atomic<int>*,
                                         const KTBlurProgress&);
template bool KTSharpenProcessing::Apply(QImage&, const QRect&, int, const std::atomic<int>*, const KTBlurProgress&);
template bool KTSmoothenProcessing::Apply(VLImageRGBA32&, const QRect&, int, const std::atomic<int>*,
                                          const KTBlurProgress&);
template bool KTSmoothenProcessing::Apply(QImage&, const QRect&, int, const std::atomic<int>*,
                                          const KTBlurProgress&);

// ---- byte forms -------------------------------------------------------------------------------

QDataStream& operator<<(QDataStream& stream, const KTGaussianBlurProcessing::Params& params)
{
    return WriteRecord(stream, "KTGaussianBlur", params.radius);
}

// The settings are reset first, so a foreign or short record gives the defaults instead of
// whatever params held before.
QDataStream& operator>>(QDataStream& stream, KTGaussianBlurProcessing::Params& params)
{
    params = KTGaussianBlurProcessing::Params();
    ReadRecordValue(stream, "KTGaussianBlur", params.radius);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const KTBoxBlurProcessing::Params& params)
{
    return WriteRecord(stream, "KTBoxBlur", params.radius);
}

QDataStream& operator>>(QDataStream& stream, KTBoxBlurProcessing::Params& params)
{
    params = KTBoxBlurProcessing::Params();
    ReadRecordValue(stream, "KTBoxBlur", params.radius);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const KTSharpenProcessing::Params& params)
{
    // The tag has to be the one the reader compares with; a changed tag makes records already
    // stored read as defaults.
    return WriteRecord(stream, "KTSharpen", params.strength);
}

QDataStream& operator>>(QDataStream& stream, KTSharpenProcessing::Params& params)
{
    params = KTSharpenProcessing::Params();
    ReadRecordValue(stream, "KTSharpen", params.strength);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const KTSmoothenProcessing::Params& params)
{
    return WriteRecord(stream, "KTSmoothen", params.value);
}

QDataStream& operator>>(QDataStream& stream, KTSmoothenProcessing::Params& params)
{
    params = KTSmoothenProcessing::Params();
    // Since each filter has its own tag, a KTSharpen record read here is refused, though its value
    // has the same place in the layout.
    ReadRecordValue(stream, "KTSmoothen", params.value);
    return stream;
}
