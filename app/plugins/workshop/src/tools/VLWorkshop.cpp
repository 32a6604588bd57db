/*
 * Builds the tools from the table, keeps them with their wrappers and passes outside events on to
 * them. m_tools and m_wrappers run in parallel, so an index means the same tool in both, and a
 * failing tool leaves both at once. The tracker is made first and deleted after the tools: its
 * pointer tells whether the workshop is initialised, which Initialize, Release and OnUIReady check
 * before anything else. Release removes whatever points at a tool before the tool itself.
 */
#include "VLWorkshop.h"

#include "KTDocumentViewAdapter.h"
#include "KTToolUsageTable.h"
#include "VLBrushPluginWrapper.h"
#include "VLBrushToolGeneral.h"
#include "VLBrushToolManager.h"
#include "VLDiagnostics.h"
#include "VLEssentials.h"
#include "VLGeneralTool.h"
#include "VLPlugin.h"
#include "VLPluginWrapper.h"
#include "VLToolBoxGroups.h"
#include "VLToolViewTracker.h"

#include <exception>

namespace {

// Null means the program's own table. Only the pointer is kept, so the rows must outlive the
// Initialize that reads them.
const std::vector<VLGeneralToolRow>* g_generalToolTestTable = nullptr;

// The framework's own plug-in object.
class VLWorkshopFrameworkPlugin : public VLPlugin
{
public:
    QString GetPluginName() const override { return QStringLiteral("Tool framework"); }
    QString GetPluginID() const override { return QStringLiteral("{7c41d0a2-93e5-4f1b-b6a8-2d5e0c9f1400}"); }
};

// Throwing the stored exception again is the way to get at its type. The callers pass
// std::current_exception() from inside a catch block, so it is not null here.
QString WorkshopExceptionText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& known) {
        return QString::fromLocal8Bit(known.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

} // namespace

VLWorkshop::VLWorkshop(QObject* parent) : VLPluginContainer(parent) {}

// Does nothing more when Release was already called, since that clears m_tracker.
VLWorkshop::~VLWorkshop()
{
    Release();
}

void VLWorkshop::SetTableForTesting(const std::vector<VLGeneralToolRow>* rows)
{
    g_generalToolTestTable = rows;
}

void VLWorkshop::LeaveOut(VLGeneralTool* tool, const char* step, const QString& why)
{
    VL_LOG(QStringLiteral("The tool \"%1\" is left out: %2 failed (%3).").arg(tool->GetName(), QLatin1String(step), why));
    const int index = m_tools.indexOf(tool);
    if (index < 0)
        return;
    // The wrapper goes before the tool it was made around, and the log line above needs the tool's
    // name while it still exists.
    VLPluginWrapper* wrapper = m_wrappers.takeAt(index);
    m_tools.removeAt(index);
    UnregisterPlugin(wrapper);
    delete wrapper;
    delete tool;
}

void VLWorkshop::Initialize()
{
    if (m_tracker)
        return;
    m_tracker = new VLToolViewTracker(this);
    m_tracker->Start();
    VLToolBoxGroups::InitInstance();
    m_frameworkPlugin = new VLWorkshopFrameworkPlugin;
    RegisterPlugin(m_frameworkPlugin);

    m_essentials = new VLEssentials(this);
    m_essentials->Initialize();

    const std::vector<VLGeneralToolRow>& rows = g_generalToolTestTable ? *g_generalToolTestTable
                                                                       : VLWorkshopGeneralTools();
    for (const VLGeneralToolRow& row : rows) {
        VLGeneralTool* tool = nullptr;
        try {
            // A throw leaves tool null, so the check below skips the row; a tool already in the
            // list is not registered twice.
            tool = row.create();
        } catch (...) {
            VL_LOG(QStringLiteral("The tool \"%1\" could not be made: %2")
                       .arg(QLatin1String(row.name), WorkshopExceptionText(std::current_exception())));
        }
        if (!tool || m_tools.contains(tool))
            continue;
        auto* wrapper = new VLPluginWrapper(tool);
        RegisterPlugin(wrapper);
        m_tools.append(tool);
        m_wrappers.append(wrapper);
    }
    // The loop runs over a copy because LeaveOut removes the failing tool from m_tools.
    for (VLGeneralTool* tool : QList<VLGeneralTool*>(m_tools)) {
        try {
            tool->Initialize();
        } catch (...) {
            LeaveOut(tool, "Initialize", WorkshopExceptionText(std::current_exception()));
        }
    }
    for (VLGeneralTool* tool : QList<VLGeneralTool*>(m_tools)) {
        try {
            tool->LoadSettings();
        } catch (...) {
            LeaveOut(tool, "LoadSettings", WorkshopExceptionText(std::current_exception()));
        }
    }

    VLBrushPluginWrapper* mainBrush = nullptr;
    for (VLGeneralTool* tool : qAsConst(m_tools)) {
        auto* brushTool = qobject_cast<VLBrushToolGeneral*>(tool);
        if (!brushTool)
            continue;
        auto* wrapper = new VLBrushPluginWrapper(brushTool);
        m_brushWrappers.append(wrapper);
        // The first brush tool is taken for now and gives way to one named "Brush Tool": with A,
        // "Brush Tool" and B in the list the choice ends on the second.
        if (!mainBrush || brushTool->GetName() == QLatin1String("Brush Tool"))
            mainBrush = wrapper;
    }
    if (mainBrush)
        if (VLBrushToolManager* manager = VLBrushToolManager::GetInstance())
            manager->SetMainBrushPlugin(mainBrush);

    VL_LOG(QStringLiteral("The workshop holds %1 general and %2 basic tools.")
               .arg(m_tools.size())
               .arg(m_essentials->GetPlugins().size()));

    connect(m_tracker, &VLToolViewTracker::CurrentChanged, this, &VLWorkshop::OnCurrentChanged);
    connect(m_tracker, &VLToolViewTracker::DocumentLockChanged, this, &VLWorkshop::OnDocumentLockChanged);
    connect(m_tracker, &VLToolViewTracker::DocumentStateChanged, this, &VLWorkshop::OnDocumentStateChanged);
    // The tracker may already have had a document before the signals were connected, so the tools
    // are told of it by hand.
    if (KTDocumentViewAdapter* current = m_tracker->Current())
        OnCurrentChanged(nullptr, current);
}

void VLWorkshop::Release()
{
    if (!m_tracker)
        return;
    // With the signals cut first, no document change can reach a tool that is being taken down.
    disconnect(m_tracker, nullptr, this, nullptr);
    for (VLGeneralTool* tool : qAsConst(m_tools)) {
        try {
            tool->SaveSettings();
        } catch (...) {
            VL_LOG(QStringLiteral("The settings of \"%1\" could not be saved: %2")
                       .arg(tool->GetName(), WorkshopExceptionText(std::current_exception())));
        }
    }
    // These wrappers were made around the tools, so they go before qDeleteAll(m_tools).
    qDeleteAll(m_brushWrappers);
    m_brushWrappers.clear();
    for (VLPluginWrapper* wrapper : qAsConst(m_wrappers)) {
        UnregisterPlugin(wrapper);
        delete wrapper;
    }
    m_wrappers.clear();
    qDeleteAll(m_tools);
    m_tools.clear();
    if (m_essentials) {
        m_essentials->Release();
        delete m_essentials;
        m_essentials = nullptr;
    }
    UnregisterPlugin(m_frameworkPlugin);
    delete m_frameworkPlugin;
    m_frameworkPlugin = nullptr;
    VLToolBoxGroups::ReleaseInstance();
    delete m_tracker;
    m_tracker = nullptr;
    KTToolUsageTable::SetUIReady(false);
}

void VLWorkshop::OnUIReady()
{
    if (!m_tracker)
        return;
    // Loaded before the main window made its document area: follow it now.
    m_tracker->Start();
    // The table is marked ready before the tools hear of it; Release sets it back.
    KTToolUsageTable::SetUIReady(true);
    for (VLGeneralTool* tool : qAsConst(m_tools))
        tool->OnUIReady();
    if (m_essentials)
        m_essentials->OnUIReady();
}

QList<VLPlugin*> VLWorkshop::GetPlugins() const
{
    QList<VLPlugin*> plugins = VLPluginContainer::GetPlugins();
    if (m_essentials)
        plugins += m_essentials->GetPlugins();
    return plugins;
}

QList<VLGeneralTool*> VLWorkshop::GetTools() const
{
    return m_tools;
}

VLEssentials* VLWorkshop::GetEssentials() const
{
    return m_essentials;
}

// The previous window is not used, and Initialize passes null for it.
void VLWorkshop::OnCurrentChanged(KTDocumentViewAdapter*, KTDocumentViewAdapter* current)
{
    for (VLGeneralTool* tool : qAsConst(m_tools))
        tool->SetCurrentDocument(current);
    if (m_essentials)
        m_essentials->SetDocumentView(current);
}

void VLWorkshop::OnDocumentLockChanged(bool)
{
    for (VLGeneralTool* tool : qAsConst(m_tools))
        tool->UpdateState();
}

void VLWorkshop::OnDocumentStateChanged(int state)
{
    for (VLGeneralTool* tool : qAsConst(m_tools))
        tool->OnDocumentStateChanged(state);
}
