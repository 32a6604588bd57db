// Velx files kept in the tree (tests/fixtures/velx), written by earlier
// builds: they read back with every field of their fill layers, and a save
// of what was read writes the same meta keys with the same values again.
//
// gradient_fills.velx holds what MadeDocument() makes, saved by the velx
// writer of the build before the gradient fill record's fields took their
// present names. It is kept as it was written: remaking it with a later
// build would prove nothing about older files.

#include "VLCodecsTestSupport.h"

#include "VLInternalFormat.h"
#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"

#include <GradientFillLayerData.h>
#include <KTDocumentLayerLockerForRead.h>
#include <SolidColorFillLayerData.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using namespace VLInternalFormat;

GradientFillLayerData Gradient(int style, int angle, int scale, bool reverse, bool drawOutside, const QLineF& line,
                               int value, const QVector<QPair<double, QColor>>& stops)
{
    GradientFillLayerData g;
    g.baseLine = line;
    g.additionalValue = value;
    g.gradientStops = stops;
    g.gradientStyle = style;
    g.gradientAngle = angle;
    g.gradientScale = scale;
    g.gradientReverse = reverse;
    g.gradientDrawOutside = drawOutside;
    return g;
}

struct FillCase
{
    const char* name;
    GradientFillLayerData gradient;
};

// The gradient fill layers of "gradient_fills.velx", top to bottom: one of
// every style, every field away from its default somewhere.
std::vector<FillCase> FixtureFills()
{
    return {
        {"Diamond", Gradient(2, 33, 150, true, true, QLineF(3.5, 4.25, 40, 29.75), 17,
                             {{0.0, QColor(0, 0, 255, 10)}, {0.45, QColor(Qt::green)}, {1.0, QColor(255, 255, 255, 128)}})},
        {"Circle", Gradient(1, -90, 60, false, false, QLineF(24, 16, 0, 0), 17,
                            {{0.0, QColor(200, 10, 20)}, {1.0, QColor(10, 20, 200, 0)}})},
        {"Linear", Gradient(0, 10, 100, false, false, QLineF(0.5, 12.75, 47.5, 19.25), 0, {{0.3, QColor(1, 2, 3, 4)}})},
        {"Angle", Gradient(3, -90, 80, true, true, QLineF(24, 16, 24, 16), 270,
                           {{0.0, QColor(Qt::yellow)}, {0.5, QColor(Qt::cyan)}, {1.0, QColor(Qt::magenta)}})},
    };
}

QString FixturePath(const char* name)
{
    return QDir(QStringLiteral(VL_VELX_FIXTURES)).filePath(QString::fromLatin1(name));
}

// The meta text's layer entries of a velx file, top to bottom.
QJsonArray MetaLayersOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < TrailerSize)
        return {};
    file.seek(file.size() - TrailerSize);
    Trailer trailer;
    if (!trailer.Read(&file) || trailer.cborPosition >= quint64(file.size() - TrailerSize))
        return {};
    file.seek(qint64(trailer.cborPosition));
    const QByteArray cbor = file.read(file.size() - TrailerSize - qint64(trailer.cborPosition));
    QByteArray json;
    MetaData meta;
    if (!UnwrapMetaCbor(cbor, &json) || !ParseMetaJson(meta, json))
        return {};
    return meta.layers;
}

// The keys of a fill layer's entry that describe its fill.
QJsonObject FillKeysOf(const QJsonObject& entry)
{
    QJsonObject keys;
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (it.key().startsWith(QLatin1String("Gradient")) || it.key().startsWith(QLatin1String("FillLayer")) ||
            it.key().startsWith(QLatin1String("SolidColor")) || it.key() == QLatin1String("Name"))
            keys.insert(it.key(), it.value());
    return keys;
}

const GradientFillLayerData* GradientOf(KTDocumentInterface* d, uint index)
{
    FillLayerDataBase* data = nullptr;
    return d->GetFillData(index, data) ? dynamic_cast<GradientFillLayerData*>(data) : nullptr;
}

class VLVelxFixturesTest : public VLCodecsDocumentTest
{
protected:
    void SetUp() override
    {
        VLCodecsDocumentTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
    }
    void TearDown() override
    {
        VLInternalIOWriter::SetSpaceQuery(nullptr);
        VLCodecsDocumentTest::TearDown();
    }

    // The fixture's content made afresh: a 48 x 32 canvas, a raster
    // background, a solid fill and the gradient fills.
    static KTDocumentInterface* MadeDocument()
    {
        KTDocumentInterface* d = NewDocument(QSize(48, 32));
        EXPECT_TRUE(d->InsertLayerWithImage("Background", Filled(48, 32, 0xFF336699u), QPoint(), 0, 1.0, 1));
        EXPECT_TRUE(d->InsertFillLayer("Solid", 1, 0, new SolidColorFillLayerData(QColor(9, 8, 7, 60))));
        const std::vector<FillCase> fills = FixtureFills();
        for (auto it = fills.rbegin(); it != fills.rend(); ++it)
            EXPECT_TRUE(d->InsertFillLayer(QString::fromLatin1(it->name), 1, 1, new GradientFillLayerData(it->gradient)));
        return d;
    }

    static KTDocumentInterface* Read(const QString& path)
    {
        VLInternalIOReader reader;
        KTDocumentInterface* read = reader.ReadDocument(path, false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 0) << qPrintable(path);
        return reader.GetStatus() == 0 ? read : nullptr;
    }

    QTemporaryDir m_folder;
};

} // namespace

// Every field of every gradient fill comes back from the kept file, and its
// pixels are those of the same record rendered now.
TEST_F(VLVelxFixturesTest, GradientFillsOfAKeptFileReadBackFieldByField)
{
    KTDocumentInterface* read = Read(FixturePath("gradient_fills.velx"));
    ASSERT_TRUE(read);
    KTDocumentInterface* made = MadeDocument();
    const std::vector<FillCase> fills = FixtureFills();
    ASSERT_EQ(read->GetLayerCount(), made->GetLayerCount());
    for (uint i = 1; i <= fills.size(); ++i) {
        const FillCase& fill = fills[i - 1];
        SCOPED_TRACE(fill.name);
        EXPECT_EQ(read->GetLayerName(i), QString::fromLatin1(fill.name));
        const GradientFillLayerData* gradient = GradientOf(read, i);
        ASSERT_TRUE(gradient);
        EXPECT_EQ(gradient->baseLine, fill.gradient.baseLine);
        EXPECT_EQ(gradient->additionalValue, fill.gradient.additionalValue);
        EXPECT_EQ(gradient->gradientStops, fill.gradient.gradientStops);
        EXPECT_EQ(gradient->gradientStyle, fill.gradient.gradientStyle);
        EXPECT_EQ(gradient->gradientAngle, fill.gradient.gradientAngle);
        EXPECT_EQ(gradient->gradientScale, fill.gradient.gradientScale);
        EXPECT_EQ(gradient->gradientReverse, fill.gradient.gradientReverse);
        EXPECT_EQ(gradient->gradientDrawOutside, fill.gradient.gradientDrawOutside);
        KTDocumentLayerLockerForRead readLock(read, i);
        KTDocumentLayerLockerForRead madeLock(made, i);
        const VLImageRGBA32* a = read->GetLayerImageForRead(i);
        const VLImageRGBA32* b = made->GetLayerImageForRead(i);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(*a == *b) << "the pixels of the record's render";
    }
    const uint solid = uint(fills.size()) + 1;
    QColor colour;
    ASSERT_TRUE(read->GetFillColor(solid, colour));
    EXPECT_EQ(colour, QColor(9, 8, 7, 60));
}

// A save of the kept file's content writes the fill keys the kept file has,
// value for value, and reads back to the same records.
TEST_F(VLVelxFixturesTest, AGradientFillSavedNowWritesTheKeysOfTheKeptFile)
{
    const QString kept = FixturePath("gradient_fills.velx");
    KTDocumentInterface* read = Read(kept);
    ASSERT_TRUE(read);
    const QString saved = m_folder.filePath(QStringLiteral("again.velx"));
    VLInternalIOWriter writer;
    writer.WriteDocument(read, saved, false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);

    const QJsonArray before = MetaLayersOf(kept);
    const QJsonArray after = MetaLayersOf(saved);
    ASSERT_EQ(before.size(), int(read->GetLayerCount()) - 1);
    ASSERT_EQ(after.size(), before.size());
    int fills = 0;
    for (int i = 0; i < before.size(); ++i) {
        const QJsonObject keys = FillKeysOf(before[i].toObject());
        if (!keys.contains(QLatin1String("FillLayerType")))
            continue;
        ++fills;
        EXPECT_EQ(FillKeysOf(after[i].toObject()), keys) << i;
    }
    EXPECT_EQ(fills, 5);

    KTDocumentInterface* again = Read(saved);
    ASSERT_TRUE(again);
    for (uint i = 1; i <= FixtureFills().size(); ++i) {
        ASSERT_TRUE(GradientOf(again, i) && GradientOf(read, i));
        EXPECT_TRUE(*GradientOf(again, i) == *GradientOf(read, i)) << i;
    }
}
