#pragma once

// The image-file plug-in of the codecs library: the format registry through
// which the core's file manager learns every format the program opens or
// saves. It sets the image library up for the process, and answers with
// the readers and writers (made here, released here by their class), their
// names, the format groups of the file dialogs, what each extension can do,
// and the option widgets of the formats that have options. Its tables are
// filled once, by the constructor, and only read afterwards, from any thread.

#include <VLImageFilePlugin.h>

#include <QHash>
#include <QMap>

#include <functional>

class VLCodecsPlugin : public VLImageFilePlugin
{
    Q_OBJECT

public:
    explicit VLCodecsPlugin(QObject* parent = nullptr);
    ~VLCodecsPlugin() override;

    QString GetPluginName() const override;
    int GetPluginVersion() const override;
    QString GetPluginID() const override;

    QStringList GetReaderUIDs() const override;
    QString GetReaderName(const QString& uid) const override;
    QStringList GetWriterUIDs() const override;
    QString GetWriterName(const QString& uid) const override;
    QStringList GetFormats() const override;
    QStringList GetGroups() const override;
    QString GetGroupName(const QString& groupUID) const override;
    QStringList GetGroupFormats(const QString& groupUID) const override;
    // Capability bits of an extension: FormatReadable, FormatWritable.
    int GetFormatFlags(const QString& extension) const override;
    VLImageFileReader* CreateReader(const QString& extension) override;
    VLImageFileReader* CreateReaderByUID(const QString& uid) override;
    VLImageFileWriter* CreateWriter(const QString& extension) override;
    VLImageFileWriter* CreateWriterByUID(const QString& uid) override;
    bool ReleaseReader(QObject* reader) override;
    bool ReleaseWriter(QObject* writer) override;
    QWidget* CreateCompressionWidget(const QString& format, const QByteArray& options) override;
    QByteArray GetCompressionWidgetSettings(QObject* widget, bool* ok) const override;
    bool SetCompressionWidgetSettings(QObject* widget, const QByteArray& options) override;
    QString DescribeCompressionSettings(const QString& format, const QByteArray& options) const override;

private:
    using ReaderCreator = std::function<VLImageFileReader*()>;
    using WriterCreator = std::function<VLImageFileWriter*()>;
    using Deleter = std::function<bool(QObject*)>;

    // One reader or writer: its UID, name and extensions; the first
    // registration of an extension wins.
    template <class Reader>
    void AddReader(const QString& uid, const QString& name, const QStringList& extensions);
    template <class Writer>
    void AddWriter(const QString& uid, const QString& name, const QStringList& extensions);
    void AddGroup(const QString& uid, const QString& name, const QStringList& extensions);

    QMap<QString, ReaderCreator> m_readerCreators;
    QHash<QString, Deleter> m_readerDeleters;
    QMap<QString, WriterCreator> m_writerCreators;
    QHash<QString, Deleter> m_writerDeleters;
    QMap<QString, std::function<QWidget*()>> m_compressionWidgetCreators;
    QMap<QString, QStringList> m_groupFormats;
    QMap<QString, QString> m_groupNames;
    QMap<QString, int> m_formatFlags;
    QMap<QString, QString> m_readerNames;
    QMap<QString, QString> m_writerNames;
};
