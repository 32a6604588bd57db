#pragma once

// Implemented by basic tools that take part in document state changes;
// nothing in the program calls it yet.

#include <QtPlugin>

class IDocumentViewState
{
public:
    virtual ~IDocumentViewState() = default;
    virtual bool CanChangeDocumentState() = 0;
    virtual void DocumentStateChanged(int state) = 0;
};

#define IDocumentViewState_iid "IDocumentViewState/1.0"
Q_DECLARE_INTERFACE(IDocumentViewState, IDocumentViewState_iid)
