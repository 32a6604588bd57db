// The records of the layer commands: every kind through a real undo file
// and back, byte for byte, the fixed forms value by value, and the defaults
// of records that hold nothing.
#include "KestLayerFixture.h"

#include "ColorFillLayerChangeCommandData.h"
#include "GradientFillLayerChangeCommandData.h"
#include "KestUndoFileTesting.h"
#include "LayerCreateCommandData.h"
#include "LayerMaskCreateCommandData.h"
#include "LayerMaskRemoveCommandData.h"
#include "NewAdjustmentLayerData.h"
#include "NewGradientFillLayerData.h"
#include "NewGroupLayerData.h"
#include "NewRasterLayerData.h"
#include "NewSolidColorFillLayerData.h"
#include "NewTextLayerData.h"

#include <GradientFillLayerData.h>
#include <TextParagraphParams.h>

#include <QBrush>
#include <QFont>
#include <QLineF>
#include <QMatrix4x4>

#include <functional>

namespace {

// Gives a base record values that differ from what an untouched record answers, so a value dropped
// on the way through the file shows up. The index varies the rest: index 1 gets group 0 and no
// clipping bit, index 2 gets group 1 and the clipping bit, index 3 gets group 1 without it.
void FillBase(NewLayerData& record, unsigned int index, bool withMask)
{
    record.SetName(QStringLiteral("Layer %1").arg(index));
    record.SetLayerID(index);
    record.SetOpacity(0.625);
    record.SetBlendMode(9);
    record.SetGroup(index > 1 ? 1 : 0);
    record.SetLocks(KTDocumentInterface::FlagLockImagePixels);
    // This is the layer's label colour in the base record. The solid fill record has a SetColor of
    // its own for the fill, so the qualified name keeps the two values apart.
    record.NewLayerData::SetColor(QColor(10, 20, 30, 40));
    record.SetMaskCreated(withMask);
    record.SetMaskEnabled(true);
    record.SetMaskType(true);
    record.SetClippingMaskCreated(index % 2 == 0);
    // Without a mask the enabled and type bits above are still set, so records are also covered
    // whose mask bits say more than the missing mask does.
    if (withMask) {
        record.SetMask(RampMask(40, 30));
        record.SetMaskPos(QPoint(-3, 7));
    }
}

// Gives every number of a paragraph its own value, so two swapped fields cannot cancel out. Seed 2
// gives alignment 3, indents 2, -2 and 4, and spacings 6 and 100002; seed 3 wraps the alignment
// round to 1.
TextParagraphParams Paragraph(int seed)
{
    TextParagraphParams p;
    p.alignment = 1 + seed % 3;
    p.leftIndent = seed;
    p.rightIndent = -seed;
    p.firstLineLeftIndent = 2 * seed;
    p.spaceBefore = 3 * seed;
    // Too large for 16 bits, so a form that narrowed the number would bring back another one.
    p.spaceAfter = 100000 + seed;
    // Starts cleared because reading sets it; a paragraph that began with true could not show that
    // change.
    p.flag = false;
    return p;
}

// The caller takes over the new record: the tests hold it in a unique_ptr or append it to a group.
// It always carries a mask, and its settings avoid the defaults, such as stretches of 130 and 70
// where an untouched record answers 100.
NewTextLayerData* FullText(unsigned int index)
{
    auto* text = new NewTextLayerData;
    FillBase(*text, index, true);
    text->SetText(QStringLiteral("Zwei\nZeilen"));
    QFont font(QStringLiteral("DejaVu Serif"), 17);
    font.setItalic(true);
    text->SetFont(font);
    text->SetBrush(QBrush(QColor(1, 2, 3, 4)));
    text->SetPosition(QPoint(5, 6));
    text->SetStyle(3);
    text->SetRenderMode(2);
    text->SetLineSpacing(-2);
    text->SetHorizontalStretch(130);
    text->SetVerticalStretch(70);
    text->SetTextArea(QRect(0, 0, 90, 40));
    text->SetBend(0.5);
    text->SetHDistortion(-0.25);
    text->SetVDistortion(0.125);
    QMatrix4x4 matrix;
    // The turn fills the matrix with sines and cosines, which have no short exact form, so the
    // exact comparison after reading needs the elements stored without rounding.
    matrix.rotate(33, 0, 0, 1);
    text->SetTransformation(matrix);
    text->SetOrientation(true);
    text->SetParagraphParams({Paragraph(1), Paragraph(2), Paragraph(3)});
    return text;
}

// Builds a gradient whose fields follow the seed: 1 gives style 1, angle -1, scale 51 and reverse
// on; 2 gives style 2, angle -2, scale 52 and reverse off. Two seeds therefore never give equal
// gradients within the range used here.
GradientFillLayerData Gradient(int seed)
{
    GradientFillLayerData g;
    g.baseLine = QLineF(seed, 2.5, 100, 50 + seed);
    g.additionalValue = seed;
    // The first stop is fully transparent yet has a red part, which must survive although it
    // cannot be seen.
    g.gradientStops = {{0.0, QColor(seed, 0, 0, 0)}, {0.75, QColor(0, 255, 0, 128)}};
    g.gradientStyle = seed % 4;
    g.gradientAngle = -seed;
    g.gradientScale = 50 + seed;
    g.gradientReverse = seed % 2 == 1;
    g.gradientDrawOutside = true;
    return g;
}

// Pairs a filled record with a blank one of the same class to read into. Both functions return a
// new object that the caller must delete, and std::function turns the concrete pointer of each
// lambda into the common base pointer.
struct RecordCase
{
    const char* name;
    std::function<KestCommandData*()> make;
    std::function<KestCommandData*()> empty;
};

} // namespace

// Every record written to an undo file, read back into a record of its
// class and written again gives the same bytes: nothing written is lost or
// changed on the way back.
TEST(LayerRecords, EveryRecordReadsBackToTheSameBytes)
{
    const std::vector<RecordCase> cases = {
        {"raster",
         [] {
             auto* r = new NewRasterLayerData;
             FillBase(*r, 2, true);
             r->SetRaster(PatternImage(300, 140, 9));
             r->SetRasterPos(QPoint(-20, 30));
             return r;
         },
         [] { return new NewRasterLayerData; }},
        {"text", [] { return FullText(3); }, [] { return new NewTextLayerData; }},
        {"adjustment",
         [] {
             auto* a = new NewAdjustmentLayerData;
             FillBase(*a, 4, false);
             a->SetAdjustmentID(QStringLiteral("{33333333-0000-0000-0000-000000000002}"));
             // The length is passed because the data starts with a zero byte; without it
             // QByteArray would take the bytes as a C string and end up empty.
             a->SetParams(QByteArray("\x00\x01\x02\xff", 4));
             return a;
         },
         [] { return new NewAdjustmentLayerData; }},
        {"solid fill",
         [] {
             auto* s = new NewSolidColorFillLayerData;
             FillBase(*s, 5, true);
             s->SetColor(QColor(200, 100, 50, 25));
             return s;
         },
         [] { return new NewSolidColorFillLayerData; }},
        {"gradient fill",
         [] {
             auto* g = new NewGradientFillLayerData;
             FillBase(*g, 6, false);
             const GradientFillLayerData d = Gradient(3);
             g->SetBaseLine(d.baseLine);
             g->SetAdditionalValue(d.additionalValue);
             g->SetGradientStops(d.gradientStops);
             g->SetGradientStyle(d.gradientStyle);
             g->SetGradientAngle(d.gradientAngle);
             g->SetGradientScale(d.gradientScale);
             // Gradient(3) has reverse on, since 3 % 2 is 1, so the 1 given here is the same value
             // in integer form.
             g->SetGradientReverse(1);
             g->SetGradientDrawOutside(1);
             return g;
         },
         [] { return new NewGradientFillLayerData; }},
        {"group with a nested group",
         [] {
             auto* group = new NewGroupLayerData;
             FillBase(*group, 1, true);
             group->SetCollapsedState(true);
             auto* inner = new NewGroupLayerData;
             FillBase(*inner, 2, false);
             inner->SetCollapsedState(true);
             // Appended members are passed as raw pointers and not deleted by the test. The three
             // cover a member group, a text with a mask and a raster without one.
             group->AppendLayerData(inner);
             group->AppendLayerData(FullText(3));
             auto* raster = new NewRasterLayerData;
             FillBase(*raster, 4, false);
             raster->SetRaster(PatternImage(20, 20, 4));
             group->AppendLayerData(raster);
             return group;
         },
         [] { return new NewGroupLayerData; }},
        {"layer create",
         [] {
             // The blank record is built as a raster layer, so a layer type that was written but
             // not read back would give different bytes the second time.
             auto* c = new LayerCreateCommandData(nullptr, LayerCreateCommandData::TextLayer, -1);
             c->SetBlendMode(4);
             c->SetGroup(2);
             c->SetLayerId(3);
             c->SetOpacity(0.3);
             return c;
         },
         [] { return new LayerCreateCommandData(nullptr, LayerCreateCommandData::RasterLayer, -1); }},
        {"mask create",
         [] {
             // The blank counterpart differs in each constructor argument: another mode, no image
             // and the opposite flag. Whatever the form writes of these has to come from the file.
             auto* m = new LayerMaskCreateCommandData(LayerMaskCreateCommandData::FromSource, PatternImage(50, 40, 5),
                                                      false);
             m->SetLayerId(2);
             m->SetMaskOffset(QPoint(3, -4));
             return m;
         },
         [] { return new LayerMaskCreateCommandData(LayerMaskCreateCommandData::HideAll, QSize(), true); }},
        {"mask remove",
         [] {
             auto* m = new LayerMaskRemoveCommandData;
             m->SetMaskImage(RampMask(30, 20));
             m->SetMaskOffset(QPoint(8, 9));
             m->SetLayerId(5);
             m->SetMaskType(false);
             // State off and link on are opposites, so exchanging the two on reading would change
             // the bytes.
             m->SetMaskState(false);
             m->SetMaskLinked(true);
             return m;
         },
         [] { return new LayerMaskRemoveCommandData; }},
        {"colour fill change",
         [] {
             auto* c = new ColorFillLayerChangeCommandData;
             c->SetPrevColor(QColor(1, 2, 3));
             c->SetNewColor(QColor(4, 5, 6, 7));
             c->SetLayerID(3);
             return c;
         },
         [] { return new ColorFillLayerChangeCommandData; }},
        {"gradient fill change",
         [] {
             auto* c = new GradientFillLayerChangeCommandData;
             // Two different seeds make an exchange of the previous and the new gradient visible.
             c->SetPrevData(Gradient(1));
             c->SetNewData(Gradient(2));
             c->SetLayerID(4);
             return c;
         },
         [] { return new GradientFillLayerChangeCommandData; }},
    };
    for (const RecordCase& c : cases) {
        // The unique_ptrs take over both objects at once, so they are freed at the end of each
        // round even when a check fails.
        std::unique_ptr<KestCommandData> record(c.make());
        std::unique_ptr<KestCommandData> back(c.empty());
        KestExpectRecordComesBack(c.name, *record, *back);
    }
}

// Values come back as they were, with the two changes the forms make: a
// paragraph's flag comes back set, and a record without a mask comes back
// with none.
TEST(LayerRecords, ValuesReadBackAsTheyWereSet)
{
    std::unique_ptr<NewTextLayerData> text(FullText(3));
    text->SetMask(RampMask(10, 10));
    // Clears the bit but leaves the image and the position (-3, 7) in the record. What is written
    // follows the bit, so the copy must end up with an empty mask at (0, 0).
    text->SetMaskCreated(false);
    NewTextLayerData back;
    ASSERT_TRUE(KestRoundTrip(*text, back));
    EXPECT_EQ(back.GetText(), text->GetText());
    EXPECT_EQ(back.GetFont(), text->GetFont());
    EXPECT_EQ(back.GetBrush(), text->GetBrush());
    EXPECT_EQ(back.GetTransformation(), text->GetTransformation());
    EXPECT_EQ(back.GetTextArea(), text->GetTextArea());
    EXPECT_TRUE(back.GetOrientation());
    EXPECT_EQ(back.GetHorizontalStretch(), 130);
    EXPECT_EQ(back.GetLocks(), unsigned(KTDocumentInterface::FlagLockImagePixels));
    EXPECT_EQ(back.NewLayerData::GetColor(), QColor(10, 20, 30, 40));
    const QList<TextParagraphParams> paragraphs = back.GetParagraphParams();
    // Must stop the test on a mismatch, because the loop below indexes three entries.
    ASSERT_EQ(paragraphs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // FullText built its paragraphs from seeds 1 to 3, hence i + 1; the flag is the one field
        // expected to differ from what was set.
        TextParagraphParams expected = Paragraph(i + 1);
        expected.flag = true;
        EXPECT_EQ(paragraphs[i], expected);
    }
    EXPECT_TRUE(back.GetMask().IsEmpty());
    EXPECT_EQ(back.GetMaskPos(), QPoint());

    std::unique_ptr<KestCommandData> removed(new LayerMaskRemoveCommandData);
    auto* mask = static_cast<LayerMaskRemoveCommandData*>(removed.get());
    mask->SetMaskImage(RampMask(30, 20));
    mask->SetMaskState(false);
    mask->SetMaskLinked(true);
    LayerMaskRemoveCommandData maskBack;
    ASSERT_TRUE(KestRoundTrip(*removed, maskBack));
    VLImageRGBA32 image;
    // Both variables start at the opposite of the expected answer, so a getter that reports
    // success without filling them in is caught.
    bool enabled = true;
    bool linked = false;
    ASSERT_TRUE(maskBack.GetMaskImage(image) && maskBack.GetMaskState(enabled) && maskBack.GetMaskLinked(linked));
    EXPECT_TRUE(image == RampMask(30, 20));
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(linked);
}

// The written forms, value by value.
TEST(LayerRecords, FormsWriteTheirValuesInOrder)
{
    // A base record without the mask bit writes no mask, whatever was set;
    // the transparent label is eight zeros.
    NewRasterLayerData raster;
    raster.SetRaster(PatternImage(16, 8, 1));
    raster.SetName(QStringLiteral("R"));
    raster.SetLayerID(2);
    raster.SetMask(RampMask(4, 4));
    raster.SetMaskEnabled(true);
    // The raster's image and position come first, then the eight values of the base record, a
    // count the checks below rely on. The 1 near the end comes from the enabled bit alone, which
    // shows that SetMask does not raise the created bit. Opacity is 0 here, although a record with
    // no setter called answers -1.
    EXPECT_EQ(KestWrittenValues(raster), QStringList({"image:16x8", "point:0,0", "string:R", "uint:2", "double:0",
                                                      "uint:0", "uint:0", "uint:0", "uint:1", "string:#00000000"}));

    // Three paragraphs: the count and three arrays of 24 bytes.
    std::unique_ptr<NewTextLayerData> text(FullText(3));
    const QStringList textValues = KestWrittenValues(*text);
    // indexOf gives -1 when the text area is missing, which the + 1 turns into 0, so the assertion
    // below catches it before mid reads from a wrong place.
    const int count = textValues.indexOf(QStringLiteral("rect:0,0,90,40")) + 1;
    ASSERT_GT(count, 0);
    EXPECT_EQ(textValues.mid(count, 4), QStringList({"int:3", "bytes:24", "bytes:24", "bytes:24"}));

    // A group with no members: flag, base record, count 0.
    NewGroupLayerData empty;
    empty.SetName(QStringLiteral("G"));
    empty.SetCollapsedState(true);
    const QStringList emptyValues = KestWrittenValues(empty);
    EXPECT_EQ(emptyValues.first(), QStringLiteral("int:1"));
    EXPECT_EQ(emptyValues.last(), QStringLiteral("int:0"));
    // One collapsed flag, eight base values and one member count.
    EXPECT_EQ(emptyValues.size(), 1 + 8 + 1);

    // Members: a raster's full record and its base record once more; a
    // member group's flag and base record only.
    NewGroupLayerData group;
    group.SetName(QStringLiteral("G"));
    auto* member = new NewRasterLayerData;
    member->SetName(QStringLiteral("M"));
    member->SetRaster(PatternImage(8, 8, 2));
    group.AppendLayerData(member);
    auto* inner = new NewGroupLayerData;
    inner->SetName(QStringLiteral("I"));
    group.AppendLayerData(inner);
    const QStringList values = KestWrittenValues(group);
    EXPECT_EQ(values.count(QStringLiteral("string:M")), 2);
    EXPECT_EQ(values.count(QStringLiteral("string:I")), 1);
    // Index 0 holds the flag, 1 to 8 the base record and 9 the member count, so the first member
    // starts at 10 with a number written ahead of its record.
    EXPECT_EQ(values.mid(10, 3), QStringList({"uint:34", "image:8x8", "point:0,0"}));
    // The raster member takes 1 leading number, 2 values of its own and its 8 base values twice,
    // 19 in all, so the member group starts at 29. Its collapsed flag follows at 30.
    EXPECT_EQ(values.mid(10 + 1 + 2 + 8 + 8, 2), QStringList({"uint:36", "int:0"}));

    // The gradient change: index, then each gradient.
    GradientFillLayerChangeCommandData change;
    change.SetLayerID(7);
    change.SetPrevData(GradientFillLayerData());
    change.SetNewData(Gradient(1));
    // Compares the index and the eight values after it, which come from a default-constructed
    // GradientFillLayerData; changing a default in that struct changes this list.
    EXPECT_EQ(KestWrittenValues(change).mid(0, 9),
              QStringList({"uint:7", "line", "int:0", "int:0", "int:0", "int:-90", "int:100", "int:0", "int:0"}));
}

// Records that never had a setter called answer the defaults and hold no
// payload; one bit setter leaves the other bits alone.
TEST(LayerRecords, EmptyRecordsAnswerTheirDefaults)
{
    NewTextLayerData text;
    EXPECT_EQ(text.GetOpacity(), -1.0);
    EXPECT_EQ(text.GetHorizontalStretch(), 100);
    EXPECT_EQ(text.GetVerticalStretch(), 100);
    EXPECT_EQ(text.NewLayerData::GetColor(), QColor(Qt::transparent));
    EXPECT_TRUE(text.GetTransformation().isIdentity());
    text.SetText(QStringLiteral("only text"));
    EXPECT_EQ(text.GetHorizontalStretch(), 100) << "a new payload renders unstretched";

    NewGradientFillLayerData gradient;
    EXPECT_EQ(gradient.GetGradientAngle(), 90);
    EXPECT_EQ(gradient.GetGradientScale(), 100);
    EXPECT_EQ(gradient.GetType(), -1);
    gradient.SetGradientStyle(2);
    // The first setter call gives the record its payload, and GetType moves from -1 to 1. The
    // angle still answers 90 afterwards, so fields not yet set keep the same defaults in a new
    // payload.
    EXPECT_EQ(gradient.GetType(), 1);
    EXPECT_EQ(gradient.GetGradientAngle(), 90);

    NewSolidColorFillLayerData solid;
    EXPECT_EQ(solid.GetType(), -1);
    // An unset fill answers an invalid QColor, unlike the unset label colour, which is a valid
    // transparent one.
    EXPECT_FALSE(solid.GetColor().isValid());

    NewGroupLayerData group;
    EXPECT_TRUE(group.GetLayersData().isEmpty());
    group.AppendLayerData(new NewRasterLayerData);
    // After the release the group answers like one that was never filled, with no members and not
    // collapsed.
    group.ReleaseSerializeData();
    EXPECT_TRUE(group.GetLayersData().isEmpty());
    EXPECT_FALSE(group.GetCollapsedState());

    NewLayerData flags;
    flags.SetMaskLinked(true);
    flags.SetClippingMaskCreated(true);
    flags.SetMaskType(true);
    // Clearing comes last, after two other bits were set, so a setter that overwrote the whole
    // value instead of its own bit would lose them.
    flags.SetMaskLinked(false);
    EXPECT_FALSE(flags.GetMaskLinked());
    EXPECT_TRUE(flags.GetClippingMaskCreated());
    EXPECT_TRUE(flags.GetMaskType());
    EXPECT_FALSE(flags.GetMaskEnabled());
    EXPECT_FALSE(flags.GetMaskCreated());

    LayerMaskRemoveCommandData mask;
    unsigned int index = 0;
    // The return value tells whether an index is held, so a caller must check it before using the
    // output variable.
    EXPECT_FALSE(mask.GetLayerId(index));
}

// A damaged file: the group record stops at the cut and keeps no member it
// could not read whole.
TEST(LayerRecords, ACutGroupRecordFailsWithoutHalfMembers)
{
    NewGroupLayerData group;
    group.SetName(QStringLiteral("G"));
    for (int i = 0; i < 3; ++i) {
        auto* member = new NewRasterLayerData;
        member->SetRaster(PatternImage(64, 64, quint32(i)));
        member->SetName(QStringLiteral("M%1").arg(i));
        group.AppendLayerData(member);
    }
    KestUndoFile file;
    ASSERT_TRUE(file.Write(group));
    // Members are written last in a group's form, so ten bytes off the end damage the third member
    // and leave the first two whole.
    ASSERT_TRUE(file.Truncate(file.Size() - 10));
    NewGroupLayerData back;
    EXPECT_FALSE(file.ReadInto(back));
    // A failed read does not leave the record empty: the two members read before the cut stay in
    // it, and the third is not added.
    EXPECT_EQ(back.GetLayersData().size(), 2);
}
