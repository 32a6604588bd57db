/*
 * Keeps a menu in step with the adjustment registry and turns a chosen entry into a new layer. The
 * registry's signals are connected in the constructor, but OnRegistered and OnUnregistred do
 * nothing until Initialize has made the menu and replayed the adjustments registered by then.
 * UpdateState remembers in m_enabled whether a layer can be made now, and entries added later
 * start from that value. OnCreateAdjustment gathers the layer's values in a data object, gives it
 * to a command and passes that to the undo stack.
 */
#include "VLAdjustmentLayerMenu.h"

#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KestUndoStack.h"
#include "LayersWidget.h"
#include "NewAdjustmentLayerData.h"
#include "NewLayerCommand.h"
#include "VLAdjustment.h"
#include "VLAdjustmentManager.h"
#include "VLApplication.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLLayerNames.h"
#include "VLMenuManager.h"

#include <map>

namespace {

QString AdjustmentMenuTr(const char* text)
{
    return QCoreApplication::translate("VLAdjustmentLayerMenu", text);
}

// The "type" of the usage event, by adjustment id.
const std::map<QString, QString>& AdjustmentUsageTypes()
{
    // The values are plain literals that skip AdjustmentMenuTr, so the event reads the same in
    // every interface language. An adjustment missing here still makes its layer, but
    // OnCreateAdjustment sends no event for it.
    static const std::map<QString, QString> types = {
        {QStringLiteral("{00000000-0000-0000-0000-000000000037}"), QStringLiteral("Fill color")},
        {QStringLiteral("{00000000-0000-0000-0000-000000000036}"), QStringLiteral("White Balance")},
        {QStringLiteral("{80000000-0000-0000-0000-000000000000}"), QStringLiteral("Black and White")},
        {QStringLiteral("{00000000-0000-0000-0000-000000000012}"), QStringLiteral("Brightness Contrast")},
        {QStringLiteral("{20000000-0000-0000-0000-000000000000}"), QStringLiteral("Color Balance")},
        {QStringLiteral("{00000000-0000-0000-0000-000000000033}"), QStringLiteral("Color enhancer")},
        {QStringLiteral("{00000000-0000-0000-0000-000000000030}"), QStringLiteral("Colorize")},
        {QStringLiteral("{60000000-0000-0000-0000-000000000000}"), QStringLiteral("Curves")},
        {QStringLiteral("{00000000-0000-0000-0000-000000000031}"), QStringLiteral("Desaturate")},
        {QStringLiteral("{40000000-0000-0000-0000-000000000000}"), QStringLiteral("Exposure")},
        {QStringLiteral("{90000000-0000-0000-0000-000000000000}"), QStringLiteral("Gamma Correction")},
        {QStringLiteral("{00000000-0000-0000-0000-000000000013}"), QStringLiteral("Hue Saturation")},
        {QStringLiteral("{00000000-0000-0000-0000-000000000014}"), QStringLiteral("Invert")},
        {QStringLiteral("{70000000-0000-0000-0000-000000000000}"), QStringLiteral("Levels")},
        {QStringLiteral("{00000000-0000-0000-0000-000000000019}"), QStringLiteral("Photo filter")},
        {QStringLiteral("{50000000-0000-0000-0000-000000000000}"), QStringLiteral("Posterize")},
        {QStringLiteral("{00000000-0000-0000-0000-000000000017}"), QStringLiteral("Color Replacement")},
        {QStringLiteral("{00000000-0000-0000-0000-000000000015}"), QStringLiteral("Sign")},
        {QStringLiteral("{00000000-0000-0000-0000-000000000034}"), QStringLiteral("Color temperature")},
        {QStringLiteral("{00000000-0000-0000-0000-000000000032}"), QStringLiteral("Threshold")},
        {QStringLiteral("{00000000-0000-0000-0000-000000000018}"), QStringLiteral("Tint")},
        {QStringLiteral("{00000000-0000-0000-0000-000000000016}"), QStringLiteral("Watermark")},
    };
    return types;
}

} // namespace

VLAdjustmentLayerMenu::VLAdjustmentLayerMenu(QObject* parent)
    : VLGeneralTool(QStringLiteral("{00000000-0000-0000-0000-000000000009}"), QStringLiteral("Adjustment layer menu"),
                    QString(), 1, parent)
{
    if (VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance()) {
        connect(manager, &VLAdjustmentManager::Registred, this, &VLAdjustmentLayerMenu::OnRegistered);
        connect(manager, &VLAdjustmentManager::Unregistred, this, &VLAdjustmentLayerMenu::OnUnregistred);
    }
}

VLAdjustmentLayerMenu::~VLAdjustmentLayerMenu()
{
    if (m_menu) {
        // The actions were made without a parent and a QMenu does not own what is inserted into
        // it, so deleting the menu alone would leave them behind. The list is a copy, since each
        // delete takes an action out of the menu.
        const QList<QAction*> actions = m_menu->actions();
        for (QAction* action : actions)
            delete action;
        delete m_menu.data();
    }
}

void VLAdjustmentLayerMenu::Initialize()
{
    VLGeneralTool::Initialize();
    if (m_menu)
        return;
    m_menu = VLMenuManager::CreateMenu(VLMenuManager::LayerMenu, 15);
    if (!m_menu)
        return;
    m_menu->setTitle(AdjustmentMenuTr("New adjustment layer"));
    // Starts disabled to agree with m_enabled, which is false at first: UpdateState returns early
    // when nothing changed and would not correct a difference.
    m_menu->setEnabled(false);
    if (VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance()) {
        for (const QString& id : manager->GetRegistered())
            OnRegistered(id, manager->GetAdjustment(id));
    }
    UpdateState();
}

void VLAdjustmentLayerMenu::UpdateState()
{
    if (!m_menu)
        return;
    VLDocumentWidget* widget = GetDocumentWidget();
    KTDocumentInterface* document =
        widget && widget->GetView() && widget->GetView()->GetModel() ? widget->GetView()->GetModel()->GetDocument()
                                                                     : nullptr;
    const bool on = document && !document->GetLockState();
    if (on == m_enabled)
        return;
    m_enabled = on;
    // Each action is switched as well as the menu, because the same actions can also sit in the
    // layers panel's menu, which the state of m_menu does not reach.
    for (QAction* action : m_menu->actions())
        action->setEnabled(on);
    m_menu->setEnabled(on);
}

void VLAdjustmentLayerMenu::OnRegistered(QString id, VLAdjustment* adjustment)
{
    if (!m_menu)
        return;
    const QList<QAction*> before = m_menu->actions();
    if (LayersWidget* layers = LayersWidget::GetInstance()) {
        if (QMenu* panelMenu = layers->GetAdjustmentLayerMenu())
            panelMenu->addActions(before);
    }
    if (!adjustment || !(adjustment->GetFlags() & VLAdjustment::MayBeLayer))
        return;
    auto* action = new VLAdjustmentLayerAction(adjustment->GetName(), id, adjustment);
    // The new entry goes before the first one with a greater text: with Curves and Levels present,
    // Invert lands before Levels. When none is greater, next stays null and insertAction appends;
    // an equal text keeps the older entry first.
    QAction* next = nullptr;
    for (QAction* other : before) {
        if (other->text() > action->text()) {
            next = other;
            break;
        }
    }
    m_menu->insertAction(next, action);
    action->setEnabled(m_enabled);
    connect(action, &QAction::triggered, this, [this, action] { OnCreateAdjustment(action); });
}

void VLAdjustmentLayerMenu::OnUnregistred(QString id, VLAdjustment* adjustment)
{
    if (!m_menu)
        return;
    for (QAction* action : m_menu->actions()) {
        auto* entry = qobject_cast<VLAdjustmentLayerAction*>(action);
        // Id and object must both match, so an entry for another adjustment under the same id
        // stays. Deleting the action also takes it out of every menu that shows it.
        if (entry && entry->GetID() == id && entry->GetAdjustment() == adjustment) {
            delete entry;
            return;
        }
    }
}

void VLAdjustmentLayerMenu::OnCreateAdjustment(QAction* action)
{
    auto* entry = qobject_cast<VLAdjustmentLayerAction*>(action);
    VLDocumentWidget* widget = GetDocumentWidget();
    VLDocumentView* view = widget ? widget->GetView() : nullptr;
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    KTDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!entry || !entry->GetAdjustment() || !document)
        return;
    VLAdjustment* adjustment = entry->GetAdjustment();
    const int i = GetCurrentLayerIndex();
    // Layer indexes are one above the rows of the list: current layer 3 gives index 3, and row 2
    // for the group. Without a current layer (-1) the new one gets index 1, row 0.
    const int a = i == -1 ? 1 : i;
    auto* data = new NewAdjustmentLayerData;
    data->SetLayerID(uint(a));
    data->SetAdjustmentID(adjustment->GetID());
    data->SetBlendMode(0);
    data->SetGroup(uint(GetGroupOfRow(a - 1)));
    data->SetOpacity(1.0);
    data->SetLocks(0);
    // A selection becomes the layer's mask, placed at the selection's top left corner; without one
    // the data has to say that there is no mask.
    if (document->HasSelection()) {
        data->SetMaskCreated(true);
        data->SetMaskEnabled(true);
        data->SetMaskLinked(false);
        data->SetMaskType(false);
        data->SetMaskPos(document->GetSelectionGeometry().topLeft());
        data->SetMask(document->GetSelectionMask());
    } else {
        data->SetMaskCreated(false);
    }
    const QString base = adjustment->GetName().isEmpty()
                             ? AdjustmentMenuTr("New adjustment layer")
                             : adjustment->GetName() + AdjustmentMenuTr(" ");
    data->SetName(MakeUniqueLayerName(document, base));
    auto* command = new NewLayerCommand(model, view->GetLayerSelection(), true);
    command->SetCommandData(data);
    command->setText(AdjustmentMenuTr("New adjustment layer"));
    // With a history the command is handed over to the stack; without one it is run once here and
    // deleted, and cannot be undone.
    if (KestUndoStack* stack = view->GetHistory()) {
        stack->push(command);
    } else {
        command->redo();
        delete command;
    }
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->EditAdjustment();
    const auto type = AdjustmentUsageTypes().find(adjustment->GetID());
    if (type != AdjustmentUsageTypes().end())
        VLApplication::SendStatisticsEvent(QStringLiteral("layer_new_adjustment_layer"), 160,
                                           {{QStringLiteral("type"), type->second}});
}
