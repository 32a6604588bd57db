#pragma once

// An image-file plug-in: the formats it knows, grouped for the file dialogs,
// and the factories of its readers, writers and format option widgets. The
// core's image file manager is its only caller for readers and writers.

#include "VLPlugin.h"

#include <QByteArray>
#include <QStringList>

class QWidget;
class VLImageFileReader;
class VLImageFileWriter;

class VLImageFilePlugin : public VLPlugin
{
    Q_OBJECT

public:
    // Bits of GetFormatFlags.
    enum FormatFlag
    {
        FormatReadable = 1,
        FormatWritable = 2,
    };

    explicit VLImageFilePlugin(QObject* parent = nullptr);
    ~VLImageFilePlugin() override;

    // Always ImageFileInterface.
    int GetInterfaceType() const override;

    virtual QStringList GetReaderUIDs() const = 0;
    virtual QString GetReaderName(const QString& uid) const;
    virtual QStringList GetWriterUIDs() const = 0;
    virtual QString GetWriterName(const QString& uid) const;
    // Every lower-case extension the plug-in handles.
    virtual QStringList GetFormats() const = 0;
    // The UIDs of the format groups it defines.
    virtual QStringList GetGroups() const = 0;
    virtual QString GetGroupName(const QString& groupUID) const = 0;
    virtual QStringList GetGroupFormats(const QString& groupUID) const = 0;
    // FormatFlag bits of an extension.
    virtual int GetFormatFlags(const QString& extension) const = 0;
    // New objects without a parent, or null; they go back through
    // ReleaseReader / ReleaseWriter, which answer whether they destroyed it.
    virtual VLImageFileReader* CreateReader(const QString& extension) = 0;
    virtual VLImageFileReader* CreateReaderByUID(const QString& uid) = 0;
    virtual VLImageFileWriter* CreateWriter(const QString& extension) = 0;
    virtual VLImageFileWriter* CreateWriterByUID(const QString& uid) = 0;
    virtual bool ReleaseReader(QObject* reader) = 0;
    virtual bool ReleaseWriter(QObject* writer) = 0;
    // Format option widgets; none by default.
    virtual QWidget* CreateCompressionWidget(const QString& format, const QByteArray& options);
    virtual QByteArray GetCompressionWidgetSettings(QObject* widget, bool* ok) const;
    virtual bool SetCompressionWidgetSettings(QObject* widget, const QByteArray& options);
    virtual QString DescribeCompressionSettings(const QString& format, const QByteArray& options) const;

    // The names the export dialogs use for the two queries above.
    QByteArray GetCompressionSettings(QWidget* widget, bool* ok) const;
    QString GetCompressionDesc(const QString& format, const QByteArray& options) const;
};
