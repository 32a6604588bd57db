// Text layers under undo: the fine-grained update that applies only the
// properties its caller marked and keeps the value from before the first
// change, its font replacers, and layers of other kinds that neither text
// command may render over.
#include "KestPropertyFixture.h"

#include "KestDocumentSnapshot.h"
#include "LayerUpdateTextDataCommand.h"
#include "TextLayerChangeCommand.h"
#include "TextLayerChangeCommandData.h"

namespace {

class TextLayerCommandTest : public KestPropertyFixture
{
protected:
    void SetUp() override
    {
        KestPropertyFixture::SetUp();
        BuildEveryKind();
        original = document->GetLayerText(3);
    }

    QString original;
};

using Update = LayerUpdateTextDataCommand;

} // namespace

TEST_F(TextLayerCommandTest, OnlyMarkedPropertiesChangeFromTheFirstOldValue)
{
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    auto* command = new Update(document, 3);
    EXPECT_FALSE(command->SetText(QStringLiteral("One"), Update::UpdateChange));
    document->SetLayerText(3, QStringLiteral("One")); // as the tool shows it
    EXPECT_FALSE(command->SetText(QStringLiteral("Two\nlines"), Update::UpdateChange));
    EXPECT_FALSE(command->SetTextColor(QColor(Qt::blue), Update::UpdateChange));
    EXPECT_EQ(command->GetFlags(), Update::PropertyText | Update::PropertyTextColor);
    QString old;
    ASSERT_TRUE(command->GetText(old, Update::UpdateOldValue));
    EXPECT_EQ(old, original) << "the text before the first change";
    // A new value stored without UpdateChange is not marked.
    command->SetTextBend(0.9, Update::UpdateNewValue);

    stack->push(command);
    EXPECT_EQ(document->GetLayerText(3), QStringLiteral("Two\nlines"));
    EXPECT_EQ(document->GetLayerTextBrush(3).color(), QColor(Qt::blue));
    EXPECT_DOUBLE_EQ(document->GetDeformationBend(3), 0.25);
    EXPECT_EQ(document->GetDocumentState(), 1);
    const KestDocumentSnapshot after = KestDocumentSnapshot::Take(document);
    EXPECT_NE(after.Difference(before), "");

    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << "settings and pixels";
    EXPECT_EQ(document->GetDocumentState(), 0);
    stack->redo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(after), "");
}

TEST_F(TextLayerCommandTest, SidesAnswerAsTheyAreAsked)
{
    Update command(document, 3);
    // Both sides start with the layer's values, nothing recorded.
    QString text = QStringLiteral("untouched");
    EXPECT_FALSE(command.GetText(text, Update::UpdateChange));
    EXPECT_EQ(text, QStringLiteral("untouched"));
    ASSERT_TRUE(command.GetText(text, Update::UpdateNewValue));
    EXPECT_EQ(text, original);
    QMatrix4x4 transform;
    transform.translate(5, 5);
    ASSERT_TRUE(command.GetTextTransform(transform, Update::UpdateOldValue));
    EXPECT_TRUE(transform.isIdentity());

    // Back to the old value: an empty change, still marked.
    EXPECT_FALSE(command.SetText(QStringLiteral("Other"), Update::UpdateChange));
    EXPECT_TRUE(command.SetText(original, Update::UpdateChange));
    EXPECT_EQ(command.GetFlags(), int(Update::PropertyText));
    EXPECT_FALSE(command.SetRenderMode(0, Update::UpdateNewValue)) << "the old value is not recorded";
    EXPECT_TRUE(command.SetRenderMode(0, Update::UpdateOldValue));
    EXPECT_EQ(command.GetFlags(), int(Update::PropertyText));
}

// The replacers change one side of the layer's own font and answer whether
// that side is unchanged; the rest of the font (letter spacing included)
// comes from the layer.
TEST_F(TextLayerCommandTest, FontReplacersStartFromTheLayersFont)
{
    const QFont font = document->GetLayerFont(3);
    ASSERT_TRUE(font.bold());
    Update command(document, 3);
    EXPECT_TRUE(command.ReplaceTextFontSizeFromLayer(font.pixelSize(), Update::UpdateChange));
    EXPECT_FALSE(command.ReplaceTextFontSizeFromLayer(40, Update::UpdateChange));
    QFont normal;
    normal.setWeight(QFont::Normal);
    EXPECT_FALSE(command.ReplaceTextFontWeightFromLayer(normal, Update::UpdateChange));
    QFont black;
    black.setWeight(QFont::Black);
    EXPECT_TRUE(command.ReplaceTextFontWeightFromLayer(black, Update::UpdateChange));
    EXPECT_TRUE(command.ReplaceTextFontFamilyFromLayer(font.family(), Update::UpdateChange));
    EXPECT_FALSE(command.ReplaceTextFontFamilyFromLayer(QStringLiteral("DejaVu Serif"), Update::UpdateChange));
    QFont stored;
    ASSERT_TRUE(command.GetTextFont(stored, Update::UpdateNewValue));
    EXPECT_EQ(stored.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(stored.letterSpacing(), font.letterSpacing());
    EXPECT_EQ(command.GetFlags(), int(Update::PropertyFont));
}

// Without marked properties a step only renders: nothing changes or counts.
TEST_F(TextLayerCommandTest, WithoutMarksAStepOnlyRenders)
{
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    auto* command = new Update(document, 3);
    command->SetText(QStringLiteral("never"), Update::UpdateNewValue);
    stack->push(command);
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    EXPECT_EQ(document->GetDocumentState(), 0);
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    EXPECT_EQ(document->GetDocumentState(), 0);
}

// Rendering a layer of another kind as text would replace its pixels:
// neither command touches it, and nothing counts.
TEST_F(TextLayerCommandTest, LayersOfOtherKindsAreLeftAlone)
{
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    for (unsigned int layer : {2u, 4u, 6u}) {
        auto* data = new TextLayerChangeCommandData;
        RecordUndoSide(*data, layer);
        data->SetUndoText(QStringLiteral("text"));
        auto* pass = new TextLayerChangeCommand(document);
        pass->SetCommandData(data);
        stack->pushDelayed(pass);
        stack->commit();
        stack->undo();

        auto* update = new Update(document, layer);
        update->SetText(QStringLiteral("text"), Update::UpdateChange);
        update->SetPosition(QPoint(1, 1), Update::UpdateChange);
        stack->push(update);
        stack->undo();
    }
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    EXPECT_EQ(document->GetDocumentState(), 0);
}
