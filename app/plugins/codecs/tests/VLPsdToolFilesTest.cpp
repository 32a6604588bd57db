// PSD files written by independent tools read as documents whose layers
// match, in pixels, offset and name, what the image library extracts from
// the same files: layered RGB files made here by the image library's own
// convert tool (8 and 16 bits; RLE, ZIP and raw), and a small committed set
// written by another editor's console (fixtures/psd, with the script that
// made them): masks, blend modes, opacity, hidden layers and a group.

#include "VLBitmapTestSupport.h"
#include "VLCodecsTestSupport.h"

#include "VLImagePSDReader.h"

#include <KTDocumentLayerLockerForRead.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

struct ExtractedLayer
{
    QString name;
    QPoint offset;
    QSize size;
    // 0xAARRGGBB.
    std::vector<quint32> pixels;
};

// The layers the image library's own tools find in a PSD file (its first
// image is the merged one). The tools, not the library in this process: the
// program's policy keeps the library away from PSD files.
std::vector<ExtractedLayer> Extract(const QString& path, const QString& identify, const QString& convert)
{
    std::vector<ExtractedLayer> layers;
    QByteArray info;
    if (!VLBitmapTest::RunTool(identify, {QStringLiteral("-format"), QStringLiteral("%[label]\t%X\t%Y\t%w\t%h\n"),
                                          path},
                               &info))
        return layers;
    const QList<QByteArray> lines = info.trimmed().split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        if (fields.size() != 5)
            return {};
        ExtractedLayer layer;
        layer.name = QString::fromUtf8(fields[0]);
        layer.offset = QPoint(fields[1].toInt(), fields[2].toInt());
        layer.size = QSize(fields[3].toInt(), fields[4].toInt());
        QByteArray raw;
        VLBitmapTest::RunTool(convert, {QStringLiteral("%1[%2]").arg(path).arg(i), QStringLiteral("-depth"),
                                        QStringLiteral("8"), QStringLiteral("rgba:-")},
                              &raw);
        // 8-bit samples: the tool's raw 16-bit output of a 16-bit PSD layer
        // mixes up the bytes of its alpha samples.
        const auto* samples = reinterpret_cast<const uchar*>(raw.constData());
        for (int p = 0; p + 4 <= raw.size(); p += 4) {
            layer.pixels.push_back(quint32(samples[p + 3]) << 24 | quint32(samples[p]) << 16 |
                                   quint32(samples[p + 1]) << 8 | quint32(samples[p + 2]));
        }
        layers.push_back(layer);
    }
    return layers;
}

class VLPsdToolFilesTest : public VLCodecsDocumentTest
{
protected:
    // Every layer of the document, top first, against the extracted ones
    // (bottom first, as files store them). tolerance: what a sample may be
    // off by (16-bit samples are brought to 8 bits by rounding that may
    // differ from the tool's by one).
    void ExpectLayersMatch(const QString& path, const QString& identify, const QString& convert, int tolerance = 0)
    {
        const std::vector<ExtractedLayer> expected = Extract(path, identify, convert);
        ASSERT_FALSE(expected.empty()) << path.toStdString();
        VLImagePSDReader reader;
        KTDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        ASSERT_EQ(reader.GetStatus(), 0) << path.toStdString();
        ASSERT_TRUE(document);
        ASSERT_EQ(document->GetLayerCount(), uint(expected.size() + 1)) << path.toStdString();
        for (size_t i = 0; i < expected.size(); ++i) {
            const ExtractedLayer& layer = expected[i];
            const uint index = uint(expected.size() - i);
            SCOPED_TRACE(path.toStdString() + " layer " + layer.name.toStdString());
            EXPECT_EQ(document->GetLayerName(index), layer.name);
            KTDocumentLayerLockerForRead lock(document, index);
            const VLImage<KTRGBA32i, 128, 128>& image = *document->GetLayerImage(index);
            ASSERT_EQ(image.Size(), layer.size);
            ASSERT_EQ(layer.pixels.size(), size_t(layer.size.width() * layer.size.height()));
            EXPECT_EQ(document->GetLayerRect(index).topLeft(), layer.offset);
            // The tool folds the layer's opacity into the alpha it extracts.
            const double opacity = document->GetLayerOpacity(index);
            int differences = 0;
            for (int y = 0; y < layer.size.height(); ++y)
                for (int x = 0; x < layer.size.width(); ++x) {
                    const quint32 want = layer.pixels[size_t(y * layer.size.width() + x)];
                    quint32 got = image.GetPixel(x, y).value;
                    got = (got & 0xFFFFFFu) | quint32(std::lround((got >> 24) * opacity)) << 24;
                    // Fully transparent pixels carry no colour.
                    const auto near = [&](int shift) {
                        return std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)) <= tolerance;
                    };
                    const bool same = near(0) && near(8) && near(16) && near(24);
                    if (!same && (want >> 24 || got >> 24)) {
                        if (differences++ == 0)
                            ADD_FAILURE() << "first at " << x << "," << y << ": " << std::hex << got << " instead of "
                                          << want;
                    }
                }
            EXPECT_EQ(differences, 0);
        }
    }
};

} // namespace

TEST_F(VLPsdToolFilesTest, LayeredFilesOfTheImageLibrarysConvertTool)
{
    VL_REQUIRE_TOOL(convert, "convert");
    VL_REQUIRE_TOOL(identify, "identify");
    QTemporaryDir dir;
    // Layers: a gradient with graded transparency, a plasma, a box partly
    // left of the canvas; the canvas is coloured so the tool keeps RGB.
    const QStringList layers = {
        QStringLiteral("-size"), QStringLiteral("40x30"), QStringLiteral("xc:#3366cc"), QStringLiteral("("),
        QStringLiteral("-size"), QStringLiteral("20x16"), QStringLiteral("gradient:#ff2000-#0030ff"),
        QStringLiteral("-alpha"), QStringLiteral("set"), QStringLiteral("-channel"), QStringLiteral("A"),
        QStringLiteral("-fx"), QStringLiteral("0.25+0.5*i/w"), QStringLiteral("+channel"), QStringLiteral("-set"),
        QStringLiteral("label"), QStringLiteral("Gradient layer"), QStringLiteral("-repage"), QStringLiteral("+3+2"),
        QStringLiteral(")"), QStringLiteral("("), QStringLiteral("-size"), QStringLiteral("12x10"),
        QStringLiteral("-seed"), QStringLiteral("7"), QStringLiteral("plasma:red-yellow"), QStringLiteral("-set"),
        QStringLiteral("label"), QStringLiteral("Plasma"), QStringLiteral("-repage"), QStringLiteral("+25+14"),
        QStringLiteral(")"), QStringLiteral("("), QStringLiteral("-size"), QStringLiteral("9x7"),
        QStringLiteral("xc:#c08040"), QStringLiteral("-fill"), QStringLiteral("#20e0a0"), QStringLiteral("-draw"),
        QStringLiteral("rectangle 2,2 5,4"), QStringLiteral("-type"), QStringLiteral("TrueColorAlpha"),
        QStringLiteral("-set"), QStringLiteral("label"), QStringLiteral("Box"), QStringLiteral("-repage"),
        QStringLiteral("-2+20"), QStringLiteral(")"), QStringLiteral("-alpha"), QStringLiteral("set")};
    for (const char* depth : {"8", "16"}) {
        for (const char* compression : {"RLE", "Zip", "None"}) {
            const QString path = dir.filePath(QStringLiteral("layers_%1_%2.psd").arg(depth, compression));
            ASSERT_TRUE(VLBitmapTest::RunTool(convert, layers + QStringList{QStringLiteral("-depth"), depth,
                                                                             QStringLiteral("-compress"), compression,
                                                                             path}));
            ExpectLayersMatch(path, identify, convert, qstrcmp(depth, "16") == 0 ? 1 : 0);
        }
    }
}

TEST_F(VLPsdToolFilesTest, CommittedFilesOfAnotherEditor)
{
    VL_REQUIRE_TOOL(convert, "convert");
    VL_REQUIRE_TOOL(identify, "identify");
    const QDir fixtures(QStringLiteral(VL_PSD_FIXTURES));
    const QStringList files = fixtures.entryList({QStringLiteral("*.psd")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files)
        ExpectLayersMatch(fixtures.filePath(file), identify, convert);
}

TEST_F(VLPsdToolFilesTest, FlattenedDocumentMatchesTheMergedImageTheEditorStored)
{
    VL_REQUIRE_TOOL(convert, "convert");
    const QDir fixtures(QStringLiteral(VL_PSD_FIXTURES));
    const QString path = fixtures.filePath(QStringLiteral("editor_layers.psd"));
    QByteArray raw;
    ASSERT_TRUE(VLBitmapTest::RunTool(convert, {path + QStringLiteral("[0]"), QStringLiteral("-depth"),
                                                QStringLiteral("8"), QStringLiteral("rgba:-")},
                                      &raw));
    VLImagePSDReader reader;
    const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(path, false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_EQ(raw.size(), image.Size().width() * image.Size().height() * 4);
    const auto* samples = reinterpret_cast<const uchar*>(raw.constData());
    int worst = 0;
    for (int y = 0; y < image.Size().height(); ++y)
        for (int x = 0; x < image.Size().width(); ++x) {
            const uchar* want = samples + 4 * (y * image.Size().width() + x);
            const quint32 got = image.GetPixel(x, y).value;
            const int channels[4] = {int(got >> 16 & 0xFF), int(got >> 8 & 0xFF), int(got & 0xFF), int(got >> 24)};
            for (int c = 0; c < 4; ++c) {
                const int d = std::abs(channels[c] - int(want[c]));
                if (d > worst) {
                    worst = d;
                    ADD_FAILURE() << x << "," << y << " channel " << c << ": " << channels[c] << " instead of "
                                  << int(want[c]);
                }
            }
        }
    EXPECT_LE(worst, 1);
}
