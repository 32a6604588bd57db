// Text layers through a velx save and reopen: the reopened document shows
// the very pixels that were saved (composite and layer), whatever drew them,
// its text record comes back whole and editable, and files of both forms
// (with the text's pixels and without) open in readers of both ages.

#include "VLCodecsTestSupport.h"

#include "VLInternalFormat.h"
#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"
#include "VLVelxPng.h"

#include <KTImageHelper.h>
#include <TextParagraphParams.h>
#include <WarpLayerCommand.h>
#include <WarpLayerCommandData.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QMatrix4x4>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>

using namespace VLInternalFormat;

namespace {

// Draws a text layer from its record as the text tool does after every key.
void DrawAsTheTextTool(KTDocumentInterface* d, uint index)
{
    KTImageHelper helper;
    helper.InitHelper(d, index);
    helper.SetRenderMode(d->GetTextRenderMode(index));
    QTransform applied;
    helper.drawImage(d, index, QTransform(), applied, false, false, false);
}

// The composite made and every pass of the document ended.
void SettleComposite(KTDocumentInterface* d)
{
    std::atomic<bool> cancelled{false};
    d->RebuildComposition(cancelled);
    for (int quiet = 0; quiet < 3;) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        quiet = d->IsInBlending() || d->IsStylizing() ? 0 : quiet + 1;
    }
}

// Empty when both planes are the same pixel for pixel, else where they part.
std::string PlaneDifference(const VLImageRGBA32* a, const VLImageRGBA32* b)
{
    if (!a || !b)
        return "a plane is missing";
    if (a->Size() != b->Size())
        return "sizes differ";
    int count = 0;
    std::string first;
    for (int y = 0; y < a->Height(); ++y) {
        for (int x = 0; x < a->Width(); ++x) {
            if (quint32(a->GetPixel(x, y)) == quint32(b->GetPixel(x, y)))
                continue;
            if (count++ == 0)
                first = " first at " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ," + first;
}

VLImageRGBA32 Photo(const QSize& size)
{
    VLImageRGBA32 image(size.width(), size.height(), true);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetPixel(x, y, KTRGBA32i(0xFF000000u | (quint32(x * 255 / size.width()) << 16) |
                                           (quint32(y * 255 / size.height()) << 8) | 0x50u));
    return image;
}

// How a text layer came to hold its pixels before the save.
enum class Made
{
    Typed,   // drawn by the text tool
    Turned,  // then turned by the free transform
    Dragged, // then dragged by the move tool by a fraction of a pixel
};

struct TextCase
{
    const char* name;
    const char* family;
    int points;
    bool bold, italic, underline;
    QRgb colour;
    QPoint at;
    Made made;
};

const TextCase kTextCases[] = {
    {"small sans", "DejaVu Sans", 11, false, false, false, 0xFF101010u, QPoint(12, 10), Made::Typed},
    {"bold italic serif", "Liberation Serif", 30, true, true, false, 0xFFC81E28u, QPoint(12, 40), Made::Typed},
    {"large serif", "DejaVu Serif", 54, false, false, false, 0xFFF0F0F0u, QPoint(200, 20), Made::Typed},
    {"mono, underlined and spaced", "Liberation Mono", 18, false, false, true, 0xFF2040C0u, QPoint(12, 120),
     Made::Typed},
    {"warped and framed", "DejaVu Sans", 22, true, false, false, 0xFF208040u, QPoint(330, 150), Made::Typed},
    {"turned", "Liberation Sans", 26, false, false, false, 0xFF6020A0u, QPoint(60, 200), Made::Turned},
    {"dragged", "DejaVu Sans", 24, false, false, false, 0xFF000000u, QPoint(300, 300), Made::Dragged},
};

class VLTextLayerRoundTripTest : public VLCodecsDocumentTest
{
protected:
    void SetUp() override
    {
        VLCodecsDocumentTest::SetUp();
        VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
    }

    // A photo under a text layer of each case, every text made the way its
    // case says.
    KTDocumentInterface* TextDocument()
    {
        KTDocumentInterface* d = NewDocument(QSize(640, 400));
        EXPECT_TRUE(d->InsertLayerWithImage(QStringLiteral("Photo"), Photo(d->GetDocumentSize()), QPoint(), 0, 1.0, 1));
        const QStringList families = QFontDatabase().families();
        for (const TextCase& c : kTextCases) {
            EXPECT_TRUE(families.contains(QString::fromLatin1(c.family))) << c.family << " is not installed";
            EXPECT_TRUE(d->InsertTextLayer(QString::fromLatin1(c.name), 1));
            QFont font(QString::fromLatin1(c.family), c.points, c.bold ? QFont::Bold : QFont::Normal, c.italic);
            font.setUnderline(c.underline);
            if (c.underline)
                font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
            d->SetLayerFont(1, font);
            d->SetLayerText(1, QStringLiteral("Velmora \u00e9t\u00e9\nquick brown fox"));
            d->SetLayerTextBrush(1, QBrush(QColor::fromRgba(c.colour)));
            d->SetTextRenderMode(1, 2);
            d->SetTextPosition(1, c.at);
            // The text tool places a new text by a translation to its point.
            d->SetTextTransformation(1, QMatrix4x4(QTransform::fromTranslate(c.at.x(), c.at.y())));
            if (QLatin1String(c.name) == QLatin1String("warped and framed")) {
                d->SetDeformationStyle(1, 1);
                d->SetDeformationBend(1, 0.35);
                d->SetTextArea(1, QRect(0, 0, 220, 90));
                TextParagraphParams centred;
                centred.alignment = 2;
                d->SetParagraphParams(1, {centred, centred});
                d->SetHorizontalStretch(1, 120);
            }
            DrawAsTheTextTool(d, 1);
            if (c.made == Made::Turned)
                Turn(d, 1, 30);
            else if (c.made == Made::Dragged)
                Drag(d, 1, QPointF(12.4, 6.3));
        }
        return d;
    }

    // What the free transform commits for a text layer turned about its
    // middle.
    static void Turn(KTDocumentInterface* d, uint index, double degrees)
    {
        const QRect rect = d->GetLayerRect(index);
        const QPointF middle = QRectF(rect).center();
        QTransform turn;
        turn.translate(middle.x(), middle.y()).rotate(degrees).translate(-middle.x(), -middle.y());
        auto* data = new WarpLayerCommandData;
        data->SetLayerID(index);
        data->SetUndoGeometry(rect);
        data->SetRedoGeometry(rect);
        if (const VLImageRGBA32* image = d->GetLayerImageForRead(index)) {
            data->SetUndoImage(*image);
            data->SetRedoImage(*image);
        }
        data->SetUndoTextTransform(d->GetTextTransformation(index).toTransform());
        data->SetRedoTextTransform(QTransform::fromTranslate(rect.left(), rect.top()) * turn);
        WarpLayerCommand command(d, false);
        command.SetCommandData(data);
        command.RedoExecute(data);
    }

    // What the move tool leaves of a text layer dragged by a fraction of a
    // pixel: its pixels move by whole pixels, its text by the drag.
    static void Drag(KTDocumentInterface* d, uint index, const QPointF& by)
    {
        const QTransform placed = d->GetTextTransformation(index).toTransform();
        d->TranslateLayer(index, by.toPoint());
        d->SetTextTransformation(index, QMatrix4x4(placed * QTransform::fromTranslate(by.x(), by.y())));
    }

    KTDocumentInterface* SavedAndRead(KTDocumentInterface* d, const QString& name)
    {
        VLInternalIOWriter writer;
        writer.WriteDocument(d, Path(name), false, nullptr);
        EXPECT_EQ(writer.GetStatus(), 0);
        VLInternalIOReader reader;
        reader.SetWorkingProfile(d->GetICCProfile());
        KTDocumentInterface* read = reader.ReadDocument(Path(name), false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 0);
        return writer.GetStatus() == 0 && reader.GetStatus() == 0 ? read : nullptr;
    }

    QString Path(const QString& name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
};

} // namespace

// The pixels a text layer holds are what a save keeps: a text drawn by the
// text tool, turned by the free transform or dragged by the move tool opens
// with each of its pixels and at its place, and so does the picture. Drawn
// again from its record at the opening, a dragged or turned text came back
// elsewhere or half a pixel off, and every anti-aliased edge with it.
TEST_F(VLTextLayerRoundTripTest, ATextLayerOpensWithThePixelsItWasSavedWith)
{
    KTDocumentInterface* source = TextDocument();
    SettleComposite(source);
    KTDocumentInterface* read = SavedAndRead(source, QStringLiteral("texts.velx"));
    ASSERT_TRUE(read);
    SettleComposite(read);
    ASSERT_EQ(read->GetLayerCount(), source->GetLayerCount());
    for (uint i = 1; i < source->GetLayerCount(); ++i) {
        SCOPED_TRACE(qPrintable(source->GetLayerName(i)));
        ASSERT_EQ(read->GetLayerType(int(i)), source->GetLayerType(int(i)));
        EXPECT_EQ(read->GetLayerRect(i), source->GetLayerRect(i));
        EXPECT_EQ(PlaneDifference(read->GetLayerImageForRead(i), source->GetLayerImageForRead(i)), "");
    }
    EXPECT_EQ(PlaneDifference(read->GetLayerImageForRead(0), source->GetLayerImageForRead(0)), "") << "composite";
}

// Opened, a text layer is still a text: its record came back whole, and an
// edit draws it from there as the text tool draws it, exactly as the same
// edit draws it in the document that was saved.
TEST_F(VLTextLayerRoundTripTest, AnOpenedTextIsEditedAsTheSavedOneWouldBe)
{
    KTDocumentInterface* source = TextDocument();
    KTDocumentInterface* read = SavedAndRead(source, QStringLiteral("edited.velx"));
    ASSERT_TRUE(read);
    for (uint i = 1; i < source->GetLayerCount(); ++i) {
        if (source->GetLayerType(int(i)) != KTDocumentInterface::TextLayer)
            continue;
        SCOPED_TRACE(qPrintable(source->GetLayerName(i)));
        ASSERT_EQ(read->GetLayerType(int(i)), int(KTDocumentInterface::TextLayer));
        EXPECT_EQ(read->GetLayerText(i), source->GetLayerText(i));
        EXPECT_EQ(read->GetLayerFont(i).family(), source->GetLayerFont(i).family());
        EXPECT_EQ(read->GetTextTransformation(i), source->GetTextTransformation(i));
        EXPECT_EQ(read->GetTextPosition(i), source->GetTextPosition(i));
        EXPECT_EQ(read->GetTextArea(i).size(), source->GetTextArea(i).size());
        EXPECT_EQ(read->GetParagraphParams(i), source->GetParagraphParams(i));
        for (KTDocumentInterface* d : {source, read}) {
            d->SetLayerText(i, d->GetLayerText(i) + QStringLiteral(" jumps"));
            DrawAsTheTextTool(d, i);
        }
        EXPECT_EQ(read->GetLayerRect(i), source->GetLayerRect(i));
        EXPECT_EQ(PlaneDifference(read->GetLayerImageForRead(i), source->GetLayerImageForRead(i)), "");
    }
}

// text_layers.velx (tests/fixtures/velx) was written by the build before
// text blocks kept their pixels, and is kept as it was written: a photo, a
// bold text with a mask and a turned italic one. Its texts are drawn from
// their records, as they always were; saved again, they keep those pixels.
TEST_F(VLTextLayerRoundTripTest, AFileWrittenBeforeTextsKeptTheirPixelsDrawsThemFromTheirRecords)
{
    VLInternalIOReader reader;
    KTDocumentInterface* read =
        reader.ReadDocument(QDir(QStringLiteral(VL_VELX_FIXTURES)).filePath(QStringLiteral("text_layers.velx")), false,
                            nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetDocumentState(), 0) << "not reported damaged";
    ASSERT_EQ(read->GetLayerCount(), 4u);
    EXPECT_EQ(read->GetLayerName(1), QStringLiteral("Turned"));
    EXPECT_EQ(read->GetLayerName(2), QStringLiteral("Plain"));
    EXPECT_EQ(read->GetLayerType(3), int(KTDocumentInterface::RasterLayer));
    ASSERT_TRUE(read->HasLayerMask(2));
    EXPECT_EQ(read->GetMaskRect(2), QRect(4, 4, 40, 30));

    KTDocumentInterface* again = SavedAndRead(read, QStringLiteral("again.velx"));
    ASSERT_TRUE(again);
    for (uint i : {1u, 2u}) {
        SCOPED_TRACE(qPrintable(read->GetLayerName(i)));
        ASSERT_EQ(read->GetLayerType(int(i)), int(KTDocumentInterface::TextLayer));
        EXPECT_EQ(read->GetLayerText(i), QStringLiteral("Velmora"));
        EXPECT_EQ(again->GetLayerRect(i), read->GetLayerRect(i));
        EXPECT_EQ(PlaneDifference(again->GetLayerImageForRead(i), read->GetLayerImageForRead(i)), "");
        const QRect rect = read->GetLayerRect(i);
        const VLImageRGBA32 opened = *read->GetLayerImageForRead(i);
        DrawAsTheTextTool(read, i);
        EXPECT_EQ(read->GetLayerRect(i), rect);
        EXPECT_EQ(PlaneDifference(read->GetLayerImageForRead(i), &opened), "") << "drawn from the record";
    }
}

// A reader that knows only the text header walks a text block by its
// offsets: the text header, then the mask header where the layer header
// says, its PNG, the next block where the payload ends, and a running sum
// of the records it read that the trailer confirms. The pixels stand
// between, in a raster header and PNG of their own.
TEST_F(VLTextLayerRoundTripTest, ATextBlockStaysReadableWhereOlderReadersLookForItsRecords)
{
    KTDocumentInterface* d = NewDocument(QSize(160, 90));
    ASSERT_TRUE(d->InsertTextLayer(QStringLiteral("Masked"), 1));
    d->SetLayerFont(1, QFont(QStringLiteral("Liberation Sans"), 20));
    d->SetLayerText(1, QStringLiteral("Velmora"));
    d->SetTextRenderMode(1, 2);
    d->SetTextPosition(1, QPoint(10, 20));
    DrawAsTheTextTool(d, 1);
    VLImageRGBA32 maskImage = Filled(50, 30, 0xFF808080u);
    maskImage.SetPixel(3, 4, KTRGBA32i(0xFF102030u));
    ASSERT_TRUE(d->CreateLayerMask(1, maskImage, false));
    VLInternalIOWriter writer;
    writer.WriteDocument(d, Path(QStringLiteral("masked.velx")), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);

    QFile file(Path(QStringLiteral("masked.velx")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_EQ(file.read(Magic.size()), Magic);
    quint64 headerSize = 0, gap = 0;
    ASSERT_EQ(file.read(reinterpret_cast<char*>(&headerSize), 8), 8);
    ASSERT_EQ(file.read(reinterpret_cast<char*>(&gap), 8), 8);
    headerSize = qFromLittleEndian(headerSize);
    ASSERT_TRUE(file.seek(file.pos() + qint64(qFromLittleEndian(gap))));
    FileHeader header;
    ASSERT_TRUE(header.Read(&file, headerSize));
    ASSERT_TRUE(file.seek(file.pos() + qint64(header.blockOffset)));
    ASSERT_EQ(file.read(2), QByteArray("\0\0", 2)) << "a layer block";
    LayerHeader layer;
    ASSERT_TRUE(layer.Read(&file));
    const qint64 start = file.pos();
    EXPECT_EQ(layer.kind, TextKind);

    TextHeader text;
    ASSERT_TRUE(file.seek(start + qint64(layer.contentHeaderOffset)));
    ASSERT_TRUE(text.Read(&file));
    EXPECT_EQ(layer.contentHeaderSize, text.GetSize());
    EXPECT_EQ(text.GetText(), QStringLiteral("Velmora"));
    MaskHeader mask;
    ASSERT_TRUE(file.seek(start + qint64(layer.maskHeaderOffset)));
    ASSERT_TRUE(mask.Read(&file));
    ASSERT_TRUE(file.seek(file.pos() + qint64(mask.dataOffset)));
    VLImageRGBA32 maskRead;
    ASSERT_EQ(VLVelxPng::Decode(&file, qint64(mask.dataSize), &maskRead, VLVelxPng::Callbacks()),
              VLVelxPng::Result::Ok);
    EXPECT_EQ(PlaneDifference(&maskRead, d->GetLayerMaskForRead(1)), "");
    EXPECT_EQ(file.pos(), start + qint64(layer.payloadSize)) << "the mask PNG ends the block";
    EXPECT_EQ(file.read(2), QByteArray("\1\0", 2)) << "the meta block follows";

    ASSERT_TRUE(layer.HasTextPixels());
    RasterHeader raster;
    ASSERT_TRUE(file.seek(start + qint64(layer.TextPixelsOffset())));
    ASSERT_TRUE(raster.Read(&file));
    EXPECT_EQ(QPoint(raster.x, raster.y), d->GetLayerRect(1).topLeft());
    ASSERT_TRUE(file.seek(file.pos() + qint64(raster.dataOffset)));
    VLImageRGBA32 pixels;
    ASSERT_EQ(VLVelxPng::Decode(&file, qint64(raster.dataSize), &pixels, VLVelxPng::Callbacks()),
              VLVelxPng::Result::Ok);
    EXPECT_EQ(PlaneDifference(&pixels, d->GetLayerImageForRead(1)), "");

    Trailer trailer;
    ASSERT_TRUE(file.seek(file.size() - TrailerSize));
    ASSERT_TRUE(trailer.Read(&file));
    EXPECT_EQ(trailer.runningSum, header.crc + layer.RunningCRC() + text.RunningCRC() + mask.RunningCRC());
}
