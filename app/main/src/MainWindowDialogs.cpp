// The shell's dialogs as the main window runs them, the feedback window and
// loading an image file into a layer or a mask.
#include "MainWindow.h"

#include "AboutDlg.h"
#include "KTChangeLayerRasterCommand.h"
#include "KTChangeMaskRasterCommand.h"
#include "KTChangeRasterData.h"
#include "KTDocumentInterface.h"
#include "KTDocumentManager.h"
#include "KTDocumentModel.h"
#include "KTFileInfoDialog.h"
#include "KTInfoDlg.h"
#include "KTLegalNoticesDlg.h"
#include "KTLicenseDlg.h"
#include "KTLoadImageForLayerDialog.h"
#include "KTLoadImageForMaskDialog.h"
#include "KTMessageBox.h"
#include "KTNewVersionInfo.h"
#include "KTSystemReportDlg.h"
#include "KestUndoStack.h"
#include "MainWindow_p.h"
#include "NewLayerCommand.h"
#include "NewRasterLayerData.h"
#include "SettingsDialog.h"
#include "ShortcutBar.h"
#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLFeedbackWindow.h"
#include "VLFileDialog.h"
#include "VLImageFileManager.h"
#include "VLImageFileReader.h"
#include "VLSpecialStyle.h"
#include "VLUpdateCheck.h"
#include "VLUrlOpener.h"
#include "VLUserManual.h"
#include "VelmoraMain.h"

#include <QFileInfo>
#include <QPointer>
#include <QScopedValueRollback>
#include <QUrl>

namespace {

void StyleTitleBar(QWidget* dialog, const QString& selector, const QString& style)
{
    VLSpecialStyle::SetTitleBarStyle(dialog, selector, style, VLApplication::GetTheme());
}

} // namespace

// The manual of the current language, else the English one; the user hears
// when there is none or the desktop cannot open it.
void MainWindow::showHelp()
{
    VLApplication* app = VLApplication::GetInstance();
    VLUserManual::Open(this, VLApplication::GetResourcePath(), app ? app->GetLanguage() : QString());
    VLApplication::SendStatisticsEvent(QStringLiteral("help_manual"));
}

void MainWindow::showPreferences()
{
    SettingsDialog dialog(this);
    dialog.Exec(true);
}

void MainWindow::showAboutDlg()
{
    int code = 0;
    {
        AboutDlg about(this);
        StyleTitleBar(&about, QStringLiteral("AboutDlg"), QStringLiteral("ABOUTDIALOGSTYLE"));
        code = about.Exec(true);
    }
    if (code == AboutDlg::LicenseCode) {
        KTLicenseDlg license(nullptr);
        StyleTitleBar(&license, QStringLiteral("KTLicenseDlg"), QStringLiteral("LICENSEDIALOGSTYLE"));
        license.Exec(true);
    } else if (code == AboutDlg::LegalNoticesCode) {
        KTLegalNoticesDlg notices(nullptr);
        StyleTitleBar(&notices, QStringLiteral("KTLegalNoticesDlg"), QStringLiteral("LEGALNOTICEDIALOGSTYLE"));
        notices.Exec(true);
    }
}

void MainWindow::OnShowInfo()
{
    KTInfoDlg info(this);
    StyleTitleBar(&info, QStringLiteral("KTInfoDlg"), QStringLiteral("INFODIALOGSTYLE"));
    info.LoadShowOnStartup();
    const int code = info.Exec(true);
    info.SaveShowOnStartup();
    switch (code) {
    case KTInfoDlg::PreferencesCode: showPreferences(); break;
    case KTInfoDlg::ManualCode: showHelp(); break;
    case KTInfoDlg::MailCode:
        // A desktop without a mail program opens nothing: the user hears
        // where to write.
        if (!VLUrlOpener::Open(QUrl(info.GetLink())))
            KTMessageBox::Information(this, VLProgram::MessageBoxTitle,
                                      tr("No mail client configured. Please write to %1.")
                                          .arg(QUrl(info.GetLink()).path()),
                                      KTMessageBox::Close, KTMessageBox::Close);
        break;
    case 3:
    case 4:
    case KTInfoDlg::OtherLinkCode:
        if (!info.GetLink().isEmpty())
            VLUrlOpener::Open(QUrl(info.GetLink()));
        break;
    default: break;
    }
}

void MainWindow::OnFileInfo()
{
    VLDocumentWidget* widget = GetCurrentDocumentWidget();
    VLDocumentView* view = widget ? widget->GetView() : nullptr;
    KTDocumentInterface* document = view && view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
    if (!document)
        return;
    KTFileInfoDialog info(this);
    StyleTitleBar(&info, QStringLiteral("KTFileInfoDialog"), QStringLiteral("FILEINFOSTYLE"));
    info.Load(document);
    if (info.Exec(true) == 1)
        info.Save(document);
}

void MainWindow::OnSendReport()
{
    KTSystemReportDlg report(this);
    report.Exec(true);
}

void MainWindow::OnShowFeedback()
{
    if (!VLUpdateCheck::FeedbackServiceUrl().isValid()) {
        VL_LOG(QStringLiteral("No feedback service is set."));
        return;
    }
    if (!d->feedback) {
        d->feedback = new VLFeedbackWindow(this);
        d->feedback->setAttribute(Qt::WA_DeleteOnClose);
        connect(d->feedback, &VLFeedbackWindow::Send, this, [this](const QString& text, const QString& email) {
            if (!d->updateCheck)
                d->updateCheck = new VLUpdateCheck(this);
            d->updateCheck->SendFeedback(text, email);
        });
        connect(d->feedback, &VLFeedbackWindow::Close, this,
                [] { VLApplication::SendStatisticsEvent(QStringLiteral("feedback_dismiss")); });
        VLApplication::SendStatisticsEvent(QStringLiteral("feedback_show"));
    }
    if (d->shortcutBar)
        d->feedback->move(d->shortcutBar->FeedbackWindowPosition(d->feedback->sizeHint()));
    d->feedback->show();
    d->feedback->raise();
}

void MainWindow::CheckForNewVersion()
{
    if (!d->updateCheck)
        d->updateCheck = new VLUpdateCheck(this);
    if (!d->updateCheckConnected) {
        d->updateCheckConnected = true;
        connect(d->updateCheck, &VLUpdateCheck::NoNewVersion, this, [this](bool answered) {
            if (!d->updateAskedByUser)
                return;
            d->updateAskedByUser = false;
            KTMessageBox::Information(this, VLProgram::MessageBoxTitle,
                                      answered ? tr("Velmora %1 is the latest version.").arg(VLProgram::VersionText)
                                               : tr("The update service could not be reached. Please try again later."),
                                      KTMessageBox::Close, KTMessageBox::Close);
        });
        connect(d->updateCheck, &VLUpdateCheck::NewVersion, this, [this](const VLUpdateCheck::Answer& answer) {
            d->updateAskedByUser = false;
            // The start's check and the Help menu's, or two clicks before the
            // service answered, bring two answers; the second would open the
            // same page over the first.
            if (d->newVersionShown)
                return;
            const QScopedValueRollback<bool> shown(d->newVersionShown, true);
            // The page escapes every value and opens only https links. Nothing
            // would remind the user later but the next start's check; an
            // update is counted only when its download is opened.
            KTNewVersionInfo page(this);
            StyleTitleBar(&page, QStringLiteral("KTNewVersionInfo"), QStringLiteral("NEWVERSIONINFODIALOGSTYLE"));
            page.SetRemindLaterHidden(true);
            page.SetVersionInfo(answer.VersionText(), answer.download.toString(), answer.notes.toString());
            const QString version = answer.VersionText();
            connect(&page, &KTNewVersionInfo::NewVersionLoaded, this, [version] {
                VLApplication::SendStatisticsEvent(QStringLiteral("app_update"), 0,
                                                   {{QStringLiteral("new version"), version},
                                                    {QStringLiteral("old version"), VLProgram::VersionText}});
            });
            page.Exec(true);
        });
    }
    d->updateCheck->Ask();
}

// Reads an image file chosen by the user into the current layer (or its
// mask) of the current document as one undo step. The file dialog and the
// read behind the load dialog run event loops, in which the document may be
// closed (the end of the session closes every document): it is looked for
// again after each, and a picture read for a closed one goes nowhere.
void MainWindowPrivate::LoadImageInto(bool mask)
{
    VLDocumentWidget* widget = q->GetCurrentDocumentWidget();
    VLDocumentView* view = widget ? widget->GetView() : nullptr;
    KTDocumentInterface* document = view && view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    if (!document || !files || !view->GetHistory() || document->GetLayerCount() < 2)
        return;
    // The view hands its document to the disposer when it goes.
    const QPointer<VLDocumentView> alive(view);
    const auto closed = [this, &alive, document] { return !alive || !Find(document); };
    // Those loops carry out what is queued, steps waiting for the history
    // among them: the layer chosen here stays the one the step is recorded
    // for, and a waiting undo moves once the step is there. A closed
    // document takes its history, and so the hold, with it.
    const KestHistoryHold hold(view->GetHistory());
    // The layer the panel has selected, else the top one.
    uint layer = 1;
    for (int row = 0; row + 1 < int(document->GetLayerCount()); ++row) {
        if (view->GetModel()->GetLayerSelected(row)) {
            layer = uint(row + 1);
            break;
        }
    }
    // A picture goes only where the layers panel offers it: into a raster
    // layer whose pixels are not locked (a group has no pixels of its own,
    // and the pixels of a text or fill layer are made from their settings),
    // or into the mask of a layer not locked entirely.
    const uint locks = document->GetLayerLocks(layer);
    const bool takes = mask ? !(locks & KTDocumentInterface::FlagLockAll)
                            : document->GetLayerType(layer) == KTDocumentInterface::RasterLayer &&
                                  !(locks & (KTDocumentInterface::FlagLockImagePixels | KTDocumentInterface::FlagLockAll));
    if (!takes)
        return;
    const QString fileName = VLFileDialog::GetOpenFileName(
        mask ? MainWindow::tr("Load image to mask") : MainWindow::tr("Load image to layer"),
        VLApplication::GetPathOpen(), VLImageFileManager::GetFilterForRead());
    if (fileName.isEmpty() || closed())
        return;
    VLImageFileReader* reader = files->CreateReader(QFileInfo(fileName).suffix());
    if (!reader) {
        KTMessageBox::Warning(q, MainWindow::tr("Warning"),
                              MainWindow::tr("File \"%1\" cannot be opened. Unsupported file format.")
                                  .arg(QFileInfo(fileName).fileName()),
                              KTMessageBox::Close, KTMessageBox::Close);
        return;
    }
    reader->SetWorkingProfile(document->GetICCProfile());
    VLImage<KTRGBA32i, 128, 128> loaded;
    int result = 0;
    if (mask) {
        bool maskType = false;
        document->GetMaskType(layer, maskType);
        KTLoadImageForMaskDialog dialog(reader, fileName, maskType, q);
        result = dialog.Execute();
        if (result != 1)
            reader->Cancel();
        dialog.WaitForFinished();
        if (result == 1 && reader->GetStatus() == 0)
            loaded = dialog.GetImage();
    } else {
        KTLoadImageForLayerDialog dialog(reader, fileName, q);
        result = dialog.Execute();
        if (result != 1)
            reader->Cancel();
        dialog.WaitForFinished();
        if (result == 1 && reader->GetStatus() == 0)
            loaded = dialog.GetImage();
    }
    const int status = reader->GetStatus();
    files->ReleaseReader(reader);
    if (result != 1 || closed())
        return;
    if (status != 0 || loaded.Width() <= 0 || loaded.Height() <= 0) {
        KTMessageBox::Warning(q, MainWindow::tr("Warning"),
                              MainWindow::tr("File \"%1\" cannot be opened.").arg(QFileInfo(fileName).fileName()),
                              KTMessageBox::Close, KTMessageBox::Close);
        return;
    }
    VLApplication::SetPathOpen(QFileInfo(fileName).absolutePath());
    auto* data = new KTChangeRasterData;
    data->SetLayerID(layer);
    KestCommand* command = nullptr;
    if (mask) {
        const VLImage<KTRGBA32i, 128, 128>* before = document->GetLayerMaskForRead(layer);
        data->SetUndoImage(document->GetMaskRect(layer).topLeft(), before ? *before : VLImage<KTRGBA32i, 128, 128>());
        command = new KTChangeMaskRasterCommand(document, true);
        command->setText(MainWindow::tr("Load image to mask"));
    } else {
        const VLImage<KTRGBA32i, 128, 128>* before = document->GetLayerImageForRead(layer);
        data->SetUndoImage(document->GetLayerRect(layer).topLeft(), before ? *before : VLImage<KTRGBA32i, 128, 128>());
        command = new KTChangeLayerRasterCommand(document, true);
        command->setText(MainWindow::tr("Load image to layer"));
    }
    data->SetRedoImage(QPoint(0, 0), loaded);
    command->SetCommandData(data);
    view->GetHistory()->push(command);
}

void MainWindowPrivate::DropLayerFiles(const QStringList& fileNames)
{
    VLDocumentWidget* widget = q->GetCurrentDocumentWidget();
    VLDocumentView* view = widget ? widget->GetView() : nullptr;
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    KTDocumentInterface* document = model ? model->GetDocument() : nullptr;
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    KestUndoStack* history = view ? view->GetHistory() : nullptr;
    if (!document || !files || !history || document->GetLayerCount() < 1)
        return;
    const QPointer<VLDocumentView> alive(view);
    // Above the selected layer, else on top.
    uint index = 1;
    for (int row = 0; row + 1 < int(document->GetLayerCount()); ++row) {
        if (model->GetLayerSelected(row)) {
            index = uint(row + 1);
            break;
        }
    }
    constexpr int kLargestSide = 30000;
    bool opened = false;
    for (const QString& fileName : fileNames) {
        const QString shown = QFileInfo(fileName).fileName();
        VLImageFileReader* reader = files->CreateReader(QFileInfo(fileName).suffix());
        VLImage<KTRGBA32i, 128, 128> image;
        bool taken = false;
        if (reader) {
            reader->SetWorkingProfile(document->GetICCProfile());
            const QSize size = reader->GetImageSize(fileName);
            const KTDocumentManager* manager = KTDocumentManager::Instance();
            if (size.width() > 0 && size.height() > 0 && size.width() <= kLargestSide && size.height() <= kLargestSide
                && (!manager || manager->CheckAvailableMemory(quint64(size.width()) * quint64(size.height()) * 4))) {
                image = reader->ReadImage(fileName, false, q);
                taken = reader->GetStatus() == 0 && image.Width() > 0 && image.Height() > 0;
            }
            files->ReleaseReader(reader);
        }
        if (!alive)
            break;
        if (!taken) {
            KTMessageBox::Warning(q, MainWindow::tr("Warning"),
                                  MainWindow::tr("File \"%1\" cannot be opened.").arg(shown), KTMessageBox::Close,
                                  KTMessageBox::Close);
            if (!alive)
                break;
            continue;
        }
        if (!opened) {
            history->beginMacro(MainWindow::tr("Add layers"), QString());
            opened = true;
        }
        auto* data = new NewRasterLayerData;
        data->SetName(QFileInfo(fileName).completeBaseName());
        data->SetOpacity(1.0);
        data->SetBlendMode(0);
        data->SetLayerID(index);
        data->SetRaster(image);
        data->SetRasterPos(QPoint(0, 0));
        auto* command = new NewLayerCommand(model, view->GetLayerSelection(), true);
        command->SetCommandData(data);
        command->setText(MainWindow::tr("New layer"));
        history->push(command);
    }
    if (opened && alive)
        history->endMacro();
}

void MainWindow::OnDropLayerFiles(const QStringList& fileNames)
{
    d->DropLayerFiles(fileNames);
}

void MainWindow::OnLoadImageToLayer()
{
    d->LoadImageInto(false);
}

void MainWindow::OnLoadImageToMask()
{
    d->LoadImageInto(true);
}
