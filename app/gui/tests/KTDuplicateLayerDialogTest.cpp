// The duplicate layer dialog over real documents in a real document area:
// names that follow the destination, the new document's name, the copies
// into the same, another and a new document, and the memory refusal.

#include "DocumentAreaTestSupport.h"
#include "KTDuplicateLayerDialog.h"
#include "VLDocumentTestSupport.h"

#include <KTCommonComboBox.h>
#include <KTDocumentModel.h>
#include <KTKernelTesting.h>
#include <KTLayerNameHelper.h>
#include <KTMessageBox.h>
#include <KestUndoStack.h>
#include <SolidColorFillLayerData.h>
#include <VLMemInfo.h>

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>

namespace {

// A global because the provider is a plain function and cannot carry state of its own. A test can
// change it while a dialog is open, and the next query sees the new values.
VLMemInfo g_duplicateMemory;

VLMemInfo DuplicateMemory()
{
    return g_duplicateMemory;
}

// Keeps the documents handed to it, as the shell opens them in windows.
class RecordingManager : public TestDocumentManager
{
public:
    using TestDocumentManager::TestDocumentManager;
    // Takes the place of opening a window: it notes the pointer and reports success. The list does
    // not own the documents.
    bool AddDocument(KTDocumentInterface* document, const QString&, const QByteArray&) override
    {
        added << document;
        return true;
    }
    QList<KTDocumentInterface*> added;
};

class DuplicateLayerDialogTest : public VLGuiTest::DocumentFixture
{
protected:
    // Kernel testing is switched on and cleared before a dialog can open, so message boxes are
    // recorded instead of shown. Plenty of free memory is the default here, and the refusal test
    // lowers it itself.
    void SetUp() override
    {
        DocumentFixture::SetUp();
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        g_duplicateMemory = VLMemInfo();
        g_duplicateMemory.valid = true;
        // The cast comes before the shift because 64 << 30 does not fit a 32-bit int. The result
        // is 64 GiB in bytes.
        g_duplicateMemory.totalPhysical = quint64(64) << 30;
        g_duplicateMemory.availablePhysical = quint64(60) << 30;
        KTDocumentManager::SetMemoryInfoProvider(DuplicateMemory);
        mainWindow = std::make_unique<QMainWindow>();
        area = new MdiArea(mainWindow.get(), MdiArea::Tabbed);
        manager = std::make_unique<RecordingManager>(area);
    }
    // Undoes SetUp in reverse. The manager works on the area, which lives in the main window, so
    // it goes first. Clearing the provider keeps later tests from reading this file's memory
    // figures.
    void TearDown() override
    {
        manager.reset();
        mainWindow.reset();
        KTDocumentManager::SetMemoryInfoProvider(nullptr);
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        DocumentFixture::TearDown();
    }
    // Opens a 64 x 48 document with one opaque image layer, on top of what NewDocument already put
    // there, in a tab of its own. The order of the calls is the order in which the dialog lists
    // the documents.
    VLDocumentView* Open(const QString& name)
    {
        KTDocumentInterface* document = NewDocument(QSize(64, 48));
        document->SetDocumentName(name);
        VLImageRGBA32 pixels(64, 48);
        pixels.Fill(0xFF336699u);
        document->InsertLayerWithImage(QStringLiteral("Background"), pixels, QPoint(), 0, 1.0, 1);
        auto* window = new VLDocumentWidget;
        window->GetView()->SetDocument(document);
        area->AddDocument(window);
        return window->GetView();
    }
    // Layers are counted from 1 and model rows from 0, so layer 1 is row 0. ClearAndSelect drops
    // the earlier selection, leaving the dialog exactly one layer to copy.
    static void Select(VLDocumentView* view, uint layer)
    {
        view->GetLayerSelection()->select(view->GetModel()->index(int(layer) - 1, 0),
                                          QItemSelectionModel::ClearAndSelect);
    }
    template <class T>
    static T* Child(KTDuplicateLayerDialog& dialog, const char* name)
    {
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. A wrong name
        // is logged and null is returned to the caller.
        T* child = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(child) << name;
        return child;
    }

    std::unique_ptr<QMainWindow> mainWindow;
    MdiArea* area = nullptr;
    std::unique_ptr<RecordingManager> manager;
};

TEST_F(DuplicateLayerDialogTest, TheNameFollowsTheDestinationUntilTyped)
{
    VLDocumentView* source = Open(QStringLiteral("Harbour"));
    VLDocumentView* other = Open(QStringLiteral("Dusk"));
    KTDocumentInterface* document = source->GetModel()->GetDocument();
    ASSERT_GE(document->GetLayerCount(), 2u);
    // 0.125 is exact in binary, so the dialog gets precisely 12.5 percent and the 13 expected
    // below shows that halves are rounded up.
    document->SetLayerOpacity(1, 0.125);
    Select(source, 1);
    KTDuplicateLayerDialog dialog(source->GetModel(), source->GetLayerSelection());
    EXPECT_EQ(dialog.windowTitle(), "Duplicate layer");
    auto* destinations = Child<KTCommonComboBox>(dialog, "m_pDocumentCombo");
    auto* name = Child<QLineEdit>(dialog, "m_pDuplicateName");
    auto* documentName = Child<QLineEdit>(dialog, "m_pDocName");
    // Harbour, Dusk and New, in that order. Index 0 is the source document itself.
    ASSERT_EQ(destinations->count(), 3);
    EXPECT_EQ(destinations->itemText(2), "New");
    EXPECT_EQ(destinations->currentIndex(), 0);
    const QString layerName = document->GetLayerName(1);
    EXPECT_EQ(name->text(), layerName + " copy");
    EXPECT_EQ(Child<QSpinBox>(dialog, "m_pOpacity")->value(), 13);
    EXPECT_EQ(Child<KTCommonComboBox>(dialog, "m_pBlendCombo")->count(), 13) << "no pass-through for a layer";

    destinations->setCurrentIndex(1);
    // For another open document the proposal depends on the layers already there, so the expected
    // text is computed by the same helper instead of being written out.
    const QString otherProposal = KTLayerNameHelper::MakeDefaultName(other->GetModel()->GetDocument(),
                                                                     KTLayerNameHelper::NewLayerName, 0xFFFFFFFFu);
    EXPECT_EQ(name->text(), otherProposal);
    destinations->setCurrentIndex(2);
    EXPECT_EQ(name->text(), "Layer 1");
    EXPECT_TRUE(documentName->isEnabled());
    // The document name field takes part only while New is chosen. Leaving New disables and
    // empties it but remembers the text, which is back when New is chosen again further down.
    documentName->setText(QStringLiteral("Copy of harbour"));
    name->setText(QStringLiteral("Mine"));
    destinations->setCurrentIndex(0);
    EXPECT_EQ(name->text(), "Mine") << "a typed name stays";
    EXPECT_FALSE(documentName->isEnabled());
    EXPECT_TRUE(documentName->text().isEmpty());
    destinations->setCurrentIndex(1);
    EXPECT_EQ(name->text(), "Mine");
    destinations->setCurrentIndex(2);
    EXPECT_EQ(documentName->text(), "Copy of harbour") << "the new document's name is kept";
    // "Layer 1" is exactly what the dialog proposes for New, so the field counts as untouched
    // again. The text decides, not the fact that somebody typed it.
    name->setText(QStringLiteral("Layer 1"));
    destinations->setCurrentIndex(0);
    EXPECT_EQ(name->text(), layerName + " copy") << "the proposal typed back follows again";
}

TEST_F(DuplicateLayerDialogTest, AnEmptyDocumentNameCountsPastTheOpenUntitledOnes)
{
    EXPECT_EQ(KTDuplicateLayerDialog::AdjustDocumentName(QString()), "Untitled-1");
    // A name that is not empty comes back unchanged, with its outer spaces.
    EXPECT_EQ(KTDuplicateLayerDialog::AdjustDocumentName(QStringLiteral(" Named ")), " Named ");
    // A title counts if it is "Untitled", a dash with at most one space on either side, and a
    // number that ends the title. A missing dash, a small u, double spaces or trailing text make
    // it count for nothing, and numbering starts at 1.
    const struct
    {
        const char* open;
        const char* next;
    } cases[] = {{"Untitled-7", "Untitled-8"},   {"Untitled -7", "Untitled-8"}, {"Untitled - 7", "Untitled-8"},
                 {"Untitled7", "Untitled-1"},    {"untitled-7", "Untitled-1"},  {"Untitled  -  7", "Untitled-1"},
                 {"Untitled-7 copy", "Untitled-1"}};
    for (const auto& c : cases) {
        VLDocumentView* view = Open(QLatin1String(c.open));
        EXPECT_EQ(KTDuplicateLayerDialog::AdjustDocumentName(QString()), c.next) << c.open;
        // Renamed so that its number does not carry over. A leftover "Untitled-7" would make the
        // later cases give "Untitled-8" as well.
        view->GetModel()->GetDocument()->SetDocumentName(QStringLiteral("Other"));
    }
    // The highest number wins, neither the last one opened nor the first gap: 3, 12 and 5 give 13.
    Open(QStringLiteral("Untitled-3"));
    Open(QStringLiteral("Untitled-12"));
    Open(QStringLiteral("Untitled-5"));
    EXPECT_EQ(KTDuplicateLayerDialog::AdjustDocumentName(QString()), "Untitled-13");
}

TEST_F(DuplicateLayerDialogTest, CopiesIntoOpenDocumentsAreOneUndoableStep)
{
    VLDocumentView* source = Open(QStringLiteral("Harbour"));
    VLDocumentView* other = Open(QStringLiteral("Dusk"));
    KTDocumentInterface* from = source->GetModel()->GetDocument();
    KTDocumentInterface* to = other->GetModel()->GetDocument();
    const uint fromCount = from->GetLayerCount();
    const uint toCount = to->GetLayerCount();
    Select(source, 1);
    {
        KTDuplicateLayerDialog dialog(source->GetModel(), source->GetLayerSelection());
        Child<QLineEdit>(dialog, "m_pDuplicateName")->setText(QStringLiteral("Same"));
        // Called directly, without running the dialog. The block ends the dialog's life before the
        // next one is built on the changed layers.
        dialog.OnAccept();
    }
    EXPECT_EQ(from->GetLayerCount(), fromCount + 1);
    EXPECT_EQ(source->GetHistory()->undoText(), "Duplicate layer");
    // The copy has added a row to the source document, so the selection is set afresh.
    Select(source, 1);
    {
        KTDuplicateLayerDialog dialog(source->GetModel(), source->GetLayerSelection());
        Child<KTCommonComboBox>(dialog, "m_pDocumentCombo")->setCurrentIndex(1);
        Child<QSpinBox>(dialog, "m_pOpacity")->setValue(40);
        dialog.OnAccept();
    }
    ASSERT_EQ(to->GetLayerCount(), toCount + 1);
    // The step belongs to the history of the document that received the copy, not to that of the
    // source.
    EXPECT_EQ(other->GetHistory()->undoText(), "Duplicate layer");
    // The spin box works in percent, so 40 becomes 0.4. Reading layer 1 also shows that the copy
    // went to the top.
    EXPECT_DOUBLE_EQ(to->GetLayerOpacity(1), 0.4);
    // A single undo has to take back the whole copy, including the opacity chosen in the dialog.
    other->GetHistory()->undo();
    EXPECT_EQ(to->GetLayerCount(), toCount);
    // Neither copy made a document, so nothing went through AddDocument.
    EXPECT_TRUE(manager->added.isEmpty());
}

TEST_F(DuplicateLayerDialogTest, AGroupCopiedToANewDocumentKeepsItsNestingAndFills)
{
    VLDocumentView* source = Open(QStringLiteral("Harbour"));
    KTDocumentInterface* from = source->GetModel()->GetDocument();
    // Top to bottom: Outer { Fill, Inner { Layer } }, then the rest.
    ASSERT_TRUE(from->CreateGroupFromLayers(QStringLiteral("Inner"), 100, QColor(), 1.0, {1}, 1));
    // Inserted at position 1, which pushes Inner down to 2. That is why Outer is then built from
    // layers 1 and 2.
    ASSERT_TRUE(from->InsertFillLayer(QStringLiteral("Fill"), 1, 0, new SolidColorFillLayerData(Qt::red)));
    ASSERT_TRUE(from->CreateGroupFromLayers(QStringLiteral("Outer"), 1, QColor(Qt::green), 0.5, {1, 2}, 1));
    ASSERT_TRUE(from->IsGroup(1));
    // The count reaches into nested groups: Fill, Inner and the layer inside Inner make 3.
    const uint members = from->GetGroupLayerCount(1);
    ASSERT_GE(members, 3u);
    Select(source, 1);
    KTDuplicateLayerDialog dialog(source->GetModel(), source->GetLayerSelection());
    auto* modes = Child<KTCommonComboBox>(dialog, "m_pBlendCombo");
    EXPECT_EQ(modes->itemText(0), "Pass-Through");
    EXPECT_EQ(modes->currentText(), "Multiply");
    auto* destinations = Child<KTCommonComboBox>(dialog, "m_pDocumentCombo");
    // New is the last entry however many documents are open.
    destinations->setCurrentIndex(destinations->count() - 1);
    EXPECT_EQ(Child<QLineEdit>(dialog, "m_pDuplicateName")->text(), "Outer") << "a group proposes its own name";
    dialog.OnAccept();

    // An ASSERT, because first() on an empty list is undefined.
    ASSERT_EQ(manager->added.size(), 1);
    KTDocumentInterface* made = manager->added.first();
    // The document name was left empty and no untitled document is open, so the numbering starts
    // at 1.
    EXPECT_EQ(made->GetDocumentName(), "Untitled-1");
    EXPECT_EQ(made->GetDocumentSize(), from->GetDocumentSize());
    // With 3 members the new document has 5 layers: the group, its members and one more that does
    // not come from the group.
    ASSERT_EQ(made->GetLayerCount(), members + 2);
    EXPECT_TRUE(made->IsGroup(1));
    EXPECT_EQ(made->GetLayerGroup(1), 0u) << "the top copy is inside no group";
    EXPECT_DOUBLE_EQ(made->GetLayerOpacity(1), 0.5);
    // Outer is layer 1 in both documents, so its members have the same numbers in both, 2 to 4 for
    // 3 members. For the same reason the parent group numbers can be compared directly.
    for (uint i = 2; i <= members + 1; ++i) {
        EXPECT_EQ(made->GetLayerName(i), from->GetLayerName(i)) << i;
        EXPECT_EQ(made->GetLayerType(i), from->GetLayerType(i)) << i;
        EXPECT_EQ(made->GetLayerGroup(i), from->GetLayerGroup(i)) << i;
    }
    int fillType = -1;
    FillLayerDataBase* fill = nullptr;
    // Layer 2 is Fill. The check for null comes before the cast below, which reads the colour to
    // show that the fill's data was copied and not just its type.
    ASSERT_TRUE(made->GetFillType(2, fillType) && made->GetFillData(2, fill) && fill);
    EXPECT_EQ(dynamic_cast<SolidColorFillLayerData*>(fill)->color, QColor(Qt::red));
}

TEST_F(DuplicateLayerDialogTest, ANewDocumentAsksForTwiceTheCanvasAndARefusalCopiesNothing)
{
    VLDocumentView* source = Open(QStringLiteral("Harbour"));
    Select(source, 1);
    KTDuplicateLayerDialog dialog(source->GetModel(), source->GetLayerSelection());
    auto* destinations = Child<KTCommonComboBox>(dialog, "m_pDocumentCombo");
    destinations->setCurrentIndex(destinations->count() - 1);
    // Lowered after the dialog is built, so the refusal can only come from a query made on
    // accepting. With nothing free, even a 64 x 48 canvas is too much.
    g_duplicateMemory.availablePhysical = 0;
    g_duplicateMemory.memoryLoad = 100;
    // The answer has to be queued before OnAccept, which asks for it while it runs.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    dialog.OnAccept();
    EXPECT_TRUE(manager->added.isEmpty());
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).title, "Warning");
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, "Not enough memory to continue. Please close some files.");
}

} // namespace
