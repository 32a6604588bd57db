/*
 * Shows a list of brushes with size and hardness controls and writes edits of those controls into
 * the selected brush. A selection in BrushView reaches BrushSelect, which stores the brush in
 * m_brush and has SyncCurrBrushState fill the controls. In the other direction the spin boxes are
 * the source of a change: the sliders feed them, and they call the setters that update the brush
 * and emit the change signals. The links from spin boxes to setters must be cut while the controls
 * are being filled, or reading a brush would count as editing it.
 */
#include "SelectBrushWidget.h"

#include "BrushView.h"
#include "IBrush.h"

#include <VLBrushSizeConverter.h>
#include <VLSlider.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSpacerItem>
#include <QSpinBox>

namespace {

QString PickerTr(const char* text)
{
    return QCoreApplication::translate("BrushSelectWidget", text);
}

} // namespace

// Builds the child widgets and keeps pointers to them without owning them. The widgets have the
// form as their parent, so Qt destroys them with it.
class SelectBrushWidgetForm
{
public:
    QLabel* m_pSizeLabel = nullptr;
    QSpinBox* m_pSizeSpin = nullptr;
    VLSlider* m_pSizeSlider = nullptr;
    QLabel* m_pHardnessLabel = nullptr;
    QSpinBox* m_pHardnessSpin = nullptr;
    VLSlider* m_pHardnessSlider = nullptr;
    QFrame* line = nullptr;
    QWidget* m_pViewAreaWidget = nullptr;

    void Build(QWidget* form)
    {
        form->setObjectName(QStringLiteral("BrushSelectWidget"));
        form->setWindowTitle(PickerTr("Form"));
        form->resize(280, 280);
        form->setMinimumSize(280, 280);
        form->setMaximumSize(300, 300);
        auto* grid = new QGridLayout(form);
        grid->setSpacing(0);
        grid->setContentsMargins(5, 5, 5, 5);
        auto* column = new QVBoxLayout;
        grid->addLayout(column, 0, 0);
        AddRow(form, column, &m_pSizeLabel, "m_pSizeLabel", "Size:", &m_pSizeSpin, "m_pSizeSpin", 1, 2500, " px");
        // The slider has 154 positions for 2500 sizes, so the two cannot be linked value to value
        // as the hardness pair is below. The widget converts between them in SetSliderValue and
        // SetSpinBoxValue.
        m_pSizeSlider = AddSlider(form, column, "m_pSizeSlider", 0, 153);
        AddRow(form, column, &m_pHardnessLabel, "m_pHardnessLabel", "Hardness:", &m_pHardnessSpin, "m_pHardnessSpin", 0,
               100, "%");
        m_pHardnessSlider = AddSlider(form, column, "m_pHardnessSlider", 0, 100);
        line = new QFrame(form);
        line->setObjectName(QStringLiteral("line"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        column->addWidget(line);
        m_pViewAreaWidget = new QWidget(form);
        m_pViewAreaWidget->setObjectName(QStringLiteral("m_pViewAreaWidget"));
        auto* area = new QGridLayout(m_pViewAreaWidget);
        area->setSpacing(0);
        area->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_pViewAreaWidget, 1);
        // The two-way link ends by itself, because setting a control to the value it already has
        // emits no valueChanged.
        QObject::connect(m_pHardnessSpin, qOverload<int>(&QSpinBox::valueChanged), m_pHardnessSlider,
                         &VLSlider::setValue);
        QObject::connect(m_pHardnessSlider, &QSlider::valueChanged, m_pHardnessSpin, &QSpinBox::setValue);
    }

private:
    // Hands the new label and spin box back through the pointer arguments, so each address must be
    // that of a real member. The expanding spacer between them pushes the spin box to the right
    // edge.
    static void AddRow(QWidget* form, QBoxLayout* column, QLabel** label, const char* labelName, const char* text,
                       QSpinBox** spin, const char* spinName, int minimum, int maximum, const char* suffix)
    {
        auto* row = new QHBoxLayout;
        *label = new QLabel(PickerTr(text), form);
        (*label)->setObjectName(QLatin1String(labelName));
        row->addWidget(*label);
        row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        *spin = new QSpinBox(form);
        (*spin)->setObjectName(QLatin1String(spinName));
        (*spin)->setRange(minimum, maximum);
        (*spin)->setSuffix(QLatin1String(suffix));
        row->addWidget(*spin);
        column->addLayout(row);
    }

    static VLSlider* AddSlider(QWidget* form, QBoxLayout* column, const char* name, int minimum, int maximum)
    {
        auto* slider = new VLSlider(Qt::Horizontal, form);
        slider->setObjectName(QLatin1String(name));
        slider->setRange(minimum, maximum);
        slider->setValue(0);
        column->addWidget(slider);
        return slider;
    }
};

SelectBrushWidget::SelectBrushWidget(QWidget* parent)
    : KTWidget(parent, {}, false)
{
    Build();
}

SelectBrushWidget::SelectBrushWidget(const QString& title, QWidget* parent)
    : KTWidget(parent, Qt::Tool, false)
{
    Build();
    setWindowTitle(title);
}

SelectBrushWidget::~SelectBrushWidget()
{
    // This frees the holder of the pointers; the widgets themselves go with their parent.
    delete m_form;
}

void SelectBrushWidget::Build()
{
    m_form = new SelectBrushWidgetForm();
    m_form->Build(Content());
    m_form->m_pSizeSlider->SetBrushFlag(true);
    m_form->m_pSizeSlider->SetKeyStepFlag(true);
    IgnoreResize(true);
    m_view = new BrushView(m_form->m_pViewAreaWidget);
    m_view->setStyleSheet(QStringLiteral("border: none;"));
    // The cast relies on the form having given this area a QGridLayout. Another layout type there
    // would make it invalid.
    static_cast<QGridLayout*>(m_form->m_pViewAreaWidget->layout())->addWidget(m_view, 0, 0);
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_view, &BrushView::BrushSelect, this, &SelectBrushWidget::BrushSelect);
    ConnectWrites();
    connect(m_form->m_pSizeSpin, qOverload<int>(&QSpinBox::valueChanged), this, &SelectBrushWidget::SetSliderValue);
    connect(m_form->m_pSizeSlider, &QSlider::valueChanged, this, &SelectBrushWidget::SetSpinBoxValue);
    connect(m_form->m_pSizeSlider, &VLSlider::KeyLeftOrRightPressed, this,
            &SelectBrushWidget::SetSpinBoxValueFromSliderPress);
    // Puts the controls into their state for the current brush, which is the disabled state if
    // there is none.
    SyncCurrBrushState();
}

void SelectBrushWidget::ConnectWrites()
{
    connect(m_form->m_pHardnessSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &SelectBrushWidget::SetHardnessValue);
    connect(m_form->m_pSizeSpin, qOverload<int>(&QSpinBox::valueChanged), this, &SelectBrushWidget::SetSizeValue);
}

// Must name the same two links as ConnectWrites. A link left in place would be doubled by the next
// ConnectWrites, and the setter would then run twice for one edit.
void SelectBrushWidget::DisconnectWrites()
{
    disconnect(m_form->m_pHardnessSpin, qOverload<int>(&QSpinBox::valueChanged), this,
               &SelectBrushWidget::SetHardnessValue);
    disconnect(m_form->m_pSizeSpin, qOverload<int>(&QSpinBox::valueChanged), this, &SelectBrushWidget::SetSizeValue);
}

void SelectBrushWidget::ShowProperty(SelectBrushWidget::Property property, bool visible)
{
    if (property != Hardness)
        return;
    m_form->m_pHardnessLabel->setVisible(visible);
    m_form->m_pHardnessSpin->setVisible(visible);
    m_form->m_pHardnessSlider->setVisible(visible);
}

void SelectBrushWidget::UpdateCurrentBrushParams()
{
    SyncCurrBrushState();
    // Sent even if there is no current brush, so receivers have to expect a null pointer.
    emit BrushChangeParams(m_brush);
}

void SelectBrushWidget::AddBrush(IBrush* brush)
{
    m_view->AddBrush(brush);
}

void SelectBrushWidget::RemoveBrush(IBrush* brush)
{
    // The current brush is deselected while the view still holds it, and only then taken out of
    // the list.
    if (brush && brush == m_brush)
        m_view->SelectBrush(nullptr);
    m_view->RemoveBrush(brush);
}

void SelectBrushWidget::Clear()
{
    m_view->Clear();
}

void SelectBrushWidget::Popup(const QPoint& globalPos)
{
    // At the point, unless that runs the window past the available area of
    // the screen under it (a press near the bottom or right edge): then it
    // moves back in by what it lacks.
    if (layout())
        layout()->activate();
    // A pending layout is applied first because the clamping below depends on the final size of
    // the window.
    const QSize outer = frameGeometry().size().expandedTo(size());
    QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QPoint at = globalPos;
    if (screen) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is the last column inside the area, hence the + 1. With a right edge of
        // 1919 and a width of 280, a press at 1800 gives min(1800, 1640) = 1640, and the window
        // ends exactly at 1919. The outer qMax wins if the window is larger than the area, which
        // keeps its top left corner in view.
        at.setX(qMax(area.left(), qMin(at.x(), area.right() - outer.width() + 1)));
        at.setY(qMax(area.top(), qMin(at.y(), area.bottom() - outer.height() + 1)));
    }
    move(at);
    show();
    raise();
    // The window has to be active with keyboard focus for Escape to reach keyPressEvent and for a
    // later loss of activation to hide it.
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void SelectBrushWidget::SetCurrentBrush(IBrush* brush)
{
    m_view->SelectBrush(brush);
}

void SelectBrushWidget::UpdateCurrentBrush(IBrush* brush)
{
    if (brush && brush == m_brush)
        SyncCurrBrushState();
}

void SelectBrushWidget::SetHardnessValue(int hardness)
{
    if (!m_brush)
        return;
    // The brush gets the value before the signals go out, so a receiver that reads the brush sees
    // the new hardness. SetSizeValue keeps the same order.
    m_brush->SetHardness(double(hardness));
    emit BrushChangeHardness(m_brush);
    emit BrushChangeHardness(hardness);
    emit BrushChangeParams(m_brush);
}

void SelectBrushWidget::SetSizeValue(int size)
{
    if (!m_brush)
        return;
    m_brush->SetSize(size);
    emit BrushChangeSize(m_brush);
    emit BrushChangeSize(size);
    emit BrushChangeParams(m_brush);
}

void SelectBrushWidget::SetSpacing(int spacing)
{
    if (!m_brush)
        return;
    m_brush->SetSpacing(double(spacing));
    emit BrushChangeParams(m_brush);
}

void SelectBrushWidget::BrushSelect(IBrush* brush)
{
    if (brush == m_brush)
        return;
    // m_brush must be set before the sync, which reads it, and before BrushChanged, whose
    // receivers may ask for the current state.
    m_brush = brush;
    SyncCurrBrushState();
    emit BrushChanged(brush);
}

void SelectBrushWidget::SetSliderValue(int size)
{
    m_form->m_pSizeSlider->setValue(VLBrushSizeConverter::ConvertBrushSizeToSliderValue(qBound(1, size, 2500)));
}

void SelectBrushWidget::SetSpinBoxValue(int position)
{
    // Passes on moves that the slider reports as made by the user. When SetSliderValue moves the
    // slider to follow the spin box, converting back would replace the exact size with the one
    // belonging to the nearest slider position.
    if (m_form->m_pSizeSlider->IsUserChange())
        m_form->m_pSizeSpin->setValue(VLBrushSizeConverter::ConvertSliderValueToBrushSize(position));
}

// Applies the step to the size itself rather than to the slider position, so small changes are not
// lost in the conversion. The spin box limits the sum to 1 to 2500.
void SelectBrushWidget::SetSpinBoxValueFromSliderPress(int step)
{
    m_form->m_pSizeSpin->setValue(m_form->m_pSizeSpin->value() + step);
}

// Reading a brush never writes it: the controls are filled with their
// links to the brush cut.
void SelectBrushWidget::SyncCurrBrushState()
{
    // The links between spin boxes and sliders stay in place, so the sliders still follow the
    // values set here.
    DisconnectWrites();
    const bool resizable = m_brush && m_brush->IsResizable();
    // A brush without a variable size, or no brush, leaves the previous number in the disabled
    // spin box.
    if (resizable)
        m_form->m_pSizeSpin->setValue(m_brush->GetSize());
    for (QWidget* control : {static_cast<QWidget*>(m_form->m_pSizeLabel), static_cast<QWidget*>(m_form->m_pSizeSlider),
                             static_cast<QWidget*>(m_form->m_pSizeSpin)})
        control->setEnabled(resizable);
    const bool hasHardness = m_brush && m_brush->HasHardness();
    // The conversion to int drops the fraction, so 62.7 shows as 62. Without a hardness the
    // control shows 100 and is disabled below.
    m_form->m_pHardnessSpin->setValue(hasHardness ? int(m_brush->GetHardness()) : 100);
    for (QWidget* control : {static_cast<QWidget*>(m_form->m_pHardnessLabel),
                             static_cast<QWidget*>(m_form->m_pHardnessSlider),
                             static_cast<QWidget*>(m_form->m_pHardnessSpin)})
        control->setEnabled(hasHardness);
    ConnectWrites();
}

void SelectBrushWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    KTWidget::keyPressEvent(event);
}

void SelectBrushWidget::WindowDeactivated(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate)
        hide();
    KTWidget::WindowDeactivated(event);
}
