/*
 * Turns a two-node line dragged on the canvas into a live gradient preview and, on apply, into one
 * undo step. BeginEditing requests a technical layer, locks the document and holds the history;
 * node moves and bar changes then reach StartProcessing, which renders a snapshot on the thread
 * pool. One rendering runs at a time and later changes collapse into one pending rerun. Apply and
 * cancel wait for both, remove the technical layer and go through EndEditing, which takes back
 * what BeginEditing set up. A non-null m_line means an edit is open, and most handlers test it
 * first.
 */
#include "GradientTool.h"

#include "ControlNode.h"
#include "GeometryItem.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KTSelectionMaskHelper.h"
#include "KestUndoStack.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "LayersWidget.h"
#include "PolylineItem.h"
#include "KTToolUsageTable.h"
#include "VLActivateAction.h"
#include "VLActivateActionByMember.h"
#include "VLApplication.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentLayerLockerForWrite.h"
#include "VLDocumentView.h"
#include "VLGradientPresetStore.h"
#include "VLGradientToolbar.h"
#include "VLIconHelper.h"
#include "VLPixelRatioRound.h"
#include "VLStringHelper.h"
#include "VLToolBarManager.h"
#include "VLToolBoxGroups.h"
#include "VLToolGroupManager.h"

#include <QApplication>
#include <QMainWindow>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QGraphicsScene>
#include <QItemSelectionModel>
#include <QPen>
#include <QtConcurrent>

#include <cstring>
#include <utility>

namespace {

const char kGradientContext[] = "GradientPrivate";

// Looks the text up under kGradientContext. The class's own tr() would search under another
// context and miss these translations.
QString GradientTr(const char* text)
{
    return QCoreApplication::translate(kGradientContext, text);
}

// What belongs to one gradient type: its name, the tool picture, and the name and picture of its
// history icon.
struct GradientTypeRow
{
    const char* text;
    const char* picture;
    const char* historyIcon;
    const char* historyPicture;
};

// The position is the type number used by the bar, by the stored setting and by the renderer, so
// changing the order changes what a stored type means.
const GradientTypeRow kGradientTypes[4] = {
    {"Linear gradient", "theme:linear_gradient.png", "VLGradientTool:linear", "theme:linear_gradient_24.png"},
    {"Circular gradient", "theme:circ_gradient.png", "VLGradientTool:circular", "theme:circ_gradient_24.png"},
    {"Diamond gradient", "theme:rect_gradient.png", "VLGradientTool:diamond", "theme:rect_gradient_24.png"},
    {"Angle gradient", "theme:angle_gradient.png", "VLGradientTool:angle", "theme:angle_gradient_24.png"},
};

// Accepts a real boolean as well as text, so " TRUE " and "1" both read as true. Anything else, a
// missing value included, gives the default.
bool StoredGradientBool(const char* key, bool def)
{
    const QVariant value = VLApplication::GetUserValue(QLatin1String(key));
    if (value.type() == QVariant::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return def;
}

} // namespace

GradientTool::GradientTool(QObject* parent)
    : VLUserInteractionTool(QStringLiteral("{B0000000-0000-0000-0000-000000000012}"), QStringLiteral("Gradient tool"),
                            QString(), 1, parent)
{
    // The watcher reports in the tool's own thread, so the two rendering flags are touched by that
    // thread alone and need no lock.
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, &GradientTool::OnProcessingFinished);
}

GradientTool::~GradientTool()
{
    // No event loop here: the running rendering is waited for directly and
    // nothing more is started.
    m_watcher.waitForFinished();
    // With both flags down, OnCancel below finds nothing to wait for and opens no event loop.
    m_rendering = m_pending = false;
    if (m_line)
        OnCancel();
    // The manager lets go of the bar before it is deleted.
    if (m_bar) {
        VLToolBarManager::Remove(m_bar);
        delete m_bar.data();
    }
}

void GradientTool::Initialize()
{
    VLUserInteractionTool::Initialize();
    m_cursor = QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:gradient_cursor.png"))), 7, 7);

    m_bar = new VLGradientToolbar;
    m_bar->setWindowTitle(GradientTr("Gradient toolbar"));
    connect(m_bar, &VLGradientToolbar::TypeChanged, this, &GradientTool::OnType);
    connect(m_bar, &VLGradientToolbar::SaveGradients, this, &GradientTool::OnSaveGradients);
    // The option signals go straight to StartProcessing, which returns at once while no line is
    // drawn, so changes outside an edit start nothing.
    connect(m_bar, &VLGradientToolbar::BlendModeChanged, this, &GradientTool::StartProcessing);
    connect(m_bar, &VLGradientToolbar::RepeatCountChanged, this, &GradientTool::StartProcessing);
    // A changed gradient matters only when it is the one in use; changes to other entries of the
    // list start no rendering.
    connect(m_bar, &VLGradientToolbar::GradientIndexChanged, this, [this](int index) {
        if (m_bar && index == m_bar->GetCurrentGradientIndex())
            StartProcessing();
    });
    connect(m_bar, &VLGradientToolbar::CurrentGradientChanged, this, &GradientTool::StartProcessing);
    connect(m_bar, &VLGradientToolbar::OutsideChanged, this, &GradientTool::StartProcessing);
    connect(m_bar, &VLGradientToolbar::ReverseChanged, this, &GradientTool::StartProcessing);
    connect(m_bar, &VLGradientToolbar::Commit, this, &GradientTool::OnApply);
    connect(m_bar, &VLGradientToolbar::Cancel, this, &GradientTool::OnCancel);
    connect(m_bar, &VLGradientToolbar::OpacityChanged, this, &GradientTool::StartProcessing);
    connect(m_bar, &VLGradientToolbar::StyleChanged, this, &GradientTool::StartProcessing);
    RegisterToolUI(m_bar, nullptr);

    for (int k = 0; k < 4; ++k) {
        auto* action = new VLActivateActionByMember<GradientTool>(this, &GradientTool::IsAllowChange);
        const TypeAction record{action, GradientTr(kGradientTypes[k].text),
                                VLIconHelper::DisabledIcon(QLatin1String(kGradientTypes[k].picture))};
        // Appended in type order, so the position in this list is the type number that OnType and
        // OnTypeToggled rely on.
        m_typeActions.append(record);
        VLToolGroupManager::Add(action, QString());
        connect(action, &VLActivateAction::ImplicitToggled, this, &GradientTool::OnTypeImplicitToggled);
        connect(action, &VLActivateAction::Toggled, this, &GradientTool::OnTypeToggled);
        VLToolBoxGroups::Bind(VLToolBoxGroups::FillGroup, VLToolBoxGroups::GradientMember + k, action, record.text,
                              record.icon);
        // OnApply puts the same name on its command to show this picture in the history.
        KestCommand::SetIcon(QLatin1String(kGradientTypes[k].historyIcon),
                             QImage(VLStringHelper::DPIAdjustImageName(QLatin1String(kGradientTypes[k].historyPicture))));
    }
    connect(VLGradientPresetStore::Instance(), &VLGradientPresetStore::GradientsChanged, this,
            &GradientTool::OnStoreChanged);
    // The bar needs its list first, since the next call reads the current gradient from it.
    LoadGradients();
    HandGradientToApplication();
}

// ---- settings and presets ------------------------------------------------------

void GradientTool::LoadSettings()
{
    if (!m_bar)
        return;
    // While this is false OnType sends no usage record, so restoring the stored type does not
    // count as the user choosing one.
    m_settingsLoaded = false;
    m_bar->SetType(ReadIntSetting(QStringLiteral("GradientTool/Type"), 0));
    m_bar->SetRepeatCount(ReadIntSetting(QStringLiteral("GradientTool/Repeat"), 1));
    m_bar->SetOpacity(ReadIntSetting(QStringLiteral("GradientTool/Opacity"), 100));
    m_bar->SetStyle(StoredGradientBool("GradientTool/Style", false));
    m_bar->SetOutside(StoredGradientBool("GradientTool/DrawOutside", true));
    m_bar->SetBlendMode(ReadIntSetting(QStringLiteral("GradientTool/BlendMode"), 0));
    m_bar->SetReverse(StoredGradientBool("GradientTool/Reverse", false));
    const bool active = StoredGradientBool("GradientTool/Active", false);
    // Read back from the bar and not from the setting, so the action activated is the one for the
    // type the bar really shows.
    const int type = m_bar->GetType();
    if (active && type >= 0 && type < m_typeActions.size())
        VLToolGroupManager::Activate(m_typeActions[type].action);
    m_settingsLoaded = true;
}

void GradientTool::SaveSettings()
{
    // Active means either the tool's own action or one of the four type actions is checked.
    const bool active = (GetActivateAction() && GetActivateAction()->IsChecked()) || AnyTypeChecked();
    VLApplication::SetUserValue(QStringLiteral("GradientTool/Active"), active);
    if (!m_bar)
        return;
    VLApplication::SetUserValue(QStringLiteral("GradientTool/Type"), m_bar->GetType());
    VLApplication::SetUserValue(QStringLiteral("GradientTool/Repeat"), m_bar->GetRepeatCount());
    VLApplication::SetUserValue(QStringLiteral("GradientTool/DrawOutside"), m_bar->IsOutside());
    VLApplication::SetUserValue(QStringLiteral("GradientTool/Opacity"), m_bar->GetOpacity());
    VLApplication::SetUserValue(QStringLiteral("GradientTool/Style"), m_bar->GetStyle());
    VLApplication::SetUserValue(QStringLiteral("GradientTool/BlendMode"), m_bar->GetBlendMode());
    VLApplication::SetUserValue(QStringLiteral("GradientTool/Reverse"), m_bar->IsReverse());
}

void GradientTool::LoadGradients()
{
    if (m_bar)
        m_bar->Load(VLGradientPresetStore::Instance()->GetGradients());
}

void GradientTool::OnSaveGradients()
{
    if (!m_bar)
        return;
    // Raised around the save, so that a change signal from the store during it is recognised as
    // the tool's own and does not reload the bar.
    m_savingGradients = true;
    VLGradientPresetStore::Instance()->Save(m_bar->GetGradients());
    m_savingGradients = false;
}

void GradientTool::OnStoreChanged()
{
    // Another owner saved: its list is the list of the process now.
    if (!m_savingGradients)
        LoadGradients();
}

// Gives the application a brush with the current stops and the matching Qt gradient kind. The
// stops go over plain: repetition, reverse and the line's position are not part of it.
void GradientTool::HandGradientToApplication()
{
    if (!m_bar)
        return;
    QGradientStops stops;
    for (const auto& stop : ToGradientStops(m_bar->GetCurrentGradient()))
        stops.append(QGradientStop(stop.first, stop.second));
    switch (m_bar->GetType()) {
    // Qt has no diamond gradient, so type 2 is handed over as a linear one.
    case 0:
    case 2: {
        QLinearGradient gradient;
        gradient.setStops(stops);
        VLApplication::SetGradient(QBrush(gradient));
        break;
    }
    case 1: {
        QRadialGradient gradient;
        gradient.setStops(stops);
        VLApplication::SetGradient(QBrush(gradient));
        break;
    }
    case 3: {
        QConicalGradient gradient;
        gradient.setStops(stops);
        VLApplication::SetGradient(QBrush(gradient));
        break;
    }
    default:
        break;
    }
}

// ---- activation ----------------------------------------------------------------

bool GradientTool::AnyTypeChecked() const
{
    for (const TypeAction& type : m_typeActions) {
        if (type.action->IsChecked())
            return true;
    }
    return false;
}

// The signal speaks for one action only, so its argument is ignored and the state is worked out
// anew: the tool is in effect while its own action or any type action is.
void GradientTool::OnTypeImplicitToggled(bool)
{
    bool inEffect = GetActivateAction() && GetActivateAction()->IsImplicitlyChecked();
    for (const TypeAction& type : m_typeActions)
        inEffect = inEffect || type.action->IsImplicitlyChecked();
    OnImplicitToggled(inEffect);
}

// Switching types unchecks one action and checks another; only the checked one counts, and its
// position in the list becomes the bar's type.
void GradientTool::OnTypeToggled(bool checked)
{
    if (!checked || !m_bar)
        return;
    for (int k = 0; k < m_typeActions.size(); ++k) {
        if (m_typeActions[k].action == sender())
            m_bar->SetType(k);
    }
}

void GradientTool::OnType(int type)
{
    // The test for an unchecked action ends the circle in which an action sets the bar's type and
    // the bar's signal activates the action.
    if (type >= 0 && type < m_typeActions.size() && IsActive() && !m_typeActions[type].action->IsChecked())
        VLToolGroupManager::Activate(m_typeActions[type].action);
    StartProcessing();
    if (m_settingsLoaded && IsActive())
        KTToolUsageTable::SendActivation(GetName(), GetModeName());
}

// Returns the untranslated name, unlike the history text in OnApply. Without a bar or with an
// unknown type it is empty.
QString GradientTool::GetModeName() const
{
    const int type = m_bar ? m_bar->GetType() : -1;
    return type >= 0 && type < 4 ? QLatin1String(kGradientTypes[type].text) : QString();
}

void GradientTool::OnActivationChanged(bool active)
{
    // On entry the bar gets the store's current list; on leaving, the gradient in use goes to the
    // application.
    if (active) {
        LoadGradients();
        RefreshCursor();
    } else {
        HandGradientToApplication();
    }
}

void GradientTool::UpdateState() {}

// More than a query: with an open line it can show a question and apply or drop the edit before it
// answers.
bool GradientTool::IsAllowChange()
{
    if (!m_line)
        return true;
    // In the middle of a drag the change is refused without asking.
    if (m_leftHeld)
        return false;
    return AskToLeave();
}

// Returns true when the edit has ended, by either of the first two buttons. Any other answer keeps
// the edit open and returns false.
bool GradientTool::AskToLeave()
{
    KTMessageBox box(KTMdiArea::MainWindow());
    box.setWindowTitle(QStringLiteral("Velmora"));
    box.SetIcon(KTMessageBox::QuestionIcon);
    box.SetText(GradientTr("You are about to leave gradient without applying it.\nHow do you want to proceed?"));
    box.AddButton(GradientTr("Apply"), KTMessageBox::Yes);
    box.AddButton(GradientTr("Do not apply"), KTMessageBox::No);
    box.AddButton(GradientTr("Return back"), KTMessageBox::Cancel);
    box.SetDefaultButton(KTMessageBox::Yes);
    const int answer = box.Exec();
    if (answer == KTMessageBox::Yes) {
        OnApply();
        return true;
    }
    if (answer == KTMessageBox::No) {
        OnCancel();
        return true;
    }
    return false;
}

void GradientTool::OnDocumentAboutClose(KTDocumentInterface* document)
{
    // Other documents may close without a question; only the edited one matters.
    if (m_line && document == m_document)
        AskToLeave();
}

// ---- the cursor ----------------------------------------------------------------

bool GradientTool::CanDraw() const
{
    VLDocumentView* view = GetDocumentView();
    if (!view || !view->GetModel() || !view->GetLayerSelection())
        return false;
    // Exactly one selected row is required, as the gradient has one target.
    const QModelIndexList rows = view->GetLayerSelection()->selectedRows();
    if (rows.size() != 1)
        return false;
    const int r = rows.first().row();
    KTDocumentModel* model = view->GetModel();
    // Either lock bit refuses, and here that holds for a mask as well.
    bool ok = (model->GetLockFlags(r) & (2 | 8)) == 0;
    // The model's rows start at 0 and the document's layers at 1. A layer of another type is
    // accepted only when its mask is selected.
    if (KTDocumentInterface* document = model->GetDocument())
        ok = ok && (document->GetLayerType(uint(r + 1)) == 0 || model->GetMaskSelected(r));
    return ok;
}

void GradientTool::UpdateCursor(const QPointF&)
{
    RefreshCursor();
}

void GradientTool::RefreshCursor()
{
    // An inactive tool must not replace the cursor of the one in use.
    if (!IsActive())
        return;
    if (VLDocumentView* view = GetDocumentView())
        view->SetOverrideCursor(CanDraw() ? m_cursor : QCursor(Qt::ForbiddenCursor));
}

// Gives the 1-based document index of the first selected row, or -1 without a view or selection.
int GradientTool::CurrentLayerIndex() const
{
    VLDocumentView* view = GetDocumentView();
    if (!view || !view->GetLayerSelection())
        return -1;
    const QModelIndexList rows = view->GetLayerSelection()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row() + 1;
}

// ---- the line ------------------------------------------------------------------

QList<ControlNode*> GradientTool::GetNodes() const
{
    return m_line ? m_line->controlNodes() : QList<ControlNode*>();
}

void GradientTool::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons,
                                const Tablet::TabletProperties&)
{
    if (button != Qt::LeftButton)
        return;
    m_leftHeld = true;
    m_dragged = nullptr;
    if (m_line) {
        // A press grabs the node under it (the nearer one within its size).
        VLDocumentView* view = GetDocumentView();
        // Distances are measured in view coordinates, so a node can be grabbed from 8 units away
        // on screen at any zoom.
        double best = 8.0;
        for (ControlNode* node : m_line->controlNodes()) {
            const QPointF at = view ? QPointF(view->mapFromScene(node->scenePos())) : node->scenePos();
            const QPointF press = view ? QPointF(view->mapFromScene(pos)) : pos;
            const double distance = QLineF(at, press).length();
            // On equal distance the later node wins. Right after a click without a drag both nodes
            // share one place, and this picks the end node, which also lies on top.
            if (distance <= best) {
                best = distance;
                m_dragged = node;
            }
        }
        // A press near no node leaves m_dragged null, so the following moves do nothing and the
        // existing line stays.
        return;
    }
    BeginLine(pos);
}

void GradientTool::OnMouseMove(const QPointF& pos, const QPointF&, Qt::MouseButtons buttons,
                               const Tablet::TabletProperties&)
{
    if (!(buttons & Qt::LeftButton) || !m_dragged || !m_line)
        return;
    // A node's position is relative to its parent item, so the scene point is converted first. The
    // move then reaches OnPositionChanged through the node's signal.
    m_dragged->setPos(m_dragged->parentItem() ? m_dragged->parentItem()->mapFromScene(pos) : pos);
}

void GradientTool::OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    if (button != Qt::LeftButton)
        return;
    // The release point counts as a last move. On release the left button is no longer among the
    // held ones, so it is added back or the move would be ignored.
    OnMouseMove(pos, pos, buttons | Qt::LeftButton, {});
    // Cleared only now, after which IsAllowChange may ask its question again.
    m_leftHeld = false;
    m_dragged = nullptr;
}

void GradientTool::BeginLine(const QPointF& pos)
{
    VLDocumentView* view = GetDocumentView();
    // BeginEditing comes last because it locks the document and takes the technical layer; it must
    // not run when one of the cheaper tests fails.
    if (m_line || !view || !view->scene() || !CanDraw() || !BeginEditing())
        return;
    // The result is cast without a check, so the number has to be one for which the factory makes
    // a PolylineItem.
    m_line = static_cast<PolylineItem*>(GeometryItem::ItemFactory(4));
    view->scene()->addItem(m_line);
    // Width 0 is Qt's cosmetic pen, one pixel wide at any zoom.
    m_line->setPen(QPen(QBrush(Qt::white, Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    m_line->editActivate(true);
    ControlNode* start = nullptr;
    // Both nodes start at the press point. The loop leaves the second in m_dragged, so the same
    // press goes on to drag the end of the line.
    for (int k = 0; k < 2; ++k) {
        ControlNode* node = m_line->addPoint(pos);
        node->setRect(QRectF(-3.5, -3.5, 7, 7));
        node->setNodeColors(QColor(0x7D, 0x85, 0xFF), QColor(0x7D, 0x85, 0xFF), Qt::white);
        // Marks the node as start (0) or end (1); Snapshot reads this instead of trusting the
        // order of the list.
        node->setData(0, k);
        node->setFlag(QGraphicsItem::ItemIsMovable, true);
        node->setFlag(QGraphicsItem::ItemIsSelectable, true);
        // Connected once the node is in place, so the first rendering comes from a move and not
        // from its creation.
        connect(node, &ControlNode::positionChanged, this, &GradientTool::OnPositionChanged);
        if (k == 0)
            start = node;
        else
            node->setZValue(int(start->zValue()) + 1);
        m_dragged = node;
    }
}

void GradientTool::OnPositionChanged(ControlNode*, QPointF)
{
    StartProcessing();
}

// Returns true with the whole edit set up, or false with the view, document and history hold given
// back. A document that is already locked is refused before anything is changed.
bool GradientTool::BeginEditing()
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = view && view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
    const int index = CurrentLayerIndex();
    if (!document || index < 1 || document->GetLockState())
        return false;
    m_view = view;
    m_document = document;
    // The technical layer is laid over the target's pixels as they are now,
    // and the apply records them: the history stays where it is until the
    // edit's step is pushed or the edit is dropped.
    m_historyHold.Reset(view->GetHistory(), KestUndoStack::SessionHold);
    m_layerIndex = index;
    // The target is fixed here for the whole edit; selecting the layer or its mask later does not
    // redirect it.
    m_maskTarget = view->GetModel()->GetMaskSelected(index - 1);
    view->EnableAutoscroll(true);
    bool made = false;
    if (m_maskTarget) {
        document->EmitAboutRequesAdditionalMask(uint(index));
        made = document->RequestAdditionalMask(uint(index), true);
    } else {
        document->EmitAboutRequesAdditionalLayer(uint(index));
        made = document->RequestAdditionalLayer(uint(index), true);
    }
    // EndEditing would be wrong here, since the document is not yet locked and the interactive
    // edit has not begun; only the steps taken so far are undone.
    if (!made) {
        view->EnableAutoscroll(false);
        m_historyHold.Reset();
        m_document = nullptr;
        m_view = nullptr;
        return false;
    }
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->OnBlockStylization(true);
    document->BeginInteractiveEdit();
    if (m_bar)
        m_bar->ShowOperationButtons(true);
    // This lock lasts until EndEditing.
    document->Lock();
    m_rendering = m_pending = false;
    connect(document, &KTDocumentInterface::WantToClose, this, &GradientTool::OnDocumentAboutClose,
            Qt::UniqueConnection);
    return true;
}

// Closes an edit after apply, cancel or an early exit. It does not remove the technical layer; the
// callers do that first, while the document and layer index are still known.
void GradientTool::EndEditing()
{
    if (m_view)
        m_view->EnableAutoscroll(false);
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->OnBlockStylization(false);
    if (m_document) {
        m_document->EndInteractiveEdit();
        // Unlocks only what is still locked.
        if (m_document->GetLockState())
            m_document->Unlock();
        disconnect(m_document, &KTDocumentInterface::WantToClose, this, &GradientTool::OnDocumentAboutClose);
    }
    if (m_bar)
        m_bar->ShowOperationButtons(false);
    m_rendering = m_pending = false;
    m_dragged = nullptr;
    if (m_line) {
        // Hidden now and deleted on a later pass of the event loop, but m_line is cleared at once,
        // so all tests of it see the edit as over.
        m_line->hide();
        m_line->deleteLater();
        m_line = nullptr;
    }
    m_document = nullptr;
    m_view = nullptr;
    m_layerIndex = -1;
    m_maskTarget = false;
    // On cancel this frees the history. On apply the hold has been moved into OnApply, which keeps
    // it until after its push.
    m_historyHold.Reset();
}

// ---- rendering -----------------------------------------------------------------

GradientRendering::ProcessingData GradientTool::Snapshot() const
{
    // All options and the line are copied by value in the tool's thread, so the worker never reads
    // the bar or the nodes. Only the document is shared.
    GradientRendering::ProcessingData data;
    data.document = m_document;
    data.layerIndex = uint(m_layerIndex);
    data.maskTarget = m_maskTarget;
    if (m_bar) {
        data.repeatCount = m_bar->GetRepeatCount();
        data.pingPong = m_bar->GetStyle() ? 1 : 0;
        data.type = m_bar->GetType();
        data.opacity = m_bar->GetOpacity();
        data.composeMode = GradientRendering::ComposeModeOfBlendMode(m_bar->GetBlendMode());
        data.gradient = m_bar->GetCurrentGradient();
        data.drawOutside = m_bar->IsOutside();
        data.reverse = m_bar->IsReverse();
    }
    const QList<ControlNode*> nodes = GetNodes();
    // With fewer than two nodes start and end stay at (0, 0).
    if (nodes.size() >= 2) {
        // Goes by the marks set in BeginLine, so a reordered node list would not swap the ends of
        // the gradient.
        ControlNode* start = nodes.first()->data(0).toInt() == 0 ? nodes.first() : nodes.last();
        ControlNode* end = start == nodes.first() ? nodes.last() : nodes.first();
        data.start = VLPixelRatioRound::MapFromCanvas(start->scenePos());
        data.end = VLPixelRatioRound::MapFromCanvas(end->scenePos());
    }
    if (m_document && m_document->HasSelection()) {
        data.hasSelection = true;
        data.selection = m_document->GetSelectionGeometry();
    }
    return data;
}

void GradientTool::StartProcessing()
{
    if (!m_line || !m_document)
        return;
    // However many changes arrive during a rendering, they cost one more run: ten node moves set
    // the same flag, and the rerun takes a new snapshot with the last position.
    if (m_rendering) {
        m_pending = true;
        return;
    }
    const GradientRendering::ProcessingData data = Snapshot();
    m_rendering = true;
    m_pending = false;
    ++m_renderCount;
    // The lambda holds its own copy of the snapshot, which stays valid when the edit moves on.
    m_watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                          [data] { GradientRendering::Process(data); }));
}

void GradientTool::OnProcessingFinished()
{
    // Has to come before the restart, as StartProcessing would otherwise only set the pending flag
    // again and no run would follow.
    m_rendering = false;
    if (m_pending) {
        StartProcessing();
        return;
    }
    // Sent only when nothing is pending, so a waiter is not woken by a rendering that is already
    // out of date.
    emit RenderingFinished();
}

// Waits for the running rendering and also for a pending rerun, so the technical layer matches the
// latest options afterwards.
void GradientTool::WaitForRunningRendering()
{
    if (!m_rendering && !m_pending)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    connect(this, &GradientTool::RenderingFinished, &loop, &QEventLoop::quit);
    // The nested loop is needed to deliver the watcher's finished signal, which starts the pending
    // run. User input is kept out, so the line and options cannot change during the wait.
    if (m_rendering || m_pending)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
}

void GradientTool::WaitForRenderings()
{
    WaitForRunningRendering();
}

// ---- apply and cancel ----------------------------------------------------------

void GradientTool::OnApply()
{
    if (!m_line)
        return;
    // The edit ends before its step is pushed; the hold goes after the push.
    const KestHistoryHold hold = std::move(m_historyHold);
    WaitForRunningRendering();
    // Copied to locals because EndEditing clears the members while the code after it still needs
    // the values.
    KTDocumentInterface* document = m_document;
    const int i = m_layerIndex;
    const bool mask = m_maskTarget;
    const int type = m_bar ? m_bar->GetType() : -1;
    const QString text = type >= 0 && type < 4 ? GradientTr(kGradientTypes[type].text) : QString();
    const QString icon = type >= 0 && type < 4 ? QLatin1String(kGradientTypes[type].historyIcon) : QString();
    KestUndoStack* stack = m_view ? m_view->GetHistory() : nullptr;
    if (!document || i < 1) {
        EndEditing();
        return;
    }
    const uint index = uint(i);
    const QRect K(QPoint(0, 0), document->GetDocumentSize());
    // Removes the technical layer. Each exit after this point calls it before EndEditing, and only
    // after the last read of that layer's image and backdrop.
    auto drop = [&] {
        if (mask)
            document->RemoveAdditionalMask(index);
        else
            document->RemoveAdditionalLayer(index);
    };
    QRect R = K;
    if (K.isEmpty()) {
        drop();
        EndEditing();
        return;
    }
    // A selection narrows the area from the whole canvas to what KTSelectionMaskHelper returns for
    // the technical image.
    if (document->HasSelection()) {
        VLImageRGBA32* technical = mask ? document->GetAdditionalMaskImage(index) : document->GetAdditionalLayerImage(index);
        if (technical)
            R = KTSelectionMaskHelper::CrossSelection(*technical, R);
    }
    if (R.isEmpty()) {
        drop();
        EndEditing();
        return;
    }
    const QRect LR = mask ? document->GetMaskRect(index) : document->GetLayerRect(index);
    QPoint O;
    // The top-left of the layer after the apply. A layer at (20, 10) under an area starting at (0,
    // 0) gets (0, 0), as the layer has to reach both.
    if (!LR.isEmpty())
        O = QPoint(std::min(LR.left(), R.left()), std::min(LR.top(), R.top()));
    else
        O = R.topLeft() - LR.topLeft();
    // The part of the area that already has layer pixels, which are the ones undo must bring back.
    const QRect F = R.intersected(LR);
    // The backdrop holds the target with the gradient merged in, in an image with its own
    // rectangle. Both are taken before drop() removes them.
    const VLImageRGBA32 B = mask ? document->GetAdditionalMaskBackdrop(index) : document->GetAdditionalLayerBackdrop(index);
    const QRect BR = mask ? document->GetAdditionalMaskBackdropRect(index) : document->GetAdditionalLayerBackdropRect(index);
    bool maskType = true;
    if (mask)
        document->GetMaskType(index, maskType);
    // U becomes the undo image, V the redo image and M the enlarged layer, used only when the
    // layer has to grow.
    VLImageRGBA32 U, V, M;
    // The layer's new rectangle. A layer of 50 by 50 at (20, 10) and an area of 100 by 100 at (0,
    // 0) give 100 by 100 at (0, 0).
    QRect N = LR.isEmpty() ? R : (LR | R);
    N.moveTopLeft(O);
    {
        KTDocumentLayerLockerForRead locker(document, index);
        VLImageRGBA32* L = mask ? document->GetLayerMask(index) : document->GetLayerImage(index);
        // The old pixels are saved before the write below. Subtracting the layer's top-left turns
        // canvas into layer coordinates.
        if (L && !F.isEmpty())
            U = L->CopyRegion(F.translated(-LR.topLeft()));
        // Three coats in a fixed order: the background for pixels that did not exist, the old
        // layer at its place, then the merged pixels, which must come last to replace the old ones
        // inside the area.
        if (N != LR && L) {
            M = VLImageRGBA32(N.width(), N.height(), false);
            M.Fill(KTRGBA32i{mask && maskType ? 0xFF000000u : 0u});
            M.CopyRect(*L, QRect(), QRect(LR.topLeft() - N.topLeft(), LR.size()));
            M.CopyRect(B, R.translated(-BR.topLeft()), R.translated(-N.topLeft()));
        }
        // Clipped to the backdrop's image, so the redo copy never asks for pixels outside it.
        const QRect fromBackdrop = R.translated(-BR.topLeft()).intersected(B.GetImageRect());
        if (!fromBackdrop.isEmpty())
            V = B.CopyRegion(fromBackdrop);
    }
    {
        // The enlarged image was composed under the read lock, so the write lock covers just the
        // final store.
        KTDocumentLayerLockerForWrite locker(document, index);
        VLImageRGBA32* L = mask ? document->GetLayerMask(index) : document->GetLayerImage(index);
        if (L) {
            // A layer that keeps its rectangle is overwritten in place; one that grows is replaced
            // as a whole.
            if (N == LR)
                L->CopyRect(B, R.translated(-BR.topLeft()), R.translated(-LR.topLeft()));
            else
                *L = M;
        }
    }
    // Old and new pixels are comparable only when the layer did not grow and both copies have the
    // same size. If they are equal, no step is recorded.
    const bool unchanged = N == LR && U.Size() == V.Size() && U == V;
    if (unchanged) {
        drop();
        document->BlendRect(R);
        EndEditing();
        return;
    }
    KestCommand* command = nullptr;
    if (mask) {
        // The layer's image may now start farther left or higher, so its position has to follow,
        // or the pixels would show up shifted.
        document->SetMaskPosition(index, O);
        drop();
        document->SetAdditionalLayerProcessor(index, nullptr);
        auto* data = new LayerMaskPaintCommandData;
        data->SetLayerID(index);
        // Redo covers the painted area, while undo carries the layer's old rectangle, from before
        // it grew.
        data->SetRedoGeometry(R);
        data->SetUndoGeometry(LR);
        data->SetUndoImage(U, U.GetImageRect());
        data->SetRedoImage(V, V.GetImageRect());
        command = new LayerMaskPaintCommand(document, false);
        command->SetCommandData(data);
    } else {
        document->SetLayerPosition(index, O);
        drop();
        auto* data = new LayerPaintCommandData;
        data->SetLayerID(index);
        data->SetRedoGeometry(R);
        data->SetUndoGeometry(LR);
        data->SetUndoImage(U, U.GetImageRect());
        data->SetRedoImage(V, V.GetImageRect());
        // The new pixels are already in the layer, so this command is built with false; the fill
        // tool leaves the first write to redo and passes true.
        command = new LayerPaintCommand(document, false);
        command->SetCommandData(data);
    }
    command->setText(text);
    command->SetIcon(icon);
    // Covers the old layer, its new extent and the painted area.
    document->BlendRect(N | R);
    // The document has to be unlocked and the edit closed before the command reaches the history.
    EndEditing();
    // Without a history the command is dropped, but the pixels written above remain.
    if (stack)
        stack->push(command);
    else
        delete command;
}

void GradientTool::OnCancel()
{
    if (!m_line)
        return;
    // The worker writes into the technical layer, so it has to be finished before that layer is
    // removed.
    WaitForRunningRendering();
    if (m_document && m_layerIndex >= 1) {
        if (m_maskTarget)
            m_document->RemoveAdditionalMask(uint(m_layerIndex));
        else
            m_document->RemoveAdditionalLayer(uint(m_layerIndex));
    }
    // Kept in a local because EndEditing clears the member, and the redraw comes after the unlock.
    KTDocumentInterface* document = m_document;
    EndEditing();
    if (document)
        document->BlendRect(QRect());
}

// ---- keys and views ------------------------------------------------------------

void GradientTool::OnKeyPressed(int key)
{
    // Only Escape and the two Enter keys matter, and only during an edit.
    if (!m_line || (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter))
        return;
    // A visible dialog, or a popup that belongs to a combo box or slider spin box, takes the key
    // for itself; without this, Enter in a drop-down would also apply the gradient.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (qobject_cast<QDialog*>(top) || qobject_cast<KTDialog*>(top))
            return;
        QWidget* parent = top->parentWidget();
        if (parent && parent->isVisible() &&
            (qobject_cast<QComboBox*>(parent) || parent->inherits("VLSpinBoxWithSlider")))
            return;
        // A combo box's drop-down is a top-level frame whose parent chain
        // leads to its box.
        if (top->inherits("QComboBoxPrivateContainer"))
            return;
    }
    // No decision during a mouse drag or under a modal window.
    if (QGuiApplication::mouseButtons() != Qt::NoButton || QGuiApplication::modalWindow())
        return;
    if (key == Qt::Key_Escape)
        OnCancel();
    else
        OnApply();
}

void GradientTool::OnCurrentDocumentChanged(KTDocumentViewAdapter* previous)
{
    // An edit belongs to its document: another current view cancels it there.
    if (m_line && m_view && m_view != GetDocumentView())
        OnCancel();
    VLUserInteractionTool::OnCurrentDocumentChanged(previous);
}

void GradientTool::OnViewAttached(VLDocumentView* view)
{
    VLUserInteractionTool::OnViewAttached(view);
    if (!view)
        return;
    // What decides whether the tool can draw here.
    m_watchedRows = view->GetLayerSelection();
    if (m_watchedRows)
        connect(m_watchedRows, &QItemSelectionModel::selectionChanged, this, &GradientTool::RefreshCursor,
                Qt::UniqueConnection);
    m_watchedModel = view->GetModel();
    m_watchedDocument = m_watchedModel ? m_watchedModel->GetDocument() : nullptr;
    if (m_watchedModel)
        connect(m_watchedModel, &KTDocumentModel::MaskSelectedChanged, this, &GradientTool::RefreshCursor,
                Qt::UniqueConnection);
    if (m_watchedDocument)
        connect(m_watchedDocument, &KTDocumentInterface::LocksChanged, this, &GradientTool::RefreshCursor,
                Qt::UniqueConnection);
}

void GradientTool::OnViewDetached(VLDocumentView* view)
{
    // The window may be going: its rendering ends here, before the
    // document can.
    if (m_line && (!m_view || view == m_view)) {
        // A direct wait and cleared flags, as in the destructor: a pending rerun is dropped, and
        // OnCancel below opens no event loop.
        m_watcher.waitForFinished();
        m_rendering = m_pending = false;
    }
    // The view may be half gone: only what is still alive is let go.
    if (m_watchedRows)
        disconnect(m_watchedRows, nullptr, this, nullptr);
    if (m_watchedModel)
        disconnect(m_watchedModel, nullptr, this, nullptr);
    // Only this one signal is disconnected from the document. The close signal belongs to the
    // edit, and EndEditing takes care of it.
    if (m_watchedDocument)
        disconnect(m_watchedDocument, &KTDocumentInterface::LocksChanged, this, &GradientTool::RefreshCursor);
    m_watchedRows = nullptr;
    m_watchedModel = nullptr;
    m_watchedDocument = nullptr;
    // The edit is cancelled when its own view goes, or when that view is already unknown;
    // detaching another view leaves it open.
    if (m_line && (!m_view || view == m_view))
        OnCancel();
    VLUserInteractionTool::OnViewDetached(view);
}
