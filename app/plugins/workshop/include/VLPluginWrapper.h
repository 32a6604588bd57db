#pragma once

// A general tool as a plug-in object of the workshop container: name,
// translated name, id, number and interface type are the tool's. The
// container owns the tool; the wrapper does not.

#include "VLPlugin.h"

#include <QPointer>

class VLGeneralTool;

class VLPluginWrapper : public VLPlugin
{
    Q_OBJECT

public:
    explicit VLPluginWrapper(VLGeneralTool* tool, QObject* parent = nullptr);
    ~VLPluginWrapper() override;

    int GetInterfaceType() const override;
    QString GetPluginName() const override;
    QString GetPluginTranslatableName() const override;
    int GetPluginVersion() const override;
    QString GetPluginID() const override;

    VLGeneralTool* GetTool() const;

private:
    QPointer<VLGeneralTool> m_tool;
    QString m_name;
    QString m_id;
};
