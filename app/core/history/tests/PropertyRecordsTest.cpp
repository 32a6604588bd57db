// The records of the property commands: every kind through a real undo file
// and back byte for byte, the written forms value by value, the answers of
// records without a payload, and undo files cut short at every length.
#include "KestLayerFixture.h"

#include "AdjustmentChangeCommandData.h"
#include "ChangeBlendModeCommandData.h"
#include "ChangeOpacityCommandData.h"
#include "ColorCommandData.h"
#include "KTStyleChangeModelCommandData.h"
#include "KTStyleChangeModelParamsCommandData.h"
#include "KTStyleEffectInsertCommandData.h"
#include "KTStyleEffectMoveCommandData.h"
#include "KTStyleEffectRemoveCommandData.h"
#include "KestUndoFileTesting.h"
#include "LayerNameChangeCommandData.h"
#include "TextLayerChangeCommandData.h"

#include <functional>

namespace {

// Gives each seed its own values, so swapped paragraphs or fields show up. The right indent is
// negative to test the sign, and 70000 is more than 16 bits can hold. Seeds 1, 2 and 3 give the
// alignments 2, 3 and 1. The flag starts false because reading back is expected to set it.
TextParagraphParams Paragraph(int seed)
{
    TextParagraphParams p;
    p.alignment = 1 + seed % 3;
    p.leftIndent = seed;
    p.rightIndent = -seed;
    p.firstLineLeftIndent = 2 * seed;
    p.spaceBefore = 3 * seed;
    p.spaceAfter = 70000 + seed;
    p.flag = false;
    return p;
}

// Fills most properties on one side only, redo or undo, and leaves the other side at its default,
// so that a mix-up of the two sides changes the written values. With 0 the paragraph list is
// empty. The caller owns the result.
TextLayerChangeCommandData* TextChange(int paragraphs)
{
    auto* data = new TextLayerChangeCommandData;
    data->SetLayerID(3);
    data->SetText(QStringLiteral("after"));
    data->SetUndoText(QStringLiteral("before"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(19);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    data->SetFont(font);
    data->SetBrush(QBrush(QColor(1, 2, 3, 4)));
    data->SetUndoPosition(QPoint(-4, 9));
    data->SetStyle(3);
    data->SetUndoRenderMode(1);
    // 0.5 and -0.125 are exact in binary, so the written values can be compared as text.
    data->SetBend(0.5);
    data->SetUndoVDistortion(-0.125);
    QMatrix4x4 turn;
    turn.rotate(30, 0, 0, 1);
    data->SetTransformation(turn);
    data->SetOrientation(true);
    data->SetLineSpacing(-3);
    data->SetUndoHorizontalStretch(140);
    QList<TextParagraphParams> list;
    // Seeds start at 1, since seed 0 would leave the indents and the space before at zero.
    for (int i = 0; i < paragraphs; ++i)
        list.append(Paragraph(i + 1));
    data->SetParagraphParams(list);
    data->SetUndoTextArea(QRect(1, 2, 300, 40));
    return data;
}

// The sides differ in length, one undo effect against two redo effects, so their counts can't be
// swapped unnoticed. The effect data covers no bytes at all and 300 bytes, more than a one-byte
// length could tell.
KTStyleChangeModelCommandData* StyleChange()
{
    auto* data = new KTStyleChangeModelCommandData;
    data->SetUndoStyleName(QStringLiteral("Warm"));
    data->SetUndoStyleUID(QStringLiteral("{warm}"));
    data->SetRedoStyleName(QStringLiteral("Cold"));
    data->SetRedoStyleUID(QStringLiteral("{cold}"));
    data->AddUndoEffect(QStringLiteral("{a}"), QByteArray("one"), true);
    data->AddRedoEffect(QStringLiteral("{b}"), QByteArray(), false);
    data->AddRedoEffect(QStringLiteral("{c}"), QByteArray(300, 'x'), true);
    return data;
}

// One kind of record with all that the tests need to write it and read it back.
struct RecordCase
{
    const char* name;
    // Both functions return a new object on each call, which the caller must delete; the tests put
    // it straight into a unique_ptr.
    std::function<KestCommandData*()> make;
    std::function<KestCommandData*()> empty;
    // The values in the order they are written, each with its type. An empty list means that they
    // are not compared, while the round trip and the cuts still run.
    QStringList values;
};

// The order in the value lists is part of the file format: old or undo comes first for opacity,
// blend mode, name and styles, but redo comes first for text. Lists are written as a count and
// then their entries, so the colour label gives 2, then 2 and 5. Its colour is written with alpha
// first: 128 is 80 in hex, hence #80ff0000.
QList<RecordCase> Cases()
{
    return {
        {"opacity",
         [] {
             auto* d = new ChangeOpacityCommandData;
             d->SetOldOpacity(0.25);
             d->SetNewOpacity(0.75);
             d->SetLayerNuber(3);
             return d;
         },
         [] { return new ChangeOpacityCommandData; }, {"double:0.25", "double:0.75", "uint:3"}},
        {"blend mode",
         [] {
             auto* d = new ChangeBlendModeCommandData;
             d->SetOldMode(100);
             d->SetNewMode(12);
             d->SetLayerNuber(5);
             return d;
         },
         [] { return new ChangeBlendModeCommandData; }, {"uint:100", "uint:12", "uint:5"}},
        {"adjustment",
         [] {
             auto* d = new AdjustmentChangeCommandData;
             // The length is given because the first byte is zero and would otherwise end the
             // string at once. The new parameters are left unset and come out as "bytes:0".
             d->SetPrevParams(QByteArray("\0\1\2", 3));
             d->SetLayerID(4);
             return d;
         },
         [] { return new AdjustmentChangeCommandData; }, {"bytes:3", "bytes:0", "uint:4"}},
        {"name",
         [] {
             auto* d = new LayerNameChangeCommandData;
             d->SetOldName(QStringLiteral("Alt"));
             // A null name is written like an empty one, as "string:".
             d->SetNewName(QString());
             d->SetLayerID(2);
             return d;
         },
         [] { return new LayerNameChangeCommandData; }, {"string:Alt", "string:", "uint:2"}},
        {"colour label", [] { return new ColorCommandData({2, 5}, QColor(255, 0, 0, 128)); },
         [] { return new ColorCommandData; }, {"int:2", "int:2", "int:5", "string:#80ff0000"}},
        {"text without paragraphs", [] { return TextChange(0); }, [] { return new TextLayerChangeCommandData; },
         {"string:after",  "string:before", "font",     "font",      "brush",     "brush",    "point:0,0",
          "point:-4,9",    "int:3",         "int:0",    "int:0",     "int:1",     "uint:3",   "double:0.5",
          "double:0",      "double:0",      "double:0", "double:0",  "double:-0.125", "matrix", "matrix",
          "int:1",         "int:0",         "int:-3",   "int:0",     "int:100",   "int:140",  "int:100",
          "int:100",       "int:0",         "int:0",    "rect:0,0,0,0", "rect:1,2,300,40"}},
        {"text with paragraphs", [] { return TextChange(3); }, [] { return new TextLayerChangeCommandData; }, {}},
        {"effect insert",
         [] {
             auto* d = new KTStyleEffectInsertCommandData;
             d->SetRow(2);
             d->SetEffectUID(QStringLiteral("{e}"));
             d->SetEffectData(QByteArray("data"));
             d->SetEnabled(true);
             return d;
         },
         [] { return new KTStyleEffectInsertCommandData; }, {"int:2", "string:{e}", "bytes:4", "int:1"}},
        {"effect remove",
         [] {
             auto* d = new KTStyleEffectRemoveCommandData;
             // Data and enabled state are left unset, so the record must write an empty array and
             // 0 for them.
             d->SetRow(0);
             d->SetEffectUID(QStringLiteral("{e}"));
             return d;
         },
         [] { return new KTStyleEffectRemoveCommandData; }, {"int:0", "string:{e}", "bytes:0", "int:0"}},
        {"effect move",
         [] {
             auto* d = new KTStyleEffectMoveCommandData;
             d->SetSourceRow(0);
             d->SetDestinationRow(3);
             d->SetEffectUID(QStringLiteral("{e}"));
             d->SetEffectData(QByteArray("xy"));
             d->SetEnabled(true);
             return d;
         },
         [] { return new KTStyleEffectMoveCommandData; }, {"int:0", "int:3", "string:{e}", "bytes:2", "int:1"}},
        {"style", [] { return StyleChange(); }, [] { return new KTStyleChangeModelCommandData; },
         {"string:Warm", "string:{warm}", "string:Cold", "string:{cold}", "int:1", "string:{a}", "bytes:3", "int:1",
          "int:2", "string:{b}", "bytes:0", "int:0", "string:{c}", "bytes:300", "int:1"}},
        {"effect parameters",
         [] {
             auto* d = new KTStyleChangeModelParamsCommandData;
             // These effects have no UID, only data and state. Lengths of 1, 2 and 3 bytes tell
             // them apart in the written values.
             d->AddUndoEffect(QByteArray("u"), false);
             d->AddRedoEffect(QByteArray("r1"), true);
             d->AddRedoEffect(QByteArray("r22"), false);
             return d;
         },
         [] { return new KTStyleChangeModelParamsCommandData; },
         {"int:1", "bytes:1", "int:0", "int:2", "bytes:2", "int:1", "bytes:3", "int:0"}},
    };
}

} // namespace

// Checks the written values first and then the round trip. The values catch a changed order or
// type that writing and reading would share, and which a round trip alone would not notice.
TEST(PropertyRecords, EveryRecordComesBackByteForByte)
{
    for (const RecordCase& c : Cases()) {
        std::unique_ptr<KestCommandData> record(c.make());
        std::unique_ptr<KestCommandData> back(c.empty());
        if (!c.values.isEmpty()) {
            EXPECT_EQ(KestWrittenValues(*record), c.values) << c.name;
        }
        KestExpectRecordComesBack(c.name, *record, *back);
    }
}

// An undo file cut anywhere is refused; what a text record read before the
// cut stays, and no paragraph is made up from what is not there.
TEST(PropertyRecords, ACutUndoFileIsRefusedAtEveryLength)
{
    for (const RecordCase& c : Cases()) {
        std::unique_ptr<KestCommandData> record(c.make());
        KestUndoFile file;
        ASSERT_TRUE(file.Write(*record)) << c.name;
        const qint64 size = file.Size();
        // Files under 97 bytes are cut at each length. Longer ones are sampled so that the number
        // of cuts stays at 97 or fewer: 970 bytes give a step of 11 and 89 cuts. The full length
        // is left out, as that file is whole.
        for (qint64 cut = 0; cut < size; cut += 1 + size / 97) {
            // Each cut needs its own file, since truncating destroys the rest, and its own blank
            // record below, so nothing is left from an earlier read.
            KestUndoFile shorter;
            ASSERT_TRUE(shorter.Write(*record));
            ASSERT_TRUE(shorter.Truncate(cut));
            std::unique_ptr<KestCommandData> back(c.empty());
            EXPECT_FALSE(shorter.ReadInto(*back)) << c.name << " cut at " << cut;
        }
    }
    std::unique_ptr<TextLayerChangeCommandData> text(TextChange(3));
    KestUndoFile file;
    ASSERT_TRUE(file.Write(*text));
    // The third paragraph of the redo side loses its end: after it come the
    // undo side's count and the two areas.
    const qint64 tail = 4 + 2 * 16;
    TextLayerChangeCommandData back;
    ASSERT_TRUE(file.Truncate(file.Size() - tail - 10));
    EXPECT_FALSE(file.ReadInto(back));
    // Text and line spacing are written before the paragraphs, so they were read before the cut.
    EXPECT_EQ(back.GetText(), QStringLiteral("after"));
    EXPECT_EQ(back.GetLineSpacing(), -3);
    // The first two paragraphs are complete in the file, yet they are dropped as well: the list is
    // taken whole or not at all.
    EXPECT_TRUE(back.GetParagraphParams().isEmpty()) << "a count the rest cannot hold makes no paragraph";
}

TEST(PropertyRecords, ReadBackParagraphsAreFlagged)
{
    std::unique_ptr<TextLayerChangeCommandData> text(TextChange(3));
    TextLayerChangeCommandData back;
    // An assertion, because the checks below mean nothing if the read failed.
    ASSERT_TRUE(KestRoundTrip(*text, back));
    const QList<TextParagraphParams> paragraphs = back.GetParagraphParams();
    ASSERT_EQ(paragraphs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        TextParagraphParams expected = Paragraph(i + 1);
        // The flag went out as false and comes back as true, while the other fields must be
        // unchanged.
        expected.flag = true;
        EXPECT_EQ(paragraphs[i], expected);
    }
    EXPECT_TRUE(back.GetUndoParagraphParams().isEmpty());
    // Only the redo side was set to true, so this pair also shows that the sides were not swapped.
    EXPECT_TRUE(back.GetOrientation());
    EXPECT_FALSE(back.GetUndoOrientation());
    EXPECT_EQ(back.GetFont(), text->GetFont());
    EXPECT_EQ(back.GetTransformation(), text->GetTransformation());
    const QStringList values = KestWrittenValues(*text);
    // One block of 24 bytes for each redo paragraph; the undo list is empty and adds none.
    EXPECT_EQ(values.count(QStringLiteral("bytes:24")), 3);
}

TEST(PropertyRecords, RecordsWithoutPayloadGiveTheirDefaults)
{
    TextLayerChangeCommandData text;
    // Without a payload the layer ID has all bits set, which keeps it apart from layer 0.
    EXPECT_EQ(text.GetLayerID(), ~0u);
    EXPECT_EQ(text.GetHorizontalStretch(), 100);
    EXPECT_EQ(text.GetUndoVerticalStretch(), 100);
    EXPECT_TRUE(text.GetTransformation().isIdentity());
    EXPECT_TRUE(text.GetTextArea().isNull());
    // The first setter creates the payload, and from then on the ID reads 0 until SetLayerID is
    // called. The stretch keeps its default of 100 in both states.
    text.SetText(QStringLiteral("x"));
    EXPECT_EQ(text.GetLayerID(), 0u) << "a new payload";
    EXPECT_EQ(text.GetUndoHorizontalStretch(), 100);

    double opacity = 0.5;
    ChangeOpacityCommandData change;
    // The getter reports that there is no value and leaves the caller's variable alone, so 0.5
    // must survive.
    EXPECT_FALSE(change.GetNewOpacity(opacity));
    EXPECT_EQ(opacity, 0.5);

    ColorCommandData color;
    EXPECT_TRUE(color.GetLayerIndexes().isEmpty());
    // A valid colour that is fully transparent, which is not equal to a default QColor, as that
    // one is invalid.
    EXPECT_EQ(color.GetColor(), QColor(0, 0, 0, 0));

    KTStyleEffectMoveCommandData move;
    EXPECT_EQ(move.GetSourceRow(), -1);
    EXPECT_EQ(move.GetDestinationRow(), -1);
    KTStyleChangeModelCommandData style;
    // -1 means that there is no payload, whereas a payload with no effects gives 0, as after the
    // clearing below.
    EXPECT_EQ(style.GetRedoEffectCount(), -1);
    QString uid;
    QByteArray data;
    bool enabled = false;
    EXPECT_FALSE(style.GetUndoEffect(0, uid, data, enabled));
    std::unique_ptr<KTStyleChangeModelCommandData> filled(StyleChange());
    // Two redo effects have the indexes 0 and 1, so 2 is the first one outside.
    EXPECT_FALSE(filled->GetRedoEffect(2, uid, data, enabled));
    ASSERT_TRUE(filled->GetRedoEffect(1, uid, data, enabled));
    EXPECT_EQ(uid, QStringLiteral("{c}"));
    // Clearing one side must leave the other: the single undo effect is still counted.
    filled->ClearRedoData();
    EXPECT_EQ(filled->GetRedoEffectCount(), 0);
    EXPECT_EQ(filled->GetUndoEffectCount(), 1);
}
