// Guide steps make the document emit the view's guide signals with the
// recorded keys, guides and lines, in both directions, through the undo
// files, and step the document state only when a step took place.
#include "KestDocumentFixture.h"

#include "GuideCommand.h"
#include "GuideCommandData.h"

#include <GuideItem.h>

namespace {

// One guide signal of the document as the view would receive it.
struct GuideEvent
{
    enum Kind
    {
        Insert,
        Clear,
        Move
    } kind;
    QList<int> keys;
    QMap<int, GuideItem> guides; // Insert
    QList<QLineF> lines;         // Move

    // Fields that a kind does not use are left empty in the expected and the received event alike,
    // so all four can be compared for each kind.
    bool operator==(const GuideEvent& other) const
    {
        return kind == other.kind && keys == other.keys && guides == other.guides && lines == other.lines;
    }
};

// gtest finds this by its name and the argument's type and uses it to print events when a
// comparison fails.
void PrintTo(const GuideEvent& event, std::ostream* out)
{
    // Indexed by the enum value, so the order has to follow Kind: 0 insert, 1 clear, 2 move.
    static const char* const names[] = {"insert", "clear", "move"};
    *out << names[event.kind] << " keys";
    for (int key : event.keys)
        *out << ' ' << key;
    *out << " lines " << event.lines.size() << " guides " << event.guides.size();
}

// The fixture listens to the document's three guide signals and keeps what they carry, so a test
// can compare the steps with the events it expects. The Push declared here hides the one of the
// base class.
class GuideCommandTest : public KestDocumentFixture
{
protected:
    void SetUp() override
    {
        // Has to run first, since the connections below need the document. The document is also
        // their context object, so they end when it is destroyed.
        KestDocumentFixture::SetUp();
        QObject::connect(document, &KTDocumentInterface::EmitInsertGuides, document,
                         [this](QMap<int, GuideItem>& guides) {
                             events.append({GuideEvent::Insert, guides.keys(), guides, {}});
                         });
        QObject::connect(document, &KTDocumentInterface::EmitClearGuides, document,
                         [this](QList<int> keys) { events.append({GuideEvent::Clear, keys, {}, {}}); });
        QObject::connect(document, &KTDocumentInterface::EmitMoveGuides, document,
                         [this](QList<int> keys, QList<QLineF> lines) {
                             events.append({GuideEvent::Move, keys, {}, lines});
                         });
    }

    // The events since the last call.
    QList<GuideEvent> Take() { return std::exchange(events, {}); }

    // With flag true the first redo, which push runs at once, performs the change; with false it
    // only counts it in the state. The data has to be set before the push for the same reason.
    void Push(GuideCommandData* data, bool flag)
    {
        auto* command = new GuideCommand(document, flag);
        command->SetCommandData(data);
        stack->push(command);
    }

    // A horizontal guide at 12 runs from (0, 12) to (500, 12), a vertical one at 8 from (8, 0) to
    // (8, 400). The start line is shifted by (3, 3) so that it differs from the line itself.
    static GuideItem Guide(Qt::Orientation orientation, qreal at, QColor color)
    {
        const QLineF line = orientation == Qt::Horizontal ? QLineF(0, at, 500, at) : QLineF(at, 0, at, 400);
        GuideItem guide(GuideItem::MakeGuidePen(color), color, line, orientation);
        guide.SetStartLine(line.translated(3, 3));
        return guide;
    }

    // Filled by the connected lambdas and emptied by Take.
    QList<GuideEvent> events;
};

} // namespace

TEST_F(GuideCommandTest, EachActionRecordsThenRevertsAndRedoesThroughTheUndoFile)
{
    // Keys out of order on purpose: the signals carry them ascending.
    QMap<int, GuideItem> guides;
    guides.insert(9, Guide(Qt::Vertical, 40.5, Qt::red));
    guides.insert(2, Guide(Qt::Horizontal, 12, Qt::cyan));
    guides.insert(5, Guide(Qt::Horizontal, 300.25, QColor(10, 20, 30)));
    const QList<int> keys{2, 5, 9};
    // Not sorted, because a move keeps the order in which the guides were recorded. The lines
    // match by position: guide 9 goes from x = 40.5 to 77, guide 2 from y = 12 to 1.
    const QList<int> moved{9, 2};
    const QList<QLineF> before{QLineF(40.5, 0, 40.5, 400), QLineF(0, 12, 500, 12)};
    const QList<QLineF> after{QLineF(77, 0, 77, 400), QLineF(0, 1, 500, 1)};

    struct Case
    {
        GuideCommandData::GuideActionType action;
        GuideEvent forward;
        GuideEvent backward;
    };
    // Forward is what a redo emits, backward what an undo emits. Insert and Clear mirror each
    // other, and both record the full guides, since undoing a clear has to bring them back.
    const Case cases[] = {
        {GuideCommandData::Insert, {GuideEvent::Insert, keys, guides, {}}, {GuideEvent::Clear, keys, {}, {}}},
        {GuideCommandData::Clear, {GuideEvent::Clear, keys, {}, {}}, {GuideEvent::Insert, keys, guides, {}}},
        {GuideCommandData::Move, {GuideEvent::Move, moved, {}, after}, {GuideEvent::Move, moved, {}, before}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.action));
        // Each action starts with an empty stack, state 0 and no events left over from the one
        // before.
        stack->clear();
        document->SetDocumentState(0);
        Take();
        auto* data = new GuideCommandData;
        data->SetActionType(c.action);
        if (c.action == GuideCommandData::Move) {
            // Index, old line and new line are added once for each guide, so the three lists stay
            // equally long and in step.
            for (int i = 0; i < moved.size(); ++i) {
                data->SetIndex(moved[i]);
                data->SetUndoLine(before[i]);
                data->SetRedoLine(after[i]);
            }
        } else {
            for (auto it = guides.cbegin(); it != guides.cend(); ++it)
                data->SetGuide(it.key(), it.value());
        }
        Push(data, false);
        EXPECT_TRUE(Take().isEmpty()) << "the view made the change before the push";
        EXPECT_EQ(document->GetDocumentState(), 1);

        // The second round repeats both directions on data that has already been released and read
        // back in the first.
        for (int round = 0; round < 2; ++round) {
            Flush();
            stack->undo();
            // A list of exactly one event, so a signal sent twice fails the test too.
            EXPECT_EQ(Take(), QList<GuideEvent>{c.backward});
            EXPECT_EQ(document->GetDocumentState(), 0);
            Flush();
            stack->redo();
            EXPECT_EQ(Take(), QList<GuideEvent>{c.forward});
            EXPECT_EQ(document->GetDocumentState(), 1);
        }
    }
}

TEST_F(GuideCommandTest, AFirstRedoFlagSetPerformsTheChangeAtThePush)
{
    auto* data = new GuideCommandData;
    data->SetActionType(GuideCommandData::Insert);
    data->SetGuide(1, Guide(Qt::Vertical, 8, Qt::blue));
    Push(data, true);
    // Only the number of signals is checked; the contents of an insert are compared in the test
    // above.
    ASSERT_EQ(Take().size(), 1);
    EXPECT_EQ(document->GetDocumentState(), 1);
}

TEST_F(GuideCommandTest, StepsThatChangeNothingLeaveTheDocumentStateAlone)
{
    LogCapture log;
    // Data without payload, and an action nobody records.
    auto* unknown = new GuideCommandData;
    unknown->SetActionType(GuideCommandData::GuideActionType(7));
    for (GuideCommandData* data : {new GuideCommandData, unknown}) {
        stack->clear();
        // Starting at 4 makes a wrong step visible in both directions, as 3 or 5.
        document->SetDocumentState(4);
        Push(data, true);
        EXPECT_EQ(document->GetDocumentState(), 4);
        Flush();
        stack->undo();
        EXPECT_EQ(document->GetDocumentState(), 4);
        stack->redo();
        EXPECT_EQ(document->GetDocumentState(), 4);
        EXPECT_TRUE(Take().isEmpty());
    }
    EXPECT_TRUE(log.Has(QStringLiteral("Error to get command data.")));

    // Data of another command, and no document.
    auto* foreign = new GuideCommand(document, true);
    // This command has a document but data of a foreign type. The orphan below is the reverse:
    // proper data, but no document.
    foreign->SetCommandData(new TestData(QStringLiteral("x"), 1));
    stack->push(foreign);
    auto* orphan = new GuideCommand(nullptr, true);
    auto* data = new GuideCommandData;
    data->SetActionType(GuideCommandData::Clear);
    orphan->SetCommandData(data);
    stack->push(orphan);
    // The orphan was pushed last and is undone first, then the foreign one. The state is still the
    // 4 set in the loop.
    stack->undo();
    stack->undo();
    EXPECT_EQ(document->GetDocumentState(), 4);
    EXPECT_TRUE(log.Has(QStringLiteral("Error input data.")));
    EXPECT_TRUE(log.Has(QStringLiteral("Error command.")));
}

TEST_F(GuideCommandTest, ReleasedDataAnswersNothingUntilReadBack)
{
    GuideCommandData data;
    GuideCommandData::GuideActionType action;
    QMap<int, GuideItem> guides;
    QList<int> keys;
    QList<QLineF> lines;
    // New data has no payload until a setter is called, so it has no action to report and nothing
    // to write.
    EXPECT_FALSE(data.GetActionType(action));
    EXPECT_FALSE(data.Serialize(nullptr));
    EXPECT_FALSE(data.Deserialize(nullptr));

    data.SetActionType(GuideCommandData::Move);
    data.SetIndex(3);
    data.SetUndoLine(QLineF(1, 2, 3, 4));
    data.SetRedoLine(QLineF(5, 6, 7, 8));
    data.SetGuide(4, Guide(Qt::Horizontal, 1, Qt::green));
    // The same key with a guide at 2 instead of 1 replaces the first one.
    data.SetGuide(4, Guide(Qt::Horizontal, 2, Qt::green));
    ASSERT_TRUE(data.GetGuides(guides));
    EXPECT_EQ(guides, (QMap<int, GuideItem>{{4, Guide(Qt::Horizontal, 2, Qt::green)}})) << "a key is stored once";
    data.ReleaseSerializeData();
    EXPECT_FALSE(data.GetActionType(action));
    EXPECT_FALSE(data.GetGuides(guides));
    EXPECT_FALSE(data.GetIndexes(keys));
    EXPECT_FALSE(data.GetUndoLines(lines));
    EXPECT_FALSE(data.GetRedoLines(lines));
    // The type can still be asked for after the payload is gone.
    EXPECT_EQ(data.GetDataType(), 57u);
}
