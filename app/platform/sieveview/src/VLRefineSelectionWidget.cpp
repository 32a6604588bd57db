/*
 * Lets the user refine a selection by smoothing, feathering, contrast and edge shift, and previews
 * the outcome through the engine. The value controls feed a kernel and restart it, while the view
 * mode and the custom colour only send signals, since they do not enter the kernel. The result
 * carries its position together with its pixels, because refining can change the selection's
 * extent.
 */
#include "VLRefineSelectionWidget.h"

#include "KTBlurWidgets.h"
#include "KTTonalFilterWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <cmath>

VLRefineSelectionWidget::VLRefineSelectionWidget(Form form, QWidget* parent)
    : KTFilterWidgetImp<VLRefineSelectionProcessing::VLRefineSelectionResult>(form, parent)
{
    QGridLayout* grid = ControlsLayout();
    m_smooth = new KTFilterValueControls(this, grid, tr("Smooth:"), QStringLiteral("Smooth"), 0,
                                         VLRefineSelectionProcessing::MaxSmooth, 0, QString());
    m_feather = new KTFilterValueControls(this, grid, tr("Feather:"), QStringLiteral("Feather"), 0,
                                          VLRefineSelectionProcessing::MaxFeather, 1, tr(" px"));
    m_contrast = new KTFilterValueControls(this, grid, tr("Contrast:"), QStringLiteral("Contrast"), 0,
                                           VLRefineSelectionProcessing::MaxContrast, 0, QStringLiteral(" %"));
    m_shift = new KTFilterValueControls(this, grid, tr("Shift edge:"), QStringLiteral("ShiftEdge"),
                                        -VLRefineSelectionProcessing::MaxShift, VLRefineSelectionProcessing::MaxShift,
                                        0, QStringLiteral(" %"));
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("SelectionMode"));
    m_mode->addItems({tr("Marching ants"), tr("On black"), tr("On white"), tr("On custom color")});
    m_color = new KTFilterColorButton(this);
    m_color->setObjectName(QStringLiteral("CustomColor"));
    m_color->SetColor(Qt::red);
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(tr("View:"), this), row, 0);
    grid->addWidget(m_mode, row, 1);
    grid->addWidget(m_color, row, 2);
    for (KTFilterValueControls* controls : {m_smooth, m_feather, m_contrast, m_shift})
        connect(controls, &KTFilterValueControls::Changed, this, [this] { UserParamsChanged(); });
    // No restart on these two: the refined pixels stay the same, and the listener decides how to
    // show them.
    connect(m_mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { emit ModeChanged(); });
    connect(m_color, &KTFilterColorButton::Changed, this, [this] { emit ShieldColorChanged(); });
    // Load fills the controls without building a kernel; the first one is made when SetImage or
    // SetValue is called.
    Load(VLRefineSelectionProcessing::Params());
}

VLRefineSelectionWidget::~VLRefineSelectionWidget() = default;

int VLRefineSelectionWidget::SelectionMode() const
{
    return m_mode->currentIndex();
}

void VLRefineSelectionWidget::SetSelectionMode(int mode)
{
    // A different index makes the combo box emit its signal and so ModeChanged; setting the
    // current index again stays silent.
    m_mode->setCurrentIndex(mode);
}

QColor VLRefineSelectionWidget::GetCustomColor() const
{
    return m_color->GetColor();
}

void VLRefineSelectionWidget::SetCustomColor(const QColor& color)
{
    // The colour button does not signal a colour set by code, so ShieldColorChanged is sent by
    // hand below. The comparison stops two parties that mirror each other's colour from calling
    // back and forth.
    if (color == m_color->GetColor())
        return;
    m_color->SetColor(color);
    emit ShieldColorChanged();
}

VLRefineSelectionProcessing::Params VLRefineSelectionWidget::GetValue() const
{
    VLRefineSelectionProcessing::Params params;
    params.smooth = qint32(std::lround(m_smooth->Value()));
    // The feather keeps its fraction, while the other settings are rounded to whole numbers.
    params.feather = m_feather->Value();
    params.contrast = qint32(std::lround(m_contrast->Value()));
    params.shift = qint32(std::lround(m_shift->Value()));
    return params;
}

void VLRefineSelectionWidget::SetValue(const VLRefineSelectionProcessing::Params& params)
{
    Load(params);
    ParamsLoaded();
}

void VLRefineSelectionWidget::Load(const VLRefineSelectionProcessing::Params& params)
{
    m_loading = true;
    m_smooth->SetValue(params.smooth);
    m_feather->SetValue(params.feather);
    m_contrast->SetValue(params.contrast);
    m_shift->SetValue(params.shift);
    m_loading = false;
}

void VLRefineSelectionWidget::Reset()
{
    Load(VLRefineSelectionProcessing::Params());
}

VLRefineSelectionProcessing::VLRefineSelectionResult VLRefineSelectionWidget::GetProcessingResult() const
{
    KTPreviewEngine* engine = const_cast<VLRefineSelectionWidget*>(this)->GetEngine();
    VLRefineSelectionProcessing::VLRefineSelectionResult result;
    if (engine->HasResult()) {
        result.image = engine->Result();
        // The result's rectangle is relative to the selection image. With the selection at (10,
        // 20) and a result starting at (-3, -3), the offset becomes (7, 17). It has to be read
        // before SetRect below replaces that rectangle.
        result.offset = GetSelectionOffset() + result.image.GetRect().topLeft();
    } else {
        // Without a result the unrefined selection is returned at its own place.
        result.image = engine->Source();
        result.offset = GetSelectionOffset();
    }
    // From here on the image's rectangle and the offset agree, in the same coordinates as the
    // selection offset.
    result.image.SetRect(QRect(result.offset, result.image.Size()));
    return result;
}

KTPreviewEngine::Kernel VLRefineSelectionWidget::MakeKernel() const
{
    const VLRefineSelectionProcessing::Params params = GetValue();
    // The canvas as seen from the selection's corner: for an offset of (10, 20) and a canvas of
    // 100 x 80 it starts at (-10, -20). An unset canvas is passed as a null rectangle.
    const QRect canvas = m_canvas.isEmpty() ? QRect() : QRect(-GetSelectionOffset(), m_canvas);
    return [params, canvas](VLImageRGBA32& image, const QRect&, const std::atomic<int>* cancel) {
        VLImageRGBA32 refined = VLRefineSelectionProcessing::Apply(image, canvas, params, cancel);
        // An empty outcome counts as failure only if the run was cancelled. Otherwise the kernel
        // reports success and the image is not replaced, unlike the shadow kernels, which fail on
        // an empty result.
        if (refined.IsEmpty())
            return !cancel || cancel->load() == 0;
        image = refined;
        return true;
    };
}
