#pragma once

// The magic wand: a click selects the pixels whose colour lies within the
// bar's tolerance of the clicked pixel's, those connected to it
// ("Contiguous") or all of them, on the current layer or on the composite
// ("Sample all layers"), optionally with softened edges, combined in the
// bar's mode and pushed as one "Magic wand" row. The click acts one
// double-click interval after its release, at the pointer's position then,
// so a double click selects nothing. A press on a selected pixel in replace
// mode drags the selection instead (the conventions of
// VLUserInteractionSelectionTool). No tool-box button of its own: it shares
// group W with quick selection. Never locks the document; the sampled layer
// is read-locked while its pixels are copied and the command is pushed.
//
// Gesture states: 0 idle, 2 moving the selection.

#include "VLUserInteractionSelectionTool.h"

#include <QTimer>

class VLMagicWandToolbar;

class VLMagicWandTool : public VLUserInteractionSelectionTool
{
    Q_OBJECT

public:
    // Bits of the single-click detector.
    enum ClickFlag { ClickPending = 1, ClickDouble = 2, ClickButtonDown = 4, ClickWaiting = 8 };

    VLMagicWandTool();
    ~VLMagicWandTool() override;

    void Initialize() override;
    void SaveSettings() override;
    void LoadSettings() override;
    void OnActivationChanged(bool active) override;
    void Cancel() override;
    void Finish() override;
    void ShowToolUI(bool show) override;
    void UpdateCursor(const QPointF& scenePos) override;
    int GetToolBoxPosition() const override { return -1; }
    void OnKeyPressed(int key) override;
    void OnKeyReleased(int key) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;
    void OnDoubleClick(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;

    VLMagicWandToolbar* GetWandBar() const { return m_wandBar; }
    int GetClickFlags() const { return m_clickFlags; }
    QTimer* GetClickTimer() { return &m_clickTimer; }

    // The wand at a scene position (the timer's work).
    void SelectAt(const QPointF& scenePos);

public slots:
    void OnClickTimeout();

private:
    enum State { StateMoving = 2 };

    void PushWandModifiers();
    void RunWand(const QPointF& scenePos, MWSelectionCommandData*& data, MWSelectionCommand*& command);

    VLMagicWandToolbar* m_wandBar = nullptr;
    QTimer m_clickTimer;
    int m_clickFlags = 0;
};
