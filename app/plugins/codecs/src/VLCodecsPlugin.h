#pragma once

// The image-file plug-in of the codecs library: the formats it offers, their
// groups, and the readers and writers it makes. It offers the layered format
// (velx) for now; the bitmap formats join its tables.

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
    int GetFormatFlags(const QString& extension) const override;
    VLImageFileReader* CreateReader(const QString& extension) override;
    VLImageFileReader* CreateReaderByUID(const QString& uid) override;
    VLImageFileWriter* CreateWriter(const QString& extension) override;
    VLImageFileWriter* CreateWriterByUID(const QString& uid) override;
    bool ReleaseReader(QObject* reader) override;
    bool ReleaseWriter(QObject* writer) override;

private:
    QMap<QString, std::function<VLImageFileReader*()>> m_readerCreators;
    QHash<QString, std::function<bool(QObject*)>> m_readerDeleters;
    QMap<QString, std::function<VLImageFileWriter*()>> m_writerCreators;
    QHash<QString, std::function<bool(QObject*)>> m_writerDeleters;
    QMap<QString, QStringList> m_groupFormats;
    QMap<QString, QString> m_groupNames;
    QMap<QString, int> m_formatFlags;
    QMap<QString, QString> m_readerNames;
    QMap<QString, QString> m_writerNames;
};
