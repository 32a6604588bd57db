#include "VLGradientPresetStore.h"

#include "VLGradientPresetRecords.h"
#include "VLMaskedJsonFile.h"
#include "VLSettingsFileAccess.h"

#include <VLApplication.h>
#include <VLDiagnostics.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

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

bool VLGradientPresetStore::LoadFile(const QString& path, QList<VLGradient>& list, QString* why)
{
    if (why)
        why->clear();
    if (!QFileInfo::exists(path))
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
        m_userFileDamaged = true;
        VL_LOG(QStringLiteral("Gradient presets skipped. %1").arg(m_lastError));
    }
    m_loaded = true;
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

bool VLGradientPresetStore::Save(const QList<VLGradient>& list)
{
    m_gradients = list;
    m_loaded = true;
    const QString path = UserFilePath();
    if (m_userFileDamaged) {
        // Kept beside the new file: what could not be read is not lost.
        const QString kept = QFileInfo(path).absolutePath() + QStringLiteral("/user_gradients.damaged.dat");
        // Something that is no regular file (a FIFO, a folder) holds no
        // presets to keep, and copying it could wait for ever.
        if (VLSettingsFileAccess::KeepAside(path, kept) || !VLSettingsFileAccess::IsRegularFile(path))
            m_userFileDamaged = false;
    }
    bool written = false;
    if (!m_userFileDamaged)
        written = WriteFile(path, list, false);
    if (!written)
        VL_LOG(QStringLiteral("The gradient presets could not be written to %1.").arg(path));
    emit GradientsChanged();
    return written;
}

bool VLGradientPresetStore::ExportAsDefaults(const QList<VLGradient>& list)
{
    const QString path = ExportFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return WriteFile(path, list, true);
}
