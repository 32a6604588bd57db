#pragma once

// Fill layers: Layer > New fill layer > Solid Color (also in the layers
// panel's adjustment-layer menu) inserts a colour-fill layer of the
// foreground colour above the current layer and opens the colour dialog on
// it; a double click on a colour-fill layer in the layers list reopens the
// dialog on that layer. While the dialog is open the document and the tool
// box are locked, every colour change shows in the layer at once, and a left
// click on the canvas picks the opaque colour under the pointer. OK pushes
// one row ("New Color Fill Layer" or "Modify Color Fill Layer"); Cancel
// removes the new layer (no row, the document state back where it was) or
// gives the layer its colour back.
//
// Before a new layer is inserted, the tool in effect is asked to step
// aside: a refusal leaves no layer behind.

#include "VLGeneralTool.h"

#include <QColor>
#include <QPointer>

class QAction;
class QGraphicsScene;
class QMenu;
class VLActivateAction;
#include "VLColorDialog.h"
class VLDocumentView;

class VLColorFill : public VLGeneralTool
{
    Q_OBJECT

public:
    explicit VLColorFill(QObject* parent = nullptr);
    ~VLColorFill() override;

    void Initialize() override;
    void UpdateState() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QMenu* GetFillLayerMenu() const { return m_menu; }
    QAction* GetSolidColorEntry() const { return m_solidEntry; }
    VLColorDialog* GetColorDialog() const { return m_colorDialog; }
    bool IsEditing() const { return m_colorDialog != nullptr; }

public slots:
    void OnNewSolidColorFillLayerCreate();
    void OnActivateFillLayer();
    void OnColorFillLayerChanged(const QColor& color);
    void OnCommitChanges();
    void OnDiscardChanges();

private:
    VLDocumentView* CurrentView() const;
    bool TakeOverFromActiveTool();
    void GiveBackToActiveTool();
    void ShowColorFillDialog();
    void FinishEdit();

    QPointer<QMenu> m_menu;
    QPointer<QAction> m_separator;
    QPointer<QAction> m_solidEntry;
    QPointer<QAction> m_panelSeparator;
    VLActivateAction* m_activateAction = nullptr;
    QPointer<VLActivateAction> m_steppedAside;
    QPointer<VLColorDialog> m_colorDialog;
    QPointer<VLDocumentView> m_editedView;
    QPointer<QGraphicsScene> m_editedScene;
    QColor m_previousColor;
    int m_editedIndex = -1;
    bool m_creating = false;
    int m_stateBefore = 0;
};
