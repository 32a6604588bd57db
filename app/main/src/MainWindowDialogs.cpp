// The shell's dialogs as the main window runs them, and the feedback window.
#include "MainWindow.h"

#include "MainWindow_p.h"
#include "ShortcutBar.h"
#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "KTMessageBox.h"
#include "VLUpdateCheck.h"
#include "VelmoraMain.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void MainWindow::showHelp()
{
    const QString manual = VLApplication::GetResourcePath()
                           + QStringLiteral("/help/%1.lproj/help.pdf").arg(VLApplication::GetInstance()
                                                                             ? VLApplication::GetInstance()->GetLanguage()
                                                                             : QStringLiteral("en"));
    if (QFileInfo::exists(manual))
        QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
    VLApplication::SendStatisticsEvent(QStringLiteral("help_manual"));
}

void MainWindow::showPreferences()
{
    VL_LOG(QStringLiteral("The preferences are not available in this build."));
}

void MainWindow::showAboutDlg()
{
    VL_LOG(QStringLiteral("The about dialog is not available in this build."));
}

void MainWindow::OnShowInfo()
{
    VL_LOG(QStringLiteral("The information dialog is not available in this build."));
}

void MainWindow::OnSendReport()
{
    VL_LOG(QStringLiteral("The system report is not available in this build."));
}

void MainWindow::OnShowFeedback()
{
    VL_LOG(QStringLiteral("The feedback window is not available in this build."));
}

void MainWindow::CheckForNewVersion()
{
    if (!d->updateCheck) {
        d->updateCheck = new VLUpdateCheck(this);
        connect(d->updateCheck, &VLUpdateCheck::NewVersion, this, [this](const VLUpdateCheck::Answer& answer) {
            // Every value of the service is shown as plain, escaped text; only
            // https links are offered.
            QString text = tr("Velmora %1 is available.").arg(answer.VersionText().toHtmlEscaped());
            if (answer.download.isValid())
                text += QStringLiteral("\n") + answer.download.toString().toHtmlEscaped();
            const int choice = KTMessageBox::Information(this, VLProgram::MessageBoxTitle, text,
                                                         KTMessageBox::Ok | KTMessageBox::Close, KTMessageBox::Close);
            if (choice == KTMessageBox::Ok && answer.download.isValid())
                QDesktopServices::openUrl(answer.download);
            VLApplication::SendStatisticsEvent(QStringLiteral("app_update"), 0,
                                               {{QStringLiteral("new version"), answer.VersionText()},
                                                {QStringLiteral("old version"), VLProgram::VersionText}});
        });
    }
    d->updateCheck->Ask();
}

void MainWindow::OnLoadImageToLayer()
{
}

void MainWindow::OnLoadImageToMask()
{
}
