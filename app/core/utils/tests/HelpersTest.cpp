#include "Utils.h"
#include "VLFileNameConversion.h"
#include "VLIconHelper.h"
#include "VLPixelRatioRound.h"
#include "VLStringHelper.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

TEST(Utils, CRC32CheckValuesAndContinuation)
{
    const char* digits = "123456789";
    EXPECT_EQ(Utils::CRC32(0, digits, 9), 0xCBF43926u);
    EXPECT_EQ(Utils::CRC32(0, "", 0), 0u);
    EXPECT_EQ(Utils::CRC32(0x1234u, digits, 0), 0x1234u);
    EXPECT_EQ(Utils::CRC32(Utils::CRC32(0, digits, 4), digits + 4, 5), 0xCBF43926u);
    EXPECT_EQ(Utils::CRC32(0, "The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

TEST(VLStringHelper, CutToPieces)
{
    const QString text(250, QChar('a'));
    const QString cut = VLStringHelper::CutToPieces(text, 120);
    ASSERT_EQ(cut.length(), 252);
    EXPECT_EQ(cut.indexOf('\n'), 119);
    EXPECT_EQ(cut.indexOf('\n', 120), 240); // before original 239, shifted by the first
    EXPECT_EQ(VLStringHelper::CutToPieces("short", 120), QString("short"));
    EXPECT_EQ(VLStringHelper::CutToPieces("abc", 0), QString("abc"));
}

TEST(VLStringHelper, HtmlFontSizesInPixels)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"<span style=\"font-size:10.5pt\">", "<span style=\"font-size:10.5px\">"},
                          Case{"font-size: 10pt", "font-size: 10pt"},
                          Case{"FONT-SIZE:9pt;font-size:12pt", "FONT-SIZE:9px;font-size:12px"},
                          Case{"font-size:8PT", "font-size:8PT"},
                          Case{"no sizes", "no sizes"}})
        EXPECT_EQ(VLStringHelper::HtmlReplaceFontSizeToPixels(c.in), QString(c.out)) << c.in;
}

TEST(VLStringHelper, Utf16AndImageNames)
{
    const char16_t units[] = {u'P', u's', u'd', 0, u'x'};
    EXPECT_EQ(VLStringHelper::ExtractUtf16String(units), QString("Psd"));
    EXPECT_TRUE(VLStringHelper::ExtractUtf16String(static_cast<const char16_t*>(nullptr)).isEmpty());

    // The test screen has ratio 1: names come back unchanged.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile(dir.filePath("icon@2x.png")).open(QIODevice::WriteOnly);
    EXPECT_EQ(VLStringHelper::DPIAdjustImageName(dir.filePath("icon.png")), dir.filePath("icon.png"));
}

TEST(VLIconHelper, DisabledPixmapKeepsColourAndThirdOfAlpha)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 100, 50, 255));
    image.setPixel(1, 0, qRgba(10, 20, 30, 2));
    QPixmap source = QPixmap::fromImage(image);
    source.setDevicePixelRatio(2.0);

    const QPixmap disabled = VLIconHelper::DisabledPixmap(source);
    EXPECT_EQ(disabled.devicePixelRatio(), 2.0);
    const QImage out = disabled.toImage().convertToFormat(QImage::Format_ARGB32);
    // The pixmap stores premultiplied pixels: colours come back to within a
    // rounding step, alpha exactly.
    const QRgb p = out.pixel(0, 0);
    EXPECT_EQ(qAlpha(p), 85);
    EXPECT_NEAR(qRed(p), 200, 2);
    EXPECT_NEAR(qGreen(p), 100, 2);
    EXPECT_NEAR(qBlue(p), 50, 2);
    EXPECT_EQ(qAlpha(out.pixel(1, 0)), 0);

    const QIcon icon = VLIconHelper::DisabledIcon(QPixmap::fromImage(image));
    EXPECT_FALSE(icon.isNull());
    const QImage shown = icon.pixmap(QSize(2, 1), QIcon::Disabled, QIcon::On).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 85);
}

TEST(VLPixelRatioRound, MappingAndTruncation)
{
    struct Case
    {
        double ratio;
        double value;
        double rounded;
    };
    for (const Case& c : {Case{1.0, -1.7, -1.0}, Case{1.0, 2.9, 2.0}, Case{2.0, 1.26, 1.0}, Case{1.5, 1.0, 1.0 / 1.5},
                          Case{1.0, 1e12, 2147483647.0}}) {
        VLPixelRatioRound::SetPixelRatio(c.ratio);
        EXPECT_DOUBLE_EQ(VLPixelRatioRound::RatioRound(c.value), c.rounded) << c.ratio << " " << c.value;
    }
    VLPixelRatioRound::SetPixelRatio(2.0);
    EXPECT_EQ(VLPixelRatioRound::MapFromCanvas(QPointF(1.5, 2)), QPointF(3, 4));
    EXPECT_EQ(VLPixelRatioRound::MapToCanvas(QRectF(QPointF(2, 4), QPointF(6, 8))), QRectF(QPointF(1, 2), QPointF(3, 4)));
    EXPECT_EQ(VLPixelRatioRound::RatioRound(QRectF(QPointF(0.3, 0.8), QPointF(1.26, 2.0))),
              QRectF(QPointF(0, 0.5), QPointF(1.0, 2.0)));
    VLPixelRatioRound::SetPixelRatio(1.0);
    EXPECT_EQ(VLPixelRatioRound::GetPixelRatio(), 1.0);
}

TEST(VLFileNameConversion, ExtensionsAgainstFilters)
{
    const QString filter = "Images (*.jpg *.jpeg *.png)";
    EXPECT_EQ(VLFileNameConversion::GetSupportedExtension("/a/photo.JPG", filter), QString("JPG"));
    EXPECT_EQ(VLFileNameConversion::GetSupportedExtension("/a/photo.tif", filter), QString());
    EXPECT_EQ(VLFileNameConversion::GetSupportedExtension("/a/noext", filter), QString());
    EXPECT_EQ(VLFileNameConversion::GetCompleteBaseFileName("/a/my.photo.png", filter), QString("my.photo"));
    EXPECT_EQ(VLFileNameConversion::GetCompleteBaseFileName("/a/my.photo.tif", filter), QString("my.photo.tif"));
    // Only a whole extension of the list counts: not a part of one, nor a
    // word of the group's name.
    for (const char* name : {"/a/cover.jp", "/a/cover.pe", "/a/notes.Images"}) {
        EXPECT_EQ(VLFileNameConversion::GetSupportedExtension(name, filter), QString()) << name;
        EXPECT_EQ(VLFileNameConversion::GetCompleteBaseFileName(name, filter), QFileInfo(name).fileName()) << name;
    }
    EXPECT_EQ(VLFileNameConversion::GetSupportedExtension("/a/photo.jpeg", "A (*.jpg);;B (*.jpeg)"), QString("jpeg"));

    EXPECT_EQ(VLFileNameConversion::ReplaceSuffix("/a/b.c/photo.png", "jpg"), QString("/a/b.c/photo.jpg"));
    EXPECT_EQ(VLFileNameConversion::ReplaceSuffix("/a/b.c/photo", "jpg"), QString("/a/b.c/photo.jpg"));
    EXPECT_EQ(VLFileNameConversion::ToFullPath("/a/./b/../c.png"), QString("/a/c.png"));
    EXPECT_EQ(VLFileNameConversion::ToFullPath("c.png"), QDir::current().absoluteFilePath("c.png"));
}

TEST(VLFileNameConversion, NormalizedNameIsEscapedRichText)
{
    struct Case
    {
        QString in;
        QString out;
    };
    const QString thirty(30, 'a');
    const QString s31 = "0123456789" "0123456789" "0123456789" "X";
    const QString s40 = QString(40, 'b');
    const QList<Case> cases = {
        {thirty, thirty},
        {s31, "0123456789" "0&shy;123456789" "0&shy;123456789" "X"},
        {s40, QString(20, 'b') + "&shy;" + QString(10, 'b') + "&shy;" + QString(10, 'b')},
        // Short names are escaped too; markup in a name never becomes markup.
        {"<b>x&y</b>.png", "&lt;b&gt;x&amp;y&lt;/b&gt;.png"},
        // A hyphen position on an escaped character goes before its entity.
        {QString(21, 'c') + "&" + QString(9, 'c'), QString(11, 'c') + "&shy;" + QString(10, 'c') + "&shy;&amp;" + QString(9, 'c')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VLFileNameConversion::GetNormalizedFileName(c.in), c.out) << c.in.toStdString();
}
