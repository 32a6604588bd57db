#pragma once

// Implemented by basic tools that want the main window; nothing calls it yet.

#include <QtPlugin>

class QWidget;

class IWidgetTool
{
public:
    virtual ~IWidgetTool() = default;
    virtual void SetMainWidget(QWidget* widget) = 0;
};

#define IWidgetTool_iid "IWidgetTool/1.0"
Q_DECLARE_INTERFACE(IWidgetTool, IWidgetTool_iid)
