/*
 * Finds the PDF manual for a language under the resource folder and has the desktop open it. Open
 * takes the file from Path and, when there is none or the desktop does not open it, logs that and
 * shows the user a message.
 */
#include "VLUserManual.h"

#include "KTMessageBox.h"
#include "VLDiagnostics.h"
#include "VLUrlOpener.h"
#include "VelmoraMain.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kFallbackLanguage = QStringLiteral("en");

// For "de" this gives "help/de.lproj/help.pdf" below the resource folder, whether or not it
// exists.
QString ManualOf(const QString& resourceFolder, const QString& language)
{
    return QDir(resourceFolder).filePath(QStringLiteral("help/%1.lproj/help.pdf").arg(language));
}

} // namespace

QString VLUserManual::Path(const QString& resourceFolder, const QString& language)
{
    // The wanted language goes first and English second. An empty code is skipped, as it would
    // look in a folder named ".lproj".
    for (const QString& code : {language, kFallbackLanguage}) {
        if (code.isEmpty())
            continue;
        const QString manual = ManualOf(resourceFolder, code);
        if (QFileInfo(manual).isFile())
            return manual;
    }
    return QString();
}

bool VLUserManual::Open(QWidget* parent, const QString& resourceFolder, const QString& language)
{
    const QString manual = Path(resourceFolder, language);
    QString text;
    if (manual.isEmpty()) {
        VL_LOG(QStringLiteral("No user manual under \"%1\"").arg(resourceFolder));
        text = tr("The user manual is not installed with this copy of Velmora.");
    } else if (!VLUrlOpener::Open(QUrl::fromLocalFile(manual))) {
        VL_LOG(QStringLiteral("The desktop did not open the user manual \"%1\"").arg(manual));
        text = tr("The user manual could not be opened.\nYou can open it with a PDF reader yourself:\n%1")
                   .arg(QDir::toNativeSeparators(manual));
    } else {
        return true;
    }
    // Both failures end here, so false means the user has already been told.
    KTMessageBox::Information(parent, VLProgram::MessageBoxTitle, text, KTMessageBox::Close, KTMessageBox::Close);
    return false;
}
