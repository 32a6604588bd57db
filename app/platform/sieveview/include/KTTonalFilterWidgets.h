#pragma once

// The settings of High pass, Vignette and Diffuse glow. Each computes its
// preview and result with the image library's processing, the one the
// filter jobs run, so a dialog's result and the same record run as a layer
// effect give the same pixels. Results keep the layer's size.

#include "KTBlurWidgets.h"

#include <KTDiffuseGlowProcessing.h>
#include <KTHighPassProcessing.h>
#include <KTVignetteProcessing.h>

#include <QColor>
#include <QPainter>
#include <QToolButton>

class QCheckBox;
class QComboBox;

// A button showing a colour; a click opens the colour dialog, and a colour
// chosen there is shown and announced with Changed().
class KTFilterColorButton : public QToolButton
{
    Q_OBJECT

public:
    explicit KTFilterColorButton(QWidget* parent = nullptr);

    QColor GetColor() const { return m_color; }
    // Shows the colour without Changed().
    void SetColor(const QColor& color);

signals:
    void Changed();

private:
    void Choose();

    QColor m_color;
};

class KTHighPassWidget : public KTFilterWidget
{
    Q_OBJECT

public:
    explicit KTHighPassWidget(Form form, QWidget* parent = nullptr);
    ~KTHighPassWidget() override;

    // The composition codes of a mode index (the tiled image's and
    // QPainter's; the lists hold the same codes in the same order). An
    // index outside the list gives Overlay.
    static int IndexHPToCompositionMode(int index);
    static QPainter::CompositionMode IndexHPToQPainterMode(int index);

    KTHighPassProcessing::Params GetValue() const;
    void SetValue(const KTHighPassProcessing::Params& params);
    void Reset() override;

protected:
    KTPreviewEngine::Kernel MakeKernel() const override;

private:
    void Load(const KTHighPassProcessing::Params& params);

    KTFilterValueControls* m_radius = nullptr;
    QComboBox* m_mode = nullptr;
    KTFilterValueControls* m_opacity = nullptr;
    bool m_loading = false;
};

class KTVignetteWidget : public KTFilterWidget
{
    Q_OBJECT

public:
    explicit KTVignetteWidget(Form form, QWidget* parent = nullptr);
    ~KTVignetteWidget() override;

    KTVignetteProcessing::Params GetValue() const;
    void SetValue(const KTVignetteProcessing::Params& params);
    void Reset() override;

protected:
    KTPreviewEngine::Kernel MakeKernel() const override;

private:
    void Load(const KTVignetteProcessing::Params& params);

    KTFilterValueControls* m_size = nullptr;
    KTFilterValueControls* m_amount = nullptr;
    KTFilterColorButton* m_color = nullptr;
    QComboBox* m_falloff = nullptr;
    // A stored falloff the list does not hold, kept until the user picks one.
    qint32 m_storedFalloff = 0;
    bool m_loading = false;
};

class KTDiffuseGlowWidget : public KTFilterWidget
{
    Q_OBJECT

public:
    explicit KTDiffuseGlowWidget(Form form, QWidget* parent = nullptr);
    ~KTDiffuseGlowWidget() override;

    KTDiffuseGlowProcessing::Params GetValue() const;
    void SetValue(const KTDiffuseGlowProcessing::Params& params);
    void Reset() override;

protected:
    KTPreviewEngine::Kernel MakeKernel() const override;

private:
    void Load(const KTDiffuseGlowProcessing::Params& params);

    KTFilterValueControls* m_amount = nullptr;
    KTFilterValueControls* m_radius = nullptr;
    KTFilterValueControls* m_threshold = nullptr;
    KTFilterColorButton* m_color = nullptr;
    QCheckBox* m_behind = nullptr;
    qint32 m_storedBehind = 0;
    bool m_loading = false;
};
