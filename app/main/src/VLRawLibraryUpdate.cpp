/*
 * Stores the configured address of the downloadable library and runs the update check started from
 * a menu. CheckFromMenu reads the address that ApplyLocation sets and returns false only when it
 * is empty. A published version number can end the check before the dialog is shown.
 */
#include "VLRawLibraryUpdate.h"

#include <VLApplication.h>
#include <VLCrudolibInfo.h>
#include <VLExtendedUpdateDialog.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

namespace {

const char* const kRawUpdateContext = "VLRawLibraryUpdate";

} // namespace

void VLRawLibraryUpdate::ApplyLocation()
{
    VLCrudolibInfo::setCrudolibFullUrl(
        VLApplication::GetApplicationValue(QStringLiteral("Services/RawLibraryUrl")).toString());
}

bool VLRawLibraryUpdate::CheckFromMenu()
{
    if (VLCrudolibInfo::crudolibFullUrl().isEmpty())
        return false;
    VLExtendedUpdateDialog dialog(
        QCoreApplication::translate(kRawUpdateContext, "Check for update"),
        QCoreApplication::translate(kRawUpdateContext,
                                    "Would you like to install functionality with advanced processing of RAW files?"),
        false, false);
    if (VLCrudolibInfo::isFullVersion() && !VLExtendedUpdateDialog::isAlreadyDownloaded()) {
        QUrl url(VLCrudolibInfo::crudolibFullUrl() + QStringLiteral("/crudolib_linux_version.txt"));
        const QString text = QString::fromLatin1(dialog.DownloadCrudolibFile(url)).trimmed();
        // The anchored pattern takes three groups of one to four digits, so "1.12.3" passes, while
        // an empty reply or an error page ends the check without a dialog. Four digits also keep
        // toInt within range.
        const QRegularExpressionMatch version =
            QRegularExpression(QStringLiteral("^(\\d{1,4})\\.(\\d{1,4})\\.(\\d{1,4})$")).match(text);
        if (!version.hasMatch() ||
            !VLCrudolibInfo::isLastFullVersion(version.captured(1).toInt(), version.captured(2).toInt(),
                                               version.captured(3).toInt()))
            return true;
    }
    dialog.Exec();
    return true;
}
