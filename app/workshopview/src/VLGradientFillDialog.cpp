/*
 * Puts up a form for a gradient fill and keeps a gradient editor beside it that holds the presets
 * and the gradient being edited. Style, angle, scale and the two switches live in their widgets
 * alone: getters read them from there, setters write there, and the widgets' signals leave as the
 * dialog's own. The gradient itself lives in the editor; its change signals lead to a repaint of
 * the gradient button and to GradientChanged. Presets come from VLGradientPresetStore during
 * construction and go back to it when the editor is accepted or rejected. The form must be built
 * before anything else touches a widget.
 */
#include "VLGradientFillDialog.h"

#include "BrushRoundnessControl.h"
#include "KTCommonComboBox.h"
#include "KTMdiArea.h"
#include "VLApplication.h"
#include "VLGradient.h"
#include "VLGradientEditor.h"
#include "VLGradientPresetStore.h"
#include "VLSpecialStyle.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Looks a text up under the form's own translation context. Form captions and DialogTr texts sit
// in separate contexts, so a text moved from one helper to the other no longer finds its
// translation and shows in its source wording.
QString FormTr(const char* text)
{
    return QCoreApplication::translate("GradientFillDialog", text);
}

QString DialogTr(const char* text)
{
    return QCoreApplication::translate("VLGradientFillDialog", text);
}

} // namespace

// The steps depend on their order: the form supplies the widgets, the brush is needed by the first
// icon, and the presets need the editor. The outgoing connections come last, so filling the list
// and loading the presets raise no change signals from the dialog.
VLGradientFillDialog::VLGradientFillDialog(QWidget* parent, Qt::WindowFlags flags) : KTDialog(parent, flags)
{
    setObjectName(QStringLiteral("VLGradientFillDialog"));
    BuildForm();
    SetTitleBarText(DialogTr("Gradient Fill"));
    m_pAngleControl->EnableRoundness(false);
    // BuildForm sets the spin box to -90 before linking it to the round control, so the control
    // missed that change and is given the angle by hand here.
    m_pAngleControl->SetAngle(m_pAngleSpn->value());
    FillStyleList();
    CreateBackgroundBrush();
    // The editor is handed the main window, not this dialog, as its parent. Methods that use it
    // later test the pointer first.
    m_pEditor = new VLGradientEditor(KTMdiArea::MainWindow());
    LoadGradients();
    // Paints the first icon directly, because the editor's signals are not connected yet.
    OnGradientChanged();

    connect(m_pGradients, &QToolButton::toggled, this, &VLGradientFillDialog::OnGradientToggled);
    // The slot takes no arguments: whether the index or the gradient changed, it asks the editor
    // for the current state again.
    connect(m_pEditor.data(), &VLGradientEditor::CurrentIndexChanged, this, &VLGradientFillDialog::OnGradientChanged);
    connect(m_pEditor.data(), &VLGradientEditor::CurrentGradientChanged, this,
            &VLGradientFillDialog::OnGradientChanged);
    connect(m_pEditor.data(), &KTDialog::Accepted, this, &VLGradientFillDialog::OnAccepted);
    connect(m_pEditor.data(), &KTDialog::Rejected, this, &VLGradientFillDialog::OnRejected);
    connect(m_pStyleComboBox, QOverload<int>::of(&KTCommonComboBox::currentIndexChanged), this,
            &VLGradientFillDialog::StyleChanged);
    connect(m_pAngleSpn, QOverload<int>::of(&QSpinBox::valueChanged), this, &VLGradientFillDialog::AngleChanged);
    connect(m_pScaleSpn, QOverload<int>::of(&QSpinBox::valueChanged), this, &VLGradientFillDialog::ScaleChanged);
    connect(m_pReverse, &QCheckBox::toggled, this, &VLGradientFillDialog::ReverseChanged);
    connect(m_pDrawOutside, &QCheckBox::toggled, this, &VLGradientFillDialog::DrawOutsideChanged);
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("VLGradientFillDialog"),
                                     QStringLiteral("GRADIENTFILLDIALOGSTYLE"), VLApplication::GetTheme());
}

VLGradientFillDialog::~VLGradientFillDialog() = default;

// Builds the widgets in code, row by row from top to bottom. The object names are set explicitly
// so that style sheets and findChild can address the widgets.
void VLGradientFillDialog::BuildForm()
{
    QWidget* form = Content();
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("GradientFillDialog"));
    form->resize(201, 220);
    form->setWindowTitle(FormTr("Form"));
    auto* grid = new QGridLayout(form);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* rows = new QVBoxLayout;
    rows->setObjectName(QStringLiteral("verticalLayout"));
    grid->addLayout(rows, 0, 0);
    // Adds a named horizontal row below the earlier ones; the order of the calls is therefore the
    // order on screen.
    auto row = [&](const char* name) {
        auto* layout = new QHBoxLayout;
        layout->setObjectName(QLatin1String(name));
        rows->addLayout(layout);
        return layout;
    };
    auto label = [&](const char* name, const char* text) {
        auto* made = new QLabel(FormTr(text), form);
        made->setObjectName(QLatin1String(name));
        return made;
    };
    const QSizePolicy fieldPolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    QHBoxLayout* gradientRow = row("horizontalLayout");
    gradientRow->addWidget(label("label", "Gradient:"));
    m_pGradients = new QToolButton(form);
    m_pGradients->setObjectName(QStringLiteral("m_pGradients"));
    m_pGradients->setSizePolicy(fieldPolicy);
    m_pGradients->setMinimumSize(86, 22);
    // OnGradientChanged takes the size of its picture from here, so a change of this size carries
    // over to the painted swatch.
    m_pGradients->setIconSize(QSize(86, 20));
    m_pGradients->setCheckable(true);
    gradientRow->addWidget(m_pGradients);

    QHBoxLayout* styleRow = row("horizontalLayout_2");
    styleRow->addWidget(label("label_2", "Style:"));
    m_pStyleComboBox = new KTCommonComboBox(form);
    m_pStyleComboBox->setObjectName(QStringLiteral("m_pStyleComboBox"));
    styleRow->addWidget(m_pStyleComboBox);

    QHBoxLayout* angleRow = row("horizontalLayout_3");
    angleRow->addWidget(label("label_3", "Angle:"));
    m_pAngleControl = new BrushRoundnessControl(form);
    m_pAngleControl->setObjectName(QStringLiteral("m_pAngleControl"));
    m_pAngleControl->setFixedSize(50, 50);
    angleRow->addWidget(m_pAngleControl);
    m_pAngleSpn = new QSpinBox(form);
    m_pAngleSpn->setObjectName(QStringLiteral("m_pAngleSpn"));
    m_pAngleSpn->setSizePolicy(fieldPolicy);
    m_pAngleSpn->setFixedWidth(60);
    // The range must come before the value: a fresh QSpinBox runs from 0 to 99 and would clamp -90
    // to 0.
    m_pAngleSpn->setRange(-180, 180);
    m_pAngleSpn->setValue(-90);
    m_pAngleSpn->setSuffix(QString(QChar(0x00BA)));
    angleRow->addWidget(m_pAngleSpn);
    // Control and spin box drive each other. The loop ends by itself, because QSpinBox emits
    // valueChanged only when the number really changes.
    connect(m_pAngleControl, &BrushRoundnessControl::AngleChanged, m_pAngleSpn, &QSpinBox::setValue);
    connect(m_pAngleSpn, QOverload<int>::of(&QSpinBox::valueChanged), m_pAngleControl,
            &BrushRoundnessControl::SetAngle);

    QHBoxLayout* scaleRow = row("horizontalLayout_4");
    scaleRow->addWidget(label("label_4", "Scale:"));
    m_pScaleSpn = new QSpinBox(form);
    m_pScaleSpn->setObjectName(QStringLiteral("m_pScaleSpn"));
    m_pScaleSpn->setSizePolicy(fieldPolicy);
    m_pScaleSpn->setFixedWidth(60);
    // Set before the value for the same reason as the angle's range: with the stock maximum of 99,
    // the 100 below would become 99.
    m_pScaleSpn->setRange(1, 1000);
    m_pScaleSpn->setValue(100);
    m_pScaleSpn->setSuffix(QStringLiteral("%"));
    scaleRow->addWidget(m_pScaleSpn);

    QHBoxLayout* checks = row("horizontalLayout_5");
    m_pDrawOutside = new QCheckBox(FormTr("Draw Outside"), form);
    m_pDrawOutside->setObjectName(QStringLiteral("m_pDrawOutside"));
    m_pReverse = new QCheckBox(FormTr("Reverse"), form);
    m_pReverse->setObjectName(QStringLiteral("m_pReverse"));
    checks->addWidget(m_pDrawOutside);
    checks->addWidget(m_pReverse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, form);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    rows->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    // Ties the dialog's size to its layout's size hint, so the user cannot resize it. This is the
    // layout of the dialog itself, not the grid of the form, and it may be absent.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void VLGradientFillDialog::FillStyleList()
{
    m_pStyleComboBox->clear();
    // The order fixes the numbers that GetGradientStyle returns and SetGradientStyle takes: Linear
    // is 0, Circular 1, Diamond 2 and Angle 3. New styles belong at the end, or existing numbers
    // shift.
    for (const char* text : {"Linear", "Circular", "Diamond", "Angle"})
        m_pStyleComboBox->addItem(QIcon(), DialogTr(text));
}

// Makes a checkerboard from one repeating 8 by 8 tile: white, with black 4 by 4 squares at the top
// right and bottom left. OnGradientChanged lays it under the gradient.
void VLGradientFillDialog::CreateBackgroundBrush()
{
    QPixmap tile(8, 8);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    painter.fillRect(QRect(4, 0, 4, 4), Qt::black);
    painter.fillRect(QRect(0, 4, 4, 4), Qt::black);
    painter.end();
    m_backgroundBrush = QBrush(tile);
}

// Selects the first preset if there is one; with an empty list the editor keeps the gradient it
// already has. The state is saved last, so that it covers the loaded list and selection.
void VLGradientFillDialog::LoadGradients()
{
    const QList<VLGradient> gradients = VLGradientPresetStore::Instance()->GetGradients();
    m_pEditor->SetGradients(gradients);
    if (!gradients.isEmpty()) {
        m_pEditor->SetCurrentIndex(0);
        m_pEditor->SetGradient(gradients.first());
    }
    m_pEditor->SaveState();
}

// Hands over the editor's complete list, which replaces the one in the store rather than being
// merged into it.
void VLGradientFillDialog::SaveGradients()
{
    if (m_pEditor)
        VLGradientPresetStore::Instance()->Save(m_pEditor->GetGradients());
}

// ---- values ----------------------------------------------------------------------

QVector<QPair<double, QColor>> VLGradientFillDialog::GetGradient() const
{
    return m_pEditor ? ToGradientStops(m_pEditor->GetGradient()) : QVector<QPair<double, QColor>>();
}

int VLGradientFillDialog::GetGradientStyle() const
{
    return m_pStyleComboBox->currentIndex();
}

int VLGradientFillDialog::GetAngle() const
{
    return m_pAngleSpn->value();
}

// The result is a percentage, not a factor: a spin box at 250 gives 250.0, not 2.5.
double VLGradientFillDialog::GetScale() const
{
    return double(m_pScaleSpn->value());
}

bool VLGradientFillDialog::IsReverse() const
{
    return m_pReverse->isChecked();
}

bool VLGradientFillDialog::IsDrawOutside() const
{
    return m_pDrawOutside->isChecked();
}

// A change made here goes out as StyleChanged, just like a choice by the user; an equal value
// sends nothing. The other widget setters below work the same way.
void VLGradientFillDialog::SetGradientStyle(int style)
{
    if (style != m_pStyleComboBox->currentIndex())
        m_pStyleComboBox->setCurrentIndex(style);
}

void VLGradientFillDialog::SetAngle(int angle)
{
    // The spin box clamps to its range, so 270 is stored as 180, and callers that need the
    // effective angle should read GetAngle.
    if (angle != m_pAngleSpn->value())
        m_pAngleSpn->setValue(angle);
}

void VLGradientFillDialog::SetScale(int scale)
{
    if (scale != m_pScaleSpn->value())
        m_pScaleSpn->setValue(scale);
}

void VLGradientFillDialog::SetReverse(bool on)
{
    if (on != m_pReverse->isChecked())
        m_pReverse->setChecked(on);
}

void VLGradientFillDialog::SetDrawOutside(bool on)
{
    if (on != m_pDrawOutside->isChecked())
        m_pDrawOutside->setChecked(on);
}

void VLGradientFillDialog::SetCurrentIndex(int index)
{
    if (m_pEditor)
        m_pEditor->SetCurrentIndex(index);
}

// Does not repaint the button itself; that is left to OnGradientChanged, which answers the
// editor's signals.
void VLGradientFillDialog::SetUserGradient(const VLGradient& gradient)
{
    if (m_pEditor)
        m_pEditor->SetGradient(gradient);
}

void VLGradientFillDialog::UpdateStoredData()
{
    if (m_pEditor)
        m_pEditor->SaveState();
}

// ---- the gradient button and the editor -----------------------------------------------

void VLGradientFillDialog::OnGradientChanged()
{
    // Paints the gradient button from the editor's current stops. For an 86 by 20 icon the swatch
    // is 82 by 16, placed at (2, 2), which leaves a transparent margin of two pixels all round.
    const QSize size = m_pGradients->iconSize();
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width() - 1, 0));
    // Without any stops Qt falls back to a gradient from black to white, so the button is not left
    // blank.
    for (const auto& stop : GetGradient())
        gradient.setColorAt(stop.first, stop.second);
    QPainter painter(&picture);
    painter.translate(2, 2);
    const QRect inside(0, 0, size.width() - 4, size.height() - 4);
    // The checkerboard goes first so that it shows through wherever the gradient's colours are
    // partly transparent.
    painter.fillRect(inside, m_backgroundBrush);
    painter.fillRect(inside, QBrush(gradient));
    painter.end();
    m_pGradients->setIcon(QIcon(picture));
    emit GradientChanged();
}

// Unchecking needs no work here: it happens when OnAccepted or OnRejected releases the button, and
// that fires this slot again with false.
void VLGradientFillDialog::OnGradientToggled(bool checked)
{
    if (checked && m_pEditor)
        m_pEditor->Exec(true);
}

void VLGradientFillDialog::OnAccepted()
{
    // Stored before the signal goes out, so a listener that asks the store already gets the new
    // list.
    SaveGradients();
    m_pGradients->setChecked(false);
    emit GrdaientEditorAccepted();
}

void VLGradientFillDialog::OnRejected()
{
    // Restoring comes first; otherwise the save below would store the edits that the user has just
    // turned down.
    if (m_pEditor)
        m_pEditor->OnRestore();
    SaveGradients();
    m_pGradients->setChecked(false);
    // Repaints and reports the restored gradient explicitly, without relying on OnRestore to emit
    // a signal.
    OnGradientChanged();
    emit GrdaientEditorRejected();
}
