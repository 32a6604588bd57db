/*
 * Runs the brush settings panel: it shows the current brush in its controls, writes the user's
 * edits back to that brush and announces them. A selection, from the brush view or by a call, goes
 * through SetCurrentBrush, which enables the controls, fills them and informs listeners. An edit
 * goes the other way: a control's signal reaches a handler, which changes the brush where it has a
 * setter for the value and then calls Announce. Both directions share the private object's brush
 * pointer and reading counter. Filling the controls raises the counter, so the handlers find
 * Editing() false and leave the brush alone. A null brush means that nothing is selected.
 */
#include "KTBrushSettings.h"

#include "BrushPreview.h"
#include "BrushRoundnessControl.h"
#include "BrushView.h"
#include "IBrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushShapeDynamics.h"
#include "private/VLBrushPageRows.h"

#include <KTCommonComboBox.h>
#include <KTTitleBar.h>
#include <VLBrushSizeConverter.h>
#include <VLFileDialog.h>
#include <VLSlider.h>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>

namespace {

// Translation context for every text looked up through SinglePageTr; the value rows receive the
// same one.
const char* const kSinglePageContext = "KTBrushSettings";

// One switchable group: its box and the controls inside.
struct DynamicsGroup
{
    QGroupBox* box = nullptr;
    QSpinBox* value = nullptr;
    // Null in the groups that MakeGroup returns; Build adds it to the size dynamics alone, so
    // ResetGroup tests it before use.
    QSpinBox* second = nullptr; // the minimum size of the size dynamics
    KTCommonComboBox* control = nullptr;
};

} // namespace

// Holds the controls and the state behind KTBrushSettings. The widgets belong to their Qt parents,
// and the brush is borrowed: nothing here deletes it.
class KTBrushSettingsPrivate
{
public:
    explicit KTBrushSettingsPrivate(KTBrushSettings* owner)
        : q(owner)
    {
    }

    KTBrushSettings* q;
    BrushView* view = nullptr;
    QPushButton* newButton = nullptr;
    QPushButton* importButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* deleteButton = nullptr;
    VLBrushValueRow size{};
    VLBrushValueRow hardness{};
    VLBrushValueRow spacing{};
    VLBrushValueRow opacity{};
    // Set to the label of the hardness row, so that PropertyHardness can hide it along with the
    // spin box and the slider.
    QWidget* hardnessRow = nullptr; // the row's third widget: its line
    QSpinBox* angle = nullptr;
    QSpinBox* roundness = nullptr;
    BrushRoundnessControl* ellipse = nullptr;
    QCheckBox* useRoundness = nullptr;
    KTCommonComboBox* roundnessControl = nullptr;
    QCheckBox* flipX = nullptr;
    QCheckBox* flipY = nullptr;
    DynamicsGroup sizeDynamics;
    DynamicsGroup sizeJitter;
    DynamicsGroup colorDynamics;
    DynamicsGroup airbrush;
    DynamicsGroup opacityJitter;
    QWidget* stepsSecond = nullptr;
    QTabWidget* pages = nullptr;
    BrushPreview* preview = nullptr;
    // The brush that edits go to, null while none is selected. SetCurrentBrush is the one place
    // that changes it.
    IBrush* brush = nullptr;
    QMenu* importMenu = nullptr;
    QAction* fromDocument = nullptr;
    QAction* fromClipboard = nullptr;
    QAction* fromFile = nullptr;
    // Which properties the host has left on. A group that is switched off is skipped when a brush
    // is read.
    QMap<KTBrushSettings::DynamicProperty, bool> switches;
    // While controls are filled from a brush (or reset), the edit handlers
    // do not run: reading a brush never writes it.
    int reading = 0;

    void Build(QWidget* form);
    DynamicsGroup MakeGroup(QBoxLayout* column, QWidget* form, const char* title, const char* valueText, int minimum,
                            int maximum);
    // A property without an entry counts as on, which covers opacity and hardness until
    // EnableDynamicProperty stores a value for them.
    bool SwitchedOn(KTBrushSettings::DynamicProperty p) const { return switches.value(p, true); }
    // The test that edit handlers make before they touch the brush: there must be one, and no
    // ReadScope may be open.
    bool Editing() const { return brush && reading == 0; }
    void ReadBrush(IBrush* b);
    void ReadShapeDynamics(IBrush* b);
    void ReadColorDynamics(IBrush* b);
    void ResetGroup(DynamicsGroup& group, int value);
    // Closes an edit. Directly connected listeners run before the preview is refreshed, so the
    // preview also shows what they change in the brush. It must run after the setter, or both
    // would see the old value.
    void Announce()
    {
        emit q->BrushParameterChanged(brush);
        q->UpdateBrushPreview(brush);
    }
};

namespace {

// Raises the reading counter for the length of a block and lowers it on each way out. It is a
// counter and not a flag because scopes nest: ReadBrush opens one and ResetGroup opens another
// inside it, so the depth goes 1, 2, 1, 0 and handlers stay quiet until the outer scope ends.
struct ReadScope
{
    explicit ReadScope(int& depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~ReadScope() { --m_depth; }
    int& m_depth;
};

QString SinglePageTr(const char* text)
{
    return VLBrushTr(kSinglePageContext, text);
}

} // namespace

// Builds a checkable box with a value on grid row 0 and a control list on row 1; row 2 stays free
// for extra controls. The box starts unchecked, and Qt keeps the children of an unchecked group
// box disabled.
DynamicsGroup KTBrushSettingsPrivate::MakeGroup(QBoxLayout* column, QWidget* form, const char* title,
                                                const char* valueText, int minimum, int maximum)
{
    DynamicsGroup group;
    group.box = new QGroupBox(SinglePageTr(title), form);
    group.box->setCheckable(true);
    group.box->setChecked(false);
    auto* grid = new QGridLayout(group.box);
    grid->addWidget(new QLabel(SinglePageTr(valueText), group.box), 0, 0);
    group.value = new QSpinBox(group.box);
    // A new spin box holds 0, so a range that starts at 1 moves the value to 1.
    group.value->setRange(minimum, maximum);
    grid->addWidget(group.value, 0, 1);
    grid->addWidget(new QLabel(SinglePageTr("Control:"), group.box), 1, 0);
    group.control = new KTCommonComboBox(group.box);
    // The order matters: index 0 has to be "Off", since ResetGroup selects index 0 and the size
    // dynamics handlers allow steps only at that index.
    for (const char* entry : {"Off", "Pen Pressure", "Pen Tilt"})
        group.control->addItem(SinglePageTr(entry));
    grid->addWidget(group.control, 1, 1);
    column->addWidget(group.box);
    return group;
}

// Creates all controls but connects none of them to the brush. The constructor does that
// afterwards, so values set in here reach no edit handler.
void KTBrushSettingsPrivate::Build(QWidget* form)
{
    form->setObjectName(QStringLiteral("KTBrushSettings"));
    auto* outer = new QVBoxLayout(form);
    view = new BrushView(form);
    view->setMinimumHeight(110);
    outer->addWidget(view);
    auto* buttons = new QHBoxLayout;
    newButton = new QPushButton(SinglePageTr("New"), form);
    importButton = new QPushButton(SinglePageTr("Import"), form);
    saveButton = new QPushButton(SinglePageTr("Save"), form);
    deleteButton = new QPushButton(SinglePageTr("Delete"), form);
    for (QPushButton* button : {newButton, importButton, saveButton, deleteButton})
        buttons->addWidget(button);
    outer->addLayout(buttons);

    pages = new QTabWidget(form);
    outer->addWidget(pages);
    auto* tip = new QWidget(pages);
    auto* tipColumn = new QVBoxLayout(tip);
    size = VLAddBrushValueRow(tipColumn, tip, kSinglePageContext,
                              {"Size:", "m_pSizeSpn", "m_pSizeSldr", 1, 2500, " px", "Set the brush size"});
    // The row's direct link passes the same number both ways, which fits the other rows but not
    // this one: sizes run from 1 to 2500 while the slider has positions 0 to 153. The constructor
    // connects SetSliderValue and SetSpinBoxValue instead, which convert between the two scales.
    QObject::disconnect(size.spin, qOverload<int>(&QSpinBox::valueChanged), size.slider, &VLSlider::setValue);
    QObject::disconnect(size.slider, &QSlider::valueChanged, size.spin, &QSpinBox::setValue);
    size.slider->setRange(0, 153);
    hardness = VLAddBrushValueRow(tipColumn, tip, kSinglePageContext,
                                  {"Hardness:", "m_pHardnessSpn", "m_pHardnessSldr", 0, 100, "%", "Set the brush hardness"});
    hardnessRow = hardness.label;
    spacing = VLAddBrushValueRow(tipColumn, tip, kSinglePageContext,
                                 {"Spacing:", "m_pSpacingSpn", "m_pSpacingSldr", 1, 1000, "%", "Set the brush spacing"});
    opacity = VLAddBrushValueRow(tipColumn, tip, kSinglePageContext,
                                 {"Opacity:", "m_pOpacitySpn", "m_pOpacitySldr", 1, 100, "%", "Set the brush opacity"});
    auto* shape = new QHBoxLayout;
    ellipse = new BrushRoundnessControl(tip);
    ellipse->setFixedSize(90, 90);
    shape->addWidget(ellipse);
    auto* values = new QGridLayout;
    angle = new QSpinBox(tip);
    angle->setObjectName(QStringLiteral("m_pAngleSpn"));
    angle->setRange(-180, 180);
    angle->setSuffix(QStringLiteral("º"));
    roundness = new QSpinBox(tip);
    roundness->setObjectName(QStringLiteral("m_pRoundnessSpn"));
    roundness->setRange(0, 100);
    // Set here, before the ellipse is connected, which is why the constructor hands angle and
    // roundness to the ellipse itself.
    roundness->setValue(100);
    roundness->setSuffix(QStringLiteral("%"));
    values->addWidget(new QLabel(SinglePageTr("Angle:"), tip), 0, 0);
    values->addWidget(angle, 0, 1);
    values->addWidget(new QLabel(SinglePageTr("Roundness:"), tip), 1, 0);
    values->addWidget(roundness, 1, 1);
    useRoundness = new QCheckBox(SinglePageTr("Roundness control"), tip);
    roundnessControl = new KTCommonComboBox(tip);
    for (const char* entry : {"Off", "Pen Pressure", "Pen Tilt"})
        roundnessControl->addItem(SinglePageTr(entry));
    values->addWidget(useRoundness, 2, 0);
    values->addWidget(roundnessControl, 2, 1);
    flipX = new QCheckBox(SinglePageTr("Flip X"), tip);
    flipY = new QCheckBox(SinglePageTr("Flip Y"), tip);
    values->addWidget(flipX, 3, 0);
    values->addWidget(flipY, 3, 1);
    shape->addLayout(values);
    tipColumn->addLayout(shape);
    tipColumn->addStretch();
    pages->addTab(tip, SinglePageTr("Brush Tip"));

    auto* dynamics = new QWidget(pages);
    auto* column = new QVBoxLayout(dynamics);
    sizeDynamics = MakeGroup(column, dynamics, "Size Dynamics", "Steps:", 1, 9999);
    sizeDynamics.second = new QSpinBox(sizeDynamics.box);
    sizeDynamics.second->setRange(0, 100);
    sizeDynamics.second->setSuffix(QStringLiteral("%"));
    // The cast relies on MakeGroup giving each box a QGridLayout, and the additions on rows 0 and
    // 1 being the ones it fills.
    auto* sizeGrid = static_cast<QGridLayout*>(sizeDynamics.box->layout());
    sizeGrid->addWidget(new QLabel(SinglePageTr("Minimum size:"), sizeDynamics.box), 2, 0);
    sizeGrid->addWidget(sizeDynamics.second, 2, 1);
    // Shares grid row 0 with the steps spin box, and both are enabled or disabled together.
    stepsSecond = new VLSlider(Qt::Horizontal, sizeDynamics.box);
    sizeGrid->addWidget(stepsSecond, 0, 2);
    sizeJitter = MakeGroup(column, dynamics, "Size Jitter", "Jitter:", 0, 100);
    colorDynamics = MakeGroup(column, dynamics, "Color Dynamics", "Color steps:", 1, 9999);
    airbrush = MakeGroup(column, dynamics, "Airbrush", "Intensity:", 0, 100);
    opacityJitter = MakeGroup(column, dynamics, "Opacity Jitter", "Jitter:", 0, 100);
    column->addStretch();
    pages->addTab(dynamics, SinglePageTr("Dynamics"));

    preview = new BrushPreview(form);
    preview->setMinimumHeight(70);
    outer->addWidget(preview);
}

KTBrushSettings::KTBrushSettings(QWidget* parent)
    : KTWidget(parent, Qt::Tool, false)
    , d(new KTBrushSettingsPrivate(this))
{
    // Has to come first: everything below uses the widgets that Build creates.
    d->Build(Content());
    // One width for every label.
    const QList<QLabel*> labels = Content()->findChildren<QLabel*>();
    int widest = 0;
    // Each label is sized to its text to find the widest, and then all get that width as minimum
    // and maximum. With labels of 40, 75 and 60 pixels all three become 75. This happens once, so
    // a text set later through SetOpacityLabelText keeps this width.
    for (QLabel* label : labels) {
        label->adjustSize();
        widest = std::max(widest, label->width());
    }
    for (QLabel* label : labels) {
        label->setMinimumWidth(widest);
        label->setMaximumWidth(widest);
    }
    // No brush is selected yet; SetCurrentBrush turns the button on and off from here on.
    d->deleteButton->setEnabled(false);
    if (KTTitleBar* bar = TitleBar())
        bar->hide();
    IgnoreResize(true);
    IgnoreTitleMove(true);

    d->importMenu = new QMenu(this);
    d->fromDocument = d->importMenu->addAction(SinglePageTr("Import from document"));
    d->fromClipboard = d->importMenu->addAction(SinglePageTr("Import from clipboard"));
    d->fromFile = d->importMenu->addAction(SinglePageTr("Import from file"));
    connect(d->fromDocument, &QAction::triggered, this, &KTBrushSettings::ImportFromDocument);
    connect(d->fromClipboard, &QAction::triggered, this, &KTBrushSettings::ImportFromClipboard);
    connect(d->fromFile, &QAction::triggered, this, &KTBrushSettings::OnImportFromFile);

    d->size.slider->SetBrushFlag(true);
    connect(d->view, &BrushView::BrushSelect, this, &KTBrushSettings::SetCurrentBrush);
    connect(d->newButton, &QPushButton::clicked, this, &KTBrushSettings::OnNewBrush);
    connect(d->importButton, &QPushButton::clicked, this, &KTBrushSettings::OnImport);
    connect(d->saveButton, &QPushButton::clicked, this, &KTBrushSettings::SavePreset);
    connect(d->deleteButton, &QPushButton::clicked, this, &KTBrushSettings::DeletePreset);
    // valueChanged and currentIndexChanged may be overloaded in Qt 5, so the int versions are
    // picked by name.
    const auto spinChanged = qOverload<int>(&QSpinBox::valueChanged);
    const auto comboChanged = qOverload<int>(&QComboBox::currentIndexChanged);
    // Qt calls slots in the order they were connected: the brush is changed first, then the slider
    // follows, and SizeChanged is passed on last. A listener of SizeChanged therefore finds the
    // brush already updated.
    connect(d->size.spin, spinChanged, this, &KTBrushSettings::OnSizeChanged);
    connect(d->size.spin, spinChanged, this, &KTBrushSettings::SetSliderValue);
    connect(d->size.spin, spinChanged, this, &KTBrushSettings::SizeChanged);
    connect(d->size.slider, &QSlider::valueChanged, this, &KTBrushSettings::SetSpinBoxValue);
    connect(d->size.slider, &VLSlider::KeyLeftOrRightPressed, this, &KTBrushSettings::SetSpinBoxValueFromSliderPress);
    connect(d->hardness.spin, spinChanged, this, &KTBrushSettings::OnHardnessChanged);
    // This relay, like those for size, spacing and opacity, does not ask Editing(). It also fires
    // while a brush is being read, so a listener cannot take it as proof of a user's edit.
    connect(d->hardness.spin, spinChanged, this, &KTBrushSettings::HardnessChanged);
    connect(d->spacing.spin, spinChanged, this, &KTBrushSettings::OnSpacingChanged);
    connect(d->spacing.spin, spinChanged, this, &KTBrushSettings::SpacingChanged);
    // Opacity is only passed on; no handler here writes it to the brush, and ReadBrush does not
    // fill it.
    connect(d->opacity.spin, spinChanged, this, &KTBrushSettings::OpacityChanged);
    connect(d->angle, spinChanged, this, &KTBrushSettings::OnAngleChanged);
    connect(d->roundness, spinChanged, this, &KTBrushSettings::OnRoundnessChanged);
    // Spin boxes and ellipse drive each other in both directions. The loop ends because QSpinBox
    // emits valueChanged only when its value really changes.
    connect(d->ellipse, &BrushRoundnessControl::AngleChanged, d->angle, &QSpinBox::setValue);
    connect(d->ellipse, &BrushRoundnessControl::RoundnessChanged, d->roundness, &QSpinBox::setValue);
    connect(d->angle, spinChanged, d->ellipse, &BrushRoundnessControl::SetAngle);
    connect(d->roundness, spinChanged, d->ellipse, &BrushRoundnessControl::SetRoundness);
    connect(d->useRoundness, &QCheckBox::toggled, this, &KTBrushSettings::OnUseRoundness);
    connect(d->roundnessControl, comboChanged, this, &KTBrushSettings::OnControlRoundnessChanged);
    connect(d->flipX, &QCheckBox::toggled, this, &KTBrushSettings::OnFlipXChanged);
    connect(d->flipY, &QCheckBox::toggled, this, &KTBrushSettings::OnFlipYChanged);
    connect(d->sizeDynamics.box, &QGroupBox::toggled, this, &KTBrushSettings::OnUseSizeDynamics);
    connect(d->sizeDynamics.value, spinChanged, this, &KTBrushSettings::OnSizeDynamicsStepsChanged);
    connect(d->sizeDynamics.second, spinChanged, this, &KTBrushSettings::OnSizeDynamicsMinSizeChanged);
    connect(d->sizeDynamics.control, comboChanged, this, &KTBrushSettings::OnControlSizeDynamicsChanged);
    connect(d->sizeJitter.box, &QGroupBox::toggled, this, &KTBrushSettings::OnUseSizeJitter);
    connect(d->sizeJitter.value, spinChanged, this, &KTBrushSettings::OnSizeJitterChanged);
    connect(d->sizeJitter.control, comboChanged, this, &KTBrushSettings::OnControlSizeJitterChanged);
    connect(d->colorDynamics.box, &QGroupBox::toggled, this, &KTBrushSettings::OnUseColorDynamics);
    connect(d->colorDynamics.value, spinChanged, this, &KTBrushSettings::OnColorDynamicsStepsChanged);
    connect(d->colorDynamics.control, comboChanged, this, &KTBrushSettings::OnControlColorDynamicsChanged);
    connect(d->airbrush.box, &QGroupBox::toggled, this, &KTBrushSettings::OnUseAirbrush);
    connect(d->airbrush.value, spinChanged, this, &KTBrushSettings::OnAirbrushIntesityChanged);
    connect(d->airbrush.control, comboChanged, this, &KTBrushSettings::OnControlAirbrushChanged);
    connect(d->opacityJitter.box, &QGroupBox::toggled, this, &KTBrushSettings::OnUseOpacityJitter);
    connect(d->opacityJitter.value, spinChanged, this, &KTBrushSettings::OnOpacityJitterChanged);
    connect(d->opacityJitter.control, comboChanged, this, &KTBrushSettings::OnControlOpacityJitterChanged);

    // The connections above carry later changes only, so the ellipse needs the starting values
    // once: angle 0 and roundness 100.
    d->ellipse->SetAngle(d->angle->value());
    d->ellipse->SetRoundness(d->roundness->value());
    for (DynamicProperty p : {PropertySizeDynamics, PropertyColorDynamics, PropertyAirbrush, PropertyOpacityJitter,
                              PropertySizeJitter})
        d->switches.insert(p, true);
    if (QClipboard* clipboard = QApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &KTBrushSettings::OnClipboardDataChanged);
    d->pages->setObjectName(QStringLiteral("QTabWidgetNoFrame"));
    {
        // These are the values shown without a brush; SetCurrentBrush puts size, hardness and
        // spacing back to the same numbers when the selection is cleared.
        ReadScope scope(d->reading);
        d->size.spin->setValue(16);
        d->hardness.spin->setValue(100);
        d->spacing.spin->setValue(10);
        d->opacity.spin->setValue(100);
    }
    // Controls that make sense only with a brush start disabled. Opacity is left out, as it does
    // not depend on the selection.
    for (QWidget* w : {static_cast<QWidget*>(d->size.spin), static_cast<QWidget*>(d->size.slider),
                                             static_cast<QWidget*>(d->hardness.spin),
                                             static_cast<QWidget*>(d->hardness.slider),
                                             static_cast<QWidget*>(d->spacing.spin),
                                             static_cast<QWidget*>(d->spacing.slider)})
        w->setEnabled(false);
    // The two jitter groups are not in this list and stay enabled without a brush.
    for (DynamicsGroup* group : {&d->sizeDynamics, &d->colorDynamics, &d->airbrush})
        group->box->setEnabled(false);
}

KTBrushSettings::~KTBrushSettings()
{
    // Frees the private object alone; the controls go with their Qt parents.
    delete d;
}

// The result is always true. Adding, removing and clearing brushes all turn the Save button on.
bool KTBrushSettings::AddBrush(IBrush* brush)
{
    d->view->AddBrush(brush);
    EnableSave(true);
    return true;
}

void KTBrushSettings::Clear()
{
    d->view->Clear();
    EnableSave(true);
}

void KTBrushSettings::RemoveBrush(IBrush* brush)
{
    // The current brush is deselected before the view drops it, so listeners are told and the
    // controls are reset while the pointer is still held by the view. The null test keeps a call
    // with null from counting as a match when nothing is selected.
    if (brush && brush == d->brush)
        SetCurrentBrush(nullptr);
    d->view->RemoveBrush(brush);
    EnableSave(true);
}

IBrush* KTBrushSettings::GetCurrentBrush() const
{
    return d->brush;
}

// Fills the controls from a brush under a ReadScope and does nothing for null. The caller may pass
// a brush that is not current yet, so it uses its parameter and not the brush field.
void KTBrushSettingsPrivate::ReadBrush(IBrush* b)
{
    if (!b)
        return;
    ReadScope scope(reading);
    size.spin->setValue(b->GetSize());
    // Fractions are cut for display: a spacing of 12.7 shows as 12. The open scope keeps the brush
    // at 12.7, because otherwise the spin box's signal would write 12 back.
    spacing.spin->setValue(int(b->GetSpacing()));
    flipX->setChecked(b->GetFlipX());
    flipY->setChecked(b->GetFlipY());
    // The ellipse is set directly as well as through the spin boxes, which stay silent when their
    // number does not change.
    ellipse->SetAngle(int(b->GetAngle()));
    ellipse->SetRoundness(int(b->GetRoundness(false)));
    angle->setValue(int(b->GetAngle()));
    roundness->setValue(int(b->GetRoundness(false)));
    // A brush without hardness shows 100 in disabled controls, and a later brush that has it
    // enables them again.
    if (b->HasHardness()) {
        hardness.spin->setEnabled(true);
        hardness.slider->setEnabled(true);
        hardness.spin->setValue(int(b->GetHardness()));
    } else {
        hardness.slider->setValue(100);
        hardness.spin->setEnabled(false);
        hardness.slider->setEnabled(false);
    }
    // Airbrush and the two jitters are not read from the brush. They return to their defaults at
    // each read, 100 for the airbrush and 0 for the jitters, unless the property is switched off.
    if (SwitchedOn(KTBrushSettings::PropertyAirbrush))
        ResetGroup(airbrush, 100);
    if (SwitchedOn(KTBrushSettings::PropertyOpacityJitter))
        ResetGroup(opacityJitter, 0);
    if (SwitchedOn(KTBrushSettings::PropertySizeJitter))
        ResetGroup(sizeJitter, 0);
}

// Puts the numbers and the control list back to a default but leaves the box's check mark alone.
// It opens its own scope because it is also called from places that have none.
void KTBrushSettingsPrivate::ResetGroup(DynamicsGroup& group, int value)
{
    ReadScope scope(reading);
    group.value->setValue(value);
    if (group.second)
        group.second->setValue(value);
    // Index 0 is "Off".
    group.control->setCurrentIndex(0);
}

void KTBrushSettingsPrivate::ReadShapeDynamics(IBrush* b)
{
    // Shape dynamics is an optional interface of a brush. The cast gives null for a null brush or
    // one without it, and the box then stays as it is. Only the on or off state is read.
    if (auto* shape = dynamic_cast<IBrushShapeDynamics*>(b)) {
        ReadScope scope(reading);
        sizeDynamics.box->setChecked(shape->IsEnabled());
    }
}

void KTBrushSettingsPrivate::ReadColorDynamics(IBrush* b)
{
    if (auto* colour = dynamic_cast<IBrushColorDynamics*>(b)) {
        ReadScope scope(reading);
        colorDynamics.box->setChecked(colour->IsEnabled());
    }
}

// Makes a brush current, or none for null. It enables the controls, fills them, refreshes the
// preview, stores the pointer and only then tells listeners and the view. Choosing the current
// brush again returns true without rereading it; BrushParamsChanged is the call for a brush whose
// values have changed.
bool KTBrushSettings::SetCurrentBrush(IBrush* brush)
{
    d->deleteButton->setEnabled(brush != nullptr);
    if (brush == d->brush)
        return true;
    const QList<QWidget*> tip = {d->size.spin, d->size.slider, d->hardness.spin, d->hardness.slider, d->spacing.spin,
                                 d->spacing.slider};
    if (brush) {
        for (QWidget* w : tip)
            w->setEnabled(true);
        if (d->SwitchedOn(PropertyAirbrush) && !d->airbrush.box->isEnabled())
            d->airbrush.box->setEnabled(true);
        // The brush field still holds the previous brush here. The scope inside ReadBrush keeps
        // the handlers from writing the new brush's numbers into the old one.
        d->ReadBrush(brush);
        const bool hasShape = dynamic_cast<IBrushShapeDynamics*>(brush) != nullptr;
        if (d->SwitchedOn(PropertySizeDynamics)) {
            // The group can be used only if the brush offers the interface; otherwise it is
            // disabled and shows 100 with the control at "Off". A group that is switched off is
            // not touched at all.
            d->sizeDynamics.box->setEnabled(hasShape);
            if (hasShape)
                d->ReadShapeDynamics(brush);
            else
                d->ResetGroup(d->sizeDynamics, 100);
        }
        const bool hasColour = dynamic_cast<IBrushColorDynamics*>(brush) != nullptr;
        if (d->SwitchedOn(PropertyColorDynamics)) {
            d->colorDynamics.box->setEnabled(hasColour);
            if (hasColour)
                d->ReadColorDynamics(brush);
            else
                d->ResetGroup(d->colorDynamics, 100);
        }
    } else {
        // Groups that are already disabled are skipped, so their values are not reset a second
        // time.
        if (d->sizeDynamics.box->isEnabled()) {
            d->sizeDynamics.box->setEnabled(false);
            d->ResetGroup(d->sizeDynamics, 100);
        }
        if (d->colorDynamics.box->isEnabled()) {
            d->colorDynamics.box->setEnabled(false);
            d->ResetGroup(d->colorDynamics, 100);
        }
        if (d->airbrush.box->isEnabled()) {
            d->airbrush.box->setEnabled(false);
            d->ResetGroup(d->airbrush, 100);
        }
        {
            // The old brush is still in the brush field, so without this scope clearing the
            // selection would write size 16, hardness 100 and spacing 10 into it.
            ReadScope scope(d->reading);
            d->size.spin->setValue(16);
            d->hardness.spin->setValue(100);
            d->spacing.spin->setValue(10);
        }
        for (QWidget* w : tip)
            w->setEnabled(false);
    }
    UpdateBrushPreview(brush);
    // Stored before the signal and before SelectBrush. BrushSelect is connected to this method, so
    // if the view answers with that signal, the repeated call ends at the comparison at the top.
    d->brush = brush;
    emit CurrentBrushChanged(brush);
    return d->view->SelectBrush(brush);
}

// For brushes changed elsewhere: the controls and the preview are refreshed, other brushes are
// ignored. Neither Announce nor CurrentBrushChanged is used, so the caller does not get its own
// change echoed back.
void KTBrushSettings::BrushParamsChanged(IBrush* brush)
{
    if (!brush || brush != d->brush)
        return;
    d->ReadBrush(brush);
    if (d->SwitchedOn(PropertySizeDynamics))
        d->ReadShapeDynamics(brush);
    if (d->SwitchedOn(PropertyColorDynamics))
        d->ReadColorDynamics(brush);
    UpdateBrushPreview(brush);
}

// Lets the host switch parts of the panel on or off. The result is false for a dynamics group that
// is switched on while the current brush lacks its interface or no brush is selected, and for a
// value outside the switch. The switch is stored even then, so the next fitting brush can enable
// the group.
bool KTBrushSettings::EnableDynamicProperty(DynamicProperty property, bool on)
{
    auto toggleGroup = [this, on](DynamicsGroup& group, int reset) {
        if (group.box->isEnabled() == on && group.box->isVisible() == on)
            return;
        group.box->setEnabled(on);
        group.box->setVisible(on);
        if (!on)
            d->ResetGroup(group, reset);
    };
    switch (property) {
    case PropertySizeDynamics:
    case PropertyColorDynamics: {
        d->switches.insert(property, on);
        const bool size = property == PropertySizeDynamics;
        DynamicsGroup& group = size ? d->sizeDynamics : d->colorDynamics;
        toggleGroup(group, 100);
        if (on) {
            // With no brush selected the cast of a null pointer gives null, so this case is
            // treated like a brush without the interface.
            const bool has = size ? dynamic_cast<IBrushShapeDynamics*>(d->brush) != nullptr
                                  : dynamic_cast<IBrushColorDynamics*>(d->brush) != nullptr;
            if (!has) {
                // Undoes the enabling done just above but leaves the group visible, so the user
                // sees it greyed out.
                group.box->setEnabled(false);
                return false;
            }
            if (size)
                d->ReadShapeDynamics(d->brush);
            else
                d->ReadColorDynamics(d->brush);
        }
        return true;
    }
    case PropertyAirbrush:
    case PropertyOpacityJitter:
    case PropertySizeJitter: {
        d->switches.insert(property, on);
        DynamicsGroup& group = property == PropertyAirbrush ? d->airbrush
                               : property == PropertyOpacityJitter ? d->opacityJitter
                                                                   : d->sizeJitter;
        toggleGroup(group, property == PropertyAirbrush ? 100 : 0);
        // ReadBrush ignores null, so no test is needed here. It rereads the whole brush and puts
        // the switched-on jitter and airbrush groups back to their defaults.
        if (on)
            d->ReadBrush(d->brush);
        return true;
    }
    // Opacity and hardness are plain rows, so they are shown or hidden as a whole, with no values
    // reset.
    case PropertyOpacity:
        d->switches.insert(property, on);
        for (QWidget* w : {static_cast<QWidget*>(d->opacity.spin), static_cast<QWidget*>(d->opacity.slider),
                           static_cast<QWidget*>(d->opacity.label)})
            w->setVisible(on);
        return true;
    case PropertyHardness:
        d->switches.insert(property, on);
        for (QWidget* w : {static_cast<QWidget*>(d->hardness.spin), static_cast<QWidget*>(d->hardness.slider),
                           d->hardnessRow})
            w->setVisible(on);
        return true;
    }
    return false;
}

void KTBrushSettings::SetOpacityLabelText(const QString& text)
{
    d->opacity.label->setText(text);
}

// Moves the spin box, whose signal passes the value on as OpacityChanged; the brush is not
// written.
void KTBrushSettings::SetOpacity(int opacity) { d->opacity.spin->setValue(opacity); }
// Goes through the spin box, so it acts like an edit by the user: the value is limited to the
// range, 9000 becoming 2500, and the current brush is changed and announced. If the number is
// already shown, nothing happens. SetSpacing and SetHardness work the same way with their own
// ranges.
void KTBrushSettings::SetSize(int size) { d->size.spin->setValue(size); }
void KTBrushSettings::SetSpacing(int spacing) { d->spacing.spin->setValue(spacing); }
void KTBrushSettings::SetHardness(int hardness) { d->hardness.spin->setValue(hardness); }

// Antialiasing has no control in this panel, so the brush is written directly, under the same
// condition as the edit handlers.
void KTBrushSettings::SetAntialiasing(bool on)
{
    if (!d->Editing())
        return;
    d->brush->SetAntialiasing(on);
    d->Announce();
}

void KTBrushSettings::EnableSave(bool on) { d->saveButton->setEnabled(on); }
void KTBrushSettings::EnableImportFromDocument(bool on) { d->fromDocument->setEnabled(on); }
void KTBrushSettings::EnableImportFromClipboard(bool on) { d->fromClipboard->setEnabled(on); }
void KTBrushSettings::EnableImportFromFile(bool on) { d->fromFile->setEnabled(on); }

// The step grows with the size: 8 goes to 9, 95 to 100, 100 to 110 and 200 to 250. The spin box
// stops the result at 2500.
void KTBrushSettings::IncreaseBrush()
{
    const int v = d->size.spin->value();
    const int step = v < 10 ? 1 : v < 100 ? 5 : v < 200 ? 10 : v < 500 ? 50 : 100;
    d->size.spin->setValue(v + step);
}

void KTBrushSettings::ShrinkBrush()
{
    const int v = d->size.spin->value();
    // The limits use <= where IncreaseBrush uses <, so a step down from a round size undoes the
    // step up: 100 grows by 10 to 110, which shrinks by 10 to 100, and from there the next step
    // down is 5.
    const int step = v <= 10 ? 1 : v <= 100 ? 5 : v <= 200 ? 10 : v <= 500 ? 50 : 100;
    d->size.spin->setValue(v - step);
}

void KTBrushSettings::Increase25Brush()
{
    const int v = d->size.spin->value();
    // Integer division makes the quarter 0 for sizes below 4, so those grow by 1 instead: 3
    // becomes 4, while 10 becomes 12.
    const int grown = v + v / 4;
    d->size.spin->setValue(grown == v ? v + 1 : grown);
}

void KTBrushSettings::Shrink25Brush()
{
    const int v = d->size.spin->value();
    const int shrunk = v - v / 4;
    // The same fallback as for growing: 10 becomes 8 and 3 becomes 2. Size 1 would become 0, but
    // the spin box holds it at 1.
    d->size.spin->setValue(shrunk == v ? v - 1 : shrunk);
}

void KTBrushSettings::NextBrush() { d->view->SelectNextBrush(); }
void KTBrushSettings::PreviousBrush() { d->view->SelectPreviousBrush(); }
void KTBrushSettings::FirstBrush() { d->view->SelectFirstBrush(); }
void KTBrushSettings::LastBrush() { d->view->SelectLastBrush(); }

void KTBrushSettings::OnImportFromFile()
{
    // The widget gets the events that Qt sends to windows behind a modal dialog, one before and
    // one after the file dialog. They must stay a pair, or the widget would go on as if blocked.
    // sendEvent delivers at once, so events on the stack are enough.
    QEvent blocked(QEvent::WindowBlocked);
    QApplication::sendEvent(this, &blocked);
    const QStringList files = VLFileDialog::GetOpenFileNames(tr("Select image file"), QDir::currentPath(),
                                                             tr("Image Files (*.png *.jpg *.bmp *.abr)"));
    QEvent unblocked(QEvent::WindowUnblocked);
    QApplication::sendEvent(this, &unblocked);
    // A cancelled dialog gives an empty list and no signal; reading the files is left to the
    // receivers.
    if (!files.isEmpty())
        emit ImportFromFiles(files);
}

void KTBrushSettings::OnClipboardDataChanged()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return;
    const QMimeData* data = clipboard->mimeData();
    // Import from the clipboard is offered only while it holds an image. Each clipboard change
    // overrides what EnableImportFromClipboard has set.
    d->fromClipboard->setEnabled(data && data->hasImage());
}

// Expands to a complete handler body: its return leaves the handler itself, so nothing may be
// placed after it there. The setter comes before Announce, so listeners and preview get the new
// value.
#define VL_BRUSH_WRITE(call)                                                                                          \
    if (!d->Editing())                                                                                                \
        return;                                                                                                       \
    d->brush->call;                                                                                                   \
    d->Announce();

// Reached by typing, by the slider and by SetSize alike, because all of them change the spin box.
void KTBrushSettings::OnSizeChanged(int value) { VL_BRUSH_WRITE(SetSize(value)) }
void KTBrushSettings::OnHardnessChanged(int value) { VL_BRUSH_WRITE(SetHardness(double(value))) }
void KTBrushSettings::OnRoundnessChanged(int value) { VL_BRUSH_WRITE(SetRoundness(double(value))) }
void KTBrushSettings::OnAngleChanged(int value) { VL_BRUSH_WRITE(SetAngle(double(value))) }
void KTBrushSettings::OnSpacingChanged(int value) { VL_BRUSH_WRITE(SetSpacing(double(value))) }
void KTBrushSettings::OnFlipXChanged(bool on) { VL_BRUSH_WRITE(SetFlipX(on)) }
void KTBrushSettings::OnFlipYChanged(bool on) { VL_BRUSH_WRITE(SetFlipY(on)) }

#undef VL_BRUSH_WRITE

void KTBrushSettings::OnUseSizeDynamics(bool on)
{
    // Outside an edit the cast is skipped, so a box checked by ReadShapeDynamics does not set the
    // brush's state again.
    auto* shape = d->Editing() ? dynamic_cast<IBrushShapeDynamics*>(d->brush) : nullptr;
    if (!shape)
        return;
    shape->SetEnabled(on);
    if (on) {
        // Steps can be edited only with the control at "Off", index 0. The state is worked out
        // again when the group is turned on, since the control may have been reset while the
        // handlers were quiet.
        const bool steps = d->sizeDynamics.control->currentIndex() == 0;
        d->sizeDynamics.value->setEnabled(steps);
        d->stepsSecond->setEnabled(steps);
    }
    d->Announce();
}

void KTBrushSettings::OnControlSizeDynamicsChanged(int index)
{
    if (!d->Editing() || !dynamic_cast<IBrushShapeDynamics*>(d->brush))
        return;
    // Picking "Pen Pressure", index 1, disables the steps spin box and its slider; going back to
    // "Off" enables both.
    d->sizeDynamics.value->setEnabled(index == 0);
    d->stepsSecond->setEnabled(index == 0);
    d->Announce();
}

void KTBrushSettings::OnSizeDynamicsStepsChanged(int)
{
    if (d->Editing() && dynamic_cast<IBrushShapeDynamics*>(d->brush))
        d->Announce();
}

void KTBrushSettings::OnSizeDynamicsMinSizeChanged(int)
{
    if (d->Editing() && dynamic_cast<IBrushShapeDynamics*>(d->brush))
        d->Announce();
}

void KTBrushSettings::OnUseColorDynamics(bool on)
{
    // Follows OnUseSizeDynamics, but no control of this group depends on another, so only the
    // brush's state is switched.
    auto* colour = d->Editing() ? dynamic_cast<IBrushColorDynamics*>(d->brush) : nullptr;
    if (!colour)
        return;
    colour->SetEnabled(on);
    d->Announce();
}

void KTBrushSettings::OnColorDynamicsStepsChanged(int)
{
    if (d->Editing() && dynamic_cast<IBrushColorDynamics*>(d->brush))
        d->Announce();
}

void KTBrushSettings::OnControlColorDynamicsChanged(int)
{
    if (d->Editing() && dynamic_cast<IBrushColorDynamics*>(d->brush))
        d->Announce();
}

void KTBrushSettings::OnUseAirbrush(bool)
{
    if (!d->Editing())
        return;
    {
        // Resetting the intensity fires its own handler. The scope silences that one, so switching
        // the airbrush gives one announcement and not two. It has to close before Announce, which
        // should see the normal state.
        ReadScope scope(d->reading);
        d->airbrush.value->setValue(100);
    }
    d->Announce();
}

// Changes that only announce: the brush keeps no setting of them here.
void KTBrushSettings::OnAirbrushIntesityChanged(int) { if (d->Editing()) d->Announce(); }
void KTBrushSettings::OnControlAirbrushChanged(int) { if (d->Editing()) d->Announce(); }
void KTBrushSettings::OnUseRoundness(bool) { if (d->Editing()) d->Announce(); }
void KTBrushSettings::OnControlRoundnessChanged(int) { if (d->Editing()) d->Announce(); }
void KTBrushSettings::OnUseSizeJitter(bool) { if (d->Editing()) d->Announce(); }
void KTBrushSettings::OnSizeJitterChanged(int) { if (d->Editing()) d->Announce(); }
void KTBrushSettings::OnControlSizeJitterChanged(int) { if (d->Editing()) d->Announce(); }
void KTBrushSettings::OnUseOpacityJitter(bool) { if (d->Editing()) d->Announce(); }
void KTBrushSettings::OnOpacityJitterChanged(int) { if (d->Editing()) d->Announce(); }
void KTBrushSettings::OnControlOpacityJitterChanged(int) { if (d->Editing()) d->Announce(); }

void KTBrushSettings::OnImport()
{
    // The menu opens one pixel below the button's lower left corner. popup() returns at once, and
    // the chosen action arrives through its triggered signal.
    d->importMenu->popup(d->importButton->mapToGlobal(QPoint(0, d->importButton->height() + 1)));
}

void KTBrushSettings::UpdateBrushPreview(IBrush* brush)
{
    // Receives null when the selection is cleared.
    d->preview->SetBrush(brush);
}

void KTBrushSettings::OnNewBrush()
{
    // Passes the current brush along, which is null when none is selected, so receivers must allow
    // for that.
    emit NewBrush(d->brush);
}

void KTBrushSettings::SetSliderValue(int size)
{
    // The size is limited to 1 to 2500 before it is converted to a slider position.
    d->size.slider->setValue(VLBrushSizeConverter::ConvertBrushSizeToSliderValue(qBound(1, size, 2500)));
}

void KTBrushSettings::SetSpinBoxValue(int position)
{
    // Follows only moves that the slider reports as the user's. With 2500 sizes on 154 positions
    // many sizes share one position, so a move caused by SetSliderValue would otherwise replace a
    // typed size with the one its position stands for.
    if (d->size.slider->IsUserChange())
        d->size.spin->setValue(VLBrushSizeConverter::ConvertSliderValueToBrushSize(position));
}

void KTBrushSettings::SetSpinBoxValueFromSliderPress(int step)
{
    // The step counts in pixels of brush size, not in slider positions, so the keys can reach
    // sizes that lie between two positions. The spin box keeps the sum within its range.
    d->size.spin->setValue(d->size.spin->value() + step);
}
