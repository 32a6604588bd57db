/*
 * Holds the identity of a tool, offers empty hooks for it to fill, and keeps track of the document
 * it works on. SetCurrentDocument is the switch: it changes m_adapter and calls the hooks around
 * that change. The queries for widget, layer and group start at m_adapter and return null, -1 or 0
 * when a link on the way is missing.
 */
#include "VLGeneralTool.h"

#include "KTDocumentModel.h"
#include "KTDocumentViewAdapter.h"
#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"

#include <QItemSelectionModel>

VLGeneralTool::VLGeneralTool(const QString& id, const QString& name, const QString& translatableName, int number,
                             QObject* parent)
    : QObject(parent), m_id(id), m_name(name), m_translatableName(translatableName), m_number(number)
{
}

VLGeneralTool::~VLGeneralTool() = default;

int VLGeneralTool::GetInterfaceType() const
{
    return 1;
}

QString VLGeneralTool::GetName() const
{
    return m_name;
}

QString VLGeneralTool::GetTranslatableName() const
{
    return m_translatableName;
}

int VLGeneralTool::GetNumber() const
{
    return m_number;
}

QString VLGeneralTool::GetID() const
{
    return m_id;
}

void VLGeneralTool::Initialize() {}
void VLGeneralTool::SaveSettings() {}
void VLGeneralTool::LoadSettings() {}
void VLGeneralTool::OnUIReady() {}
void VLGeneralTool::UpdateState() {}
void VLGeneralTool::OnDocumentStateChanged(int) {}
void VLGeneralTool::OnDocumentActivated() {}
void VLGeneralTool::OnDocumentDeactivated() {}
void VLGeneralTool::OnCurrentDocumentChanged(KTDocumentViewAdapter*) {}

VLDocumentWidget* VLGeneralTool::GetDocumentWidget() const
{
    return m_adapter ? m_adapter->GetDocumentWidget() : nullptr;
}

KTDocumentViewAdapter* VLGeneralTool::GetCurrentAdapter() const
{
    return m_adapter;
}

int VLGeneralTool::GetCurrentLayerIndex() const
{
    VLDocumentView* view = m_adapter ? m_adapter->GetView() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!selection)
        return -1;
    // The result counts from one: selected row 0 gives 1. No row or several rows give -1.
    const QModelIndexList rows = selection->selectedRows();
    return rows.size() == 1 ? rows.first().row() + 1 : -1;
}

int VLGeneralTool::GetGroupOfRow(int row) const
{
    VLDocumentView* view = m_adapter ? m_adapter->GetView() : nullptr;
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    if (!model || row < 0 || row >= model->rowCount())
        return 0;
    int groupRow = -1;
    // The row passed in counts from zero and the result from one, which leaves 0 to mean no group:
    // a group at row 4 gives 5.
    return model->GetGroupIndex(row, groupRow) && groupRow >= 0 ? groupRow + 1 : 0;
}

void VLGeneralTool::SetCurrentDocument(KTDocumentViewAdapter* adapter)
{
    if (adapter == m_adapter)
        return;
    KTDocumentViewAdapter* previous = m_adapter;
    // The order matters to the hooks: OnDocumentDeactivated still finds the old adapter in
    // m_adapter, while OnCurrentDocumentChanged finds the new one and gets the old as its
    // argument.
    if (previous)
        OnDocumentDeactivated();
    m_adapter = adapter;
    OnCurrentDocumentChanged(previous);
    if (adapter)
        OnDocumentActivated();
    UpdateState();
}

int VLGeneralTool::ReadIntSetting(const QString& key, int defaultValue)
{
    const QVariant stored = VLApplication::GetUserValue(key);
    // A missing value gives the default silently; only a value that is there but does not convert,
    // such as "abc", is logged.
    if (!stored.isValid() || stored.isNull())
        return defaultValue;
    bool ok = false;
    const int value = stored.toInt(&ok);
    if (ok)
        return value;
    VL_LOG(QStringLiteral("The stored value of \"%1\" is no number; the default %2 is used.")
               .arg(key)
               .arg(defaultValue));
    return defaultValue;
}
