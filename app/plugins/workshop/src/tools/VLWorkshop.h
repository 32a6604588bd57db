#pragma once

// The root of the workshop plug-in library. Initialize follows the current
// document window, makes the tool-box groups and the essentials container
// of the basic tools, then makes the general tools of its creation-order
// table, registers each (as a VLPluginWrapper), calls Initialize on each in
// table order and LoadSettings on all once every one is initialised; a
// tool that throws in either is logged and left out, the others load.
// Release saves every tool's settings before it unregisters them.
//
// It forwards to the general tools: the interface's readiness, the current
// document window (deactivated, changed, activated, then UpdateState), the
// current document's lock and unlock (UpdateState) and its state changes.
// Every brush tool is also a brush plug-in of the brush tool manager (a
// VLBrushPluginWrapper made once the tools loaded); the brush tool's wrapper
// ("Brush Tool", or the first brush tool when there is none of that name) is
// the main brush plug-in, which strokes paths for the paths panel.
// One plug-in object of its own stands for the framework, so the library
// loads ("Plugin OK.") before any tool has landed.

#include "VLPluginContainer.h"
#include "VLToolTables.h"

#include <QList>
#include <QPointer>

class KTDocumentViewAdapter;
class VLBrushPluginWrapper;
class VLEssentials;
class VLGeneralTool;
class VLPluginWrapper;
class VLToolViewTracker;

class VLWorkshop : public VLPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "workshop/1.0")
    Q_INTERFACES(VLIPluginContainer)

public:
    explicit VLWorkshop(QObject* parent = nullptr);
    ~VLWorkshop() override;

    void Initialize() override;
    void Release() override;
    void OnUIReady() override;
    // Its own objects, then those of the essentials container.
    QList<VLPlugin*> GetPlugins() const override;

    // The general tools that loaded, in creation order.
    QList<VLGeneralTool*> GetTools() const;
    VLEssentials* GetEssentials() const;

    // Test seam: the table to make instead of the program's (null restores it).
    static void SetTableForTesting(const std::vector<VLGeneralToolRow>* rows);

private slots:
    void OnCurrentChanged(KTDocumentViewAdapter* previous, KTDocumentViewAdapter* current);
    void OnDocumentLockChanged(bool locked);
    void OnDocumentStateChanged(int state);

private:
    void LeaveOut(VLGeneralTool* tool, const char* step, const QString& why);

    VLToolViewTracker* m_tracker = nullptr;
    QList<VLBrushPluginWrapper*> m_brushWrappers;
    VLEssentials* m_essentials = nullptr;
    VLPlugin* m_frameworkPlugin = nullptr;
    QList<VLGeneralTool*> m_tools;
    QList<VLPluginWrapper*> m_wrappers;
};
