// The gradient presets: the one store of the process and its files, the
// gradient editor and the gradient option bar that runs it.

#include "VLGradientEditor.h"
#include "VLGradientPresetStore.h"
#include "VLGradientToolbar.h"
#include "VLMaskedJsonFile.h"

#include <ControlNode.h>
#include <KTCommonComboBox.h>
#include <KTKernelTesting.h>
#include <VLApplication.h>
#include <VLColorDialog.h>
#include <VLDeveloperMode.h>
#include <VLGradientPreviewList.h>
#include <VLSpinBox.h>
#include <VLSpinBoxWithSlider.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The folder name follows the flag, as it does for a preset read from a file, so built and loaded
// presets can be compared.
VLGradient GradientPreset(std::initializer_list<QPair<double, QColor>> stops, bool isDefault)
{
    VLGradient gradient = FromGradientStops(QVector<QPair<double, QColor>>(stops));
    gradient.SetDefault(isDefault);
    gradient.SetFolderName(isDefault ? QStringLiteral("Default Gradients") : QStringLiteral("Custom Gradients"));
    return gradient;
}

VLGradient BlackToWhiteGradient(bool isDefault = true)
{
    return GradientPreset({{0.0, Qt::black}, {1.0, Qt::white}}, isDefault);
}

// The alpha of 128 on the second stop is there for the file tests: it is written as hex 80, so a
// lost alpha channel shows.
VLGradient RedToBlueGradient()
{
    return GradientPreset({{0.0, QColor(255, 0, 0)}, {1.0, QColor(0, 0, 255, 128)}}, false);
}

// Gives an empty array when the file cannot be opened, so a missing file shows up as a failed
// comparison in the caller.
QByteArray GradientFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function that returns void and leaves this helper only, not the calling
// test. The file is closed on return, so the caller can read the bytes at once.
void WriteGradientFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A preset file is a length in four big-endian bytes followed by the masked JSON. The length is
// passed apart from the body so that the two can disagree: 500 becomes 00 00 01 F4 whatever
// follows.
QByteArray GradientFileWithLength(qint32 length, const QByteArray& body)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<qint32>(length, reinterpret_cast<uchar*>(bytes.data()));
    return bytes + body;
}

// Every test gets its own user data folder and shipped-presets file.
class GradientPresetsTest : public ::testing::Test
{
protected:
    // The shared store is not reloaded here, so a test that reads its list calls Reload itself,
    // after the paths are set and its files are written.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        previousFolder = VLApplication::GetUserDataFolder();
        VLApplication::SetUserDataFolder(folder.path());
        // Names a file that does not exist yet; a test that wants shipped presets writes it.
        shipped = folder.filePath(QStringLiteral("default_gradients.dat"));
        VLGradientPresetStore::SetDefaultFilePathForTesting(shipped);
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
    }
    void TearDown() override
    {
        // The commit gate and the developer mode are process-wide. They are reset here and not
        // only in the tests that set them, since a fatal assertion can leave a test early.
        VLMaskedJsonFile::SetCommitGateForTesting({});
        VLDeveloperMode::SetOn(false);
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        VLGradientPresetStore::SetDefaultFilePathForTesting(QString());
        VLApplication::SetUserDataFolder(previousFolder);
    }

    QTemporaryDir folder;
    QString previousFolder;
    QString shipped;
};

} // namespace

// ---- the store -----------------------------------------------------------------

TEST_F(GradientPresetsTest, UserFileHoldsTheColoursAsArgbAndOnlyUserPresets)
{
    VLGradientPresetStore* store = VLGradientPresetStore::Instance();
    // Of the two presets one is marked as default, and Save has to leave it out, which is why the
    // array below has one element.
    ASSERT_TRUE(store->Save({BlackToWhiteGradient(true), RedToBlueGradient()}));

    QJsonDocument document;
    ASSERT_TRUE(VLMaskedJsonFile::Read(VLGradientPresetStore::UserFilePath(), &document));
    const QJsonArray array = document.object().value(QStringLiteral("gradients")).toArray();
    ASSERT_EQ(array.size(), 1);
    const QJsonObject written = array.first().toObject();
    // The argument true is the value for a missing key, so the check also fails when is_default
    // was not written at all.
    EXPECT_FALSE(written.value(QStringLiteral("is_default")).toBool(true));
    const QJsonArray stops = written.value(QStringLiteral("stops")).toArray();
    ASSERT_EQ(stops.size(), 2);
    // The text is alpha, red, green, blue: opaque red is #ffff0000, and blue with alpha 128 is
    // #800000ff.
    EXPECT_EQ(stops[0].toObject().value(QStringLiteral("color")).toString(), QStringLiteral("#ffff0000"));
    EXPECT_EQ(stops[1].toObject().value(QStringLiteral("color")).toString(), QStringLiteral("#800000ff"));

    QList<VLGradient> read;
    ASSERT_TRUE(VLGradientPresetStore::LoadFile(VLGradientPresetStore::UserFilePath(), read));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first(), RedToBlueGradient());
    EXPECT_FALSE(read.first().IsDefault());
    EXPECT_EQ(read.first().GetFolderName(), QStringLiteral("Custom Gradients"));
}

TEST_F(GradientPresetsTest, FileCases)
{
    const QString path = folder.filePath(QStringLiteral("case.dat"));
    // Masks a body without a length in front, so that a false length can be added. Encode, by
    // contrast, gives the bytes of a complete file.
    auto masked = [](const QByteArray& json) { return VLMaskedJsonFile::Masked(json); };
    // The stops run from 1 to 0 on purpose: a reader that sorted them would be caught at the end
    // of the test.
    const QByteArray twoStopsBackwards =
        R"({"gradients":[{"stops":[{"position":1,"color":"#ff00ff00"},{"position":0,"color":"#ff0000ff"}]}]})";
    // The folder name contradicts the flag, which shows which of the two decides.
    const QByteArray markedDefault =
        R"({"gradients":[{"is_default":true,"folder_name":"Mine","stops":[{"position":0,"color":"#ff000000"}]}]})";
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool ok;
        int count;
    };
    // The count is what the file adds to the list. The lengths probe the reader's arithmetic:
    // 0x7FFFFFFF is the largest qint32, so adding the four prefix bytes in that type would
    // overflow, and -4 plus 4 would come to 0. An array element that is not an object does not
    // fail the file but still yields one preset.
    const Case cases[] = {
        {"stops in file order", VLMaskedJsonFile::Encode(QJsonDocument::fromJson(twoStopsBackwards)), true, 1},
        {"is_default read as default", VLMaskedJsonFile::Encode(QJsonDocument::fromJson(markedDefault)), true, 1},
        {"length beyond the file", GradientFileWithLength(500, masked(twoStopsBackwards)), false, 0},
        {"negative length", GradientFileWithLength(-4, masked(twoStopsBackwards)), false, 0},
        {"huge length", GradientFileWithLength(0x7FFFFFFF, masked(twoStopsBackwards)), false, 0},
        {"zero length", GradientFileWithLength(0, QByteArray()), false, 0},
        {"not JSON", GradientFileWithLength(5, masked("{{{{{")), false, 0},
        {"no array", VLMaskedJsonFile::Encode(QJsonDocument::fromJson(R"({"other":[]})")), false, 0},
        {"element not an object", VLMaskedJsonFile::Encode(QJsonDocument::fromJson(R"({"gradients":[3]})")), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGradientFile(path, c.bytes);
        // The list starts with one preset because LoadFile appends: a good file leaves 1 + count
        // entries, a failed one leaves the list as it was.
        QList<VLGradient> list{BlackToWhiteGradient()};
        QString why;
        EXPECT_EQ(VLGradientPresetStore::LoadFile(path, list, &why), c.ok);
        // An error text has to be there exactly when loading fails, so being empty has to equal
        // the expected result.
        EXPECT_EQ(why.isEmpty(), c.ok) << why.toStdString();
        ASSERT_EQ(list.size(), 1 + c.count);
        EXPECT_EQ(list.first(), BlackToWhiteGradient());
    }
    // The stops keep their order; "is_default" alone decides the folder.
    WriteGradientFile(path, cases[0].bytes);
    QList<VLGradient> backwards;
    ASSERT_TRUE(VLGradientPresetStore::LoadFile(path, backwards));
    EXPECT_DOUBLE_EQ(backwards.first().stops.first().GetPosition(), 1.0);
    WriteGradientFile(path, cases[1].bytes);
    QList<VLGradient> marked;
    ASSERT_TRUE(VLGradientPresetStore::LoadFile(path, marked));
    EXPECT_TRUE(marked.first().IsDefault());
    EXPECT_EQ(marked.first().GetFolderName(), QObject::tr("Default Gradients"));
}

TEST_F(GradientPresetsTest, OnlyDefaultsWriteAnEmptyArrayAndNoFilesGiveNoPresets)
{
    VLGradientPresetStore* store = VLGradientPresetStore::Instance();
    // The folder is new and holds neither file. That counts as no presets, and the store drops
    // whatever an earlier test left in it.
    store->Reload();
    EXPECT_TRUE(store->GetGradients().isEmpty());
    ASSERT_TRUE(store->Save({BlackToWhiteGradient(true)}));
    // Comparing whole files covers the length and the masking as well: with no user preset to
    // write, Save still produces a file with an empty array.
    const QByteArray expected =
        VLMaskedJsonFile::Encode(QJsonDocument(QJsonObject{{QStringLiteral("gradients"), QJsonArray()}}));
    EXPECT_EQ(GradientFileBytes(VLGradientPresetStore::UserFilePath()), expected);
}

TEST_F(GradientPresetsTest, ShippedPresetsComeFirstAndAreNeverWrittenBack)
{
    // The last argument goes with the kind of preset in the list, true for shipped ones and false
    // for the user's own.
    ASSERT_TRUE(VLGradientPresetStore::WriteFile(shipped, {BlackToWhiteGradient(true)}, true));
    ASSERT_TRUE(VLGradientPresetStore::WriteFile(VLGradientPresetStore::UserFilePath(), {RedToBlueGradient()}, false));
    const QByteArray shippedBytes = GradientFileBytes(shipped);
    VLGradientPresetStore* store = VLGradientPresetStore::Instance();
    store->Reload();
    const QList<VLGradient> list = store->GetGradients();
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list[0].IsDefault());
    EXPECT_EQ(list[1], RedToBlueGradient());
    // Saves the joined list, default preset included, as an owner of the list would. The bytes
    // taken before the reload show whether the shipped file was touched.
    ASSERT_TRUE(store->Save(list));
    EXPECT_EQ(GradientFileBytes(shipped), shippedBytes);
}

// Two owners of a list (the tool's bar and the fill dialog) follow the one
// store: a save through one, a delete through the other and a save again
// leave both lists and the file in agreement.
TEST_F(GradientPresetsTest, TwoOwnersAgreeThroughTheStore)
{
    VLGradientPresetStore* store = VLGradientPresetStore::Instance();
    store->Reload();
    VLGradientToolbar tool;
    QList<VLGradient> dialog;
    // A save by the tool goes to the store, whose GradientsChanged then refills both lists through
    // the two connections below.
    QObject::connect(&tool, &VLGradientToolbar::SaveGradients, [&] { store->Save(tool.GetGradients()); });
    // The tool is the context object here and in the next connection. The store outlives this
    // test, so without a context the lambdas would stay connected and refer to locals that are
    // gone.
    QObject::connect(store, &VLGradientPresetStore::GradientsChanged, &tool,
                     [&] { tool.Load(store->GetGradients()); });
    QObject::connect(store, &VLGradientPresetStore::GradientsChanged, &tool, [&] { dialog = store->GetGradients(); });
    // The first load is done by hand, as the connections act only when the store next reports a
    // change.
    tool.Load(store->GetGradients());

    const VLGradient green = GradientPreset({{0.0, Qt::green}, {1.0, Qt::black}}, false);
    // Saves two new presets inside the editor and accepts, so that the tool takes over the
    // editor's list and asks for a save.
    KTKernelTesting::AnswerDialog([&](KTDialog* dialogRun) {
        auto* editor = qobject_cast<VLGradientEditor*>(dialogRun);
        editor->SetGradient(RedToBlueGradient());
        editor->findChild<QPushButton*>(QStringLiteral("m_pSaveAsNew"))->click();
        editor->SetGradient(green);
        editor->findChild<QPushButton*>(QStringLiteral("m_pSaveAsNew"))->click();
        return 1;
    });
    tool.findChild<QToolButton*>(QStringLiteral("m_pGradients"))->click();
    // Fatal, because removing the first element of an empty list below is not allowed.
    ASSERT_EQ(dialog.size(), 2);

    // The other owner deletes the first and saves.
    dialog.removeFirst();
    // The store's signal brings the tool down to one preset as well, before the tool saves again.
    store->Save(dialog);
    // The tool saves again (its editor cancelled).
    KTKernelTesting::AnswerDialog(0);
    // A cancelled editor still makes the tool save its own list. Had the tool kept its old list of
    // two, this would write the deleted preset back.
    tool.findChild<QToolButton*>(QStringLiteral("m_pGradients"))->click();

    QList<VLGradient> file;
    ASSERT_TRUE(VLGradientPresetStore::LoadFile(VLGradientPresetStore::UserFilePath(), file));
    ASSERT_EQ(file.size(), 1);
    EXPECT_EQ(file.first(), green);
    EXPECT_EQ(tool.GetGradients().size(), 1);
    EXPECT_EQ(dialog.size(), 1);
}

TEST_F(GradientPresetsTest, AnInterruptedSaveKeepsTheOldFileAndADamagedFileIsKeptAside)
{
    VLGradientPresetStore* store = VLGradientPresetStore::Instance();
    ASSERT_TRUE(store->Save({RedToBlueGradient()}));
    const QByteArray before = GradientFileBytes(VLGradientPresetStore::UserFilePath());
    // A gate that returns false stops the save before the new file takes the place of the old one,
    // like a save that is interrupted.
    VLMaskedJsonFile::SetCommitGateForTesting([] { return false; });
    // The list differs from the saved one, so bytes that reached the file would show in the
    // comparison.
    EXPECT_FALSE(store->Save({BlackToWhiteGradient(false), RedToBlueGradient()}));
    EXPECT_EQ(GradientFileBytes(VLGradientPresetStore::UserFilePath()), before);
    VLMaskedJsonFile::SetCommitGateForTesting({});

    // The prefix promises 1000 bytes but five follow, so the file cannot be read.
    const QByteArray damaged = GradientFileWithLength(1000, "short");
    WriteGradientFile(VLGradientPresetStore::UserFilePath(), damaged);
    store->Reload();
    EXPECT_TRUE(store->GetGradients().isEmpty());
    EXPECT_TRUE(store->LastError().contains(QStringLiteral("user_gradients.dat")));
    // Saving after a failed load must not destroy what the user had: the unreadable bytes are kept
    // under the damaged name, and the new file takes the usual path.
    ASSERT_TRUE(store->Save({RedToBlueGradient()}));
    EXPECT_EQ(GradientFileBytes(folder.filePath(QStringLiteral("user_gradients.damaged.dat"))), damaged);
}

// Whatever is at the user's path that does not read, the user hears of it
// once, and nothing is written over a path that is not a regular file.
TEST_F(GradientPresetsTest, AUserFileThatDoesNotReadIsToldOnceAndNothingReplacesWhatIsNoFile)
{
    // Four things that can be at the user's path without being a readable preset file. Damaged is
    // the one regular file among them, and so the one that a save may replace.
    enum Kind { Damaged, Folder, Fifo, Loop };
    const struct
    {
        const char* name;
        Kind kind;
    } cases[] = {{"damaged", Damaged}, {"folder", Folder}, {"fifo", Fifo}, {"loop", Loop}};
    const QByteArray damaged = GradientFileWithLength(1000, "short");
    VLGradientPresetStore* store = VLGradientPresetStore::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A user folder of its own: the user is told once per file.
        const QString user = folder.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(user));
        VLApplication::SetUserDataFolder(user);
        const QString path = VLGradientPresetStore::UserFilePath();
        const QByteArray encoded = QFile::encodeName(path);
        switch (c.kind) {
        case Damaged: WriteGradientFile(path, damaged); break;
        case Folder: ASSERT_TRUE(QDir().mkpath(path)); break;
        // Opening a fifo for reading blocks until there is a writer, so a store that simply opened
        // the path would hang here instead of failing.
        case Fifo: ASSERT_EQ(::mkfifo(encoded.constData(), 0600), 0); break;
        // The link points to itself. A check that follows links finds nothing there and would take
        // the path for free.
        case Loop: ASSERT_TRUE(QFile::link(path, path)); break;
        }
        // Drops the message box recorded for the case before, so the count below belongs to this
        // one.
        KTKernelTesting::Reset();
        store->Reload();
        // The second reload meets the same file again and must not add a second message.
        store->Reload();
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
        // The count above is checked with EXPECT, which lets the test go on, so an empty list is
        // handled here before first() is called.
        const QString told =
            KTKernelTesting::MessageBoxCalls().isEmpty() ? QString() : KTKernelTesting::MessageBoxCalls().first().text;
        // For a damaged file the message names the copy that was kept aside; for the others, which
        // stay where they are, it names the path itself.
        EXPECT_TRUE(told.contains(c.kind == Damaged ? user + "/user_gradients.damaged.dat" : path)) << told.toStdString();

        const bool written = store->Save({RedToBlueGradient()});
        struct stat status;
        // lstat looks at the entry itself. stat would follow the link to itself and fail, and it
        // could not tell that the link is still there.
        ASSERT_EQ(::lstat(encoded.constData(), &status), 0);
        switch (c.kind) {
        case Damaged:
            EXPECT_TRUE(written);
            EXPECT_EQ(GradientFileBytes(user + "/user_gradients.damaged.dat"), damaged);
            break;
        case Folder: EXPECT_FALSE(written); EXPECT_TRUE(S_ISDIR(status.st_mode)); break;
        case Fifo: EXPECT_FALSE(written); EXPECT_TRUE(S_ISFIFO(status.st_mode)); break;
        case Loop: EXPECT_FALSE(written); EXPECT_TRUE(S_ISLNK(status.st_mode)); break;
        }
    }
}

// ---- the editor ----------------------------------------------------------------

namespace {

// Adds an open editor to the temporary folders of the base fixture, so that the file the editor
// exports lands there too.
class GradientEditorTest : public GradientPresetsTest
{
protected:
    // Builds a new editor in the order that sets its restore point: presets, index, gradient, then
    // SaveState. A gradient equal to the chosen preset keeps the index, a different one turns it
    // into -1. Showing the editor and handling the events gives the stop view its real size, which
    // BarPoint needs. A second call replaces the editor.
    void Open(const QList<VLGradient>& presets, int index, const VLGradient& gradient)
    {
        editor.reset(new VLGradientEditor);
        editor->SetGradients(presets);
        editor->SetCurrentIndex(index);
        editor->SetGradient(gradient);
        editor->SaveState();
        editor->show();
        QCoreApplication::processEvents();
    }
    template <typename T>
    T* Find(const char* name) const
    {
        // Gives null when no child has both this name and this type, so a renamed widget in the
        // editor breaks the tests that use it.
        return editor->findChild<T*>(QLatin1String(name));
    }
    // Turns a share of the bar into a point at half its height: 0.5 on a viewport 400 wide gives x
    // 200.
    QPoint BarPoint(double fraction) const
    {
        QWidget* viewport = editor->GetStopView()->viewport();
        return QPoint(int(viewport->width() * fraction), viewport->height() / 2);
    }

    std::unique_ptr<VLGradientEditor> editor;
};

} // namespace

TEST_F(GradientEditorTest, DoubleClickMidBarInsertsAWhiteStop)
{
    Open({BlackToWhiteGradient()}, 0, BlackToWhiteGradient());
    ASSERT_EQ(editor->GetCurrentIndex(), 0);
    QSignalSpy indexes(editor.get(), &VLGradientEditor::CurrentIndexChanged);
    QSignalSpy changes(editor.get(), &VLGradientEditor::CurrentGradientChanged);
    // A graphics view gets its mouse events through its viewport, so the double click is sent
    // there and not to the view.
    QTest::mouseDClick(editor->GetStopView()->viewport(), Qt::LeftButton, Qt::NoModifier, BarPoint(0.5));

    const auto stops = editor->GetStops();
    ASSERT_EQ(stops.size(), 3);
    // The margin allows for the rounding to whole pixels in BarPoint.
    EXPECT_NEAR(stops[1].first, 0.5, 0.02);
    // Halfway from black to white the blended colour is grey, so white shows that a new stop has a
    // colour of its own.
    EXPECT_EQ(stops[1].second, QColor(Qt::white));
    EXPECT_EQ(editor->GetSelectedStop(), 1);
    EXPECT_EQ(Find<VLSpinBox>("m_pRed")->value(), 255);
    EXPECT_EQ(Find<VLSpinBox>("m_pOpacity")->value(), 100);
    EXPECT_EQ(editor->GetColorIndexText(), QStringLiteral("#ffffffff"));
    EXPECT_TRUE(Find<QPushButton>("m_pRemove")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("m_pRemoveAll")->isEnabled());
    ASSERT_FALSE(indexes.isEmpty());
    // With a third stop the gradient no longer equals preset 0, so no preset is current.
    EXPECT_EQ(indexes.last().at(0).toInt(), -1);
    EXPECT_EQ(editor->GetCurrentIndex(), -1);
    EXPECT_FALSE(changes.isEmpty());

    // Remove takes the selected stop and selects the one before it; two
    // stops always remain.
    Find<QPushButton>("m_pRemove")->click();
    EXPECT_EQ(editor->GetStops().size(), 2);
    EXPECT_EQ(editor->GetSelectedStop(), 0);
    EXPECT_FALSE(Find<QPushButton>("m_pRemove")->isEnabled());
    // click() does nothing on a disabled button, so the two stops have to be left as they are.
    Find<QPushButton>("m_pRemove")->click();
    EXPECT_EQ(editor->GetStops().size(), 2);
}

TEST_F(GradientEditorTest, HalfAlphaShowsOpacityFiftyAndDragsStayOnTheBar)
{
    const VLGradient half = GradientPreset({{0.0, QColor(10, 20, 30, 128)}, {1.0, Qt::white}}, false);
    Open({half}, 0, half);
    // An alpha of 128 is 50.2 percent of 255 and shows as 50. The text below has 7f, not 80, which
    // agrees with 50 percent of 255 being 127.5, cut to 127; 0a141e is 10, 20, 30 in hex.
    EXPECT_EQ(Find<VLSpinBox>("m_pOpacity")->value(), 50);
    EXPECT_TRUE(editor->GetColorIndexText().startsWith(QStringLiteral("#7f0a141e")));

    ControlNode* first = editor->GetHandles().first();
    // Far beyond the right end and above the bar: x has to stop at the end, location 100, and y
    // has to stay at half the height. The other stop is at 1.0 already, so two stops may share a
    // place.
    first->setPos(QPointF(100000, -50));
    EXPECT_DOUBLE_EQ(editor->GetStops().first().first, 1.0);
    EXPECT_EQ(Find<VLSpinBox>("m_pLocation")->value(), 100);
    EXPECT_DOUBLE_EQ(first->y(), editor->GetStopView()->viewport()->height() / 2.0);
}

TEST_F(GradientEditorTest, DeleteOnlyForUserPresetsOutsideDeveloperMode)
{
    Open({BlackToWhiteGradient(true), RedToBlueGradient()}, 0, BlackToWhiteGradient());
    EXPECT_FALSE(Find<QPushButton>("m_pDelete")->isEnabled());
    // isHidden tells whether the button itself was hidden, whether or not its window is on the
    // screen.
    EXPECT_TRUE(Find<QPushButton>("m_pSaveAsDefault")->isHidden());
    editor->SetCurrentIndex(1);
    EXPECT_TRUE(Find<QPushButton>("m_pDelete")->isEnabled());
    // Deletes the last of two presets, so index 1 no longer exists and the selection has to move
    // to 0.
    Find<QPushButton>("m_pDelete")->click();
    EXPECT_EQ(editor->GetGradients().size(), 1);
    EXPECT_EQ(editor->GetCurrentIndex(), 0);

    // Switched on before Open, so that the new editor is built in this mode. TearDown switches it
    // off again.
    VLDeveloperMode::SetOn(true);
    Open({BlackToWhiteGradient(true)}, 0, BlackToWhiteGradient());
    EXPECT_TRUE(Find<QPushButton>("m_pDelete")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("m_pSaveAsDefault")->isHidden());
    Find<QPushButton>("m_pSaveAsDefault")->click();
    QList<VLGradient> exported;
    // The button writes to the export path, a file apart from the user's presets, and the preset
    // in it stays marked as default.
    ASSERT_TRUE(VLGradientPresetStore::LoadFile(VLGradientPresetStore::ExportFilePath(), exported));
    ASSERT_EQ(exported.size(), 1);
    EXPECT_TRUE(exported.first().IsDefault());
}

TEST_F(GradientEditorTest, ACancelledColourDialogRestoresTheStop)
{
    Open({BlackToWhiteGradient()}, 0, BlackToWhiteGradient());
    // The colour dialog edits the selected stop, so the checks on the first stop below depend on
    // this.
    ASSERT_EQ(editor->GetSelectedStop(), 0);
    QColor seen;
    // Emits a colour as the running dialog would and reads the stop before the dialog ends.
    // Returning 0 then cancels, so seen holds the preview and the stop has to be black again
    // afterwards.
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        auto* colours = qobject_cast<VLColorDialog*>(dialog);
        EXPECT_NE(colours, nullptr);
        // ASSERT_NE cannot be used in a lambda that returns a value, so a failed cast is reported
        // above and skipped here.
        if (colours)
            emit colours->ColorChanged(QColor(Qt::red));
        seen = editor->GetStops().first().second;
        return 0;
    });
    Find<QPushButton>("m_pCustomColor")->click();
    EXPECT_EQ(seen, QColor(Qt::red));
    EXPECT_EQ(editor->GetStops().first().second, QColor(Qt::black));
}

TEST_F(GradientEditorTest, SaveAsNewAddsACustomPresetAndRestoreGoesBack)
{
    Open({BlackToWhiteGradient()}, 0, BlackToWhiteGradient());
    QSignalSpy indexes(editor.get(), &VLGradientEditor::CurrentIndexChanged);
    // Differs from the only preset, so the index becomes -1 and the change to 1 after saving can
    // be seen.
    editor->SetGradient(RedToBlueGradient());
    EXPECT_EQ(editor->GetCurrentIndex(), -1);
    Find<QPushButton>("m_pSaveAsNew")->click();
    ASSERT_EQ(editor->GetGradients().size(), 2);
    EXPECT_FALSE(editor->GetGradients().last().IsDefault());
    EXPECT_EQ(editor->GetCurrentIndex(), 1);
    EXPECT_EQ(indexes.last().at(0).toInt(), 1);
    // Goes back to what SaveState took in Open, index 0 and black to white. The list is not part
    // of that, so the preset just added stays.
    editor->OnRestore();
    EXPECT_EQ(editor->GetCurrentIndex(), 0);
    EXPECT_EQ(editor->GetGradient(), BlackToWhiteGradient());
    EXPECT_EQ(editor->GetGradients().size(), 2);
}

// ---- the bar -------------------------------------------------------------------

TEST_F(GradientPresetsTest, BarStartsAsSpecifiedAndLoadsOnce)
{
    VLGradientToolbar bar;
    EXPECT_TRUE(bar.IsOutside());
    EXPECT_FALSE(bar.GetStyle());
    EXPECT_FALSE(bar.IsReverse());
    EXPECT_EQ(bar.GetOpacity(), 100);
    EXPECT_EQ(bar.GetRepeatCount(), 1);
    EXPECT_EQ(bar.GetType(), 0);
    EXPECT_EQ(bar.GetBlendMode(), 0);
    EXPECT_EQ(bar.findChild<KTCommonComboBox*>(QStringLiteral("m_pBlendMode"))->count(), 13);
    EXPECT_TRUE(bar.findChild<QToolButton*>(QStringLiteral("m_pCommit"))->isHidden());
    EXPECT_TRUE(bar.findChild<QToolButton*>(QStringLiteral("m_pCancel"))->isHidden());
    // Before the first Load the index is 0 although there is no gradient yet. The getters answer
    // this, and an index of -1, with a gradient without stops.
    EXPECT_EQ(bar.GetCurrentGradientIndex(), 0);
    EXPECT_TRUE(bar.GetCurrentGradient().stops.isEmpty());
    EXPECT_TRUE(bar.GetGradient(-1).stops.isEmpty());

    QSignalSpy types(&bar, &VLGradientToolbar::TypeChanged);
    bar.SetType(2);
    bar.SetType(2);
    EXPECT_EQ(types.count(), 1);

    bar.Load({RedToBlueGradient(), BlackToWhiteGradient()});
    EXPECT_EQ(bar.GetCurrentGradient(), RedToBlueGradient());
    // Only the first Load chooses the current gradient. This one replaces the list, which shrinks
    // to one preset, while red to blue stays current although it is no longer listed.
    bar.Load({BlackToWhiteGradient()});
    EXPECT_EQ(bar.GetCurrentGradient(), RedToBlueGradient());
    EXPECT_EQ(bar.GetGradientCount(), 1);

    VLGradientToolbar empty;
    // An empty list counts as the first Load too, so the preset loaded next does not become
    // current.
    empty.Load({});
    empty.Load({RedToBlueGradient()});
    EXPECT_TRUE(empty.GetCurrentGradient().stops.isEmpty());
}

TEST_F(GradientPresetsTest, BarAcceptReplacesTheListRejectKeepsItBothSave)
{
    VLGradientToolbar bar;
    bar.Load({BlackToWhiteGradient(), RedToBlueGradient()});
    QSignalSpy saves(&bar, &VLGradientToolbar::SaveGradients);
    QSignalSpy current(&bar, &VLGradientToolbar::CurrentGradientChanged);
    QToolButton* button = bar.findChild<QToolButton*>(QStringLiteral("m_pGradients"));

    // The editor works on a list of its own: the preset deleted there is still in the bar after
    // Cancel, and the current gradient and index return to what they were.
    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        auto* editor = qobject_cast<VLGradientEditor*>(dialog);
        editor->SetCurrentIndex(1);
        editor->findChild<QPushButton*>(QStringLiteral("m_pDelete"))->click();
        return 0;
    });
    button->click();
    EXPECT_EQ(bar.GetGradientCount(), 2);
    // Rejecting asks for a save as well, so the total reaches 2 after the accepted run below.
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(bar.GetCurrentGradient(), BlackToWhiteGradient());
    EXPECT_EQ(bar.GetCurrentGradientIndex(), 0);
    EXPECT_FALSE(button->isChecked());

    current.clear();
    // The same steps as before but accepted, so the difference in the bar's list, one preset
    // instead of two, comes from the answer alone.
    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        auto* editor = qobject_cast<VLGradientEditor*>(dialog);
        editor->SetCurrentIndex(1);
        editor->findChild<QPushButton*>(QStringLiteral("m_pDelete"))->click();
        return 1;
    });
    button->click();
    EXPECT_EQ(bar.GetGradientCount(), 1);
    EXPECT_EQ(saves.count(), 2);
    EXPECT_FALSE(button->isChecked());
}
