// Quick export in the gallery: both preset input dialogs (one with its
// range warning), the export settings dialog with a list open, the tool-bar
// twin, the main tool bar with its documents list, and the preferences page
// with a selection.

#include "KTDocumentsComboBox.h"
#include "KTExportAndShareSettingsWidget.h"
#include "KTExportResolutionInputDialog.h"
#include "KTExportResolutions.h"
#include "KTExportSettings.h"
#include "KTExportSizeInputDialog.h"
#include "KTExportSizes.h"
#include "KTMessageBox.h"
#include "VLExportSettingsDialog.h"
#include "VLGallery.h"
#include "VLMainToolBar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QListView>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The application's presets, on files of the gallery's temporary folder.
void EnsurePresets()
{
    // The two preset stores are made and loaded together, so the first one being there stands for
    // both. Every builder that reads presets calls this first, so the entries can be taken in any
    // order and the files are loaded once.
    if (KTExportResolutions::GetInstance())
        return;
    // The folder has a fixed name, and mkpath also succeeds when it is already there, so a later
    // run meets the same two files again.
    const QString folder = QDir::tempPath() + QStringLiteral("/velmora-gallery-presets");
    QDir().mkpath(folder);
    KTExportResolutions::InitInstance();
    KTExportResolutions::Load(folder + QStringLiteral("/exportandshareresolution.ini"));
    KTExportSizes::InitInstance();
    KTExportSizes::Load(folder + QStringLiteral("/exportandsharesize.ini"));
}

QWidget* BuildResolutionInput()
{
    auto* dialog = new KTExportResolutionInputDialog;
    dialog->setWindowTitle(QStringLiteral("Add dimensions"));
    dialog->SetResolution(QSize(1920, 1080));
    return dialog;
}

QWidget* BuildSizeInput()
{
    auto* dialog = new KTExportSizeInputDialog;
    dialog->setWindowTitle(QStringLiteral("Add size on disk"));
    // The size is in bytes: 51 << 20 is 53,477,376, which is 51 Mb and so just above the 50 Mb
    // limit that ShootSizeWarning quotes.
    dialog->SetSize(qint64(51) << 20);
    return dialog;
}

// The warning OK gives for 51 Mb, over the dialog.
QPixmap ShootSizeWarning(QWidget* window, const VLGallery::Look& look)
{
    // The box lives on the stack with the dialog as its parent. It is destroyed on return and
    // takes itself off the parent's list, so the dialog doesn't delete it again; the composed
    // picture has to be finished before that.
    KTMessageBox warning(window);
    warning.setWindowTitle(QStringLiteral("Velmora"));
    warning.SetIcon(KTMessageBox::WarningIcon);
    warning.SetText(QStringLiteral("Size value must be in the range between 1 Kb and 50 Mb"));
    warning.AddButton(KTMessageBox::Ok);
    warning.SetDefaultButton(KTMessageBox::Ok);
    warning.SetIntensifyTime(0);
    warning.Show();
    // The box starts 60 pixels in and about 24 pixels above the dialog's bottom edge, so the two
    // overlap. With a dialog 200 high at (0, 0) it goes to (60, 176).
    warning.move(window->pos() + QPoint(60, window->height() - 24));
    VLGallery::Settle();
    return VLGallery::ComposeWithPopup(window, &warning, look);
}

QWidget* BuildSettingsDialog()
{
    EnsurePresets();
    auto* dialog = new VLExportSettingsDialog;
    // The lists are found by object name, so a rename in the dialog has to be followed here:
    // findChild gives null for an unknown name. Rows count from 0, so 17 is the eighteenth entry,
    // and a shorter list would end up with nothing chosen.
    dialog->findChild<QComboBox*>(QStringLiteral("m_pExportResolution"))->setCurrentIndex(17);
    dialog->findChild<QComboBox*>(QStringLiteral("m_pExportSize"))->setCurrentIndex(5);
    return dialog;
}

// Closed, on one of the longest entries.
QWidget* BuildSettingsDialogClosed()
{
    QWidget* dialog = BuildSettingsDialog();
    // Replaces row 17 chosen by BuildSettingsDialog; the size list keeps its row 5.
    dialog->findChild<QComboBox*>(QStringLiteral("m_pExportResolution"))->setCurrentIndex(19);
    return dialog;
}

QPixmap ShootWithDimensionsOpen(QWidget* window, const VLGallery::Look& look)
{
    auto* list = window->findChild<QComboBox*>(QStringLiteral("m_pExportResolution"));
    list->showPopup();
    VLGallery::Settle();
    // The view's window() is the popup's own top-level container, not the dialog, which is why
    // both are passed. The picture has to be composed before hidePopup takes the list off the
    // screen.
    const QPixmap shot = VLGallery::ComposeWithPopup(window, list->view()->window(), look);
    list->hidePopup();
    return shot;
}

QWidget* BuildSettingsWidget()
{
    EnsurePresets();
    // The settings widget is no window of its own here; the plain frame around it gives the
    // picture a 6-pixel border.
    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(6, 6, 6, 6);
    auto* settings = new KTExportSettings(frame);
    settings->findChild<QComboBox*>(QStringLiteral("m_pExportResolution"))->setCurrentIndex(5);
    settings->findChild<QComboBox*>(QStringLiteral("m_pExportFileFormat"))->setCurrentIndex(1);
    column->addWidget(settings);
    return frame;
}

QWidget* BuildMainToolBar()
{
    EnsurePresets();
    VLMainToolBar::InitInstance(QStringLiteral("Main toolbar"), nullptr);
    VLMainToolBar* bar = VLMainToolBar::Instance();
    // Pairs each button with the stem of its icon file. The loop turns "fileopen" into
    // "theme:fileopen.png", which Qt resolves through the search path named "theme"; without that
    // path the icons stay empty.
    const struct
    {
        QToolButton* button;
        const char* icon;
    } buttons[] = {{bar->GetNewFileButton(), "document_new"},
                   {bar->GetOpenFileButton(), "fileopen"},
                   {bar->GetSaveFileButton(), "document_save"},
                   {bar->GetNewBatchButton(), "batch_list"},
                   {bar->GetImageStylesButton(), "batch_gallery"}};
    for (const auto& b : buttons) {
        b.button->setIcon(QIcon(QStringLiteral("theme:%1.png").arg(QLatin1String(b.icon))));
        b.button->setIconSize(QSize(32, 32));
    }
    auto* documents = new KTDocumentsComboBox;
    for (int i = 0; i < 3; ++i) {
        // The row has to be there before its data is set. Row 0 becomes "Lake at dusk 1.jpg" and
        // row 2 "Lake at dusk 3.jpg".
        documents->InsertItem(i);
        documents->SetItemData(i, QStringLiteral("Lake at dusk %1.jpg").arg(i + 1));
    }
    documents->SetCurrentIndex(0);
    documents->setMinimumWidth(200);
    bar->SetDocumentList(documents);
    auto* shortcuts = new QToolButton;
    shortcuts->setText(QStringLiteral("Shortcuts"));
    bar->SetupShortcutBar(shortcuts);
    bar->resize(720, 56);
    return bar;
}

QWidget* BuildPreferencesPage()
{
    EnsurePresets();
    auto* page = new KTExportAndShareSettingsWidget;
    auto* dimensions = page->findChild<QListView*>(QStringLiteral("m_pResolution"));
    // Row 4 is the fifth preset. The index comes from the list's own model, and with fewer rows it
    // would be invalid and leave the page without a selection.
    dimensions->setCurrentIndex(dimensions->model()->index(4, 0));
    return page;
}

// The functions above are local to this file and are reached only through this table, which is
// handed over when the object is constructed during static initialisation.
VLGallery::Registrar exportEntries(QStringLiteral("export"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("export-dimensions-input"), BuildResolutionInput, nullptr, 100},
        {QStringLiteral("export-size-warning"), BuildSizeInput, ShootSizeWarning, 100},
        {QStringLiteral("export-settings-list"), BuildSettingsDialog, ShootWithDimensionsOpen, 120},
        {QStringLiteral("export-settings-dialog"), BuildSettingsDialogClosed, nullptr, 40},
        {QStringLiteral("export-settings-widget"), BuildSettingsWidget, nullptr, 40},
        {QStringLiteral("export-main-toolbar"), BuildMainToolBar, nullptr, 48},
        {QStringLiteral("export-preferences"), BuildPreferencesPage, nullptr, 150},
    };
});

} // namespace
