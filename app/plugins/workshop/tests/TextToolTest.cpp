// The text tool in the real main window on real documents: clicks and
// frames start text layers, keys edit them in place with typing undo,
// commit leaves one history row, cancel none, and leaving asks first.

#include "KTInputLine.h"
#include "VLWorkshopFixtures.h"

#include "ControlNode.h"
#include "KTDialog.h"
#include "KTDocumentInterface.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "KTViewTool.h"
#include "KToolBoxButton.h"
#include "KestUndoStack.h"
#include "MainWindow.h"
#include "PathStrokeItem.h"
#include "KTImageHelper.h"
#include "TextTool_p.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLDoubleSpinBox.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLImageFileManager.h"
#include "VLImageFileReader.h"
#include "VLImageFileWriter.h"
#include "VLSlider.h"
#include "VLTextDeformation.h"
#include "VLTextDrawnElsewhere.h"
#include "VLTextToolbar.h"
#include "VLToolGroupManager.h"
#include "VLToolTables.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

// Drives the text tool with made-up mouse and key events sent to the document's scene, then reads
// the outcome from the tool, the layer and the history. A click or a drag starts or opens a text
// layer, keys change it, and Ctrl+Return commits it while Escape or OnCancel gives it up; the
// document stays locked in between. Typing steps live on the tool's own edit stack and commits on
// the document's history, so the two are checked apart. SetUp must have added the document and
// activated the tool before any helper is used.
class TextToolTest : public WorkshopTest
{
public:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        // The factory stores the inner tool in the fixture before wrapping it in a KTViewTool. The
        // lines after Load use that pointer, so they depend on the factory having run by then.
        Load({}, {{"Text tool", [this] {
                       tool = new TextToolPrivate;
                       return new KTViewTool(tool, QStringLiteral("Text tool"),
                                             QStringLiteral("{B0000000-0000-0000-0000-000000000011}"));
                   }}});
        document = AddDocument(QStringLiteral("Page"));
        ASSERT_TRUE(VLToolGroupManager::Activate(tool->GetActivateAction()));
        ASSERT_TRUE(tool->IsActive());
        SelectRows({});
        // The bar keeps its values in the user settings: every test starts
        // from the same small font.
        const QSignalBlocker quiet(tool->GetTextToolbar());
        // The signals are blocked here, so these setters change what the bar shows without passing
        // a font change on to the tool.
        tool->GetTextToolbar()->SetFontSize(12);
        tool->GetTextToolbar()->SetFontStyle(0);
        tool->GetTextToolbar()->SetAntialiasing(true);
    }
    void TearDown() override
    {
        // The probe is static and outlives a single tool, and a test's lambda may refer to a local
        // that is gone once its body ends. It is also cleared before OnCancel, because a probe
        // that answers busy makes the cancel refuse and would leave the edit open.
        TextToolPrivate::SetBlendingProbeForTesting(nullptr);
        if (tool && tool->IsEditing())
            tool->OnCancel();
        WorkshopTest::TearDown();
    }

    // These three start from the document pointer at each call. A test that points it at another
    // document moves every later click, key and history check there too.
    VLDocumentView* View() const { return WindowOf(document)->GetView(); }
    QGraphicsScene* Scene() const { return View()->scene(); }
    KestUndoStack* Stack() const { return View()->GetHistory(); }

    // Leaves exactly the given rows selected, and none for an empty list. Rows count from 0 and
    // layer indexes from 1, so row 1 is the layer with index 2.
    void SelectRows(const QList<int>& rows)
    {
        QItemSelectionModel* selection = View()->GetLayerSelection();
        selection->clearSelection();
        for (int row : rows)
            selection->select(selection->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The event goes straight to the scene in scene coordinates, so the view's scale plays no part
    // in where it lands. The buttons argument says what is still held: the left button for a press
    // or a drag, none for a release or a plain hover.
    void Mouse(QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setButton(Qt::LeftButton);
        event.setButtons(buttons);
        event.setModifiers(modifiers);
        QCoreApplication::sendEvent(Scene(), &event);
    }
    void Click(const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Mouse(QEvent::GraphicsSceneMousePress, at, Qt::LeftButton, modifiers);
        Mouse(QEvent::GraphicsSceneMouseRelease, at, Qt::NoButton, modifiers);
    }
    void Drag(const QPointF& from, const QPointF& to)
    {
        // The move halfway gives the tool a drag in progress before the final size. From (30, 40)
        // to (130, 100) it passes (80, 70), then reaches the end point while the button is still
        // held.
        Mouse(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton);
        Mouse(QEvent::GraphicsSceneMouseMove, (from + to) / 2, Qt::LeftButton);
        Mouse(QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton);
        Mouse(QEvent::GraphicsSceneMouseRelease, to, Qt::NoButton);
    }
    // A press and its release, as a keyboard sends them: the application's
    // key hook sees both and keeps no key held for the next test.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(Scene(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(Scene(), &release);
    }
    // A standard key as the toolkit hands it to the canvas: its shortcut
    // override first, then the key itself.
    void Shortcut(QKeySequence::StandardKey standard)
    {
        // The first entry packs key and modifiers into one number, and the mask takes them apart:
        // Ctrl+Z gives Qt::Key_Z and the Ctrl modifier. Asking for the standard key keeps the
        // tests right where the platform binds another one.
        const QKeySequence sequence(standard);
        const int key = sequence[0] & ~Qt::KeyboardModifierMask;
        const Qt::KeyboardModifiers modifiers(sequence[0] & Qt::KeyboardModifierMask);
        QKeyEvent event(QEvent::ShortcutOverride, key, modifiers);
        QCoreApplication::sendEvent(Scene(), &event);
        Key(key, modifiers);
    }
    // As the line of commands asks the widget with the keyboard whether it
    // takes a key: a made-up shortcut override handed to the widget, then to
    // its parents up to the window, until one accepts it.
    static bool Asked(QWidget* widget, int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent probe(QEvent::ShortcutOverride, key, modifiers);
        // event() is called directly, so neither the application nor an event filter sees the
        // probe. The cast is needed because event() is protected in QWidget and public in QObject.
        for (QWidget* up = widget; up; up = up->parentWidget()) {
            // Cleared before each widget, so that an accepted probe is that widget's own answer
            // and not one left from the child below.
            probe.ignore();
            static_cast<QObject*>(up)->event(&probe);
            if (probe.isAccepted())
                return true;
            // A window can have a parent as well; the question stops at the window and doesn't go
            // on into its owner.
            if (up->isWindow())
                break;
        }
        return false;
    }
    void Type(const QString& text)
    {
        // Sends one key for each UTF-16 unit: the upper-case letter as the key code and the
        // character as typed for the text. A character outside the basic plane would be split into
        // two keys, so such a one goes through Key() in a single press. An empty string sends
        // nothing.
        for (QChar c : text)
            Key(c == QLatin1Char(' ') ? Qt::Key_Space : int(c.toUpper().unicode()), Qt::NoModifier, QString(c));
    }
    // A point text of the bar's font, at (40, 60), committed.
    uint MakeTextLayer(const QString& text)
    {
        // The click starts a new layer only while no text layer at this point is selected, as it
        // would open that one instead. After the commit the new layer is still the tool's current
        // one, which is how its index is found.
        Click(QPointF(40, 60));
        Type(text);
        Key(Qt::Key_Return, Qt::ControlModifier);
        return uint(tool->GetCurrentLayerIndex());
    }
    // The stack's index counts the rows applied, so the last applied one is just below it. After
    // an undo this names the row before the undone one. At least one row must be applied.
    QString LastRow() const { return Stack()->text(Stack()->index() - 1); }

    // Null until the factory in SetUp has run, which is why TearDown tests it before use.
    TextToolPrivate* tool = nullptr;
    KTDocumentInterface* document = nullptr;
};

TEST_F(TextToolTest, StandsInTheRealTablesAtPlaceFourteenWithKeyT)
{
    bool listed = false;
    // The fixture loads the tool through its own factory and not through this table, so a row
    // missing here would go unnoticed by the other tests.
    for (const VLBasicToolRow& row : VLEssentialsBasicTools())
        listed = listed || QString::fromUtf8(row.name) == QLatin1String("Text tool");
    EXPECT_TRUE(listed);
    EXPECT_EQ(tool->GetToolBoxPosition(), 14);
    ASSERT_NE(tool->GetToolBoxButton(), nullptr);
    ASSERT_NE(tool->GetTextToolbar(), nullptr);
    EXPECT_EQ(tool->GetCursor().hotSpot(), QPoint(0, 0));
}

// The button does not own its default action: an action without a parent
// (the tool itself has none) stayed behind, icons and all, at every start.
TEST_F(TextToolTest, TheToolBoxActionGoesWithItsButton)
{
    KToolBoxButton* button = tool->GetToolBoxButton();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->defaultAction(), nullptr);
    EXPECT_EQ(button->defaultAction()->parent(), button);
}

TEST_F(TextToolTest, NewLayersCommitAsOneRowAndBlankOnesLeaveNone)
{
    const int rows = Stack()->index();
    const uint layers = document->GetLayerCount();
    SelectRows({0});
    const QList<int> before = tool->GetSelectedLayerIndexes();
    // Nothing typed and three spaces both count as blank. The row is selected again in each turn,
    // since starting an edit moves the selection to the new layer and the check below needs a
    // known earlier one.
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        SelectRows({0});
        Click(QPointF(30, 30));
        ASSERT_TRUE(tool->IsEditing());
        Type(blank);
        EXPECT_TRUE(document->GetLockState()) << "editing holds the document";
        Key(Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(tool->IsEditing());
        EXPECT_FALSE(document->GetLockState());
        EXPECT_EQ(document->GetLayerCount(), layers) << "a blank text layer goes";
        EXPECT_EQ(Stack()->index(), rows);
        EXPECT_EQ(tool->GetSelectedLayerIndexes(), before) << "the earlier selection comes back";
    }

    SelectRows({});
    Click(QPointF(30, 30));
    // With nothing selected the new layer goes to index 1, and until the commit it has a general
    // name.
    ASSERT_EQ(document->GetLayerType(1), int(KTDocumentInterface::TextLayer));
    EXPECT_EQ(document->GetLayerName(1), QStringLiteral("Text Layer"));
    EXPECT_EQ(document->GetLayerGroup(1), 0u);
    Type(QStringLiteral("Hello world text"));
    EXPECT_EQ(document->GetLayerText(1), QStringLiteral("Hello world text")) << "the layer follows every key";
    // The limits are loose because the extent depends on the font: 16 characters at 12 points must
    // pass 60 pixels, and the first glyph may begin a few pixels off the clicked point.
    const QRect drawn = document->GetLayerRect(1);
    EXPECT_GT(drawn.width(), 60) << "the text is drawn at every key";
    EXPECT_NEAR(drawn.left(), 30, 3);
    // One pixel with alpha above 200 is enough, so the faint edges of smoothed glyphs do not count
    // as ink. Without an image the flag stays false and the check fails.
    bool ink = false;
    if (const VLImageRGBA32* image = document->GetLayerImageForRead(1))
        for (int y = 0; y < image->Height() && !ink; ++y)
            for (int x = 0; x < image->Width() && !ink; ++x)
                ink = image->GetPixel(x, y).a() > 200;
    EXPECT_TRUE(ink);
    Key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(Stack()->index(), rows + 1);
    EXPECT_EQ(Stack()->text(rows), QStringLiteral("New text layer"));
    // The commit names the layer after its text, here shortened to the first seven characters,
    // "Hello w", and three dots.
    EXPECT_EQ(document->GetLayerName(1), QStringLiteral("Hello w..."));
    Stack()->undo();
    EXPECT_EQ(document->GetLayerCount(), layers);
    Stack()->redo();
    EXPECT_EQ(document->GetLayerText(1), QStringLiteral("Hello world text"));
}

TEST_F(TextToolTest, ARasterSelectionGivesItsIndexAndAFrameGivesIndexOneAtItsCorner)
{
    // "Top" sits at index 2, which is row 1. A click with this raster layer selected puts the text
    // layer at index 2; the cancel takes it out and "Top" is found at 2 again.
    document->InsertLayer(QStringLiteral("Top"), 2);
    SelectRows({1});
    ASSERT_EQ(tool->GetCurrentLayerIndex(), 2);
    Click(QPointF(20, 20));
    EXPECT_EQ(document->GetLayerType(2), int(KTDocumentInterface::TextLayer));
    EXPECT_EQ(tool->GetCurrentLayerIndex(), 2);
    tool->OnCancel();
    EXPECT_EQ(document->GetLayerName(2), QStringLiteral("Top"));

    SelectRows({1});
    // The same row is selected as before, yet a frame goes to index 1. The text position holds the
    // corner in the document, (30, 40), while the area is kept relative to it: it starts at (0, 0)
    // and measures 130 - 30 by 100 - 40, so 100 by 60.
    Drag(QPointF(30, 40), QPointF(130, 100));
    ASSERT_TRUE(tool->IsEditing());
    EXPECT_EQ(document->GetLayerType(1), int(KTDocumentInterface::TextLayer));
    EXPECT_EQ(document->GetTextPosition(1), QPoint(30, 40));
    EXPECT_EQ(document->GetTextArea(1).topLeft(), QPoint(0, 0));
    EXPECT_EQ(document->GetTextArea(1).size(), QSize(100, 60));
    EXPECT_EQ(tool->GetHandleItems().size(), 8);
}

TEST_F(TextToolTest, EscapeOnAnExistingLayerRestoresEverythingAndAnEmptyCommitRemovesIt)
{
    const uint layer = MakeTextLayer(QStringLiteral("Kept"));
    const int rows = Stack()->index();
    const QFont font = document->GetLayerFont(layer);
    const QRect rect = document->GetLayerRect(layer);
    // The layer just committed is still selected, so a click inside its rectangle opens it for
    // editing and does not start another one.
    Click(rect.center());
    ASSERT_TRUE(tool->IsEditing());
    EXPECT_EQ(tool->GetText(), QStringLiteral("Kept"));
    Shortcut(QKeySequence::SelectAll);
    Type(QStringLiteral("Other"));
    {
        const QSignalBlocker quiet(tool->GetTextToolbar());
        // The bar is changed in silence and the handler called by hand below, so the new size
        // reaches the tool exactly once, as it would from the bar's own signal.
        tool->GetTextToolbar()->SetFontSize(font.pointSize() + 10);
    }
    tool->OnFontSize(font.pointSize() + 10);
    // Text and font were both changed during this edit, and one Escape must bring back both and
    // add no row to the history.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(tool->IsEditing());
    EXPECT_EQ(document->GetLayerText(layer), QStringLiteral("Kept"));
    EXPECT_EQ(document->GetLayerFont(layer), font);
    EXPECT_EQ(Stack()->index(), rows);

    // Emptying an existing layer and committing is a change of its own: the history gets a
    // removal, and the raster layer beneath moves into the freed index.
    Click(rect.center());
    Shortcut(QKeySequence::SelectAll);
    Key(Qt::Key_Backspace);
    EXPECT_TRUE(tool->GetText().isEmpty());
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(LastRow(), QStringLiteral("Remove text layer"));
    EXPECT_EQ(document->GetLayerType(layer), int(KTDocumentInterface::RasterLayer));
    EXPECT_EQ(tool->GetCurrentLayerIndex(), 1) << "the layer that took its index";
}

TEST_F(TextToolTest, AChangedTextCommitsAsChangeTextLayer)
{
    const uint layer = MakeTextLayer(QStringLiteral("One"));
    Click(document->GetLayerRect(layer).center());
    // The click put the caret somewhere inside the word, so End is needed for the new text to
    // follow "One".
    Key(Qt::Key_End);
    Type(QStringLiteral(" two"));
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(LastRow(), QStringLiteral("Change text layer"));
    EXPECT_EQ(document->GetLayerText(layer), QStringLiteral("One two"));
    // One undo of the history takes back the whole edit, not its last character: the typing steps
    // were the edit stack's and count here as one row.
    Stack()->undo();
    EXPECT_EQ(document->GetLayerText(layer), QStringLiteral("One"));
}

// Each case starts on a new empty point text.
TEST_F(TextToolTest, KeysCaretAndTypingSteps)
{
    // The steps get the fixture as an argument, so the lambdas capture nothing. The caret is
    // counted in UTF-16 units from the start of the text.
    struct Case
    {
        const char* name;
        std::function<void(TextToolTest&)> steps;
        QString text;
        int caret;
    };
    const std::vector<Case> cases = {
        {"Backspace, Undo, Redo",
         [](TextToolTest& t) {
             t.Type(QStringLiteral("ab"));
             // Backspace leaves "a" with the caret at 1, undo gives "ab" with the caret at 2, and
             // redo returns to "a" and 1. The caret is part of each step.
             t.Key(Qt::Key_Backspace);
             t.Shortcut(QKeySequence::Undo);
             EXPECT_EQ(t.tool->GetText(), QStringLiteral("ab"));
             EXPECT_EQ(t.tool->GetCaret(), 2);
             t.Shortcut(QKeySequence::Redo);
         },
         QStringLiteral("a"), 1},
        {"Backspace at 0 records a step",
         [](TextToolTest& t) {
             // There is nothing to delete in front of the caret, yet a step is recorded, unlike
             // for a key without text further down, which leaves the stack empty.
             t.Key(Qt::Key_Backspace);
             EXPECT_EQ(t.tool->GetEditStack()->count(), 1);
         },
         QString(), 0},
        {"Select All then one character",
         [](TextToolTest& t) {
             t.Type(QStringLiteral("long text"));
             t.Shortcut(QKeySequence::SelectAll);
             t.Type(QStringLiteral("x"));
         },
         QStringLiteral("x"), 1},
        {"Shift+Home selects to the line start",
         [](TextToolTest& t) {
             t.Type(QStringLiteral("abc"));
             t.Key(Qt::Key_Home, Qt::ShiftModifier);
             // The selection runs from where it began, 3, to where the caret went, 0. Its start
             // may thus be the larger number, so the ends are put in order before they are
             // compared.
             EXPECT_EQ(qMin(t.tool->GetSelectionStart(), t.tool->GetSelectionEnd()), 0);
             EXPECT_EQ(qMax(t.tool->GetSelectionStart(), t.tool->GetSelectionEnd()), 3);
             t.Type(QStringLiteral("z"));
         },
         QStringLiteral("z"), 1},
        {"paste over a selection, then Ctrl+Z",
         [](TextToolTest& t) {
             t.Type(QStringLiteral("old"));
             QGuiApplication::clipboard()->setText(QStringLiteral("new text"));
             t.Shortcut(QKeySequence::SelectAll);
             t.Shortcut(QKeySequence::Paste);
             EXPECT_EQ(t.tool->GetText(), QStringLiteral("new text"));
             // Replacing a selection by a paste is one step: a single undo removes the pasted
             // text, brings "old" back and puts the caret at 3, not halfway with both gone.
             t.Shortcut(QKeySequence::Undo);
         },
         QStringLiteral("old"), 3},
        {"Return inserts a line break",
         [](TextToolTest& t) {
             t.Type(QStringLiteral("a"));
             // Return alone breaks the line, while Return with Ctrl commits. The break counts as
             // one position, so the caret ends at 3.
             t.Key(Qt::Key_Return);
             t.Type(QStringLiteral("b"));
         },
         QStringLiteral("a\nb"), 3},
        {"Left then typing inserts before",
         [](TextToolTest& t) {
             t.Type(QStringLiteral("ac"));
             t.tool->KeyPressEvent(Qt::Key_Left);
             t.Type(QStringLiteral("b"));
         },
         QStringLiteral("abc"), 2},
        {"an emoji and an input-method commit put the caret after them",
         [](TextToolTest& t) {
             // The emoji is sent as one key with its whole text, as Type() would cut it in two. It
             // takes two units, the committed string three and the exclamation mark one, which
             // puts the caret at 6.
             t.Key(0x1F600, Qt::NoModifier, QString::fromUcs4(U"\U0001F600"));
             QInputMethodEvent commit;
             commit.setCommitString(QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
             QCoreApplication::sendEvent(t.Scene(), &commit);
             t.Type(QStringLiteral("!"));
         },
         QString::fromUcs4(U"\U0001F600") + QString::fromUtf8("\xC3\xA9t\xC3\xA9!"), 6},
        {"a key without text inserts nothing and records nothing",
         [](TextToolTest& t) {
             t.Key(Qt::Key_A, Qt::AltModifier, QString());
             EXPECT_EQ(t.tool->GetEditStack()->count(), 0);
         },
         QString(), 0},
        {"pasted control characters and a lone surrogate are dropped",
         [](TextToolTest& t) {
             // The literal is split after the escape, or the following b would be read as another
             // hex digit of it. The control character and the lone surrogate go and the CR LF pair
             // becomes one line break, which leaves five characters: a, b, the break, c and d.
             QString pasted = QStringLiteral("a\x01" "b\r\nc");
             pasted.append(QChar(0xD800));
             pasted.append(QLatin1Char('d'));
             QGuiApplication::clipboard()->setText(pasted);
             t.Shortcut(QKeySequence::Paste);
         },
         QStringLiteral("ab\ncd"), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With nothing selected each click starts a new layer, and the cancel at the end of the
        // turn removes it, so no case sees the text of the one before.
        SelectRows({});
        Click(QPointF(40, 60));
        ASSERT_TRUE(tool->IsEditing());
        c.steps(*this);
        EXPECT_EQ(tool->GetText(), c.text);
        EXPECT_EQ(tool->GetCaret(), c.caret);
        // The tool's buffer and the layer's text are two copies, and they must agree after each
        // case as well as the caret.
        EXPECT_EQ(document->GetLayerText(uint(tool->GetCurrentLayerIndex())), c.text);
        tool->OnCancel();
        ASSERT_FALSE(tool->IsEditing());
    }
}

// The edit keys the text tool keeps from the application's shortcuts:
// asked about (the line of commands asks the canvas whether it takes a key
// before it keeps one) each is claimed and does nothing; typed, each does
// its work once, at its press. Each case starts on a new point text "abcd"
// with the caret at its end and "clip" on the clipboard.
TEST_F(TextToolTest, AnEditKeyAskedAboutIsClaimedAndDoesNothingTypedItActsOnce)
{
    // What an edit key can change, taken at one moment. The selection is stored with the lower end
    // first, and step is the edit stack's index, so an undo shows as one less and a recorded
    // change as one more.
    struct State
    {
        QString text;
        int caret;
        int from;
        int to;
        QString clipboard;
        int step;
    };
    const auto now = [this] {
        return State{tool->GetText(),
                     tool->GetCaret(),
                     std::min(tool->GetSelectionStart(), tool->GetSelectionEnd()),
                     std::max(tool->GetSelectionStart(), tool->GetSelectionEnd()),
                     QGuiApplication::clipboard()->text(),
                     tool->GetEditStack()->index()};
    };
    // Compares field by field, so that a failure names what moved, and checks the layer's text
    // along with the tool's.
    const auto expectState = [this](const State& state, const State& expected) {
        EXPECT_EQ(state.text, expected.text);
        EXPECT_EQ(state.caret, expected.caret);
        EXPECT_EQ(state.from, expected.from);
        EXPECT_EQ(state.to, expected.to);
        EXPECT_EQ(state.clipboard, expected.clipboard);
        EXPECT_EQ(state.step, expected.step) << "the typing steps";
        EXPECT_EQ(document->GetLayerText(uint(tool->GetCurrentLayerIndex())), state.text);
    };
    const auto selectLine = [](TextToolTest& t) { t.Key(Qt::Key_Home, Qt::ShiftModifier); };
    // Redo has different keys on different platforms, so its key and modifiers are taken from the
    // toolkit, packed into one number that the Redo case takes apart.
    const int redo = QKeySequence(QKeySequence::Redo)[0];
    struct Case
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<void(TextToolTest&)> before;
        // After one stroke; the step is counted from the one before it.
        QString text;
        int caret;
        int from;
        int to;
        QString clipboard;
        int steps;
    };
    // The values are chosen so that a key acting twice would show: a second paste would give 12
    // characters, a second undo "ab". Copy and Select All change no text and so record no step.
    // Delete goes to the line start first, as nothing follows the caret at the end.
    std::vector<Case> cases = {
        {"Delete", Qt::Key_Delete, Qt::NoModifier, [](TextToolTest& t) { t.Key(Qt::Key_Home); },
         QStringLiteral("bcd"), 0, 0, 0, QStringLiteral("clip"), 1},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, nullptr, QStringLiteral("abcdclip"), 8, 8, 8,
         QStringLiteral("clip"), 1},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, selectLine, QString(), 0, 0, 0, QStringLiteral("abcd"), 1},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, selectLine, QStringLiteral("abcd"), 0, 0, 4,
         QStringLiteral("abcd"), 0},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, nullptr, QStringLiteral("abcd"), 4, 0, 4, QStringLiteral("clip"),
         0},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, nullptr, QStringLiteral("abc"), 3, 3, 3, QStringLiteral("clip"),
         -1},
        {"Redo",
         int(redo & ~Qt::KeyboardModifierMask),
         Qt::KeyboardModifiers(redo & Qt::KeyboardModifierMask),
         [](TextToolTest& t) {
             // Two undos leave "ab", so a single redo gives "abc" and a doubled one would give
             // "abcd". After only one undo there would be nothing left for a second redo to show.
             t.Shortcut(QKeySequence::Undo);
             t.Shortcut(QKeySequence::Undo);
         },
         QStringLiteral("abc"), 3, 3, 3, QStringLiteral("clip"), 1},
    };
    // Where the toolkit's keys make Alt+Backspace an undo, its press undoes
    // and deletes nothing.
    const QKeySequence altBackspace(Qt::AltModifier | Qt::Key_Backspace);
    if (QKeySequence::keyBindings(QKeySequence::Undo).contains(altBackspace))
        cases.push_back({"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, nullptr, QStringLiteral("abc"), 3, 3, 3,
                         QStringLiteral("clip"), -1});

    // keyClick needs a widget with the keyboard, and that exists only in a shown and active
    // window. The helpers that send to the scene do without this.
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    QApplication::setActiveWindow(top);
    View()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), View());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectRows({});
        Click(QPointF(40, 60));
        ASSERT_TRUE(tool->IsEditing());
        Type(QStringLiteral("abcd"));
        // Set again for each case, because Ctrl+X and Ctrl+C overwrite it.
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
        if (c.before)
            c.before(*this);
        // Taken after the preparing keys, so that the counted steps are those of the stroke under
        // test and not of the undos or moves before it.
        const State before = now();

        EXPECT_TRUE(Asked(QApplication::focusWidget(), c.key, c.modifiers)) << "the canvas takes the key";
        {
            SCOPED_TRACE("asked");
            expectState(now(), before);
        }

        // Goes through the focused view as a real key would, and not straight to the scene as
        // Key() does, so the application's shortcuts have their chance to take it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(c.key), c.modifiers);
        {
            SCOPED_TRACE("typed");
            expectState(now(), State{c.text, c.caret, c.from, c.to, c.clipboard, before.step + c.steps});
        }
        tool->OnCancel();
        ASSERT_FALSE(tool->IsEditing());
    }
}

// While work holds the program's line, the text being edited takes its own
// edit keys at once and each acts once: the line asks the canvas whether it
// takes them first, and that question does nothing.
TEST_F(TextToolTest, EditKeysTypedWhileTheLineIsHeldActOnce)
{
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    QApplication::setActiveWindow(top);
    View()->setFocus();
    SelectRows({});
    Click(QPointF(40, 60));
    ASSERT_TRUE(tool->IsEditing());
    Type(QStringLiteral("abcd"));
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    // Puts the caret before the "a": Delete must then leave "bcd" and the paste must land in front
    // of it.
    Key(Qt::Key_Home);
    {
        // The hold lasts for this block only. Both results are read while it is still in force,
        // which shows that the keys did not wait for it to end.
        KTInputLineHold work;
        work.Take();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        EXPECT_EQ(tool->GetText(), QStringLiteral("bcd")) << "one character deleted";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(tool->GetText(), QStringLiteral("clipbcd")) << "pasted once";
    }
    // Anything put off while the line was held would run now. A paste delivered a second time
    // would give "clipclipbcd".
    QCoreApplication::processEvents();
    EXPECT_EQ(tool->GetText(), QStringLiteral("clipbcd")) << "nothing again at the line's turn";
    EXPECT_FALSE(KTInputLine::IsBusy());
    tool->OnCancel();
}

// Undo steps describe positions in one edit's text. Kept past a cancel, they would be applied to a
// text they no longer fit.
TEST_F(TextToolTest, TheTypingStepsEndWithTheEdit)
{
    const uint layer = MakeTextLayer(QStringLiteral("Base"));
    Click(document->GetLayerRect(layer).center());
    Type(QStringLiteral("xyz"));
    tool->OnCancel();
    EXPECT_EQ(document->GetLayerText(layer), QStringLiteral("Base"));
    Click(document->GetLayerRect(layer).center());
    ASSERT_TRUE(tool->IsEditing());
    EXPECT_FALSE(tool->GetEditStack()->canUndo()) << "nothing of the cancelled edit";
    // With an empty edit stack the undo key has nothing to take back, so the opened text stays
    // "Base".
    Shortcut(QKeySequence::Undo);
    EXPECT_EQ(tool->GetText(), QStringLiteral("Base"));
    tool->OnCancel();
}

TEST_F(TextToolTest, CancelWaitsForTheBlendingPassAndTheToolStaysMeanwhile)
{
    bool busy = true;
    // The flag is captured by reference, so clearing it later ends the busy state without setting
    // a new probe.
    TextToolPrivate::SetBlendingProbeForTesting([&busy](KTDocumentInterface*) { return busy; });
    Click(QPointF(40, 60));
    Type(QStringLiteral("kept"));
    // The answer is queued before the question is asked. No stands for leaving without changes,
    // which needs a cancel; that is refused while the probe says busy, so the tool may not be left
    // and the document stays locked.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    EXPECT_FALSE(tool->CanActivate(false)) << "the cancel could not run";
    EXPECT_TRUE(tool->IsEditing());
    EXPECT_TRUE(document->GetLockState());
    Key(Qt::Key_Escape);
    EXPECT_TRUE(tool->IsEditing());

    busy = false;
    // The same key that did nothing a moment ago now ends the edit and frees the document: the
    // refused cancel left the edit whole, so it can simply be tried again.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(tool->IsEditing());
    EXPECT_FALSE(document->GetLockState());
}

TEST_F(TextToolTest, LeavingAndClosingAsk)
{
    Click(QPointF(40, 60));
    Type(QStringLiteral("asked"));
    // Each question takes an answer queued beforehand. Cancel stands for the third button, which
    // keeps the edit and refuses the change of tool.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Cancel);
    EXPECT_FALSE(tool->CanActivate(false));
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    const KTKernelTesting::MessageBoxCall asked = KTKernelTesting::MessageBoxCalls().at(0);
    EXPECT_EQ(asked.title, QStringLiteral("Velmora"));
    EXPECT_EQ(asked.text,
              QStringLiteral("You are about to leave text editing without applying it.\nHow do you want to proceed?"));
    EXPECT_EQ(asked.buttonTexts, (QStringList{"Apply changes", "Leave without changes", "Return back"}));
    EXPECT_TRUE(tool->IsEditing()) << "Return back keeps the edit";

    KTKernelTesting::AnswerMessageBox(KTMessageBox::Cancel);
    // Closing the document asks as well, with another wording on the second button. Cancel leaves
    // the document locked by the edit that goes on.
    emit document->WantToClose(document);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(1).buttonTexts.at(1), QStringLiteral("Do not apply changes"));
    EXPECT_TRUE(document->GetLockState()) << "the window stays while the document is locked";

    const int rows = Stack()->index();
    // Yes applies the text: the tool may be left and the edit adds its one row, just as
    // Ctrl+Return would.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    EXPECT_TRUE(tool->CanActivate(false));
    EXPECT_FALSE(tool->IsEditing());
    EXPECT_EQ(Stack()->index(), rows + 1);
}

TEST_F(TextToolTest, IdleFontChangesGatherIntoOneRow)
{
    const uint layer = MakeTextLayer(QStringLiteral("Styled"));
    const int rows = Stack()->index();
    VLTextToolbar* bar = tool->GetTextToolbar();
    const int size = document->GetLayerFont(layer).pointSize();
    // Does by hand what a change in the bar does: first the value, in silence, then the handler,
    // so each call counts as exactly one change.
    auto setSize = [&](int value) {
        {
            const QSignalBlocker quiet(bar);
            bar->SetFontSize(value);
        }
        tool->OnFontSize(value);
    };
    for (int step = 1; step <= 3; ++step)
        setSize(size + step);
    // Changes to a layer that is not being edited wait in a pending row until the stack commits
    // it. Three sizes, up to size + 3, therefore make one row, and its undo goes back to size and
    // not to size + 2.
    Stack()->commit();
    ASSERT_EQ(Stack()->index(), rows + 1);
    EXPECT_EQ(LastRow(), QStringLiteral("Change text layer"));
    EXPECT_EQ(document->GetLayerFont(layer).pointSize(), size + 3);
    Stack()->undo();
    EXPECT_EQ(document->GetLayerFont(layer).pointSize(), size);
    // The undo put the index back to rows, so the change to size + 5 brings it to rows + 1 once
    // more. It has to be a row of its own and not join the one undone.
    setSize(size + 5);
    Stack()->commit();
    EXPECT_EQ(Stack()->index(), rows + 1) << "a new row after the undo";
    EXPECT_EQ(document->GetLayerFont(layer).pointSize(), size + 5);

    // The signals are not blocked here, so the bar itself tells the tool. False comes first
    // because SetUp left smoothing on, which makes each turn a real change.
    for (bool on : {false, true}) {
        bar->SetAntialiasing(on);
        EXPECT_EQ(document->GetTextRenderMode(layer), on ? 2 : 1);
    }
}

TEST_F(TextToolTest, TheFrameKeepsOneLetterAndShowsOverflow)
{
    Drag(QPointF(30, 40), QPointF(130, 100));
    ASSERT_TRUE(tool->IsEditing());
    // Finds a handle by the number in its nodePosition property, or gives null when none is shown.
    // It is asked again after each change to the frame, since handles may have been made anew and
    // an older pointer would be stale.
    auto handle = [this](int position) -> ControlNode* {
        for (QGraphicsItem* item : tool->GetHandleItems())
            if (static_cast<ControlNode*>(item)->property("nodePosition").toInt() == position)
                return static_cast<ControlNode*>(item);
        return nullptr;
    };
    ControlNode* left = handle(3);
    ASSERT_NE(left, nullptr);
    // The place, the origin and the right edge are copied before the drag, as the handle moves and
    // both numbers change with it.
    const QPointF at = left->scenePos();
    const double originX = tool->GetTextOrigin().x();
    const int right = tool->GetArea().right();
    Mouse(QEvent::GraphicsSceneMouseMove, at, Qt::NoButton);
    Mouse(QEvent::GraphicsSceneMousePress, at, Qt::LeftButton);
    // The frame is 100 wide and its left edge is pulled 300 to the right, far beyond the right
    // edge, so the smallest width has to step in.
    Mouse(QEvent::GraphicsSceneMouseMove, at + QPointF(300, 0), Qt::LeftButton);
    // Carries out the resize still waiting from the move, so that the drag has taken effect before
    // the release ends it.
    tool->FlushPendingResize();
    Mouse(QEvent::GraphicsSceneMouseRelease, at + QPointF(300, 0), Qt::NoButton);
    // One "W" wide, the right edge where it was, the stored area at (0, 0).
    const int w = QFontMetrics(document->GetLayerFont(1)).horizontalAdvance(QLatin1Char('W'));
    EXPECT_EQ(tool->GetArea().width(), w + 1);
    EXPECT_EQ(document->GetTextArea(1).topLeft(), QPoint(0, 0));
    EXPECT_EQ(document->GetTextArea(1).width(), w + 1);
    // QRect's right edge is left + width - 1. An area from 0 that is w + 1 wide ends at w, so the
    // origin has to move by right - w. With right at 99 and a "W" of 12 it moves 87, and 87 + 12
    // is 99 again.
    EXPECT_EQ(tool->GetTextOrigin().x(), originX + right - w);
    // Takes back an override cursor left by hovering over the handle, which would stay with the
    // application for later tests. With none set the call does nothing.
    QGuiApplication::restoreOverrideCursor();

    for (int i = 0; i < 12; ++i)
        Type(QStringLiteral("many words "));
    // The wrapped lines are drawn, from the first line to the last.
    const QRect drawn = document->GetLayerRect(1);
    EXPECT_GT(drawn.height(), 5 * QFontMetrics(document->GetLayerFont(1)).height());
    int inkRows = 0;
    if (const VLImageRGBA32* image = document->GetLayerImageForRead(1))
        for (int y = 0; y < image->Height(); ++y) {
            bool ink = false;
            for (int x = 0; x < image->Width() && !ink; ++x)
                ink = image->GetPixel(x, y).a() > 200;
            inkRows += ink;
        }
    EXPECT_GT(inkRows, drawn.height() / 3);
    // 132 characters in a frame one letter wide need far more height than it has, so this handle
    // now carries the overflow mark and a rectangle of 11 by 11.
    ControlNode* overflow = handle(7);
    ASSERT_NE(overflow, nullptr);
    EXPECT_TRUE(overflow->overflowMark());
    EXPECT_EQ(overflow->rect(), QRectF(0, 0, 11, 11));
}

TEST_F(TextToolTest, AWarpedFrameShowsItsOutlineOnlyAndAnUnselectedTextLayerGetsANewOne)
{
    Drag(QPointF(30, 40), QPointF(150, 110));
    ASSERT_TRUE(tool->IsEditing());
    Type(QStringLiteral("bent"));
    // The eight handles are checked before the warp, so that finding none afterwards is the warp's
    // doing.
    ASSERT_EQ(tool->GetHandleItems().size(), 8);
    VLTextDeformation warp;
    warp.SetStyle(VLTextDeformation::Flag);
    warp.SetBend(40);
    tool->GetTextToolbar()->SetDeformation(warp);
    tool->OnDeformationChanged();
    EXPECT_TRUE(tool->GetHandleItems().isEmpty()) << "no handles on a warped text";
    bool outline = false;
    // The overlay can hold items of several kinds, so the type is tested first and only a
    // PathStrokeItem is cast and asked for its stroke.
    for (QGraphicsItem* item : tool->GetOverlayItems())
        outline = outline || (item->type() == PathStrokeItem::Type && static_cast<PathStrokeItem*>(item)->strokeType() == 1);
    EXPECT_TRUE(outline);
    Key(Qt::Key_Return, Qt::ControlModifier);
    const uint layers = document->GetLayerCount();

    // Another layer selected: a click on the text layer makes a new one.
    SelectRows({int(document->GetLayerCount()) - 2});
    Click(document->GetLayerRect(1).center());
    ASSERT_TRUE(tool->IsEditing());
    EXPECT_EQ(document->GetLayerCount(), layers + 1);
    // An empty text shows that the click began a new layer and didn't open "bent", and the cancel
    // then has to take just that new one away.
    EXPECT_TRUE(tool->GetText().isEmpty());
    tool->OnCancel();
    EXPECT_EQ(document->GetLayerCount(), layers);
}

// An area text whose second line starts at a soft wrap: "alpha beta gamma"
// in a frame about two words wide.
class TextToolWrapTest : public TextToolTest
{
public:
    void SetUp() override
    {
        TextToolTest::SetUp();
        // The frame is 120 wide and 200 high: narrow enough to force a wrap, with height to spare
        // for the lines that follow.
        Drag(QPointF(20, 20), QPointF(20 + 120, 20 + 200));
        ASSERT_TRUE(tool->IsEditing());
        Type(QStringLiteral("alpha beta gamma delta"));
        KTImageHelper helper;
        // The helper gets the same document, layer and render mode as the drawn text, so its line
        // breaks fall where the tool's do. The typed text has no break of its own, so the first
        // one found is a soft wrap.
        helper.InitHelper(document, 1);
        helper.SetRenderMode(document->GetTextRenderMode(1));
        wrapped = helper.MakeWrappedText(tool->GetText());
        firstBreak = wrapped.indexOf(QLatin1Char('\n'));
        ASSERT_GT(firstBreak, 0) << "the text wraps: " << wrapped.toStdString();
    }
    // Left until the drawn caret stands at the wrapped position.
    void LeftTo(int wrappedPosition)
    {
        // Only moves left, so the caret must stand at or after the wanted position. The limit of
        // 40 presses is above the 22 characters plus their soft breaks and ends the loop should
        // the caret stop moving.
        for (int i = 0; i < 40 && tool->GetWrappedCaret() > wrappedPosition; ++i)
            tool->KeyPressEvent(Qt::Key_Left);
        ASSERT_EQ(tool->GetWrappedCaret(), wrappedPosition);
    }

    // The text with its soft breaks written in, as laid out in SetUp; typing more would make it
    // out of date. firstBreak is the index of the first break and so also the length of the first
    // line.
    QString wrapped;
    int firstBreak = -1;
};

TEST_F(TextToolWrapTest, LeftAndRightAcrossASoftWrapMoveTheDrawnCaretOnly)
{
    LeftTo(firstBreak + 1);
    const int caret = tool->GetCaret();
    // One press leaves the typed caret alone and moves the drawn one from the second line's start
    // to the first line's end; Right goes back the same way.
    tool->KeyPressEvent(Qt::Key_Left);
    EXPECT_EQ(tool->GetWrappedCaret(), firstBreak) << "the end of the first line";
    EXPECT_EQ(tool->GetCaret(), caret) << "before the same character";
    tool->KeyPressEvent(Qt::Key_Right);
    EXPECT_EQ(tool->GetWrappedCaret(), firstBreak + 1);
    EXPECT_EQ(tool->GetCaret(), caret);
}

TEST_F(TextToolWrapTest, UpKeepsTheColumnOrGoesToTheShorterLinesEnd)
{
    const int secondEnd = wrapped.indexOf(QLatin1Char('\n'), firstBreak + 1);
    // A text that wraps only once has no second break, and its second line then ends with the
    // text.
    const int lineEnd = secondEnd < 0 ? wrapped.size() : secondEnd;
    // Column 2 of the second line. Up subtracts the first line and its break, which leaves wrapped
    // position 2, and Down must return to where it began.
    LeftTo(firstBreak + 1 + 2);
    tool->KeyPressEvent(Qt::Key_Up);
    EXPECT_EQ(tool->GetWrappedCaret(), 2) << "the same column";
    tool->KeyPressEvent(Qt::Key_Down);
    EXPECT_EQ(tool->GetWrappedCaret(), firstBreak + 1 + 2);
    if (lineEnd - (firstBreak + 1) > firstBreak) {
        LeftTo(lineEnd);
        tool->KeyPressEvent(Qt::Key_Up);
        EXPECT_EQ(tool->GetWrappedCaret(), firstBreak) << "the end of the shorter line";
    }
}

TEST_F(TextToolTest, ADoubleClickSelectsAWordAndAThirdClickTheLine)
{
    Click(QPointF(40, 60));
    Type(QStringLiteral("hello world"));
    KTImageHelper helper;
    helper.InitHelper(document, 1);
    helper.SetRenderMode(document->GetTextRenderMode(1));
    // The path is asked for at the text's own origin, so its elements can be used as scene
    // positions. Element i is the caret before character i, and the "r" of "hello world" is
    // character 8.
    const QPainterPath carets = helper.GetCharPath(tool->GetTextOrigin().toPoint());
    ASSERT_GT(carets.elementCount(), 8);
    // Between the carets before and after the "r" of "world".
    const QPointF inWord = (QPointF(carets.elementAt(8)) + QPointF(carets.elementAt(9))) / 2;
    // The order in which the toolkit reports a double click: press, release, then the double click
    // in place of a second press.
    Mouse(QEvent::GraphicsSceneMousePress, inWord, Qt::LeftButton);
    Mouse(QEvent::GraphicsSceneMouseRelease, inWord, Qt::NoButton);
    Mouse(QEvent::GraphicsSceneMouseDoubleClick, inWord, Qt::LeftButton);
    // The word runs from 6 up to 11, the end being the position after its last letter.
    EXPECT_EQ(qMin(tool->GetSelectionStart(), tool->GetSelectionEnd()), 6);
    EXPECT_EQ(qMax(tool->GetSelectionStart(), tool->GetSelectionEnd()), 11);
    Mouse(QEvent::GraphicsSceneMouseRelease, inWord, Qt::NoButton);
    // A further press at the same spot right after the double click counts as the third and widens
    // the selection from the word to the line, 0 to 11.
    Mouse(QEvent::GraphicsSceneMousePress, inWord, Qt::LeftButton);
    Mouse(QEvent::GraphicsSceneMouseRelease, inWord, Qt::NoButton);
    EXPECT_EQ(qMin(tool->GetSelectionStart(), tool->GetSelectionEnd()), 0);
    EXPECT_EQ(qMax(tool->GetSelectionStart(), tool->GetSelectionEnd()), 11);
    // The selection is a working one and not only drawn: a typed character replaces the whole
    // line.
    Type(QStringLiteral("x"));
    EXPECT_EQ(tool->GetText(), QStringLiteral("x"));
}

TEST_F(TextToolTest, ALowFrameGrowsToOneAscentAndZoomingRedrawsTheHandles)
{
    // The drag is only 2 high, less than a line of text needs, so the frame takes the ascent of
    // the font as its height.
    Drag(QPointF(30, 40), QPointF(200, 42));
    ASSERT_TRUE(tool->IsEditing());
    EXPECT_EQ(document->GetTextArea(1).height(), QFontMetrics(document->GetLayerFont(1)).ascent());
    ASSERT_EQ(tool->GetHandleItems().size(), 8);
    // A mark on the old handle, not its address: a handle made anew may
    // take the freed one's memory.
    constexpr int kOldHandle = 0x7e57;
    tool->GetHandleItems().first()->setData(kOldHandle, true);
    // Fetching the handle again after the zoom is necessary, as the old items are replaced; there
    // must be eight of them once more.
    View()->SetFactor(2.0, QPointF(0, 0));
    ASSERT_EQ(tool->GetHandleItems().size(), 8);
    EXPECT_FALSE(tool->GetHandleItems().first()->data(kOldHandle).isValid()) << "made anew for the new scale";
}

TEST_F(TextToolTest, ParagraphChangesOnAnIdleLayerKeepTheTextInsideAndUndoAsOne)
{
    Drag(QPointF(30, 40), QPointF(230, 140));
    Type(QStringLiteral("one paragraph"));
    Key(Qt::Key_Return, Qt::ControlModifier);
    const uint layer = uint(tool->GetCurrentLayerIndex());
    ASSERT_EQ(document->GetLayerType(layer), int(KTDocumentInterface::TextLayer));
    const QList<TextParagraphParams> before = document->GetParagraphParams(layer);
    const int rows = Stack()->index();

    // So large a negative indent would put the first line's start outside the frame, so the change
    // is refused and the parameters stay exactly as they were.
    tool->OnFirstLineLeftIndentChanged(-5000);
    EXPECT_EQ(document->GetParagraphParams(layer), before) << "the text would start outside its area";

    // Two changes in a row on the idle layer share one pending row, and the later value counts.
    // The commit closes it, and one undo takes back both 10 and 20.
    tool->OnSpaceBeforeParagraphChanged(10);
    tool->OnSpaceBeforeParagraphChanged(20);
    ASSERT_FALSE(document->GetParagraphParams(layer).isEmpty());
    EXPECT_EQ(document->GetParagraphParams(layer).first().spaceBefore, 20);
    Stack()->commit();
    EXPECT_EQ(Stack()->index(), rows + 1);
    Stack()->undo();
    const QList<TextParagraphParams> undone = document->GetParagraphParams(layer);
    // No entry at all and an entry with zero spacing mean the same, so either is accepted after
    // the undo.
    EXPECT_TRUE(undone.isEmpty() || undone.first().spaceBefore == 0);
}

TEST_F(TextToolTest, AHugePasteKeepsCaretAndBufferInStep)
{
    Click(QPointF(40, 60));
    Type(QStringLiteral("ab"));
    // Every 51st character becomes a space, the first at index 50. The paste is thus made of words
    // of 50 letters and not one endless word, which gives the wrapping places to break.
    QString huge(100000, QLatin1Char('w'));
    for (int i = 50; i < huge.size(); i += 51)
        huge[i] = QLatin1Char(' ');
    QGuiApplication::clipboard()->setText(huge);
    // Moves the caret between "a" and "b". The paste must then end at 1 + 100000 with the "b"
    // still behind it, and the total is 2 + 100000.
    tool->KeyPressEvent(Qt::Key_Left);
    Shortcut(QKeySequence::Paste);
    EXPECT_EQ(tool->GetText().size(), 100002);
    EXPECT_EQ(tool->GetCaret(), 100001);
    EXPECT_EQ(tool->GetText().right(1), QStringLiteral("b"));
    // However long, the paste is one step, and its undo also puts the caret back to 1 where it
    // stood before.
    Shortcut(QKeySequence::Undo);
    EXPECT_EQ(tool->GetText(), QStringLiteral("ab"));
    EXPECT_EQ(tool->GetCaret(), 1);
}

namespace {

// One text layer as the picture shows it: its place and its pixels.
struct Shown
{
    // Held by value and not through the document's image pointer, since undo and redo change the
    // layer between taking a picture and comparing it.
    QRect rect;
    VLImageRGBA32 pixels;
};

Shown ShownLayer(KTDocumentInterface* document, uint layer)
{
    const VLImageRGBA32* image = document->GetLayerImageForRead(layer);
    return {document->GetLayerRect(layer), image ? *image : VLImageRGBA32()};
}

// Empty when both show the same pixels at the same place, else how far
// apart they are.
std::string ShownDifference(const Shown& a, const Shown& b)
{
    const auto place = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    if (a.rect != b.rect)
        return "placed at " + place(a.rect) + " and " + place(b.rect);
    // The loop below walks both images by the first one's size, so images of different sizes have
    // to be turned away before it.
    if (a.pixels.Size() != b.pixels.Size())
        return "images of other sizes";
    int count = 0, worst = 0;
    for (int y = 0; y < a.pixels.Height(); ++y)
        for (int x = 0; x < a.pixels.Width(); ++x) {
            const quint32 p = a.pixels.GetPixel(x, y).value, q = b.pixels.GetPixel(x, y).value;
            if (p == q)
                continue;
            ++count;
            // The packed value is compared one 8-bit channel at a time, and the greatest distance
            // found in any of them is kept: 0x80 against 0x84 is 4 levels.
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
        }
    // An empty string means equal. The tests compare it with "", so that a failure prints how far
    // apart the pictures are.
    return count ? std::to_string(count) + " pixels differ, up to " + std::to_string(worst) + " levels" : std::string();
}

} // namespace

// Typed, edited, undone and redone, a text shows exactly what it showed.
// Between the steps the window draws its own text in the layer's font (the
// Layers panel's name, the history's rows) at fractions of a pixel, which
// the face Qt takes glyph outlines from kept: undo and redo drew the same
// record with other edges (a 12 pt word 104 pixels up to 4 levels apart, a
// short edit of a sans 117 pixels up to 21).
TEST_F(TextToolTest, UndoAndRedoOfATextEditGiveBackThePixelsThatWereThere)
{
    struct Case
    {
        const char* name;
        const char* family;
        int points;
        QString typed;
        std::function<void(TextToolTest&)> edit;
        bool framed;
        // The edit is made on the selected layer without editing it: a
        // pending row the history's next step commits.
        bool idle = false;
    };
    const auto append = [](const QString& word) {
        // The word is captured by value, because the returned function runs long after append()
        // has ended. End comes first, as the click that opens the layer leaves the caret somewhere
        // in the text.
        return [word](TextToolTest& t) {
            t.Key(Qt::Key_End);
            t.Type(word);
        };
    };
    // The bar's warp button, the dialog set to a flag with a bend and a
    // distortion and accepted.
    const auto warp = [](TextToolTest& t) {
        // Queued before the click, since the dialog is opened and answered while click() is still
        // running. Returning 1 accepts it.
        KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
            dialog->findChild<QComboBox*>(QStringLiteral("m_pStyle"))->setCurrentIndex(1);
            dialog->findChild<VLSlider*>(QStringLiteral("m_pBendSldr"))->setValue(4000);
            dialog->findChild<VLDoubleSpinBox*>(QStringLiteral("m_pVDistortion"))->setValue(-20);
            return 1;
        });
        auto* button = t.tool->GetTextToolbar()->findChild<QToolButton*>(QStringLiteral("m_pWarp"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->click();
        // An answer still waiting would mean that the dialog never opened and the warp was not
        // set.
        EXPECT_EQ(KTKernelTesting::PendingAnswers(), 0);
    };
    const std::vector<Case> cases = {
        {"a word added", "DejaVu Sans", 12, QStringLiteral("Hello"), append(QStringLiteral(" world")), false},
        {"a line of 24 points", "DejaVu Sans", 24, QStringLiteral("quick brown fox"), append(QStringLiteral(" jumps")),
         false},
        {"a word before, serif", "Liberation Serif", 18, QStringLiteral("avocado"),
         [](TextToolTest& t) {
             t.Key(Qt::Key_Home);
             t.Type(QStringLiteral("tall "));
         },
         false},
        {"a short edit", "Liberation Sans", 12, QStringLiteral("Velmora"),
         [](TextToolTest& t) {
             t.Key(Qt::Key_End);
             t.Key(Qt::Key_Backspace);
             t.Type(QStringLiteral("e"));
         },
         false},
        {"framed and wrapped", "DejaVu Serif", 14, QStringLiteral("alpha beta gamma"), append(QStringLiteral(" delta")),
         true},
        {"warped in the warp dialog while editing", "Liberation Sans", 20, QStringLiteral("bent words"), warp, false},
        {"warped in the warp dialog, not editing", "DejaVu Sans", 16, QStringLiteral("idle words"), warp, false, true},
    };
    document->SetDocumentSize(QSize(400, 240));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont font(QString::fromLatin1(c.family), c.points);
        // Qt quietly puts another font in place of a missing one. QFontInfo names the one really
        // used, so the case stops here and does not measure the wrong face.
        ASSERT_EQ(QFontInfo(font).family(), QString::fromLatin1(c.family)) << "the font is installed";
        {
            const QSignalBlocker quiet(tool->GetTextToolbar());
            tool->GetTextToolbar()->SetFontFamily(QString::fromLatin1(c.family));
            tool->GetTextToolbar()->SetFontSize(c.points);
        }
        SelectRows({});
        const int rows = Stack()->index();
        // Starts each case from the same state of the font face, before the first drawing that
        // later ones are measured against.
        VLTest::DrawTextElsewhere(font, 0.0);
        if (c.framed)
            Drag(QPointF(40, 60), QPointF(160, 200));
        else
            Click(QPointF(40, 60));
        Type(c.typed);
        Key(Qt::Key_Return, Qt::ControlModifier);
        const uint layer = uint(tool->GetCurrentLayerIndex());
        ASSERT_EQ(document->GetLayerType(layer), int(KTDocumentInterface::TextLayer));
        const Shown typed = ShownLayer(document, layer);

        VLTest::DrawTextElsewhere(font, 0.0);
        // An idle edit works on the layer still selected from the commit above and leaves a
        // pending row, which the commit closes. The other edits open the layer with a click and
        // end with Ctrl+Return. Either way the case has added two rows: the new layer and its
        // change.
        if (c.idle) {
            c.edit(*this);
            Stack()->commit();
        } else {
            Click(document->GetLayerRect(layer).center());
            ASSERT_TRUE(tool->IsEditing());
            c.edit(*this);
            Key(Qt::Key_Return, Qt::ControlModifier);
        }
        ASSERT_EQ(Stack()->index(), rows + 2);
        ASSERT_EQ(LastRow(), QStringLiteral("Change text layer"));
        const Shown edited = ShownLayer(document, layer);
        // If the edit changed nothing, the comparisons after undo and redo would pass without
        // proving anything.
        ASSERT_NE(ShownDifference(edited, typed), "") << "the edit shows";

        // The two rounds swap the offsets: undo draws after 0.75 and redo after 0.25, then the
        // other way round, so each direction is tried with both.
        for (double fraction : {0.75, 0.25}) {
            VLTest::DrawTextElsewhere(font, fraction);
            Stack()->undo();
            EXPECT_EQ(ShownDifference(ShownLayer(document, layer), typed), "") << "undone";
            VLTest::DrawTextElsewhere(font, 1.0 - fraction);
            Stack()->redo();
            EXPECT_EQ(ShownDifference(ShownLayer(document, layer), edited), "") << "redone";
        }
        // The new layer's own row, undone and redone, draws it from its record.
        Stack()->undo();
        // The first undo takes back the edit and this one the layer itself, so the redo below has
        // to build the layer again and not just change it.
        Stack()->undo();
        ASSERT_EQ(Stack()->index(), rows);
        VLTest::DrawTextElsewhere(font, 0.5);
        Stack()->redo();
        EXPECT_EQ(ShownDifference(ShownLayer(document, layer), typed), "") << "made again";
        // Takes the layer away again, so that the next case starts from the same document and row
        // count.
        Stack()->undo();
    }
}

// A text saved in the layered format and opened again shows the pixels it
// was saved with; edited with the tool, undone and redone in the opened
// document, it gives those pixels back (a 24 pt line came back 493 pixels
// up to 4 levels apart), and edited it shows what the same text typed anew
// at its place shows.
TEST_F(TextToolTest, AnOpenedTextEditedUndoneAndRedoneGivesBackThePixelsItWasSavedWith)
{
    VLApplication::LoadPlugins(QStringList{CodecsPluginFile()});
    // A failed ASSERT leaves the test by returning, and the guard unloads the plugin on that way
    // out too.
    const auto unload = qScopeGuard([] { VLApplication::UnloadPlugins(QStringList{CodecsPluginFile()}); });
    const QFont font(QStringLiteral("DejaVu Sans"), 24);
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans")) << "the font is installed";
    {
        const QSignalBlocker quiet(tool->GetTextToolbar());
        tool->GetTextToolbar()->SetFontFamily(font.family());
        tool->GetTextToolbar()->SetFontSize(24);
    }
    document->SetDocumentSize(QSize(420, 160));
    VLTest::DrawTextElsewhere(font, 0.0);
    const uint layer = MakeTextLayer(QStringLiteral("quick brown fox"));
    const Shown saved = ShownLayer(document, layer);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("text.velx"));
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    VLImageFileWriter* writer = files->CreateWriter(QStringLiteral("velx"));
    ASSERT_NE(writer, nullptr);
    writer->WriteDocument(document, path, false, nullptr);
    EXPECT_EQ(writer->GetStatus(), 0);
    files->ReleaseWriter(writer);
    // The face is shifted between writing and reading, so the opened layer can match the saved one
    // only if its look does not depend on what was drawn in between.
    VLTest::DrawTextElsewhere(font, 0.75);
    VLImageFileReader* reader = files->CreateReader(QStringLiteral("velx"));
    ASSERT_NE(reader, nullptr);
    KTDocumentInterface* opened = reader->ReadDocument(path, false, nullptr);
    EXPECT_EQ(reader->GetStatus(), 0);
    files->ReleaseReader(reader);
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(main->AddDocument(opened, path, QByteArrayLiteral("velx")));
    // From here on the view, scene and history helpers work on the opened document. The next check
    // makes sure that the tool has moved there as well, or the clicks and the tool would be on
    // different documents.
    document = opened;
    ASSERT_EQ(tool->GetDocument(), opened);
    ASSERT_EQ(opened->GetLayerType(layer), int(KTDocumentInterface::TextLayer));
    EXPECT_EQ(ShownDifference(ShownLayer(opened, layer), saved), "") << "opened";

    // Selects the text layer itself, as its row is one less than its index. Without that, the
    // click would start a new layer on top and not open this one.
    SelectRows({int(layer) - 1});
    VLTest::DrawTextElsewhere(font, 0.25);
    Click(opened->GetLayerRect(layer).center());
    ASSERT_TRUE(tool->IsEditing());
    Key(Qt::Key_End);
    Type(QStringLiteral(" jumps"));
    Key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(LastRow(), QStringLiteral("Change text layer"));
    const Shown edited = ShownLayer(opened, layer);
    // Each round moves the offset on by a quarter between undo and redo, 0.5 to 0.75 and then 0.0
    // to 0.25, so no redo draws with the face its undo left.
    for (double fraction : {0.5, 0.0}) {
        VLTest::DrawTextElsewhere(font, fraction);
        Stack()->undo();
        EXPECT_EQ(ShownDifference(ShownLayer(opened, layer), saved), "") << "undone";
        VLTest::DrawTextElsewhere(font, fraction + 0.25);
        Stack()->redo();
        EXPECT_EQ(ShownDifference(ShownLayer(opened, layer), edited), "") << "redone";
    }

    // The old text still lies at the point that MakeTextLayer clicks. With nothing selected the
    // click makes a second layer there, at the same place, so that rectangles as well as pixels
    // can be compared.
    SelectRows({});
    VLTest::DrawTextElsewhere(font, 0.5);
    const uint anew = MakeTextLayer(QStringLiteral("quick brown fox jumps"));
    ASSERT_EQ(opened->GetLayerText(anew), QStringLiteral("quick brown fox jumps"));
    EXPECT_EQ(ShownDifference(ShownLayer(opened, anew), edited), "") << "typed anew";
}
