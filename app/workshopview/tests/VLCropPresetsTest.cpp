/*
 * Runs crop presets end to end: menu entries are triggered, scripted dialogs answer them, and the
 * resulting menu, checked entry, signals and bytes on disk are compared. The presets file is
 * decoded by code written here, so a mistake shared by the writer and its own reader would still
 * show. Tests that start from a given file write its bytes before they construct a bar, because a
 * new bar already shows what it has read. An answer to a dialog must be registered before the
 * trigger that opens it. The user data folder, the dialog script and the commit gate outlive a
 * single test, so the fixture sets them up or puts them back.
 */
#include "VLCropPresetDialogs.h"
#include "VLCropToolbarMain.h"
#include "VLGradientPresetStore.h"
#include "VLMaskedJsonFile.h"

#include <KTCommonComboBox.h>
#include <KTKernelTesting.h>
#include <VLTestSupport.h>
#include <VLApplication.h>
#include <VLCommonInfo.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Every test gets a user data folder of its own and scripted dialogs.
class CropPresetsTest : public ::testing::Test
{
protected:
    // The folder has to be switched before a test constructs its bar; a bar built earlier would
    // read and write presets in the folder that was set before.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        previousFolder = VLApplication::GetUserDataFolder();
        VLApplication::SetUserDataFolder(folder.path());
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
    }
    void TearDown() override
    {
        // The gate set by the interrupted-save test captures a local of that test by reference.
        // Clearing it here keeps a later save from calling into a dead variable.
        VLMaskedJsonFile::SetCommitGateForTesting({});
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        VLApplication::SetUserDataFolder(previousFolder);
    }

    // Separators become "-", so one list comparison checks the grouping as well as the texts and
    // their order.
    static QStringList MenuTexts(const VLCropToolbarMain& bar)
    {
        QStringList texts;
        for (QAction* action : bar.GetResolutionMenu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }
    // The first match wins, and the built-ins come before the user's presets, so a test preset
    // should not reuse a built-in's text. A missing entry is recorded as a failure and gives null.
    static QAction* Entry(const VLCropToolbarMain& bar, const QString& text)
    {
        for (QAction* action : bar.GetResolutionMenu()->actions())
            if (action->text() == text)
                return action;
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }
    // Joins all checked entries instead of stopping at the first: two at once would give "Wide,W x
    // H" and fail a comparison with a single name, so each use also tests that the choice is
    // exclusive.
    static QString Checked(const VLCropToolbarMain& bar)
    {
        QStringList checked;
        for (QAction* action : bar.GetResolutionMenu()->actions())
            if (action->isChecked())
                checked << action->text();
        return checked.join(QLatin1Char(','));
    }
    static void SetFields(VLCropToolbarMain& bar, int w, int h)
    {
        bar.SetWidth(w);
        bar.SetHeight(h);
    }
    // "New Crop Preset..." answered with a name; the proposal is kept.
    static void NewPreset(VLCropToolbarMain& bar, const QString& name, QString* proposed = nullptr)
    {
        // Registered first because trigger() below opens the dialog and the callback runs inside
        // that call. Its return value is the dialog's result: 1 accepts, 0 cancels.
        KTKernelTesting::AnswerDialog([name, proposed](KTDialog* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("m_pNewCropPresetName"));
            // Has to be read before setText() replaces the proposal.
            if (proposed)
                *proposed = field->text();
            field->setText(name);
            return 1;
        });
        Entry(bar, QStringLiteral("New Crop Preset..."))->trigger();
    }
    // "Delete Crop Preset..." answered with the entry of this text.
    static void DeletePreset(VLCropToolbarMain& bar, const QString& name, QStringList* listed = nullptr)
    {
        KTKernelTesting::AnswerDialog([name, listed](KTDialog* dialog) {
            auto* list = dialog->findChild<KTCommonComboBox*>(QStringLiteral("m_pDeleteCropPreset"));
            // Appends to the caller's list, which therefore should start out empty.
            if (listed)
                for (int i = 0; i < list->count(); ++i)
                    *listed << list->itemText(i);
            list->setCurrentIndex(list->findText(name));
            return 1;
        });
        Entry(bar, QStringLiteral("Delete Crop Preset..."))->trigger();
    }
    // The file unmasked by hand and parsed: the records of its array.
    QJsonArray FileArray() const
    {
        QFile file(VLCropToolbarMain::UserResolutionsPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_GE(bytes.size(), 4);
        // The four leading bytes hold the body's length, big-endian, and do not count themselves:
        // a file of 104 bytes carries 100 here.
        const qint32 length = qFromBigEndian<qint32>(bytes.constData());
        EXPECT_EQ(length, bytes.size() - 4);
        QByteArray body = bytes.mid(4);
        // XOR with one constant undoes itself, so the operation that masks the body also unmasks
        // it.
        for (char& byte : body)
            byte = char(quint8(byte) ^ VLMaskedJsonFile::kMaskByte);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << body.toStdString();
        EXPECT_TRUE(body.contains("\n    ")) << "written indented";
        return document.object().value(QStringLiteral("crop_user_resolutions")).toArray();
    }
    QStringList FileNames() const
    {
        QStringList names;
        for (const QJsonValue& value : FileArray())
            names << value.toObject().value(QStringLiteral("name")).toString();
        return names;
    }
    void WriteFile(const QByteArray& bytes) const
    {
        QFile file(VLCropToolbarMain::UserResolutionsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Builds a well-formed file: the length is that of the plain JSON, which equals that of the
    // masked body because masking works byte by byte.
    static QByteArray Framed(const QByteArray& json)
    {
        return LengthThen(json.size(), VLMaskedJsonFile::Masked(json));
    }
    // Writes the given length without comparing it to the body, so a test can make the two
    // disagree. LengthThen(5, body) starts with the bytes 0, 0, 0, 5 whatever the body's size.
    static QByteArray LengthThen(qint32 length, const QByteArray& body)
    {
        QByteArray bytes(4, '\0');
        qToBigEndian<qint32>(length, bytes.data());
        return bytes + body;
    }

    // GoogleTest constructs the fixture anew for each test, so no presets file carries over from
    // one test to the next.
    QTemporaryDir folder;
    QString previousFolder;
};

// Eight items, one of them a separator. ResolutionChanged counts positions from 0 without
// separators, so "W x H" is 1, "16 : 9" is 6 although it stands at index 7 here, and the first
// user preset is 7.
const QStringList kBuiltInMenu = {"Ratio", "W x H", "-", "1 : 1", "4 : 5", "5 : 7", "2 : 3", "16 : 9"};

// With no presets file there is no user group, hence a single separator before the two commands,
// and nothing to delete.
TEST_F(CropPresetsTest, FirstRunShowsTheBuiltInsAndProposesNames)
{
    VLCropToolbarMain bar;
    EXPECT_EQ(MenuTexts(bar), (kBuiltInMenu + QStringList{"-", "New Crop Preset...", "Delete Crop Preset..."}));
    EXPECT_FALSE(Entry(bar, QStringLiteral("Delete Crop Preset..."))->isEnabled());
    EXPECT_EQ(Checked(bar), "W x H");
    EXPECT_EQ(bar.findChild<QToolButton*>(QStringLiteral("m_pResolution"))->text(), "W x H");
    EXPECT_EQ(bar.GetResolution().id, 1u);
    EXPECT_EQ(bar.GetResolutionMenu()->objectName(), VLCommonInfo::getMenuAlignmentObjectName());

    // The proposed name follows the kind of the chosen entry: pixel sizes get " x " and " px",
    // ratios get " : ". A zero in a field is taken into the name as it is.
    const struct
    {
        const char* preset;
        int w, h;
        const char* proposal;
    } proposals[] = {{"W x H", 1920, 1080, "1920 x 1080 px"}, {"4 : 5", 4, 5, "4 : 5"}, {"Ratio", 0, 7, "0 : 7"}};
    for (const auto& row : proposals) {
        Entry(bar, QLatin1String(row.preset))->trigger();
        SetFields(bar, row.w, row.h);
        QString proposed;
        // Answers 0 to cancel, so the menu stays the same for the next row and the check after the
        // loop can expect no file.
        KTKernelTesting::AnswerDialog([&proposed](KTDialog* dialog) {
            proposed = dialog->findChild<QLineEdit*>(QStringLiteral("m_pNewCropPresetName"))->text();
            return 0;
        });
        Entry(bar, QStringLiteral("New Crop Preset..."))->trigger();
        EXPECT_EQ(proposed, row.proposal) << row.preset;
    }
    EXPECT_FALSE(QFile::exists(VLCropToolbarMain::UserResolutionsPath())) << "cancelled dialogs write nothing";
}

TEST_F(CropPresetsTest, ChoosingFillsTheFieldsWithoutReportingThem)
{
    VLCropToolbarMain bar;
    // Values that differ from 16 and 9, so the checks below can tell filled fields from untouched
    // ones.
    SetFields(bar, 640, 480);
    QSignalSpy chosen(&bar, &VLCropToolbarMain::ResolutionChanged);
    QSignalSpy width(&bar, &VLCropToolbarMain::WidthChanged);
    Entry(bar, QStringLiteral("16 : 9"))->trigger();
    EXPECT_EQ(bar.GetWidth(), 16);
    EXPECT_EQ(bar.GetHight(), 9);
    EXPECT_EQ(Checked(bar), "16 : 9");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 6);
    // Both fields went from 640 x 480 to 16 x 9, yet only ResolutionChanged is sent. A listener
    // learns of the new values through that signal, not through the fields' own.
    EXPECT_TRUE(width.isEmpty());

    // The chosen entry clicked again stays chosen and reports nothing.
    Entry(bar, QStringLiteral("16 : 9"))->trigger();
    EXPECT_EQ(Checked(bar), "16 : 9");
    EXPECT_EQ(chosen.count(), 1);

    // "Ratio" keeps the fields; SetupDefaultResolution chooses "W x H".
    Entry(bar, QStringLiteral("Ratio"))->trigger();
    EXPECT_EQ(bar.GetWidth(), 16);
    // Unlike the fallback after a deletion, this call does send ResolutionChanged; the last
    // recorded signal is the one looked at.
    bar.SetupDefaultResolution();
    EXPECT_EQ(Checked(bar), "W x H");
    EXPECT_EQ(chosen.at(chosen.count() - 1).at(0).toInt(), 1);
}

TEST_F(CropPresetsTest, NewPresetLandsInMenuAndFile)
{
    VLCropToolbarMain bar;
    // The entry chosen at this moment decides the new preset's type: "Ratio" gives type 0, "W x H"
    // further down gives type 1.
    Entry(bar, QStringLiteral("Ratio"))->trigger();
    SetFields(bar, 3, 1);
    QSignalSpy chosen(&bar, &VLCropToolbarMain::ResolutionChanged);
    NewPreset(bar, QStringLiteral("Wide"));

    EXPECT_EQ(MenuTexts(bar), (kBuiltInMenu + QStringList{"-", "Wide", "-", "New Crop Preset...", "Delete Crop Preset..."}));
    EXPECT_TRUE(Entry(bar, QStringLiteral("Delete Crop Preset..."))->isEnabled());
    EXPECT_EQ(Checked(bar), "Wide");
    ASSERT_EQ(chosen.count(), 1);
    // The new preset is chosen at once and reported by its position, 7, right behind the seven
    // built-ins.
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 7);
    const QJsonArray array = FileArray();
    ASSERT_EQ(array.size(), 1);
    const QJsonObject wide = array.at(0).toObject();
    EXPECT_EQ(wide.value("name").toString(), "Wide");
    // The default of -1 tells a missing "type" from a stored 0.
    EXPECT_EQ(wide.value("type").toInt(-1), 0);
    EXPECT_EQ(wide.value("w").toInt(), 3);
    EXPECT_EQ(wide.value("h").toInt(), 1);

    // A size preset from "W x H", then a later bar reads both back in order.
    bar.SetupDefaultResolution();
    SetFields(bar, 1920, 1080);
    NewPreset(bar, QStringLiteral("Full HD"));
    // Built while the first bar still exists, so it can know the presets only from the file.
    VLCropToolbarMain later;
    EXPECT_EQ(MenuTexts(later), (kBuiltInMenu + QStringList{"-", "Wide", "Full HD", "-", "New Crop Preset...",
                                                           "Delete Crop Preset..."}));
    Entry(later, QStringLiteral("Full HD"))->trigger();
    const CropResolutionData record = later.GetResolution();
    // A record read from the file has id 7 even in second place. The id marks it as a user preset
    // and does not give its position; the signal does that, as with "Gamma" reported as 8 in the
    // deletion test.
    EXPECT_EQ(record.id, 7u);
    EXPECT_EQ(record.type, 1);
    EXPECT_EQ(later.GetWidth(), 1920);
    EXPECT_EQ(later.GetHight(), 1080);
}

TEST_F(CropPresetsTest, DeletingKeepsTheChoiceOnItsPreset)
{
    VLCropToolbarMain bar;
    // Each new preset becomes the chosen one, so the loop ends on "Gamma" at position 9.
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        SetFields(bar, 2, 1);
        NewPreset(bar, QLatin1String(name));
    }
    ASSERT_EQ(Checked(bar), "Gamma");
    QSignalSpy chosen(&bar, &VLCropToolbarMain::ResolutionChanged);
    QSignalSpy fallback(&bar, &VLCropToolbarMain::EmitSetupDefaultResolution);
    QStringList listed;
    // Removing "Beta" moves "Gamma" from position 9 to 8. The choice has to follow the preset;
    // keeping the number 9 would point past the end of the list.
    DeletePreset(bar, QStringLiteral("Beta"), &listed);
    EXPECT_EQ(listed, (QStringList{"Alpha", "Beta", "Gamma", "All Crop Presets"}));
    EXPECT_EQ(Checked(bar), "Gamma");
    EXPECT_EQ(bar.GetResolution().name, "Gamma");
    // The position changed but the chosen preset did not, so neither signal is due.
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(fallback.isEmpty());
    EXPECT_EQ(FileNames(), (QStringList{"Alpha", "Gamma"}));

    // The entries still select the presets they show.
    Entry(bar, QStringLiteral("Alpha"))->trigger();
    // Checks the rebuilt entries against the new positions, 7 for "Alpha" and 8 for "Gamma".
    // Entries still tied to the old ones would report 9 for "Gamma".
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 7);
    Entry(bar, QStringLiteral("Gamma"))->trigger();
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 8);
    EXPECT_EQ(bar.GetResolution().name, "Gamma");

    // Deleting the chosen preset falls back to "W x H" without a choice signal.
    chosen.clear();
    DeletePreset(bar, QStringLiteral("Gamma"));
    EXPECT_EQ(Checked(bar), "W x H");
    // The fallback is announced by EmitSetupDefaultResolution instead of ResolutionChanged, so a
    // listener that cares about the choice needs both.
    EXPECT_EQ(fallback.count(), 1);
    EXPECT_TRUE(chosen.isEmpty());

    // The last one: an empty array, no user separator, delete disabled.
    DeletePreset(bar, QStringLiteral("Alpha"));
    // Deleting presets one by one leaves a file with an empty array, whereas "All Crop Presets"
    // removes the file itself.
    EXPECT_TRUE(FileArray().isEmpty());
    EXPECT_EQ(MenuTexts(bar), (kBuiltInMenu + QStringList{"-", "New Crop Preset...", "Delete Crop Preset..."}));
    EXPECT_FALSE(Entry(bar, QStringLiteral("Delete Crop Preset..."))->isEnabled());
}

TEST_F(CropPresetsTest, AllCropPresetsRemovesTheFile)
{
    VLCropToolbarMain bar;
    SetFields(bar, 5, 4);
    NewPreset(bar, QStringLiteral("One"));
    NewPreset(bar, QStringLiteral("Two"));
    // The choice is a built-in that survives the deletion. "All Crop Presets" still falls back to
    // "W x H", unlike a single deletion, which leaves an unaffected choice alone.
    Entry(bar, QStringLiteral("2 : 3"))->trigger();
    QSignalSpy fallback(&bar, &VLCropToolbarMain::EmitSetupDefaultResolution);
    DeletePreset(bar, QStringLiteral("All Crop Presets"));
    EXPECT_FALSE(QFile::exists(VLCropToolbarMain::UserResolutionsPath()));
    EXPECT_EQ(MenuTexts(bar), (kBuiltInMenu + QStringList{"-", "New Crop Preset...", "Delete Crop Preset..."}));
    EXPECT_EQ(Checked(bar), "W x H");
    EXPECT_EQ(fallback.count(), 1);
    // The old menu goes once its entry's handling is over; the new one works.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Entry(bar, QStringLiteral("1 : 1"))->trigger();
    EXPECT_EQ(bar.GetWidth(), 1);
}

// The next New or Delete Crop Preset writes the file: a damaged one is kept
// aside first, and the user hears of it once.
TEST_F(CropPresetsTest, ADamagedFileIsKeptAsideBeforeTheNextPresetIsWritten)
{
    const QByteArray whole = Framed(R"({"crop_user_resolutions": [{"name": "A", "w": 1, "h": 2}, {"name": "B", "w": 3, "h": 4}]})");
    // One byte short: the length field now claims one byte more than the body has, so the whole
    // file is refused, including record "A", which is intact.
    const QByteArray damaged = whole.left(whole.size() - 1);
    const QString kept = VLCropToolbarMain::UserResolutionsPath() + QStringLiteral(".bad");
    WriteFile(damaged);
    {
        VLCropToolbarMain bar;
        // The copy exists as soon as the bar is constructed, before anything is saved.
        EXPECT_EQ(VLTest::FileBytes(kept), damaged);
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
        EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().first().text.contains(kept));
        SetFields(bar, 5, 6);
        NewPreset(bar, QStringLiteral("C"));
        // Only "C" is stored, because nothing was taken over from the damaged file. "A" and "B"
        // live on in the kept copy.
        EXPECT_EQ(FileNames(), QStringList{QStringLiteral("C")});
        EXPECT_EQ(VLTest::FileBytes(kept), damaged) << "the copy stays as it was";
    }
    // Told once in a run, however often the bar reads the file.
    WriteFile(damaged);
    VLCropToolbarMain again;
    // The script is not reset between the two bars, so a second message would raise this count to
    // 2.
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
}

// A FIFO in place of either presets file holds nothing: the bar and the
// gradient presets come up with what they ship, at once (opening a FIFO for
// reading would wait for a writer).
TEST_F(CropPresetsTest, AFifoAtThePresetPathsGivesTheShippedPresets)
{
    for (const QString& path : {VLCropToolbarMain::UserResolutionsPath(), VLGradientPresetStore::UserFilePath()})
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    VLCropToolbarMain bar;
    EXPECT_EQ(MenuTexts(bar), (kBuiltInMenu + QStringList{"-", "New Crop Preset...", "Delete Crop Preset..."}));
    QList<VLGradient> read;
    QString why;
    // The store is asked directly because it returns the reason as text; for the bar, only the
    // menu shows that the FIFO was passed over.
    EXPECT_FALSE(VLGradientPresetStore::LoadFile(VLGradientPresetStore::UserFilePath(), read, &why));
    EXPECT_TRUE(why.contains("not a regular file")) << why.toStdString();
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty()) << "nothing of the user's to keep";
}

TEST_F(CropPresetsTest, DamagedFilesLoadNothingAndStayAsTheyAre)
{
    // Masked but without a length field, so each row below can put its own length in front.
    const QByteArray good = VLMaskedJsonFile::Masked(R"({"crop_user_resolutions": [{"name": "A", "w": 1}]})");
    // The first rows break the framing, the later ones the content. The "good" row comes last and
    // shows that the slicing below can find a user entry at all. Elements that are not objects
    // still count as records, so [1, "x", []] yields three entries without a name.
    const struct
    {
        const char* what;
        QByteArray bytes;
        QStringList names; // the user entries the menu shows
    } cases[] = {
        {"length beyond the file", LengthThen(good.size() + 1, good), {}},
        {"length of 2^31 - 1 on a small file", LengthThen(0x7fffffff, good), {}},
        {"negative length", LengthThen(-5, good), {}},
        {"zero length", LengthThen(0, good), {}},
        {"length field cut", QByteArray("\0\0", 2), {}},
        {"truncated body", LengthThen(good.size(), good.left(good.size() / 2)), {}},
        {"not JSON", LengthThen(5, VLMaskedJsonFile::Masked("{{{{{")), {}},
        {"unmasked JSON", LengthThen(good.size(), VLMaskedJsonFile::Masked(good)), {}},
        {"no array", LengthThen(9, VLMaskedJsonFile::Masked(R"({"a": 1})")), {}},
        {"elements not objects", Framed(R"({"crop_user_resolutions": [1, "x", []]})"), {"", "", ""}},
        {"good", LengthThen(good.size(), good), {"A"}},
    };
    for (const auto& row : cases) {
        WriteFile(row.bytes);
        VLCropToolbarMain bar;
        QStringList users = MenuTexts(bar).mid(kBuiltInMenu.size());
        // Cuts out the user entries. Without any, "-", "New" and "Delete" remain, three items, and
        // the result is empty. With "A" there are five: "-", "A", "-", "New", "Delete"; skipping
        // one and taking 5 - 4 = 1 leaves "A".
        users = users.mid(users.size() > 3 ? 1 : 0, users.size() > 3 ? users.size() - 4 : 0);
        EXPECT_EQ(users, row.names) << row.what;
        QFile file(VLCropToolbarMain::UserResolutionsPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Loading must not repair or rewrite the file, even when nothing in it can be used.
        EXPECT_EQ(file.readAll(), row.bytes) << row.what << ": the file is left as it was";
    }
    // Defaults for what an element lacks or holds in the wrong type.
    const QList<CropResolutionData> read = VLCropPresetRecords::FromJson(QJsonDocument::fromJson(
        R"({"crop_user_resolutions": [{"name": 5, "type": "1", "w": 2.5, "h": 1e12}, {"type": 1, "w": -3}]})"));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0).name, QString());
    EXPECT_EQ(read.at(0).type, 0);
    // 2.5 is not a whole number and 1e12 does not fit an int. Both become 0; neither is rounded or
    // clamped.
    EXPECT_EQ(read.at(0).w, 0);
    EXPECT_EQ(read.at(0).h, 0);
    EXPECT_EQ(read.at(1).id, 7u);
    EXPECT_EQ(read.at(1).type, 1);
    // A negative size passes unchanged: reading checks the type of a value, not its range.
    EXPECT_EQ(read.at(1).w, -3);
}

TEST_F(CropPresetsTest, InterruptedSaveKeepsTheOldFileAndNamesRoundTrip)
{
    // Text that breaks under a careless encoding: letters beyond ASCII, a character that takes
    // four bytes in UTF-8, quotes and a backslash that JSON must escape, and an empty name, which
    // still makes a preset.
    const QString names[] = {QStringLiteral("Größe ½"), QString::fromUtf8("縦長 \xF0\x9F\x93\xB7"),
                             QStringLiteral("\"quoted\" \\ back"), QString()};
    {
        VLCropToolbarMain bar;
        SetFields(bar, 7, 9);
        for (const QString& name : names)
            NewPreset(bar, name);
    }
    QFile file(VLCropToolbarMain::UserResolutionsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // A second bar, so the names compared below have been through the file. The + 1 in the next
    // line skips the separator ahead of the user entries.
    VLCropToolbarMain bar;
    QStringList users = MenuTexts(bar).mid(kBuiltInMenu.size() + 1, 4);
    EXPECT_EQ(users, (QStringList{names[0], names[1], names[2], names[3]}));

    // A save stopped before the rename (as a crash there would) leaves the
    // old file byte-identical, and the menu still changes for this run.
    int gateCalls = 0;
    // Returning false stops the save at the point where the new file would replace the old one.
    // The counter proves that the save got that far and did not fail earlier.
    VLMaskedJsonFile::SetCommitGateForTesting([&gateCalls] {
        ++gateCalls;
        return false;
    });
    NewPreset(bar, QStringLiteral("Lost"));
    EXPECT_EQ(gateCalls, 1);
    EXPECT_EQ(Checked(bar), "Lost");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    // The listing covers the whole data folder, so a leftover under any ordinary name would show
    // up.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"user_crop_resolutions.dat"})
        << "no temporary file is left behind";
}

} // namespace
