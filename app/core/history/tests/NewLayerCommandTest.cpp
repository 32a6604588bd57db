// New layers of every kind from their records under undo: the layers they
// make equal layers made directly, composite included, through undo files;
// the first-redo flag, the delayed push of the text tool, the panel's
// selection and the document state.
#include "KestLayerFixture.h"

#include "KestCommandSupport.h"
#include "KestDocumentSnapshot.h"
#include "NewAdjustmentLayerData.h"
#include "NewGradientFillLayerData.h"
#include "NewGroupLayerData.h"
#include "NewInnerShadowLayerCommand.h"
#include "NewLayerCommand.h"
#include "NewRasterLayerData.h"
#include "NewSolidColorFillLayerData.h"
#include "NewTextLayerCommand.h"
#include "NewTextLayerData.h"

#include <QMatrix4x4>

namespace {

class NewLayerTest : public KestLayerFixture
{
protected:
    void Create(NewLayerData* record, bool firstRedo = true)
    {
        Push(new NewLayerCommand(model.get(), selection.get(), firstRedo), record);
    }

    static void Base(NewLayerData& record, const QString& name, unsigned int index, double opacity = 1.0,
                     unsigned int blend = 0, const QColor& label = Qt::transparent, unsigned int group = 0)
    {
        record.SetName(name);
        record.SetLayerID(index);
        record.SetOpacity(opacity);
        record.SetBlendMode(blend);
        record.NewLayerData::SetColor(label);
        record.SetGroup(group);
    }

    static NewRasterLayerData* Raster(const QString& name, unsigned int index, const VLImageRGBA32& image,
                                      const QPoint& position)
    {
        auto* raster = new NewRasterLayerData;
        Base(*raster, name, index);
        raster->SetRaster(image);
        raster->SetRasterPos(position);
        return raster;
    }

    // The records of the layers BuildEveryKind makes, bottom to top, each
    // created at index 1.
    std::vector<NewLayerData*> EveryKindRecords()
    {
        std::vector<NewLayerData*> records;
        records.push_back(Raster(QStringLiteral("Background"), 1, PatternImage(240, 160, 1, false), QPoint(0, 0)));

        auto* group = new NewGroupLayerData;
        Base(*group, QStringLiteral("Group"), 1, 0.9, KTDocumentInterface::PassThroughBlendMode, Qt::blue);
        group->SetCollapsedState(true);
        auto* solid = new NewSolidColorFillLayerData;
        Base(*solid, QStringLiteral("Solid"), 2, 0.5, 0, Qt::blue, 1);
        solid->SetColor(QColor(20, 90, 200, 180));
        group->AppendLayerData(solid);
        auto* gradient = new NewGradientFillLayerData;
        Base(*gradient, QStringLiteral("Gradient"), 3, 1.0, 3, Qt::blue, 1);
        gradient->SetBaseLine(QLineF(10.5, 20, 200, 140.25));
        gradient->SetAdditionalValue(7);
        gradient->SetGradientStops({{0.0, QColor(0, 0, 0, 0)}, {0.4, QColor(250, 10, 10, 200)}, {1.0, Qt::white}});
        gradient->SetGradientStyle(1);
        gradient->SetGradientAngle(30);
        gradient->SetGradientScale(80);
        gradient->SetGradientReverse(1);
        gradient->SetGradientDrawOutside(1);
        gradient->SetMaskCreated(true);
        gradient->SetMaskEnabled(true);
        gradient->SetMaskType(true);
        gradient->SetMask(RampMask(120, 90));
        gradient->SetMaskPos(QPoint(30, 20));
        group->AppendLayerData(gradient);
        records.push_back(group);

        auto* tone = new NewAdjustmentLayerData;
        Base(*tone, QStringLiteral("Tone"), 1, 0.75);
        tone->SetAdjustmentID(adjustment.GetID());
        const QString session = adjustment.CreateSession();
        adjustment.SetParameter(session, KestTestAdjustment::Level, 40);
        adjustment.SetParameter(session, KestTestAdjustment::Swap, true);
        tone->SetParams(adjustment.GetSessionBlob(session));
        adjustment.ReleaseSession(session);
        tone->SetMaskCreated(true);
        tone->SetMaskEnabled(true);
        tone->SetMaskType(true);
        tone->SetMask(RampMask(240, 160));
        records.push_back(tone);

        auto* text = new NewTextLayerData;
        Base(*text, QStringLiteral("Title"), 1, 1.0, 0, Qt::green);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(26);
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        text->SetFont(font);
        text->SetText(QStringLiteral("Velmora\nsecond line"));
        text->SetBrush(QBrush(QColor(230, 40, 90, 220)));
        text->SetLineSpacing(3);
        text->SetHorizontalStretch(120);
        text->SetVerticalStretch(90);
        TextParagraphParams centred;
        centred.alignment = 2;
        centred.leftIndent = 4;
        centred.spaceAfter = 6;
        text->SetParagraphParams({centred, TextParagraphParams()});
        text->SetTextArea(QRect(0, 0, 200, 90));
        text->SetPosition(QPoint(12, 40));
        text->SetRenderMode(1);
        text->SetStyle(2);
        text->SetBend(0.25);
        text->SetHDistortion(-0.1);
        QMatrix4x4 turn;
        turn.translate(20, 30);
        turn.rotate(10, 0, 0, 1);
        text->SetTransformation(turn);
        records.push_back(text);

        auto* photo = Raster(QStringLiteral("Photo"), 1, PatternImage(150, 100, 2, false), QPoint(20, 30));
        photo->SetBlendMode(3);
        photo->SetOpacity(0.8);
        photo->SetMaskCreated(true);
        photo->SetMaskEnabled(false);
        photo->SetMaskLinked(true);
        photo->SetMaskType(false);
        photo->SetMask(RampMask(80, 60));
        photo->SetMaskPos(QPoint(40, 50));
        photo->SetLocks(KTDocumentInterface::FlagLockTransparentPixels | KTDocumentInterface::FlagLockPosition);
        records.push_back(photo);

        auto* clip = Raster(QStringLiteral("Clip"), 1, PatternImage(60, 60, 3, false), QPoint(50, 40));
        clip->NewLayerData::SetColor(Qt::red);
        clip->SetClippingMaskCreated(true);
        records.push_back(clip);
        return records;
    }
};

} // namespace

// Layers of every kind made from records equal the same layers made
// directly, composite included; undo removes each again and redo makes it
// again from the record read back from its undo file.
TEST_F(NewLayerTest, EveryKindEqualsTheSameLayerMadeDirectly)
{
    BuildEveryKind();
    document->SetLayerVisible(7, true); // records carry no visibility
    const KestDocumentSnapshot made = KestDocumentSnapshot::Take(document);
    const VLImageRGBA32 composite = document->GetFlattenedImage();
    while (document->GetLayerCount() > 1)
        ASSERT_TRUE(document->DeleteLayer(1));
    const KestDocumentSnapshot empty = KestDocumentSnapshot::Take(document);

    for (NewLayerData* record : EveryKindRecords())
        Create(record);
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(made), "");
    EXPECT_TRUE(document->GetFlattenedImage() == composite);
    EXPECT_EQ(document->GetDocumentState(), 6);
    EXPECT_EQ(SelectedRows(), QList<int>({0})) << "the row of the layer made last";

    for (int i = 0; i < 6; ++i) {
        Flush();
        stack->undo();
    }
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(empty), "");
    EXPECT_EQ(document->GetDocumentState(), 0);
    for (int i = 0; i < 6; ++i) {
        Flush();
        stack->redo();
    }
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(made), "");
    EXPECT_TRUE(document->GetFlattenedImage() == composite);
}

// A group inside a group: the member group takes its place in the outer
// group, and its members in it; undo removes all of them at once.
TEST_F(NewLayerTest, ANestedGroupKeepsItsPlace)
{
    ASSERT_TRUE(document->InsertLayer(QStringLiteral("Below"), 1));
    auto* outer = new NewGroupLayerData;
    Base(*outer, QStringLiteral("Outer"), 1);
    auto* inner = new NewGroupLayerData;
    Base(*inner, QStringLiteral("Inner"), 2, 1.0, 0, Qt::transparent, 1);
    inner->SetLocks(KTDocumentInterface::FlagLockAll);
    outer->AppendLayerData(inner);
    auto* leaf = Raster(QStringLiteral("Leaf"), 3, PatternImage(20, 20, 1), QPoint(1, 2));
    leaf->SetGroup(2);
    outer->AppendLayerData(leaf);
    outer->AppendLayerData(Raster(QStringLiteral("Sibling"), 4, PatternImage(20, 20, 2), QPoint(3, 4)));
    static_cast<NewRasterLayerData*>(outer->GetLayersData().last())->SetGroup(1);
    Create(outer);

    ASSERT_EQ(document->GetLayerCount(), 6u);
    EXPECT_EQ(document->GetLayerGroup(2), 1u);
    EXPECT_EQ(document->GetLayerGroup(3), 2u);
    EXPECT_EQ(document->GetLayerGroup(4), 1u);
    EXPECT_EQ(document->GetGroupLayerCount(1), 3u);
    EXPECT_EQ(document->GetLayerLocks(2), unsigned(KTDocumentInterface::FlagLockAll));
    Flush();
    stack->undo();
    ASSERT_EQ(document->GetLayerCount(), 2u);
    EXPECT_EQ(document->GetLayerName(1), QStringLiteral("Below"));
}

// A layer the caller made itself: the first redo leaves it alone and counts
// the push once; undo deletes it and the next redo makes it from the
// record. Without an accepted record nothing is made or deleted.
TEST_F(NewLayerTest, TheFirstRedoOnlyRecordsALayerMadeByTheCaller)
{
    ASSERT_TRUE(
        document->InsertLayerWithImage(QStringLiteral("Made"), PatternImage(30, 30, 1), QPoint(5, 5), 0, 1.0, 1));
    const KestDocumentSnapshot made = KestDocumentSnapshot::Take(document);
    Create(Raster(QStringLiteral("Made"), 1, PatternImage(30, 30, 1), QPoint(5, 5)), false);
    EXPECT_EQ(document->GetLayerCount(), 2u);
    EXPECT_EQ(document->GetDocumentState(), 1);
    Flush();
    stack->undo();
    EXPECT_EQ(document->GetLayerCount(), 1u);
    EXPECT_EQ(document->GetDocumentState(), 0);
    Flush();
    stack->redo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(made), "");
    EXPECT_EQ(document->GetDocumentState(), 1);

    Create(new NewLayerData);
    EXPECT_EQ(document->GetLayerCount(), 2u);
    stack->undo();
    EXPECT_EQ(document->GetLayerCount(), 2u);
}

// The text tool's push: delayed, committed at once; the command reads the
// finished layer back and names it after its first line.
TEST_F(NewLayerTest, ATextLayerIsNamedAfterItsFirstLine)
{
    struct Case
    {
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {"Twelve chars", "Twelve ..."},
        {"Ten chars!", "Ten chars!"},
        {"short\nsecond line", "short"},
        {"\nafter a break", "Layer 1"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(document->InsertTextLayer(QStringLiteral("Layer 1"), 1));
        document->SetLayerText(1, QString::fromUtf8(c.text));
        document->SetHorizontalStretch(1, 100);
        document->SetVerticalStretch(1, 100);
        KestRenderTextLayer(document, 1, QTransform());
        document->SetDocumentState(0);
        auto* command = new NewTextLayerCommand(model.get(), selection.get(), true);
        auto* record = new NewTextLayerData;
        record->SetLayerID(1);
        record->SetOpacity(1.0);
        command->SetCommandData(record);
        stack->pushDelayed(command);
        EXPECT_EQ(document->GetDocumentState(), 1) << c.text;
        stack->commit();
        EXPECT_EQ(document->GetLayerName(1), QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(document->GetDocumentState(), 1) << c.text;

        // Undo and redo through the undo file make the same layer again.
        const KestDocumentSnapshot typed = KestDocumentSnapshot::Take(document);
        Flush();
        stack->undo();
        EXPECT_EQ(document->GetLayerCount(), 1u);
        Flush();
        stack->redo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(typed), "") << c.text;
        ASSERT_TRUE(document->DeleteLayer(1));
    }
}

// Redo selects exactly the new layer's row; undo selects the rows of the
// push again, and with one row whether the layer or its mask was the edit
// target.
TEST_F(NewLayerTest, UndoRestoresThePanelSelection)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("L%1").arg(i), PatternImage(10, 10, 1), QPoint(), 0,
                                                   1.0, 1));
    ASSERT_TRUE(document->CreateLayerMask(2, RampMask(10, 10), true));

    Select({0, 2});
    Create(Raster(QStringLiteral("New"), 3, PatternImage(10, 10, 2), QPoint()));
    EXPECT_EQ(SelectedRows(), QList<int>({2}));
    stack->undo();
    EXPECT_EQ(SelectedRows(), QList<int>({0, 2}));

    // One row, its mask the edit target.
    Select({1});
    model->SetLayerSelected(1, false);
    model->SetMaskSelected(1, true);
    Create(Raster(QStringLiteral("New"), 1, PatternImage(10, 10, 2), QPoint()));
    model->SetLayerSelected(0, true);
    stack->undo();
    EXPECT_EQ(SelectedRows(), QList<int>({1}));
    EXPECT_FALSE(model->GetLayerSelected(1));
    EXPECT_TRUE(model->GetMaskSelected(1));

    // The text tool names the rows; the inner shadow remembers each selected
    // row minus one.
    auto* text = new NewTextLayerCommand(model.get(), selection.get(), true);
    text->SetSelectionForTextLayer({3});
    Push(text, Raster(QStringLiteral("T"), 1, PatternImage(10, 10, 3), QPoint()));
    stack->undo();
    EXPECT_EQ(SelectedRows(), QList<int>({2}));

    ASSERT_TRUE(document->InsertLayer(QStringLiteral("Shadow"), 1));
    Select({2, 3});
    Push(new NewInnerShadowLayerCommand(model.get(), selection.get(), false),
         Raster(QStringLiteral("Shadow"), 1, VLImageRGBA32(), QPoint()));
    stack->undo();
    EXPECT_EQ(SelectedRows(), QList<int>({1, 2}));
}

// A redo selects the new layer, unless another row was picked by the undo:
// a walk back and forth through the history gives back the user's pick.
TEST_F(NewLayerTest, RedoShowsTheRowsSelectedAtTheUndo)
{
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("L%1").arg(i), PatternImage(10, 10, 1), QPoint(), 0,
                                                   1.0, 1));
    Select({0});
    Create(Raster(QStringLiteral("New"), 3, PatternImage(10, 10, 2), QPoint()));
    ASSERT_EQ(SelectedRows(), QList<int>({2}));
    stack->undo();
    stack->redo();
    EXPECT_EQ(SelectedRows(), QList<int>({2})) << "the new layer was selected at the undo";

    Select({0});
    stack->undo();
    EXPECT_EQ(SelectedRows(), QList<int>({0}));
    stack->redo();
    EXPECT_EQ(SelectedRows(), QList<int>({0})) << "the row picked after the creation";
    stack->undo();
    Select({1});
    stack->redo();
    EXPECT_EQ(SelectedRows(), QList<int>({0})) << "what was picked before the undo counts";
}

// An adjustment record without parameters makes the layer with the
// adjustment's default session; one naming no registered adjustment makes
// the layer without one.
TEST_F(NewLayerTest, AdjustmentLayersTakeTheirSession)
{
    auto* plain = new NewAdjustmentLayerData;
    Base(*plain, QStringLiteral("Plain"), 1);
    plain->SetAdjustmentID(adjustment.GetID());
    Create(plain);
    VLAdjustment* found = nullptr;
    QString session;
    ASSERT_TRUE(document->GetAdjustment(1, found) && document->GetAdjustmentID(1, session));
    EXPECT_EQ(found, &adjustment);
    EXPECT_EQ(adjustment.GetSessionBlob(session), QByteArray(4, '\0')) << "no parameters";

    auto* missing = new NewAdjustmentLayerData;
    Base(*missing, QStringLiteral("Missing"), 1);
    missing->SetAdjustmentID(QStringLiteral("{not registered}"));
    missing->SetParams(QByteArray("\x00\x00\x00\x01", 4));
    Create(missing);
    ASSERT_EQ(document->GetLayerType(1), KTDocumentInterface::AdjustmentLayer);
    found = &adjustment;
    document->GetAdjustment(1, found);
    EXPECT_EQ(found, nullptr);
}
