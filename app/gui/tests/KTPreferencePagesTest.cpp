// The four preference pages of the library: what they read from the user
// values and the managers, what Accept and Reject write, the restart notices
// (once per opening) and the application signals the miscellaneous page
// sends.

#include "KTAppearanceWidget.h"
#include "KTColorManagementSettings.h"
#include "KTCommonComboBox.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "KTMessagesAndConfirmationsSettings.h"
#include "KTMiscellaneousSettings.h"
#include "VLApplication.h"
#include "VLCMSManager.h"
#include "VLCMSProfile.h"
#include "VLRecentManager.h"
#include "VLSpinBoxWithSlider.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs each test against an empty settings file of its own, with message boxes and file dialogs
// taking answers the test hands over beforehand. The application object and its user data folder
// belong to the whole process, so SetUp remembers the folder and TearDown puts it back. A derived
// fixture calls the base SetUp first and the base TearDown last.
class PreferencePagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(VLApplication::GetInstance());
        // Has to be read before FreshUserValues points the application at the temporary folder.
        m_previousFolder = VLApplication::GetUserDataFolder();
        FreshUserValues();
        // Calls recorded by an earlier test would otherwise be counted by Notices in this one.
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(true);
    }
    void TearDown() override
    {
        // An answer still pending means that a box or dialog the test expected did not open, so
        // this is asked before the Reset below.
        EXPECT_EQ(KTKernelTesting::PendingAnswers(), 0);
        KTKernelTesting::SetEnabled(false);
        KTKernelTesting::Reset();
        VLApplication::SetUserDataFolder(m_previousFolder);
    }

    // An empty user.ini in a folder of its own.
    void FreshUserValues()
    {
        // The new folder is made first; the assignment then destroys the previous QTemporaryDir,
        // which deletes its folder and the user.ini in it. Tests that loop over cases call this
        // once per case, so that what one case stored is not read by the next.
        m_userFolder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_userFolder->isValid());
        VLApplication::SetUserDataFolder(m_userFolder->path());
    }

    // Looks into the file itself instead of asking the application, so a value that is merely a
    // default does not pass for a stored one. A key such as "ColorManagement/MissingPolicy" is the
    // entry MissingPolicy in the group ColorManagement.
    static bool IsStored(const QString& key)
    {
        return QSettings(VLApplication::GetUserDataFolder() + QStringLiteral("/user.ini"), QSettings::IniFormat)
            .contains(key);
    }

    // Finds a widget at any depth by its object name and its type; a widget of that name but
    // another class counts as missing. The EXPECT puts the name in the log before the null pointer
    // goes back to the caller. findChild is const yet returns a non-const child, so a const page
    // is enough for clicking.
    template <class T>
    static T* Child(const QWidget* page, const char* name)
    {
        T* child = page->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(child) << name;
        return child;
    }

    // The notices given so far, by text, each checked to be an information
    // box titled after the program that only closes.
    static QStringList Notices()
    {
        // Covers the calls since the last Reset, not since the current page was opened. A test
        // that opens several pages therefore compares with a running total or resets in between.
        QStringList texts;
        for (const KTKernelTesting::MessageBoxCall& call : KTKernelTesting::MessageBoxCalls()) {
            EXPECT_EQ(call.title, QStringLiteral("Velmora"));
            EXPECT_EQ(call.icon, int(KTMessageBox::InformationIcon));
            EXPECT_EQ(call.buttons, QList<int>{KTMessageBox::Close});
            EXPECT_EQ(call.defaultButton, int(KTMessageBox::Close));
            texts << call.text;
        }
        return texts;
    }

    // Owns the folder on disk. It outlives TearDown, so the application has already been pointed
    // back to the previous folder when this one is deleted.
    std::unique_ptr<QTemporaryDir> m_userFolder;
    QString m_previousFolder;
};

// Compared as whole strings with what the pages show, so a change of wording on a page, even of
// punctuation, has to be repeated here.
const QString kThemeNotice = QStringLiteral("New theme will be applied after Velmora restarted.");
const QString kLanguageNotice = QStringLiteral("New language will be applied after Velmora restarted.");
const QString kFolderNotice = QStringLiteral("New temporary folder will be applied after Velmora restarted.");

} // namespace

// ---------------------------------------------------------------------------
// Appearance

namespace {

// The page names the languages as the program does once its language is
// loaded; the translators go again afterwards, so other tests read English.
class AppearancePageTest : public PreferencePagesTest
{
protected:
    void SetUp() override
    {
        PreferencePagesTest::SetUp();
        // Comes after the base SetUp, which has checked that there is an application object and
        // given it an empty settings folder.
        VLApplication::GetInstance()->LoadLanguage(QStringLiteral("en"));
        m_languages = VLApplication::GetInstance()->GetLanguages();
        // The tests use the entries 0, 1 and 2 as three different languages. A skip in SetUp
        // leaves out the test body, but TearDown still runs and removes the translators.
        if (m_languages.size() < 3)
            GTEST_SKIP() << "the build's translations folder holds fewer than three languages";
    }
    void TearDown() override
    {
        // findChildren returns a list of its own, so deleting the translators inside the loop does
        // not disturb the iteration.
        for (QTranslator* translator : VLApplication::GetInstance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        PreferencePagesTest::TearDown();
    }

    // The code of a language sits in the item's Qt::UserRole data, the role that currentData()
    // reads by default; the visible text is the language's name. The codes come back in list
    // order, so comparing them with m_languages checks the order too.
    static QStringList ListCodes(const KTCommonComboBox* list)
    {
        QStringList codes;
        for (int i = 0; i < list->count(); ++i)
            codes << list->itemData(i, Qt::UserRole).toString();
        return codes;
    }

    QStringList m_languages;
};

} // namespace

// Each case opens a page on a stored theme and clicks the two other buttons in turn, and the last
// click decides. With Dark stored, Light and then Medium are clicked and Accept stores Medium. The
// first click brings the notice, the second must stay silent.
TEST_F(AppearancePageTest, ThemeIsReadAndStoredWithOneNoticePerOpening)
{
    struct Case
    {
        // "shown" and "clicks" are object names of buttons; "accepted" is the theme belonging to
        // the second click.
        VLTheme stored;
        const char* shown;
        const char* clicks[2];
        VLTheme accepted;
    };
    const Case cases[] = {{Dark, "m_pDarkTheme", {"m_pLightTheme", "m_pMediumTheme"}, Medium},
                          {Medium, "m_pMediumTheme", {"m_pDarkTheme", "m_pLightTheme"}, Light},
                          {Light, "m_pLightTheme", {"m_pMediumTheme", "m_pDarkTheme"}, Dark}};
    int opening = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        VLApplication::SetApplicationTheme(c.stored);
        KTAppearanceWidget page(nullptr, true);
        EXPECT_TRUE(Child<QToolButton>(&page, c.shown)->isChecked());
        // Checking the button of the stored theme while the page is built must not count as a
        // change. The calls of the earlier cases are still recorded, so the expected number is the
        // count of finished openings, not zero.
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), opening);

        // One answer for two clicks: a second box would find none waiting and would also raise the
        // count below.
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        for (const char* name : c.clicks)
            Child<QToolButton>(&page, name)->click();
        // The total grows by one per case: 1, 2 and 3.
        EXPECT_EQ(Notices().size(), ++opening);
        EXPECT_EQ(Notices().constLast(), kThemeNotice);
        EXPECT_EQ(VLApplication::GetApplicationTheme(), c.stored) << "nothing is stored before Accept";
        page.Accept();
        EXPECT_EQ(VLApplication::GetApplicationTheme(), c.accepted);
    }

    // The three buttons, then the language list.
    KTAppearanceWidget page(nullptr, true);
    QWidget* focus = Child<QToolButton>(&page, "m_pDarkTheme");
    for (const char* next : {"m_pMediumTheme", "m_pLightTheme", "m_pLanguageList"}) {
        // The focus chain also holds widgets that Tab passes over, such as containers, so the loop
        // goes on to the next one whose policy includes Qt::TabFocus. It is a do loop because it
        // has to leave the current widget before testing; otherwise it would stop where it stands.
        do
            focus = focus->nextInFocusChain();
        while (!(focus->focusPolicy() & Qt::TabFocus));
        EXPECT_EQ(focus->objectName(), QLatin1String(next));
    }
}

TEST_F(AppearancePageTest, LanguageListShowsTheInstalledLanguagesAndKeepsAStoredOneThatIsNot)
{
    // The second language, not the first, so that a list simply left on its first entry would
    // fail.
    const QString stored = m_languages.at(1);
    VLApplication::SetUserValue(QStringLiteral("Language/Index"), stored);
    {
        KTAppearanceWidget page(nullptr, true);
        auto* list = Child<KTCommonComboBox>(&page, "m_pLanguageList");
        EXPECT_EQ(ListCodes(list), m_languages);
        EXPECT_EQ(list->currentData().toString(), stored);
        EXPECT_EQ(list->currentText(), VLApplication::GetLanguageName(stored));
        EXPECT_FALSE(list->currentText().isEmpty());
        EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());

        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        // From entry 1 to 0 and on to 2: two real changes, with one answer and one notice for
        // both.
        list->setCurrentIndex(0);
        list->setCurrentIndex(2);
        EXPECT_EQ(Notices(), QStringList{kLanguageNotice});
        EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("Language/Index")).toString(), stored);
        page.Accept();
        EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("Language/Index")).toString(), m_languages.at(2));
    }

    // A code that no list entry carries. The page then has no current entry, and Accept must leave
    // the stored code alone instead of writing an empty one over it.
    VLApplication::SetUserValue(QStringLiteral("Language/Index"), QStringLiteral("xx"));
    KTAppearanceWidget page(nullptr, true);
    EXPECT_EQ(Child<KTCommonComboBox>(&page, "m_pLanguageList")->currentIndex(), -1);
    page.Accept();
    EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("Language/Index")).toString(), QStringLiteral("xx"));
    // Still the one notice of the first page: opening and accepting this page added none.
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);

    KTAppearanceWidget themeOnly(nullptr, false);
    // The page is not shown here, so isVisible() would be false for both groups. isHidden() tells
    // whether a widget was hidden explicitly, which is the difference between them.
    EXPECT_TRUE(Child<QGroupBox>(&themeOnly, "languageGroupBox")->isHidden());
    EXPECT_FALSE(Child<QGroupBox>(&themeOnly, "themeGroupBox")->isHidden());
}

// ---------------------------------------------------------------------------
// Messages and confirmations

TEST_F(PreferencePagesTest, MessagePageReadsOnRejectAndStoresOnAccept)
{
    struct Row
    {
        const char* box;
        const char* key;
    };
    const Row rows[] = {{"m_pPNGOptions", "MessagesAndConfirmationsSettings/ShowPNGCompressionSettings"},
                        {"m_pJPGOptions", "MessagesAndConfirmationsSettings/ShowJPGCompressionSettings"},
                        {"m_pTIFFOptions", "MessagesAndConfirmationsSettings/ShowTIFFCompressionSettings"},
                        {"m_pWanrAboutLayerInfo", "DocumentIO/IncompleteInfoState"}};
    // Gives an invalid QVariant as long as nothing is stored under the key, which the check before
    // Accept relies on.
    const auto stored = [](const Row& row) { return VLApplication::GetUserValue(QLatin1String(row.key)); };

    KTMessagesAndConfirmationsSettings page;
    for (const Row& row : rows)
        EXPECT_TRUE(Child<QCheckBox>(&page, row.box)->isChecked()) << "shown by default: " << row.box;
    // The first and the last off.
    Child<QCheckBox>(&page, rows[0].box)->click();
    Child<QCheckBox>(&page, rows[3].box)->click();
    for (const Row& row : rows)
        EXPECT_FALSE(stored(row).isValid()) << "nothing is stored before Accept: " << row.box;
    page.Accept();
    // Accept writes all four values, including the two boxes that were not clicked; those are
    // stored as true, the state they were shown in.
    const bool expected[] = {false, true, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stored(rows[i]).toBool(), expected[i]) << rows[i].box;

    // A second page has to start from the stored values. Every box is then flipped, from off, on,
    // on, off to on, off, off, on, and Reject must bring back the first pattern on the page
    // without touching the stored one.
    KTMessagesAndConfirmationsSettings again;
    for (int i = 0; i < 4; ++i) {
        auto* box = Child<QCheckBox>(&again, rows[i].box);
        EXPECT_EQ(box->isChecked(), expected[i]) << rows[i].box;
        box->click();
    }
    again.Reject();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Child<QCheckBox>(&again, rows[i].box)->isChecked(), expected[i]) << rows[i].box;
        EXPECT_EQ(stored(rows[i]).toBool(), expected[i]) << rows[i].box;
    }
}

// ---------------------------------------------------------------------------
// Colour management

TEST_F(PreferencePagesTest, ColourPoliciesAreShownAndStoredBackAsRead)
{
    // One set of stored policies, the choices the page must show for it, and the numbers Accept
    // must write. For the first two policies 0 is "ask" and 1 is not. For unequal profiles 0 asks,
    // 1 converts to the working space, 2 assigns it and 3 preserves. For the colour space 0 asks
    // and 1 converts. Numbers outside these are shown as "ask" and written back as 0: the stored 7
    // and 5 both become 0.
    struct Case
    {
        const char* name;
        QVariant missing, equal, notEqual, space;  // stored; invalid: nothing stored
        bool missingAsk, matchesAsk;
        const char* notEqualChoice;
        const char* spaceChoice;
        int accepted[4];  // missing, equal, not equal, colour space
    };
    // A default-constructed QVariant is invalid, and the loop below then leaves the key out of the
    // file, so the page has to fall back on its default.
    const QVariant none;
    const Case cases[] = {
        {"defaults", none, none, none, none, false, false, "m_pMismatchPreserve", "m_pMismatchSpaceAsk", {1, 1, 3, 0}},
        {"all ask", 0, 0, 0, 0, true, true, "m_pMismatchAsk", "m_pMismatchSpaceAsk", {0, 0, 0, 0}},
        {"convert", 1, 1, 1, 1, false, false, "m_pMismatchToWorking", "m_pMismatchSpaceConvertWorking", {1, 1, 1, 1}},
        {"assign", 1, 0, 2, 0, false, true, "m_pMismatchAssignWorking", "m_pMismatchSpaceAsk", {1, 0, 2, 0}},
        {"unknown values", 1, 1, 7, 5, false, false, "m_pMismatchAsk", "m_pMismatchSpaceAsk", {1, 1, 0, 0}},
    };
    const char* const keys[] = {"ColorManagement/MissingPolicy", "ColorManagement/EqualPolicy",
                                "ColorManagement/NotEqualPolicy", "ColorManagement/ColorSpaceMismatchPolicy"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshUserValues();
        const QVariant values[] = {c.missing, c.equal, c.notEqual, c.space};
        for (int i = 0; i < 4; ++i) {
            if (values[i].isValid())
                VLApplication::SetUserValue(QLatin1String(keys[i]), values[i]);
        }
        KTColorManagementSettings page;
        EXPECT_EQ(Child<QCheckBox>(&page, "m_pMissignAsk")->isChecked(), c.missingAsk);
        EXPECT_EQ(Child<QCheckBox>(&page, "m_pMatchesAsk")->isChecked(), c.matchesAsk);
        EXPECT_TRUE(Child<QRadioButton>(&page, c.notEqualChoice)->isChecked());
        EXPECT_TRUE(Child<QRadioButton>(&page, c.spaceChoice)->isChecked());
        page.Accept();
        // The fallback of -1 is no policy, so a key that Accept failed to write shows up as an
        // error and is not mistaken for the 0 of "ask".
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(VLApplication::GetUserValue(QLatin1String(keys[i]), -1).toInt(), c.accepted[i]) << keys[i];
    }

    // What the user changes is what Accept stores.
    FreshUserValues();
    // Starts from the defaults 1, 1, 3, 0. The three clicks turn them into 0, 1, 0, 1; the second
    // stays because its box is not touched.
    KTColorManagementSettings page;
    Child<QCheckBox>(&page, "m_pMissignAsk")->click();
    Child<QRadioButton>(&page, "m_pMismatchAsk")->click();
    Child<QRadioButton>(&page, "m_pMismatchSpaceConvertWorking")->click();
    page.Accept();
    EXPECT_EQ(VLApplication::GetColorManagementMissingPolicy(), VLApplication::MissingAsk);
    EXPECT_EQ(VLApplication::GetColorManagementEqualPolicy(), VLApplication::EqualDoNotAsk);
    EXPECT_EQ(VLApplication::GetColorManagementNotEqualPolicy(), VLApplication::NotEqualAsk);
    EXPECT_EQ(VLApplication::GetColorManagementColorSpaceMismatchPolicy(), VLApplication::MismatchConvert);
}

TEST_F(PreferencePagesTest, WorkingProfileFollowsTheListUnlessTheListIsEmpty)
{
    // No profiles: the working index stays, the policies are stored.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    VLCMSManager::InitInstance(empty.path());
    // An index that no entry of the empty list could give. The list's current index is -1, and
    // Accept must neither pass that on nor store it, while the policies are still written.
    VLCMSManager::GetInstance()->SetWorkingRGBIndex(8);
    {
        KTColorManagementSettings page;
        EXPECT_EQ(Child<KTCommonComboBox>(&page, "m_pWorkingProfile")->count(), 0);
        page.Accept();
    }
    EXPECT_EQ(VLCMSManager::GetInstance()->GetWorkingRGBIndex(), 8);
    EXPECT_FALSE(IsStored(QStringLiteral("ColorManagement/WorkingProfileID")));
    EXPECT_TRUE(IsStored(QStringLiteral("ColorManagement/MissingPolicy")));
    VLCMSManager::ReleaseInstance();

    // The installation's profiles.
    VLCMSManager::InitInstance(VLApplication::GetResourcePath() + QStringLiteral("/colormanagement"));
    VLCMSManager* manager = VLCMSManager::GetInstance();
    const int count = manager->GetRGBProfileCount();
    // The test moves from profile 1 to profile 2, so it needs three. GTEST_SKIP returns at once
    // and the fixture does not release the manager, hence the release before it.
    if (count < 3) {
        VLCMSManager::ReleaseInstance();
        GTEST_SKIP() << "the build's colour-management folder holds fewer than three RGB profiles";
    }
    manager->SetWorkingRGBIndex(1);
    KTColorManagementSettings page;
    auto* list = Child<KTCommonComboBox>(&page, "m_pWorkingProfile");
    ASSERT_EQ(list->count(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(list->itemText(i), manager->GetRGBProfile(i).GetInfo());
    EXPECT_EQ(list->currentIndex(), 1);

    // Connected after the index was set to 1, so the one signal counted below comes from Accept.
    QSignalSpy changed(manager, &VLCMSManager::WorkingRGBIndexChanged);
    // Choosing in the list changes nothing in the manager; Accept sets the index, which is
    // announced once and also kept in the user values.
    list->setCurrentIndex(2);
    EXPECT_EQ(manager->GetWorkingRGBIndex(), 1);
    page.Accept();
    EXPECT_EQ(manager->GetWorkingRGBIndex(), 2);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    EXPECT_EQ(VLApplication::GetUserValue(VLApplication::WorkingProfileID).toInt(), 2);
    VLCMSManager::ReleaseInstance();
}

// ---------------------------------------------------------------------------
// Miscellaneous

namespace {

// Adds the recent-files manager, whose two numbers the page's Accept sets. It is created after the
// base has switched to the test's own settings folder and released before the base switches back.
class MiscellaneousPageTest : public PreferencePagesTest
{
protected:
    void SetUp() override
    {
        PreferencePagesTest::SetUp();
        VLRecentManager::InitInstance();
    }
    void TearDown() override
    {
        VLRecentManager::ReleaseInstance();
        PreferencePagesTest::TearDown();
    }
};

} // namespace

TEST_F(MiscellaneousPageTest, SwitchesEnableTheirValues)
{
    // Both switches are stored as off, so the page has to open with the two values disabled,
    // without any click.
    VLApplication::SetUserValue(QStringLiteral("CreateBackupEnabled"), false);
    VLApplication::SetUserValue(QStringLiteral("DynamicResolutionScalingEnabled"), false);
    KTMiscellaneousSettings page;
    struct Pair
    {
        const char* box;
        QWidget* value;
    };
    // The two value widgets are of different classes; being enabled is a matter of QWidget, so a
    // pointer to that serves for both.
    const Pair pairs[] = {{"m_pBackupEnabled", Child<QSpinBox>(&page, "m_pBackupDuration")},
                          {"m_pDRSCheckBox", Child<VLSpinBoxWithSlider>(&page, "m_pDRSSlider")}};
    for (const Pair& pair : pairs) {
        auto* box = Child<QCheckBox>(&page, pair.box);
        EXPECT_FALSE(box->isChecked()) << pair.box;
        EXPECT_FALSE(pair.value->isEnabled()) << pair.box;
        box->click();
        EXPECT_TRUE(pair.value->isEnabled()) << pair.box;
        box->click();
        EXPECT_FALSE(pair.value->isEnabled()) << pair.box;
    }
}

// Each case starts from an empty settings file, so "changed" means different from the defaults:
// backups on, 5 minutes, scaling on, 50 percent. Accept stores the values whether changed or not,
// but signals just the differences.
TEST_F(MiscellaneousPageTest, AcceptStoresEverythingAndAnnouncesOnlyWhatChanged)
{
    VLApplication* app = VLApplication::GetInstance();
    struct Case
    {
        const char* name;
        bool backup;
        int minutes;
        bool scaling;
        int percent;
        // Expected signals in the order they arrive: in the last case the interval comes before
        // the scaling.
        QStringList announced;
    };
    const Case cases[] = {
        {"nothing changed", true, 5, true, 50, {}},
        {"backups off", false, 5, true, 50, {"backup false"}},
        {"interval", true, 12, true, 50, {"interval 12"}},
        {"scaling off", true, 5, false, 50, {"scaling false 50"}},
        {"scaling value", true, 5, true, 30, {"scaling true 30"}},
        {"interval and scaling", true, 60, true, 10, {"interval 60", "scaling true 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshUserValues();
        KTMiscellaneousSettings page;
        QStringList announced;
        // The connections are kept because the application object outlives the loop body, while
        // the lambdas hold references to this case's list. They are cut after Accept; left in
        // place, they would write to a destroyed list in the next case.
        const QMetaObject::Connection connections[] = {
            QObject::connect(app, &VLApplication::BackupEnabledChanged,
                             [&](bool on) { announced << QStringLiteral("backup %1").arg(on ? "true" : "false"); }),
            QObject::connect(app, &VLApplication::BackupDurationChanged,
                             [&](int minutes) { announced << QStringLiteral("interval %1").arg(minutes); }),
            QObject::connect(app, &VLApplication::DynamicResolutionScalingChanged, [&](bool on, int value) {
                // This signal carries both the switch and the value, so changing either one sends
                // the pair: switching off at 50 gives "scaling false 50".
                announced << QStringLiteral("scaling %1 %2").arg(on ? "true" : "false").arg(value);
            })};
        QSignalSpy accepted(&page, &KTMiscellaneousSettings::Accepted);

        // Setting a widget to the value it already has changes nothing, so the first case reaches
        // Accept as if the page had not been touched.
        Child<QCheckBox>(&page, "m_pBackupEnabled")->setChecked(c.backup);
        Child<QSpinBox>(&page, "m_pBackupDuration")->setValue(c.minutes);
        Child<QCheckBox>(&page, "m_pDRSCheckBox")->setChecked(c.scaling);
        Child<VLSpinBoxWithSlider>(&page, "m_pDRSSlider")->setValue(c.percent);
        // Two different numbers, so that mixing up recents and favorites would be noticed.
        Child<QSpinBox>(&page, "m_pRecentsNumber")->setValue(3);
        Child<QSpinBox>(&page, "m_pFavoritesNumber")->setValue(4);
        page.Accept();
        for (const QMetaObject::Connection& connection : connections)
            QObject::disconnect(connection);

        EXPECT_EQ(announced, c.announced);
        EXPECT_EQ(accepted.size(), 1);
        EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("CreateBackupEnabled")).toBool(), c.backup);
        EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("CreateBackupDuration")).toInt(), c.minutes);
        EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("DynamicResolutionScalingEnabled")).toBool(), c.scaling);
        EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("DynamicResolutionScalingValue")).toInt(), c.percent);
        // The folder was not touched on the page, yet Accept writes the default one too.
        EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("ApplicationTemporaryPath")).toString(), QDir::tempPath());
        EXPECT_EQ(VLRecentManager::GetInstance()->GetRecentsNumber(), 3);
        EXPECT_EQ(VLRecentManager::GetInstance()->GetFavoritesNumber(), 4);
    }

    // Cancel: the page says so and nothing is stored or announced.
    FreshUserValues();
    KTMiscellaneousSettings page;
    QSignalSpy rejected(&page, &KTMiscellaneousSettings::Rejected);
    QSignalSpy accepted(&page, &KTMiscellaneousSettings::Accepted);
    QSignalSpy backup(app, &VLApplication::BackupEnabledChanged);
    // A real change from the default, so that a page which stored or announced on Reject would be
    // caught.
    Child<QCheckBox>(&page, "m_pBackupEnabled")->click();
    page.Reject();
    EXPECT_EQ(rejected.size(), 1);
    EXPECT_EQ(accepted.size(), 0);
    EXPECT_EQ(backup.size(), 0);
    EXPECT_FALSE(IsStored(QStringLiteral("CreateBackupEnabled")));
}

TEST_F(MiscellaneousPageTest, TemporaryFolderChangesGiveOneNoticePerOpening)
{
    const QString defaultFolder = QDir::tempPath();
    // cleanPath resolves the "..", giving a neighbour of the default folder: with /tmp as the
    // default, the result lies directly under the root. The scripted dialog returns this text, and
    // the test does not create the folder.
    const QString chosen = QDir::cleanPath(defaultFolder + QStringLiteral("/../velmora-elsewhere"));
    {
        KTMiscellaneousSettings page;
        auto* path = Child<QLineEdit>(&page, "m_pTempPath");
        auto* select = Child<QPushButton>(&page, "m_pSelectTempPath");
        auto* restore = Child<QPushButton>(&page, "m_pRestoreDefaultTempPath");
        EXPECT_EQ(path->text(), defaultFolder);
        EXPECT_TRUE(path->isReadOnly());

        // The folder shown, a cancelled choice, the default while it is shown.
        KTKernelTesting::AnswerFileDialog({defaultFolder});
        select->click();
        KTKernelTesting::AnswerFileDialog({});
        select->click();
        restore->click();
        EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
        // Two dialogs for three clicks: restoring the default opens none. ASSERT, because the
        // lines below read the first entry.
        ASSERT_EQ(KTKernelTesting::FileDialogCalls().size(), 2);
        EXPECT_EQ(KTKernelTesting::FileDialogCalls().at(0).kind, KTKernelTesting::ExistingDirectory);
        EXPECT_EQ(KTKernelTesting::FileDialogCalls().at(0).caption, QStringLiteral("Select a temporary folder"));
        EXPECT_EQ(KTKernelTesting::FileDialogCalls().at(0).dir, defaultFolder);

        KTKernelTesting::AnswerFileDialog({chosen});
        // One answer covers this whole opening. The change to the chosen folder uses it; going
        // back to the default and choosing again must give no further box.
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        select->click();
        EXPECT_EQ(path->text(), chosen);
        restore->click();
        EXPECT_EQ(path->text(), defaultFolder);
        EXPECT_EQ(Notices(), QStringList{kFolderNotice});

        KTKernelTesting::AnswerFileDialog({chosen});
        select->click();
        // The line edit already shows the chosen folder, but the settings file gets it with
        // Accept.
        EXPECT_FALSE(IsStored(QStringLiteral("ApplicationTemporaryPath")));
        page.Accept();
        EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("ApplicationTemporaryPath")).toString(), chosen);
    }

    // Clears the calls of the first opening, so that Notices below holds those of the second page
    // alone.
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(true);
    KTMiscellaneousSettings page;
    EXPECT_EQ(Child<QLineEdit>(&page, "m_pTempPath")->text(), chosen);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    // The page now opens on the chosen folder, so the button that did nothing at the start of the
    // first opening makes a change here, and a new opening gives its notice again.
    Child<QPushButton>(&page, "m_pRestoreDefaultTempPath")->click();
    EXPECT_EQ(Notices(), QStringList{kFolderNotice});
}
