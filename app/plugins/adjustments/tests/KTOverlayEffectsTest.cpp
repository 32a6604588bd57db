/*
 * Checks the sign, watermark and colour replacement effects by painting them onto plain images and
 * reading pixels back. The placement tests call the drawing and geometry functions directly, with
 * no plugin set up. The fixture tests go through adjustment sessions: a record is serialised,
 * stored under a session id, and Process reads it from there. The last two tests hand the same
 * records, as blobs, to a style proxy and to a real document, then save, reopen, undo and redo.
 * Expected rectangles are exact, so a change in rounding or alignment shows up as a shifted edge.
 */
#include "AdjustmentsTestSupport.h"
#include "VLTestSupport.h"
#include "KTOverlayEffects.h"

#include <KTBlend.h>
#include <KTStyle.h>
#include <KTStyleChangeModelParamsCommand.h>
#include <KTStyleChangeModelParamsCommandData.h>
#include <KTStyleProxy.h>
#include <KestUndoStack.h>
#include <VLCodecsPlugin.h>
#include <VLInternalIOReader.h>
#include <VLInternalIOWriter.h>
#include <VLUID.h>
#include <VLImageFileManager.h>

#include <QDataStream>
#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <sys/stat.h>

namespace {

// Both colours are fully opaque and differ in each channel. An opaque sign drawn at opacity 100
// must therefore leave exactly kSign behind, and a plain comparison with kBack finds what was
// drawn.
constexpr quint32 kBack = 0xFF102030;
constexpr quint32 kSign = 0xFFE0C0A0;

// Targets keep the tiled default, while most pictures to be drawn are made with tiled false, so
// the drawing code is run across the two layouts.
VLImageRGBA32 Solid(int width, int height, quint32 colour, bool tiled = true)
{
    VLImageRGBA32 image(width, height, tiled);
    image.Fill(KTRGBA32i(colour));
    return image;
}

// The rectangle of pixels that differ from the background; null for none.
QRect Changed(const VLImageRGBA32& image, quint32 background)
{
    // Uniting a null QRect with another gives the other one, so the first differing pixel needs no
    // special case. The result is a bounding box: it does not reveal unchanged pixels inside it.
    QRect area;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (quint32(image.GetPixel(x, y)) != background)
                area |= QRect(x, y, 1, 1);
    return area;
}

// Turns a settings record into the bytes SetSessionData takes, through the record's own stream
// operator.
template <class Record>
QByteArray Bytes(const Record& record)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << record;
    return bytes;
}

} // namespace

// The low bits of the alignment choose the side (1 left, 2 right, 4 centre) and the high ones the
// height (0x20 top, 0x40 bottom, 0x80 middle), as in Qt::Alignment. For 0x42 the right edge is 400
// - 1 - 5 = 394 and the left one 394 - 99 = 295. For 0x84 the left edge is (400 - 100) / 2 = 150.
TEST(KTOverlayPlacementTest, SignLandsByAlignmentInsideMargins)
{
    struct Case
    {
        int alignment;
        // Built from two corner points, both inclusive: 5 to 104 is 100 pixels wide.
        QRect expected;
    } cases[] = {
        {0x21, QRect(QPoint(5, 5), QPoint(104, 54))},
        {0x42, QRect(QPoint(295, 245), QPoint(394, 294))},
        {0x84, QRect(QPoint(150, 125), QPoint(249, 174))},
        // No horizontal or vertical flag: left and top, as the panel shows it.
        {0x00, QRect(QPoint(5, 5), QPoint(104, 54))},
    };
    for (const Case& c : cases) {
        VLImageRGBA32 target = Solid(400, 300, kBack);
        KTSign::DrawSign(target, Solid(100, 50, kSign), QRect(0, 0, 400, 300), c.alignment, {5, 5, 5, 5}, 0, 100);
        EXPECT_EQ(Changed(target, kBack), c.expected) << c.alignment;
        EXPECT_EQ(quint32(target.GetPixel(c.expected.left(), c.expected.top())), kSign);
    }
}

// A sign wider than its area loses the side away from its alignment. With 300 columns in 200, left
// keeps 0 to 199, right keeps 100 to 299, and centre drops 50 on each side and keeps 50 to 249.
// The target always spans the full width.
TEST(KTOverlayPlacementTest, WideSignIsCroppedByAlignment)
{
    struct Case
    {
        int alignment;
        int first;
        int last;
    } cases[] = {{0x21, 0, 199}, {0x22, 100, 299}, {0x24, 50, 249}};
    for (const Case& c : cases) {
        QRect source;
        QRect target;
        ASSERT_TRUE(KTOverlayPlacement::Place(QSize(300, 10), QRect(0, 0, 200, 100), c.alignment, &source, &target));
        EXPECT_EQ(source.left(), c.first);
        EXPECT_EQ(source.right(), c.last);
        EXPECT_EQ(target.left(), 0);
        EXPECT_EQ(target.right(), 199);
    }
    // An empty area has no room for a sign, which Place reports by returning false.
    QRect source;
    QRect target;
    EXPECT_FALSE(KTOverlayPlacement::Place(QSize(300, 10), QRect(), 0x21, &source, &target));
}

// The clip limits what is painted but does not move the sign. Margins count from the image's edge,
// so the sign still starts at x = 5; measured from the clip it would start at 60.
TEST(KTOverlayPlacementTest, ClipComposesOnlyItsPartOfTheSign)
{
    // A sign whose columns differ: the right half of the placement shows the
    // sign's right half.
    VLImageRGBA32 sign(100, 50, false);
    // Red holds the column number, so a pixel read back tells which sign column was drawn there.
    // Target x = 55 must show column 55 - 5 = 50, and x = 104 column 99.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            sign.SetPixel(x, y, KTRGBA32i(x, 0, 0, 255));
    VLImageRGBA32 target = Solid(400, 300, kBack);
    KTSign::DrawSign(target, sign, QRect(QPoint(55, 0), QPoint(399, 299)), 0x21, {5, 5, 5, 5}, 0, 100);
    EXPECT_EQ(Changed(target, kBack), QRect(QPoint(55, 5), QPoint(104, 54)));
    EXPECT_EQ(target.GetPixel(55, 5).r(), 50);
    EXPECT_EQ(target.GetPixel(104, 54).r(), 99);
}

// Settings are given in pixels of the full image, so a preview shrinks them by its width over the
// full width: 400 / 4000 = 0.1. An empty full size means the image is no preview, and the scale is
// 1.
TEST(KTOverlayPlacementTest, PreviewScalesByTheFullWidth)
{
    EXPECT_DOUBLE_EQ(KTOverlayPlacement::Scale(QSize(400, 300), QSize(4000, 3000)), 0.1);
    EXPECT_DOUBLE_EQ(KTOverlayPlacement::Scale(QSize(400, 300), QSize(400, 300)), 1.0);
    EXPECT_DOUBLE_EQ(KTOverlayPlacement::Scale(QSize(400, 300), QSize()), 1.0);
    // The rectangle carries four margins in its edge coordinates and is not an area. It has to be
    // built from two points, since QRect(25, 25, 25, 25) would have right and bottom at 49.
    // Scaling rounds to nearest: 25 * 0.1 = 2.5 becomes 3.
    const KTOverlayPlacement::Margins margins = KTOverlayPlacement::Scaled(QRect(QPoint(25, 25), QPoint(25, 25)), 0.1);
    EXPECT_EQ(margins.left, 3);
    EXPECT_EQ(margins.bottom, 3);
    const VLImageRGBA32 scaled = KTOverlayPlacement::ScaledPicture(Solid(1000, 500, kSign, false), 0.1);
    EXPECT_EQ(scaled.Width(), 100);
    EXPECT_EQ(scaled.Height(), 50);
}

// Cell sizes are whole pixels: 1000 / 3 gives 333, three cells cover 999 columns, and column 999
// keeps the background. The height divides evenly into two cells of 250.
TEST(KTOverlayPlacementTest, WatermarkCellsLeaveTheRemainderOut)
{
    VLImageRGBA32 target = Solid(1000, 500, kBack);
    // Larger than a cell in both directions, so each cell is filled to its edges and the changed
    // area shows the grid itself.
    const VLImageRGBA32 text = Solid(1000, 1000, kSign, false);
    KTWatermark::DrawTiles(target, text, QRect(0, 0, 1000, 500), 0x84, {0, 0, 0, 0}, 0, 100, 3, 2);
    EXPECT_EQ(Changed(target, kBack), QRect(0, 0, 999, 500));
    EXPECT_EQ(quint32(target.GetPixel(999, 10)), kBack);
    EXPECT_EQ(quint32(target.GetPixel(998, 499)), kSign);

    // A count of zero or less in either direction must draw nothing. Zero would otherwise be a
    // divisor of the cell size.
    for (const QPoint counts : {QPoint(0, 1), QPoint(1, 0), QPoint(-3, 2)}) {
        VLImageRGBA32 untouched = Solid(100, 100, kBack);
        KTWatermark::DrawTiles(untouched, text, QRect(0, 0, 100, 100), 0x84, {}, 0, 100, counts.x(), counts.y());
        EXPECT_TRUE(Changed(untouched, kBack).isNull());
    }
}

// The expected size comes from the metrics of the same font, so the test does not depend on which
// fonts are installed. A turn of 90 degrees must exchange width and height exactly.
TEST(KTOverlayPlacementTest, TurnedTextSwapsItsSides)
{
    const QFont font;
    const QString text = QStringLiteral("Watermark text");
    const QRect box = QFontMetrics(font).boundingRect(text);
    const VLImageRGBA32 flat = KTWatermark::RenderText(text, font, Qt::white, 0, QRect(0, 0, 2000, 2000), 1.0);
    const VLImageRGBA32 upright = KTWatermark::RenderText(text, font, Qt::white, 90, QRect(0, 0, 2000, 2000), 1.0);
    EXPECT_EQ(flat.Width(), box.width());
    EXPECT_EQ(flat.Height(), box.height());
    EXPECT_EQ(upright.Width(), box.height());
    EXPECT_EQ(upright.Height(), box.width());
    // The comparison with 0 looks for any pixel that is not fully transparent, so a picture of the
    // right size but without ink fails.
    EXPECT_FALSE(Changed(upright, 0).isNull());
    // Capped at the full image's size.
    EXPECT_EQ(KTWatermark::RenderText(text, font, Qt::white, 0, QRect(0, 0, 10, 5), 1.0).Width(), 10);
    // Empty text gives an image of zero width, not a blank one of the full size.
    EXPECT_EQ(KTWatermark::RenderText(QString(), font, Qt::white, 0, QRect(0, 0, 10, 5), 1.0).Width(), 0);
}

// Adds to the adjustments fixture what reading a sign from disk needs: an image file manager with
// the codecs registered and its pool of readers.
class KTOverlayEffectsTest : public AdjustmentsFixture
{
protected:
    void BeforeInitialize() override
    {
        // The instance must exist before the codecs can register with it, and the codecs are
        // registered before the pool of readers is set up.
        VLImageFileManager::InitInstance();
        ASSERT_TRUE(VLImageFileManager::GetInstance()->Register(&codecs));
        VLImageFileManager::InitReadersPool();
    }
    void TearDown() override
    {
        // The adjustments are torn down while the file manager still exists; then the pool goes
        // before the manager, in reverse of the setup.
        AdjustmentsFixture::TearDown();
        VLImageFileManager::ReleaseReadersPool();
        VLImageFileManager::ReleaseInstance();
    }

    // Stores a sign record under a new session and returns its id for Process. The session stays
    // open, and settings not passed here keep the record's defaults.
    QString SignSession(const QString& file, int alignment = 0x21)
    {
        KTSign* sign = Find<KTSign>();
        const QString session = sign->CreateSession();
        KTSignWidget::Params params;
        params.fileName = file;
        params.alignment = alignment;
        sign->SetSessionData(session, Bytes(params), 1);
        return session;
    }

    // The session blob of a record, as styles and undo data hold it.
    template <class Adjustment, class Record>
    QByteArray Blob(Adjustment* adjustment, const Record& record)
    {
        // The record makes a round trip through a short-lived session, because styles take the
        // form GetSessionBlob returns and not the plain bytes of the record.
        const QString session = adjustment->CreateSession();
        adjustment->SetSessionData(session, Bytes(record), 1);
        const QByteArray blob = adjustment->GetSessionBlob(session);
        adjustment->ReleaseSession(session);
        return blob;
    }

    // The manager is given this object's address. As a member it lives until the fixture is
    // destroyed, which is after TearDown has released the manager.
    VLCodecsPlugin codecs;
    QTemporaryDir folder;
};

// The flags are compared as a whole value, so an effect that gained a further flag would fail here
// too.
TEST_F(KTOverlayEffectsTest, EffectsAreRegisteredAsLayerEffectsOnly)
{
    ASSERT_NE(Find<KTSign>(), nullptr);
    ASSERT_NE(Find<KTWatermark>(), nullptr);
    ASSERT_NE(Find<KTReplaceColor>(), nullptr);
    EXPECT_EQ(Find<KTSign>()->GetFlags(), 4);
    EXPECT_EQ(Find<KTWatermark>()->GetFlags(), 4);
    EXPECT_EQ(Find<KTReplaceColor>()->GetFlags(), 4);
    ASSERT_NE(Find<KTReplaceColor>()->GetAction(), nullptr);
    EXPECT_FALSE(Find<KTReplaceColor>()->GetAction()->isEnabled());
    EXPECT_TRUE(Find<KTReplaceColor>()->GetAction()->shortcut().isEmpty());
    // The fill colour panel has no adjustment object.
    EXPECT_EQ(VLAdjustmentManager::GetInstance()->GetAdjustment(
                  QStringLiteral("{00000000-0000-0000-0000-000000000037}")),
              nullptr);
}

TEST_F(KTOverlayEffectsTest, SignFileIsReadAndComposedOnBothImageKinds)
{
    const QString file = folder.filePath(QStringLiteral("sign.png"));
    QImage picture(100, 50, QImage::Format_ARGB32);
    picture.fill(QColor(kSign));
    ASSERT_TRUE(picture.save(file));
    // The margins are not set, so the expected rectangle also fixes the record's default of 5
    // pixels at the right and bottom.
    const QString session = SignSession(file, 0x42);
    VLImageRGBA32 target = Solid(400, 300, kBack);
    EXPECT_TRUE(Find<KTSign>()->Process(session, &target, QRect(0, 0, 400, 300), QSize()));
    EXPECT_EQ(Changed(target, kBack), QRect(QPoint(295, 245), QPoint(394, 294)));

    QImage flat(400, 300, QImage::Format_ARGB32);
    flat.fill(QColor(kBack));
    EXPECT_TRUE(Find<KTSign>()->Process(session, &flat, QRect(0, 0, 400, 300), QSize()));
    EXPECT_EQ(flat.pixel(394, 294), kSign);
    // One pixel left of the sign, whose columns run from 295 to 394.
    EXPECT_EQ(flat.pixel(294, 294), kBack);

    // A preview of a ten times larger image: a tenth of the sign.
    VLImageRGBA32 preview = Solid(400, 300, kBack);
    Find<KTSign>()->Process(session, &preview, QRect(0, 0, 400, 300), QSize(4000, 3000));
    // At scale 0.1 the sign is 10 by 5 and the margin of 5 becomes 0.5, which rounds to 1. The
    // sign therefore covers x 389 to 398 and y 294 to 298.
    EXPECT_EQ(Changed(preview, kBack), QRect(QPoint(400 - 1 - 10, 300 - 1 - 5), QSize(10, 5)));
}

// Each of these paths could hang or fail a simple reader: opening a pipe without a writer blocks,
// and /dev/zero never ends. Process must come back soon and leave the target as it was.
TEST_F(KTOverlayEffectsTest, SignFromAPipeADeviceOrADamagedFileDrawsNothingAtOnce)
{
    const QString pipe = folder.filePath(QStringLiteral("sign.png.fifo"));
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const QString damaged = folder.filePath(QStringLiteral("damaged.png"));
    {
        // The inner scope closes the file, so its bytes are on disk before the sign is read. They
        // begin with a valid PNG signature, which gets the file past a check of the first bytes
        // alone.
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("\x89PNG\r\n\x1a\n garbage that is no picture");
    }
    const QString huge = folder.filePath(QStringLiteral("huge.png"));
    // A well-formed picture that is tiny on disk but 40000 pixels wide. It is expected to draw
    // nothing, like the unreadable files.
    QImage wide(40000, 1, QImage::Format_ARGB32);
    wide.fill(QColor(kSign));
    ASSERT_TRUE(wide.save(huge));
    for (const QString& file : {pipe, QStringLiteral("/dev/zero"), damaged, folder.filePath(QStringLiteral("none.png")),
                                huge, QString()}) {
        const QString session = SignSession(file);
        VLImageRGBA32 target = Solid(200, 100, kBack);
        // On a pool thread: a blocked read fails the wait instead of the run.
        QSemaphore done;
        QThreadPool::globalInstance()->start([&] {
            Find<KTSign>()->Process(session, &target, QRect(0, 0, 200, 100), QSize());
            done.release();
        });
        // The semaphore is released after Process has returned, so once it is acquired the worker
        // no longer writes to the target and the pixels can be compared.
        ASSERT_TRUE(done.tryAcquire(1, VLTest::Scaled(20000))) << qPrintable(file);
        EXPECT_TRUE(Changed(target, kBack).isNull()) << qPrintable(file);
    }
}

TEST_F(KTOverlayEffectsTest, WatermarkDrawsTheDefaultTextInEveryCell)
{
    KTWatermark* watermark = Find<KTWatermark>();
    const QString session = watermark->CreateSession();
    // The text and colour stay at their defaults; the record must draw visible ink on black
    // without further settings.
    KTWatermarkWidget::Params params;
    params.horizontalCount = 2;
    params.verticalCount = 2;
    params.margins = QRect();
    watermark->SetSessionData(session, Bytes(params), 1);
    VLImageRGBA32 target = Solid(400, 200, 0xFF000000);
    EXPECT_TRUE(watermark->Process(session, &target, QRect(0, 0, 400, 200), QSize()));
    for (const QRect cell : {QRect(0, 0, 200, 100), QRect(200, 0, 200, 100), QRect(0, 100, 200, 100),
                             QRect(200, 100, 200, 100)}) {
        // Each cell is copied into an image of its own, so the ink's box comes out in cell
        // coordinates and one expected centre, (100, 50), serves all four. The tolerance of 6
        // allows for glyphs that do not fill their text box evenly.
        VLImageRGBA32 part(cell.width(), cell.height(), false);
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                part.SetPixel(x, y, target.GetPixel(cell.x() + x, cell.y() + y));
        const QRect inked = Changed(part, 0xFF000000);
        ASSERT_FALSE(inked.isNull());
        EXPECT_NEAR(inked.center().x(), 100, 6);
        EXPECT_NEAR(inked.center().y(), 50, 6);
    }
}

TEST_F(KTOverlayEffectsTest, ReplaceColorFillsFromTheCorner)
{
    KTReplaceColor* replace = Find<KTReplaceColor>();
    const QString session = replace->CreateSession();
    KTReplaceColorWidget::Params params;
    params.positionType = KTReplaceColorWidget::RightBottom;
    params.tolerance = 16;
    // The colour's own alpha of 7 must have no effect. The strength comes from the opacity
    // setting: 255 * 50 / 100, cut to 127.
    params.color = QColor(10, 20, 30, 7);
    params.opacity = 50;
    replace->SetSessionData(session, Bytes(params), 1);

    // A bar splits the image: the fill from (199, 99) stays on its right,
    // tolerance 16 takes the near colour, whatever the clip.
    VLImageRGBA32 image = Solid(200, 100, 0xFF808080);
    // Black at column 100 is 128 steps from the grey, far beyond the tolerance, and stops the
    // fill. Column 150 is 0x8A - 0x80 = 10 steps away, so the fill passes through it and reaches
    // column 101.
    for (int y = 0; y < 100; ++y) {
        image.SetPixel(100, y, KTRGBA32i(0xFF000000));
        image.SetPixel(150, y, KTRGBA32i(0xFF8A8A8A));
    }
    EXPECT_TRUE(replace->Process(session, &image, QRect(0, 0, 10, 10), QSize(1000, 1000)));
    // The fill pixel (alpha 127 for opacity 50) is laid over the grey: the
    // replaced area stays opaque, half way to the colour.
    const KTRGBA32i fill(0x7F0A141E);
    const quint32 overGrey = KTBlend::Detail::Over(fill, 127, KTRGBA32i(0xFF808080)).value;
    EXPECT_EQ(overGrey >> 24, 0xFFu);
    // Worked for red: (10 * 127 + 128 * 128) / 255 = 69, which is 0x45. Green and blue give 74 and
    // 79 in the same way.
    EXPECT_EQ(overGrey & 0xFFFFFF, 0x454A4Fu);
    EXPECT_EQ(quint32(image.GetPixel(199, 99)), overGrey);
    // The near colour is blended over its own grey, not replaced by the neighbours' result.
    EXPECT_EQ(quint32(image.GetPixel(150, 0)), KTBlend::Detail::Over(fill, 127, KTRGBA32i(0xFF8A8A8A)).value);
    EXPECT_EQ(quint32(image.GetPixel(101, 50)), overGrey);
    EXPECT_EQ(quint32(image.GetPixel(100, 50)), 0xFF000000u);
    EXPECT_EQ(quint32(image.GetPixel(0, 0)), 0xFF808080u);

    QImage flat(200, 100, QImage::Format_ARGB32);
    flat.fill(QColor(0xFF808080));
    EXPECT_TRUE(replace->Process(session, &flat, QRect(), QSize()));
    EXPECT_EQ(flat.format(), QImage::Format_ARGB32);
    // This image has one colour, so the fill from the bottom right corner reaches the opposite
    // corner. The null clip does not hold it back.
    EXPECT_EQ(flat.pixel(0, 0), overGrey);

    // At opacity 0 nothing changes, and Process says so.
    params.opacity = 0;
    replace->SetSessionData(session, Bytes(params), 1);
    VLImageRGBA32 untouched = Solid(200, 100, 0xFF808080);
    EXPECT_FALSE(replace->Process(session, &untouched, QRect(), QSize()));
    EXPECT_EQ(Changed(untouched, 0xFF808080), QRect());
}

// Through the document's effect proxy, as a layer composes: the sign and the
// watermark draw, and both records survive the style the document stores.
TEST_F(KTOverlayEffectsTest, EffectsComposeThroughTheStyleProxyAndKeepTheirRecords)
{
    const QString file = folder.filePath(QStringLiteral("sign.png"));
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(QColor(kSign));
    ASSERT_TRUE(picture.save(file));
    KTSignWidget::Params sign;
    sign.fileName = file;
    sign.alignment = 0x42;
    sign.margins = QRect();
    KTWatermarkWidget::Params watermark;
    watermark.text = QStringLiteral("Proof");
    watermark.color = Qt::black;

    KTStyleProxy proxy;
    // Effects take rows in the order they are added: the watermark is row 0 and the sign row 1.
    // They start with empty data, and each session is started before its record is set.
    ASSERT_TRUE(proxy.AddEffect(VLUID::ADJ_WATERMARK, QByteArray(), true));
    ASSERT_TRUE(proxy.AddEffect(VLUID::ADJ_SIGN, QByteArray(), true));
    proxy.StartSession(proxy.index(0, 0));
    proxy.StartSession(proxy.index(1, 0));
    ASSERT_TRUE(proxy.SetSessionData(proxy.index(0, 0), Blob(Find<KTWatermark>(), watermark)));
    ASSERT_TRUE(proxy.SetSessionData(proxy.index(1, 0), Blob(Find<KTSign>(), sign)));

    VLImageRGBA32 image = Solid(300, 200, 0xFFFFFFFF);
    proxy.ProcessImage(image, QSize(300, 200), QRect(0, 0, 300, 200));
    EXPECT_EQ(quint32(image.GetPixel(299, 199)), kSign);
    // The sign covers x 260 to 299 and y 180 to 199, so this pixel lies just outside its top left
    // corner.
    EXPECT_EQ(quint32(image.GetPixel(259, 179)), 0xFFFFFFFFu);
    EXPECT_FALSE(Changed(image, 0xFFFFFFFF).isNull());
    QRect inked;
    // Stopping at row 170 keeps the sign out of the box, as it begins at row 180. What remains is
    // watermark ink, centred on 300 / 2 = 150.
    for (int y = 0; y < 170; ++y)
        for (int x = 0; x < 300; ++x)
            if (quint32(image.GetPixel(x, y)) != 0xFFFFFFFFu)
                inked |= QRect(x, y, 1, 1);
    ASSERT_FALSE(inked.isNull());
    EXPECT_NEAR(inked.center().x(), 150, 6);

    KTStyle stored;
    proxy.SaveToStyle(stored);
    // The proxy is built on a pointer to the style, which is declared first and so outlives it.
    KTStyleProxy reopened(&stored);
    ASSERT_EQ(reopened.rowCount(), 2);
    EXPECT_EQ(reopened.GetEffectUID(reopened.index(1, 0)), VLUID::ADJ_SIGN);
    reopened.StartSession(reopened.index(0, 0));
    reopened.StartSession(reopened.index(1, 0));
    VLImageRGBA32 again = Solid(300, 200, 0xFFFFFFFF);
    reopened.ProcessImage(again, QSize(300, 200), QRect(0, 0, 300, 200));
    EXPECT_TRUE(Changed(again, 0xFFFFFFFF) == Changed(image, 0xFFFFFFFF));
    EXPECT_EQ(quint32(again.GetPixel(299, 199)), kSign);
}

// A user's road: a photo styled with Color Replacement, Watermark and Sign
// composes in a real document, keeps all three records and its look through
// a velx save and reopen, and an edit of an effect's settings under undo
// comes and goes with undo and redo.
TEST_F(KTOverlayEffectsTest, StyledDocumentSurvivesVelxAndUndoesAnEffectEdit)
{
    const QString file = folder.filePath(QStringLiteral("mark.png"));
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(QColor(kSign));
    ASSERT_TRUE(picture.save(file));
    KTSignWidget::Params sign;
    sign.fileName = file;
    sign.alignment = 0x42;
    sign.margins = QRect();
    KTWatermarkWidget::Params watermark;
    watermark.text = QStringLiteral("Proof");
    watermark.color = Qt::black;
    KTReplaceColorWidget::Params replace;
    replace.color = QColor(200, 0, 0);
    replace.opacity = 50;

    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    ASSERT_NE(document, nullptr);
    document->StopBlending();
    ASSERT_TRUE(document->SetDocumentSize(QSize(300, 200)));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Photo"), Solid(300, 200, 0xFF808080), QPoint(), 0,
                                               1.0, 1));
    KTStyleProxy* style = document->GetStyleProxy();
    // The order matters twice. The fill runs first, on a photo of one colour, and the text and
    // sign are drawn over its result. The list index is also the row number that the checks after
    // reopening rely on.
    const QList<QPair<QString, QByteArray>> effects = {
        {VLUID::ADJ_COLOR_REPLACEMENT, Blob(Find<KTReplaceColor>(), replace)},
        {VLUID::ADJ_WATERMARK, Blob(Find<KTWatermark>(), watermark)},
        {VLUID::ADJ_SIGN, Blob(Find<KTSign>(), sign)},
    };
    for (const auto& effect : effects)
        ASSERT_TRUE(style->AddEffect(effect.first, effect.second, true));

    // Rebuilds the composition in this call before reading it, so each look reflects the settings
    // at that moment. The flag stays false, so the rebuild is not cancelled.
    const auto styled = [](KTDocumentInterface* doc) {
        std::atomic<bool> cancelled {false};
        doc->RebuildComposition(cancelled);
        return doc->GetStyledComposition();
    };
    const VLImageRGBA32 look = styled(document);
    // Opacity 50 gives alpha 127 (0x7F) and red 200 is 0xC8. This is the colour of the whole photo
    // after the fill, and so the background for finding the other two effects.
    const quint32 tinted = KTBlend::Detail::Over(KTRGBA32i(0x7FC80000), 127, KTRGBA32i(0xFF808080)).value;
    EXPECT_EQ(quint32(look.GetPixel(0, 0)), tinted) << "the fill is laid over the photo";
    EXPECT_EQ(quint32(look.GetPixel(299, 199)), kSign);
    EXPECT_FALSE(Changed(look, tinted).isNull());
    int inked = 0;
    for (int y = 0; y < 170; ++y)
        for (int x = 0; x < 300; ++x)
            inked += quint32(look.GetPixel(x, y)) != tinted;
    EXPECT_GT(inked, 20) << "the watermark's text";

    VLInternalIOWriter writer;
    const QString velx = folder.filePath(QStringLiteral("styled.velx"));
    writer.WriteDocument(document, velx, false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    VLInternalIOReader reader;
    KTDocumentInterface* reopened = reader.ReadDocument(velx, false, nullptr);
    ASSERT_NE(reopened, nullptr);
    reopened->StopBlending();
    KTStyleProxy* again = reopened->GetStyleProxy();
    ASSERT_EQ(again->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(again->GetEffectUID(again->index(row, 0)), effects[row].first);
        // The records must return byte for byte. A matching look alone would not show the loss of
        // a setting that happens to have no visible effect here.
        EXPECT_EQ(again->GetSessionData(again->index(row, 0)), effects[row].second);
        EXPECT_TRUE(again->IsEnabled(again->index(row, 0)));
    }
    EXPECT_TRUE(styled(reopened) == look);

    // The style panel's road for a settings edit: every row recorded before,
    // the command pushed delayed, the edit, the commit.
    KestUndoStack history;
    history.SetDocument(reopened);
    history.SetInitialMeta(QStringLiteral("Open"), QString());
    auto* data = new KTStyleChangeModelParamsCommandData;
    // The old state of all three rows is recorded in row order and before the edit; recorded
    // later, row 0 would already hold the new colour and undo would restore that.
    for (int row = 0; row < 3; ++row)
        data->AddUndoEffect(again->GetSessionData(again->index(row, 0)), again->IsEnabled(again->index(row, 0)));
    auto* command = new KTStyleChangeModelParamsCommand(reopened);
    command->SetCommandData(data);
    // The command is pushed before the new settings exist, and commit closes the step after the
    // edit. Redo must still bring the edit back.
    history.pushDelayed(command);
    replace.color = QColor(0, 0, 200);
    replace.opacity = 100;
    ASSERT_TRUE(again->SetSessionData(again->index(0, 0), Blob(Find<KTReplaceColor>(), replace)));
    history.commit();
    const VLImageRGBA32 edited = styled(reopened);
    // Opacity 100 makes the fill opaque, so no grey shows through: blue 200 is 0xC8.
    EXPECT_EQ(quint32(edited.GetPixel(0, 0)), 0xFF0000C8u);

    history.undo();
    // Undo has to restore the stored record as well as the picture, so both are compared with the
    // state from before the save.
    EXPECT_EQ(again->GetSessionData(again->index(0, 0)), effects[0].second);
    EXPECT_TRUE(styled(reopened) == look);
    history.redo();
    EXPECT_TRUE(styled(reopened) == edited);
}
