/*
 * Holds the colour button and the widgets for high pass, vignette and diffuse glow. Each filter
 * widget follows the same path: Load puts a record into the controls, GetValue reads it back, and
 * MakeKernel copies it into a function for the preview engine. Edits by the user go through
 * UserParamsChanged and SetValue through ParamsLoaded, so only the former announce a new value.
 * The m_loading flag keeps combo and check box signals sent during Load from counting as edits.
 */
#include "KTTonalFilterWidgets.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

#include <cmath>

// ---- the colour button ------------------------------------------------------------------------

KTFilterColorButton::KTFilterColorButton(QWidget* parent) : QToolButton(parent)
{
    setIconSize(QSize(36, 14));
    connect(this, &QToolButton::clicked, this, &KTFilterColorButton::Choose);
    // Gives the button a colour and a swatch from the start, so GetColor() has a valid answer
    // before anyone calls SetColor.
    SetColor(Qt::black);
}

void KTFilterColorButton::SetColor(const QColor& color)
{
    // An invalid colour becomes black. Changed is not emitted here, so code can set the colour
    // without it being taken for a choice by the user; Choose emits it after its own call.
    m_color = color.isValid() ? color : QColor(Qt::black);
    QPixmap swatch(iconSize());
    swatch.fill(m_color);
    setIcon(QIcon(swatch));
    setToolTip(m_color.name());
}

void KTFilterColorButton::Choose()
{
    const QColor chosen = QColorDialog::getColor(m_color, this, tr("Select color"));
    // A cancelled dialog returns an invalid colour. Picking the same colour again is ignored too,
    // which spares a needless preview run.
    if (!chosen.isValid() || chosen == m_color)
        return;
    SetColor(chosen);
    emit Changed();
}

namespace {

void AddLabelled(QGridLayout* grid, QWidget* owner, const QString& label, QWidget* control)
{
    // Reads the next free row once for both widgets, since adding the label changes rowCount().
    // The control spans columns 1 and 2.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(label, owner), row, 0);
    grid->addWidget(control, row, 1, 1, 2, Qt::AlignLeft);
}

} // namespace

// ---- High pass ---------------------------------------------------------------------------------

KTHighPassWidget::KTHighPassWidget(Form form, QWidget* parent) : KTFilterWidget(form, parent)
{
    QGridLayout* grid = ControlsLayout();
    m_radius = new KTFilterValueControls(this, grid, tr("Radius:"), QStringLiteral("Radius"),
                                         KTHighPassProcessing::MinRadius, KTHighPassProcessing::MaxRadius, 1, tr(" px"));
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("Mode"));
    // The position in this list is the mode number saved in the record and passed to ModeCode, so
    // the order must not change without changing that mapping too.
    m_mode->addItems({tr("Normal"), tr("Overlay"), tr("Soft light"), tr("Hard light"), tr("Multiply"), tr("Screen")});
    AddLabelled(grid, this, tr("Mode:"), m_mode);
    m_opacity = new KTFilterValueControls(this, grid, tr("Opacity:"), QStringLiteral("Opacity"), 0, 100, 0,
                                          QStringLiteral(" %"));
    // The connections are made after all controls exist. Filling the combo box above already
    // changes its index, and a handler at that point would have MakeKernel read m_opacity before
    // it is created.
    connect(m_radius, &KTFilterValueControls::Changed, this, [this] { UserParamsChanged(); });
    connect(m_opacity, &KTFilterValueControls::Changed, this, [this] { UserParamsChanged(); });
    connect(m_mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        if (!m_loading)
            UserParamsChanged();
    });
    // MakeKernel, reached through ParamsLoaded, resolves to this class's version here, because its
    // own constructor is running and its controls are complete.
    SetValue(KTHighPassProcessing::Params());
}

KTHighPassWidget::~KTHighPassWidget() = default;

int KTHighPassWidget::IndexHPToCompositionMode(int index)
{
    return KTHighPassProcessing::ModeCode(index);
}

QPainter::CompositionMode KTHighPassWidget::IndexHPToQPainterMode(int index)
{
    // Reuses the same code as a QPainter mode through a plain cast, so it holds only where the
    // code is also a value of that enum.
    return QPainter::CompositionMode(KTHighPassProcessing::ModeCode(index));
}

KTHighPassProcessing::Params KTHighPassWidget::GetValue() const
{
    KTHighPassProcessing::Params params;
    params.radius = m_radius->Value();
    params.mode = m_mode->currentIndex();
    // Rounded to the nearest whole number, where a plain cast would cut off: 49.6 gives 50, not
    // 49. The radius above keeps its fraction.
    params.opacity = qint32(std::lround(m_opacity->Value()));
    return params;
}

void KTHighPassWidget::SetValue(const KTHighPassProcessing::Params& params)
{
    Load(params);
    ParamsLoaded();
}

void KTHighPassWidget::Load(const KTHighPassProcessing::Params& params)
{
    m_loading = true;
    m_radius->SetValue(params.radius);
    // A mode outside 0 to ModeCount - 1 is replaced by the default, and GetValue then returns that
    // default. The vignette's falloff behaves differently and keeps the unknown number.
    const bool known = params.mode >= 0 && params.mode < KTHighPassProcessing::ModeCount;
    m_mode->setCurrentIndex(known ? params.mode : KTHighPassProcessing::Params().mode);
    m_opacity->SetValue(params.opacity);
    m_loading = false;
}

void KTHighPassWidget::Reset()
{
    // Fills the controls only; the caller has to follow with UserParamsChanged, as the dialog's
    // Reset button does, for the preview to notice.
    Load(KTHighPassProcessing::Params());
}

KTPreviewEngine::Kernel KTHighPassWidget::MakeKernel() const
{
    // Settings are copied by value and the mode code is looked up now, so the kernel never reads
    // the widget from a worker thread. Later edits reach the preview only through a new kernel.
    const KTHighPassProcessing::Params params = GetValue();
    const int mode = IndexHPToCompositionMode(params.mode);
    return [params, mode](VLImageRGBA32& image, const QRect& rect, const std::atomic<int>* cancel) {
        return KTHighPassProcessing::Apply(image, rect, params.radius, mode, params.opacity, cancel);
    };
}

// ---- Vignette ----------------------------------------------------------------------------------

KTVignetteWidget::KTVignetteWidget(Form form, QWidget* parent) : KTFilterWidget(form, parent)
{
    QGridLayout* grid = ControlsLayout();
    m_size = new KTFilterValueControls(this, grid, tr("Size:"), QStringLiteral("Size"), KTVignetteProcessing::MinSize,
                                       KTVignetteProcessing::MaxSize, 0, tr(" px"));
    m_amount = new KTFilterValueControls(this, grid, tr("Amount:"), QStringLiteral("Amount"), 0, 100, 0,
                                         QStringLiteral(" %"));
    m_color = new KTFilterColorButton(this);
    m_color->setObjectName(QStringLiteral("Color"));
    AddLabelled(grid, this, tr("Color:"), m_color);
    m_falloff = new QComboBox(this);
    m_falloff->setObjectName(QStringLiteral("Falloff"));
    m_falloff->addItems({tr("Linear"), tr("Parabolic")});
    AddLabelled(grid, this, tr("Falloff:"), m_falloff);
    connect(m_size, &KTFilterValueControls::Changed, this, [this] { UserParamsChanged(); });
    connect(m_amount, &KTFilterValueControls::Changed, this, [this] { UserParamsChanged(); });
    connect(m_color, &KTFilterColorButton::Changed, this, [this] { UserParamsChanged(); });
    connect(m_falloff, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (m_loading)
            return;
        // From the user's first pick on, the stored number is simply the list index, 0 or 1.
        m_storedFalloff = index;
        UserParamsChanged();
    });
    SetValue(KTVignetteProcessing::Params());
}

KTVignetteWidget::~KTVignetteWidget() = default;

KTVignetteProcessing::Params KTVignetteWidget::GetValue() const
{
    KTVignetteProcessing::Params params;
    params.size = qint32(std::lround(m_size->Value()));
    params.amount = qint32(std::lround(m_amount->Value()));
    params.color = m_color->GetColor();
    // The stored number and not the combo box's index, so an unlisted value survives loading and
    // reading back.
    params.falloff = m_storedFalloff;
    return params;
}

void KTVignetteWidget::SetValue(const KTVignetteProcessing::Params& params)
{
    Load(params);
    ParamsLoaded();
}

void KTVignetteWidget::Load(const KTVignetteProcessing::Params& params)
{
    m_loading = true;
    m_size->SetValue(params.size);
    m_amount->SetValue(params.amount);
    m_color->SetColor(params.color);
    m_storedFalloff = params.falloff;
    // Only 1 shows as Parabolic; other values show as Linear. A record with falloff 5 therefore
    // displays Linear, yet GetValue still returns 5 until the user changes the entry.
    m_falloff->setCurrentIndex(params.falloff == 1 ? 1 : 0);
    m_loading = false;
}

void KTVignetteWidget::Reset()
{
    Load(KTVignetteProcessing::Params());
}

KTPreviewEngine::Kernel KTVignetteWidget::MakeKernel() const
{
    const KTVignetteProcessing::Params params = GetValue();
    return [params](VLImageRGBA32& image, const QRect& rect, const std::atomic<int>* cancel) {
        KTVignetteProcessing::Apply(image, rect, params.size, params.amount, params.falloff, params.color, cancel);
        // Success is judged by the cancel flag alone: true without a flag or while it is 0, false
        // once it is set, so a run that was stopped does not pass for a complete one.
        return !cancel || cancel->load() == 0;
    };
}

// ---- Diffuse glow ------------------------------------------------------------------------------

KTDiffuseGlowWidget::KTDiffuseGlowWidget(Form form, QWidget* parent) : KTFilterWidget(form, parent)
{
    QGridLayout* grid = ControlsLayout();
    m_amount = new KTFilterValueControls(this, grid, tr("Amount:"), QStringLiteral("Amount"), 0, 100, 0,
                                         QStringLiteral(" %"));
    m_radius = new KTFilterValueControls(this, grid, tr("Radius:"), QStringLiteral("Radius"),
                                         KTDiffuseGlowProcessing::MinRadius, KTDiffuseGlowProcessing::MaxRadius, 0,
                                         tr(" px"));
    m_threshold = new KTFilterValueControls(this, grid, tr("Threshold:"), QStringLiteral("Threshold"), 0, 255, 0,
                                            QString());
    m_color = new KTFilterColorButton(this);
    m_color->setObjectName(QStringLiteral("Color"));
    AddLabelled(grid, this, tr("Color:"), m_color);
    m_behind = new QCheckBox(tr("Behind"), this);
    m_behind->setObjectName(QStringLiteral("Behind"));
    grid->addWidget(m_behind, grid->rowCount(), 1, 1, 2);
    for (KTFilterValueControls* controls : {m_amount, m_radius, m_threshold})
        connect(controls, &KTFilterValueControls::Changed, this, [this] { UserParamsChanged(); });
    connect(m_color, &KTFilterColorButton::Changed, this, [this] { UserParamsChanged(); });
    // A toggle by the user reduces the stored value to 0 or 1. During Load it is skipped, because
    // setChecked sends the same signal and would overwrite the number just loaded.
    connect(m_behind, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        m_storedBehind = on ? 1 : 0;
        UserParamsChanged();
    });
    SetValue(KTDiffuseGlowProcessing::Params());
}

KTDiffuseGlowWidget::~KTDiffuseGlowWidget() = default;

KTDiffuseGlowProcessing::Params KTDiffuseGlowWidget::GetValue() const
{
    KTDiffuseGlowProcessing::Params params;
    params.amount = qint32(std::lround(m_amount->Value()));
    params.radius = qint32(std::lround(m_radius->Value()));
    params.threshold = qint32(std::lround(m_threshold->Value()));
    params.color = m_color->GetColor();
    params.behind = m_storedBehind;
    return params;
}

void KTDiffuseGlowWidget::SetValue(const KTDiffuseGlowProcessing::Params& params)
{
    Load(params);
    ParamsLoaded();
}

void KTDiffuseGlowWidget::Load(const KTDiffuseGlowProcessing::Params& params)
{
    m_loading = true;
    m_amount->SetValue(params.amount);
    m_radius->SetValue(params.radius);
    m_threshold->SetValue(params.threshold);
    m_color->SetColor(params.color);
    // Kept as loaded, while the check box shows only whether it is zero: a value of 2 appears
    // checked and is returned as 2 until the user toggles the box.
    m_storedBehind = params.behind;
    m_behind->setChecked(params.behind != 0);
    m_loading = false;
}

void KTDiffuseGlowWidget::Reset()
{
    Load(KTDiffuseGlowProcessing::Params());
}

KTPreviewEngine::Kernel KTDiffuseGlowWidget::MakeKernel() const
{
    // Unlike the colour and the numbers, which come from the controls, behind reaches the kernel
    // from the stored value, so an unusual number is passed on to Apply as it is.
    const KTDiffuseGlowProcessing::Params params = GetValue();
    return [params](VLImageRGBA32& image, const QRect& rect, const std::atomic<int>* cancel) {
        return KTDiffuseGlowProcessing::Apply(image, rect, params.radius, params.threshold, params.color,
                                              params.amount, params.behind, cancel);
    };
}
