#pragma once

// An image file plug-in for the batch output dialogs' tests and gallery:
// jpg, png, tif, bmp and the layered format, readable and writable; every
// format but bmp has a quality spin box as its option widget (its block:
// the number as text), and jpg is described as "quality N".

#include "VLFixtureFilePlugin.h"

#include <QSpinBox>

class VLOptionsFixturePlugin : public VLFixtureFilePlugin
{
public:
    VLOptionsFixturePlugin()
    {
        for (const char* format : { "jpg", "png", "tif", "bmp", "velx" })
            AddFormat(QLatin1String(format), FormatReadable | FormatWritable);
        AddReader(QStringLiteral("{F2000000-0000-0000-0000-000000000001}"), { "jpg", "png", "tif", "bmp", "velx" });
        AddWriter(QStringLiteral("{F2000000-0000-0000-0000-000000000002}"), { "jpg", "png", "tif", "bmp", "velx" });
    }
    QWidget* CreateCompressionWidget(const QString& format, const QByteArray& options) override
    {
        if (format.toLower() == QLatin1String("bmp"))
            return nullptr;
        auto* spin = new QSpinBox;
        spin->setObjectName(QStringLiteral("quality"));
        spin->setRange(0, 100);
        spin->setValue(options.isEmpty() ? 90 : options.toInt());
        return spin;
    }
    QByteArray GetCompressionWidgetSettings(QObject* widget, bool* ok) const override
    {
        auto* spin = qobject_cast<QSpinBox*>(widget);
        if (ok)
            *ok = spin != nullptr;
        return spin ? QByteArray::number(spin->value()) : QByteArray();
    }
    QString DescribeCompressionSettings(const QString& format, const QByteArray& options) const override
    {
        return format.toLower() == QLatin1String("jpg") && !options.isEmpty()
            ? QStringLiteral("quality %1").arg(QString::fromLatin1(options))
            : QString();
    }
};

