/*
 * Lets the user pick a second brush, the tip, from a grid, edit its settings and attach it to the
 * brush being edited. m_brush is the brush under edit and m_tip the chosen tip; m_on and m_offered
 * decide whether the tip takes effect. A change in a control reaches an On...Changed handler,
 * which writes into m_tip and announces m_brush. Code that fills the controls from a tip calls
 * DisconnectData first and ConnectData afterwards, or the handlers would take the values for user
 * edits.
 */
#include "VLDualBrush.h"

#include "BrushView.h"
#include "IBrush.h"
#include "IBrushDualBrush.h"
#include "VLBrushPageRows.h"

#include <KTCommonComboBox.h>
#include <VLBrushSizeConverter.h>
#include <VLSlider.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

// Plain handles: the widgets are created with the page as parent, so Qt destroys them and
// ~VLDualBrush frees just this struct.
struct VLDualBrushForm
{
    KTCommonComboBox* m_pBlendMode = nullptr;
    BrushView* m_pBrushView = nullptr;
    QCheckBox* m_pFlipXChb = nullptr;
    QCheckBox* m_pFlipYChb = nullptr;
    QSpinBox* m_pSizeSpn = nullptr;
    VLSlider* m_pSizeSldr = nullptr;
    QSpinBox* m_pSpacingSpn = nullptr;
    VLSlider* m_pSpacingSldr = nullptr;
    QSpinBox* m_pScatterSpn = nullptr;
    VLSlider* m_pScatterSldr = nullptr;
};

namespace {

const char kDualContext[] = "DualBrush";
const int kDualMinimumSize = 1;
const int kDualMaximumSize = 2500;

void BuildDualForm(QWidget* page, VLDualBrushForm& f)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QLatin1String(kDualContext));
    page->resize(400, 539);
    page->setWindowTitle(VLBrushTr(kDualContext, "Form"));
    auto* outer = new QGridLayout(page);
    outer->setObjectName(QStringLiteral("gridLayout_2"));

    auto* modeRow = new QHBoxLayout;
    modeRow->setObjectName(QStringLiteral("horizontalLayout"));
    modeRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Preferred, QSizePolicy::Minimum));
    auto* modeLabel = new QLabel(VLBrushTr(kDualContext, "Mode:"), page);
    modeLabel->setObjectName(QStringLiteral("label_2"));
    modeLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    modeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    modeRow->addWidget(modeLabel);
    f.m_pBlendMode = new KTCommonComboBox(page);
    f.m_pBlendMode->setObjectName(QStringLiteral("m_pBlendMode"));
    f.m_pBlendMode->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    f.m_pBlendMode->setFixedWidth(170);
    f.m_pBlendMode->setMaximumHeight(22);
    // The order is part of the data: OnBlendModeChanged passes the row number to SetBlendMode, so
    // Overlay is mode 2 and Color Burn mode 4.
    for (const char* mode :
         {"Multiply", "Darken", "Overlay", "Color Dodge", "Color Burn", "Linear Burn", "Hard Mix"})
        f.m_pBlendMode->addItem(VLBrushTr(kDualContext, mode));
    f.m_pBlendMode->setCurrentIndex(0);
    modeRow->addWidget(f.m_pBlendMode);
    modeRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Preferred, QSizePolicy::Minimum));
    outer->addLayout(modeRow, 0, 0);

    f.m_pBrushView = new BrushView(page);
    f.m_pBrushView->setObjectName(QStringLiteral("m_pBrushView"));
    f.m_pBrushView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    f.m_pBrushView->setMinimumSize(144, 100);
    f.m_pBrushView->setMaximumSize(16777215, 9999);
    f.m_pBrushView->setFrameShape(QFrame::NoFrame);
    f.m_pBrushView->setBackgroundBrush(Qt::NoBrush);
    f.m_pBrushView->setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    outer->addWidget(f.m_pBrushView, 1, 0);

    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(grid, 2, 0);
    const char* c = kDualContext;
    f.m_pFlipXChb = VLBrushGridFlip(page, grid, c, 0, "m_pFlipXChb", "Flip X", "Enable or disable horizontal brush flip");
    f.m_pFlipYChb = VLBrushGridFlip(page, grid, c, 1, "m_pFlipYChb", "Flip Y", "Enable or disable vertical brush flip");
    VLBrushGridLabel(page, grid, c, 1, "label", "Size:");
    f.m_pSizeSpn = VLBrushGridSpin(page, grid, c, 1, "m_pSizeSpn", kDualMinimumSize, kDualMaximumSize, 16,
                                   QStringLiteral(" px"), "Set the brush diameter");
    // Counts positions from 0 to 153, not pixels. The size pair therefore is not linked like the
    // two rows below but connected in the constructor through VLBrushSizeConverter.
    f.m_pSizeSldr = VLBrushGridSlider(page, grid, c, 1, "m_pSizeSldr", 0, 153, 1, "Set the brush diameter");
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    VLBrushGridLabel(page, grid, c, 2, "label_3", "Spacing:");
    f.m_pSpacingSpn = VLBrushGridSpin(page, grid, c, 2, "m_pSpacingSpn", 1, 1000, 10, QStringLiteral("%"),
                                      "Set the brush spacing");
    f.m_pSpacingSldr = VLBrushGridSlider(page, grid, c, 2, "m_pSpacingSldr", 1, 1000, 10, "Set the brush spacing");
    f.m_pSpacingSldr->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    VLBrushGridLabel(page, grid, c, 3, "label_4", "Scatter:");
    f.m_pScatterSpn = VLBrushGridSpin(page, grid, c, 3, "m_pScatterSpn", 0, 1000, 0, QStringLiteral("%"),
                                      "Set the brush scatter");
    f.m_pScatterSldr = VLBrushGridSlider(page, grid, c, 3, "m_pScatterSldr", 0, 1000, 0, "Set the brush scatter");
    VLLinkBrushRow(f.m_pScatterSpn, f.m_pScatterSldr);
    VLLinkBrushRow(f.m_pSpacingSpn, f.m_pSpacingSldr);
}

} // namespace

VLDualBrush::VLDualBrush(QWidget* parent)
    : QWidget(parent)
    , m_form(new VLDualBrushForm())
{
    VLDualBrushForm& f = *m_form;
    BuildDualForm(this, f);
    f.m_pSizeSldr->SetBrushFlag(true);
    f.m_pSizeSldr->SetKeyStepFlag(true);
    // These three connections stay in place through DisconnectData, so a size filled in by
    // ShowTipSettings still moves the slider.
    connect(f.m_pSizeSpn, qOverload<int>(&QSpinBox::valueChanged), this, &VLDualBrush::SetSliderValue);
    connect(f.m_pSizeSldr, &QSlider::valueChanged, this, &VLDualBrush::SetSpinBoxValue);
    connect(f.m_pSizeSldr, &VLSlider::KeyLeftOrRightPressed, this, &VLDualBrush::SetSpinBoxValueFromSliderPress);
    ConnectData();
}

VLDualBrush::~VLDualBrush()
{
    delete m_form;
}

BrushView* VLDualBrush::GetBrushView() const
{
    return m_form->m_pBrushView;
}

// Must alternate with DisconnectData: Qt keeps duplicate connections, so a second call in a row
// would run each handler twice per change.
void VLDualBrush::ConnectData()
{
    VLDualBrushForm& f = *m_form;
    const auto changed = qOverload<int>(&QSpinBox::valueChanged);
    connect(f.m_pSizeSpn, changed, this, &VLDualBrush::OnSizeChanged);
    connect(f.m_pSpacingSpn, changed, this, &VLDualBrush::OnSpacingChanged);
    connect(f.m_pScatterSpn, changed, this, &VLDualBrush::OnScatterChanged);
    connect(f.m_pFlipXChb, &QCheckBox::toggled, this, &VLDualBrush::OnFlipXChanged);
    connect(f.m_pFlipYChb, &QCheckBox::toggled, this, &VLDualBrush::OnFlipYChanged);
    connect(f.m_pBlendMode, qOverload<int>(&QComboBox::currentIndexChanged), this, &VLDualBrush::OnBlendModeChanged);
    connect(f.m_pBrushView, &BrushView::BrushSelect, this, &VLDualBrush::OnDualBrushPatternChanged);
}

void VLDualBrush::DisconnectData()
{
    VLDualBrushForm& f = *m_form;
    const auto changed = qOverload<int>(&QSpinBox::valueChanged);
    disconnect(f.m_pSizeSpn, changed, this, &VLDualBrush::OnSizeChanged);
    disconnect(f.m_pSpacingSpn, changed, this, &VLDualBrush::OnSpacingChanged);
    disconnect(f.m_pScatterSpn, changed, this, &VLDualBrush::OnScatterChanged);
    VLCutBrushHandlers({f.m_pFlipXChb, f.m_pFlipYChb, f.m_pBlendMode, f.m_pBrushView}, this);
}

bool VLDualBrush::AddBrush(IBrush* brush)
{
    m_form->m_pBrushView->AddBrush(brush);
    return true;
}

void VLDualBrush::Clear()
{
    m_form->m_pBrushView->Clear();
}

// A null tip, or one without IBrushDualBrush, leaves the controls as they were. Callers detach the
// handlers first; otherwise the setters would write back into the tip and announce changes.
void VLDualBrush::ShowTipSettings(IBrush* tip)
{
    auto* part = dynamic_cast<IBrushDualBrush*>(tip);
    if (!part)
        return;
    VLDualBrushForm& f = *m_form;
    f.m_pSizeSpn->setValue(part->GetSize());
    f.m_pSpacingSpn->setValue(part->GetSpacing());
    f.m_pScatterSpn->setValue(part->GetScatter());
    f.m_pFlipXChb->setChecked(part->GetFlipX());
    f.m_pFlipYChb->setChecked(part->GetFlipY());
}

// Writes the page's switch and tip into a brush and answers whether it could take them; a null
// brush fails the cast and gives false. m_tip may be null here.
bool VLDualBrush::GiveDualBrush(IBrush* brush, bool announce)
{
    auto* part = dynamic_cast<IBrushDualBrush*>(brush);
    if (!part)
        return false;
    if (m_offered) {
        part->SetEnabled(m_on);
        part->SetDualBrush(m_tip);
    } else {
        // A tool that does not offer the page cannot show or switch off a
        // dual brush: its brushes paint without one.
        part->SetEnabled(false);
    }
    if (announce)
        emit BrushParameterChanged(brush);
    return true;
}

// Takes a brush out of the grid. If it is the chosen tip, it is first unhooked from m_brush and a
// neighbour becomes the tip.
void VLDualBrush::RemoveBrush(IBrush* brush)
{
    BrushView* view = m_form->m_pBrushView;
    if (brush && brush == m_tip) {
        m_tip = nullptr;
        if (auto* part = dynamic_cast<IBrushDualBrush*>(m_brush)) {
            part->SetEnabled(false);
            part->SetDualBrush(nullptr);
        }
        DisconnectData();
        // Read while the brush is still in the view. Removing position 3 gives next 2 and takes
        // the brush at 2; removing position 0 gives next 0 but takes the one now at 1, which then
        // moves down to 0. Without a successor tip, -1 is announced.
        const int position = view->GetIndexOfBrush(brush);
        const int next = std::max(position - 1, 0);
        // The brush at `next` once the removed one is out of the grid.
        IBrush* tip = view->GetBrush(next >= position ? next + 1 : next);
        m_tip = tip;
        view->SelectBrush(tip);
        ShowTipSettings(tip);
        emit DualBrushPatternChanged(tip ? next : -1);
        ConnectData();
    }
    view->RemoveBrush(brush);
}

void VLDualBrush::SetCurrentBrush(IBrush* brush)
{
    if (brush == m_brush)
        return;
    // Stored before the controls are touched: for a null brush the defaults set below still fire
    // the handlers, and EditDualTip stops at the null m_brush instead of writing 16 and 10 into
    // the tip.
    m_brush = brush;
    VLDualBrushForm& f = *m_form;
    const bool present = brush != nullptr;
    for (QWidget* control : {static_cast<QWidget*>(f.m_pSizeSpn), static_cast<QWidget*>(f.m_pSpacingSpn),
                             static_cast<QWidget*>(f.m_pSizeSldr), static_cast<QWidget*>(f.m_pSpacingSldr),
                             static_cast<QWidget*>(f.m_pFlipXChb), static_cast<QWidget*>(f.m_pFlipYChb)})
        control->setEnabled(present);
    if (!present) {
        f.m_pSizeSpn->setValue(16);
        f.m_pSpacingSpn->setValue(10);
        f.m_pSpacingSldr->setValue(10);
        f.m_pFlipXChb->setChecked(false);
        f.m_pFlipYChb->setChecked(false);
        return;
    }
    // An offered page without a tip has nothing to give; a page that is not offered must still
    // switch the dual brush off.
    if (m_tip || !m_offered)
        GiveDualBrush(brush, true);
}

// Nothing is read: the page's state is pushed into the brush again, even if it already is the
// current one.
void VLDualBrush::ReadBrushData(IBrush* brush)
{
    if (brush && (m_tip || !m_offered))
        GiveDualBrush(brush, true);
}

// Switches the dual brush, not the widget. While the page is not offered, m_on keeps the earlier
// choice. DualBrushEnableChanged follows only if m_brush could take the state, though m_on is
// stored either way.
void VLDualBrush::SetEnabled(bool on)
{
    if (!m_offered) {
        GiveDualBrush(m_brush, true);
        return;
    }
    m_on = on;
    if (GiveDualBrush(m_brush, true))
        emit DualBrushEnableChanged(on);
}

// Sets switch and tip together, the tip by its grid index. DualBrushEnableChanged and
// DualBrushPatternChanged are not raised, just BrushParameterChanged if m_brush takes the state.
void VLDualBrush::LoadDualBrushSettings(bool on, int index)
{
    DisconnectData();
    m_on = on;
    BrushView* view = m_form->m_pBrushView;
    m_tip = view->GetBrush(index);
    view->SelectBrush(m_tip);
    ShowTipSettings(m_tip);
    GiveDualBrush(m_brush, true);
    ConnectData();
}

void VLDualBrush::SetOnlySelection(IBrush* brush)
{
    if (brush && brush == m_brush)
        m_form->m_pBrushView->SelectBrush(brush);
}

void VLDualBrush::SetOffered(bool offered)
{
    setEnabled(offered);
    if (offered == m_offered)
        return;
    // Has to change before GiveDualBrush, which branches on it. Offering the page again leaves the
    // brush alone until GiveDualBrush next runs; m_on and m_tip are kept for that.
    m_offered = offered;
    if (!offered)
        GiveDualBrush(m_brush, true);
}

void VLDualBrush::SetSliderValue(int size)
{
    m_form->m_pSizeSldr->setValue(
        VLBrushSizeConverter::ConvertBrushSizeToSliderValue(qBound(kDualMinimumSize, size, kDualMaximumSize)));
}

void VLDualBrush::SetSpinBoxValue(int position)
{
    // Setting the slider from the spin box raises valueChanged too. Its 154 positions cannot tell
    // 2500 sizes apart, so converting such a position back could replace a typed size by a
    // neighbouring one.
    if (m_form->m_pSizeSldr->IsUserChange())
        m_form->m_pSizeSpn->setValue(VLBrushSizeConverter::ConvertSliderValueToBrushSize(position));
}

// Adds the step to the size itself, not to the slider position; QSpinBox clamps the sum to its
// range.
void VLDualBrush::SetSpinBoxValueFromSliderPress(int step)
{
    m_form->m_pSizeSpn->setValue(m_form->m_pSizeSpn->value() + step);
}

namespace {

// The value goes into the tip, while the signal names the brush that uses it. With no brush or no
// usable tip, nothing is written or announced.
template <class Setter> void EditDualTip(IBrush* brush, IBrush* tip, Setter setter, VLDualBrush* page)
{
    if (!brush)
        return;
    if (auto* part = dynamic_cast<IBrushDualBrush*>(tip)) {
        setter(part);
        emit page->BrushParameterChanged(brush);
    }
}

} // namespace

void VLDualBrush::OnSizeChanged(int value)
{
    EditDualTip(m_brush, m_tip, [value](IBrushDualBrush* part) { part->SetSize(value); }, this);
}

void VLDualBrush::OnSpacingChanged(int value)
{
    EditDualTip(m_brush, m_tip, [value](IBrushDualBrush* part) { part->SetSpacing(value); }, this);
}

void VLDualBrush::OnScatterChanged(int value)
{
    EditDualTip(m_brush, m_tip, [value](IBrushDualBrush* part) { part->SetScatter(value); }, this);
}

void VLDualBrush::OnFlipXChanged(bool on)
{
    EditDualTip(m_brush, m_tip, [on](IBrushDualBrush* part) { part->SetFlipX(on); }, this);
}

void VLDualBrush::OnFlipYChanged(bool on)
{
    EditDualTip(m_brush, m_tip, [on](IBrushDualBrush* part) { part->SetFlipY(on); }, this);
}

// Compares before writing, unlike the handlers above: picking the mode the tip already has raises
// no signal.
void VLDualBrush::OnBlendModeChanged(int index)
{
    auto* part = dynamic_cast<IBrushDualBrush*>(m_tip);
    if (m_brush && part && index != part->GetBlendMode()) {
        part->SetBlendMode(index);
        emit BrushParameterChanged(m_brush);
    }
}

// Handles a pick in the grid. m_tip is replaced before GiveDualBrush reads it; the index is
// announced even if m_brush cannot take a dual brush.
void VLDualBrush::OnDualBrushPatternChanged(IBrush* tip)
{
    DisconnectData();
    m_tip = tip;
    ShowTipSettings(tip);
    if (dynamic_cast<IBrushDualBrush*>(m_brush))
        GiveDualBrush(m_brush, true);
    emit DualBrushPatternChanged(m_form->m_pBrushView->GetIndexOfBrush(tip));
    ConnectData();
}
