/*
 * Draws one text layer through KTImageHelper and checks the pixels, the place and the
 * announcements that reach the document. The fixture writes text, font, brush, stretch and
 * position into layer 1, and Loaded() hands out a helper bound to that layer. A test then draws,
 * and compares what the helper measured with what the document now holds. Requests pile up in the
 * document until TakeRequests empties them, so a test drains them before the step it wants to
 * measure.
 */
#include "KTImageHelper.h"

#include "DocumentTestSupport.h"

#include <KTTextHelper.h>

#include <QSignalSpy>

namespace {

// A text layer "Hi there" in a 20-pixel font at text position (30, 40).
class KTImageHelperTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument(QSize(400, 300));
        ASSERT_TRUE(document->InsertTextLayer(QStringLiteral("T"), 1));
        QFont font;
        font.setPixelSize(20);
        document->SetLayerText(1, QStringLiteral("Hi there"));
        document->SetLayerFont(1, font);
        document->SetLayerTextBrush(1, QBrush(QColor(200, 10, 10)));
        document->SetHorizontalStretch(1, 100);
        document->SetVerticalStretch(1, 100);
        document->SetTextPosition(1, QPoint(30, 40));
        // Drains whatever the setters above asked for, so that a test's first TakeRequests shows
        // the requests of its own draw.
        TakeRequests(document);
    }
    // Nothing is drawn here: the helper is bound to layer 1 and then given the layer's render mode
    // in a second step. A change made to the layer's text settings calls for a new helper, as the
    // move test does.
    KTImageHelper Loaded()
    {
        KTImageHelper helper;
        helper.InitHelper(document, 1);
        helper.SetRenderMode(document->GetTextRenderMode(1));
        return helper;
    }
    // Returns a copy of the image object, so one taken before a draw can be compared with the
    // layer after it. Layer 1 has to exist, as the pointer is not checked.
    VLImageRGBA32 LayerImage() { return *document->GetLayerImageForRead(1); }

    KTDocumentInterface* document = nullptr;
};

TEST_F(KTImageHelperTest, DrawingPlacesTheTextAtItsPositionAndRecomposesOnce)
{
    KTImageHelper helper = Loaded();
    QSignalSpy data(document, &KTDocumentInterface::LayerDataChanged);
    QTransform applied;
    helper.drawImage(document, 1, QTransform(), applied, false, false, false);
    const QRect base = helper.GetBaseRect();
    EXPECT_EQ(base.topLeft(), QPoint(0, 0));
    EXPECT_GT(base.width(), 40);
    EXPECT_GT(base.height(), 8);
    const QRect layer = document->GetLayerRect(1);
    // The layer begins where the first letter's ink begins, which may be up to two pixels right of
    // the text position. The stored position itself must stay exactly (30, 40).
    EXPECT_GE(layer.left(), 30);
    EXPECT_LE(layer.left(), 32);
    EXPECT_GE(layer.top(), 40);
    EXPECT_EQ(document->GetTextPosition(1), QPoint(30, 40));
    EXPECT_EQ(layer.size(), helper.GetLastImage().Size());
    EXPECT_EQ(TakeRequests(document), QList<QRect>({QRect()}));
    EXPECT_EQ(data.size(), 1);

    // Some pixel is the text's colour, and the image has transparent parts.
    const VLImageRGBA32 image = LayerImage();
    bool red = false, clear = false;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const KTRGBA32i p = image.GetPixel(x, y);
            // Edge pixels are partly covered, so the brush colour is looked for among the fully
            // opaque ones.
            red = red || (p.a() == 255 && p.r() == 200 && p.g() == 10);
            clear = clear || p.a() == 0;
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(clear);

    // Measured: one line, carets along it, the underline at the position.
    EXPECT_EQ(helper.GetLinesCount(), 1);
    // The first point is the text position, the second the point asked about. "Hi there" has 8
    // characters: far right of the line gives the place after the last one, left of the text gives
    // 0.
    EXPECT_EQ(helper.FindSelectedChar(QPoint(30, 40), QPoint(1000, 45)), 8);
    EXPECT_EQ(helper.FindSelectedChar(QPoint(30, 40), QPoint(0, 45)), 0);
    // A second engine with the same text and font measures the underline at the origin; the helper
    // must give the same line moved by (30, 40).
    KTTextHelper engine;
    QFont font;
    font.setPixelSize(20);
    engine.SetText(QStringLiteral("Hi there"));
    engine.SetFont(font);
    EXPECT_EQ(helper.GetUnderLine(QPoint(30, 40)), engine.GetUnderLine(QPoint(0, 0)).translated(30, 40));
}

TEST_F(KTImageHelperTest, PositionOnlyMovesTheLayerAndLeavesEveryPixel)
{
    KTImageHelper helper = Loaded();
    QTransform applied;
    helper.drawImage(document, 1, QTransform(), applied, false, false, false);
    const VLImageRGBA32 before = LayerImage();
    TakeRequests(document);
    document->SetTextPosition(1, QPoint(100, 120));
    QSignalSpy data(document, &KTDocumentInterface::LayerDataChanged);
    KTImageHelper again = Loaded();
    // The sixth argument is the one that differs from the first draw. With it the layer moves
    // without a render: no last image, no request and no data signal.
    again.drawImage(document, 1, QTransform(), applied, false, true, false);
    EXPECT_GE(document->GetLayerRect(1).left(), 100);
    // Shared storage shows that the pixels were not drawn again; equal pixels alone would not.
    EXPECT_TRUE(LayerImage().SharesStorageWith(before));
    EXPECT_TRUE(again.GetLastImage().IsEmpty());
    EXPECT_TRUE(TakeRequests(document).isEmpty());
    EXPECT_EQ(data.size(), 0);
}

TEST_F(KTImageHelperTest, ATransformedTextIsDrawnByItsTransformation)
{
    KTImageHelper plain = Loaded();
    QTransform applied;
    plain.drawImage(document, 1, QTransform(), applied, false, false, false);
    const QSize flat = document->GetLayerRect(1).size();

    // The rotation applies to a point first and the translation second, so (x, y) lands at (200 -
    // y, 50 + x): (40, 8) goes to (192, 90). The text runs downwards to the left of x = 200, with
    // width and height exchanged.
    QMatrix4x4 turn;
    turn.translate(200, 50);
    turn.rotate(90, 0, 0, 1);
    document->SetTextTransformation(1, turn);
    KTImageHelper turned = Loaded();
    turned.drawImage(document, 1, QTransform(), applied, false, false, false);
    EXPECT_EQ(applied, turn.toTransform());
    const QRect layer = document->GetLayerRect(1);
    EXPECT_NEAR(layer.width(), flat.height(), 2);
    EXPECT_NEAR(layer.height(), flat.width(), 2);
    EXPECT_LE(layer.right(), 201);
    EXPECT_GE(layer.left(), 200 - flat.height() - 2);
    EXPECT_EQ(document->GetTextPosition(1), QPoint(30, 40));
}

TEST_F(KTImageHelperTest, ACommandTransformStartsTheLayerAtTheCanvasEdge)
{
    KTImageHelper helper = Loaded();
    QRectF rect, second;
    helper.CreatePathWithDeformation(rect, second);
    QPoint unused;
    // The base rectangle starts at (0, 0) and would move to (-20, 10). The layer starts at x = 0
    // instead, and the 20 columns beyond the canvas edge are missing from its width.
    helper.ImageTextTransformForCommand(QRectF(helper.GetBaseRect()), QTransform::fromTranslate(-20, 10), document, 1,
                                       QPoint(), unused, false);
    const QRect layer = document->GetLayerRect(1);
    EXPECT_EQ(layer.topLeft(), QPoint(0, 10));
    EXPECT_NEAR(layer.width(), helper.GetBaseRect().width() - 20, 2);
}

TEST_F(KTImageHelperTest, EmptyTextHasNoCharacterToFindAndCopiesKeepTheirEngine)
{
    document->SetLayerText(1, QString());
    // On the heap, so that the original can be destroyed while its copy is still in use. A copy
    // that merely pointed at the original's engine would break at the line count below.
    auto* first = new KTImageHelper;
    first->InitHelper(document, 1);
    KTImageHelper copy(*first);
    EXPECT_EQ(first->FindSelectedChar(QPoint(), QPoint(3, 3)), -1);
    delete first;
    EXPECT_EQ(copy.GetLinesCount(), 1);
    KTImageHelper assigned;
    assigned = copy;
    EXPECT_EQ(assigned.FindSelectedChar(QPoint(), QPoint(3, 3)), -1);
}

} // namespace
