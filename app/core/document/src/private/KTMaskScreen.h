#pragma once

// The viewport's picture of one layer's mask, shown instead of the document
// while the view is attached to it: mask levels as opaque greys (0 black,
// 255 white), the canvas outside the mask's rectangle in the level the mask
// type gives there, the view outside the canvas transparent. The layer is
// held by its identifier, so reordering layers keeps the same mask shown.

#include "KTRenderScreen.h"

#include <VLImage.h>

#include <QColor>
#include <QMetaObject>

#include <atomic>

class KTDocumentInterface;

class KTMaskScreen : public KTRenderScreen
{
    Q_OBJECT
public:
    KTMaskScreen();
    ~KTMaskScreen() override;

    void SetDocument(KTDocumentInterface* document, uint layerIndex);
    QString GetLayerUID() const { return m_uid; }

    void SetDynamicResolutionScalingEnabled(bool enabled) { m_scalingEnabled.store(enabled); }
    void SetDynamicResolutionScalingValue(float value) { m_scalingValue.store(value); }
    void SetDynamicResolutionScalingActive(bool active) { m_scalingActive.store(active); }

public slots:
    void OnCompositionChanged(QRect rect);
    void OnDocumentSizeChanged(QSize size);
    void OnAboutToClose(KTDocumentInterface* document);

protected:
    QSharedPointer<QPixmap> Render(const QList<KTRenderTask*>& batch) override;

private:
    // What a pass reads of the layer: its mask (sharing tiles), where it
    // lies, and the level outside it.
    struct MaskSource
    {
        VLImageRGBA32 image;
        QRect rect;
        bool outsideWhite = false;
    };
    MaskSource ReadMask() const;
    QSize ScaledCanvas() const;
    quint32 OutsideColor(const MaskSource& source) const;
    QImage RenderMaskRegion(const MaskSource& source, const QRect& v) const;
    void UpdateRegion(const QRect& region);
    void ScrollAxis(int dx, int dy);

    KTDocumentInterface* m_document = nullptr;
    QString m_uid;
    QString m_renderUid;
    QList<QMetaObject::Connection> m_connections;
    double m_zoom = 1.0;
    QPoint m_offset;
    QSharedPointer<QPixmap> m_mask;
    QColor m_white = Qt::white;
    QColor m_black = Qt::black;
    QSize m_canvas;
    std::atomic<bool> m_scalingEnabled{true};
    std::atomic<float> m_scalingValue{0.1f};
    std::atomic<bool> m_scalingActive{false};
};
