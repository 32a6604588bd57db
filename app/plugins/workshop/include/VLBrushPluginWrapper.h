#pragma once

// A brush tool as a brush plug-in of the brush tool manager: registered in
// the constructor, unregistered in the destructor. Its icon is the tool's,
// its path painting the tool's PaintPath, its translated name the tool's
// display name. The tool outlives the wrapper or the wrapper answers as a
// plug-in without a tool (no icon, no painting).

#include "VLBrushPlugin.h"

#include <QPointer>

class VLBrushToolGeneral;

class VLBrushPluginWrapper : public VLBrushPlugin
{
    Q_OBJECT

public:
    explicit VLBrushPluginWrapper(VLBrushToolGeneral* tool, QObject* parent = nullptr);
    ~VLBrushPluginWrapper() override;

    QString GetPluginName() const override;
    QString GetPluginTranslatableName() const override;
    QString GetPluginID() const override;
    QPixmap GetIcon() const override;
    bool PaintPath(const QPainterPath& path) override;

    VLBrushToolGeneral* GetTool() const;

private:
    QPointer<VLBrushToolGeneral> m_tool;
    QString m_name;
    QString m_id;
};
