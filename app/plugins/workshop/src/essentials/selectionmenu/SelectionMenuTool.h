#pragma once

// The Select menu: Select all, Deselect, Invert selection, the "Arrange
// Selection" submenu that moves the selection to the canvas edges or centre,
// and "All layers" / "Deselect layers" for the layers panel's selection.
// Deselect and Invert selection also head the selection tools' context
// menu. Every selection change is one step on the current view's undo
// stack; the layer entries change the view's layer selection directly. The
// entries follow the current document: open, locked, with a selection, and
// how many layers are selected.

#include "IDocumentViewTool.h"
#include "IMainMenuActionList.h"

#include <QObject>

class SelectionMenuToolPrivate;

class SelectionMenuTool : public QObject, public IDocumentViewTool, public IMainMenuActionList
{
    Q_OBJECT
    Q_INTERFACES(IDocumentViewTool IMainMenuActionList)

public:
    explicit SelectionMenuTool(QObject* parent = nullptr);
    ~SelectionMenuTool() override;

    void SetDocumentView(IDocumentView* view) override;

    QList<QAction*> GetMainMenuActions() const override;
    QList<QMenu*> GetMainMenus() const override;
    QMap<int, MainMenuActionEntry*> GetMainMenuEntries() const override;

    SelectionMenuToolPrivate* GetPrivate() const { return d; }

private:
    SelectionMenuToolPrivate* d;
};
