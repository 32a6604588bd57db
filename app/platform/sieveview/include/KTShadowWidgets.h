#pragma once

// The settings of the drop and inner shadows. The widgets make the shadow's
// shape (KTShadowShape of the image library): the drop shadow's result is
// the coloured, blurred shape on the layer's rectangle grown by Size and
// clipped to the canvas, GetOffset its top-left in layer coordinates; the
// inner shadow's result is the colour over the layer's shape and its
// GetInnerMask the blurred inverse shape on the grown rectangle, GetOffset
// the mask's top-left. Angle, distance, opacity and blend mode are the
// filter's to apply (placement and layer properties). The blend mode is
// kept as a composition code; the list offers the document's blend modes.

#include "KTFilterWidgetBase.h"

#include <KTShadowProcessing.h>

#include <memory>

class KTFilterColorButton;
class KTFilterValueControls;
class QComboBox;

class KTShadowWidgetBase : public KTFilterWidgetImp<VLImageRGBA32>
{
    Q_OBJECT

public:
    // The spread's label: "Spread:" or "Choke:".
    KTShadowWidgetBase(const QString& spreadLabel, QWidget* parent, Qt::WindowFlags flags);
    ~KTShadowWidgetBase() override;

    // The document's size; the shadow is clipped to it.
    void SetCanvasSize(const QSize& size) { m_canvas = size; }
    QSize GetCanvasSize() const { return m_canvas; }
    // The layer's mask (an empty image: none), its offset from the layer's
    // origin and whether it reveals; handed over before SetImage.
    void SetLayerMask(const VLImageRGBA32& mask, const QPoint& offset, bool reveal);
    // The top-left of the latest result in layer coordinates; (0, 0) with none.
    QPoint GetOffset() const;
    // Forgets the latest result (a new one comes with the next ImageReady).
    void ClearResult() { m_resultTaken = true; }
    bool HasFreshResult() const;

    KTShadowParams GetShadowValue() const;
    void SetShadowValue(const KTShadowParams& params);
    void Reset() override;

    // The document blend mode of a composition code (Normal for an
    // unknown one) and back.
    static int BlendModeOfCode(int code);
    static int CodeOfBlendMode(int mode);

protected:
    QRect CanvasInLayer() const;
    KTShadowShape::LayerMask LayerMask() const;
    std::shared_ptr<const VLImageRGBA32> MaskImage() const { return m_mask; }

private:
    void Load(const KTShadowParams& params);

    QSize m_canvas;
    std::shared_ptr<const VLImageRGBA32> m_mask;
    QPoint m_maskOffset;
    bool m_maskReveal = true;
    bool m_resultTaken = false;
    bool m_loading = false;
    KTFilterValueControls* m_angle = nullptr;
    KTFilterValueControls* m_distance = nullptr;
    KTFilterValueControls* m_opacity = nullptr;
    QComboBox* m_blend = nullptr;
    KTFilterValueControls* m_size = nullptr;
    KTFilterValueControls* m_spread = nullptr;
    KTFilterColorButton* m_color = nullptr;
    qint32 m_storedBlend = 13;
};

class KTDropShadowWidget : public KTShadowWidgetBase
{
    Q_OBJECT

public:
    explicit KTDropShadowWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTDropShadowWidget() override;

    KTDropShadowProcessing::Params GetValue() const;
    void SetValue(const KTDropShadowProcessing::Params& params);
    // The shadow image (its rectangle the growth); the source while there is none.
    VLImageRGBA32 GetProcessingResult() const override;

protected:
    KTPreviewEngine::Kernel MakeKernel() const override;
};

class KTInnerShadowWidget : public KTShadowWidgetBase
{
    Q_OBJECT

public:
    explicit KTInnerShadowWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTInnerShadowWidget() override;

    KTInnerShadowProcessing::Params GetValue() const;
    void SetValue(const KTInnerShadowProcessing::Params& params);
    // The colour over the layer's shape, the layer's size.
    VLImageRGBA32 GetProcessingResult() const override;
    // The blurred inverse shape (its rectangle the growth); empty with none.
    VLImageRGBA32 GetInnerMask() const;

protected:
    KTPreviewEngine::Kernel MakeKernel() const override;
};
