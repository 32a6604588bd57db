/*
 * Builds the page that edits the tip of the current brush. The spin boxes are the hub: sliders,
 * the round control and the value setters change a spin box, whose valueChanged goes both to an
 * On... slot that writes to m_brush and to a signal for outside listeners. Loading runs the other
 * way, so ReadBrushData cuts the writing slots while it fills the widgets and joins them again at
 * the end. Without a current brush, edits still move the widgets but are written nowhere.
 */
#include "VLBrushTipShape.h"

#include "BrushRoundnessControl.h"
#include "BrushView.h"
#include "IBrush.h"
#include "VLBrushPageRows.h"

#include <VLBrushSizeConverter.h>
#include <VLSlider.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

struct VLBrushTipShapeForm
{
    BrushView* m_pBrushView = nullptr;
    QCheckBox* m_pFlipXChb = nullptr;
    QCheckBox* m_pFlipYChb = nullptr;
    QSpinBox* m_pAngleSpn = nullptr;
    QSpinBox* m_pRoundnessSpn = nullptr;
    QSpinBox* m_pSizeSpn = nullptr;
    VLSlider* m_pSizeSldr = nullptr;
    QLabel* m_pSpacingLbl = nullptr;
    QSpinBox* m_pSpacingSpn = nullptr;
    VLSlider* m_pSpacingSldr = nullptr;
    QLabel* m_pOpacityLbl = nullptr;
    QSpinBox* m_pOpacitySpn = nullptr;
    VLSlider* m_pOpacitySldr = nullptr;
    QLabel* m_pHardnessLbl = nullptr;
    QSpinBox* m_pHardnessSpn = nullptr;
    VLSlider* m_pHardnessSldr = nullptr;
};

namespace {

const char kTipContext[] = "BrushTipShape";

QString TipTr(const char* text)
{
    return VLBrushTr(kTipContext, text);
}

// Sizes that reach the converter stay within the spin box's range: far
// beyond it the way back no longer lands on the same position.
const int kTipMinimumSize = 1;
const int kTipMaximumSize = 2500;

// Creates the widgets in two nested grids: the brush view on top and, in cell (1, 0) of the outer
// grid, the rows of controls. The constructor looks up that cell again to add the round control.
void BuildTipForm(QWidget* page, VLBrushTipShapeForm& f)
{
    page->setObjectName(QStringLiteral("BrushTipShape"));
    page->resize(323, 533);
    page->setWindowTitle(TipTr("Form"));
    auto* outer = new QGridLayout(page);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    f.m_pBrushView = new BrushView(page);
    f.m_pBrushView->setObjectName(QStringLiteral("m_pBrushView"));
    f.m_pBrushView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    f.m_pBrushView->setMinimumSize(144, 100);
    f.m_pBrushView->setMaximumSize(16777215, 9999);
    f.m_pBrushView->setFrameShape(QFrame::NoFrame);
    f.m_pBrushView->setFrameShadow(QFrame::Raised);
    f.m_pBrushView->setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    outer->addWidget(f.m_pBrushView, 0, 0);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(grid, 1, 0);

    f.m_pFlipXChb = VLBrushGridFlip(page, grid, kTipContext, 0, "m_pFlipXChb", "Flip X", "Enable or disable horizontal brush flip");
    f.m_pFlipYChb = VLBrushGridFlip(page, grid, kTipContext, 1, "m_pFlipYChb", "Flip Y", "Enable or disable vertical brush flip");
    VLBrushGridLabel(page, grid, kTipContext, 1, "label_5", "Angle:");
    f.m_pAngleSpn = VLBrushGridSpin(page, grid, kTipContext, 1, "m_pAngleSpn", -180, 180, 0, QString(QChar(0x00BA)), "Set the brush angle");
    VLBrushGridLabel(page, grid, kTipContext, 2, "label_6", "Roundness:");
    f.m_pRoundnessSpn = VLBrushGridSpin(page, grid, kTipContext, 2, "m_pRoundnessSpn", 0, 100, 100, QStringLiteral("%"),
                                "Set the brush roundness");
    f.m_pRoundnessSpn->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    VLBrushGridLabel(page, grid, kTipContext, 3, "label", "Size:");
    f.m_pSizeSpn = VLBrushGridSpin(page, grid, kTipContext, 3, "m_pSizeSpn", kTipMinimumSize, kTipMaximumSize, 1, QStringLiteral(" px"),
                           "Set the brush diameter");
    f.m_pSizeSldr = VLBrushGridSlider(page, grid, kTipContext, 3, "m_pSizeSldr", 0, 153, 0, "Set the brush diameter");
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 3);
    f.m_pSpacingLbl = VLBrushGridLabel(page, grid, kTipContext, 4, "label_3", "Spacing:");
    f.m_pSpacingSpn = VLBrushGridSpin(page, grid, kTipContext, 4, "m_pSpacingSpn", 1, 1000, 1, QStringLiteral("%"), "Set brush spacing");
    f.m_pSpacingSldr = VLBrushGridSlider(page, grid, kTipContext, 4, "m_pSpacingSldr", 1, 1000, 1, "Set the brush spacing");
    f.m_pOpacityLbl = VLBrushGridLabel(page, grid, kTipContext, 5, "m_pOpacityLbl", "Opacity:");
    f.m_pOpacitySpn = VLBrushGridSpin(page, grid, kTipContext, 5, "m_pOpacitySpn", 0, 100, 100, QStringLiteral("%"), "Set the brush opacity");
    f.m_pOpacitySldr = VLBrushGridSlider(page, grid, kTipContext, 5, "m_pOpacitySldr", 0, 100, 100, "Set the brush opacity");
    f.m_pHardnessLbl = VLBrushGridLabel(page, grid, kTipContext, 6, "m_pHardnessLbl", "Hardness:");
    f.m_pHardnessSpn = VLBrushGridSpin(page, grid, kTipContext, 6, "m_pHardnessSpn", 0, 100, 0, QStringLiteral("%"), "Set the brush hardness");
    f.m_pHardnessSldr = VLBrushGridSlider(page, grid, kTipContext, 6, "m_pHardnessSldr", 0, 100, 0, "Set the brush hardness");
    // Size is left out of these links because its slider counts positions 0 to 153 while its spin
    // box counts pixels; SetSliderValue and SetSpinBoxValue translate between them. The other
    // three rows have the same range on both widgets.
    VLLinkBrushRow(f.m_pSpacingSpn, f.m_pSpacingSldr);
    VLLinkBrushRow(f.m_pOpacitySpn, f.m_pOpacitySldr);
    VLLinkBrushRow(f.m_pHardnessSpn, f.m_pHardnessSldr);
}

} // namespace

VLBrushTipShape::VLBrushTipShape(QWidget* parent)
    : QWidget(parent)
    , m_form(new VLBrushTipShapeForm())
    , m_roundness(new BrushRoundnessControl)
{
    VLBrushTipShapeForm& f = *m_form;
    BuildTipForm(this, f);
    m_roundness->setFixedSize(90, 90);
    // The casts rely on BuildTipForm having put the inner grid into cell (1, 0). Being added to
    // that layout also makes the control a child of the page.
    static_cast<QGridLayout*>(static_cast<QGridLayout*>(layout())->itemAtPosition(1, 0)->layout())
        ->addWidget(m_roundness, 1, 2, 2, 2);
    m_roundness->SetAngle(f.m_pAngleSpn->value());
    m_roundness->SetRoundness(f.m_pRoundnessSpn->value());
    // These four connections form loops between control and spin boxes, which end because QSpinBox
    // emits valueChanged only when the value really changes.
    connect(m_roundness, &BrushRoundnessControl::AngleChanged, f.m_pAngleSpn, &QSpinBox::setValue);
    connect(m_roundness, &BrushRoundnessControl::RoundnessChanged, f.m_pRoundnessSpn, &QSpinBox::setValue);
    connect(f.m_pAngleSpn, qOverload<int>(&QSpinBox::valueChanged), m_roundness, &BrushRoundnessControl::SetAngle);
    connect(f.m_pRoundnessSpn, qOverload<int>(&QSpinBox::valueChanged), m_roundness,
            &BrushRoundnessControl::SetRoundness);
    f.m_pSizeSldr->SetBrushFlag(true);
    f.m_pSizeSldr->SetKeyStepFlag(true);
    connect(f.m_pSizeSpn, qOverload<int>(&QSpinBox::valueChanged), this, &VLBrushTipShape::SetSliderValue);
    connect(f.m_pSizeSldr, &QSlider::valueChanged, this, &VLBrushTipShape::SetSpinBoxValue);
    connect(f.m_pSizeSldr, &VLSlider::KeyLeftOrRightPressed, this, &VLBrushTipShape::SetSpinBoxValueFromSliderPress);
    ConnectWrites();
    ConnectHardnessWrite();
    connect(f.m_pBrushView, &BrushView::BrushSelect, this, &VLBrushTipShape::SignalSetCurrentBrush);
    const auto changed = qOverload<int>(&QSpinBox::valueChanged);
    // The forwarded signals are not part of CutWrites, so listeners also hear the values that
    // ReadBrushData loads and the defaults set when the current brush is taken away.
    connect(f.m_pOpacitySpn, changed, this, &VLBrushTipShape::OpacityChanged);
    connect(f.m_pSizeSpn, changed, this, &VLBrushTipShape::SizeChanged);
    connect(f.m_pSpacingSpn, changed, this, &VLBrushTipShape::SpacingChanged);
    connect(f.m_pHardnessSpn, changed, this, &VLBrushTipShape::HardnessChanged);
    connect(f.m_pRoundnessSpn, changed, this, &VLBrushTipShape::RoundnessChanged);
    connect(f.m_pAngleSpn, changed, this, &VLBrushTipShape::AngleChanged);
}

// The round control goes before QWidget destroys its children. A deleted child leaves its parent's
// list, so it is not freed twice.
VLBrushTipShape::~VLBrushTipShape()
{
    delete m_roundness;
    delete m_form;
}

BrushView* VLBrushTipShape::GetBrushView() const
{
    return m_form->m_pBrushView;
}

// Connects the slots that write to the brush, hardness excepted. UniqueConnection keeps a repeated
// call from writing each edit twice; it works for member functions but not for lambdas, so the
// slots must stay methods.
void VLBrushTipShape::ConnectWrites()
{
    VLBrushTipShapeForm& f = *m_form;
    const auto changed = qOverload<int>(&QSpinBox::valueChanged);
    connect(f.m_pSizeSpn, changed, this, &VLBrushTipShape::OnSizeChanged, Qt::UniqueConnection);
    connect(f.m_pSpacingSpn, changed, this, &VLBrushTipShape::OnSpacingChanged, Qt::UniqueConnection);
    connect(f.m_pFlipXChb, &QCheckBox::toggled, this, &VLBrushTipShape::OnFlipXChanged, Qt::UniqueConnection);
    connect(f.m_pFlipYChb, &QCheckBox::toggled, this, &VLBrushTipShape::OnFlipYChanged, Qt::UniqueConnection);
    connect(f.m_pAngleSpn, changed, this, &VLBrushTipShape::OnAngleChanged, Qt::UniqueConnection);
    connect(f.m_pRoundnessSpn, changed, this, &VLBrushTipShape::OnRoundnessChanged, Qt::UniqueConnection);
    connect(f.m_pOpacitySpn, changed, this, &VLBrushTipShape::OnOpacityChanged, Qt::UniqueConnection);
}

// Undoes ConnectWrites slot by slot, so the two lists must match. Cutting everything between a
// spin box and this page would also drop SetSliderValue and the forwarded signals, which have to
// go on working during a load.
void VLBrushTipShape::CutWrites()
{
    VLBrushTipShapeForm& f = *m_form;
    const auto changed = qOverload<int>(&QSpinBox::valueChanged);
    disconnect(f.m_pSizeSpn, changed, this, &VLBrushTipShape::OnSizeChanged);
    disconnect(f.m_pSpacingSpn, changed, this, &VLBrushTipShape::OnSpacingChanged);
    disconnect(f.m_pFlipXChb, &QCheckBox::toggled, this, &VLBrushTipShape::OnFlipXChanged);
    disconnect(f.m_pFlipYChb, &QCheckBox::toggled, this, &VLBrushTipShape::OnFlipYChanged);
    disconnect(f.m_pAngleSpn, changed, this, &VLBrushTipShape::OnAngleChanged);
    disconnect(f.m_pRoundnessSpn, changed, this, &VLBrushTipShape::OnRoundnessChanged);
    disconnect(f.m_pOpacitySpn, changed, this, &VLBrushTipShape::OnOpacityChanged);
}

void VLBrushTipShape::ConnectHardnessWrite()
{
    connect(m_form->m_pHardnessSpn, qOverload<int>(&QSpinBox::valueChanged), this, &VLBrushTipShape::OnHardnessChanged,
            Qt::UniqueConnection);
}

void VLBrushTipShape::CutHardnessWrite()
{
    disconnect(m_form->m_pHardnessSpn, qOverload<int>(&QSpinBox::valueChanged), this,
               &VLBrushTipShape::OnHardnessChanged);
}

bool VLBrushTipShape::AddBrush(IBrush* brush)
{
    m_form->m_pBrushView->AddBrush(brush);
    return true;
}

// The current brush is given up before the view drops it, so that m_brush does not go on pointing
// at a removed brush.
void VLBrushTipShape::RemoveBrush(IBrush* brush)
{
    if (brush && brush == m_brush)
        SetCurrentBrush(nullptr);
    m_form->m_pBrushView->RemoveBrush(brush);
}

void VLBrushTipShape::Clear()
{
    m_form->m_pBrushView->Clear();
}

// Passing the current brush again does nothing; to show values changed elsewhere, call
// ReadBrushData.
void VLBrushTipShape::SetCurrentBrush(IBrush* brush)
{
    if (brush == m_brush)
        return;
    // m_brush has to change before the widgets do. With null, the defaults below still fire the
    // On... slots, which would write 16, 100 and 10 into the previous brush if it were still set.
    m_brush = brush;
    VLBrushTipShapeForm& f = *m_form;
    const bool present = brush != nullptr;
    // This comes before ReadBrushData, which may switch the hardness pair off again for a brush
    // that has no hardness.
    for (QWidget* control : {static_cast<QWidget*>(f.m_pSizeSpn), static_cast<QWidget*>(f.m_pSizeSldr),
                             static_cast<QWidget*>(f.m_pHardnessSpn), static_cast<QWidget*>(f.m_pHardnessSldr),
                             static_cast<QWidget*>(f.m_pSpacingSpn), static_cast<QWidget*>(f.m_pSpacingSldr)})
        control->setEnabled(present);
    if (present) {
        ReadBrushData(brush);
    } else {
        f.m_pSizeSpn->setValue(16);
        f.m_pHardnessSpn->setValue(100);
        f.m_pSpacingSpn->setValue(10);
    }
    f.m_pBrushView->SelectBrush(brush);
}

// Shows the brush's values without writing them back. The spin boxes clamp and the casts drop
// fractions, so a connected write could change the brush merely by showing it: a size of 3000
// would come back as 2500.
void VLBrushTipShape::ReadBrushData(IBrush* brush)
{
    if (!brush)
        return;
    VLBrushTipShapeForm& f = *m_form;
    CutWrites();
    f.m_pSizeSpn->setValue(brush->GetSize());
    f.m_pSpacingSpn->setValue(static_cast<int>(brush->GetSpacing()));
    f.m_pOpacitySpn->setValue(brush->GetOpacity());
    f.m_pFlipXChb->setChecked(brush->GetFlipX());
    f.m_pFlipYChb->setChecked(brush->GetFlipY());
    m_roundness->SetAngle(static_cast<int>(brush->GetAngle()));
    m_roundness->SetRoundness(static_cast<int>(brush->GetRoundness(true)));
    const bool hasHardness = brush->HasHardness();
    CutHardnessWrite();
    if (hasHardness) {
        f.m_pHardnessSpn->setEnabled(true);
        f.m_pHardnessSldr->setEnabled(true);
        f.m_pHardnessSpn->setValue(static_cast<int>(brush->GetHardness()));
    } else {
        // A brush without hardness shows 100 on a disabled row. The hardness write is cut at this
        // point, so the 100 does not reach the brush.
        f.m_pHardnessSldr->setValue(100);
        f.m_pHardnessSpn->setEnabled(false);
        f.m_pHardnessSldr->setEnabled(false);
    }
    ConnectHardnessWrite();
    emit HardnessEnabled(hasHardness);
    ConnectWrites();
}

// Marks the brush in the view without reloading the widgets. A brush the controls are not editing
// is ignored.
void VLBrushTipShape::SetOnlySelection(IBrush* brush)
{
    if (brush == m_brush)
        m_form->m_pBrushView->SelectBrush(brush);
}

// This setter and the similar ones below act on the spin box, so the value is clamped, written to
// the brush and signalled like a user's edit. Setting the value already shown does nothing.
void VLBrushTipShape::SetSize(int size)
{
    m_form->m_pSizeSpn->setValue(size);
}

void VLBrushTipShape::SetHardness(int hardness)
{
    m_form->m_pHardnessSpn->setValue(hardness);
}

void VLBrushTipShape::SetSpacing(int spacing)
{
    m_form->m_pSpacingSpn->setValue(spacing);
}

void VLBrushTipShape::SetOpacity(int opacity)
{
    m_form->m_pOpacitySpn->setValue(opacity);
}

void VLBrushTipShape::SetRoundness(int roundness)
{
    m_form->m_pRoundnessSpn->setValue(roundness);
}

// Values outside -180 to 180 are clamped, not wrapped: 190 becomes 180, not -170.
void VLBrushTipShape::SetAngle(int angle)
{
    m_form->m_pAngleSpn->setValue(angle);
}

void VLBrushTipShape::SetAntialiasing(bool on)
{
    if (!m_brush)
        return;
    m_brush->SetAntialiasing(on);
    emit BrushParameterChanged(m_brush);
}

void VLBrushTipShape::SetHardnessVisibility(bool visible)
{
    m_form->m_pHardnessLbl->setVisible(visible);
    m_form->m_pHardnessSldr->setVisible(visible);
    m_form->m_pHardnessSpn->setVisible(visible);
}

void VLBrushTipShape::SetSpacingVisibility(bool visible)
{
    m_form->m_pSpacingLbl->setVisible(visible);
    m_form->m_pSpacingSpn->setVisible(visible);
    m_form->m_pSpacingSldr->setVisible(visible);
}

void VLBrushTipShape::SetOpacityVisibility(bool visible)
{
    m_form->m_pOpacityLbl->setVisible(visible);
    m_form->m_pOpacitySldr->setVisible(visible);
    m_form->m_pOpacitySpn->setVisible(visible);
}

void VLBrushTipShape::SetOpacityLabelText(const QString& text)
{
    m_form->m_pOpacityLbl->setText(text);
}

void VLBrushTipShape::NextBrush()
{
    m_form->m_pBrushView->SelectNextBrush();
}

void VLBrushTipShape::PreviousBrush()
{
    m_form->m_pBrushView->SelectPreviousBrush();
}

void VLBrushTipShape::FirstBrush()
{
    m_form->m_pBrushView->SelectFirstBrush();
}

void VLBrushTipShape::LastBrush()
{
    m_form->m_pBrushView->SelectLastBrush();
}

int VLBrushTipShape::CurrentSize() const
{
    return m_form->m_pSizeSpn->value();
}

// The step grows with the size: 9 goes to 10, 10 to 15, 100 to 110 and 500 to 600. The spin box
// stops at 2500.
void VLBrushTipShape::IncreaseBrush()
{
    const int size = CurrentSize();
    const int step = size < 10 ? 1 : size < 100 ? 5 : size < 200 ? 10 : size < 500 ? 50 : 100;
    SetSize(size + step);
}

// The limits include their upper bound, unlike in IncreaseBrush, so that a step down undoes a step
// up at a boundary: 100 goes up to 110, and 110 back to 100. From size 1 the result 0 is clamped
// to 1.
void VLBrushTipShape::ShrinkBrush()
{
    const int size = CurrentSize();
    const int step = size <= 10 ? 1 : size <= 100 ? 5 : size <= 200 ? 10 : size <= 500 ? 50 : 100;
    SetSize(size - step);
}

// The quarter is an integer division, so 10 becomes 12. Below 4 it is zero, and adding 1 instead
// keeps the size moving: 3 becomes 4.
void VLBrushTipShape::Increase25Brush()
{
    const int size = CurrentSize();
    const int grown = size + size / 4;
    SetSize(grown == size ? size + 1 : grown);
}

// Takes a quarter of the present size, so it does not undo Increase25Brush: 100 grows to 125,
// which shrinks to 94. Sizes below 4 lose 1, down to the minimum of 1.
void VLBrushTipShape::Shrink25Brush()
{
    const int size = CurrentSize();
    const int shrunk = size - size / 4;
    SetSize(shrunk == size ? size - 1 : shrunk);
}

void VLBrushTipShape::SetSliderValue(int size)
{
    m_form->m_pSizeSldr->setValue(
        VLBrushSizeConverter::ConvertBrushSizeToSliderValue(qBound(kTipMinimumSize, size, kTipMaximumSize)));
}

// Only the user's own slider moves are taken over. When the spin box moves the slider, the answer
// must not come back: 2500 sizes share 154 positions, so a typed size could jump to another one
// with the same position.
void VLBrushTipShape::SetSpinBoxValue(int position)
{
    if (m_form->m_pSizeSldr->IsUserChange())
        m_form->m_pSizeSpn->setValue(VLBrushSizeConverter::ConvertSliderValueToBrushSize(position));
}

void VLBrushTipShape::SetSpinBoxValueFromSliderPress(int step)
{
    m_form->m_pSizeSpn->setValue(m_form->m_pSizeSpn->value() + step);
}

// The On... slots write to the brush first and emit afterwards, so a listener finds the new value
// in place. Without a brush they do nothing, which SetCurrentBrush relies on when it sets
// defaults.
void VLBrushTipShape::OnSizeChanged(int value)
{
    if (!m_brush)
        return;
    m_brush->SetSize(value);
    emit BrushParameterChanged(m_brush);
}

void VLBrushTipShape::OnHardnessChanged(int value)
{
    if (!m_brush)
        return;
    m_brush->SetHardness(value);
    emit BrushParameterChanged(m_brush);
}

void VLBrushTipShape::OnSpacingChanged(int value)
{
    if (!m_brush)
        return;
    m_brush->SetSpacing(value);
    emit BrushParameterChanged(m_brush);
}

void VLBrushTipShape::OnFlipXChanged(bool on)
{
    if (!m_brush)
        return;
    m_brush->SetFlipX(on);
    emit BrushParameterChanged(m_brush);
}

void VLBrushTipShape::OnFlipYChanged(bool on)
{
    if (!m_brush)
        return;
    m_brush->SetFlipY(on);
    emit BrushParameterChanged(m_brush);
}

// Turning the round control ends up here too, because its changes pass through the spin box.
void VLBrushTipShape::OnRoundnessChanged(int value)
{
    if (!m_brush)
        return;
    m_brush->SetRoundness(value);
    emit BrushParameterChanged(m_brush);
}

void VLBrushTipShape::OnAngleChanged(int value)
{
    if (!m_brush)
        return;
    m_brush->SetAngle(value);
    emit BrushParameterChanged(m_brush);
}

void VLBrushTipShape::OnOpacityChanged(int value)
{
    if (!m_brush)
        return;
    m_brush->SetOpacity(value);
    emit BrushParameterChanged(m_brush);
}
