#include "VLCodecsPlugin.h"

#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"

#include <VLUID.h>

namespace {

template <class T>
std::function<bool(QObject*)> Deleter()
{
    return [](QObject* object) {
        T* typed = qobject_cast<T*>(object);
        delete typed;
        return typed != nullptr;
    };
}

} // namespace

VLCodecsPlugin::VLCodecsPlugin(QObject* parent) : VLImageFilePlugin(parent)
{
    const QString velx = QStringLiteral("velx");
    m_readerNames.insert(VLInternalIOReader::UID, tr("Velmora reader"));
    m_readerCreators.insert(VLInternalIOReader::UID, [] { return new VLInternalIOReader; });
    m_readerCreators.insert(velx, [] { return new VLInternalIOReader; });
    m_readerDeleters.insert(QString::fromLatin1(VLInternalIOReader::staticMetaObject.className()),
                            Deleter<VLInternalIOReader>());

    m_writerNames.insert(VLInternalIOWriter::UID, tr("Velmora writer"));
    m_writerCreators.insert(VLInternalIOWriter::UID, [] { return new VLInternalIOWriter; });
    m_writerCreators.insert(velx, [] { return new VLInternalIOWriter; });
    m_writerDeleters.insert(QString::fromLatin1(VLInternalIOWriter::staticMetaObject.className()),
                            Deleter<VLInternalIOWriter>());

    m_groupNames.insert(VLUID::GROUP_FILES_VELMORA, tr("Velmora files"));
    m_groupFormats.insert(VLUID::GROUP_FILES_VELMORA, {velx});
    m_formatFlags.insert(velx, FormatReadable | FormatWritable);
}

VLCodecsPlugin::~VLCodecsPlugin() = default;

QString VLCodecsPlugin::GetPluginName() const
{
    return QStringLiteral("Codecs plugin");
}

int VLCodecsPlugin::GetPluginVersion() const
{
    return 100;
}

QString VLCodecsPlugin::GetPluginID() const
{
    return QStringLiteral("{00000000-0000-0000-0000-000000000001}");
}

QStringList VLCodecsPlugin::GetReaderUIDs() const
{
    return m_readerNames.keys();
}

QString VLCodecsPlugin::GetReaderName(const QString& uid) const
{
    return m_readerNames.value(uid);
}

QStringList VLCodecsPlugin::GetWriterUIDs() const
{
    return m_writerNames.keys();
}

QString VLCodecsPlugin::GetWriterName(const QString& uid) const
{
    return m_writerNames.value(uid);
}

QStringList VLCodecsPlugin::GetFormats() const
{
    return m_formatFlags.keys();
}

QStringList VLCodecsPlugin::GetGroups() const
{
    return m_groupFormats.keys();
}

QString VLCodecsPlugin::GetGroupName(const QString& groupUID) const
{
    return m_groupNames.value(groupUID);
}

QStringList VLCodecsPlugin::GetGroupFormats(const QString& groupUID) const
{
    return m_groupFormats.value(groupUID);
}

int VLCodecsPlugin::GetFormatFlags(const QString& extension) const
{
    return m_formatFlags.value(extension.toLower(), 0);
}

VLImageFileReader* VLCodecsPlugin::CreateReader(const QString& extension)
{
    const auto creator = m_readerCreators.value(extension.toLower());
    return creator ? creator() : nullptr;
}

VLImageFileReader* VLCodecsPlugin::CreateReaderByUID(const QString& uid)
{
    const auto creator = m_readerCreators.value(uid);
    return creator ? creator() : nullptr;
}

VLImageFileWriter* VLCodecsPlugin::CreateWriter(const QString& extension)
{
    const auto creator = m_writerCreators.value(extension.toLower());
    return creator ? creator() : nullptr;
}

VLImageFileWriter* VLCodecsPlugin::CreateWriterByUID(const QString& uid)
{
    const auto creator = m_writerCreators.value(uid);
    return creator ? creator() : nullptr;
}

bool VLCodecsPlugin::ReleaseReader(QObject* reader)
{
    if (!reader)
        return false;
    const auto deleter = m_readerDeleters.value(QString::fromLatin1(reader->metaObject()->className()));
    return deleter && deleter(reader);
}

bool VLCodecsPlugin::ReleaseWriter(QObject* writer)
{
    if (!writer)
        return false;
    const auto deleter = m_writerDeleters.value(QString::fromLatin1(writer->metaObject()->className()));
    return deleter && deleter(writer);
}
