// Texture patterns: the preparation of a pattern and the files of the
// pattern folder the user fills.

#include "VLBrushTexture.h"
#include "VLLogCapture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(VLBrushTexture, PatternFilesThatCannotServeGiveNoPattern)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(folder.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString garbage = write("garbage.png", QByteArray("\x89PNG\r\n\x1a\nnot really", 18));
    // A header that claims 9000 pixels a side: refused before any decoding.
    const QString huge = write("huge.ppm", QByteArray("P6\n9000 12\n255\n") + QByteArray(64, '\x7f'));
    QImage small(4, 3, QImage::Format_ARGB32);
    small.fill(0xFF112233u);
    ASSERT_TRUE(small.save(folder.filePath(QStringLiteral("good.png"))));

    EXPECT_TRUE(VLBrushTexture::LoadPattern(garbage).isNull());
    EXPECT_TRUE(VLBrushTexture::LoadPattern(huge).isNull());
    EXPECT_TRUE(VLBrushTexture::LoadPattern(folder.filePath(QStringLiteral("missing.png"))).isNull());
    const QImage good = VLBrushTexture::LoadPattern(folder.filePath(QStringLiteral("good.png")));
    EXPECT_EQ(good.size(), QSize(4, 3));
    EXPECT_EQ(good.format(), QImage::Format_ARGB32);
}

// Found by fuzzing: a 78-byte BMP whose height is negative (rows stored top
// down) passed the side check and made the reader allocate 800 MB for
// 4 x 50 million pixels.
TEST(VLBrushTexture, APatternOfANegativeSideIsRefusedBeforeDecoding)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QByteArray bmp("BM", 2);
    bmp += QByteArray::fromHex("4e000000" "00000000" "36000000" "28000000" "04000000");
    bmp += QByteArray::fromHex("fe0000fd"); // height -50331394
    bmp += QByteArray::fromHex("0100" "1800" "00000000" "18000000" "130b0000" "130b0000" "00000000" "00000000");
    bmp += QByteArray(24, '\x7f');
    const QString path = folder.filePath(QStringLiteral("tall.bmp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bmp);
    file.close();
    VLTest::LogCapture log;
    // The peak of the process may lie higher already (a pass that shows
    // nothing then); run alone, the decoded picture would raise it by 800 MB.
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_TRUE(VLBrushTexture::LoadPattern(path).isNull());
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200L * 1024) << "kilobytes";
    EXPECT_TRUE(log.Has(QStringLiteral("Pattern %1 is larger than 8192 pixels a side").arg(path)));

    // A small bitmap stored top down still serves.
    QImage small(4, 3, QImage::Format_RGB32);
    small.fill(0xFF336699u);
    QByteArray topDown;
    {
        QBuffer buffer(&topDown);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(small.save(&buffer, "BMP"));
    }
    const qint32 height = -3;
    std::memcpy(topDown.data() + 22, &height, 4);
    const QString flipped = folder.filePath(QStringLiteral("topdown.bmp"));
    QFile out(flipped);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(topDown);
    out.close();
    EXPECT_EQ(VLBrushTexture::LoadPattern(flipped).size(), QSize(4, 3));
}

TEST(VLBrushTexture, ScaleBrightnessAndContrast)
{
    QImage pattern(10, 4, QImage::Format_ARGB32);
    pattern.fill(qRgba(100, 128, 160, 200));
    EXPECT_EQ(VLBrushTexture::Make(QImage(), 100, 0, 0), nullptr);
    const auto same = VLBrushTexture::Make(pattern, 100, 0, 0);
    EXPECT_EQ(same->At(3, 2), quint32(pattern.pixel(3, 2)));
    // 0 % counts as 1 %: a pattern of at least one pixel.
    EXPECT_EQ(VLBrushTexture::Make(pattern, 0, 0, 0)->Width(), 1);
    EXPECT_EQ(VLBrushTexture::Make(pattern, 250, 0, 0)->Width(), 25);
    const auto brighter = VLBrushTexture::Make(pattern, 100, 20, 0);
    EXPECT_EQ(qRed(brighter->At(0, 0)), 120);
    EXPECT_EQ(qAlpha(brighter->At(0, 0)), 200);
    // Contrast turns about 128: 128 stays, the rest moves away from it.
    const auto contrasted = VLBrushTexture::Make(pattern, 100, 0, 64);
    EXPECT_EQ(qGreen(contrasted->At(0, 0)), 128);
    EXPECT_LT(qRed(contrasted->At(0, 0)), 100);
    EXPECT_GT(qBlue(contrasted->At(0, 0)), 160);
}

} // namespace
