/*
 * Checks the channel list that a document hands out through GetChannelModel: four composite rows,
 * the user channels that follow them, and the filter that results from which rows are shown. The
 * tests edit channels through the document and read the outcome from the model, while visibility
 * is set on the model itself. Document channel numbers and model rows differ by four, so document
 * channel 0 is row 4. Whether a row may be hidden depends on what is still visible, so the order
 * of calls within a test matters.
 */
#include "KTChannelModel.h"

#include "DocumentTestSupport.h"
#include "KTDocumentModel.h"
#include "VLLogCapture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QThreadPool>

namespace {

class KTChannelModelTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument(QSize(400, 100));
        channels = document->GetChannelModel();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // null model.
        ASSERT_NE(channels, nullptr);
    }
    // Returns whether the model accepted the change; a refused call leaves the filter as it was.
    bool Show(int row, bool on) { return channels->SetVisible(channels->index(row, 0), on); }
    int Filter() const { return channels->CurrentFilter().GetChannelFilter(); }

    KTDocumentInterface* document = nullptr;
    KTChannelModel* channels = nullptr;
};

TEST_F(KTChannelModelTest, CompositeRowsOfANewDocument)
{
    ASSERT_EQ(channels->rowCount(), 4);
    const QStringList names{"RGB", "Red", "Green", "Blue"};
    for (int row = 0; row < 4; ++row) {
        const QModelIndex at = channels->index(row, 0);
        EXPECT_EQ(channels->GetText(at), names[row]);
        EXPECT_TRUE(channels->IsVisible(at));
        // Shortcuts count from Ctrl+2 at row 0, so row 3 gets Ctrl+5. The text role spells the
        // same keys with spaces around the plus sign.
        EXPECT_EQ(channels->GetShortcut(at), QKeySequence(QStringLiteral("Ctrl+%1").arg(row + 2)));
        EXPECT_EQ(at.data(KTChannelModel::ShortcutTextRole).toString(), QStringLiteral("Ctrl + %1").arg(row + 2));
        EXPECT_EQ(channels->flags(at), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    EXPECT_EQ(Filter(), KTRGBChannelFilter::AllChannels);
    EXPECT_EQ(channels->GetCompositeChannelsCount(), 4);
}

TEST_F(KTChannelModelTest, VisibilitySequenceDrivesTheFilter)
{
    QSignalSpy changed(channels, &KTChannelModel::VisibilityChanged);
    struct Step
    {
        int row;
        bool show;
        bool accepted;
        int filter;
    };
    // Each step starts from the state the one before left. Hiding Red gives 3 and hiding Green too
    // gives 6; Blue is then the last row shown, so hiding it is refused. Red back leaves only
    // Green hidden (2), Green back gives 0 as in a new document, and after Blue is hidden (1),
    // showing row 0 brings all components back.
    for (const Step& s : {Step{0, false, false, 0}, Step{1, false, true, 3}, Step{2, false, true, 6},
                          Step{3, false, false, 6}, Step{1, true, true, 2}, Step{2, true, true, 0},
                          Step{3, false, true, 1}, Step{0, true, true, 0}}) {
        EXPECT_EQ(Show(s.row, s.show), s.accepted) << s.row << s.show;
        EXPECT_EQ(Filter(), s.filter) << s.row << s.show;
    }
    // Six of the eight steps are accepted; the two refused ones add no signal.
    EXPECT_EQ(changed.size(), 6);
    EXPECT_TRUE(channels->IsVisible(channels->index(3, 0)));

    // Ctrl+4 is row 2, which is visible at this point, so the trigger hides Green. Ctrl+9 belongs
    // to no row and leaves the filter alone.
    channels->OnTrigger(QKeySequence("Ctrl+4"));
    EXPECT_FALSE(channels->IsVisible(channels->index(2, 0)));
    EXPECT_EQ(Filter(), KTRGBChannelFilter::RedBlue);
    channels->OnTrigger(QKeySequence("Ctrl+9"));
    EXPECT_EQ(Filter(), KTRGBChannelFilter::RedBlue);
}

TEST_F(KTChannelModelTest, UserChannelsHaveRowsAfterTheCompositeAndTheLastVisibleRowStaysShown)
{
    ASSERT_TRUE(document->InsertChannel(QStringLiteral("Alpha 1"), 0));
    ASSERT_EQ(channels->rowCount(), 5);
    const QModelIndex user = channels->index(4, 0);
    EXPECT_EQ(channels->GetText(user), QStringLiteral("Alpha 1"));
    EXPECT_TRUE(channels->GetShortcut(user).isEmpty());
    EXPECT_EQ(channels->flags(user), Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);

    // A name can be written only through the edit role and only on a user channel; composite names
    // are fixed.
    EXPECT_FALSE(channels->setData(user, QStringLiteral("x"), Qt::DisplayRole));
    EXPECT_FALSE(channels->setData(channels->index(1, 0), QStringLiteral("x"), Qt::EditRole));
    EXPECT_EQ(channels->GetText(channels->index(1, 0)), QStringLiteral("Red"));
    EXPECT_TRUE(channels->setData(user, QStringLiteral("Mask"), Qt::EditRole));
    EXPECT_EQ(channels->GetText(user), QStringLiteral("Mask"));

    // Only the user channel left visible; deleting it shows the composite.
    ASSERT_TRUE(Show(1, false));
    ASSERT_TRUE(Show(2, false));
    // Accepted here although no component remains, because the user row is still visible. Row 0 is
    // no longer counted as visible either, which leaves a count of 1.
    ASSERT_TRUE(Show(3, false));
    EXPECT_EQ(channels->VisibleCount(), 1);
    ASSERT_TRUE(document->DeleteChannel(0));
    EXPECT_EQ(channels->rowCount(), 4);
    EXPECT_EQ(channels->VisibleCount(), 4);
    EXPECT_EQ(Filter(), KTRGBChannelFilter::AllChannels);

    // A copied document's model has the copy's channels.
    ASSERT_TRUE(document->InsertChannel(QStringLiteral("Kept"), 0));
    KTDocumentInterface* copy = KTDocumentFactory::Instance()->Copy(document);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetChannelModel()->rowCount(), 5);
    EXPECT_EQ(copy->GetChannelModel()->index(4, 0).data().toString(), QStringLiteral("Kept"));
}

TEST_F(KTChannelModelTest, ComponentThumbnailsShowOneComponentAsGrey)
{
    ASSERT_TRUE(document->InsertLayerWithImage("L", Filled(400, 100, 0xFF204080u), QPoint(0, 0), 0, 1.0, 1));
    std::atomic<bool> cancelled{false};
    document->RebuildComposition(cancelled);
    KTDocumentModel layers;
    layers.SetDevicePixelRatio(1.0);
    layers.SetDocument(document);
    // Pool jobs may post results to this thread, and handling those may start more jobs, so both
    // are drained in turn several times.
    for (int i = 0; i < 20; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    const quint32 expected[] = {0xFF204080u, 0xFF202020u, 0xFF404040u, 0xFF808080u};
    for (int row = 0; row < 4; ++row) {
        const QVariant decoration = channels->index(row, 0).data(Qt::DecorationRole);
        // Row 0 carries a pixmap and the component rows an image, so the two are unpacked
        // differently before pixels are compared.
        const QImage picture =
            row == 0 ? decoration.value<QPixmap>().toImage().convertToFormat(QImage::Format_ARGB32) : decoration.value<QImage>();
        // The 400 x 100 canvas keeps its 4:1 shape: 128 wide, 32 high.
        EXPECT_EQ(picture.size(), QSize(128, 32)) << row;
        EXPECT_EQ(picture.pixel(10, 10), expected[row]) << row;
    }
    layers.SetDocument(nullptr);
}

TEST_F(KTChannelModelTest, ScriptedChannelEditsSatisfyTheModelChecks)
{
    VLTest::LogCapture log;
    {
        // In warning mode the tester logs broken model rules instead of aborting, so the capture
        // has to be in place before it and is read after it is gone.
        QAbstractItemModelTester tester(channels, QAbstractItemModelTester::FailureReportingMode::Warning);
        ASSERT_TRUE(document->InsertChannel(QStringLiteral("A"), 0));
        // Inserting at 0 pushes A to channel 1 (row 5), which is why the rename uses 1 and the
        // later delete of channel 0 removes B.
        ASSERT_TRUE(document->InsertChannel(QStringLiteral("B"), 0));
        ASSERT_TRUE(document->SetChannelName(1, QStringLiteral("A2")));
        ASSERT_TRUE(Show(5, false));
        ASSERT_TRUE(Show(2, false));
        document->ChannelChangedExternal(0);
        ASSERT_TRUE(document->DeleteChannel(0));
        ASSERT_TRUE(document->SetDocumentSize(QSize(100, 400)));
        EXPECT_EQ(channels->rowCount(), 5);
        EXPECT_EQ(channels->index(4, 0).data().toString(), QStringLiteral("A2"));
    }
    const QStringList problems = log.Reports("qt.modeltest");
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

} // namespace
