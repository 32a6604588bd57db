// The start page, empty and with recent files, and the New File dialog on
// three of its tabs and with its range message.
#include "KTMessageBox.h"
#include "VLApplication.h"
#include "VLCMSManager.h"
#include "VLGallery.h"
#include "VLNewFileDialog.h"
#include "VLRecentManager.h"
#include "VLSpecialStyle.h"
#include "VLTheme.h"
#include "WelcomeScreenWidget.h"

#include <QDir>
#include <QTabWidget>

namespace {

// Matches the look by exact name; any look not called "dark" or "light", a misspelt one included,
// gets Medium.
VLTheme ThemeOf(const VLGallery::Look& look)
{
    return look.name == QLatin1String("dark") ? Dark : look.name == QLatin1String("light") ? Light : Medium;
}

// The title bar is styled before Settle and the grab, so the picture is taken with the look's
// theme already set.
QPixmap StyledDialog(QWidget* dialog, const VLGallery::Look& look)
{
    VLSpecialStyle::SetTitleBarStyle(dialog, QStringLiteral("VLNewFileDialog"), QString(), ThemeOf(look));
    VLGallery::Settle();
    return dialog->grab();
}

// Makes each manager only when it has no instance yet, so every entry can call this first, in any
// order.
void Managers()
{
    if (!VLCMSManager::GetInstance())
        VLCMSManager::InitInstance(VLApplication::GetResourcePath() + QStringLiteral("/colormanagement"));
    if (!VLRecentManager::GetInstance())
        VLRecentManager::InitInstance();
}

QWidget* StartPage(int files)
{
    Managers();
    VLRecentManager* recent = VLRecentManager::GetInstance();
    // Empties both lists, since the managers outlive one entry and its files would otherwise turn
    // up in the next picture. The loop walks a joined copy, so Remove does not disturb it.
    for (const QString& path : recent->GetFavorites() + recent->GetRecents())
        recent->Remove(path);
    // Counts down so that holiday-1 is pushed last: with 7 files, i runs from 6 to 0 and the names
    // from holiday-7 to holiday-1. With 0 nothing is pushed.
    for (int i = files - 1; i >= 0; --i)
        recent->PushRecent(QStringLiteral("/photos/holiday-%1.jpg").arg(i + 1));
    if (files > 0)
        recent->PushFavorite(QStringLiteral("/photos/portrait.png"));
    auto* page = new WelcomeScreenWidget(nullptr);
    page->resize(1180, files > 0 ? 1060 : 860);
    // Called once the lists above are filled, so the page reads the prepared entries.
    page->UpdateRecentFiles();
    return page;
}

QWidget* NewFile(int tab)
{
    Managers();
    auto* dialog = new VLNewFileDialog(nullptr);
    // Photo matches neither branch and leaves the dialog as constructed. Mobile uses the enum
    // value directly as a tab index, so the enum's order must agree with the tabs.
    if (tab == TemplateEnums::Print)
        dialog->OnLandscape();
    else if (tab == TemplateEnums::Mobile)
        dialog->findChild<QTabWidget*>()->setCurrentIndex(tab);
    return dialog;
}

QWidget* RangeMessage()
{
    auto* box = new KTMessageBox(nullptr);
    box->setWindowTitle(QStringLiteral("New File"));
    box->SetIcon(KTMessageBox::CriticalIcon);
    box->SetText(QStringLiteral("A number beetwen 0.035 and 1058.333 is required.\nClosest value inserted."));
    box->AddButton(KTMessageBox::Ok);
    box->SetDefaultButton(KTMessageBox::Ok);
    return box;
}

// Being a namespace-scope object, it registers during static initialisation; the entries hold
// functions, so listing them builds no widget.
VLGallery::Registrar startpageEntries(QStringLiteral("startpage"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("start-page-empty"), [] { return StartPage(0); }, {}, 600},
        {QStringLiteral("start-page-with-recents"), [] { return StartPage(7); }, {}, 800},
        {QStringLiteral("new-file-photo"), [] { return NewFile(TemplateEnums::Photo); }, StyledDialog, 400},
        {QStringLiteral("new-file-print-landscape"), [] { return NewFile(TemplateEnums::Print); }, StyledDialog, 400},
        {QStringLiteral("new-file-mobile"), [] { return NewFile(TemplateEnums::Mobile); }, StyledDialog, 400},
        {QStringLiteral("new-file-range-message"), RangeMessage, {}, 80},
    };
});

} // namespace
