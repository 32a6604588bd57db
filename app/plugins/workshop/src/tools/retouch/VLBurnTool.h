#pragma once

// The burn tool (the O group at 13, second place): the dodge tool's twin
// that darkens; its bar is titled "Burn brush toolbar" and keeps its own
// settings ("BurnToolbar").

#include "VLDodgeTool.h"

class VLBurnTool : public VLDodgeTool
{
    Q_OBJECT

public:
    explicit VLBurnTool(QObject* parent = nullptr);
    ~VLBurnTool() override;
};
