/*
 * Offers the library's image readers, writers and compression widgets through lookup tables. The
 * constructor fills the tables with AddReader, AddWriter and AddGroup, and the other methods look
 * things up in them. A reader or writer is created by extension or by UID and goes back to
 * ReleaseReader or ReleaseWriter, which find the matching deleter by class name. Extensions are
 * looked up in lower case, UIDs exactly as given.
 */
#include "VLCodecsPlugin.h"

#include "VLCodecsRAWReader.h"
#include "VLCodecsReader.h"
#include "VLImagePSDReader.h"
#include "VLCodecsWriter.h"
#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"
#include "VLMagickSupport.h"

#include <VLFormatCompressionWidget.h>
#include <VLJPEGCompressionWidget.h>
#include <VLPNGCompressionWidget.h>
#include <VLTIFFCompressionWidget.h>
#include <VLCrudolibInfo.h>
#include <VLUID.h>

namespace {

// The cast gives null for null or for an object of another class; deleting null does nothing, and
// the result tells whether an object was really deleted.
template <class T>
bool DeleteAs(QObject* object)
{
    T* typed = qobject_cast<T*>(object);
    delete typed;
    return typed != nullptr;
}

// Must give the same text as metaObject()->className() on a live object, since the release methods
// search by that. Each registered class therefore needs its own Q_OBJECT, or it would share its
// base class's key.
template <class T>
QString ClassKey()
{
    return QString::fromLatin1(T::staticMetaObject.className());
}

} // namespace

// Enters a reader under its UID and its extensions in the same creator table, and its deleter
// under its class name.
template <class Reader>
void VLCodecsPlugin::AddReader(const QString& uid, const QString& name, const QStringList& extensions)
{
    const ReaderCreator create = [] { return new Reader; };
    m_readerNames.insert(uid, name);
    m_readerCreators.insert(uid, create);
    for (const QString& extension : extensions) {
        // The first reader to claim an extension keeps it; a later one that lists it too can still
        // be created by its UID.
        if (!m_readerCreators.contains(extension))
            m_readerCreators.insert(extension, create);
        // A new extension starts at zero, and the flag is added without clearing FormatWritable if
        // that is already set.
        m_formatFlags[extension] |= FormatReadable;
    }
    m_readerDeleters.insert(ClassKey<Reader>(), &DeleteAs<Reader>);
}

// Works as AddReader does, with tables of its own except for m_formatFlags: an extension that is
// both read and written ends up with both flags.
template <class Writer>
void VLCodecsPlugin::AddWriter(const QString& uid, const QString& name, const QStringList& extensions)
{
    const WriterCreator create = [] { return new Writer; };
    m_writerNames.insert(uid, name);
    m_writerCreators.insert(uid, create);
    for (const QString& extension : extensions) {
        if (!m_writerCreators.contains(extension))
            m_writerCreators.insert(extension, create);
        m_formatFlags[extension] |= FormatWritable;
    }
    m_writerDeleters.insert(ClassKey<Writer>(), &DeleteAs<Writer>);
}

void VLCodecsPlugin::AddGroup(const QString& uid, const QString& name, const QStringList& extensions)
{
    m_groupNames.insert(uid, name);
    // A group without extensions keeps its name but gets no entry here, so GetGroups leaves it
    // out. The EXR group, registered with an empty list, is such a case.
    if (!extensions.isEmpty())
        m_groupFormats.insert(uid, extensions);
}

VLCodecsPlugin::VLCodecsPlugin(QObject* parent) : VLImageFilePlugin(parent)
{
    VLMagickSupport::Initialize();

    // The readers and writers give their own lists; the PSD and RAW readers
    // join with theirs between the general one and velx.
    const QStringList general = VLCodecsReader().GetExtensions();
    const QStringList generalWritten = VLCodecsWriter().GetExtensions();
    const QStringList velx = VLInternalIOReader().GetExtensions();
    // The order of these calls decides who opens an extension listed twice: VLCodecsReader comes
    // first and so wins over the readers after it.
    AddReader<VLCodecsReader>(VLCodecsReader::UID, tr("General reader"), general);
    AddReader<VLCodecsRAWReader>(VLCodecsRAWReader::UID, VLCodecsRAWReader::Name(), VLCrudolibInfo::getFormats());
    AddReader<VLInternalIOReader>(VLInternalIOReader::UID, tr("Velmora reader"), velx);
    AddReader<VLImagePSDReader>(VLImagePSDReader::UID, VLImagePSDReader::Name(), VLImagePSDReader::Extensions());
    AddWriter<VLCodecsWriter>(VLCodecsWriter::UID, tr("General writer"), generalWritten);
    AddWriter<VLInternalIOWriter>(VLInternalIOWriter::UID, tr("Velmora writer"), velx);

    // The casts give the three lambdas the same return type, QWidget*, so that they fit one table.
    const auto jpeg = [] { return static_cast<QWidget*>(new VLJPEGCompressionWidget); };
    const auto png = [] { return static_cast<QWidget*>(new VLPNGCompressionWidget); };
    const auto tiff = [] { return static_cast<QWidget*>(new VLTIFFCompressionWidget); };
    // Keys are in lower case because CreateCompressionWidget lowers the format before it searches.
    for (const char* extension : {"jpg", "jpeg", "jpe", "jfif"})
        m_compressionWidgetCreators.insert(QString::fromLatin1(extension), jpeg);
    m_compressionWidgetCreators.insert(QStringLiteral("png"), png);
    m_compressionWidgetCreators.insert(QStringLiteral("tiff"), tiff);
    m_compressionWidgetCreators.insert(QStringLiteral("tif"), tiff);

    AddGroup(VLUID::GROUP_FILES_BMP, tr("Bitmap files"),
             {QStringLiteral("bmp"), QStringLiteral("pbm"), QStringLiteral("pgm"), QStringLiteral("ppm"),
              QStringLiteral("xbm"), QStringLiteral("xpm")});
    AddGroup(VLUID::GROUP_FILES_GIF, tr("GIF files"), {QStringLiteral("gif")});
    AddGroup(VLUID::GROUP_FILES_JPEG, tr("JPEG files"),
             {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"), QStringLiteral("jfif")});
    AddGroup(VLUID::GROUP_FILES_PNG, tr("PNG files"), {QStringLiteral("png")});
    AddGroup(VLUID::GROUP_FILES_TIFF, tr("TIFF files"), {QStringLiteral("tiff"), QStringLiteral("tif")});
    AddGroup(VLUID::GROUP_FILES_ADOBE, tr("Adobe photoshop files"), VLImagePSDReader::Extensions());
    AddGroup(VLUID::GROUP_FILES_EXR, tr("EXR files"), {});
    AddGroup(VLUID::GROUP_FILES_RAW, tr("RAW files"), VLCrudolibInfo::getFormats());
    AddGroup(VLUID::GROUP_FILES_TGA, tr("TGA files"), {QStringLiteral("tga")});
    AddGroup(VLUID::GROUP_FILES_WEBP, tr("WEBP files"), {QStringLiteral("webp")});
    AddGroup(VLUID::GROUP_FILES_VELMORA, tr("Velmora files"), velx);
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
    // Taken from the names, since the creator table mixes UIDs with extensions.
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
    // Holds extensions that can be read, written or both, as AddReader and AddWriter fill the same
    // table.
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
    // "PNG" and "png" give the same flags; an unknown extension gives 0.
    return m_formatFlags.value(extension.toLower(), 0);
}

// An unknown extension yields an empty creator and so null. Otherwise the caller gets a new object
// on each call and hands it back through ReleaseReader.
VLImageFileReader* VLCodecsPlugin::CreateReader(const QString& extension)
{
    const ReaderCreator creator = m_readerCreators.value(extension.toLower());
    return creator ? creator() : nullptr;
}

VLImageFileReader* VLCodecsPlugin::CreateReaderByUID(const QString& uid)
{
    // The UID is not lowered, as it has to match the registered text exactly.
    const ReaderCreator creator = m_readerCreators.value(uid);
    return creator ? creator() : nullptr;
}

VLImageFileWriter* VLCodecsPlugin::CreateWriter(const QString& extension)
{
    // An extension that can be read but not written has no entry here and gives null.
    const WriterCreator creator = m_writerCreators.value(extension.toLower());
    return creator ? creator() : nullptr;
}

VLImageFileWriter* VLCodecsPlugin::CreateWriterByUID(const QString& uid)
{
    const WriterCreator creator = m_writerCreators.value(uid);
    return creator ? creator() : nullptr;
}

// Deletes the object if its exact class was registered as a reader; after true the pointer must
// not be used again. For null, a writer or some other object it returns false and deletes nothing.
bool VLCodecsPlugin::ReleaseReader(QObject* reader)
{
    if (!reader)
        return false;
    const Deleter deleter = m_readerDeleters.value(QString::fromLatin1(reader->metaObject()->className()));
    return deleter && deleter(reader);
}

// The counterpart for writers, with a table of its own: a reader passed here is left alone and
// gives false.
bool VLCodecsPlugin::ReleaseWriter(QObject* writer)
{
    if (!writer)
        return false;
    const Deleter deleter = m_writerDeleters.value(QString::fromLatin1(writer->metaObject()->className()));
    return deleter && deleter(writer);
}

// Returns a new widget without a parent, with the options already restored, or null for a format
// that has no widget, such as "gif".
QWidget* VLCodecsPlugin::CreateCompressionWidget(const QString& format, const QByteArray& options)
{
    const auto creator = m_compressionWidgetCreators.value(format.toLower());
    if (!creator)
        return nullptr;
    QWidget* widget = creator();
    if (auto* optionsWidget = qobject_cast<VLFormatCompressionWidget*>(widget))
        optionsWidget->RestoreSettings(options);
    return widget;
}

// An empty result can also be a widget's real settings, so ok tells the cases apart: it is false
// for null or for a widget of another kind. ok itself may be null.
QByteArray VLCodecsPlugin::GetCompressionWidgetSettings(QObject* widget, bool* ok) const
{
    auto* options = qobject_cast<VLFormatCompressionWidget*>(widget);
    if (ok)
        *ok = options != nullptr;
    return options ? options->SerializeSettings() : QByteArray();
}

bool VLCodecsPlugin::SetCompressionWidgetSettings(QObject* widget, const QByteArray& options)
{
    // Null or a widget of another kind gives false and is left unchanged.
    auto* target = qobject_cast<VLFormatCompressionWidget*>(widget);
    if (!target)
        return false;
    target->RestoreSettings(options);
    return true;
}

QString VLCodecsPlugin::DescribeCompressionSettings(const QString& format, const QByteArray& options) const
{
    // Needs no widget: the text comes from the format and the stored options alone.
    return VLCodecsWriter::DescribeCompressionSettings(format.toLower(), options);
}
