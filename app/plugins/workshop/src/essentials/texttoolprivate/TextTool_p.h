#pragma once

// The text tool: makes text layers and edits them in place on the canvas.
//
// A click (or a dragged frame) starts a new text layer, a press on the
// selected text layer edits it. While editing, the document is locked, the
// registered shortcuts are off, the typed text goes into the edit buffer
// m_text and at once into the layer, and each change of the buffer is one
// typing step on the layer's own stack (Ctrl+Z and Ctrl+Y undo and redo
// them). Commit leaves one history row for the whole edit ("New text
// layer", "Change text layer" or "Remove text layer"); cancel puts
// everything back and leaves none. Option-bar changes on an idle selected
// text layer are gathered into one pending "Change text layer" row.
//
// Two positions address a character: the buffer position (m_text) and the
// wrapped position (the text with a "\n" at every soft wrap of its area,
// as KTImageHelper lays it out). The caret is drawn at the wrapped one.

#include "KTImageHelper.h"
#include "KTViewToolBase.h"

#include <QItemSelection>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QTimer>
#include <QUndoCommand>

#include <functional>

class ControlNode;
class KestUndoStack;
class QGraphicsItem;
class QKeyEvent;
class QUndoStack;
class TextLayerChangeCommandData;
class VLTextDeformation;
class VLTextToolbar;

// Runs its callback once, a fixed delay after the last trigger.
class Debouncer : public QObject
{
    Q_OBJECT

public:
    Debouncer(std::function<void()> callback, int delay, QObject* parent);
    void Trigger();
    bool IsPending() const { return m_timer.isActive(); }
    // Runs a pending callback now.
    void Flush();

private:
    std::function<void()> m_callback;
    QTimer m_timer;
    int m_delay;
};

// One typing step: the buffer and the caret before and after. The tool has
// made the change already when it pushes the step, so the first redo
// writes what is there.
class TextCommand : public QUndoCommand
{
public:
    TextCommand(QString* text, const QString& before, const QString& after, int* caret, int caretBefore,
                int caretAfter);
    void undo() override;
    void redo() override;

private:
    QString* m_text;
    QString m_before;
    QString m_after;
    int* m_caret;
    int m_caretBefore;
    int m_caretAfter;
};

class TextToolPrivate : public KTViewToolBase
{
    Q_OBJECT

public:
    explicit TextToolPrivate(QObject* parent = nullptr);
    ~TextToolPrivate() override;

    void SaveSettings() override;
    void LoadSettings() override;
    void OnMousePress(QGraphicsSceneMouseEvent* event) override;
    void OnMouseRelease(QGraphicsSceneMouseEvent* event) override;
    QWidget* GetToolBar() const override;
    KToolBoxButton* GetToolBoxButton() const override;
    int GetToolBoxPosition() const override;
    QWidget* CreateToolBar() override;
    KToolBoxButton* CreateToolBoxButton() override;
    QCursor GetCursor() const override;
    bool CanActivate(bool active) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // What tests and the gallery read.
    bool IsEditing() const { return m_editing != 0; }
    const QString& GetText() const { return m_text; }
    int GetCaret() const { return m_caret; }
    int GetWrappedCaret() const { return m_wrappedCaret; }
    int GetSelectionStart() const { return m_selectionStart; }
    int GetSelectionEnd() const { return m_selectionEnd; }
    QRect GetArea() const { return m_area; }
    QPointF GetTextOrigin() const { return m_textOrigin.topLeft(); }
    const QList<QGraphicsItem*>& GetOverlayItems() const { return m_overlayItems; }
    const QList<QGraphicsItem*>& GetHandleItems() const { return m_handleItems; }
    VLTextToolbar* GetTextToolbar() const { return m_toolbar; }
    QUndoStack* GetEditStack() const { return m_editStack; }
    // Runs a pending normalisation of a resized frame now.
    void FlushPendingResize() { m_debouncer->Flush(); }
    // Whether the document's blending thread counts as busy; the default
    // asks the document.
    static void SetBlendingProbeForTesting(std::function<bool(KTDocumentInterface*)> probe);

signals:
    void EditEnter();
    void EditLeave();
    void TextHoverEnter();
    void TextHoverLeave();

public slots:
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnDocumentViewChangedSlot(IDocumentView* previous, IDocumentView* current);
    void OnWantToClose(KTDocumentInterface* document);
    void OnEditEnter();
    void OnEditLeave();
    void OnCommit();
    void OnCancel();
    void OnStackIndexChanged(int index);
    void OnDocumentAboutToClose(KTDocumentInterface* document);
    void OnTextLayerChanged(uint layer);
    void OnTextHoverEnter();
    void OnTextHoverLeave();
    void OnReturnFocus();
    void KeyPressEvent(int key);

    void OnFontStyle(int style);
    void OnFamilyChanged(QString family);
    void OnAntialiasing(bool on);
    void OnFontSize(int size);
    void OnFontSettingsChanged();
    void OnTextColor(QColor color);
    void OnDeformationChanged();
    void OnDeformationCorrected();
    void OnScaleChanged();
    void OnLineSpacingChanged();
    void OnHorizontalStretchChanged();
    void OnVerticalStretchChanged();
    void OnAlignmentModeChanged(int mode);
    void OnLeftIndentChanged(int value);
    void OnRightIndentChanged(int value);
    void OnFirstLineLeftIndentChanged(int value);
    void OnSpaceBeforeParagraphChanged(int value);
    void OnSpaceAfterParagraphChanged(int value);

private:
    // ---- life cycle (editing, commit, cancel, recording) ----
    void StartEditing(const QPoint& point, bool forceNew);
    void CreateTextLayer(uint index, const QString& name, const QFont& font, const QBrush& brush,
                         const QPoint& position, const VLTextDeformation& warp, int lineSpacing,
                         int horizontalStretch, int verticalStretch, bool antialias, int blendMode, const QRect& area);
    void RenderTextLayer();
    void RestoreLayer(uint index);
    void RestoreLayerSelection();
    void SelectOnlyRow(int row);
    void RecordLayerChange();
    void LoadToolbarFromLayer();
    QRectF GetLayerHitRect(uint index) const;
    void HandleMousePress(const QPoint& point, bool shift);
    void HandleMouseMove(const QPoint& point);
    void HandleMouseRelease();
    void UpdateHover(const QPoint& point);
    void EnableLayerButtons();
    bool IsTextLayer(int index) const;
    bool IsBlendingBusy() const;
    int AskToLeave(const QString& leaveText);
    void EndEditing();

    // ---- editing in place ----
    void UpdateCaret(int wrappedPosition);
    void ClearOverlays();
    void ResetSelection();
    void DrawSelection(int start, int end, int wrappedStart, int wrappedEnd);
    bool HasSelectedText() const;
    void RemoveSelectedText();
    bool InsertTypedText(const QString& typed);
    bool DeleteBackward(int count);
    bool DeleteForward(int count);
    void WriteBuffer();
    void RecordStep(const QString& before, int caretBefore);
    void MoveCaretByWord(bool forward);
    void MoveCaretByChar(bool forward);
    void MoveCaretByLine(bool down);
    void ExtendSelection(int caretBefore, int wrappedBefore);
    void SelectWordAt(const QPoint& point);
    void SelectLineAt(const QPoint& point);
    // The keys the tool keeps from the application's shortcuts while it
    // edits: claimed at their shortcut override, carried out at their press.
    enum class EditKey
    {
        None,
        SelectAll,
        Copy,
        Cut,
        Paste,
        Undo,
        Redo,
        Delete
    };
    static EditKey EditKeyOf(const QKeyEvent* event);
    bool HandleKeyPress(QKeyEvent* event);
    bool HandleShortcutOverride(QKeyEvent* event);
    bool ApplyEditKey(const QKeyEvent* event);
    void DeleteSelectionOr(bool forward, bool word);
    void Paste();
    QPainterPath ToScene(const QPainterPath& path) const;
    void AddOverlay(const QPainterPath& path, int type);
    QPoint Origin() const;
    QString WrappedText();

    // ---- frame and settings ----
    void DrawTextFrame(bool clearFirst, bool skipOutline);
    void DrawFrameHandles(const QTransform& transform);
    QList<ControlNode*> CreateFrameHandles(const QRect& rect, double ratio, const QTransform& transform,
                                           bool overflow) const;
    void ClearFrameHandles();
    void UpdateHandleHover(const QPointF& scenePos);
    void ResizeTextArea(const QPoint& point);
    QRect FitAreaToFont(const QFont& font, QRect rect) const;
    void NormalizeTextArea();
    QTransform StretchedTransform(int layer) const;
    QFont GetToolbarFont() const;
    void ApplyToolbarFont();
    void ApplyDeformation(const VLTextDeformation& warp);
    VLTextDeformation GetLayerDeformation(int layer) const;
    QList<int> GetTargetParagraphs() const;
    bool IsTextInsideArea();
    void UpdateParagraphSettings(int layer, bool selectedOnly);
    void ConnectToolbar();
    void DisconnectToolbar();
    void FontHandler();
    void ParagraphHandler(const std::function<void(KTDocumentInterface*, uint, const QList<int>&)>& change);

    KToolBoxButton* m_toolBoxButton = nullptr;
    VLTextToolbar* m_toolbar = nullptr;
    int m_editing = 0;
    QRectF m_textOrigin;
    int m_caret = 0;
    int m_wrappedCaret = 0;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    int m_wrappedSelectionStart = 0;
    int m_wrappedSelectionEnd = 0;
    QString m_text;
    KTImageHelper m_helper;
    QList<QGraphicsItem*> m_overlayItems;
    QList<QGraphicsItem*> m_handleItems;
    bool m_noSelection = true;
    QMap<KTDocumentInterface*, int> m_recordedLayer;
    QMap<KTDocumentInterface*, KestUndoStack*> m_recordedStack;
    QPointer<QUndoStack> m_editStack;
    TextLayerChangeCommandData* m_snapshot = nullptr;
    int m_editsExisting = 0;
    QList<unsigned> m_selectionBeforeEdit;
    bool m_hover = false;
    bool m_buttonDown = false;
    QTimer* m_caretTimer = nullptr;
    QTimer* m_tripleClickTimer = nullptr;
    int m_anchor = -1;
    int m_wrappedAnchor = 0;
    double m_pixelRatio = 1.0;
    QObject* m_keyHook = nullptr;
    QPoint m_dragStart;
    QPoint m_dragEnd;
    int m_resizedHandle = -1;
    QRect m_area;
    int m_handleUnderPointer = -1;
    Debouncer* m_debouncer = nullptr;

    // The layer being edited (the current layer when editing began) and the
    // document it lives in.
    int m_editedLayer = -1;
    QPointer<KTDocumentInterface> m_editedDocument;
    QList<QMetaObject::Connection> m_toolbarLinks;
    QList<QMetaObject::Connection> m_viewLinks;
    QMetaObject::Connection m_blink;
    bool m_applyingBar = false;
};
