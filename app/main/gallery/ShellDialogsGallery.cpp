// The shell's dialogs: preferences on seven of its pages, about, licence
// agreement, legal notices, information, system diagnostic with two failed
// components, system report, new version and the feedback window.
#include "AboutDlg.h"
#include "KTCommonComboBox.h"
#include "KTExportResolutions.h"
#include "KTExportSizes.h"
#include "KTInfoDlg.h"
#include "KTLegalNoticesDlg.h"
#include "KTLicenseDlg.h"
#include "KTNewVersionInfo.h"
#include "KTSystemDiagnosticDlg.h"
#include "KTSystemReportDlg.h"
#include "SettingsDialog.h"
#include "KTStyleGroup.h"
#include "KTStyleManager.h"
#include "VLApplication.h"
#include "VLCMSManager.h"
#include "VLCMSProfile.h"
#include "VLFeedbackWindow.h"
#include "VLGallery.h"
#include "VLRecentManager.h"
#include "VLSpecialStyle.h"
#include "VLTheme.h"

#include <QDir>
#include <QListWidget>
#include <QTextEdit>

namespace {

// The picture after the title bar is styled for the look, as the program
// styles it for its theme before it runs the dialog.
std::function<QPixmap(QWidget*, const VLGallery::Look&)> Styled(const QString& selector)
{
    // The selector is captured by value because the returned function outlives the call that made
    // it. A look that is neither dark nor light gets the Medium theme.
    return [selector](QWidget* dialog, const VLGallery::Look& look) {
        const VLTheme theme = look.name == QLatin1String("dark")    ? Dark
                              : look.name == QLatin1String("light") ? Light
                                                                    : Medium;
        // Styled before Settle, so that the changes this causes are worked off by the time the
        // dialog is grabbed.
        VLSpecialStyle::SetTitleBarStyle(dialog, selector, QString(), theme);
        VLGallery::Settle();
        return dialog->grab();
    };
}

// Prepares the stores that the pages read, whichever page is asked for, then builds the dialog and
// selects the page by its row. Several entries call this in one run; the checks make the first
// call do the setting up and let later calls reuse it.
QWidget* Preferences(int page)
{
    // The export page shows the presets as the program has them at start.
    if (!KTExportResolutions::GetInstance()) {
        // The preset files are looked for in a folder under the temporary directory, so the page
        // does not depend on the presets of the account that runs the gallery.
        const QString folder = QDir::tempPath() + QStringLiteral("/velmora-gallery-presets");
        QDir().mkpath(folder);
        KTExportResolutions::InitInstance();
        KTExportResolutions::Load(folder + QStringLiteral("/exportandshareresolution.ini"));
        // The sizes have no check of their own: they are set up together with the resolutions, and
        // the check above stands for both.
        KTExportSizes::InitInstance();
        KTExportSizes::Load(folder + QStringLiteral("/exportandsharesize.ini"));
    }
    // The colour page lists the installation's profiles with sRGB working,
    // the miscellaneous page the list lengths of the recent files.
    if (!VLCMSManager::GetInstance()) {
        VLCMSManager::InitInstance(VLApplication::GetResourcePath() + QStringLiteral("/colormanagement"));
        VLCMSManager* manager = VLCMSManager::GetInstance();
        // The profile is found by the start of its info text, as its index depends on the
        // installed files. If several match, the last one becomes the working profile; if none
        // does, the manager's own choice stays.
        for (int i = 0; i < manager->GetRGBProfileCount(); ++i) {
            if (manager->GetRGBProfile(i).GetInfo().startsWith(QLatin1String("sRGB")))
                manager->SetWorkingRGBIndex(i);
        }
    }
    if (!VLRecentManager::GetInstance())
        VLRecentManager::InitInstance();
    // Created after the stores above, so that its pages can read them while they are being built.
    auto* dialog = new SettingsDialog(nullptr);
    // Without the program's application object the appearance page finds no
    // installed languages: show the one the program starts with.
    auto* languages = dialog->findChild<KTCommonComboBox*>(QStringLiteral("m_pLanguageList"));
    // A list that already has languages is left as it is.
    if (languages && languages->count() == 0) {
        // The first item added to an empty combo box becomes the current one. With signals
        // blocked, the dialog does not take that for a change of language by the user; the block
        // ends with this scope.
        const QSignalBlocker quiet(languages);
        languages->addItem(QStringLiteral("English"));
    }
    // Rows count from 0 in the order of the preference entries below, from 0 for appearance to 6
    // for miscellaneous.
    dialog->findChild<QListWidget*>(QStringLiteral("m_pListWidget"))->setCurrentRow(page);
    return dialog;
}

// "Style preset management" over a store with two groups of presets.
QWidget* StylePresetsPage()
{
    // The store is filled only when it is created here, so a second call adds no duplicate groups
    // or presets.
    if (!KTStyleManager::Instance()) {
        KTStyleManager::InitInstance();
        KTStyleManager* store = KTStyleManager::Instance();
        KTStyleGroup* travel = store->CreateGroup(QStringLiteral("Travel"));
        store->CreateGroup(QStringLiteral("Portraits"));
        // All three go into Travel, which leaves Portraits as an empty group.
        for (const char* name : {"Sunset", "Harbour at night", "Mixed light"})
            store->CreateStyle(QLatin1String(name), travel);
        // Created with no group given, so the page also has a preset outside the two groups made
        // above.
        store->CreateStyle(QStringLiteral("Soft skin"), nullptr);
    }
    // The store has to be filled by now, since this call builds the dialog.
    return Preferences(3);
}

// Runs during static initialisation. The entries hold functions, not finished dialogs, so putting
// the list together creates no widget; a dialog comes into being when its entry's builder is
// called. Entries with empty braces in place of Styled get no title bar styling from this file.
VLGallery::Registrar shelldialogsEntries(QStringLiteral("shelldialogs"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("preferences-appearance"), [] { return Preferences(0); },
         Styled(QStringLiteral("SettingsDialog")), 300},
        {QStringLiteral("preferences-messages"), [] { return Preferences(1); },
         Styled(QStringLiteral("SettingsDialog")), 300},
        {QStringLiteral("preferences-color-management"), [] { return Preferences(2); },
         Styled(QStringLiteral("SettingsDialog")), 300},
        {QStringLiteral("preferences-style-presets"), [] { return StylePresetsPage(); },
         Styled(QStringLiteral("SettingsDialog")), 300},
        {QStringLiteral("preferences-batch-policies"), [] { return Preferences(4); },
         Styled(QStringLiteral("SettingsDialog")), 300},
        {QStringLiteral("preferences-export-and-share"), [] { return Preferences(5); },
         Styled(QStringLiteral("SettingsDialog")), 300},
        {QStringLiteral("preferences-miscellaneous"), [] { return Preferences(6); },
         Styled(QStringLiteral("SettingsDialog")), 300},
        {QStringLiteral("about"), [] { return new AboutDlg(nullptr); }, Styled(QStringLiteral("AboutDlg")), 200},
        {QStringLiteral("license-agreement"), [] { return new KTLicenseDlg(nullptr); },
         Styled(QStringLiteral("KTLicenseDlg")), 300},
        {QStringLiteral("legal-notices"), [] { return new KTLegalNoticesDlg(nullptr); },
         Styled(QStringLiteral("KTLegalNoticesDlg")), 200},
        {QStringLiteral("information"), [] { return new KTInfoDlg(nullptr); }, Styled(QStringLiteral("KTInfoDlg")),
         300},
        {QStringLiteral("system-diagnostic"),
         [] {
             auto* dialog = new KTSystemDiagnosticDlg(nullptr);
             ComponentErrors components;
             // One component has a detail text and the other has none, so the picture covers both
             // cases.
             components.insert(QStringLiteral("Filters"),
                               {QStringLiteral("Loading error"), QStringLiteral("Cannot load library filter.so")});
             components.insert(QStringLiteral("Adjustments"), {QStringLiteral("Missing file"), QString()});
             // Handed over once both entries are in the map.
             dialog->SetComponents(components);
             return dialog;
         },
         {}, 200},
        {QStringLiteral("system-report"), [] { return new KTSystemReportDlg(nullptr); }, {}, 80},
        {QStringLiteral("new-version"),
         [] {
             auto* dialog = new KTNewVersionInfo(nullptr);
             // Set before the dialog is shown, so the picture has no remind-later choice.
             dialog->SetRemindLaterHidden(true);
             // Version and addresses are fixed text, which keeps the picture the same from run to
             // run.
             dialog->SetVersionInfo(QStringLiteral("3.9"), QStringLiteral("https://example.com/download"),
                                    QStringLiteral("https://example.com/notes"));
             return dialog;
         },
         Styled(QStringLiteral("KTNewVersionInfo")), 100},
        {QStringLiteral("feedback"),
         [] {
             auto* window = new VLFeedbackWindow(nullptr);
             // The text box is reached by its object name, so renaming it in the window has to be
             // followed here. The sample text shows the window filled in.
             window->findChild<QTextEdit*>(QStringLiteral("m_pText"))
                 ->setPlainText(QStringLiteral("A brush that paints with texture would be great."));
             return window;
         },
         {}, 300},
    };
});

} // namespace
