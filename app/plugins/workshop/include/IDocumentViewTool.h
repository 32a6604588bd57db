#pragma once

// A basic tool that follows the current document window: the container
// calls SetDocumentView with each new current view, null when none is.

#include <QtPlugin>

class IDocumentView;

class IDocumentViewTool
{
public:
    virtual ~IDocumentViewTool() = default;
    virtual void SetDocumentView(IDocumentView* view) = 0;
};

#define IDocumentViewTool_iid "IDocumentViewTool/1.0"
Q_DECLARE_INTERFACE(IDocumentViewTool, IDocumentViewTool_iid)
