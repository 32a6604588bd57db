// The image style dock in the real main window: its Window-menu entry and
// the main tool bar's Image styles button show and hide it together, and a
// document whose style has unsaved changes is asked about before its window
// closes ("Return back" keeps it and stops Close all). A preset made in the
// panel is on disk at once, and the window goes without a call into a
// plug-in it has unloaded.

#include "KTDockWidget.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTFileIOManager.h"
#include "KTImageStyleWidget.h"
#include "KTKernelTesting.h"
#include "KTMainWindow.h"
#include "KTMessageBox.h"
#include "KTNewStyleDialog.h"
#include "KTStyle.h"
#include "KTStyleManager.h"
#include "KTStyleProxy.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "VLAdjustment.h"
#include "VLAdjustmentManager.h"
#include "VLApplication.h"
#include "VLImageFileManager.h"
#include "VLMainToolBar.h"
#include "VLMenuManager.h"
#include "VLRecentManager.h"

#include <VLLogCapture.h>
#include <VLTestDocuments.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Runs the real main window against a style store in a temporary folder, with a do-nothing effect
// registered so that presets have something to hold. The fixture makes the managers, then the
// window and its docks, and takes them down in an order that lets sessions be released while their
// effect is still registered. The tests click through the dock, the questions asked on closing and
// the saving of a preset, with dialog answers queued in advance. The effect counts its released
// sessions and, when given a log, those released after a plug-in was unloaded.
const QString kStyleTestEffect = QStringLiteral("{00000000-0000-0000-0000-0000000000cc}");

// A layer effect that does nothing, so a preset can hold a runnable effect.
class StyleTestEffect : public VLAdjustment
{
public:
    QString GetPluginName() const override { return QStringLiteral("Still"); }
    QString GetPluginID() const override { return QStringLiteral("still-plugin"); }
    QString GetName() const override { return QStringLiteral("Still"); }
    QString GetID() const override { return kStyleTestEffect; }
    int GetFlags() const override { return MayBeEffect; }
    QString CreateSession() override { return QStringLiteral("still"); }
    bool ReleaseSession(const QString&) override
    {
        // A session released once a plug-in is unloaded stands for one that
        // calls into the unloaded code of its own plug-in.
        ++releases;
        // The log is searched at the moment of the release: if a line about an unloaded plug-in is
        // already there, this session came too late.
        if (log && log->Lines().join('\n').contains(QStringLiteral("is unloaded")))
            ++lateReleases;
        return true;
    }
    bool SetSessionBlob(const QString&, const QByteArray&) override { return true; }

    // Borrowed, not owned. While it is null, releases are counted but not checked for lateness;
    // whoever sets it has to clear it before the capture is destroyed.
    const VLTest::LogCapture* log = nullptr;
    int releases = 0;
    int lateReleases = 0;
};

// The effects of the preset named `name` in the style files under `folder`,
// read from disk as a new start reads them; empty when there is none.
QStringList StoredEffects(const QString& folder, const QString& name)
{
    const QDir styles(QDir(folder).filePath(QStringLiteral("Styles")));
    for (const QString& file : styles.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
        QSettings settings(styles.filePath(file), QSettings::IniFormat);
        // The preset's name is stored inside the file, so each file is opened and the file name is
        // not relied on.
        if (settings.value("name").toString() != name)
            continue;
        QStringList effects;
        // The effects are numbered from zero: a count of 2 reads effect0/uid and effect1/uid. A
        // missing count reads as 0 and gives an empty list, the same result as for a preset that
        // was not found.
        for (int i = 0; i < settings.value("count").toInt(); ++i)
            effects << settings.value(QStringLiteral("effect%1/uid").arg(i)).toString();
        return effects;
    }
    return {};
}

// Gives each test its own store, window and effect. The effect is a plain member that the
// adjustment manager knows only by address, so TearDown has to unregister it before the fixture is
// destroyed.
class MainWindowStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        KTFileIOManager::SetTemporaryPath(temporary.path());
        VLRecentManager::InitInstance();
        VLImageFileManager::InitInstance();
        KTDocumentFactory::InitInstance();
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        KTStyleManager::InitInstance();
        // The store lies in the temporary folder, so presets made by a test stay out of any real
        // user's data.
        KTStyleManager::Instance()->SetAppDataPath(Store());
        // The manager may already exist in this process. Only one made here is released in
        // TearDown, so one that others use is left in place.
        madeEffects = !VLAdjustmentManager::GetInstance();
        if (madeEffects)
            VLAdjustmentManager::InitInstance();
        // Registered before the window is made, so the effect is known to whatever the docks set
        // up.
        VLAdjustmentManager::GetInstance()->Register(&effect);
        VLMenuManager::ReleaseInstance();
        VLMenuManager::InitInstance();
        top = new KTMainWindow(nullptr, {});
        main = top->GetMainWindow();
        top->CreateDocks();
    }
    void TearDown() override
    {
        // Drops answers a test left in the queue, so that none of them is taken by a question
        // asked during the teardown.
        KTKernelTesting::Reset();
        // A test may have deleted the window itself and set the pointer to null; deleting null
        // does nothing.
        delete top;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Presets can hold sessions of the test effect, so the styles go while the effect is still
        // registered.
        KTStyleManager::ReleaseInstance();
        VLAdjustmentManager::GetInstance()->Unregister(effect.GetID());
        if (madeEffects)
            VLAdjustmentManager::ReleaseInstance();
        VLApplication::UnloadPlugins();
        KTKernelTesting::SetEnabled(false);
        VLMenuManager::ReleaseInstance();
        for (const char* key : {"MainWindow/State", "MainWindow/PanelState"})
            VLApplication::SetUserValue(QString::fromLatin1(key), QVariant());
    }

    // A saved document whose style is the preset with one effect that the
    // document's own style lacks: a changed style.
    KTDocumentInterface* AddChanged(const QString& name, KTStyle* preset)
    {
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        VLTest::HoldBlendingThenResize(document, QSize(40, 30));
        document->SetDocumentName(name);
        document->GetStyleProxy()->SetStyleName(preset->GetName());
        document->GetStyleProxy()->SetStyleUID(preset->GetUID());
        // EXPECT and not ASSERT, because a gtest assertion that returns early can only be used in
        // a function returning void.
        EXPECT_TRUE(main->AddDocument(document, QString(), QByteArray()));
        return document;
    }

    QString Store() const { return temporary.filePath(QStringLiteral("store")); }

    QTemporaryDir temporary;
    StyleTestEffect effect;
    bool madeEffects = false;
    KTMainWindow* top = nullptr;
    MainWindow* main = nullptr;
};

// Drives the same dock from both sides: the button hides it, the menu entry brings it back, and
// after each step the other control has to show the new state.
TEST_F(MainWindowStyleTest, TheDockAndTheToolBarButtonToggleTogether)
{
    auto* dock = main->findChild<KTDockWidget*>(QStringLiteral("m_pStylePanel"));
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), "Image style");
    EXPECT_NE(qobject_cast<KTImageStyleWidget*>(dock->GetWidget()), nullptr);
    QToolButton* button = VLMainToolBar::Instance()->GetImageStylesButton();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isHidden()) << "a command drives it";

    QAction* entry = nullptr;
    for (QAction* menuAction : top->GetMenuBar()->actions()) {
        if (menuAction->text() == QStringLiteral("&Window") && menuAction->menu()) {
            // The dock's entry is looked up by its text in the Window menu; without a match the
            // pointer stays null and the assertion below stops the test.
            for (QAction* action : menuAction->menu()->actions())
                if (action->text() == QStringLiteral("Image style"))
                    entry = action;
        }
    }
    ASSERT_NE(entry, nullptr);
    top->show();
    dock->show();
    EXPECT_TRUE(button->isChecked());
    button->click();
    EXPECT_TRUE(dock->isHidden());
    EXPECT_FALSE(entry->isChecked());
    entry->trigger();
    EXPECT_FALSE(dock->isHidden());
    EXPECT_TRUE(button->isChecked());
}

// Closes two changed documents twice, first with a refusal and then with "No" for both, and counts
// the questions each time.
TEST_F(MainWindowStyleTest, AChangedStyleIsAskedAboutAndReturnBackStopsCloseAll)
{
    KTStyle* preset = KTStyleManager::Instance()->CreateStyle(QStringLiteral("Dusk"), nullptr);
    preset->AppendEffect(kStyleTestEffect, QByteArray("1"), true);
    AddChanged(QStringLiteral("First"), preset);
    AddChanged(QStringLiteral("Second"), preset);
    ASSERT_EQ(main->GetDocumentArea()->Documents().size(), 2);

    // A single answer for two changed documents: Cancel on the first has to end the whole closing
    // before the second is asked about.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Cancel);
    EXPECT_FALSE(main->CloseAllDocuments());
    EXPECT_EQ(main->GetDocumentArea()->Documents().size(), 2) << "both stay";
    const QList<KTKernelTesting::MessageBoxCall> calls = KTKernelTesting::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 1) << "the closes after it are not asked";
    EXPECT_EQ(calls.first().text, "Style Dusk has been changed. Would you like to save changes?");
    // The texts are listed in button order, so index 2 is the third button. value gives an empty
    // string where the list is shorter, and the check then fails without a crash.
    EXPECT_EQ(calls.first().buttonTexts.value(2), "Return back");

    // Clears the recorded question of the first round, so that the count of two further down
    // covers the second round alone.
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    EXPECT_TRUE(main->CloseAllDocuments());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->GetDocumentArea()->Documents().isEmpty());
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2) << "one question per document, none about pixels";
    // The documents' own styles lack the effect, so saving one of them into the preset would not
    // have left this count at 1.
    EXPECT_EQ(preset->GetEffectCount(), 1) << "not saved";
}

} // namespace

namespace {

// Follows one preset from the panel to the disk, through the end of the window and back into a new
// style manager. The window is deleted in the middle of the test, and the rest works on the files
// alone.
TEST_F(MainWindowStyleTest, ANewPresetIsStoredAtOnceAndTheWindowGoesBeforeThePlugins)
{
    VLTest::LogCapture log;
    // The capture is local to this test while the effect belongs to the fixture and lives longer,
    // hence the reset to null further down.
    effect.log = &log;
    // Any plug-in: its unloading is what the window's end must come after.
    VLApplication::LoadPlugins(
        {QDir(QCoreApplication::applicationDirPath() + "/../plugins/general").absoluteFilePath("codecs.so")});
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    VLTest::HoldBlendingThenResize(document, QSize(40, 30));
    ASSERT_TRUE(main->AddDocument(document, QString(), QByteArray()));
    top->show();
    auto* dock = main->findChild<KTDockWidget*>(QStringLiteral("m_pStylePanel"));
    ASSERT_NE(dock, nullptr);
    auto* panel = qobject_cast<KTImageStyleWidget*>(dock->GetWidget());
    ASSERT_NE(panel, nullptr);
    // A failed assertion in here leaves only the lambda; it is recorded as a failure, but the test
    // itself goes on.
    const auto click = [panel](const char* name) {
        auto* button = panel->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    };

    // The click runs the dialog to its end before it returns, so the answer has to be in the queue
    // beforehand. The effect is picked by the ID stored with the entry, not by its text or
    // position.
    KTKernelTesting::AnswerDialog([this](KTDialog* dialog) {
        auto* combo = dialog->findChild<QComboBox*>();
        combo->setCurrentIndex(combo->findData(effect.GetID(), 257));
        return 1;
    });
    click("m_pAddEffect");
    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        // The cast is unchecked and relies on the save button opening the new style dialog as the
        // next dialog.
        static_cast<KTNewStyleDialog*>(dialog)->SetName(QStringLiteral("Still life"));
        return 1;
    });
    click("m_pSaveStyleAs");
    // Read while the window and the style manager are still alive, so the preset cannot have been
    // written by their shutdown.
    EXPECT_EQ(StoredEffects(Store(), QStringLiteral("Still life")), QStringList{effect.GetID()})
        << "on disk as soon as it is made";

    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    EXPECT_TRUE(main->CloseAllDocuments());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Taken after the document is closed, so that releases counted from here on come from the
    // window's own end.
    const int before = effect.releases;
    delete top;
    // Keeps TearDown from deleting the window a second time.
    top = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_GT(effect.releases, before) << "the panel's preset released its session with the window";
    EXPECT_EQ(effect.lateReleases, 0) << "every session goes before the plug-ins are unloaded";
    // TearDown can still release sessions after this test's capture is gone, and the effect would
    // then read a destroyed log.
    effect.log = nullptr;

    // A new start's store, read from the files alone.
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    const QString styles = copy.filePath(QStringLiteral("Styles"));
    ASSERT_TRUE(QDir().mkpath(styles));
    // Copied before the manager is released, so anything it might write on its way out cannot
    // reach the copy and make the preset look stored.
    ASSERT_TRUE(QFile::copy(QDir(Store()).filePath("stylesettings.ini"), copy.filePath("stylesettings.ini")));
    const QDir written(QDir(Store()).filePath(QStringLiteral("Styles")));
    for (const QString& file : written.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(written.filePath(file), QDir(styles).filePath(file)));
    KTStyleManager::ReleaseInstance();
    KTStyleManager::InitInstance();
    // Points the settings path at a name that does not exist in the copy, which leaves the copied
    // store as the source of the styles.
    KTStyleManager::Instance()->SetSettingsPath(copy.filePath(QStringLiteral("none")));
    KTStyleManager::Instance()->SetAppDataPath(copy.path());
    ASSERT_TRUE(KTStyleManager::Instance()->Deserialize());
    QStringList found;
    // The preset has to come back under its name with exactly one effect. Comparing with a
    // one-entry list also fails when it was loaded twice or not at all.
    for (const KTStyle* style : KTStyleManager::Instance()->GetStyles())
        if (style->GetName() == QStringLiteral("Still life") && style->GetEffectCount() == 1)
            found << style->EffectAt(0);
    EXPECT_EQ(found, QStringList{effect.GetID()});
}

} // namespace
