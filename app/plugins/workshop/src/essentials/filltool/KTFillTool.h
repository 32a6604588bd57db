#pragma once

// Edit > Fill: the current layer, or its mask when the mask is the edit
// target, filled with the foreground or background colour, transparency, a
// fixed colour or the fill options dialog's contents, over the canvas and
// the layer's own rectangle, or only inside the selection. Each fill is
// computed in a progress dialog's worker and recorded as one undo step. The
// tool has no tool-box button, bar or panel; it follows the current view.
//
// Decisions recorded here (docs/tools.md):
// - The fill's worker copies what it reads (the layer or mask, the
//   selection) before it starts, so nothing of the document is read off the
//   interface thread.
// - A fill whose worker fails shows "Operation error" and pushes nothing.

#include "KTDialogViewToolBase.h"
#include "VLImage.h"

#include <QAction>
#include <QBrush>
#include <QMenu>
#include <QPointer>
#include <QString>

class KTFillTool : public KTDialogViewToolBase
{
    Q_OBJECT

public:
    KTFillTool();
    ~KTFillTool() override;

    KToolBoxButton* CreateToolBoxButton() override;
    QCursor GetCursor() const override;
    int GetToolBoxPosition() const override { return -1; }

    bool CanFill() const;
    QMenu* GetFillMenu() const { return m_menu; }
    QAction* GetCleanupAlphaAction() const { return m_cleanupAlpha; }

    // Every pixel of the image under `area` (the whole image for a null
    // area) made opaque, one pool task per tile; the colours stay.
    static void MakeOpaque(VLImageRGBA32& image, const QRect& area = QRect());

public slots:
    void OnCleanupAlpha();
    void OnForeground();
    void OnBackground();
    void OnTransparent();
    void OnCustom();
    void OnGrey25();
    void OnGrey50();
    void OnGrey75();
    void OnWhite();
    void OnRed();
    void OnGreen();
    void OnBlue();
    void OnCyan();
    void OnMagenta();
    void OnYellow();
    void OnBlack();
    // Alt+Backspace that other shortcuts share: Qt activates none of them,
    // so the Foreground entry is run here while it is enabled.
    void OnActivatedAmbiguously(const QKeySequence& sequence, int id);

private slots:
    void OnCurrentDocumentChanged(IDocumentView* previous, IDocumentView* current);
    void UpdateActions();

private:
    // Fills the layer (or its mask, when that is the edit target) of the
    // first selected row with the brush.
    void FillWithBrush(const QBrush& brush, int operation, double opacity, const QString& text);
    void FillColour(const QColor& colour, const char* text);
    bool FillLayer(uint index, const QBrush& brush, int operation, double opacity, const QString& text,
                   const QString& label);
    bool FillMask(uint index, const QBrush& brush, double opacity, const QString& text, const QString& label);
    bool MaskIsTarget(int row) const;

    QPointer<QMenu> m_menu;
    QPointer<QAction> m_cleanupAlpha;
};
