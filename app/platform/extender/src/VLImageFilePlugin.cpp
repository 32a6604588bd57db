/*
 * Reports the image file interface and answers the naming and compression calls with empty
 * results. The calls taking a QWidget or a format's options forward to
 * GetCompressionWidgetSettings and DescribeCompressionSettings, so both names give the same
 * answer.
 */
#include "VLImageFilePlugin.h"

#include <QWidget>

VLImageFilePlugin::VLImageFilePlugin(QObject* parent) : VLPlugin(parent) {}

VLImageFilePlugin::~VLImageFilePlugin() = default;

int VLImageFilePlugin::GetInterfaceType() const
{
    return ImageFileInterface;
}

QString VLImageFilePlugin::GetReaderName(const QString&) const
{
    return QString();
}

QString VLImageFilePlugin::GetWriterName(const QString&) const
{
    return QString();
}

QWidget* VLImageFilePlugin::CreateCompressionWidget(const QString&, const QByteArray&)
{
    return nullptr;
}

QByteArray VLImageFilePlugin::GetCompressionWidgetSettings(QObject*, bool* ok) const
{
    // The ok pointer may be null. False tells this empty array apart from settings that are
    // validly empty.
    if (ok)
        *ok = false;
    return QByteArray();
}

bool VLImageFilePlugin::SetCompressionWidgetSettings(QObject*, const QByteArray&)
{
    return false;
}

QString VLImageFilePlugin::DescribeCompressionSettings(const QString&, const QByteArray&) const
{
    return QString();
}

QByteArray VLImageFilePlugin::GetCompressionSettings(QWidget* widget, bool* ok) const
{
    // Passing the widget on as a QObject needs the complete QWidget type.
    return GetCompressionWidgetSettings(widget, ok);
}

QString VLImageFilePlugin::GetCompressionDesc(const QString& format, const QByteArray& options) const
{
    return DescribeCompressionSettings(format, options);
}
