// The presets file: bytes that repeat, every key through a brush and back,
// keys kept for a later version, newer versions kept beside, and damaged or
// hostile documents refused or read for their good part.

#include "BRUSH_NEW_SET.h"
#include "VLBrushImpl.h"
#include "VLBrushPresetFile.h"
#include "VLCborSafeReader.h"
#include "VLDefaultBrushSets.h"
#include "VLLogCapture.h"
#include "VLBrushParams.h"
#include "VLRoundTip.h"
#include "VLSampledTip.h"
#include "VLUID.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <sys/resource.h>

namespace {

using Owned = std::vector<std::unique_ptr<VLBrushImpl>>;

// Takes over raw pointers that the caller has to free, so a list may go through here only once.
// Where a test ignores the result, the temporary deletes the brushes at once.
Owned Own(const QList<VLBrushImpl*>& brushes)
{
    Owned owned;
    for (VLBrushImpl* brush : brushes)
        owned.emplace_back(brush);
    return owned;
}

// The list borrows its pointers, so the owning vector has to outlive it.
QList<const VLBrushImpl*> View(const Owned& owned)
{
    QList<const VLBrushImpl*> list;
    for (const auto& brush : owned)
        list.append(brush.get());
    return list;
}

// Builds the bytes without the encoder under test, so a test can have versions and entries that
// Encode would not write. It adds no list of patterns; tests that need one build their own map.
QByteArray Document(const QCborArray& brushes, int version = 1, bool tag = true)
{
    QCborMap document;
    document.insert(QStringLiteral("magic"), QStringLiteral("VLBRUSHPRESETS"));
    document.insert(QStringLiteral("version"), version);
    document.insert(QStringLiteral("tool"), QStringLiteral("brushtool_brushes.pre"));
    document.insert(QStringLiteral("brushes"), brushes);
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    // The signature tag goes out before the map it marks. The decoder takes a document with or
    // without it.
    if (tag)
        writer.append(QCborKnownTags::Signature);
    QCborValue(document).toCbor(writer);
    return bytes;
}

// A small entry that decodes to one brush. Tests add to a copy of it, so a skipped entry can be
// put down to the key they changed.
QCborMap RoundEntry()
{
    QCborMap entry;
    entry.insert(QStringLiteral("tip_kind"), VLUID::BRUSH_ROUND);
    entry.insert(BRUSH_NEW_SET::NAME, QStringLiteral("Round"));
    return entry;
}

// The brush list of a document as CBOR maps.
QCborArray Entries(const QByteArray& bytes)
{
    QCborValue value;
    EXPECT_TRUE(VLCborSafeReader::Read(bytes, &value, nullptr));
    // The map is unwrapped from its tag first. Bytes without a tag would give an empty list here,
    // so this suits what Encode writes.
    return value.taggedValue().toMap().value(QStringLiteral("brushes")).toArray();
}

// A default value beside a present one, within the range.
double Twin(double value)
{
    // Switches swap between 0 and 1 and other numbers go down by one, so 77 gives 76 and -45 gives
    // -46. The result never equals the value, which shows up a present value and a default that
    // were mixed up.
    return value == 1 ? 0 : value == 0 ? 1 : value - 1;
}

// The default twin of a key (one of the stored keys is spelt apart).
QString DefaultKey(const QString& key)
{
    return key == BRUSH_NEW_SET::BRIGHTNESS_JITTER ? BRUSH_NEW_SET::BRIGHTNESS_JITTER_DEF : key + QStringLiteral("_def");
}

QByteArray Png(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer writes straight into the byte array, so that array holds the whole PNG once save
    // returns.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

TEST(VLBrushPresetFile, EverySetSavesLoadsAndSavesTheSameBytes)
{
    for (const QString& file : VLDefaultBrushSets::PresetFiles()) {
        SCOPED_TRACE(file.toStdString());
        const Owned set = Own(VLDefaultBrushSets::Create(file));
        // An empty set would pass every check below without testing anything.
        ASSERT_FALSE(set.empty());
        const QByteArray first = VLBrushPresetFile::Encode(file, View(set));
        VLBrushPresetFile::Result read;
        QString error;
        ASSERT_TRUE(VLBrushPresetFile::Decode(first, &read, &error)) << error.toStdString();
        // The brushes get an owner before the next assertion, which may leave the test and would
        // leak them otherwise.
        const Owned again = Own(read.brushes);
        ASSERT_EQ(again.size(), set.size());
        EXPECT_EQ(read.skipped, 0);
        // Comparing bytes covers more than the values: the order of the keys and the way each
        // number is stored have to repeat as well.
        EXPECT_EQ(VLBrushPresetFile::Encode(file, View(again)), first);
        for (std::size_t i = 0; i < set.size(); ++i) {
            EXPECT_EQ(again[i]->GetName(), set[i]->GetName());
            EXPECT_EQ(again[i]->GetTypeID(), set[i]->GetTypeID());
            // The index of a default brush is its place in the file, counted from 0.
            EXPECT_EQ(again[i]->GetDefaultBrushIndex(), int(i));
            EXPECT_EQ(again[i]->GetTipImage(), set[i]->GetTipImage());
        }
    }
}

TEST(VLBrushPresetFile, EveryKeyComesBackThroughTheBrush)
{
    // Values away from the defaults, each within its range.
    const std::vector<std::pair<QString, double>> values = {
        {BRUSH_NEW_SET::SIZE, 77}, {BRUSH_NEW_SET::HARDNESS, 35}, {BRUSH_NEW_SET::SPACING, 140},
        {BRUSH_NEW_SET::OPACITY, 60}, {BRUSH_NEW_SET::ANGLE, -45}, {BRUSH_NEW_SET::ROUNDNESS, 30},
        {BRUSH_NEW_SET::FLIP_X, 1}, {BRUSH_NEW_SET::FLIP_Y, 1}, {QStringLiteral("antialiasing"), 0},
        {BRUSH_NEW_SET::USE_SHAPE_DYNAMICS, 1}, {BRUSH_NEW_SET::SIZE_JITTER, 40}, {BRUSH_NEW_SET::SIZE_CONTROL, 2},
        {QStringLiteral("minimum_size_on"), 1}, {BRUSH_NEW_SET::MINIMUM_SIZE, 12}, {BRUSH_NEW_SET::ANGLE_JITTER, 9},
        {BRUSH_NEW_SET::ANGLE_CONTROL, 3}, {BRUSH_NEW_SET::ROUNDNESS_JITTER, 8},
        {BRUSH_NEW_SET::ROUNDNESS_CONTROL, 1}, {QStringLiteral("minimum_roundness_on"), 1},
        {BRUSH_NEW_SET::MINIMUM_ROUNDNESS, 44}, {QStringLiteral("stroke_taper"), 1},
        {BRUSH_NEW_SET::USE_SCATTERING, 1}, {BRUSH_NEW_SET::SCATTER, 300}, {BRUSH_NEW_SET::SCATTER_CONTROL, 2},
        {BRUSH_NEW_SET::USE_TEXTURE, 1}, {QStringLiteral("texture_use_color"), 1}, {BRUSH_NEW_SET::TEXTURE_SCALE, 250},
        {BRUSH_NEW_SET::TEXTURE_BRIGHTNESS, -20}, {BRUSH_NEW_SET::TEXTURE_CONTRAST, 30},
        {QStringLiteral("texture_index"), 3}, {BRUSH_NEW_SET::USE_DUAL_BRUSH, 1}, {BRUSH_NEW_SET::DUAL_BRUSH_MODE, 4},
        {BRUSH_NEW_SET::SIZE_DB, 33}, {BRUSH_NEW_SET::SPACING_DB, 70}, {QStringLiteral("scatter_db"), 120},
        {QStringLiteral("flip_x_db"), 1}, {QStringLiteral("flip_y_db"), 1}, {BRUSH_NEW_SET::USE_COLOR_DYNAMICS, 1},
        {BRUSH_NEW_SET::USE_GRADIENT, 1}, {QStringLiteral("color_steps"), 17}, {BRUSH_NEW_SET::FB_CONTROL, 2},
        {QStringLiteral("color_per_tip"), 1}, {BRUSH_NEW_SET::FB_JITTER, 25}, {BRUSH_NEW_SET::HUE_JITTER, 200},
        {BRUSH_NEW_SET::SATURATION_JITTER, -30}, {BRUSH_NEW_SET::BRIGHTNESS_JITTER, 45},
        {BRUSH_NEW_SET::USE_TRANSFER, 1}, {BRUSH_NEW_SET::OPACITY_JITTER, 15},
        {QStringLiteral("minimum_opacity_on"), 1}, {QStringLiteral("minimum_opacity"), 5},
        {BRUSH_NEW_SET::OPACITY_CONTROL, 1}, {BRUSH_NEW_SET::FLOW_JITTER, 16}, {QStringLiteral("minimum_flow_on"), 1},
        {QStringLiteral("minimum_flow"), 6}, {BRUSH_NEW_SET::FLOW_CONTROL, 2}, {BRUSH_NEW_SET::AIRBRUSH, 1},
        {QStringLiteral("airbrush_intensity"), 55}, {QStringLiteral("airbrush_control"), 1},
    };
    QCborMap entry = RoundEntry();
    // These keys do not fit the table of numbers, so they are set by hand and the folder and the
    // flag are checked through the brush's getters.
    entry.insert(QStringLiteral("defaults_flag"), true);
    entry.insert(QStringLiteral("default_index"), -1);
    entry.insert(BRUSH_NEW_SET::FOLDER_NAME, QStringLiteral("Mine"));
    // Every value goes in as a floating-point number, switches and whole numbers too, so the
    // reader has to accept 1.0 for a switch.
    for (const auto& [key, value] : values) {
        entry.insert(key, value);
        // The default twin a little apart, where the range leaves room.
        entry.insert(DefaultKey(key), Twin(value));
    }
    VLBrushPresetFile::Result read;
    QString error;
    ASSERT_TRUE(VLBrushPresetFile::Decode(Document({entry}), &read, &error)) << error.toStdString();
    const Owned brushes = Own(read.brushes);
    ASSERT_EQ(brushes.size(), 1u);
    EXPECT_EQ(brushes[0]->GetFolder(), QStringLiteral("Mine"));
    EXPECT_TRUE(brushes[0]->GetDefaultSettingsFlag());
    // Encoding again shows that each value went into the brush and came out under its own key,
    // which reading the file alone would not show.
    const QCborMap written = Entries(VLBrushPresetFile::Encode(QStringLiteral("t"), View(brushes))).at(0).toMap();
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_DOUBLE_EQ(written.value(key).toDouble(), value);
        EXPECT_DOUBLE_EQ(written.value(DefaultKey(key)).toDouble(), Twin(value));
    }
}

TEST(VLBrushPresetFile, UnknownKeysAndOutOfRangeValues)
{
    QCborMap entry = RoundEntry();
    // A number, a text and a map that the brush has no use for. It has to carry them along and
    // write them back with their types unchanged.
    entry.insert(BRUSH_NEW_SET::COUNT, 4);
    entry.insert(BRUSH_NEW_SET::PURITY, QStringLiteral("high"));
    entry.insert(QStringLiteral("later_key"), QCborMap{{QStringLiteral("a"), 1}});
    entry.insert(BRUSH_NEW_SET::SIZE, 99999);
    // This is far outside the range of an int, so the limit has to be applied while the value is
    // still a double. Out-of-range numbers are brought to the nearest bound and do not cost the
    // brush.
    entry.insert(BRUSH_NEW_SET::ANGLE, -1e300);
    QCborMap badNumber = RoundEntry();
    // A known key with the wrong type is treated differently from a number out of range: the whole
    // entry is skipped.
    badNumber.insert(BRUSH_NEW_SET::HARDNESS, QStringLiteral("hard"));
    QCborMap badKind = RoundEntry();
    badKind.insert(QStringLiteral("tip_kind"), QStringLiteral("{no-such-tip}"));
    VLBrushPresetFile::Result read;
    QString error;
    // The fourth entry is a bare number and not a map. It is skipped with the two bad brushes, and
    // the good one still loads.
    ASSERT_TRUE(VLBrushPresetFile::Decode(Document({entry, badNumber, badKind, 7}), &read, &error));
    const Owned brushes = Own(read.brushes);
    ASSERT_EQ(brushes.size(), 1u);
    EXPECT_EQ(read.skipped, 3);
    EXPECT_EQ(brushes[0]->VLBrushBasePart::GetSize(), 2500);
    EXPECT_EQ(brushes[0]->GetAngle(), -180);
    const QCborMap written = Entries(VLBrushPresetFile::Encode(QStringLiteral("t"), View(brushes))).at(0).toMap();
    EXPECT_EQ(written.value(BRUSH_NEW_SET::COUNT).toInteger(), 4);
    EXPECT_EQ(written.value(BRUSH_NEW_SET::PURITY).toString(), QStringLiteral("high"));
    EXPECT_EQ(written.value(QStringLiteral("later_key")).toMap().value(QStringLiteral("a")).toInteger(), 1);
}

TEST(VLBrushPresetFile, NewerVersionIsKeptBesideThenRewritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brushtool_brushes.pre"));
    QCborMap entry = RoundEntry();
    entry.insert(QStringLiteral("from_version_2"), true);
    // The exact bytes are kept to compare with the copy made beside the file.
    const QByteArray v2 = Document({entry}, 2);
    {
        // The inner scope closes the file, so its bytes are written out before Read opens the same
        // path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(v2);
    }
    VLBrushPresetFile::Result read;
    QString error;
    ASSERT_TRUE(VLBrushPresetFile::Read(path, &read, &error)) << error.toStdString();
    Owned brushes = Own(read.brushes);
    EXPECT_EQ(read.version, 2);
    ASSERT_EQ(brushes.size(), 1u);
    // Nothing in the test writes this file: Read itself makes it, named after the version it
    // found, before a later Write can replace the original.
    QFile kept(path + QStringLiteral(".v2"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), v2);
    ASSERT_TRUE(VLBrushPresetFile::Write(path, QStringLiteral("brushtool_brushes.pre"), View(brushes), &error));
    // The same Result is used again and its list still holds pointers that are owned above. Read
    // has to replace that list; added to it, the old brushes would get a second owner.
    ASSERT_TRUE(VLBrushPresetFile::Read(path, &read, &error));
    // The assignment deletes the brushes of the first read, so nothing may point to them after
    // this.
    brushes = Own(read.brushes);
    // Write stamps the version this code knows, whatever version the brushes came from.
    EXPECT_EQ(read.version, 1);
    // The unknown key has by now gone through a read, a write and another read, so the rewrite in
    // the older version did not lose it.
    EXPECT_TRUE(Entries(VLBrushPresetFile::Encode(QString(), View(brushes))).at(0).toMap().value(
        QStringLiteral("from_version_2")).toBool());
}

TEST(VLBrushPresetFile, RefusesWhatIsNotAPresetsFile)
{
    QCborArray many;
    // The loop runs up to and including the limit, which makes one entry too many. The entries are
    // no brushes at all, but the count alone has to refuse the document before they are looked at
    // one by one.
    for (int i = 0; i <= VLBrushPresetFile::kMaximumBrushes; ++i)
        many.append(0);
    QCborMap noMagic;
    noMagic.insert(QStringLiteral("brushes"), QCborArray());
    QByteArray noMagicBytes = QCborValue(noMagic).toCbor();
    // A text string claiming 4 GiB in a few bytes.
    const QByteArray huge = QByteArray::fromHex("d9d9f7a1657469746c657b0000000100000000");
    // In order: no bytes, no CBOR, no magic, too many brushes, version 0, a length beyond the
    // data, and a byte left over after a complete document. The claimed length has to be held
    // against the bytes present before memory is set aside for it.
    const QList<QByteArray> cases = {QByteArray(), "not cbor", noMagicBytes, Document(many), Document({}, 0),
                                     huge, Document({}) + "x"};
    for (const QByteArray& bytes : cases) {
        VLBrushPresetFile::Result read;
        QString error;
        EXPECT_FALSE(VLBrushPresetFile::Decode(bytes, &read, &error)) << bytes.toHex().toStdString();
        // A refusal comes with a message and with no brushes, so a caller has nothing to free
        // after a failed Decode.
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(read.brushes.isEmpty());
    }
    // An untagged document is read too.
    VLBrushPresetFile::Result read;
    QString error;
    EXPECT_TRUE(VLBrushPresetFile::Decode(Document({RoundEntry()}, 1, false), &read, &error));
    Own(read.brushes);
}

TEST(VLBrushPresetFile, EntryThatDoesNotDecodeIsSkippedAlone)
{
    // A name that is not UTF-8 in the second entry: well-formed in its
    // sizes, refused by the decoder.
    QCborMap other = RoundEntry();
    // CBOR stores text as plain UTF-8, so a name that occurs nowhere else can be found in the
    // finished bytes.
    other.insert(BRUSH_NEW_SET::NAME, QStringLiteral("Broken"));
    QByteArray bytes = Document({RoundEntry(), other});
    const int at = bytes.indexOf("Broken");
    ASSERT_GT(at, 0);
    // 0xFF occurs in no valid UTF-8. One byte takes the place of another, so every length in the
    // document still holds and only the text is bad.
    bytes[at] = char(0xFF);
    VLBrushPresetFile::Result read;
    QString error;
    ASSERT_TRUE(VLBrushPresetFile::Decode(bytes, &read, &error)) << error.toStdString();
    const Owned brushes = Own(read.brushes);
    ASSERT_EQ(brushes.size(), 1u);
    EXPECT_EQ(read.skipped, 1);
    EXPECT_EQ(brushes[0]->GetName(), QStringLiteral("Round"));
    // In the document's own keys it refuses the file.
    QByteArray head = Document({RoundEntry()});
    // The first match is the key itself, since its value, which also contains the word, comes
    // after it. The damage therefore lies outside any brush entry and there is nothing to skip
    // alone.
    head[head.indexOf("tool") + 1] = char(0xFF);
    EXPECT_FALSE(VLBrushPresetFile::Decode(head, &read, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(VLBrushPresetFile, TipImagesAreCheckedBeforeDecoding)
{
    // The image has only 3000 pixels in all, so it is the length of its side that has to refuse it
    // and not its area.
    QImage wide(3000, 1, QImage::Format_Grayscale8);
    wide.fill(200);
    QImage ok(20, 10, QImage::Format_Grayscale8);
    ok.fill(0);
    ok.setPixel(3, 4, 255);
    auto sampled = [](const QByteArray& png) {
        QCborMap entry;
        entry.insert(QStringLiteral("tip_kind"), QStringLiteral("{sampled}"));
        entry.insert(BRUSH_NEW_SET::TIP_IMAGE, png);
        return entry;
    };
    // The last 20 bytes hold the 12-byte end chunk and a piece of the chunk before it. The header
    // still gives a valid size, so the fault comes out only when the pixels are decoded.
    QByteArray cut = Png(ok);
    cut.chop(20);
    VLBrushPresetFile::Result read;
    QString error;
    ASSERT_TRUE(VLBrushPresetFile::Decode(
        Document({sampled(Png(wide)), sampled("garbage"), sampled(cut), sampled(Png(ok))}), &read, &error));
    const Owned brushes = Own(read.brushes);
    EXPECT_EQ(read.skipped, 3);
    ASSERT_EQ(brushes.size(), 1u);
    // The entry gives no size, so the brush takes the longer side of its 20 by 10 tip.
    EXPECT_EQ(brushes[0]->VLBrushBasePart::GetSize(), 20);
}

// A small file of many large tips (a disc of the largest side packs into a
// few kilobytes): the tips of one file share a pixel budget, the brushes
// past it are left out by name, and a tip is held as its 8-bit coverage, so
// the read stays far below what the tips would take as colour images.
TEST(VLBrushPresetFile, LargeTipsShareTheFilesBudget)
{
    const int side = VLBrushLimits::MaximumSize;
    // The image is encoded once and the same bytes go into every entry, so the file stays small
    // while each tip counts in full when it is decoded.
    const QByteArray png = [side] {
        QImage disc(side, side, QImage::Format_Grayscale8);
        const double radius = side / 2.0;
        for (int y = 0; y < side; ++y) {
            uchar* row = disc.scanLine(y);
            for (int x = 0; x < side; ++x) {
                // The test is made at the middle of each pixel, hence the 0.5. The disc touches
                // the sides but leaves the corners at 0, and the last checks use both.
                const double dx = x + 0.5 - radius, dy = y + 0.5 - radius;
                row[x] = dx * dx + dy * dy < radius * radius ? 255 : 0;
            }
        }
        return Png(disc);
    }();
    const qint64 tipPixels = qint64(side) * side;
    // The division counts the whole tips that fit the budget. Eight more go into the file, so
    // exactly eight have to be left out.
    const int within = int(VLBrushPresetFile::kMaximumTipPixels / tipPixels);
    ASSERT_GE(within, 16) << "at least what one brush exchange file may bring";
    const int count = within + 8;
    QCborArray entries;
    for (int i = 0; i < count; ++i) {
        QCborMap entry;
        entry.insert(QStringLiteral("tip_kind"), QStringLiteral("{sampled}"));
        entry.insert(BRUSH_NEW_SET::NAME, QStringLiteral("Tip %1").arg(i + 1));
        entry.insert(BRUSH_NEW_SET::TIP_IMAGE, png);
        entries.append(entry);
    }
    const QByteArray bytes = Document(entries);
    // The size of the file says little about the memory it needs. A tip of side 2500 has 6,250,000
    // pixels: as many bytes as coverage, and 25,000,000 as 32-bit colour.
    ASSERT_LT(bytes.size(), 2 << 20);

    // The capture has to be in place before Decode runs, since the names of the brushes left out
    // are found only in the log.
    VLTest::LogCapture log;
    // The peak of the process so far may come from other tests: what this
    // read adds to it is measured.
    rusage before{};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &before), 0);
    VLBrushPresetFile::Result read;
    QString error;
    ASSERT_TRUE(VLBrushPresetFile::Decode(bytes, &read, &error)) << error.toStdString();
    rusage after{};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &after), 0);
    const Owned brushes = Own(read.brushes);
    // Linux gives ru_maxrss in KiB, so the limit is 500 MiB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 500 * 1024) << "growth of the peak resident size in KiB";
    // Brushes are taken in the order of the file until the budget is used up, so the first ones
    // stay and the last eight go.
    ASSERT_EQ(int(brushes.size()), within);
    EXPECT_EQ(read.skipped, count - within);
    for (int i = 0; i < within; ++i)
        EXPECT_EQ(brushes[std::size_t(i)]->GetName(), QStringLiteral("Tip %1").arg(i + 1));
    // The quotes are part of the text searched for. Without them a search for one number could
    // match a longer number that begins with it.
    for (int i = within; i < count; ++i)
        EXPECT_TRUE(log.Has(QStringLiteral("\"Tip %1\"").arg(i + 1))) << log.Lines().join('\n').toStdString();
    // The coverage comes back as it was stored.
    const QImage source = static_cast<const VLSampledTip&>(brushes[0]->Tip()).SourceImage();
    // The cast above holds because every entry was made with the sampled kind. The image carries
    // its coverage in the alpha channel, which is what the next checks read.
    ASSERT_EQ(source.size(), QSize(side, side));
    EXPECT_EQ(qAlpha(source.pixel(side / 2, side / 2)), 255);
    EXPECT_EQ(qAlpha(source.pixel(0, 0)), 0);
}

TEST(VLBrushPresetFile, CutAndFlippedFilesNeverCrash)
{
    const Owned set = Own(VLDefaultBrushSets::Create(QStringLiteral("brushtool_brushes.pre")));
    // A round brush and the smallest sampled one.
    Owned few;
    // The vector owns what it holds and the originals belong to the set, so copies go in; the same
    // pointers would be deleted twice.
    few.emplace_back(new VLBrushImpl(*set.front()));
    few.emplace_back(new VLBrushImpl(*set.back()));
    const QByteArray bytes = VLBrushPresetFile::Encode(QStringLiteral("t"), View(few));
    // Every shorter length has to be refused, from 0 up to one byte less than the whole. The
    // document is a single CBOR item, complete only with its last byte.
    for (int length = 0; length < bytes.size(); ++length) {
        VLBrushPresetFile::Result read;
        QString error;
        EXPECT_FALSE(VLBrushPresetFile::Decode(bytes.left(length), &read, &error));
        // Frees whatever the list holds, in case a cut file did give brushes.
        Own(read.brushes);
    }
    // One byte in seven is changed, each time in a new copy, so the faults do not add up.
    for (int at = 0; at < bytes.size(); at += 7) {
        QByteArray flipped = bytes;
        // The mask is not zero, so the byte always changes.
        flipped[at] = char(flipped[at] ^ 0x5A);
        VLBrushPresetFile::Result read;
        QString error;
        // The answer is not checked: a changed byte inside a name or a number may still give a
        // valid file. What counts is that the call returns and gives no more brushes than were
        // written.
        VLBrushPresetFile::Decode(flipped, &read, &error);
        EXPECT_LE(read.brushes.size(), 2);
        Own(read.brushes);
    }
}

TEST(VLBrushPresetFile, WriteRefusedLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/erasertool_brushes.pre");
    const Owned set = Own(VLDefaultBrushSets::Create(QStringLiteral("erasertool_brushes.pre")));
    QString error;
    ASSERT_TRUE(VLBrushPresetFile::Write(path, QStringLiteral("erasertool_brushes.pre"), View(set), &error));
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // Only the folder loses its write permission and the file keeps its own. The write still has
    // to fail, so it depends on being able to create or replace files in the folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permission bits do not hold back a user such as root. The folder then stays writable and the
    // checks that expect a refusal are passed over.
    const bool writable = QFileInfo(folder).isWritable();
    Owned one;
    // One brush in place of the whole set makes different bytes, so even a partial write would
    // show in the comparison.
    one.emplace_back(new VLBrushImpl(*set[0]));
    if (!writable) {
        EXPECT_FALSE(VLBrushPresetFile::Write(path, QStringLiteral("erasertool_brushes.pre"), View(one), &error));
        EXPECT_FALSE(error.isEmpty());
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), before);
    }
    // Write permission comes back so that the temporary directory can remove the file and the
    // folder when it goes.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

namespace {

// A folder of pattern files, each of its own size and colour.
struct PatternFolder
{
    // The folder is deleted with this object, so the paths in the list are good only while it
    // lives, even where a test has copied the list.
    QTemporaryDir dir;
    QStringList files;
    // The files are listed in the order of the names given, so a position in that list is the
    // pattern index used by the tests.
    explicit PatternFolder(const QStringList& names)
    {
        int side = 4;
        for (const QString& name : names) {
            // The first file is 4 by 5, the next 5 by 6 and so on. The same name at another
            // position is thus another image, which lets a test tell whose pattern was found.
            QImage image(side, side + 1, QImage::Format_ARGB32);
            // For side 4 this is red 40, green 219, blue 12. Red stays within a byte up to side
            // 25, which is enough for 22 files.
            image.fill(qRgba(10 * side, 255 - 9 * side, 3 * side, 255));
            // One half-transparent pixel shows whether alpha comes through. It fits even the
            // smallest image.
            image.setPixel(1, 1, qRgba(0, 0, 0, 128));
            files << dir.filePath(name);
            EXPECT_TRUE(image.save(files.last()));
            ++side;
        }
    }
    // Reads the file anew on each call, so two results share no pixel data. The fixed format
    // matters because images of different formats do not compare equal.
    QImage Image(int index) const { return QImage(files.at(index)).convertToFormat(QImage::Format_ARGB32); }
};

// A brush with a sampled second tip and the texture of pattern index on.
std::unique_ptr<VLBrushImpl> DualTexturedBrush(const PatternFolder& patterns, int index)
{
    // Each drawn column gets its own alpha, from 60 at x = 2 to 230 at x = 19, so a tip that was
    // shifted, mirrored or cut would not compare equal.
    QImage image(24, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int x = 2; x < 20; ++x)
        image.setPixel(x, 7, qRgba(0, 0, 0, 40 + 10 * x));
    // This brush ends with the function while the returned one lives on, so SetDualBrush must not
    // hold on to its address.
    VLBrushImpl tip(VLSampledTip::FromImage(image));
    // The settings of the second tip are set on the dual part of the tip brush itself, and its
    // roundness on the base part. ExpectSameSecondTip looks for them in the same places.
    tip.VLBrushDualPart::SetSize(37);
    tip.VLBrushDualPart::SetSpacing(64);
    tip.VLBrushDualPart::SetScatter(120);
    tip.VLBrushDualPart::SetBlendMode(3);
    tip.VLBrushDualPart::SetFlipY(true);
    tip.VLBrushBasePart::SetRoundness(55);
    auto brush = std::make_unique<VLBrushImpl>(VLRoundTip::Shared());
    brush->SetName(QStringLiteral("Dual textured"));
    brush->VLBrushDualPart::SetEnabled(true);
    brush->SetDualBrush(&tip);
    brush->VLBrushTexturePart::SetEnabled(true);
    // Index and image are set separately and have to belong together, since the file keeps a name
    // found through the index and a copy of the image.
    brush->SetPatternIndex(index);
    brush->SetPatternImage(patterns.Image(index));
    return brush;
}

void ExpectSameSecondTip(const VLBrushImpl& read, const VLBrushImpl& written)
{
    // A failed assertion leaves only this function, and the calling test goes on. The written
    // brush has to have a second tip, as it is used without a check.
    ASSERT_NE(read.Present().dual.tip, nullptr);
    const VLBrushParams& a = *read.Present().dual.tip;
    const VLBrushParams& b = *written.Present().dual.tip;
    EXPECT_EQ(a.tip->TypeID(), b.tip->TypeID());
    EXPECT_EQ(a.dual.size, b.dual.size);
    EXPECT_EQ(a.dual.spacing, b.dual.spacing);
    EXPECT_EQ(a.dual.scatter, b.dual.scatter);
    EXPECT_EQ(a.dual.blendMode, b.dual.blendMode);
    EXPECT_EQ(a.dual.flipY, b.dual.flipY);
    EXPECT_DOUBLE_EQ(a.roundness, b.roundness);
    // The casts hold for sampled tips only, which is what DualTexturedBrush makes; a round second
    // tip must not be compared here.
    EXPECT_EQ(static_cast<const VLSampledTip&>(*a.tip).SourceImage(),
              static_cast<const VLSampledTip&>(*b.tip).SourceImage());
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, so a caller has to test for that before
    // using the bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(VLBrushPresetFile, SecondTipAndPatternComeBackWithTheirBytes)
{
    // The brush uses the middle of three patterns, so an index that is off by one either way finds
    // a different image.
    const PatternFolder patterns({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
    const auto written = DualTexturedBrush(patterns, 1);
    // The pattern files go to Encode because the brush knows only an index; the list turns index 1
    // into the name b.png.
    const QByteArray bytes = VLBrushPresetFile::Encode(QStringLiteral("t"), {written.get()}, patterns.files);
    VLBrushPresetFile::Result read;
    QString error;
    ASSERT_TRUE(VLBrushPresetFile::Decode(bytes, &read, &error, patterns.files)) << error.toStdString();
    const Owned brushes = Own(read.brushes);
    ASSERT_EQ(brushes.size(), 1u);
    ExpectSameSecondTip(*brushes[0], *written);
    EXPECT_EQ(brushes[0]->GetPatternIndex(), 1);
    EXPECT_EQ(brushes[0]->GetPatternImage(), patterns.Image(1));
    EXPECT_NE(brushes[0]->GetTexture(), nullptr);
    EXPECT_EQ(VLBrushPresetFile::Encode(QStringLiteral("t"), View(brushes), patterns.files), bytes);
    const QCborMap entry = Entries(bytes).at(0).toMap();
    // Only the file name is stored and not its folder, so the pattern can be found again where the
    // files lie somewhere else.
    EXPECT_EQ(entry.value(BRUSH_NEW_SET::TEXTURE_UUID).toString(), QStringLiteral("b.png"));

    // Brushes sharing a pattern share one stored copy, even as copies of
    // their own (as the settings panel hands them out).
    Owned many;
    for (int i = 0; i < 3; ++i) {
        many.push_back(DualTexturedBrush(patterns, 2));
        // Each brush gets an image freshly read from disk, with pixel data of its own. The copies
        // can be merged only by comparing what they contain.
        many.back()->SetPatternImage(patterns.Image(2));
    }
    QCborValue document;
    ASSERT_TRUE(VLCborSafeReader::Read(VLBrushPresetFile::Encode(QStringLiteral("t"), View(many), patterns.files),
                                       &document, nullptr));
    EXPECT_EQ(document.taggedValue().toMap().value(QStringLiteral("patterns")).toArray().size(), 1);
}

TEST(VLBrushPresetFile, PatternIsFoundByItsFileName)
{
    const PatternFolder before({QStringLiteral("b.png"), QStringLiteral("c.png")});
    // In this folder c.png has index 1 and is 5 by 6. In the shifted folder it has index 2 and is
    // 6 by 7, so index and image both tell which file was taken.
    const auto written = DualTexturedBrush(before, 1); // c.png
    const QByteArray bytes = VLBrushPresetFile::Encode(QStringLiteral("t"), {written.get()}, before.files);
    // The pattern folder as a later run may see it.
    const PatternFolder shifted({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
    const PatternFolder gone({QStringLiteral("a.png"), QStringLiteral("b.png")});
    // Another folder with a file of the same name, listed after.
    const PatternFolder twin({QStringLiteral("x.png"), QStringLiteral("c.png")});
    struct Case
    {
        const char* what;
        QStringList files;
        int index;
        QImage image;
    };
    // With the files b, c, x, c the stored index 1 is itself a c.png and stands. With a, b, c, x,
    // c index 1 is b.png, so the first c.png is taken, at index 2.
    const std::vector<Case> cases = {
        {"a pattern added before it: the name wins over the index", shifted.files, 2, shifted.Image(2)},
        {"its file gone: no index, the kept copy", gone.files, -1, before.Image(1)},
        {"no pattern files at all: the kept copy", {}, -1, before.Image(1)},
        {"two files of the name: the stored index's", before.files + twin.files, 1, before.Image(1)},
        {"two files of the name, the stored index another's: the first", shifted.files + twin.files, 2,
         shifted.Image(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VLBrushPresetFile::Result read;
        QString error;
        ASSERT_TRUE(VLBrushPresetFile::Decode(bytes, &read, &error, c.files));
        const Owned brushes = Own(read.brushes);
        ASSERT_EQ(brushes.size(), 1u);
        // An index of -1 means that no listed file goes with the brush; the image can still be
        // there, from the copy kept in the file.
        EXPECT_EQ(brushes[0]->GetPatternIndex(), c.index);
        EXPECT_EQ(brushes[0]->GetPatternImage(), c.image);
        // A name that is no pattern file is written back as it was read.
        const QCborMap again = Entries(VLBrushPresetFile::Encode(QStringLiteral("t"), View(brushes), c.files)).at(0).toMap();
        EXPECT_EQ(again.value(BRUSH_NEW_SET::TEXTURE_UUID).toString(), QStringLiteral("c.png"));
    }

    // An unknown name without a kept copy (or one that does not decode):
    // no pattern, the brush kept.
    QCborMap entry = RoundEntry();
    entry.insert(BRUSH_NEW_SET::USE_TEXTURE, 1);
    entry.insert(QStringLiteral("texture_index"), 1);
    entry.insert(BRUSH_NEW_SET::TEXTURE_UUID, QStringLiteral("nowhere.png"));
    // This key is a position in the document's list of patterns. Here 0 leads to bytes that are no
    // image, and 7 below lies past the end of a list of one.
    QCborMap damaged = entry;
    damaged.insert(QStringLiteral("texture_image"), 0);
    QCborMap outOfList = entry;
    outOfList.insert(QStringLiteral("texture_image"), 7);
    // Built by hand because Document writes no patterns. It goes out untagged, which the decoder
    // accepts.
    QCborMap document;
    document.insert(QStringLiteral("magic"), QStringLiteral("VLBRUSHPRESETS"));
    document.insert(QStringLiteral("version"), 1);
    document.insert(QStringLiteral("patterns"), QCborArray{QByteArray("not a png")});
    document.insert(QStringLiteral("brushes"), QCborArray{entry, damaged, outOfList});
    VLBrushPresetFile::Result read;
    QString error;
    ASSERT_TRUE(VLBrushPresetFile::Decode(QCborValue(document).toCbor(), &read, &error, shifted.files));
    const Owned brushes = Own(read.brushes);
    // A pattern that cannot be found costs the brush only its texture; the entry is not skipped.
    ASSERT_EQ(brushes.size(), 3u);
    for (const auto& brush : brushes) {
        // Index 1 does exist in this folder, as b.png, yet it is not used: once a name is stored,
        // the index alone does not choose a pattern.
        EXPECT_EQ(brush->GetPatternIndex(), -1);
        EXPECT_TRUE(brush->GetPatternImage().isNull());
        EXPECT_EQ(brush->GetTexture(), nullptr);
    }
}

TEST(VLBrushPresetFile, FileWrittenBeforeSecondTipsAndPatternNamesStillLoads)
{
    // Written before second tips, pattern names and pattern copies were
    // kept: a round brush and a sampled one, both with the texture of
    // pattern 1 on and the dual brush on.
    const QByteArray fixture = FileBytes(QStringLiteral(":/data/presets_written_before.pre"));
    // The stored file stands for the older layout. Written again by the present encoder, it would
    // no longer test that such files load.
    ASSERT_FALSE(fixture.isEmpty());
    {
        // Without pattern files the file is written back as it was.
        VLBrushPresetFile::Result plain;
        QString error;
        ASSERT_TRUE(VLBrushPresetFile::Decode(fixture, &plain, &error)) << error.toStdString();
        // The brushes are owned by a temporary that lives to the end of the full expression, so
        // the borrowed pointers hold during Encode and the brushes are freed right after it.
        EXPECT_EQ(VLBrushPresetFile::Encode(QStringLiteral("brushtool_brushes.pre"), View(Own(plain.brushes))),
                  fixture);
    }
    const PatternFolder patterns({QStringLiteral("a.png"), QStringLiteral("b.png")});
    VLBrushPresetFile::Result read;
    QString error;
    ASSERT_TRUE(VLBrushPresetFile::Decode(fixture, &read, &error, patterns.files)) << error.toStdString();
    const Owned brushes = Own(read.brushes);
    ASSERT_EQ(brushes.size(), 2u);
    // Missing keys are no reason to skip an entry, so both brushes have to load.
    EXPECT_EQ(read.skipped, 0);
    EXPECT_EQ(brushes[1]->GetTypeID(), QString(VLUID::BRUSH_PIXMAP));
    for (const auto& brush : brushes) {
        // The index stands as stored and finds its pattern.
        EXPECT_EQ(brush->GetPatternIndex(), 1);
        // With no name in the file the index decides by itself, the reverse of the rule for files
        // that do store a name.
        EXPECT_EQ(brush->GetPatternImage(), patterns.Image(1));
        EXPECT_TRUE(brush->VLBrushDualPart::IsEnabled());
        // The dual brush may be on without a second tip, so code that uses the tip has to allow
        // for null even when the switch is on.
        EXPECT_EQ(brush->Present().dual.tip, nullptr);
    }
    // Written again, the pattern goes by its name too.
    const QCborMap again =
        Entries(VLBrushPresetFile::Encode(QStringLiteral("t"), View(brushes), patterns.files)).at(0).toMap();
    // The name comes from the index found on reading: 1 is b.png in this folder. From then on the
    // brush can be followed by name.
    EXPECT_EQ(again.value(BRUSH_NEW_SET::TEXTURE_UUID).toString(), QStringLiteral("b.png"));
}
