/*
 * Keeps one shared list of gradient presets, read on first use from the default file and then the
 * user's file, and writes the user's part back on Save. Reading separates a missing file, which is
 * normal, from one that exists but cannot be read. The latter is kept aside or left untouched, and
 * the m_userFileDamaged flag carries that state from reading to saving.
 */
#include "VLGradientPresetStore.h"

#include "VLGradientPresetRecords.h"
#include "VLMaskedJsonFile.h"
#include "VLSettingsFileAccess.h"

#include <KTMessageBox.h>
#include <VLApplication.h>
#include <VLDiagnostics.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// A function-local static is built on first call, so it does not depend on the start-up order of
// other statics.
QString& DefaultFileOverride()
{
    static QString path;
    return path;
}

} // namespace

VLGradientPresetStore* VLGradientPresetStore::Instance()
{
    static VLGradientPresetStore* store = new VLGradientPresetStore;
    return store;
}

void VLGradientPresetStore::SetDefaultFilePathForTesting(const QString& path)
{
    DefaultFileOverride() = path;
    // Makes the next GetGradients read the files again, now from the new path.
    Instance()->m_loaded = false;
}

QString VLGradientPresetStore::DefaultFilePath()
{
    if (!DefaultFileOverride().isEmpty())
        return DefaultFileOverride();
    return VLApplication::GetResourcePath() + QStringLiteral("/settings/default_gradients.dat");
}

QString VLGradientPresetStore::UserFilePath()
{
    return VLApplication::GetUserDataFolder() + QStringLiteral("/user_gradients.dat");
}

QString VLGradientPresetStore::ExportFilePath()
{
    return VLApplication::GetUserDataFolder() + QStringLiteral("/default_gradients/default_gradients.dat");
}

// Has three outcomes: true with the gradients appended, false with an empty why for a missing
// file, and false with a reason for a file that cannot be used. ReadFiles depends on that
// difference. On failure the list stays as it was.
bool VLGradientPresetStore::LoadFile(const QString& path, QList<VLGradient>& list, QString* why)
{
    if (why)
        why->clear();
    // A link that leads nowhere or round in a loop is something the user
    // put there, not a missing file.
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    QJsonDocument document;
    QString reason;
    if (!VLMaskedJsonFile::Read(path, &document, &reason)) {
        if (why)
            *why = reason.isEmpty() ? QStringLiteral("The file cannot be read.") : reason;
        return false;
    }
    bool ok = false;
    const QList<VLGradient> read = VLGradientPresetRecords::FromDocument(document, &ok);
    if (!ok) {
        if (why)
            *why = QStringLiteral("The file holds no \"gradients\" array.");
        return false;
    }
    list.append(read);
    return true;
}

bool VLGradientPresetStore::WriteFile(const QString& path, const QList<VLGradient>& list, bool asDefault)
{
    return VLMaskedJsonFile::Write(path, VLGradientPresetRecords::ToDocument(list, asDefault));
}

// Defaults are read first, so they precede the user's presets in the list. If both files fail,
// m_lastError keeps the message about the user's file.
void VLGradientPresetStore::ReadFiles()
{
    m_gradients.clear();
    m_lastError.clear();
    m_userFileDamaged = false;
    QString why;
    if (!LoadFile(DefaultFilePath(), m_gradients, &why) && !why.isEmpty()) {
        m_lastError = QStringLiteral("%1: %2").arg(DefaultFilePath(), why);
        VL_LOG(QStringLiteral("Gradient presets skipped. %1").arg(m_lastError));
    }
    if (!LoadFile(UserFilePath(), m_gradients, &why) && !why.isEmpty()) {
        m_lastError = QStringLiteral("%1: %2").arg(UserFilePath(), why);
        VL_LOG(QStringLiteral("Gradient presets skipped. %1").arg(m_lastError));
        HoldUserFile(why);
    }
    // Set even after a failure, so that a bad file is not read again on each GetGradients; Reload
    // does that on demand.
    m_loaded = true;
}

QString VLGradientPresetStore::DamagedFilePath()
{
    return QFileInfo(UserFilePath()).absolutePath() + QStringLiteral("/user_gradients.damaged.dat");
}

bool VLGradientPresetStore::IsNoFile(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo::exists follows links and is false for a dangling one, hence the extra link test.
    // A path with nothing at it gives false, so Save may create the file.
    return (info.exists() || info.isSymLink()) && !VLSettingsFileAccess::IsRegularFile(path);
}

// The user's presets are in that file and nowhere else: what did not read
// is kept aside before anything writes there (and what is no file at all,
// a folder or a FIFO, is never written over), and the user hears of it once.
void VLGradientPresetStore::HoldUserFile(const QString& why)
{
    const QString path = UserFilePath();
    const QString native = QDir::toNativeSeparators(path);
    QString kept;
    QString text;
    // Stays false in the first branch below, since Save tests IsNoFile for itself; only a failed
    // attempt to keep the file aside sets it.
    m_userFileDamaged = false;
    if (IsNoFile(path)) {
        text = tr("Your gradient presets could not be read from \"%1\" (%2). It is left as it is, and the presets "
                  "you save are kept for this session only.")
                   .arg(native, why);
    } else if (VLSettingsFileAccess::KeepAside(path, DamagedFilePath(), &kept)) {
        text = tr("Your gradient presets could not be read (%1). The file was kept as \"%2\".")
                   .arg(why, QDir::toNativeSeparators(kept));
    } else {
        m_userFileDamaged = true;
        text = tr("Your gradient presets could not be read from \"%1\" (%2). It is left as it is until it can be "
                  "kept aside.")
                   .arg(native, why);
    }
    KTMessageBox::WarnOnce(path, tr("Gradient Presets"), text);
}

QList<VLGradient> VLGradientPresetStore::GetGradients()
{
    if (!m_loaded)
        ReadFiles();
    return m_gradients;
}

void VLGradientPresetStore::Reload()
{
    ReadFiles();
    emit GradientsChanged();
}

// The list in memory is replaced first and stays in use even if writing fails. The user's file
// gets only the gradients that are not defaults; the defaults come back from their own file at the
// next read.
bool VLGradientPresetStore::Save(const QList<VLGradient>& list)
{
    m_gradients = list;
    // Stops a later GetGradients from reading the files over the list just given.
    m_loaded = true;
    const QString path = UserFilePath();
    // Kept beside the new file: what could not be read is not lost.
    if (m_userFileDamaged && VLSettingsFileAccess::KeepAside(path, DamagedFilePath()))
        m_userFileDamaged = false;
    bool written = false;
    // Something that is no regular file (a FIFO, a folder, a loop of links)
    // is the user's, not ours to replace.
    if (!m_userFileDamaged && !IsNoFile(path))
        written = WriteFile(path, list, false);
    if (!written)
        VL_LOG(QStringLiteral("The gradient presets could not be written to %1.").arg(path));
    // Sent whether or not the write succeeded, because the list in memory has changed either way.
    emit GradientsChanged();
    return written;
}

// Writes every gradient, defaults included, to a folder under the user's data. DefaultFilePath
// does not point there, so the export leaves the presets loaded by the program unchanged.
bool VLGradientPresetStore::ExportAsDefaults(const QList<VLGradient>& list)
{
    const QString path = ExportFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return WriteFile(path, list, true);
}
