/*
 * Exercises a batch document from three sides: when it reports itself modified, what its text form
 * carries and how forgiving reading is, and which entries a logged write leaves out. Most text
 * tests fill or seed a document, pass text through Serialize or Deserialize, and compare the
 * result by settings or by a flattened listing of the entry tree. The helpers that flatten a tree
 * include the fields the text keeps, so fields it drops are tested separately. Later tests compare
 * the order of entries with one-by-one insertion, and the streaming reader with the DOM reader.
 */
#include "BatchTreeFixtures.h"
#include "KTBatchDocument.h"
#include "KTBatchInputModel.h"
#include "KTBatchOutput.h"
#include "KTStyle.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace BatchTest;
using S = KTBatchOutputSettings;
using Node = TreeNode<BatchNodeData>;

// Turns the recorded signals into the sequence of states they carried, so a test can compare order
// and number of changes in one step.
QList<int> States(const QSignalSpy& spy)
{
    QList<int> states;
    for (const QList<QVariant>& call : spy)
        states << call.at(0).toInt();
    return states;
}

// The state is a latch: the first change takes it from 0 to 1 and emits, and later changes stay
// silent until someone sets it back to 0.
TEST(KTBatchDocument, ModificationStateRisesOnceAndStyleIsCopied)
{
    KTBatchDocument doc;
    QSignalSpy state(&doc, &KTBatchDocument::ModificationStateChanged);
    QSignalSpy name(&doc, &KTBatchDocument::DocumentNameChanged);
    EXPECT_EQ(doc.ModificationState(), 0);
    EXPECT_EQ(doc.GetInputModel()->rowCount(), 0);
    EXPECT_EQ(doc.GetStyle()->GetEffectCount(), 0);
    EXPECT_TRUE(doc.GetStyle()->GetName().isEmpty() && doc.GetStyle()->GetUID().isEmpty());
    EXPECT_EQ(doc.GetStyle()->parent(), &doc);

    // None of these calls may emit a state change: setting the current state again is no change,
    // and the file name, group filter and document name do not count as content. The repeated
    // document name also emits just once.
    doc.SetModificationState(0);
    doc.SetFileName("/a.batch");
    doc.SetGroupFilter("g");
    doc.SetDocumentName("UntitledBatch-1");
    doc.SetDocumentName("UntitledBatch-1");
    EXPECT_EQ(name.count(), 1);
    EXPECT_TRUE(state.isEmpty());

    // Adding an effect is not watched; the caller marks the change.
    doc.GetStyle()->AppendEffect("{e}", "d", true);
    EXPECT_EQ(doc.ModificationState(), 0);

    // Any kind of change raises the state once.
    doc.GetInputModel()->InsertBranch(File("a"), QModelIndex());
    doc.GetInputModel()->InsertBranch(File("b"), QModelIndex());
    doc.GetOutputSettings()->SetICCProfile("x");
    // Four changes so far, two inserts, a profile and an enabled flag, yet the spy holds a single
    // 1 because the state was already raised by the first.
    doc.GetInputModel()->setEnabled(doc.GetInputModel()->index(0, 0), false);
    EXPECT_EQ(States(state), QList<int>({ 1 }));
    doc.SetModificationState(1);
    EXPECT_EQ(state.count(), 1);
    doc.SetModificationState(0);
    // After the reset the latch is armed again, so removing a row adds one more 1 to the sequence.
    doc.GetInputModel()->removeRows(0, 1);
    EXPECT_EQ(States(state), QList<int>({ 1, 0, 1 }));

    // The style takes copies of the other style's effects, in order, and
    // stays unmarked.
    doc.SetModificationState(0);
    state.clear();
    KTStyle other;
    other.AppendEffect("{1}", "a", true);
    other.AppendEffect("{2}", "b", false);
    other.AppendEffect("{3}", "c", true);
    doc.SetStyle(other);
    // Passing the document its own style must leave the three effects in place; an implementation
    // that cleared its list before copying would end with none.
    doc.SetStyle(*doc.GetStyle());
    ASSERT_EQ(doc.GetStyle()->GetEffectCount(), 3);
    EXPECT_EQ(doc.GetStyle()->EffectAt(0), "{1}");
    EXPECT_EQ(doc.GetStyle()->DataAt(2), QByteArray("c"));
    EXPECT_FALSE(doc.GetStyle()->IsEnabled(1));
    EXPECT_TRUE(state.isEmpty());
}

// ---- text form ---------------------------------------------------------------

void FillEverything(KTBatchDocument& doc)
{
    // Gives the settings distinctive values, so that a value lost or swapped on the way through
    // the text shows up in a comparison. The fractions 0.5, 0.25, 0.125 and 1234.5 are exact in
    // binary, which lets the tests compare them with plain equality.
    S& out = *doc.GetOutputSettings();
    S::ImageSize size;
    size.restriction = S::Maximum;
    size.size = 1234.5;
    size.unit = S::Inches;
    size.side = S::Vertical;
    size.resolution = 150;
    out.SetImageSizeSettings(size);
    out.SetFormat("PNG", QByteArray::fromHex("01ab"));
    out.SetPath("/out/put");
    out.SetFolderStructure(S::OneFolder);
    out.SetPrefixSeparator("-");
    out.SetSuffixSeparator("_");
    out.SetNamingTemplate(S::Prefix, S::Date);
    out.SetCustomTemplate(S::Middle, "Shot");
    out.SetNamingTemplate(S::Suffix, S::Number);
    out.SetStartNumber(S::Suffix, 7);
    out.SetDigitsCount(S::Suffix, 4);
    S::Transformation t;
    t.state = true;
    t.angle = -30;
    t.margins = QMargins(1, 2, 3, 4);
    t.blending = 3;
    t.opacity = 0.5;
    t.shadowEnabled = false;
    t.shadowColor = QColor("#123456");
    t.shadowMode = 2;
    t.shadowOpacity = 0.25;
    t.shadowAngle = 45;
    t.shadowDistance = 9;
    t.shadowSize = 11;
    t.backgroundType = S::Pattern;
    t.backgroundColor = QColor("#abcdef");
    t.backgroundPattern = 3;
    t.backgroundPatternOffset = QPoint(-4, 6);
    t.backgroundImage = "/bg.png";
    t.backgroundOpacity = 0.125;
    t.customOutput = true;
    t.customSize = QSize(1024, 768);
    out.SetTransformationSettings(t);
    S::Crop crop;
    crop.type = S::CustomCrop;
    crop.size = QSize(300, 200);
    crop.alignment = int(Qt::AlignLeft | Qt::AlignTop);
    out.SetCropSettings(crop);
    // The length is given because the first byte is zero and would otherwise end the string. The
    // six bytes are written as "00ff20696363".
    out.SetICCProfile(QByteArray("\x00\xff icc", 6));

    doc.GetStyle()->AppendEffect("{11111111-1111-1111-1111-111111111111}", QByteArray("\x01\x02", 2), true);
    // An effect with no data and switched off, the opposite of the one before it, so both flag
    // values and an empty data attribute go through the text.
    doc.GetStyle()->AppendEffect("{22222222-2222-2222-2222-222222222222}", QByteArray(), false);

    KTBatchInputModel& model = *doc.GetInputModel();
    // Two levels of folders: G counts 1 file, F counts its own a.jpg plus G's, which makes 2. With
    // the two top-level files below, the model holds 4 file nodes.
    Node* folder = Folder("F", { File("a.jpg", "/in/F/a.jpg"), Folder("G", { File("b.png", "/in/F/G/b.png") }, "/in/F/G") },
                          "/in/F");
    folder->data.inputInfo = "Folder";
    folder->data.lastModification = "2024-01-02";
    model.InsertBranch(folder, QModelIndex());
    // Inserted as y before x, although reading sorts siblings by name; the listings before and
    // after match only if inserting sorts too.
    model.InsertBranch(File("y.tif", "/in/y.tif"), QModelIndex());
    model.InsertBranch(File("x.jpg", "/in/x.jpg"), QModelIndex());
    // Tool tip and enabled flag are set on a top-level file here so that the round trip can show
    // that neither is carried by the text.
    model.setToolTip(model.index(1, 0), "a tip that is not kept");
    model.setEnabled(model.index(1, 0), false);
}

// The tree as "name(kind,count,path)[children]", depth first.
QString Dump(const KTBatchInputModel& model, const QModelIndex& parent = QModelIndex())
{
    // Recursion puts a folder's children in brackets straight after it, so two equal strings mean
    // equal nesting and order as well as equal fields. The information text and modification date
    // follow the path. Tool tip and enabled flag are not in the string.
    QString text;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const BatchNodeData* d = model.getNodeData(index);
        text += QStringLiteral("%1(%2,%3,%4,%5,%6)").arg(d->inputText).arg(d->type).arg(d->filesCount)
                    .arg(d->fileName, d->inputInfo, d->lastModification);
        if (model.rowCount(index) > 0)
            text += "[" + Dump(model, index) + "]";
    }
    return text;
}

// Writes a filled document, reads it into a second one and compares part by part, then writes the
// second one and expects the identical text. The last step also catches a value that is read
// correctly but written differently the next time.
TEST(KTBatchDocumentXml, EverythingCarriedComesBack)
{
    KTBatchDocument doc;
    doc.SetDocumentName("Holiday");
    FillEverything(doc);
    const QString text = doc.Serialize(nullptr);

    EXPECT_TRUE(text.startsWith("<!DOCTYPE batch>\n<root name=\"Holiday\">\n    <input>\n        <inputElement "))
        << text.left(120).toStdString();
    EXPECT_FALSE(text.contains("<?xml"));
    for (const char* piece : { "transformationMargins=\"1 2 3 4\"", "data=\"01ab\"",
                               "transformationShadowColor=\"#123456\"", "transformationBackgroundPattern=\"3 -4 6\"",
                               "ICCProfile=\"00ff20696363\"", "<effect " })
        EXPECT_TRUE(text.contains(piece)) << piece;
    EXPECT_FALSE(text.contains("toolTip"));
    EXPECT_FALSE(text.contains("cropEnabled"));

    KTBatchDocument copy;
    copy.SetDocumentName("Other");
    QSignalSpy state(&copy, &KTBatchDocument::ModificationStateChanged);
    ASSERT_TRUE(copy.Deserialize(text));
    EXPECT_EQ(copy.GetDocumentName(), "Other"); // the caller names the document
    EXPECT_EQ(copy.ModificationState(), 0);
    // Replacing the content raises the state like any other change, and a successful read then
    // puts it back to 0, so a listener sees both steps.
    EXPECT_EQ(States(state), QList<int>({ 1, 0 }));

    EXPECT_EQ(Dump(*copy.GetInputModel()), Dump(*doc.GetInputModel()));
    EXPECT_EQ(copy.GetInputModel()->GetFileNodesCount(), 4);
    const QModelIndex tipped = copy.GetInputModel()->index(1, 0);
    EXPECT_TRUE(copy.GetInputModel()->getNodeData(tipped)->toolTip.isEmpty());
    // The entry was disabled before writing. The flag is not in the text, so the entry comes back
    // enabled, as a new one is.
    EXPECT_TRUE(copy.GetInputModel()->getNodeData(tipped)->enabled);

    const S& a = *doc.GetOutputSettings();
    const S& b = *copy.GetOutputSettings();
    QString formatA, formatB;
    QByteArray optionsA, optionsB;
    a.GetFormat(formatA, optionsA);
    b.GetFormat(formatB, optionsB);
    EXPECT_EQ(formatB, formatA);
    EXPECT_EQ(optionsB, optionsA);
    EXPECT_EQ(b.GetPath(), a.GetPath());
    EXPECT_EQ(b.GetFolderStructure(), a.GetFolderStructure());
    EXPECT_EQ(b.GetPrefixSeparator(), "-");
    EXPECT_EQ(b.GetSuffixSeparator(), "_");
    // Covers the four values of each part, including those its template does not use; these match
    // because both documents started from the same defaults.
    for (const S::NamingPart part : { S::Prefix, S::Middle, S::Suffix }) {
        EXPECT_EQ(b.GetNamingTemplate(part), a.GetNamingTemplate(part));
        EXPECT_EQ(b.GetCustomTemplate(part), a.GetCustomTemplate(part));
        EXPECT_EQ(b.GetStartNumber(part), a.GetStartNumber(part));
        EXPECT_EQ(b.GetDigitsCount(part), a.GetDigitsCount(part));
    }
    EXPECT_TRUE(b.GetImageSizeSettings() == a.GetImageSizeSettings());
    EXPECT_TRUE(b.GetTransformationSettings() == a.GetTransformationSettings());
    EXPECT_TRUE(b.GetCropSettings() == a.GetCropSettings());
    EXPECT_EQ(b.GetICCProfile(), a.GetICCProfile());

    ASSERT_EQ(copy.GetStyle()->GetEffectCount(), 2);
    EXPECT_EQ(copy.GetStyle()->EffectAt(0), doc.GetStyle()->EffectAt(0));
    EXPECT_EQ(copy.GetStyle()->DataAt(0), QByteArray("\x01\x02", 2));
    EXPECT_TRUE(copy.GetStyle()->IsEnabled(0));
    EXPECT_FALSE(copy.GetStyle()->IsEnabled(1));

    // Writing the copy gives the same text.
    copy.SetDocumentName("Holiday");
    EXPECT_EQ(copy.Serialize(nullptr), text);
}

// An untouched document still writes its setting elements, but leaves out values that the chosen
// mode or template does not use. Reading such a text must therefore leave those values alone
// instead of setting them to zero.
TEST(KTBatchDocumentXml, EmptyDocumentAndUnusedNamingValues)
{
    KTBatchDocument doc;
    const QString text = doc.Serialize(nullptr);
    EXPECT_TRUE(text.contains("<input/>"));
    EXPECT_TRUE(text.contains("<style/>"));
    for (const char* tag : { "imageSize", "imageFormat", "folder", "folderStructure", "naming", "prefix", "middle",
                             "suffix", "transformation", "crop", "advancedOutput" })
        EXPECT_TRUE(text.contains(QStringLiteral("<%1 ").arg(tag))) << tag;
    EXPECT_FALSE(text.contains("size=\"800\"")); // not written for the original size

    // A part keeps the values its template does not use.
    KTBatchDocument target;
    // The text says nothing about these two values, so 6 and 4, set before the read, must still be
    // there after it.
    target.GetOutputSettings()->SetDigitsCount(S::Prefix, 6);
    target.GetOutputSettings()->SetStartNumber(S::Middle, 4);
    ASSERT_TRUE(target.Deserialize(text));
    EXPECT_EQ(target.GetOutputSettings()->GetDigitsCount(S::Prefix), 6);
    EXPECT_EQ(target.GetOutputSettings()->GetStartNumber(S::Middle), 4);
    EXPECT_EQ(target.GetOutputSettings()->GetImageSizeSettings().size, 800.0);
}

// One row of the table below: the label names the rule in a failure message, the body is the text
// to read, and the callback inspects the document once reading has succeeded.
struct ReadingCase
{
    const char* what;
    const char* body; // inside <root>
    std::function<void(const KTBatchDocument&)> check;
};

// Pins down how reading treats values that are absent, empty, malformed or out of range. The
// outcome depends on the attribute: some fall back to a default, some read as 0, and some are
// ignored, so a change to one conversion helper can break several rows.
TEST(KTBatchDocumentXml, ReadingRules)
{
    const ReadingCase cases[] = {
        { "original size ignores size, missing resolution reads 0",
          R"(<output><imageSize restriction="0" size="1000" side="0" unit="1"/></output>)",
          [](const KTBatchDocument& d) {
              // With restriction 0 the written size 1000, side 0 and unit 1 are skipped and the
              // defaults stay. Resolution is read in this mode too, and being absent it becomes 0.
              const S::ImageSize s = d.GetOutputSettings()->GetImageSizeSettings();
              EXPECT_EQ(s.size, 800.0);
              EXPECT_EQ(s.side, S::LongerSide);
              EXPECT_EQ(s.unit, S::Pixels);
              EXPECT_EQ(s.resolution, 0);
          } },
        { "a restriction reads missing values as 0",
          R"(<output><imageSize restriction="2" size="abc"/></output>)",
          [](const KTBatchDocument& d) {
              // With another restriction the values are taken even when unusable: "abc" gives 0.0,
              // and the absent side becomes 0, which is Horizontal and not the default LongerSide.
              const S::ImageSize s = d.GetOutputSettings()->GetImageSizeSettings();
              EXPECT_EQ(s.restriction, S::Minimum);
              EXPECT_EQ(s.size, 0.0);
              EXPECT_EQ(s.side, S::Horizontal);
          } },
        { "crop enabled in an older file means a custom crop",
          R"(<output><crop cropEnabled="1" cropType="2" cropWidth=""/></output>)",
          [](const KTBatchDocument& d) {
              // The old flag wins over cropType 2. Empty and absent differ here: the empty width
              // converts to 0, while the absent height falls back to 600.
              const S::Crop c = d.GetOutputSettings()->GetCropSettings();
              EXPECT_EQ(c.type, S::CustomCrop);
              EXPECT_EQ(c.size, QSize(0, 600));
              EXPECT_EQ(c.alignment, 132);
          } },
        { "no transformation is off, without shadow or margins",
          R"(<output/>)",
          [](const KTBatchDocument& d) {
              // Without the element, a shadow opacity of 0.75 is expected. The next row, whose
              // element merely lacks that attribute, expects 1.0, so the two kinds of absence have
              // separate defaults.
              const S::Transformation t = d.GetOutputSettings()->GetTransformationSettings();
              EXPECT_FALSE(t.state);
              EXPECT_FALSE(t.shadowEnabled);
              EXPECT_EQ(t.margins, QMargins());
              EXPECT_EQ(t.backgroundOpacity, 1.0);
              EXPECT_EQ(t.shadowOpacity, 0.75);
              EXPECT_EQ(d.GetOutputSettings()->GetCropSettings(), S::Crop());
          } },
        { "transformation values: empty, short lists, colours, missing pattern",
          R"(<output><transformation transformationAngle="" transformationMargins="7 x"
             transformationShadowColor="nonsense" transformationOpacity="0.25"/></output>)",
          [](const KTBatchDocument& d) {
              // Of "7 x" the 7 is the first margin, the unreadable second item becomes 0, and the
              // two that are not there become 0 as well. A colour that cannot be parsed ends up
              // invalid, whereas an absent one becomes black.
              const S::Transformation t = d.GetOutputSettings()->GetTransformationSettings();
              EXPECT_EQ(t.angle, 0);
              EXPECT_EQ(t.margins, QMargins(7, 0, 0, 0));
              EXPECT_FALSE(t.shadowColor.isValid());
              EXPECT_EQ(t.backgroundColor, QColor(Qt::black));
              EXPECT_EQ(t.opacity, 0.25);
              EXPECT_EQ(t.shadowOpacity, 1.0);
              EXPECT_EQ(t.shadowDistance, 5);
              EXPECT_EQ(t.backgroundPattern, 0); // the application's pattern
              EXPECT_EQ(t.customSize, QSize(800, 600));
          } },
        { "input siblings sort, a missing type is a folder, a file's children are ignored",
          R"(<input><inputElement inputText="b" type="1" fileName="/b"><inputElement inputText="hidden" type="1"/></inputElement>
             <inputElement inputText="a" type="1"/><inputElement inputText="z"><inputElement inputText="c" type="1"/></inputElement>
             <other inputText="q" type="1"/></input>)",
          [](const KTBatchDocument& d) {
              // The entry without a type is the folder z, and it comes before the files a and b.
              // Three files are counted: a, b and the c inside z. The element below b is dropped
              // because b is a file, and the one named "other" because it is not an input element.
              const KTBatchInputModel& m = *d.GetInputModel();
              EXPECT_EQ(Names(m), QStringList({ "z", "a", "b" }));
              EXPECT_EQ(m.rowCount(m.index(2, 0)), 0);
              EXPECT_EQ(m.GetFileNodesCount(), 3);
              EXPECT_EQ(m.getNodeData(m.index(0, 0))->filesCount, 1);
          } },
        { "effects without an identifier are dropped, without a flag disabled",
          R"(<style><effect data="01"/><effect UID="" enabled="1"/><effect UID="{x}" data="zz0a"/></style>)",
          [](const KTBatchDocument& d) {
              // Of three effects just the one with a non-empty identifier is left. The count of 1
              // also shows that "{old}", added before reading, was replaced and not kept
              // alongside.
              ASSERT_EQ(d.GetStyle()->GetEffectCount(), 1);
              EXPECT_EQ(d.GetStyle()->EffectAt(0), "{x}");
              EXPECT_FALSE(d.GetStyle()->IsEnabled(0));
          } },
        { "naming parts read only what their template uses",
          R"(<output><naming><prefix type="4"/><unknown type="1"/><suffix type="1" startAt="-3" count="2"/></naming></output>)",
          [](const KTBatchDocument& d) {
              // The prefix has a custom template but no text, so its text becomes empty. The
              // middle part has no element at all and keeps its default "Image". The start number
              // -3 is refused and stays 1, while the count of 2 next to it is accepted.
              const S& s = *d.GetOutputSettings();
              EXPECT_EQ(s.GetNamingTemplate(S::Prefix), S::Custom);
              EXPECT_TRUE(s.GetCustomTemplate(S::Prefix).isEmpty());
              EXPECT_EQ(s.GetNamingTemplate(S::Middle), S::Custom);
              EXPECT_EQ(s.GetCustomTemplate(S::Middle), "Image");
              EXPECT_EQ(s.GetStartNumber(S::Suffix), 1); // negative: ignored
              EXPECT_EQ(s.GetDigitsCount(S::Suffix), 2);
          } },
        { "numbers beyond the named values are kept and written back as they are",
          R"(<input><inputElement inputText="odd" type="5"/></input><output><folderStructure type="2"/>
             <imageSize restriction="9" side="-1" unit="4" size="3"/><naming><prefix type="6"/></naming></output>)",
          [](const KTBatchDocument& d) {
              // Values without an enumerator pass through as plain numbers, so a file using them
              // is not altered by reading and writing it. Code that switches on these settings
              // must expect such values.
              const S& s = *d.GetOutputSettings();
              EXPECT_EQ(int(s.GetFolderStructure()), 2);
              EXPECT_EQ(int(s.GetImageSizeSettings().restriction), 9);
              EXPECT_EQ(int(s.GetImageSizeSettings().side), -1);
              EXPECT_EQ(int(s.GetImageSizeSettings().unit), 4);
              EXPECT_EQ(int(s.GetNamingTemplate(S::Prefix)), 6);
              EXPECT_EQ(d.GetInputModel()->GetFileNodesCount(), 1); // an odd kind counts as a file
              const QString text = d.Serialize(nullptr);
              for (const char* piece : { "<folderStructure type=\"2\"/>", "restriction=\"9\"", "side=\"-1\"",
                                         "unit=\"4\"", "<prefix type=\"6\"/>", "type=\"5\"" })
                  EXPECT_TRUE(text.contains(piece)) << piece;
          } },
        { "no output leaves the settings",
          R"(<input/>)",
          [](const KTBatchDocument& d) {
              // An absent output element keeps the seeded path and profile, but an absent style
              // element does not keep the seeded effect: the style ends up empty.
              EXPECT_EQ(d.GetOutputSettings()->GetPath(), "/kept");
              EXPECT_EQ(d.GetOutputSettings()->GetICCProfile(), QByteArray("kept"));
              EXPECT_EQ(d.GetStyle()->GetEffectCount(), 0);
          } },
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a new document seeded with a path, a profile and an effect, so that the
        // callbacks can tell a value that was kept from one that was replaced.
        KTBatchDocument doc;
        doc.GetOutputSettings()->SetPath("/kept");
        doc.GetOutputSettings()->SetICCProfile("kept");
        doc.GetStyle()->AppendEffect("{old}", QByteArray(), true);
        ASSERT_TRUE(doc.Deserialize(QStringLiteral("<!DOCTYPE batch>\n<root>%1</root>").arg(c.body)));
        EXPECT_EQ(doc.ModificationState(), 0);
        c.check(doc);
    }
}

// A refused text must change nothing at all, so it has to be found unusable before the first part
// of the document is replaced.
TEST(KTBatchDocumentXml, BadTextLeavesTheDocumentAsItWas)
{
    // In order: an element that is not closed, a different document type, no document type, no
    // text, and two root elements.
    const char* texts[] = {
        "<!DOCTYPE batch>\n<root><input><inputElement inputText=\"x\"></input></root>",
        "<!DOCTYPE other>\n<root><input/></root>",
        "<root><input/></root>",
        "",
        "<!DOCTYPE batch>\n<root/><root/>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        KTBatchDocument doc;
        FillEverything(doc);
        // The state starts at 1 and the spy is created afterwards, so a raise and reset during a
        // failed read would be recorded, and so would a lost mark of unsaved changes.
        doc.SetModificationState(1);
        const QString before = doc.Serialize(nullptr);
        QSignalSpy state(&doc, &KTBatchDocument::ModificationStateChanged);
        EXPECT_FALSE(doc.Deserialize(text));
        EXPECT_EQ(doc.Serialize(nullptr), before);
        EXPECT_EQ(doc.ModificationState(), 1);
        EXPECT_TRUE(state.isEmpty());
    }
}

// Builds a text whose elements are nested to the given depth. Depth 4 gives root, input and two
// input elements inside each other. These have no type and so read as folders; as files, their
// children would be ignored and the tree would be one level deep.
QString NestedText(int depth)
{
    // "root" and "input" are two of the levels.
    QString text = "<!DOCTYPE batch>\n<root><input>";
    for (int i = 2; i < depth; ++i)
        text += "<inputElement inputText=\"d\">";
    // A comment is not an element: the text with the greatest permitted depth is accepted with
    // this one at its bottom.
    text += "<!-- bottom -->";
    for (int i = 2; i < depth; ++i)
        text += "</inputElement>";
    return text + "</input></root>";
}

// Tries a huge depth and the first depth beyond the limit, which must fail without touching the
// entries already there, and then the limit itself, which must be read in full.
TEST(KTBatchDocumentXml, NestingDepthIsLimited)
{
    for (const int depth : { 50000, KTBatchDocument::kMaxDepth + 1 }) {
        SCOPED_TRACE(depth);
        KTBatchDocument doc;
        doc.GetInputModel()->InsertBranch(File("kept"), QModelIndex());
        EXPECT_FALSE(doc.Deserialize(NestedText(depth)));
        EXPECT_EQ(Names(*doc.GetInputModel()), QStringList({ "kept" }));
    }

    KTBatchDocument doc;
    ASSERT_TRUE(doc.Deserialize(NestedText(KTBatchDocument::kMaxDepth)));
    int levels = 0;
    // Follows the first child downwards until there is none. Root and input are not entries, hence
    // two levels fewer than the limit.
    for (QModelIndex index = doc.GetInputModel()->index(0, 0); index.isValid();
         index = doc.GetInputModel()->index(0, 0, index))
        ++levels;
    EXPECT_EQ(levels, KTBatchDocument::kMaxDepth - 2);
    // And it writes back, deep as it is.
    EXPECT_EQ(doc.Serialize(nullptr).count("<inputElement"), KTBatchDocument::kMaxDepth - 2);
}

// ---- warnings of a run -----------------------------------------------------------

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Creates the files that count as present. The folder "gone" and the file "<b>&.jpg" are
        // not created. Two of the names differ just in case, which makes them separate files only
        // on a case-sensitive file system.
        for (const char* name : { "present/p.jpg", "dup.jpg", "Case.jpg", "case.jpg" })
            Touch(name);
    }
    // Creates an empty file along with the folders above it. A failed assertion returns from this
    // helper alone, so the caller carries on with the test marked as failed.
    void Touch(const QString& relative)
    {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString Path(const QString& relative) const { return m_dir.path() + "/" + relative; }

    // Adds ten entries: "present" with two files, "gone" with one, and five files at the top. They
    // include a path used both at the top and in a folder, two names that differ in case, and a
    // path that does not exist used under two names.
    void Fill(KTBatchDocument& doc)
    {
        KTBatchInputModel& m = *doc.GetInputModel();
        m.InsertBranch(Folder("present", { File("p.jpg", Path("present/p.jpg")), File("dup.jpg", Path("dup.jpg")) },
                              Path("present")), QModelIndex());
        m.InsertBranch(Folder("gone", { File("g.jpg", Path("gone/g.jpg")) }, Path("gone")), QModelIndex());
        m.InsertBranch(File("dup.jpg", Path("dup.jpg")), QModelIndex());
        m.InsertBranch(File("Case.jpg", Path("Case.jpg")), QModelIndex());
        m.InsertBranch(File("case.jpg", Path("case.jpg")), QModelIndex());
        m.InsertBranch(File("<b>&.jpg", Path("<b>&.jpg")), QModelIndex());
        m.InsertBranch(File("again.jpg", Path("<b>&.jpg")), QModelIndex());
    }

    QTemporaryDir m_dir;
};

// Passing a log object turns on the filtering: entries missing on disk and repeated paths are left
// out of the text. Without a log everything is written.
TEST_F(LogTest, MissingAndRepeatedEntriesAreLeftOutAndListedLiterally)
{
    KTBatchDocument doc;
    Fill(doc);
    EXPECT_EQ(doc.Serialize(nullptr).count("<inputElement"), 10); // no log: everything

    QTextBrowser browser;
    const QString text = doc.Serialize(&browser);
    KTBatchDocument read;
    ASSERT_TRUE(read.Deserialize(text));
    // Breadth first: the top-level dup.jpg is met before the one in "present".
    EXPECT_EQ(Dump(*read.GetInputModel()).count("/dup.jpg"), 1);
    EXPECT_EQ(Names(*read.GetInputModel()), QStringList({ "present", "Case.jpg", "case.jpg", "dup.jpg" }));
    // The repeated dup.jpg disappears from the folder, not from the top level, because the top
    // level is visited first.
    EXPECT_EQ(Names(*read.GetInputModel(), read.GetInputModel()->index(0, 0)), QStringList({ "p.jpg" }));

    // A missing folder stands for its whole content, so "gone" is listed but not the file in it.
    // The missing path used by two entries appears once, and not among the duplicates. The
    // comparison uses plain text, so a name containing markup must reach the browser as literal
    // characters.
    const QString expected = QStringList({
        "Warning! Some files are not found and skipped:",
        "   " + Path("gone"),
        "   " + Path("<b>&.jpg"),
        "Warning! There are duplicate files:",
        "   " + Path("dup.jpg"),
    }).join('\n');
    EXPECT_EQ(browser.toPlainText(), expected);

    // Another kind of log leaves the same entries out, silently.
    QObject plain;
    EXPECT_EQ(doc.Serialize(&plain), text);
}

} // namespace

namespace {

// The kind is a plain number, which lets an entry carry a value that is neither file nor folder.
struct Entry
{
    int type;
    QString name;
    QString path;
};

// Entries in a scrambled order: repeated names under other paths, folders
// and files of one name, and a kind that is neither.
QList<Entry> ScrambledEntries(const QString& folder, int count)
{
    QList<Entry> entries;
    // A fixed seed gives the same list on every run; the unsigned arithmetic simply wraps. All
    // lists therefore start alike: the first step gives 3554416254, whose pick is 0 and whose
    // number is 38, so the first entry under "/top" is the folder "B38" with path "/top/B38-0".
    quint32 seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int pick = int((seed >> 16) % 7);
        // One pick in seven makes a folder, one makes the odd kind 5, and the other five make
        // files.
        const int type = pick == 0 ? BatchNodeData::FolderNode : pick == 1 ? 5 : BatchNodeData::FileNode;
        const QString name = QStringLiteral("%1%2").arg(QChar(pick % 2 ? 'a' : 'B')).arg((seed >> 8) % 40);
        // Two letters and 40 numbers allow 80 names at most, so 300 entries must repeat some. The
        // running index keeps paths distinct, which makes the order among equal names visible.
        entries.append({type, name, QStringLiteral("%1/%2-%3").arg(folder).arg(name).arg(i)});
    }
    return entries;
}

// Writes the entries as elements in list order. The callback supplies the text between an entry's
// tags; without one, or when it returns nothing, the element closes itself. Values are inserted
// without escaping, which suits the letters, digits, slashes and dashes generated above.
QString ElementsOf(const QList<Entry>& entries, const std::function<QString(const Entry&)>& inside = {})
{
    QString text;
    for (const Entry& e : entries) {
        text += QStringLiteral("<inputElement inputText=\"%1\" fileName=\"%2\" type=\"%3\"")
                    .arg(e.name, e.path)
                    .arg(e.type);
        const QString children = inside ? inside(e) : QString();
        text += children.isEmpty() ? QStringLiteral("/>") : QStringLiteral(">") + children + QStringLiteral("</inputElement>");
    }
    return text;
}

// What inserting the entries one by one gives: each after the entries
// equal to it.
QStringList InsertedOneByOne(const QList<Entry>& entries)
{
    Node reference;
    for (const Entry& e : entries) {
        Node* node = e.type == BatchNodeData::FolderNode ? Folder(e.name, {}, e.path) : File(e.name, e.path);
        // The kind has to be set before the node is added, because AddChild places it among its
        // siblings by what it holds at that moment.
        node->data.type = e.type;
        AddChild(&reference, node);
    }
    QStringList paths;
    for (const Node* child : reference.children)
        paths << child->data.fileName;
    return paths;
}

// Lists one level by path instead of name, since paths tell apart entries whose names are equal.
QStringList Paths(const KTBatchInputModel& model, const QModelIndex& parent)
{
    QStringList paths;
    for (int row = 0; row < model.rowCount(parent); ++row)
        paths << model.getNodeData(model.index(row, 0, parent))->fileName;
    return paths;
}

} // namespace

// Each folder of the text is sorted once as it is read: the order is the one
// that inserting its entries one by one gives (equal entries in the text's
// order), at every level, with every count right; the model's rows and
// parents agree however often they are asked.
TEST(KTBatchDocumentXml, ReadingSortsLikeInsertingOneByOne)
{
    // The expected file total is gathered separately from the text: a top-level folder contributes
    // the files among its seven entries, and any other top-level entry counts as one itself.
    const QList<Entry> top = ScrambledEntries(QStringLiteral("/top"), 300);
    QMap<QString, QList<Entry>> inside;
    int files = 0;
    for (const Entry& e : top) {
        if (e.type == BatchNodeData::FolderNode)
            inside[e.path] = ScrambledEntries(e.path, 7);
        else
            ++files;
    }
    // Entries of the subfolders' own subfolders stay empty folders.
    for (const QList<Entry>& children : qAsConst(inside)) {
        // Kind 5 counts as a file here too, in line with the model.
        for (const Entry& e : children)
            files += e.type == BatchNodeData::FolderNode ? 0 : 1;
    }
    const QString text = QStringLiteral("<!DOCTYPE batch><root><input>") +
                         ElementsOf(top, [&](const Entry& e) { return ElementsOf(inside.value(e.path)); }) +
                         QStringLiteral("</input></root>");
    KTBatchDocument document;
    ASSERT_TRUE(document.Deserialize(text));
    const KTBatchInputModel& model = *document.GetInputModel();
    // Equal lists prove the position of each entry, including ties, since a tie sorted the wrong
    // way would swap two paths.
    EXPECT_EQ(Paths(model, QModelIndex()), InsertedOneByOne(top));
    EXPECT_EQ(model.GetFileNodesCount(), files);
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex folder = model.index(row, 0);
        const BatchNodeData* data = model.getNodeData(folder);
        if (data->type != BatchNodeData::FolderNode)
            continue;
        SCOPED_TRACE(data->fileName.toStdString());
        EXPECT_EQ(Paths(model, folder), InsertedOneByOne(inside.value(data->fileName)));
        int count = 0;
        for (int child = 0; child < model.rowCount(folder); ++child) {
            const QModelIndex index = model.index(child, 0, folder);
            EXPECT_EQ(model.parent(index), folder);
            count += model.getNodeData(index)->type == BatchNodeData::FolderNode ? 0 : 1;
        }
        // Subfolders at this level are empty, so the folder's total equals the number of its
        // direct children that are not folders.
        EXPECT_EQ(data->filesCount, count);
    }
    // The tester examines the model when created and again on its change signals, and in this mode
    // ends the program at the first inconsistency. It has to exist before the rows are changed
    // below.
    QAbstractItemModelTester tester(document.GetInputModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Rows taken away and added: every row and parent is found again.
    document.GetInputModel()->removeRows(3, 5);
    document.GetInputModel()->InsertBranch(Folder("B0", {File("x", "/x")}, "/new"), QModelIndex());
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        // Goes from index to node and back; a node that reports an outdated row would give a
        // different index.
        EXPECT_EQ(model.indexFromNode(static_cast<Node*>(index.internalPointer())), index) << row;
        for (int child = 0; child < model.rowCount(index); ++child)
            EXPECT_EQ(model.parent(model.index(child, 0, index)), index);
    }
}

namespace {

// The entries of a document, depth first: kind, name, path, count.
QStringList Tree(const KTBatchInputModel& model, const QModelIndex& parent = QModelIndex())
{
    // Gives one list item per entry, so the size of the list is the number of entries even when a
    // name contains a line break. Lines gain two blanks per level, which makes the depth part of
    // the comparison.
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const BatchNodeData* data = model.getNodeData(index);
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(data->type)
                     .arg(data->inputText, data->fileName, data->inputInfo, data->lastModification)
                     .arg(data->filesCount);
        for (const QString& line : Tree(model, index))
            lines << QStringLiteral("  ") + line;
    }
    return lines;
}

} // namespace

// The entries are read in the streaming pass and the DOM reads the rest of
// the text; an input holding an element that the DOM finds by name (a
// style) sends the whole text through the DOM. Both readings give the same
// entries for every way of writing them: escapes, blanks in values,
// characters beyond the basic plane, comments, character data, an empty
// input, an input deeper in the text, a second input after the first. A tab
// or a line break written as it is in a value stays as it is (the DOM's
// reading, which stored files have always had).
TEST(KTBatchDocumentXml, EntriesReadTheSameThroughEitherPath)
{
    // Five entries are meant to be read: the folder, three files in it and the odd one after it.
    // The element inside the character data is only text, the one within "other" is not a direct
    // child, and the one under the file "A" is ignored.
    const QString entry = QStringLiteral(
        "<inputElement type=\"0\" inputText=\"F &amp; &lt;G&gt; &quot;q&quot;\" fileName=\"/f\">"
        "<!-- a comment --><inputElement type=\"1\" inputText=\"line&#10;break&#9;tab\" fileName=\"/f/a\"/>"
        "<![CDATA[<inputElement type=\"1\" inputText=\"not one\"/>]]>"
        "<inputElement type=\"1\" inputText=\"sp  a c e\" fileName=\"/f/%1\" inputInfo=\"jpg\" "
        "lastModification=\"2024\"/><other><inputElement type=\"1\" inputText=\"unread\"/></other>"
        "<inputElement type=\"1\" inputText=\"A\" fileName=\"/f/A\"><inputElement inputText=\"under a file\"/>"
        "</inputElement></inputElement><inputElement type=\"5\" inputText=\"odd\" fileName=\"/odd\"/>")
                              .arg(QString::fromUtf8("🌄"));
    // Each text is used with and without a style element in the second place. In the fourth case
    // the entries stand outside the empty first input, so none is read; in the second case the
    // later input is ignored.
    const struct
    {
        const char* what;
        QString text; // %1: the entries, %2: what forces the DOM
        int entries;
    } cases[] = {
        {"plain", QStringLiteral("<!DOCTYPE batch><root><input>%1%2</input></root>"), 5},
        {"blanks and a later input",
         QStringLiteral("<!DOCTYPE batch>\n<root>\n <input >\n %1%2\n </input >\n <input><inputElement inputText=\"late\"/>"
                        "</input></root>"),
         5},
        {"deeper", QStringLiteral("<!DOCTYPE batch><root><x><y><input>%1%2</input></y></x></root>"), 5},
        {"empty", QStringLiteral("<!DOCTYPE batch><root><input/><other>%1%2</other></root>"), 0},
        {"a tab and a line break as they are",
         QStringLiteral("<!DOCTYPE batch><root><input>%1%2<inputElement type=\"1\" inputText=\"t\ta\nb\"/></input></root>"),
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KTBatchDocument streamed;
        // Both places are filled in one call, so the inserted entries are not searched for place
        // markers again.
        ASSERT_TRUE(streamed.Deserialize(c.text.arg(entry, QString())));
        KTBatchDocument dom;
        ASSERT_TRUE(dom.Deserialize(c.text.arg(entry, QStringLiteral("<style/>"))));
        const QStringList tree = Tree(*streamed.GetInputModel());
        EXPECT_EQ(tree, Tree(*dom.GetInputModel()));
        // This switch is static and applies to every document, so it has to be off again before
        // the next case, whose first reading is meant to be the streamed one.
        KTBatchDocument::SetEntriesThroughDom(true);
        KTBatchDocument forced;
        ASSERT_TRUE(forced.Deserialize(c.text.arg(entry, QString())));
        KTBatchDocument::SetEntriesThroughDom(false);
        EXPECT_EQ(tree, Tree(*forced.GetInputModel()));
        // Equal trees alone could both be wrong in the same way, so the number of entries is
        // compared with a fixed figure as well.
        EXPECT_EQ(tree.size(), c.entries) << tree.join(QLatin1Char('\n')).toStdString();
    }
    // The values as the text means them.
    KTBatchDocument document;
    ASSERT_TRUE(document.Deserialize(cases[0].text.arg(entry, QString())));
    const KTBatchInputModel& model = *document.GetInputModel();
    const QModelIndex folder = model.index(0, 0);
    EXPECT_EQ(model.getNodeData(folder)->inputText, "F & <G> \"q\"");
    QStringList names;
    for (int row = 0; row < model.rowCount(folder); ++row)
        names << model.getNodeData(model.index(row, 0, folder))->inputText;
    // Sorted by name, not in the order of the text, where "A" comes last. The references for line
    // break and tab have become the characters themselves, and the run of two blanks is still
    // there.
    EXPECT_EQ(names, QStringList({"A", "line\nbreak\ttab", "sp  a c e"}));
    EXPECT_EQ(model.getNodeData(model.index(2, 0, folder))->fileName, QString::fromUtf8("/f/🌄"));
    // Three files in the folder and the odd entry, which counts as a file.
    EXPECT_EQ(model.GetFileNodesCount(), 4);
    ASSERT_TRUE(document.Deserialize(cases[4].text.arg(entry, QString())));
    // The document is read a second time, which replaces its entries. At the top level the folder
    // and "odd" come first, which puts the added file in row 2, with its raw tab and line break
    // not turned into blanks.
    EXPECT_EQ(model.getNodeData(model.index(2, 0))->inputText, "t\ta\nb");
}
