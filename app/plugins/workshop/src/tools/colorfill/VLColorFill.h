#pragma once

// Fill layers: Layer > New fill layer > Solid Color or Gradient (also in
// the layers panel's adjustment-layer menu) inserts a colour-fill layer of
// the foreground colour, or of the gradient fill dialog's gradient, above
// the current layer and opens the colour dialog or the gradient fill dialog
// on it; a double click on a colour-fill layer in the layers list reopens
// the dialog on that layer. While the dialog is open the document and the tool
// box are locked, every colour change shows in the layer at once, and a left
// click on the canvas picks the opaque colour under the pointer. OK pushes
// one row ("New Color Fill Layer", "New Gradient Fill Layer", "Modify Color
// Fill Layer", "Modify Gradient Fill Layer"); Cancel removes the new layer
// (no row, the document state back where it was) or gives the layer its
// colour or its whole gradient record back.
//
// Before a new layer is inserted, the tool in effect is asked to step
// aside: a refusal leaves no layer behind. While a backup round reads the
// document (its window's adapter tells), the pointer is held back from the
// view and its scene, so no pick starts a change then.

#include "VLGeneralTool.h"

#include <QColor>
#include <QPointer>

class QAction;
class QGraphicsScene;
class QMenu;
class KTDocumentViewAdapter;
class VLActivateAction;
#include "GradientFillLayerData.h"
#include "VLColorDialog.h"
#include "VLGradientFillDialog.h"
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
    QAction* GetGradientEntry() const { return m_gradientEntry; }
    VLColorDialog* GetColorDialog() const { return m_colorDialog; }
    VLGradientFillDialog* GetGradientDialog() const { return m_gradientDialog; }
    bool IsEditing() const { return m_colorDialog || m_gradientDialog; }

public slots:
    void OnNewSolidColorFillLayerCreate();
    void OnActivateFillLayer();
    void OnNewGradientFillLayerCreate();
    void OnColorFillLayerChanged(const QColor& color);
    void OnGradientFillLayerChanged();
    void OnCommitChanges();
    void OnDiscardChanges();

private:
    VLDocumentView* CurrentView() const;
    bool TakeOverFromActiveTool();
    void GiveBackToActiveTool();
    void ShowColorFillDialog();
    void ShowGradientFillDialog();
    void ReadGradientDialog(GradientFillLayerData& record) const;
    void Insert(VLDocumentView* view, const QString& name, int fillType, FillLayerDataBase* record);
    void LockForEdit(VLDocumentView* view);
    void FinishEdit();

    QPointer<QMenu> m_menu;
    QPointer<QAction> m_separator;
    QPointer<QAction> m_solidEntry;
    QPointer<QAction> m_gradientEntry;
    QPointer<VLGradientFillDialog> m_gradientDialog;
    GradientFillLayerData m_previousGradient;
    int m_fillType = 0;
    QPointer<QAction> m_panelSeparator;
    VLActivateAction* m_activateAction = nullptr;
    QPointer<VLActivateAction> m_steppedAside;
    QPointer<VLColorDialog> m_colorDialog;
    QPointer<VLDocumentView> m_editedView;
    QPointer<KTDocumentViewAdapter> m_editedAdapter;
    QPointer<QGraphicsScene> m_editedScene;
    QColor m_previousColor;
    int m_editedIndex = -1;
    bool m_creating = false;
    int m_stateBefore = 0;
};
