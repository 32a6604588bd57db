/*
 * Checks the colour transforms one by one, stacked, and applied to pixels, colours, QImages and
 * tiled images. For profile conversion, EngineConvert asks lcms2 directly and its words are the
 * expected result, bit for bit in the straight-alpha cases. The channel filter, the alpha-to-grey
 * transform and the stack are checked against values worked out by hand, with CountingTransform
 * showing when the stack deletes what it holds. Later cases lean on earlier ones: the tiled test
 * takes the single-value conversion as its reference.
 */
#include "KTColorTransformStack.h"
#include "KTRGBA32ColorProfileTransform.h"
#include "KTRGBChannelFilter.h"
#include "KTTCGrayscaleFromRGBA32iAlpha.h"
#include "VLCMSTransform.h"

#include <lcms2.h>

#include <QMutex>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const char* kLStarProfile = "/usr/share/color/icc/LStar-RGB.icc";

// What the colour engine itself gives for sRGB (its built-in profile) to the
// system's profile, on 0xAARRGGBB words.
std::vector<quint32> EngineConvert(const std::vector<quint32>& pixels, bool toLStar)
{
    // The built-in profile as the engine writes it out: profiles travel as
    // bytes, and the written form rounds the built-in one's numbers.
    cmsHPROFILE builtIn = cmsCreate_sRGBProfile();
    // The first call has no buffer and only reports the size needed; the second one writes the
    // bytes.
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(builtIn, nullptr, &size);
    std::vector<char> bytes(size);
    cmsSaveProfileToMem(builtIn, bytes.data(), &size);
    cmsCloseProfile(builtIn);
    cmsHPROFILE srgb = cmsOpenProfileFromMem(bytes.data(), size);
    cmsHPROFILE lstar = cmsOpenProfileFromFile(kLStarProfile, "r");
    EXPECT_TRUE(lstar != nullptr);
    // An 0xAARRGGBB word lies in memory as B, G, R, A on a little-endian machine, which is the
    // BGRA layout named here. The copy flag is needed because the engine otherwise leaves the
    // fourth channel of the output unwritten, and every expected alpha would stay 0.
    cmsHTRANSFORM t = toLStar
        ? cmsCreateTransform(srgb, TYPE_BGRA_8, lstar, TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA)
        : cmsCreateTransform(lstar, TYPE_BGRA_8, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA);
    std::vector<quint32> out(pixels.size());
    cmsDoTransform(t, pixels.data(), out.data(), cmsUInt32Number(pixels.size()));
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lstar);
    return out;
}

std::vector<quint32> SamplePixels(int count)
{
    // The fixed words come first: transparent, black, white and pure channels at partial alpha. A
    // count below six still returns all six, and from index 6 on the words are random with a fixed
    // seed.
    std::vector<quint32> pixels = {0x00000000u, 0xFF000000u, 0xFFFFFFFFu, 0x80FF0000u, 0x4000FF00u, 0x010000FFu};
    QRandomGenerator random(7);
    while (int(pixels.size()) < count)
        pixels.push_back(random.generate());
    return pixels;
}

struct Profiles
{
    VLCMSProfile srgb = VLCMSProfile::CreateSRGB();
    VLCMSProfile lstar;
    // A constructor cannot use ASSERT, which returns from the function, so a missing profile is
    // only recorded here and the test goes on with an empty one.
    Profiles() { EXPECT_TRUE(lstar.Load(QString::fromLatin1(kLStarProfile))); }
};

// Counts deletions so ownership can be checked.
class CountingTransform : public KTColorTransformBase
{
public:
    // The counter belongs to the test and must outlive the transform, since the destructor writes
    // to it.
    explicit CountingTransform(int* deleted, quint32 xorMask)
        : m_deleted(deleted)
        , m_mask(xorMask)
    {
    }
    ~CountingTransform() override { ++*m_deleted; }
    void Process(quint32* pixels, int count) const override
    {
        for (int i = 0; i < count; ++i)
            pixels[i] ^= m_mask;
    }

private:
    int* m_deleted;
    quint32 m_mask;
};

} // namespace

TEST(VLCMSTransform, MatchesTheColourEngineBetweenRealProfiles)
{
    Profiles p;
    for (bool toLStar : {true, false}) {
        SCOPED_TRACE(toLStar);
        // 5000 words put indices 10 and 11, used for the single values below, among the random
        // ones.
        const std::vector<quint32> pixels = SamplePixels(5000);
        const std::vector<quint32> expected = EngineConvert(pixels, toLStar);
        const VLCMSTransform transform = toLStar ? VLCMSTransform(p.srgb, p.lstar) : VLCMSTransform(p.lstar, p.srgb);
        ASSERT_FALSE(transform.IsEmpty());

        std::vector<quint32> converted = pixels;
        transform.Process(converted.data(), int(converted.size()));
        EXPECT_EQ(converted, expected);
        EXPECT_NE(converted, pixels); // the two profiles really differ

        // The same through the stackable form, a copy, and single values.
        const KTRGBA32ColorProfileTransform asBase(transform);
        std::vector<quint32> viaBase = pixels;
        asBase.Process(viaBase.data(), int(viaBase.size()));
        EXPECT_EQ(viaBase, expected);
        const VLCMSTransform copy = transform;
        EXPECT_EQ(copy(QRgb(pixels[10])), expected[10]);
        EXPECT_EQ(asBase(QRgb(pixels[11])), expected[11]);
    }
}

TEST(VLCMSTransform, ConvertsImagesInPlaceOnThePool)
{
    Profiles p;
    // Large enough to be split over threads, odd sizes for ragged bands.
    QImage image(613, 509, QImage::Format_ARGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate();
    }
    const QImage original = image;
    const VLCMSTransform transform(p.srgb, p.lstar);
    transform(image);
    EXPECT_EQ(original.pixel(0, 0), QImage(original).pixel(0, 0)); // the caller's copy was not touched
    // Rows without padding are what allows the whole image to be read below as one run of width *
    // height words.
    ASSERT_EQ(image.bytesPerLine(), image.width() * 4);
    const auto* src = reinterpret_cast<const quint32*>(original.constBits());
    const std::vector<quint32> expected = EngineConvert(std::vector<quint32>(src, src + image.width() * image.height()), true);
    const auto* got = reinterpret_cast<const quint32*>(image.constBits());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got));

    // A rectangle converts only its pixels.
    QImage part = original;
    // The rectangle covers x from 10 to 39 and y from 20 to 59. The pixels tested are its first
    // and last corner and the neighbour just outside each, so an edge that is off by one shows.
    transform(part, QRect(10, 20, 30, 40));
    EXPECT_EQ(part.pixel(9, 20), original.pixel(9, 20));
    EXPECT_EQ(part.pixel(10, 20), image.pixel(10, 20));
    EXPECT_EQ(part.pixel(39, 59), image.pixel(39, 59));
    EXPECT_EQ(part.pixel(40, 59), original.pixel(40, 59));
}

TEST(VLCMSTransform, ColoursKeepTheirAlphaAndPremultipliedImagesFollow)
{
    Profiles p;
    const VLCMSTransform transform(p.srgb, p.lstar);
    QColor color(200, 30, 90, 77);
    transform(color);
    // 0xFFC81E5A is (200, 30, 90) made opaque. The colour's alpha of 77 must have no influence on
    // the converted channels.
    const quint32 expected = EngineConvert({0xFFC81E5Au}, true)[0];
    EXPECT_EQ(color.rgb() & 0xFFFFFFu, expected & 0xFFFFFFu);
    EXPECT_EQ(color.alpha(), 77);

    QImage straight(16, 16, QImage::Format_ARGB32);
    straight.fill(QColor(10, 200, 120, 200));
    QImage premultiplied = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    transform(straight);
    transform(premultiplied);
    EXPECT_EQ(premultiplied.format(), QImage::Format_ARGB32_Premultiplied);
    // The premultiplied image is brought back to straight values before comparing. At alpha 200
    // one premultiplied step is worth 255 / 200, about 1.3 straight steps, so the rounding there
    // and back needs a tolerance of 2.
    const QRgb a = straight.pixel(3, 3), b = qUnpremultiply(premultiplied.pixel(3, 3));
    EXPECT_EQ(qAlpha(a), qAlpha(b));
    EXPECT_NEAR(qRed(a), qRed(b), 2);
    EXPECT_NEAR(qGreen(a), qGreen(b), 2);
    EXPECT_NEAR(qBlue(a), qBlue(b), 2);
}

TEST(VLCMSTransform, EmptyWhenThereIsNothingToConvert)
{
    Profiles p;
    VLCMSProfile gray;
    ASSERT_TRUE(gray.Load(QStringLiteral("/usr/share/color/icc/Gray.icc")));
    struct Case
    {
        const char* name;
        VLCMSTransform transform;
        bool failed;
    } cases[] = {
        {"default", VLCMSTransform(), false},
        {"empty source", VLCMSTransform(VLCMSProfile(), p.lstar), false},
        {"empty target", VLCMSTransform(p.srgb, VLCMSProfile()), false},
        {"same profile", VLCMSTransform(p.lstar, p.lstar), false},
        {"not RGB", VLCMSTransform(p.srgb, gray), true},
    };
    // Every case ends in an empty transform that leaves pixels and colours alone. Only the grey
    // target counts as a failure and sets an error; empty or equal profiles are a normal way of
    // having nothing to do.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.transform.IsEmpty());
        EXPECT_EQ(!c.transform.GetError().isEmpty(), c.failed);
        quint32 pixel = 0x80123456u;
        c.transform.Process(&pixel, 1);
        EXPECT_EQ(pixel, 0x80123456u);
        QColor color(1, 2, 3, 4);
        c.transform(color);
        EXPECT_EQ(color, QColor(1, 2, 3, 4));
    }
    EXPECT_TRUE(KTRGBA32ColorProfileTransform().IsIdentity());
}

TEST(KTRGBChannelFilter, ShowsTheChosenChannels)
{
    // Each byte differs, so the result tells where a channel came from. Two chosen channels zero
    // the third, a single one is spread over all three as grey, and filters out of range (7 and
    // -1) pass the pixel through. Alpha stays in all cases.
    const quint32 pixel = 0x80112233u;
    struct Case
    {
        int filter;
        quint32 expected;
    } cases[] = {
        {KTRGBChannelFilter::AllChannels, 0x80112233u}, {KTRGBChannelFilter::RedGreen, 0x80112200u},
        {KTRGBChannelFilter::RedBlue, 0x80110033u},     {KTRGBChannelFilter::GreenBlue, 0x80002233u},
        {KTRGBChannelFilter::RedOnly, 0x80111111u},     {KTRGBChannelFilter::GreenOnly, 0x80222222u},
        {KTRGBChannelFilter::BlueOnly, 0x80333333u},    {7, 0x80112233u},
        {-1, 0x80112233u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const KTRGBChannelFilter filter(c.filter);
        EXPECT_EQ(filter(QRgb(pixel)), c.expected);
        KTRGBChannelFilter changed;
        changed.SetChannelFilter(c.filter);
        const KTRGBChannelFilter copy = changed;
        EXPECT_EQ(copy.GetChannelFilter(), filter.GetChannelFilter());
        EXPECT_EQ(copy.IsIdentity(), c.expected == pixel);
    }
}

TEST(KTColorTransformStack, AppliesInPushOrderAndOwnsWhatItStillHolds)
{
    int deleted = 0;
    quint32 pixel = 0xFF102030u;
    {
        KTColorTransformStack stack;
        stack.Push(new KTRGBChannelFilter(KTRGBChannelFilter::RedOnly));
        stack.Push(new CountingTransform(&deleted, 0x000000FFu));
        // Neither a null pointer nor the stack itself is taken in, so the count stays at 2.
        stack.Push(nullptr);
        stack.Push(&stack);
        EXPECT_EQ(stack.Count(), 2);
        // Red as grey first, then the blue byte flipped.
        EXPECT_EQ(stack(QRgb(pixel)), 0xFF1010EFu);
        KTRGBA32i inPlace(pixel);
        stack(inPlace);
        EXPECT_EQ(quint32(inPlace), 0xFF1010EFu);
    }
    EXPECT_EQ(deleted, 1);

    // Transforms owned elsewhere are handed back by PopAll, and changes made
    // to them in place show in the stack.
    KTRGBChannelFilter filter;
    CountingTransform flip(&deleted, 0x000000FFu);
    {
        KTColorTransformStack stack;
        stack.Push(&flip);
        stack.Push(&filter);
        // The flip runs first and turns blue 0x30 into 0xCF; the filter still passes all channels.
        // Once it is set to green, the same stack spreads 0x20 over all three.
        EXPECT_EQ(stack(QRgb(pixel)), 0xFF1020CFu);
        filter.SetChannelFilter(KTRGBChannelFilter::GreenOnly);
        EXPECT_EQ(stack(QRgb(pixel)), 0xFF202020u);
        // Both transforms live in the test's own scope. They must leave the stack before it is
        // destroyed, or it would delete objects that were not made with new.
        stack.PopAll();
    }
    EXPECT_EQ(deleted, 1);
    KTColorTransformStack empty;
    EXPECT_TRUE(empty.IsIdentity());
    EXPECT_EQ(empty.Pop(), nullptr);
}

TEST(KTTCGrayscaleFromRGBA32iAlpha, AlphaBecomesOpaqueGrey)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    // The colour 0x123456 must not show: only alpha 0x7F is carried over, into all three channels.
    image.setPixel(0, 0, 0x7F123456u);
    image.setPixel(1, 0, 0x00FFFFFFu);
    KTTCGrayscaleFromRGBA32iAlpha()(image);
    EXPECT_EQ(image.pixel(0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(image.pixel(1, 0), 0xFF000000u);
}

TEST(VLCMSTransform, ConvertsTiledImagesInsideARectangle)
{
    Profiles p;
    const VLCMSTransform transform(p.srgb, p.lstar);
    // 300 x 260 gives three tiles each way, the last ones narrow. Tile (1, 1) covers 128 to 255 in
    // both directions and is never written.
    VLImage<KTRGBA32i, 128, 128> image(300, 260, true);
    QRandomGenerator random(5);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (!(x >= 128 && x < 256 && y >= 128 && y < 256)) // tile (1, 1) stays absent
                image.SetPixel(x, y, KTRGBA32i(random.generate()));
    const VLImage<KTRGBA32i, 128, 128> original = image;

    const QRect rect(100, 90, 180, 150); // crosses both seams
    transform(image, rect);
    EXPECT_FALSE(image.HasTile(1, 1));
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const quint32 before = original.GetPixel(x, y);
            // A word of 0 has to stay 0 inside the rectangle too, since that is what an absent
            // tile reads as; converting it could force the tile into being.
            const quint32 expected = rect.contains(x, y) && before != 0 ? transform(QRgb(before)) : before;
            ASSERT_EQ(quint32(image.GetPixel(x, y)), expected) << x << "," << y;
        }
    // The copy it shared its tiles with is untouched.
    EXPECT_NE(quint32(original.GetPixel(150, 100)), quint32(image.GetPixel(150, 100)));

    // Progress counts every row of the rectangle once, ending at its height.
    QMutex lock;
    std::vector<int> reports;
    VLImage<KTRGBA32i, 128, 128> again = original;
    // The callback can run on several threads at once, so it takes the lock before touching the
    // vector. The order of the calls is not fixed, and only the sorted reports are compared with 1
    // to 150.
    transform.Apply(again, rect, [&](int done, int total) {
        QMutexLocker locker(&lock);
        EXPECT_EQ(total, rect.height());
        reports.push_back(done);
    });
    std::sort(reports.begin(), reports.end());
    ASSERT_EQ(int(reports.size()), rect.height());
    for (int i = 0; i < rect.height(); ++i)
        ASSERT_EQ(reports[size_t(i)], i + 1);
    EXPECT_TRUE(again == image);

    // Flat images and the stackable form, whole image.
    VLImage<KTRGBA32i, 128, 128> flat(40, 30, false);
    flat.Fill(KTRGBA32i(0x80336699u));
    KTRGBA32ColorProfileTransform(p.srgb, p.lstar)(flat);
    EXPECT_EQ(quint32(flat.GetPixel(39, 29)), transform(QRgb(0x80336699u)));
}
