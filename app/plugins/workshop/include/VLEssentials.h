#pragma once

// The container of the basic tools, inside the workshop library: it makes
// each tool of its table as a plug-in object, initialises it (a view tool's
// action is filed under the object's id), hands it the tool box, the tool
// bar and tool widget managers, the layers panel and the main window, files
// its action with the tool group manager, then loads the settings of all.
// It hands every tool the current view (null when none) and the interface's
// readiness, and saves their settings before it releases them. A tool that
// throws while it is made, initialised or loaded is logged and left out.

#include "VLPluginContainer.h"
#include "VLToolTables.h"

class IDocumentView;

class VLEssentials : public VLPluginContainer
{
    Q_OBJECT

public:
    explicit VLEssentials(QObject* parent = nullptr);
    ~VLEssentials() override;

    void Initialize() override;
    void Release() override;
    void OnUIReady() override;

    void SetDocumentView(IDocumentView* view);

    // Test seam: the table to make instead of the program's (null restores it).
    static void SetTableForTesting(const std::vector<VLBasicToolRow>* rows);

private:
    void LeaveOut(VLPlugin* plugin, const char* step, const QString& why);
};
