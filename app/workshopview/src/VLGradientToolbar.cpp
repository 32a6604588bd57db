/*
 * Builds the gradient option bar and passes its widgets' changes on as signals. The bar holds its
 * own copies of the preset list, the current gradient and its index: Load fills them, a temporary
 * editor changes them, and UpdateGradientIcon paints the current one on the button. While the
 * editor runs, its changes are taken over at once; accepting also takes its list, and rejecting
 * goes back to the state saved before it opened. The bar writes no file itself but emits
 * SaveGradients for its owner.
 */
#include "VLGradientToolbar.h"

#include "VLGradientEditor.h"
#include "VLOptionBarForm.h"

#include <KTCommonComboBox.h>
#include <KTMdiArea.h>
#include <VLSpinBoxWithSlider.h>
#include <VLStringHelper.h>

#include <QCheckBox>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>

namespace {

const char kGradientBarContext[] = "GradientToolBar";

// The position in this table is the number GetBlendMode returns and SetBlendMode takes, from 0 for
// Normal to 12 for Addition. Reordering the names would change the meaning of numbers held by
// callers.
const char* const kGradientBlendModes[13] = {"Normal",        "Multiply",      "Screen",     "Overlay",
                                             "Difference",    "Exclusion",     "Lighten colors",
                                             "Darken colors", "Soft light",    "Hard light", "Color dodge",
                                             "Color burn",    "Addition"};

// Indexed by gradient type, so the order must match the entries in FillTypeList; index 2, for
// example, pairs the diamond type with the rect picture.
const char* const kGradientTypePictures[4] = {"theme:linear_gradient.png", "theme:circ_gradient.png",
                                      "theme:rect_gradient.png", "theme:angle_gradient.png"};

QString GradientBarTr(const char* text)
{
    return QCoreApplication::translate(kGradientBarContext, text);
}

QSpacerItem* GradientGap(int width)
{
    return new QSpacerItem(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

QLabel* GradientCaption(QWidget* parent, const char* name, const char* text)
{
    QLabel* label = VLOptionBarForm::Caption(parent, name, kGradientBarContext, text);
    label->setFixedHeight(24);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Creates a check box whose object name is separate from its translated text, so the name stays
// the same in every language.
QCheckBox* GradientSwitch(QWidget* parent, const char* name, const char* text)
{
    auto* box = new QCheckBox(GradientBarTr(text), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

KTCommonComboBox* GradientList(QWidget* parent, const char* name, int minimumWidth, const char* toolTip)
{
    auto* list = new KTCommonComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setMinimumWidth(minimumWidth);
    list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    list->setToolTip(GradientBarTr(toolTip));
    return list;
}

QToolButton* GradientOperationButton(QWidget* parent, const char* name, const char* icon, const char* toolTip)
{
    QToolButton* button = VLOptionBarForm::IconButton(parent, name, icon, kGradientBarContext, toolTip);
    // An explicitly hidden child stays hidden when its parent is shown, so the button waits for
    // ShowOperationButtons.
    button->hide();
    return button;
}

} // namespace

// Creates the widgets first and then strings them into one row. It makes no connections, so the
// starting values set here reach no slot of the bar.
void VLGradientToolbar::BuildForm()
{
    using namespace VLOptionBarForm;
    // Keeps a name that was given before the form is built.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("GradientToolBar"));
    resize(1216, 40);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    m_pPicture = Picture(this, QStringLiteral("theme:linear_gradient.png"));
    m_pGradients = new QToolButton(this);
    m_pGradients->setObjectName(QStringLiteral("m_pGradients"));
    m_pGradients->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pGradients->setIconSize(QSize(148, 20));
    m_pGradients->setCheckable(true);
    // A click on the checked button does not release it while it belongs to an exclusive set, so
    // the bar has to release it when the editor closes.
    m_pGradients->setAutoExclusive(true);
    m_pGradients->setPopupMode(QToolButton::InstantPopup);
    m_pGradients->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pGradients->setToolTip(GradientBarTr("Gradient"));
    m_pType = GradientList(this, "m_pType", 150, "Gradient type");
    m_pOpacitySpn = new VLSpinBoxWithSlider(this);
    m_pOpacitySpn->setObjectName(QStringLiteral("m_pOpacitySpn"));
    // The maximum is raised before the value is set, because a spin box clamps a value that lies
    // above its maximum.
    m_pOpacitySpn->setMaximum(100);
    m_pOpacitySpn->setValue(100);
    m_pOpacitySpn->setSuffix(QStringLiteral("%"));
    m_pBlendMode = GradientList(this, "m_pBlendMode", 170, "Set Painting Mode");
    m_pBlendMode->setMaxVisibleItems(30);
    for (const char* mode : kGradientBlendModes)
        m_pBlendMode->addItem(GradientBarTr(mode));
    // Makes Normal the starting mode explicitly.
    m_pBlendMode->setCurrentIndex(0);
    m_pTypeIcon = new QLabel(this);
    m_pTypeIcon->setObjectName(QStringLiteral("m_pTypeIcon"));
    m_pTypeIcon->setFixedSize(24, 24);
    m_pTypeIcon->setScaledContents(true);
    m_pTypeIcon->setAlignment(Qt::AlignCenter);
    QLabel* repeatLabel = GradientCaption(this, "m_pGradientTBRepeatLabel", "Repeat count:");
    repeatLabel->setToolTip(GradientBarTr("Repeat count"));
    m_pRepeatCount = new VLSpinBoxWithSlider(this);
    m_pRepeatCount->setObjectName(QStringLiteral("m_pRepeatCount"));
    // A count below one is not accepted, so GetRepeatCount can be used without a test for zero.
    m_pRepeatCount->setMinimum(1);
    m_pDrawOutside = GradientSwitch(this, "m_pDrawOutside", "Draw outside");
    m_pDrawOutside->setToolTip(GradientBarTr("Draw gradient outside selected area"));
    m_pDrawOutside->setChecked(true);
    m_pPingPong = GradientSwitch(this, "m_pPingPong", "Ping pong");
    m_pReverse = GradientSwitch(this, "m_pReverse", "Reverse");
    m_pCommit = GradientOperationButton(this, "m_pCommit", "theme:commit_btn1.png", "Apply changes");
    m_pCancel = GradientOperationButton(this, "m_pCancel", "theme:cancel_btn1.png", "Cancel changes");

    Row row(grid);
    // The chain lists the bar from left to right. The expanding spacer at the end takes up spare
    // width, which keeps the controls packed to the left.
    row << m_pPicture << Separator(this, "frame_4") << GradientGap(17) << m_pGradients << GradientGap(13) << m_pType
        << GradientGap(13) << GradientCaption(this, "m_pPictureLabelPressure", "Opacity:") << m_pOpacitySpn << GradientGap(13)
        << m_pBlendMode << GradientGap(13) << m_pTypeIcon << GradientGap(13) << repeatLabel << m_pRepeatCount
        << GradientGap(13) << m_pDrawOutside << GradientGap(13) << m_pPingPong << GradientGap(17) << m_pReverse
        << GradientGap(13) << Separator(this, "frame_5") << GradientGap(13) << m_pCommit << GradientGap(13) << m_pCancel
        << GradientGap(13) << new QSpacerItem(0, 18, QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Moves the keyboard focus from the type straight to the repeat count and then to the outside
    // switch, ahead of the opacity and blend mode that stand between them on screen.
    setTabOrder(m_pType, m_pRepeatCount);
    setTabOrder(m_pRepeatCount, m_pDrawOutside);
}

// The form and the type list are complete before the connections are made, so setting them up
// emits nothing to the outside.
VLGradientToolbar::VLGradientToolbar(QWidget* parent) : QWidget(parent)
{
    BuildForm();
    FillTypeList();
    // Filling the list has already selected entry 0, but OnTypeChanged was not connected then, so
    // the first picture is set by hand.
    m_pTypeIcon->setPixmap(QPixmap(VLStringHelper::DPIAdjustImageName(QLatin1String(kGradientTypePictures[0]))));

    // Qt calls slots in the order of connection: the type picture is up to date before TypeChanged
    // reaches a listener. The pair for the reverse switch below follows the same order.
    connect(m_pType, qOverload<int>(&QComboBox::currentIndexChanged), this, &VLGradientToolbar::OnTypeChanged);
    connect(m_pType, qOverload<int>(&QComboBox::currentIndexChanged), this, &VLGradientToolbar::TypeChanged);
    connect(m_pRepeatCount, qOverload<int>(&QSpinBox::valueChanged), this, &VLGradientToolbar::RepeatCountChanged);
    connect(m_pDrawOutside, &QCheckBox::toggled, this, &VLGradientToolbar::OutsideChanged);
    connect(m_pGradients, &QToolButton::toggled, this, &VLGradientToolbar::OnGradientToggled);
    connect(m_pReverse, &QCheckBox::toggled, this, &VLGradientToolbar::OnReverse);
    connect(m_pReverse, &QCheckBox::toggled, this, &VLGradientToolbar::ReverseChanged);
    connect(m_pBlendMode, qOverload<int>(&QComboBox::currentIndexChanged), this, &VLGradientToolbar::BlendModeChanged);
    // The style reported by this signal, and by GetStyle, is the state of the ping pong switch and
    // not the gradient type.
    connect(m_pPingPong, &QCheckBox::toggled, this, &VLGradientToolbar::StyleChanged);
    connect(m_pOpacitySpn, qOverload<int>(&QSpinBox::valueChanged), this, &VLGradientToolbar::OpacityChanged);
    connect(m_pCommit, &QToolButton::clicked, this, &VLGradientToolbar::Commit);
    connect(m_pCancel, &QToolButton::clicked, this, &VLGradientToolbar::Cancel);
    ShowOperationButtons(false);
    UpdateGradientIcon();
}

VLGradientToolbar::~VLGradientToolbar() = default;

void VLGradientToolbar::FillTypeList()
{
    m_pType->clear();
    // The order gives the type numbers 0 to 3, which also index kGradientTypePictures. The names
    // are translated in the class's own context, unlike the other texts of the bar.
    for (const char* type : {"Linear gradient", "Circular gradient", "Diamond gradient", "Angle gradient"})
        m_pType->addItem(tr(type));
}

int VLGradientToolbar::GetType() const
{
    return m_pType->currentIndex();
}

bool VLGradientToolbar::GetStyle() const
{
    return m_pPingPong->isChecked();
}

int VLGradientToolbar::GetRepeatCount() const
{
    return m_pRepeatCount->value();
}

int VLGradientToolbar::GetBlendMode() const
{
    return m_pBlendMode->currentIndex();
}

bool VLGradientToolbar::IsOutside() const
{
    return m_pDrawOutside->isChecked();
}

int VLGradientToolbar::GetOpacity() const
{
    return m_pOpacitySpn->value();
}

bool VLGradientToolbar::IsReverse() const
{
    return m_pReverse->isChecked();
}

// Goes through the combo box, so a real change also updates the picture and emits TypeChanged,
// while the present type again does nothing. The setters below pass through their widgets in the
// same way.
void VLGradientToolbar::SetType(int type)
{
    m_pType->setCurrentIndex(type);
}

void VLGradientToolbar::SetStyle(bool pingPong)
{
    m_pPingPong->setChecked(pingPong);
}

// The spin box clamps the number: a count of 0 is stored as 1.
void VLGradientToolbar::SetRepeatCount(int count)
{
    m_pRepeatCount->setValue(count);
}

void VLGradientToolbar::SetBlendMode(int mode)
{
    m_pBlendMode->setCurrentIndex(mode);
}

void VLGradientToolbar::SetOutside(bool on)
{
    m_pDrawOutside->setChecked(on);
}

// Clamped at the top as well, so 150 becomes 100 and GetOpacity returns that.
void VLGradientToolbar::SetOpacity(int opacity)
{
    m_pOpacitySpn->setValue(opacity);
}

void VLGradientToolbar::SetReverse(bool on)
{
    m_pReverse->setChecked(on);
}

// Shows or hides both buttons together, so that an operation can never offer just one of them.
void VLGradientToolbar::ShowOperationButtons(bool show)
{
    m_pCancel->setVisible(show);
    m_pCommit->setVisible(show);
}

void VLGradientToolbar::EnablePickerControl(bool) {}

VLGradient VLGradientToolbar::GetCurrentGradient() const
{
    return m_current;
}

int VLGradientToolbar::GetCurrentGradientIndex() const
{
    return m_currentIndex;
}

// Serves callers and, as a slot, the editor's CurrentIndexChanged. It records and announces the
// index, even an unchanged one, but leaves m_current alone; the gradient arrives separately
// through OnCurrentGradientChanged.
void VLGradientToolbar::SetCurrentGradientIndex(int index)
{
    m_currentIndex = index;
    emit GradientIndexChanged(index);
}

QList<VLGradient> VLGradientToolbar::GetGradients() const
{
    return m_gradients;
}

int VLGradientToolbar::GetGradientCount() const
{
    return m_gradients.size();
}

// Accepts any index: with five presets, -1 and 5 both give a newly made VLGradient(false) instead
// of reading outside the list.
VLGradient VLGradientToolbar::GetGradient(int index) const
{
    if (index < 0 || index >= m_gradients.size())
        return VLGradient(false);
    return m_gradients[index];
}

void VLGradientToolbar::Load(const QList<VLGradient>& gradients)
{
    m_gradients = gradients;
    // Only the first call may select the first preset. Later calls replace the list but keep the
    // current gradient and index, so a reload does not throw away what the user is working with.
    if (m_firstLoad && !m_gradients.isEmpty()) {
        m_currentIndex = 0;
        m_current = m_gradients.first();
    }
    m_firstLoad = false;
    UpdateGradientIcon();
}

VLGradientEditor* VLGradientToolbar::GetRunningEditor() const
{
    return m_editor;
}

bool VLGradientToolbar::eventFilter(QObject* watched, QEvent* event)
{
    return QWidget::eventFilter(watched, event);
}

void VLGradientToolbar::OnTypeChanged(int type)
{
    // The combo box reports -1 when nothing is selected. The range test keeps that from indexing
    // the table, and the last picture stays.
    if (type >= 0 && type < 4)
        m_pTypeIcon->setPixmap(QPixmap(VLStringHelper::DPIAdjustImageName(QLatin1String(kGradientTypePictures[type]))));
}

// Paints m_current on the button. With the 148 by 20 icon size the swatch is 144 by 16, set in by
// two pixels. No backdrop is drawn, so transparent colours stay transparent in the icon.
void VLGradientToolbar::UpdateGradientIcon()
{
    const QSize size = m_pGradients->iconSize();
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), 0));
    QGradientStops stops;
    // Reversal affects only the stops fetched for the picture; m_current keeps its own direction,
    // and callers read IsReverse separately.
    for (const auto& stop : IsReverse() ? ToReversedStops(m_current) : ToGradientStops(m_current))
        stops.append(QGradientStop(stop.first, stop.second));
    gradient.setStops(stops);
    QPainter painter(&picture);
    painter.translate(2, 2);
    painter.fillRect(QRect(0, 0, size.width() - 4, size.height() - 4), QBrush(gradient));
    painter.end();
    m_pGradients->setIcon(QIcon(picture));
}

void VLGradientToolbar::OnReverse(bool)
{
    UpdateGradientIcon();
}

void VLGradientToolbar::OnGradientToggled(bool checked)
{
    // Ends the call when the button is released, which the editor's closing handlers cause, and
    // keeps a second editor from opening beside a running one.
    if (!checked || m_editor)
        return;
    auto* editor = new VLGradientEditor(KTMdiArea::MainWindow());
    m_editor = editor;
    editor->SetGradients(m_gradients);
    editor->SetCurrentIndex(m_currentIndex);
    // Set after the index, because m_current may hold edits that differ from the preset stored at
    // that index.
    editor->SetGradient(m_current);
    // The state is saved once the editor is fully loaded, and before the connections, so OnRestore
    // has the opening state to return to and loading does not echo into the bar.
    editor->SaveState();
    connect(editor, &KTDialog::Accepted, this, &VLGradientToolbar::OnEditorAccepted);
    connect(editor, &KTDialog::Rejected, this, &VLGradientToolbar::OnEditorRejected);
    connect(editor, &VLGradientEditor::CurrentIndexChanged, this, &VLGradientToolbar::SetCurrentGradientIndex);
    connect(editor, &VLGradientEditor::CurrentGradientChanged, this, &VLGradientToolbar::OnCurrentGradientChanged);
    editor->Exec(true);
    // Deleted only after Exec returns, since the closing handlers still read the editor through
    // sender().
    delete editor;
}

void VLGradientToolbar::OnCurrentGradientChanged()
{
    // sender() is null when the method is called directly instead of by a signal; the cast then
    // gives null and nothing changes.
    auto* editor = qobject_cast<VLGradientEditor*>(sender());
    if (!editor)
        return;
    // Follows each edit while the editor is open, so listeners can preview it. The button's
    // picture is not touched here; the closing handlers repaint it.
    m_current = editor->GetGradient();
    emit CurrentGradientChanged();
}

// Only the list is fetched here, because the current gradient and index have already followed the
// editor's signals.
void VLGradientToolbar::OnEditorAccepted()
{
    if (auto* editor = qobject_cast<VLGradientEditor*>(sender()))
        m_gradients = editor->GetGradients();
    // The button is auto-exclusive: only the bar unchecks it.
    m_pGradients->setAutoExclusive(false);
    m_pGradients->setChecked(false);
    m_pGradients->setAutoExclusive(true);
    UpdateGradientIcon();
    emit SaveGradients();
}

void VLGradientToolbar::OnEditorRejected()
{
    if (auto* editor = qobject_cast<VLGradientEditor*>(sender())) {
        // Must run before the two reads below, which would otherwise pick up the rejected edits.
        // The bar's own list needs no undoing, as it is taken from the editor only on acceptance.
        editor->OnRestore();
        m_current = editor->GetGradient();
        m_currentIndex = editor->GetCurrentIndex();
    }
    // Qt can refuse to uncheck the checked button of an exclusive set, so the flag is lifted for
    // the one call and put back afterwards.
    m_pGradients->setAutoExclusive(false);
    m_pGradients->setChecked(false);
    m_pGradients->setAutoExclusive(true);
    UpdateGradientIcon();
    // Listeners may have followed the live edits, so they are told that the earlier gradient is
    // current again.
    emit CurrentGradientChanged();
    emit SaveGradients();
}
