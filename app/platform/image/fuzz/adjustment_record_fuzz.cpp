// Feeds arbitrary bytes to the readers of the parameter records that layer
// effects and filter sessions store in files: the selective colour list, the
// Gaussian blur, box blur, sharpen, smoothen, high pass, vignette, diffuse
// glow, drop and inner shadow and refine selection records. The first byte
// chooses the reader. Whatever a record reads, the processing it drives runs
// on a small picture without a fault; a selective list that reads writes
// back to the same list. Run with VL_FUZZ_WRITE_SEEDS=DIR once to write one
// valid input per reader.

#include "KTBlurProcessing.h"
#include "KTDiffuseGlowProcessing.h"
#include "KTHighPassProcessing.h"
#include "KTShadowProcessing.h"
#include "KTVignetteProcessing.h"
#include "VLRefineSelectionProcessing.h"
#include "SelectiveParamsList.h"
#include "VLImage.h"
#include "VLSelectiveColorsTransformation.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

constexpr int kSide = 24;

VLImageRGBA32 Picture()
{
    VLImageRGBA32 image(kSide, kSide, true);
    std::vector<KTRGBA32i> row(kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x)
            row[size_t(x)] = KTRGBA32i(quint8(x * 10), quint8(y * 10), quint8(x * y), quint8(x < 4 ? 0 : 255));
        image.WriteLine(y, 0, row.data(), kSide * 4);
    }
    return image;
}

// The area the record is applied to: four bytes after the record, inside or
// across the picture's edges.
QRect AreaFrom(const QByteArray& rest)
{
    if (rest.size() < 4)
        return QRect(0, 0, kSide, kSide);
    const auto at = [&](int i) { return int(qint8(rest[rest.size() - 4 + i])); };
    return QRect(at(0) % 32, at(1) % 32, at(2) % 40, at(3) % 40);
}

template <class Params>
bool ReadParams(const QByteArray& bytes, Params& params)
{
    QDataStream stream(bytes);
    stream >> params;
    return stream.status() == QDataStream::Ok;
}

void Selective(const QByteArray& bytes)
{
    SelectiveParamsList list;
    QDataStream stream(bytes);
    if (!list.Read(stream)) {
        if (!(list == SelectiveParamsList()))
            Fail("a refused selective list changed the list");
        return;
    }
    QByteArray written;
    {
        QDataStream out(&written, QIODevice::WriteOnly);
        if (!list.Write(out))
            Fail("a selective list that read does not write");
    }
    SelectiveParamsList again;
    QDataStream back(written);
    if (!again.Read(back) || !(again == list))
        Fail("a selective list does not read back as written");
    const VLSelectiveColorsTransformation transformation(list.Normalized());
    std::vector<KTRGBA32i> pixels(256);
    for (int i = 0; i < 256; ++i)
        pixels[size_t(i)] = KTRGBA32i(quint8(i), quint8(255 - i), quint8(i * 7), 255);
    transformation.ProcessRow(pixels.data(), int(pixels.size()));
}

template <class Processing, class Value>
void Blur(const QByteArray& bytes, Value Processing::Params::*field)
{
    typename Processing::Params params;
    ReadParams(bytes, params);
    // What reached the record is what a job is given.
    const Value value = params.*field;
    VLImageRGBA32 image = Picture();
    const QRect area = AreaFrom(bytes);
    const QRect grown = Processing::Area(image.Size(), area, value);
    if (!grown.isEmpty() && !QRect(0, 0, kSide, kSide).contains(grown))
        Fail("a grown area leaves the picture");
    if (Processing::LineCount(image.Size(), area, value) < 0)
        Fail("a negative line count");
    Processing::Apply(image, area, value);
}

// The records of the tonal filters, the shadows and refine selection, each
// run as its job or widget runs it.
void Tonal(int kind, const QByteArray& bytes)
{
    VLImageRGBA32 image = Picture();
    const QRect area = AreaFrom(bytes);
    switch (kind) {
    case 5: {
        KTHighPassProcessing::Params p;
        ReadParams(bytes, p);
        KTHighPassProcessing::Apply(image, area, p.radius, KTHighPassProcessing::ModeCode(p.mode), p.opacity);
        break;
    }
    case 6: {
        KTVignetteProcessing::Params p;
        ReadParams(bytes, p);
        KTVignetteProcessing::Apply(image, area, p.size, p.amount, p.falloff, p.color);
        break;
    }
    case 7: {
        KTDiffuseGlowProcessing::Params p;
        ReadParams(bytes, p);
        KTDiffuseGlowProcessing::Apply(image, area, KTDiffuseGlowProcessing::BoundRadius(p.radius), p.threshold,
                                       p.color, p.amount, p.behind);
        break;
    }
    case 8: {
        KTDropShadowProcessing::Params p;
        ReadParams(bytes, p);
        const VLImageRGBA32 shadow =
            KTShadowShape::DropShadow(image, {}, QRect(-5, -5, 40, 40), p.size, p.spread, p.color);
        if (!shadow.IsEmpty() && !QRect(-5, -5, 40, 40).contains(shadow.GetRect()))
            Fail("a shadow leaves the canvas");
        const QPoint moved = KTShadowShape::Displacement(p.angle, p.distance);
        if (std::max(std::abs(moved.x()), std::abs(moved.y())) > KTShadowParams::MaxDistance)
            Fail("a shadow is displaced farther than the dialog offers");
        break;
    }
    case 9: {
        KTInnerShadowProcessing::Params p;
        ReadParams(bytes, p);
        // Within a canvas as the drop shadow is: without bounds a size of
        // 250 grows the mask to about 520 pixels a side, which the
        // instrumented build takes minutes over, and the run stops there.
        const VLImageRGBA32 mask = KTShadowShape::InnerShadowMask(image, {}, QRect(-5, -5, 40, 40), p.size, p.spread);
        if (!mask.IsEmpty() && !QRect(-5, -5, 40, 40).contains(mask.GetRect()))
            Fail("an inner shadow leaves the canvas");
        break;
    }
    default: {
        VLRefineSelectionProcessing::Params p;
        ReadParams(bytes, p);
        const VLImageRGBA32 refined = VLRefineSelectionProcessing::Apply(image, QRect(-8, -8, 40, 40), p);
        if (!refined.IsEmpty() && !QRect(-8, -8, 40, 40).contains(refined.GetRect()))
            Fail("a refined selection leaves the canvas");
        break;
    }
    }
}

void WriteSeeds(const char* folder)
{
    QDir().mkpath(QString::fromLocal8Bit(folder));
    const auto write = [&](char kind, const QByteArray& record, const char* name) {
        QFile file(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(1, kind) + record + QByteArray("\x02\x03\x10\x10", 4));
    };
    const auto bytesOf = [](const auto& params) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << params;
        return bytes;
    };
    {
        SelectiveParamsList list;
        list.list[2].cyan = 40;
        list.list[7].black = -30;
        list.mode = SelectiveParamsList::Absolute;
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        list.Write(stream);
        write(0, bytes, "selective");
    }
    KTGaussianBlurProcessing::Params gaussian;
    gaussian.radius = 2.5;
    write(1, bytesOf(gaussian), "gaussian");
    KTBoxBlurProcessing::Params box;
    box.radius = 3;
    write(2, bytesOf(box), "box");
    KTSharpenProcessing::Params sharpen;
    sharpen.strength = 40;
    write(3, bytesOf(sharpen), "sharpen");
    KTSmoothenProcessing::Params smoothen;
    smoothen.value = 4;
    write(4, bytesOf(smoothen), "smoothen");
    write(5, bytesOf(KTHighPassProcessing::Params{3.0, 2, 80}), "high-pass");
    write(6, bytesOf(KTVignetteProcessing::Params{10, 40, Qt::red, 1}), "vignette");
    write(7, bytesOf(KTDiffuseGlowProcessing::Params{60, 3, 100, Qt::white, 1}), "diffuse-glow");
    KTDropShadowProcessing::Params drop;
    drop.size = 3;
    write(8, bytesOf(drop), "drop-shadow");
    KTInnerShadowProcessing::Params inner;
    inner.spread = 20;
    write(9, bytesOf(inner), "inner-shadow");
    VLRefineSelectionProcessing::Params refine;
    refine.smooth = 6;
    refine.feather = 2.5;
    refine.shift = -20;
    write(10, bytesOf(refine), "refine-selection");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(Quiet);
    if (const char* folder = std::getenv("VL_FUZZ_WRITE_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(std::min<size_t>(size - 1, 4096)));
    const int kind = data[0] % 11;
    if (kind >= 5) {
        Tonal(kind, bytes);
        return 0;
    }
    switch (kind) {
    case 0:
        Selective(bytes);
        break;
    case 1:
        Blur<KTGaussianBlurProcessing>(bytes, &KTGaussianBlurProcessing::Params::radius);
        break;
    case 2:
        Blur<KTBoxBlurProcessing>(bytes, &KTBoxBlurProcessing::Params::radius);
        break;
    case 3:
        Blur<KTSharpenProcessing>(bytes, &KTSharpenProcessing::Params::strength);
        break;
    default:
        Blur<KTSmoothenProcessing>(bytes, &KTSmoothenProcessing::Params::value);
        break;
    }
    return 0;
}
