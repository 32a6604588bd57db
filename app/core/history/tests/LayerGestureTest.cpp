// Every gesture that changes a property of a layer or of the layer style is
// one history row: a slider dragged, a blend mode picked again and again,
// adjustment parameters edited, a layer renamed, a text edited, a label
// set, effects inserted, edited and a style replaced. Undo and redo, through
// the undo files, give the document from before and after the gesture, and
// the document's count of unsaved changes stands one above where it stood,
// so a saved document changed and undone back reads as unmodified.
#include "KestPropertyFixture.h"

#include "AdjustmentChangeCommand.h"
#include "AdjustmentChangeCommandData.h"
#include "ChangeBlendCommand.h"
#include "ChangeBlendModeCommandData.h"
#include "ChangeOpacityCommand.h"
#include "ChangeOpacityCommandData.h"
#include "ColorCommand.h"
#include "ColorCommandData.h"
#include "KTStyleChangeModelCommand.h"
#include "KTStyleChangeModelCommandData.h"
#include "KTStyleChangeModelParamsCommand.h"
#include "KTStyleChangeModelParamsCommandData.h"
#include "KTStyleEffectInsertCommand.h"
#include "KTStyleEffectInsertCommandData.h"
#include "KestCommandSupport.h"
#include "KestDocumentSnapshot.h"
#include "LayerNameChangeCommand.h"
#include "LayerNameChangeCommandData.h"
#include "TextLayerChangeCommand.h"
#include "TextLayerChangeCommandData.h"

namespace {

class LayerGestureTest;

struct Gesture
{
    const char* name;
    void (LayerGestureTest::*setUp)();
    void (LayerGestureTest::*gesture)();
};

class LayerGestureTest : public KestPropertyFixture, public ::testing::WithParamInterface<Gesture>
{
public:
    void PushDelayed(KestCommand* command, KestCommandData* data)
    {
        command->SetCommandData(data);
        stack->pushDelayed(command);
    }

    // Two effects in the style, before the gesture.
    void TwoEffects()
    {
        Style().SetStyleName(QStringLiteral("Warm"));
        Style().SetStyleUID(QStringLiteral("{warm}"));
        ASSERT_TRUE(Style().AddEffect(effect.GetID(), Blob(1), true));
        ASSERT_TRUE(Style().AddEffect(effect.GetID(), Blob(2), false));
    }

    void DragOpacity()
    {
        auto* data = new ChangeOpacityCommandData;
        data->SetOldOpacity(document->GetLayerOpacity(2));
        data->SetLayerNuber(2);
        data->SetNewOpacity(0.7); // replaced by the value at the release
        PushDelayed(new ChangeOpacityCommand(document), data);
        for (int step = 1; step <= 30; ++step)
            document->SetLayerOpacity(2, 0.8 - step * 0.02);
        KestSettleOpacity(document);
    }

    void PickBlendModes()
    {
        auto* data = new ChangeBlendModeCommandData;
        data->SetOldMode(unsigned(document->GetLayerBlendMode(2)));
        data->SetLayerNuber(2);
        data->SetNewMode(1);
        PushDelayed(new ChangeBlendCommand(document), data);
        for (int mode : {1, 5, 9, 12, 6})
            document->SetLayerBlendMode(2, mode);
    }

    void EditAdjustment()
    {
        auto* data = new AdjustmentChangeCommandData;
        data->SetPrevParams(SessionOf(4));
        data->SetLayerID(4);
        PushDelayed(new AdjustmentChangeCommand(document), data);
        QString session;
        ASSERT_TRUE(document->GetAdjustmentID(4, session));
        for (int level = 41; level <= 60; ++level)
            adjustment.SetParameter(session, KestTestAdjustment::Level, level);
        adjustment.SetParameter(session, KestTestAdjustment::Swap, false);
    }

    void Rename()
    {
        auto* data = new LayerNameChangeCommandData;
        data->SetOldName(document->GetLayerName(6));
        data->SetNewName(QStringLiteral("Sky blue"));
        data->SetLayerID(6);
        Push(new LayerNameChangeCommand(document), data);
    }

    void EditText()
    {
        auto* data = new TextLayerChangeCommandData;
        RecordUndoSide(*data, 3);
        PushDelayed(new TextLayerChangeCommand(document), data);
        document->SetLayerText(3, QStringLiteral("Velmora\nthird line"));
        document->SetLayerTextBrush(3, QBrush(QColor(10, 200, 30)));
        document->SetDeformationStyle(3, 1);
        document->SetDeformationBend(3, -0.5);
        document->SetTextArea(3, QRect(0, 0, 150, 120));
        document->SetParagraphParams(3, {TextParagraphParams()});
        QFont font = document->GetLayerFont(3);
        font.setPixelSize(31);
        document->SetLayerFont(3, font);
        // The text tool shows the layer as it is edited.
        KestRenderTextLayer(document, 3, QTransform());
    }

    void Label()
    {
        QList<int> layers{2, 5};
        Push(new ColorCommand(model.get()), new ColorCommandData(layers, QColor(Qt::magenta)));
    }

    void InsertEffect()
    {
        auto* data = new KTStyleEffectInsertCommandData;
        data->SetRow(1);
        data->SetEffectUID(effect.GetID());
        data->SetEffectData(Blob(7));
        data->SetEnabled(true);
        Push(new KTStyleEffectInsertCommand(document), data);
    }

    void EditEffects()
    {
        auto* data = new KTStyleChangeModelParamsCommandData;
        for (int row = 0; row < Style().rowCount(); ++row) {
            const QModelIndex index = Style().index(row, 0);
            data->AddUndoEffect(Style().GetSessionData(index), Style().IsEnabled(index));
        }
        PushDelayed(new KTStyleChangeModelParamsCommand(document), data);
        for (int level = 3; level < 9; ++level)
            Style().SetSessionData(Style().index(0, 0), Blob(level));
        Style().SetEnabled(Style().index(0, 0), false);
        Style().SetEnabled(Style().index(1, 0), true);
    }

    void ReplaceStyle()
    {
        auto* data = new KTStyleChangeModelCommandData;
        data->SetUndoStyleName(Style().GetStyleName());
        data->SetUndoStyleUID(Style().GetStyleUID());
        for (int row = 0; row < Style().rowCount(); ++row) {
            const QModelIndex index = Style().index(row, 0);
            data->AddUndoEffect(Style().GetEffectUID(index), Style().GetSessionData(index), Style().IsEnabled(index));
        }
        PushDelayed(new KTStyleChangeModelCommand(document, true), data);
        // The panel loads the new style into the model.
        Style().SetStyleName(QStringLiteral("Cold"));
        Style().SetStyleUID(QStringLiteral("{cold}"));
        Style().removeRows(0, Style().rowCount());
        for (int level : {30, 20, 10})
            Style().AddEffect(effect.GetID(), Blob(level), level != 20);
    }
};

} // namespace

TEST_P(LayerGestureTest, IsOneStepUndoneAndRedone)
{
    const Gesture& g = GetParam();
    BuildEveryKind();
    if (g.setUp)
        (this->*g.setUp)();
    Drain();
    document->SetDocumentState(0); // saved
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    const QString styleBefore = StyleText();
    const int rows = stack->count();

    (this->*g.gesture)();
    const KestDocumentSnapshot after = KestDocumentSnapshot::Take(document);
    const QString styleAfter = StyleText();
    EXPECT_TRUE(after.Difference(before) != "" || styleAfter != styleBefore) << "the gesture changed something";
    EXPECT_EQ(document->GetDocumentState(), 1) << "a pending edit counts";
    stack->commit();
    EXPECT_EQ(stack->count(), rows + 1);
    EXPECT_EQ(stack->index(), rows);
    EXPECT_EQ(document->GetDocumentState(), 1);
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(after), "") << "the commit keeps the gesture's end";
    EXPECT_EQ(StyleText(), styleAfter);

    for (int round = 0; round < 2; ++round) {
        Flush();
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
        EXPECT_EQ(StyleText(), styleBefore);
        EXPECT_EQ(document->GetDocumentState(), 0) << "unmodified again";
        Flush();
        stack->redo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(after), "");
        EXPECT_EQ(StyleText(), styleAfter);
        EXPECT_EQ(document->GetDocumentState(), 1);
    }
    EXPECT_EQ(stack->count(), rows + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, LayerGestureTest,
    ::testing::Values(Gesture{"OpacityDrag", nullptr, &LayerGestureTest::DragOpacity},
                      Gesture{"BlendModes", nullptr, &LayerGestureTest::PickBlendModes},
                      Gesture{"AdjustmentEdit", nullptr, &LayerGestureTest::EditAdjustment},
                      Gesture{"Rename", nullptr, &LayerGestureTest::Rename},
                      Gesture{"TextPass", nullptr, &LayerGestureTest::EditText},
                      Gesture{"ColourLabel", nullptr, &LayerGestureTest::Label},
                      Gesture{"EffectInsert", &LayerGestureTest::TwoEffects, &LayerGestureTest::InsertEffect},
                      Gesture{"EffectEdit", &LayerGestureTest::TwoEffects, &LayerGestureTest::EditEffects},
                      Gesture{"StyleChange", &LayerGestureTest::TwoEffects, &LayerGestureTest::ReplaceStyle}),
    [](const ::testing::TestParamInfo<Gesture>& info) { return std::string(info.param.name); });
