/*
 * Checks one settings class from two sides: the geometry that fits a turned picture back into its
 * own frame, and the stored values with their change signals. The geometry tests call a static
 * function and need no object; a table pins rounded sizes, then a sweep over whole-degree angles
 * checks where the corners land. The signal tests make a settings object, hang a SignalCounter on
 * it and call setters, after which Take hands back the counts since its last call. Each of them
 * has its own object, so it starts from the values that DefaultsOfANewObject pins.
 */
#include "KTBatchOutput.h"

#include <QPolygonF>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

using S = KTBatchOutputSettings;

struct PlacementCase
{
    QSize size;
    int angle;
    QMargins margins;
    // The picture's own size after scaling, not the box around it once turned: 400x300 at 90
    // degrees stands 400 high, has to shrink by 300/400 = 0.75 to fit, and so becomes 300x225.
    QSize expected;
    bool identity;
};

TEST(KTBatchOutputSettings, OutputTransformationTable)
{
    // The rows agree with one scale, the smaller of room to box over the two sides. At 30 degrees
    // 400x300 needs a box of about 496x460; 300/460 = 0.652 is below 400/496 = 0.806 and gives
    // 261x196. Margins shrink the room first, so the half turn gets 280/300 and 373x280. With no
    // room left, or an empty picture, the result is the identity.
    const PlacementCase cases[] = {
        { { 400, 300 }, 0, {}, { 400, 300 }, true },
        { { 400, 300 }, 90, {}, { 300, 225 }, false },
        { { 300, 400 }, 90, {}, { 225, 300 }, false },
        { { 400, 300 }, 180, { 10, 10, 10, 10 }, { 373, 280 }, false },
        { { 100, 100 }, 45, {}, { 71, 71 }, false },
        { { 400, 300 }, 30, {}, { 261, 196 }, false },
        { { 400, 300 }, -30, {}, { 261, 196 }, false },
        { { 800, 600 }, -15, { 5, 5, 5, 5 }, { 600, 450 }, false },
        { { 400, 300 }, 20, { 200, 0, 200, 0 }, { -1, -1 }, true },
        { { 0, 300 }, 20, {}, { 0, 300 }, true },
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 at %3").arg(c.size.width()).arg(c.size.height()).arg(c.angle).toStdString());
        // Seeded with a size that no row expects, so a call that leaves it untouched fails the
        // comparison.
        QSize output(7, 7);
        const QTransform t = S::CalculateOutputTransformation(c.size, c.angle, c.margins, &output);
        EXPECT_EQ(output, c.expected);
        EXPECT_EQ(t.isIdentity(), c.identity);
    }

    // A half turn inside equal margins keeps the centre where it was.
    const QTransform half = S::CalculateOutputTransformation({ 400, 300 }, 180, { 10, 10, 10, 10 }, nullptr);
    // The call above passes null for the size, so a caller that wants only the transformation may
    // leave it out.
    const QPointF centre = half.map(QPointF(200, 150));
    EXPECT_NEAR(centre.x(), 200, 1e-9);
    EXPECT_NEAR(centre.y(), 150, 1e-9);
}

TEST(KTBatchOutputSettings, TurnedImageStaysInsideTheMargins)
{
    const QSize sizes[] = { { 400, 300 }, { 300, 400 }, { 640, 640 }, { 1000, 200 } };
    const QMargins marginSets[] = { {}, { 5, 5, 5, 5 }, { 30, 10, 0, 40 } };
    for (const QSize& size : sizes) {
        for (const QMargins& margins : marginSets) {
            // Half a pixel of slack on each side allows for sizes rounded to whole pixels, as
            // 195.7 becomes 196 in the table above.
            const QRectF room = QRectF(QPointF(0, 0), QSizeF(size)).marginsRemoved(QMarginsF(margins))
                                    .adjusted(-0.5, -0.5, 0.5, 0.5);
            // 721 angles with four sizes and three margin sets make 8652 calls. The first failure
            // ends the test, so the messages carry the angle.
            for (int angle = -360; angle <= 360; ++angle) {
                QSize output;
                const QTransform t = S::CalculateOutputTransformation(size, angle, margins, &output);
                const QPolygonF turned = t.map(QPolygonF(QRectF(QPointF(0, 0), QSizeF(size))));
                for (const QPointF& corner : turned) {
                    ASSERT_TRUE(std::isfinite(corner.x()) && std::isfinite(corner.y())) << angle;
                    // Multiples of 90, negative ones included since their remainder is 0 too, are
                    // held only to finite corners and a positive width.
                    if (angle % 90 != 0) {
                        ASSERT_TRUE(room.contains(corner))
                            << size.width() << "x" << size.height() << " at " << angle << ": " << corner.x() << ","
                            << corner.y();
                    }
                }
                ASSERT_GT(output.width(), 0);
            }
        }
    }
}

// Counts of every change signal of one settings object.
class SignalCounter
{
public:
    // Counting starts here: changes made to the settings earlier are not seen, which lets a test
    // prepare an object first and then watch a single call.
    explicit SignalCounter(S& settings)
    {
        // The pointer type admits only signals without arguments. The names are the keys the tests
        // compare with, so a renamed key breaks their expected maps.
        const std::pair<const char*, void (S::*)()> signalList[] = {
            { "format", &S::FormatChanged },         { "restriction", &S::RestrictionChanged },
            { "path", &S::PathChanged },             { "structure", &S::FolderStructureChanged },
            { "naming", &S::NamingChanged },         { "prefixSeparator", &S::PrefixSeparatorChanged },
            { "suffixSeparator", &S::SuffixSeparatorChanged }, { "transformation", &S::TransformationChanged },
            { "crop", &S::CropChanged },             { "advanced", &S::AdvancedSettingsChanged },
        };
        for (const auto& [name, signal] : signalList)
            m_spies[name] = std::make_unique<QSignalSpy>(&settings, signal);
    }
    // Every signal and its count since the last call, the silent ones left out.
    std::map<std::string, int> Take()
    {
        std::map<std::string, int> counts;
        for (auto& [name, spy] : m_spies) {
            if (!spy->isEmpty())
                counts[name] = spy->count();
            // Cleared on every call, so the next one starts from zero. A silent signal has no key
            // at all, hence an empty map means that nothing was emitted.
            spy->clear();
        }
        return counts;
    }

private:
    // A QSignalSpy is a QObject and can be neither copied nor moved, hence the pointers.
    std::map<std::string, std::unique_ptr<QSignalSpy>> m_spies;
};

using Counts = std::map<std::string, int>;

TEST(KTBatchOutputSettings, DefaultsOfANewObject)
{
    S settings;
    QString format;
    // Filled beforehand, so the check for empty options proves that the getter overwrites its
    // argument.
    QByteArray options("x");
    settings.GetFormat(format, options);
    EXPECT_EQ(format, "Original");
    EXPECT_TRUE(options.isEmpty());
    EXPECT_EQ(S::GetOriginalFormat(), "Original");
    EXPECT_TRUE(settings.GetPath().isEmpty());
    EXPECT_EQ(settings.GetFolderStructure(), S::UseFromInput);
    EXPECT_EQ(settings.GetNamingTemplate(S::Prefix), S::Empty);
    EXPECT_EQ(settings.GetNamingTemplate(S::Middle), S::Custom);
    EXPECT_EQ(settings.GetCustomTemplate(S::Middle), "Image");
    EXPECT_EQ(settings.GetNamingTemplate(S::Suffix), S::Number);
    EXPECT_EQ(settings.GetStartNumber(S::Suffix), 1);
    EXPECT_EQ(settings.GetDigitsCount(S::Suffix), 3);
    EXPECT_EQ(settings.GetDigitsCount(S::Prefix), 1);
    EXPECT_TRUE(settings.GetPrefixSeparator().isEmpty());
    EXPECT_TRUE(settings.GetSuffixSeparator().isEmpty());

    const S::Crop crop = settings.GetCropSettings();
    EXPECT_EQ(crop.alignment, 132);
    EXPECT_EQ(crop.size, QSize(800, 600));
    EXPECT_EQ(crop.type, S::NoCrop);
    const S::ImageSize size = settings.GetImageSizeSettings();
    EXPECT_EQ(size.restriction, S::OriginalSize);
    EXPECT_EQ(size.unit, S::Pixels);
    EXPECT_EQ(size.side, S::LongerSide);
    EXPECT_EQ(size.size, 800.0);
    EXPECT_EQ(size.resolution, 300);
    const S::Transformation t = settings.GetTransformationSettings();
    EXPECT_FALSE(t.state);
    EXPECT_EQ(t.margins, QMargins(5, 5, 5, 5));
    EXPECT_TRUE(t.shadowEnabled);
    EXPECT_EQ(t.shadowOpacity, 0.75);
    EXPECT_EQ(t.shadowColor, QColor(Qt::black));
    EXPECT_EQ(t.customSize, QSize(800, 600));
    EXPECT_TRUE(settings.GetICCProfile().isEmpty());
}

TEST(KTBatchOutputSettings, SettersEmitOnlyOnRealChanges)
{
    S settings;
    SignalCounter signalCounts(settings);

    // Values equal to the stored ones are silent, the ICC profile excepted.
    settings.SetFormat("Original", QByteArray());
    settings.SetPath(QString());
    settings.SetFolderStructure(S::UseFromInput);
    settings.SetNamingTemplate(S::Middle, S::Custom);
    settings.SetCustomTemplate(S::Middle, "Image");
    settings.SetDigitsCount(S::Suffix, 3);
    settings.SetStartNumber(S::Suffix, 1);
    settings.SetPrefixSeparator(QString());
    settings.SetSuffixSeparator(QString());
    settings.SetImageSizeSettings(S::ImageSize());
    settings.SetTransformationSettings(S::Transformation());
    settings.SetCropSettings(S::Crop());
    EXPECT_EQ(signalCounts.Take(), Counts());
    settings.SetICCProfile(QByteArray());
    settings.SetICCProfile(QByteArray());
    EXPECT_EQ(signalCounts.Take(), Counts({ { "advanced", 2 } }));

    // Options differing byte for byte change the format; paths compare
    // with case.
    settings.SetFormat("Original", QByteArray("\x01", 1));
    settings.SetPath("/out");
    settings.SetPath("/Out");
    settings.SetPrefixSeparator("-");
    settings.SetSuffixSeparator("_");
    EXPECT_EQ(signalCounts.Take(), Counts({ { "format", 1 }, { "path", 2 }, { "prefixSeparator", 1 },
                                            { "suffixSeparator", 1 } }));

    // Parts whose template does not use a value store it silently; counts
    // below 1 and negative start numbers are ignored.
    settings.SetDigitsCount(S::Prefix, 4);
    settings.SetStartNumber(S::Middle, 9);
    settings.SetCustomTemplate(S::Suffix, "x");
    settings.SetDigitsCount(S::Suffix, 0);
    settings.SetStartNumber(S::Suffix, -1);
    EXPECT_EQ(signalCounts.Take(), Counts());
    EXPECT_EQ(settings.GetDigitsCount(S::Prefix), 4);
    EXPECT_EQ(settings.GetStartNumber(S::Middle), 9);
    EXPECT_EQ(settings.GetCustomTemplate(S::Suffix), "x");
    EXPECT_EQ(settings.GetDigitsCount(S::Suffix), 3);
    EXPECT_EQ(settings.GetStartNumber(S::Suffix), 1);
    // The same setters on parts that do use the value count once each, which makes the 2 below.
    settings.SetDigitsCount(S::Suffix, 5);
    settings.SetCustomTemplate(S::Middle, "Shot");
    EXPECT_EQ(signalCounts.Take(), Counts({ { "naming", 2 } }));

    // A new picture alone is no change of the transformation and is not kept.
    S::Transformation t;
    t.imageData = QImage(4, 4, QImage::Format_ARGB32);
    settings.SetTransformationSettings(t);
    EXPECT_EQ(signalCounts.Take(), Counts());
    EXPECT_TRUE(settings.GetTransformationSettings().imageData.isNull());
    t.backgroundColor = QColor("#102030");
    // The colour makes this a real change, so the whole structure is stored, the picture of the
    // silent call included.
    settings.SetTransformationSettings(t);
    S::ImageSize size;
    size.resolution = 72;
    settings.SetImageSizeSettings(size);
    S::Crop crop;
    crop.type = S::Ratio1x1;
    settings.SetCropSettings(crop);
    EXPECT_EQ(signalCounts.Take(), Counts({ { "transformation", 1 }, { "restriction", 1 }, { "crop", 1 } }));
    EXPECT_FALSE(settings.GetTransformationSettings().imageData.isNull());
}

TEST(KTBatchOutputSettings, RestoreDefaultKeepsSeparatorsAndCrop)
{
    S settings;
    settings.SetFormat("PNG", "ab");
    settings.SetFolderStructure(S::OneFolder);
    settings.SetNamingTemplate(S::Prefix, S::Date);
    settings.SetCustomTemplate(S::Middle, "Shot");
    settings.SetPath("/out");
    settings.SetPrefixSeparator("-");
    settings.SetSuffixSeparator("_");
    S::Crop crop;
    crop.type = S::Ratio4x3;
    settings.SetCropSettings(crop);
    settings.SetICCProfile("icc");
    SignalCounter signalCounts(settings);

    settings.RestoreDefault();
    // Naming counts 2 because the prefix goes from Date to Empty and the middle text from Shot to
    // Image. The size restriction was not altered above and so stays silent.
    EXPECT_EQ(signalCounts.Take(), Counts({ { "format", 1 }, { "structure", 1 }, { "naming", 2 }, { "path", 1 } }));
    EXPECT_EQ(settings.GetNamingTemplate(S::Prefix), S::Empty);
    EXPECT_EQ(settings.GetCustomTemplate(S::Middle), "Image");
    EXPECT_TRUE(settings.GetPath().isEmpty());
    EXPECT_EQ(settings.GetPrefixSeparator(), "-");
    EXPECT_EQ(settings.GetSuffixSeparator(), "_");
    EXPECT_EQ(settings.GetCropSettings(), crop);
    EXPECT_EQ(settings.GetICCProfile(), QByteArray("icc"));
}

} // namespace
