// JPEG files read for previews at a reduced scale, and the check for files
// cut short.

#include "VLJpegFile.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class JpegFileTest : public ::testing::Test
{
protected:
    QString Write(const QString& name, const QSize& size, const char* format = "JPG")
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(qRgb(200, 40, 40));
        // A blue right half, to see the picture is not turned or cropped.
        for (int y = 0; y < size.height(); ++y)
            for (int x = size.width() / 2; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(40, 40, 200));
        const QString path = m_folder.filePath(name);
        EXPECT_TRUE(image.save(path, format, 90));
        return path;
    }

    QTemporaryDir m_folder;
};

TEST_F(JpegFileTest, APreviewIsFittedIntoItsBoxWithItsPictureKept)
{
    const struct
    {
        QSize stored;
        QSize box;
        QSize expected;
    } cases[] = {
        { { 1600, 1000 }, { 93, 80 }, { 93, 58 } }, // shrunk by 8 while decoding, then fitted
        { { 1001, 999 }, { 93, 80 }, { 80, 80 } },  // odd sides
        { { 120, 90 }, { 93, 80 }, { 93, 69 } },    // too small to shrink while decoding
        { { 40, 30 }, { 93, 80 }, { 93, 69 } },     // enlarged like any preview
    };
    for (const auto& c : cases) {
        bool handled = false;
        const QImage preview = VLReadFittedJpeg(Write("p.jpg", c.stored), c.box, &handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(preview.size(), c.expected) << c.stored.width();
        const QRgb left = preview.pixel(2, preview.height() / 2);
        const QRgb right = preview.pixel(preview.width() - 3, preview.height() / 2);
        EXPECT_GT(qRed(left), 150) << c.stored.width();
        EXPECT_GT(qBlue(right), 150) << c.stored.width();
    }
}

TEST_F(JpegFileTest, ADamagedJpegHasNoPreviewAndOtherFilesAreLeftToTheirReaders)
{
    const QString path = Write("cut.jpg", { 800, 600 });
    EXPECT_TRUE(VLJpegRunsToItsEnd(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    EXPECT_FALSE(VLJpegRunsToItsEnd(path));
    bool handled = false;
    EXPECT_TRUE(VLReadFittedJpeg(path, { 93, 80 }, &handled).isNull());
    EXPECT_TRUE(handled);

    EXPECT_TRUE(VLReadFittedJpeg(Write("p.png", { 800, 600 }, "PNG"), { 93, 80 }, &handled).isNull());
    EXPECT_FALSE(handled);
    EXPECT_TRUE(VLReadFittedJpeg(m_folder.filePath("none.jpg"), { 93, 80 }, &handled).isNull());
    EXPECT_FALSE(handled);
}

} // namespace
