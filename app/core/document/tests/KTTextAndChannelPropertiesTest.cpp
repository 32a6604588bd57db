// Text layer properties (stored and read back, every accepted call
// announced) and user channel names, offsets and thumbnails.

#include "DocumentTestSupport.h"

#include <QSignalSpy>

namespace {

// Exercises a document's text-layer setters and channel calls by writing a value, reading it back
// and counting the signals sent on the way. The fixture puts a text layer at index 1 and a plain
// layer at index 2 of a new document, so a test can make the same call on both and see the plain
// one refuse it. Signal spies count from their creation, so where each one is built decides which
// calls it sees.
class KTTextPropertiesTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument();
        ASSERT_TRUE(document->InsertTextLayer("T", 1));
        ASSERT_TRUE(document->InsertLayer("R", 2));
    }
    KTDocumentInterface* document = nullptr;
};

TEST_F(KTTextPropertiesTest, SettersStoreAndAnnounceEveryCallOnTextLayersOnly)
{
    QSignalSpy text(document, &KTDocumentInterface::LayerTextChanged);
    QSignalSpy data(document, &KTDocumentInterface::LayerDataChanged);
    QSignalSpy deformation(document, &KTDocumentInterface::LayerTextDeformationChanged);
    document->SetLayerText(1, "Hello");
    document->SetLayerText(1, "Hello"); // the same text, announced again
    EXPECT_EQ(text.size(), 2);
    EXPECT_EQ(document->GetLayerText(1), QStringLiteral("Hello"));

    document->SetLineSpacing(1, 5);
    document->SetLineSpacing(0, 5);
    document->SetLineSpacing(2, 5);
    document->SetHorizontalStretch(1, 90);
    // The two are line spacing and stretch on layer 1; the calls on layers 0 and 2 add nothing.
    EXPECT_EQ(data.size(), 2);
    EXPECT_EQ(document->GetLineSpacing(1), 5);
    EXPECT_EQ(document->GetLineSpacing(2), 0);
    EXPECT_EQ(document->GetHorizontalStretch(1), 90);

    document->SetLetterSpacing(1, 3);
    EXPECT_EQ(document->GetLetterSpacing(1), 3);
    QFont font;
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2.7);
    document->SetLayerFont(1, font);
    // The font replaces the spacing of 3 set above, and its 2.7 is cut to 2, where rounding would
    // give 3.
    EXPECT_EQ(document->GetLetterSpacing(1), 2);

    document->SetDeformationBend(1, 0.5);
    QMatrix4x4 matrix;
    matrix.rotate(30, 0, 0, 1);
    document->SetTextTransformation(1, matrix);
    EXPECT_EQ(deformation.size(), 2);
    EXPECT_DOUBLE_EQ(document->GetDeformationBend(1), 0.5);
    EXPECT_EQ(document->GetTextTransformation(1), matrix);
    // A default QMatrix4x4 is the identity, which is what a layer without text reports.
    EXPECT_EQ(document->GetTextTransformation(2), QMatrix4x4());

    // A fresh spy starts at zero, leaving out the spacing and stretch signals above.
    QSignalSpy any(document, &KTDocumentInterface::LayerDataChanged);
    document->SetTextPosition(1, QPoint(3, 4)); // no signal
    EXPECT_EQ(any.size(), 0);
    EXPECT_EQ(document->GetTextPosition(1), QPoint(3, 4));
    document->SetTextArea(1, QRect(10, 20, 300, 40));
    // Only the size is kept: the origin (10, 20) reads back as (0, 0).
    EXPECT_EQ(document->GetTextArea(1), QRect(0, 0, 300, 40));
    document->SetTextRenderMode(1, 2);
    EXPECT_EQ(any.size(), 2); // both through the external change hook
    EXPECT_EQ(document->GetTextRenderMode(1), 2);
}

TEST_F(KTTextPropertiesTest, ParagraphSettersGrowTheListUpToTheTextsParagraphsAndSkipOtherIndexes)
{
    document->SetLayerText(1, QStringLiteral("one\ntwo\nthree\nfour\nfive"));
    // Starts with two records for five paragraphs, so the growth to five shows.
    document->SetParagraphParams(1, {TextParagraphParams(), TextParagraphParams()});
    QSignalSpy data(document, &KTDocumentInterface::LayerDataChanged);
    // Past the five paragraphs the text has: skipped, nothing is padded.
    document->SetLeftIndent(1, {4, 5, 1 << 30}, 7);
    QList<TextParagraphParams> params = document->GetParagraphParams(1);
    ASSERT_EQ(params.size(), 5);
    EXPECT_EQ(params[4].leftIndent, 7);
    // Only the indent was set, so the 1 comes from the record the list was padded with.
    EXPECT_EQ(params[4].alignment, 1);
    EXPECT_EQ(params[3], TextParagraphParams());

    document->SetParagraphAlignment(1, {-1, 0}, 3);
    params = document->GetParagraphParams(1);
    EXPECT_EQ(params[0].alignment, 3);
    // Index -1 is skipped while 0 in the same list is still applied.
    EXPECT_EQ(params.size(), 5);

    TextParagraphParams record;
    record.spaceAfter = 9;
    record.flag = false;
    document->SetSelectedParagraphParams(1, {1}, record);
    EXPECT_EQ(document->GetParagraphParams(1)[1], record);
    document->SetSpaceBeforeParagraph(1, {}, 1); // an empty list still announces
    // One signal per call, however many indexes it names: indent, alignment, whole record and the
    // empty list.
    EXPECT_EQ(data.size(), 4);
    document->SetSpaceBeforeParagraph(2, {0}, 1);
    EXPECT_EQ(data.size(), 4);
    EXPECT_TRUE(document->GetParagraphParams(2).isEmpty());
}

TEST_F(KTTextPropertiesTest, ChannelsAreRenamedMovedAndThumbnailedByTheirAlpha)
{
    document->SetDocumentSize(QSize(400, 400));
    EXPECT_EQ(document->GetChannelName(0), QString());
    EXPECT_FALSE(document->SetChannelName(0, "x"));
    ASSERT_TRUE(document->AddChannel("Alpha 1", Filled(400, 400, 0xFF000000)));
    QSignalSpy renamed(document, &KTDocumentInterface::ChannelNameChanged);
    EXPECT_TRUE(document->SetChannelName(0, "Alpha 1")); // unchanged, still announced
    EXPECT_TRUE(document->SetChannelName(0, "Sky"));
    EXPECT_EQ(renamed.size(), 2);
    EXPECT_EQ(document->GetChannelName(0), QStringLiteral("Sky"));

    document->SetChannelPosition(0, QPoint(80, 0));
    // The offset moves the rectangle without clipping it, so it ends 80 pixels past the canvas.
    EXPECT_EQ(document->GetChannelRect(0), QRect(80, 0, 400, 400));
    const QImage thumbnail = document->GetChannelThumbnail(0, QSize(100, 50));
    ASSERT_EQ(thumbnail.size(), QSize(100, 50));
    // s = 0.125: the canvas fills 50 x 50, the channel starts 10 pixels in.
    EXPECT_EQ(qGray(thumbnail.pixel(5, 25)), 0);
    // The channel's pixels are black with alpha 255, so white here proves that alpha is drawn, not
    // colour.
    EXPECT_EQ(qGray(thumbnail.pixel(20, 25)), 255);
    // Column 75 lies right of the 50 pixel wide canvas.
    EXPECT_EQ(qGray(thumbnail.pixel(75, 25)), 0);
    EXPECT_TRUE(document->GetChannelThumbnail(3, QSize(10, 10)).isNull());
}

} // namespace
