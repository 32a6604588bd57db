/*
 * Lets the user pick a gradient preset and edit its colour stops on a bar with draggable handles,
 * a location field and colour fields. The presets live in m_gradients and the list widget refers
 * to them by address, while m_gradient is the working copy being edited. m_stops and m_handles run
 * in parallel, so index i means the same stop in both. An edit writes m_stops first, rebuilds
 * m_gradient from it, deselects the preset, repaints the bar and emits CurrentGradientChanged.
 * Loading goes the other way, through ClearStops and then BuildStops. SaveState and OnAccept
 * record the state that OnRestore brings back.
 */
#include "VLGradientEditor.h"

#include "VLGradientPresetStore.h"

#include <ControlNode.h>
#include <VLApplication.h>
#include <VLColorDialog.h>
#include <VLDeveloperMode.h>
#include <VLGradientPreviewList.h>
#include <VLSlider.h>
#include <VLSpecialStyle.h>
#include <VLSpinBox.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <iterator>

namespace {

const char kEditorContext[] = "GradientEditor";

// The strings are looked up under the context above, not under the class name that tr() would use,
// so translations have to be filed under that context.
QString GradientEditorTr(const char* text)
{
    return QCoreApplication::translate(kEditorContext, text);
}

// Black squares fill the top right and bottom left quarters of a 10 by 10 tile, which repeats as a
// checkerboard of 5-pixel squares. It lies behind the bar, so translucent stops let it show
// through.
QBrush GradientCheckerBrush()
{
    QPixmap checker(10, 10);
    checker.fill(Qt::white);
    QPainter painter(&checker);
    painter.fillRect(5, 0, 5, 5, Qt::black);
    painter.fillRect(0, 5, 5, 5, Qt::black);
    return QBrush(checker);
}

} // namespace

// Plain pointers to the child widgets. Qt's parent and child tree owns the widgets, so nothing
// here deletes them.
struct VLGradientEditor::Form
{
    VLGradientPreviewList* list = nullptr;
    QWidget* editor = nullptr;
    QGraphicsView* view = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* removeAll = nullptr;
    // Location, red, green, blue, opacity.
    VLSlider* sliders[5] = {};
    VLSpinBox* location = nullptr;
    VLSpinBox* red = nullptr;
    VLSpinBox* green = nullptr;
    VLSpinBox* blue = nullptr;
    VLSpinBox* opacity = nullptr;
    QLabel* colorIndex = nullptr;
    QPushButton* customColor = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* saveAsNew = nullptr;
    QPushButton* saveAsDefault = nullptr;
    QDialogButtonBox* buttons = nullptr;
};

VLGradientEditor::VLGradientEditor(QWidget* parent) : KTDialog(parent), m(new Form())
{
    // The form comes first because the connections below need its widgets. It also sets the
    // location field to 100, and with no handler connected yet that start value doesn't count as
    // an edit.
    BuildForm();
    connect(m->list, &VLGradientPreviewList::SelectGradient, this, &VLGradientEditor::GradientSelected);
    connect(m->remove, &QPushButton::clicked, this, &VLGradientEditor::OnDeleteStop);
    connect(m->removeAll, &QPushButton::clicked, this, &VLGradientEditor::OnDeleteAllStops);
    connect(m->location, qOverload<int>(&QSpinBox::valueChanged), this, &VLGradientEditor::OnLocationChanged);
    connect(m->red, qOverload<int>(&QSpinBox::valueChanged), this, &VLGradientEditor::OnRed);
    connect(m->green, qOverload<int>(&QSpinBox::valueChanged), this, &VLGradientEditor::OnGreen);
    connect(m->blue, qOverload<int>(&QSpinBox::valueChanged), this, &VLGradientEditor::OnBlue);
    connect(m->opacity, qOverload<int>(&QSpinBox::valueChanged), this, &VLGradientEditor::OnOpacity);
    connect(m->customColor, &QPushButton::clicked, this, &VLGradientEditor::OnCustomColor);
    connect(m->deleteButton, &QPushButton::clicked, this, &VLGradientEditor::OnDelete);
    connect(m->saveAsNew, &QPushButton::clicked, this, &VLGradientEditor::OnSaveAsNew);
    if (VLDeveloperMode::IsOn())
        connect(m->saveAsDefault, &QPushButton::clicked, this, &VLGradientEditor::OnSaveAsDefault);
    else
        m->saveAsDefault->hide();

    auto* scene = new QGraphicsScene(m->view);
    m->view->setScene(scene);
    m->view->setBackgroundBrush(GradientCheckerBrush());
    m_bar = new QGraphicsRectItem;
    m_bar->setPen(Qt::NoPen);
    scene->addItem(m_bar);
    const QSize size = m->view->viewport()->size();
    // The bar needs its rectangle before LayoutStops, which takes the width and height from it. It
    // was added to the scene before any handle, so the handles are drawn on top of it.
    scene->setSceneRect(0, 0, size.width(), size.height());
    m_bar->setRect(0, 0, size.width(), size.height());
    LayoutStops();

    auto* deleteKey = new QAction(m->view);
    deleteKey->setShortcut(QKeySequence(Qt::Key_Delete));
    // With the window context, Delete reaches the action without the stop view having the focus.
    // OnDeleteStop checks for itself whether a stop may go, so the key needs no enabling or
    // disabling along with the button.
    deleteKey->setShortcutContext(Qt::WindowShortcut);
    m->view->addAction(deleteKey);
    connect(deleteKey, &QAction::triggered, this, &VLGradientEditor::OnDeleteStop);

    connect(m->buttons, &QDialogButtonBox::accepted, this, &VLGradientEditor::OnAccept);
    connect(m->buttons, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("VLGradientEditor"), QStringLiteral("GRADIENTEDITORSTYLE"),
                                     VLApplication::GetTheme());
}

// The list widget is a child and is deleted by the QWidget base destructor, which runs after
// members such as m_gradients are destroyed. Without the call below it would hold dangling
// addresses in between.
VLGradientEditor::~VLGradientEditor()
{
    // The list refers to the presets by address: it lets go of them first.
    m->list->Clear();
}

// Creates the widgets and wires each slider to its box; the links to the editor's own handlers are
// made in the constructor. The preset list fills the left column over both rows, with the stop
// editor at the upper right and the buttons below it.
void VLGradientEditor::BuildForm()
{
    QWidget* form = Content();
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("GradientEditor"));
    form->resize(689, 353);
    setWindowTitle(GradientEditorTr("Gradient editor"));
    auto* grid = new QGridLayout(form);
    grid->setObjectName(QStringLiteral("gridLayout_3"));

    m->list = new VLGradientPreviewList(form);
    m->list->setObjectName(QStringLiteral("m_pGradientList"));
    m->list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m->list->setFixedWidth(256);
    m->list->setStyleSheet(QStringLiteral("border: none;"));
    grid->addWidget(m->list, 0, 0, 2, 1);

    m->editor = new QWidget(form);
    m->editor->setObjectName(QStringLiteral("m_pEditor"));
    auto* editorGrid = new QGridLayout(m->editor);
    editorGrid->setObjectName(QStringLiteral("gridLayout_2"));
    m->view = new QGraphicsView(m->editor);
    m->view->setObjectName(QStringLiteral("m_pGraphicsView"));
    m->view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m->view->setFixedHeight(32);
    m->view->setFocusPolicy(Qt::ClickFocus);
    m->view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m->view->setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    m->view->setResizeAnchor(QGraphicsView::AnchorViewCenter);
    m->view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    m->view->setFrameShape(QFrame::NoFrame);
    m->view->setToolTip(GradientEditorTr("Doubleclick to add a gradient stop point"));
    editorGrid->addWidget(m->view, 0, 0, 1, 5);
    editorGrid->addItem(new QSpacerItem(88, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    m->remove = new QPushButton(GradientEditorTr("Remove"), m->editor);
    m->remove->setObjectName(QStringLiteral("m_pRemove"));
    m->remove->setToolTip(GradientEditorTr("Remove the current stop point"));
    // Both remove buttons start disabled, and UpdateRemoveButtons enables them once there are more
    // than two stops.
    m->remove->setEnabled(false);
    editorGrid->addWidget(m->remove, 1, 3);
    m->removeAll = new QPushButton(GradientEditorTr("Remove all"), m->editor);
    m->removeAll->setObjectName(QStringLiteral("m_pRemoveAll"));
    m->removeAll->setToolTip(GradientEditorTr("Remove all stop points"));
    m->removeAll->setEnabled(false);
    editorGrid->addWidget(m->removeAll, 1, 4);

    auto* instruments = new QFrame(m->editor);
    instruments->setObjectName(QStringLiteral("m_pEditTabColorInstruments"));
    instruments->setFrameShape(QFrame::NoFrame);
    instruments->setFrameShadow(QFrame::Sunken);
    instruments->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* instrumentsGrid = new QGridLayout(instruments);
    instrumentsGrid->setObjectName(QStringLiteral("gridLayout"));
    auto* fields = new QGridLayout;
    fields->setObjectName(QStringLiteral("gridLayout_4"));
    fields->setContentsMargins(0, 20, 0, 0);
    instrumentsGrid->addLayout(fields, 0, 0, 1, 3);
    instrumentsGrid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0);
    editorGrid->addWidget(instruments, 2, 0, 1, 5);

    struct GradientFieldRow
    {
        const char* labelName;
        const char* label;
        const char* sliderName;
        const char* boxName;
        int maximum;
        const char* tip;
        bool tipOnBox;
    };
    // The row order is fixed: r is also the index into m->sliders, and the boxes are handed out by
    // position after the loop. UpdateColorControls relies on it too when it pairs its colour box i
    // with slider i + 1.
    const GradientFieldRow rows[] = {
        {"label", "Location:", "m_pEditLocationSlider", "m_pLocation", 100, nullptr, false},
        {"m_pEditTabRedLabel", "R:", "m_pEditTabRedSlider", "m_pRed", 255, "Red value (0 - 255)", true},
        {"m_pEditTabGreenLabel", "G:", "m_pEditTabGreenSlider", "m_pGreen", 255, "Green value (0 - 255)", true},
        {"m_pEditTabBlueLabel", "B:", "m_pEditTabBlueSlider", "m_pBlue", 255, "Blue value (0 - 255)", false},
        {"m_pEditTabOpacityLabel", "Opacity:", "m_pEditTabOpacitySlider", "m_pOpacity", 100, "Opacity (0 -100%)",
         true},
    };
    VLSpinBox* boxes[5] = {};
    for (int r = 0; r < 5; ++r) {
        const GradientFieldRow& row = rows[r];
        auto* label = new QLabel(GradientEditorTr(row.label), instruments);
        label->setObjectName(QLatin1String(row.labelName));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* slider = new VLSlider(Qt::Horizontal, instruments);
        slider->setObjectName(QLatin1String(row.sliderName));
        slider->setRange(0, row.maximum);
        slider->setFocusPolicy(Qt::ClickFocus);
        auto* box = new VLSpinBox(instruments);
        box->setObjectName(QLatin1String(row.boxName));
        box->setRange(0, row.maximum);
        box->setMinimumWidth(50);
        box->setFocusPolicy(Qt::ClickFocus);
        if (row.tip) {
            slider->setToolTip(GradientEditorTr(row.tip));
            if (row.tipOnBox)
                box->setToolTip(GradientEditorTr(row.tip));
        }
        // The two connections form a loop that ends by itself, since setValue with an unchanged
        // value emits nothing. Both widgets have the same range, so neither clamps a value the
        // other has accepted.
        connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
        connect(box, qOverload<int>(&QSpinBox::valueChanged), slider, &QSlider::setValue);
        fields->addWidget(label, r, 0);
        fields->addWidget(slider, r, 1);
        fields->addWidget(box, r, 2);
        boxes[r] = box;
        m->sliders[r] = slider;
    }
    m->location = boxes[0];
    m->location->setSuffix(QStringLiteral("%"));
    m->location->setValue(100);
    m->location->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m->red = boxes[1];
    m->green = boxes[2];
    m->blue = boxes[3];
    m->opacity = boxes[4];
    m->opacity->setSuffix(QStringLiteral("%"));
    m->colorIndex = new QLabel(QStringLiteral("#00000000"), instruments);
    m->colorIndex->setObjectName(QStringLiteral("m_pColorIndex"));
    m->colorIndex->setMinimumWidth(70);
    m->colorIndex->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m->colorIndex->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    fields->addWidget(m->colorIndex, 5, 0);
    m->customColor = new QPushButton(instruments);
    m->customColor->setObjectName(QStringLiteral("m_pCustomColor"));
    m->customColor->setMinimumSize(30, 32);
    m->customColor->setMaximumSize(60, 32);
    m->customColor->setIconSize(QSize(30, 26));
    m->customColor->setToolTip(GradientEditorTr("Custom color"));
    fields->addWidget(m->customColor, 5, 2);
    grid->addWidget(m->editor, 0, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout"));
    m->deleteButton = new QPushButton(GradientEditorTr("Delete"), form);
    m->deleteButton->setObjectName(QStringLiteral("m_pDelete"));
    m->saveAsNew = new QPushButton(GradientEditorTr("Save As New"), form);
    m->saveAsNew->setObjectName(QStringLiteral("m_pSaveAsNew"));
    m->saveAsDefault = new QPushButton(GradientEditorTr("SaveAsDefault"), form);
    m->saveAsDefault->setObjectName(QStringLiteral("m_pSaveAsDefault"));
    m->saveAsDefault->setToolTip(GradientEditorTr("SaveAsDefault"));
    m->buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, form);
    m->buttons->setObjectName(QStringLiteral("m_pButtoBox"));
    bottom->addWidget(m->deleteButton);
    bottom->addWidget(m->saveAsNew);
    bottom->addWidget(m->saveAsDefault);
    bottom->addWidget(m->buttons);
    grid->addLayout(bottom, 1, 1);
}

// ---- the presets ---------------------------------------------------------------

void VLGradientEditor::SetGradients(const QList<VLGradient>& gradients)
{
    // No preset is selected after the refill, so there is nothing to delete until GradientSelected
    // decides again.
    m->deleteButton->setEnabled(false);
    // The list has to let go of the old addresses before assign overwrites or frees the elements
    // behind them.
    m->list->Clear();
    m_gradients.assign(gradients.begin(), gradients.end());
    for (const VLGradient& gradient : m_gradients)
        m->list->AppendGradient(&gradient);
    m->list->SetItemSize(QSize(250, 30));
}

// Returns null for an index outside the list, including the -1 that means no preset, so callers
// can pass m_index unchecked.
const VLGradient* VLGradientEditor::PresetAt(int index) const
{
    if (index < 0 || index >= int(m_gradients.size()))
        return nullptr;
    return &*std::next(m_gradients.begin(), index);
}

// Compares addresses, not values: two presets with equal content keep separate indexes, while a
// copy of a preset, or null, gives -1.
int VLGradientEditor::IndexOf(const VLGradient* gradient) const
{
    int index = 0;
    for (const VLGradient& preset : m_gradients) {
        if (&preset == gradient)
            return index;
        ++index;
    }
    return -1;
}

// Does nothing when the index is already current, so no signal is sent twice for the same choice.
// An index without a preset, such as -1, clears the selection in the list.
void VLGradientEditor::SetCurrentIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    m->list->SetSelectedGradient(PresetAt(index));
    emit CurrentIndexChanged(m_index);
}

// Runs when the list reports a selection. The index is taken from the list's current gradient,
// while the argument decides about the delete button and about rebuilding the stops.
void VLGradientEditor::GradientSelected(const VLGradient* gradient)
{
    m_index = IndexOf(m->list->GetCurrentGradient());
    emit CurrentIndexChanged(m_index);
    // In developer mode any preset from the list can be deleted, otherwise only those not marked
    // as default.
    if (VLDeveloperMode::IsOn())
        m->deleteButton->setEnabled(m_index != -1);
    else
        m->deleteButton->setEnabled(gradient && !gradient->IsDefault());
    m->editor->setEnabled(true);
    // A null selection leaves the stops as they are. DropIndex depends on this: it deselects the
    // preset in the middle of an edit, and the edited stops must survive.
    if (gradient) {
        ClearStops();
        BuildStops();
    }
}

// Loads a gradient from outside and keeps the current preset selected only if it has equal
// content.
void VLGradientEditor::SetGradient(const VLGradient& gradient)
{
    m_gradient = gradient;
    const VLGradient* preset = PresetAt(m_index);
    // This has to happen before BuildStops, which copies the list's current preset over
    // m_gradient. With a differing preset still selected, the gradient passed in would be lost.
    if (preset && *preset != gradient)
        DropIndex();
    ClearStops();
    BuildStops();
}

// Records the same two values as OnAccept but leaves the dialog open. OnRestore goes back to
// whichever was recorded last.
void VLGradientEditor::SaveState()
{
    m_committedIndex = m_index;
    m_committedGradient = m_gradient;
}

void VLGradientEditor::OnRestore()
{
    if (m_committedIndex != m_index) {
        m_index = m_committedIndex;
        m->list->SetSelectedGradient(PresetAt(m_index));
        emit CurrentIndexChanged(m_index);
    }
    // Assigned after the list selection, because a selection signal could run GradientSelected and
    // load the preset into m_gradient.
    m_gradient = m_committedGradient;
    const VLGradient* preset = PresetAt(m_index);
    // The index may point to another preset by now. If 3 was recorded and preset 1 has been
    // deleted since, index 3 holds what used to be at 4; the recorded gradient wins and the
    // selection is dropped.
    if (preset && *preset != m_gradient)
        DropIndex();
    ClearStops();
    BuildStops();
}

VLGradient VLGradientEditor::GetGradient() const
{
    return m_gradient;
}

QList<VLGradient> VLGradientEditor::GetGradients() const
{
    return QList<VLGradient>(m_gradients.begin(), m_gradients.end());
}

const std::list<VLGradient>& VLGradientEditor::GetGradientList() const
{
    return m_gradients;
}

// Asks the list widget instead of returning m_index, and gives -1 when nothing is selected there.
int VLGradientEditor::GetCurrentIndex() const
{
    return IndexOf(m->list->GetCurrentGradient());
}

void VLGradientEditor::Popup(QPoint point)
{
    move(point);
    show();
}

// Appends a preset running from dark blue to cyan. It is not selected, so the gradient being
// edited stays as it is.
void VLGradientEditor::NewGradient()
{
    VLGradient gradient(true);
    gradient.SetFolderName(QObject::tr("Custom Gradients"));
    gradient.SetDefault(false);
    gradient.stops = FromGradientStops({{0.0, QColor(0, 0, 128)}, {1.0, QColor(0, 255, 255)}}).stops;
    m_gradients.push_back(gradient);
    // The list gets the address of the stored copy; the local variable is gone when the method
    // returns.
    m->list->AppendGradient(&m_gradients.back());
}

// Stores a copy of the working gradient as a custom preset, even if it came from a default one,
// and selects it as the last entry. A gradient with fewer than two stops is not stored.
void VLGradientEditor::OnSaveAsNew()
{
    VLGradient gradient = m_gradient;
    gradient.SetDefault(false);
    gradient.SetFolderName(QObject::tr("Custom Gradients"));
    if (gradient.stops.size() > 1) {
        m_gradients.push_back(gradient);
        m->list->AppendGradient(&m_gradients.back());
    }
    SetCurrentIndex(int(m_gradients.size()) - 1);
}

void VLGradientEditor::OnSaveAsDefault()
{
    VLGradientPresetStore::ExportAsDefaults(GetGradients());
}

// Deletes the selected preset and moves the selection to the one before it: after deleting index
// 3, index 2 is current. After deleting index 0 nothing is selected, even if presets remain.
void VLGradientEditor::OnDelete()
{
    const VLGradient* current = m->list->GetCurrentGradient();
    const int index = IndexOf(current);
    if (!current || index < 0)
        return;
    // The list drops the address first and the element is erased afterwards, so the widget never
    // refers to a freed preset. The index was worked out above, while the element still existed.
    m->list->RemoveGradient(current);
    m_gradients.erase(std::next(m_gradients.begin(), index));
    if (index > 0) {
        m_index = -2; // so that SetCurrentIndex acts
        SetCurrentIndex(index - 1);
    } else {
        m_index = -1;
        m->list->SetSelectedGradient(nullptr);
        // Set again because a selection signal sent during the call above could have rewritten
        // m_index through GradientSelected.
        m_index = -1;
        emit CurrentIndexChanged(-1);
    }
}

void VLGradientEditor::OnAccept()
{
    // Recorded before Accept, so whoever reacts to the closing dialog already finds the committed
    // state in place.
    m_committedIndex = m_index;
    m_committedGradient = m_gradient;
    Accept();
}

// ---- the stops -----------------------------------------------------------------

double VLGradientEditor::BarWidth() const
{
    return std::max(1.0, m_bar->rect().width());
}

double VLGradientEditor::BarHeight() const
{
    return m_bar->rect().height();
}

// Rebuilds the handles from the selected preset, or from m_gradient when none is selected, and
// selects the first stop. It also switches the mouse and resize handling of the stop view on, and
// emits CurrentGradientChanged although the user has edited nothing.
void VLGradientEditor::BuildStops()
{
    for (ControlNode* node : m_handles) {
        node->hide();
        if (node->scene())
            node->scene()->removeItem(node);
        // A handle may be the sender of the signal being handled, so it is deleted later from the
        // event loop. Hiding it and taking it out of the scene makes it disappear at once.
        node->deleteLater();
    }
    m_handles.clear();
    m_selected = nullptr;
    m_selectedIndex = -1;
    const VLGradient* current = m->list->GetCurrentGradient();
    // A selected preset replaces the working gradient here. Callers that want to keep a different
    // m_gradient have to deselect the preset first.
    if (current && IndexOf(current) >= 0)
        m_gradient = *current;
    m_stops = ToGradientStops(m_gradient);
    // Positions are fractions of the bar: 0.25 on a bar 400 pixels wide puts the handle at x =
    // 100.
    for (const auto& stop : m_stops)
        AddStopHandle(QPointF(BarWidth() * stop.first, BarHeight() / 2));
    if (!m_handles.isEmpty())
        SelectHandle(0);
    UpdateStopBar();
    UpdateRemoveButtons();
    if (!m_filtering) {
        m->view->viewport()->installEventFilter(this);
        m_filtering = true;
    }
    emit CurrentGradientChanged();
}

// Empties the stop view but leaves m_gradient alone, so BuildStops can recreate the stops from it.
// With the event filter removed, double clicks and resizes are not handled until BuildStops
// installs it again.
void VLGradientEditor::ClearStops()
{
    for (ControlNode* node : m_handles) {
        node->hide();
        if (node->scene())
            node->scene()->removeItem(node);
        node->deleteLater();
    }
    m_handles.clear();
    m_stops.clear();
    m_selected = nullptr;
    m_selectedIndex = -1;
    m->view->viewport()->removeEventFilter(this);
    m_filtering = false;
}

// Adds only the handle; the caller has to put the matching stop into m_stops at the same index. An
// index outside the current handles appends.
ControlNode* VLGradientEditor::AddStopHandle(const QPointF& point, int index)
{
    auto* node = new ControlNode;
    // The square is centred on the item's origin, so the item position is the stop position
    // itself, with no offset to add.
    node->setRect(QRectF(-3.5, -3.5, 7, 7));
    node->setFlag(QGraphicsItem::ItemIsSelectable, true);
    m->view->scene()->addItem(node);
    node->setPos(point);
    if (index < 0 || index >= m_handles.size())
        m_handles.append(node);
    else
        m_handles.insert(index, node);
    // Connected after setPos, so placing the handle isn't taken for a drag by OnStopPosition.
    connect(node, &ControlNode::itemSelectionChange, this, &VLGradientEditor::OnStopSelected);
    connect(node, &ControlNode::positionChanged, this, &VLGradientEditor::OnStopPosition);
    return node;
}

// Makes one handle the only selected one; an index out of range is ignored. setSelected on one
// item doesn't deselect the others, hence the loop.
void VLGradientEditor::SelectHandle(int index)
{
    if (index < 0 || index >= m_handles.size())
        return;
    for (ControlNode* node : m_handles) {
        if (node != m_handles[index] && node->isSelected())
            node->setSelected(false);
    }
    // Selecting an already selected item reports no change, yet its index may have shifted after a
    // removal. The direct call refreshes m_selectedIndex and the fields.
    if (m_handles[index]->isSelected())
        OnStopSelected(m_handles[index], true);
    else
        m_handles[index]->setSelected(true);
}

// Moves a handle from code. The position signal is disconnected meanwhile, because OnStopPosition
// would treat the move as a drag, rewrite the stop and drop the preset; when called from
// OnStopPosition itself, it would also re-enter it.
void VLGradientEditor::MoveHandle(ControlNode* node, const QPointF& pos)
{
    disconnect(node, &ControlNode::positionChanged, this, &VLGradientEditor::OnStopPosition);
    node->setPos(pos);
    connect(node, &ControlNode::positionChanged, this, &VLGradientEditor::OnStopPosition);
}

// Adds a white stop at a point in scene coordinates and selects it. On a bar 400 wide with handles
// at 0 and 400, a point at x = 100 gives index 1 and position 0.25.
void VLGradientEditor::InsertStopAt(const QPointF& point)
{
    int index = m_handles.size();
    for (int i = 0; i < m_handles.size(); ++i) {
        if (m_handles[i]->x() > point.x()) {
            index = i;
            break;
        }
    }
    const double x = std::min(std::max(point.x(), 0.0), BarWidth());
    // Stop and handle go in at the same index, which keeps m_stops and m_handles parallel.
    m_stops.insert(index, qMakePair(x / BarWidth(), QColor(Qt::white)));
    m_gradient = FromGradientStops(m_stops);
    DropIndex();
    AddStopHandle(QPointF(x, BarHeight() / 2), index);
    if (m_selected)
        m_selected->setSelected(false);
    SelectHandle(index);
    UpdateStopBar();
    m->remove->setEnabled(true);
    m->removeAll->setEnabled(true);
    emit CurrentGradientChanged();
}

// The stops keep their fractions and only the pixels change, so the gradient is untouched and no
// change signal is sent.
void VLGradientEditor::ResizeStopBar(const QSize& size)
{
    m->view->scene()->setSceneRect(0, 0, size.width(), size.height());
    m_bar->setRect(0, 0, size.width(), size.height());
    LayoutStops();
}

void VLGradientEditor::LayoutStops()
{
    for (int i = 0; i < m_handles.size() && i < m_stops.size(); ++i)
        MoveHandle(m_handles[i], QPointF(BarWidth() * m_stops[i].first, BarHeight() / 2));
    UpdateStopBar();
}

void VLGradientEditor::UpdateStopBar()
{
    QLinearGradient gradient(m_bar->rect().topLeft(), m_bar->rect().topRight());
    QGradientStops stops;
    for (const auto& stop : m_stops)
        stops.append(QGradientStop(stop.first, stop.second));
    // A stop dragged past its neighbour keeps its index in m_stops, so the order can be 0, 0.8,
    // 0.5, while QGradient wants ascending positions. Only this copy is sorted, as m_stops must
    // stay parallel to the handles. The stable sort keeps stops at the same position in their list
    // order.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    gradient.setStops(stops);
    m_bar->setBrush(QBrush(gradient));
}

// A gradient keeps at least two stops, so removal is offered from three on.
void VLGradientEditor::UpdateRemoveButtons()
{
    const bool more = m_handles.size() > 2;
    m->remove->setEnabled(more);
    m->removeAll->setEnabled(more);
}

// Marks the working gradient as no longer being a preset. The stops stay, because GradientSelected
// ignores a null selection. Without a current preset it returns at once, so a long drag sends the
// index signal only the first time.
void VLGradientEditor::DropIndex()
{
    if (m_index == -1)
        return;
    m_index = -1;
    m->list->SetSelectedGradient(nullptr);
    // Repeated because a selection signal during the call above could have changed m_index through
    // GradientSelected.
    m_index = -1;
    emit CurrentIndexChanged(-1);
}

// Common ending of an edit; the caller has to write m_stops beforehand, since m_gradient and the
// bar are derived from it.
void VLGradientEditor::StopsChanged()
{
    m_gradient = FromGradientStops(m_stops);
    DropIndex();
    UpdateStopBar();
    emit CurrentGradientChanged();
}

void VLGradientEditor::OnStopSelected(ControlNode* node, bool value)
{
    if (!node)
        return;
    node->setSunken(value);
    if (value) {
        // Both members are set before the updates below, which read the stop through them.
        m_selected = node;
        m_selectedIndex = m_handles.indexOf(node);
        UpdateColorControls();
        // The new handle may be reported as selected before the old one is reported as deselected.
        // Only the handle still held clears the selection, so a late report can't wipe out the new
        // choice.
        UpdateLocation();
    } else if (node == m_selected) {
        m_selected = nullptr;
        m_selectedIndex = -1;
    }
}

// Follows a drag of the selected handle; moves of other handles are ignored. The handle is kept
// within the bar and on its middle line: on a bar 400 wide, x = -20 becomes position 0 and x = 300
// becomes 0.75.
void VLGradientEditor::OnStopPosition(ControlNode* node, QPointF pos)
{
    if (!node || node != m_selected || m_selectedIndex < 0 || m_selectedIndex >= m_stops.size())
        return;
    const double x = std::min(std::max(pos.x(), 0.0), BarWidth());
    m_stops[m_selectedIndex].first = x / BarWidth();
    m_gradient = FromGradientStops(m_stops);
    DropIndex();
    MoveHandle(node, QPointF(x, BarHeight() / 2));
    UpdateStopBar();
    UpdateLocation();
    emit CurrentGradientChanged();
}

// Removes the selected stop and selects the one before it, or the new first stop if the first was
// removed. It needs three stops, so two are left.
void VLGradientEditor::OnDeleteStop()
{
    if (m_handles.size() < 3 || !m_selected || m_selectedIndex < 0)
        return;
    ControlNode* node = m_selected;
    const int index = m_selectedIndex;
    // Cleared first, because Qt deselects an item that is hidden, and a report of that must not
    // find the departing handle as the current one. The index was copied for the same reason.
    m_selected = nullptr;
    node->hide();
    m->view->scene()->removeItem(node);
    node->deleteLater();
    m_stops.removeAt(index);
    m_handles.removeAt(index);
    SelectHandle(std::max(0, index - 1));
    m_gradient = FromGradientStops(m_stops);
    DropIndex();
    UpdateStopBar();
    UpdateRemoveButtons();
    emit CurrentGradientChanged();
}

// Keeps the first and last entry in list order and removes those between: of a, b, c, d it takes b
// and then c, both at index 1.
void VLGradientEditor::OnDeleteAllStops()
{
    if (m_handles.size() < 3)
        return;
    // Noted before the removal. If the last of four stops was selected, m_selectedIndex still says
    // 3 after the loop, and SelectHandle(1) corrects it.
    const bool lastSelected = m_selected == m_handles.last();
    while (m_handles.size() > 2) {
        ControlNode* node = m_handles.takeAt(1);
        if (node == m_selected)
            m_selected = nullptr;
        node->hide();
        m->view->scene()->removeItem(node);
        node->deleteLater();
        m_stops.removeAt(1);
    }
    m_gradient = FromGradientStops(m_stops);
    DropIndex();
    SelectHandle(lastSelected ? 1 : 0);
    UpdateStopBar();
    UpdateRemoveButtons();
    emit CurrentGradientChanged();
}

// ---- the fields ----------------------------------------------------------------

void VLGradientEditor::UpdateLocation()
{
    if (!m_selected)
        return;
    // Showing a position must not count as an edit: a stop at 0.333 shows as 33, and through
    // OnLocationChanged that would move it to 0.33. The blocked field doesn't notify its slider
    // either, so the slider is set by hand.
    const QSignalBlocker block(m->location);
    m->location->setValue(int(m_selected->x() / BarWidth() * 100));
    const QSignalBlocker blockSlider(m->sliders[0]);
    m->sliders[0]->setValue(m->location->value());
}

// Takes a whole percentage, so 25 puts the stop at 0.25 and the handle at a quarter of the bar.
void VLGradientEditor::OnLocationChanged(int value)
{
    if (!m_selected || m_selectedIndex < 0 || m_selectedIndex >= m_stops.size())
        return;
    m_stops[m_selectedIndex].first = value * 0.01;
    MoveHandle(m_selected, QPointF(BarWidth() * value * 0.01, m_selected->y()));
    StopsChanged();
}

// Shows the selected stop's colour in the fields, with signals blocked. Opacity is a rounded-down
// percentage: alpha 128 shows as 50, which converts back to 127, so with live signals merely
// selecting a stop would alter its colour.
void VLGradientEditor::UpdateColorControls()
{
    if (!m_selected || m_selectedIndex < 0 || m_selectedIndex >= m_stops.size())
        return;
    const QColor colour = m_stops[m_selectedIndex].second;
    const int values[4] = {colour.red(), colour.green(), colour.blue(), colour.alpha() * 100 / 255};
    VLSpinBox* boxes[4] = {m->red, m->green, m->blue, m->opacity};
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker block(boxes[i]);
        boxes[i]->setValue(values[i]);
        // The bound slider follows without a signal of the field.
        const QSignalBlocker blockSlider(m->sliders[i + 1]);
        m->sliders[i + 1]->setValue(values[i]);
    }
    UpdateColorIndex();
}

QColor VLGradientEditor::ComposedColor() const
{
    return QColor(m->red->value(), m->green->value(), m->blue->value(), m->opacity->value() * 255 / 100);
}

// Shows the fields' colour as text, with alpha first and two hex digits per channel, and as a
// swatch on the button. Full red at 50 percent opacity has alpha 127 and reads #7fff0000.
void VLGradientEditor::UpdateColorIndex()
{
    const QColor colour = ComposedColor();
    m->colorIndex->setText(QStringLiteral("#%1%2%3%4")
                               .arg(colour.alpha(), 2, 16, QLatin1Char('0'))
                               .arg(colour.red(), 2, 16, QLatin1Char('0'))
                               .arg(colour.green(), 2, 16, QLatin1Char('0'))
                               .arg(colour.blue(), 2, 16, QLatin1Char('0')));
    QPixmap swatch(m->customColor->iconSize());
    swatch.fill(colour);
    m->customColor->setIcon(QIcon(swatch));
}

void VLGradientEditor::ApplyColorControls()
{
    if (!m_selected || m_selectedIndex < 0 || m_selectedIndex >= m_stops.size())
        return;
    m_stops[m_selectedIndex].second = ComposedColor();
    m_gradient = FromGradientStops(m_stops);
    UpdateStopBar();
    emit CurrentGradientChanged();
}

// Serves all four colour fields, since the colour is composed from the four of them whichever one
// changed. The text and swatch follow even when no stop is selected.
void VLGradientEditor::OnRed(int)
{
    ApplyColorControls();
    UpdateColorIndex();
    DropIndex();
}

void VLGradientEditor::OnGreen(int)
{
    OnRed(0);
}

void VLGradientEditor::OnBlue(int)
{
    OnRed(0);
}

void VLGradientEditor::OnOpacity(int)
{
    OnRed(0);
}

// Runs the colour dialog for the selected stop. While it is open, colour changes go straight into
// the stop as a preview; rejecting puts m_savedColor back and accepting takes the dialog's final
// colour.
void VLGradientEditor::OnCustomColor()
{
    if (!m_selected || m_selectedIndex < 0 || m_selectedIndex >= m_stops.size())
        return;
    VLColorDialog dialog(this);
    dialog.setWindowTitle(GradientEditorTr("Select a custom color"));
    m_savedColor = m_stops[m_selectedIndex].second;
    // Set before the connections are made, so the start colour isn't taken for a change, which
    // would drop the preset.
    dialog.SetColor(m_savedColor);
    connect(&dialog, &VLColorDialog::ColorChanged, this, &VLGradientEditor::OnCustomColorChanged);
    connect(&dialog, &KTDialog::Rejected, this, &VLGradientEditor::OnRejectedColorDialogChanges);
    connect(&dialog, &KTDialog::Accepted, this, &VLGradientEditor::OnAcceptedColorDialogChanges);
    dialog.Exec();
    emit CurrentGradientChanged();
}

// Updates the stop and the bar only; the fields follow when the dialog is accepted.
void VLGradientEditor::OnCustomColorChanged(QColor color)
{
    if (m_selectedIndex < 0 || m_selectedIndex >= m_stops.size())
        return;
    m_stops[m_selectedIndex].second = color;
    StopsChanged();
}

void VLGradientEditor::OnRejectedColorDialogChanges()
{
    if (m_selectedIndex < 0 || m_selectedIndex >= m_stops.size())
        return;
    m_stops[m_selectedIndex].second = m_savedColor;
    StopsChanged();
}

void VLGradientEditor::OnAcceptedColorDialogChanges()
{
    // The dialog is found through sender(), so this works only as a slot called by the dialog's
    // signal. Called directly, it changes no stop and just emits CurrentGradientChanged.
    auto* dialog = qobject_cast<VLColorDialog*>(sender());
    if (dialog && m_selectedIndex >= 0 && m_selectedIndex < m_stops.size()) {
        m_stops[m_selectedIndex].second = dialog->GetColor();
        m_gradient = FromGradientStops(m_stops);
        DropIndex();
        UpdateColorControls();
        UpdateStopBar();
    }
    emit CurrentGradientChanged();
}

// ---- the stop view -------------------------------------------------------------

bool VLGradientEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (m && m->view && watched == m->view->viewport()) {
        auto onHandle = [this](const QPoint& at) {
            // The bar is a scene item as well, so finding some item under the mouse isn't enough
            // and its type has to be checked.
            const QGraphicsItem* item = m->view->itemAt(at);
            return item && item->type() == ControlNode::Type;
        };
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Swallowed because a left press beside the handles would make the view clear the
            // selection, and the fields would lose their stop.
            if (mouse->button() == Qt::LeftButton && !onHandle(mouse->pos()))
                return true;
            break;
        }
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!onHandle(mouse->pos())) {
                // The mouse position is in viewport pixels, while InsertStopAt compares it with
                // handle positions in the scene.
                InsertStopAt(m->view->mapToScene(mouse->pos()));
                return true;
            }
            break;
        }
        case QEvent::Resize: {
            ControlNode* selected = m_selected;
            const int selectedIndex = m_selectedIndex;
            // No stop counts as selected while the handles move, so position reports can't write
            // into m_stops. The selection is put back unchanged afterwards, and the view still
            // gets the event.
            m_selected = nullptr;
            ResizeStopBar(static_cast<QResizeEvent*>(event)->size());
            m_selected = selected;
            m_selectedIndex = selectedIndex;
            break;
        }
        default:
            break;
        }
    }
    return KTDialog::eventFilter(watched, event);
}

// ---- for tests -----------------------------------------------------------------

QGraphicsView* VLGradientEditor::GetStopView() const
{
    return m->view;
}

QList<ControlNode*> VLGradientEditor::GetHandles() const
{
    return m_handles;
}

int VLGradientEditor::GetSelectedStop() const
{
    return m_selectedIndex;
}

// In list order, index for index with GetHandles; after a drag past a neighbour the positions need
// not ascend.
QVector<QPair<double, QColor>> VLGradientEditor::GetStops() const
{
    return m_stops;
}

VLGradientPreviewList* VLGradientEditor::GetPresetList() const
{
    return m->list;
}

QString VLGradientEditor::GetColorIndexText() const
{
    return m->colorIndex->text();
}
