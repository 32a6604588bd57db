/*
 * Lays one translucent colour over a picture as an adjustment. The constructor's values answer the
 * name, ID and flag queries. Sessions hold no settings: blobs are accepted and dropped, so the
 * result depends only on the image and the colour.
 */
#pragma once

// Effects for the gallery's style presets.

#include <VLAdjustment.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <atomic>

// A tint for the gallery's presets: mixes the picture with its colour.
class GalleryTint : public VLAdjustment
{
public:
    GalleryTint(const QString& id, const QString& name, QColor color, int flags)
        : m_id(id), m_name(name), m_color(color), m_flags(flags)
    {
    }
    QString GetPluginName() const override { return m_name; }
    QString GetPluginID() const override { return m_id + "-plugin"; }
    QString GetName() const override { return m_name; }
    QString GetID() const override { return m_id; }
    int GetFlags() const override { return m_flags; }
    QString CreateSession() override { return m_id + QString::number(++m_next); }
    bool ReleaseSession(const QString&) override { return true; }
    bool SetSessionBlob(const QString&, const QByteArray&) override { return true; }
    bool Process(const QString&, QImage* image, const QRect&, const QSize&) override
    {
        QPainter painter(image);
        // Source-atop keeps the picture's own alpha, so transparent areas stay transparent. With
        // an opaque tint, a channel of 100 under a tint of 200 becomes 0.45 * 200 + 0.55 * 100 =
        // 145.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.setOpacity(0.45);
        painter.fillRect(image->rect(), m_color);
        return true;
    }

private:
    QString m_id, m_name;
    QColor m_color;
    int m_flags;
    std::atomic<int> m_next {0};
};
