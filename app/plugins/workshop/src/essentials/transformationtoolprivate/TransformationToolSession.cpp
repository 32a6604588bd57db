// The life of a free transformation (TransformationToolPrivate): its begin
// and refusals, the document lock, applying, resetting and the errors of the
// transformation thread.

#include "TransformationTool_p.h"

#include "ControlNode.h"
#include "IDocumentView.h"
#include "KTDocumentInterface.h"
#include "KTMessageBox.h"
#include "KTShortcut.h"
#include "KToolBoxWidget.h"
#include "KestAppKeyHook.h"
#include "KestUndoStack.h"
#include "TransformationThread.h"
#include "TransformationToolSupport.h"
#include "VLActivateAction.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"
#include "VLTransformToolbar.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QMainWindow>
#include <QPolygonF>
#include <QScopeGuard>

#include <cmath>
#include <utility>

// ---- the life of a transformation -----------------------------------------------------

void TransformationToolPrivate::FreeTransformActivated(QGraphicsSceneMouseEvent* pEvent, bool embedded)
{
    if (!m_view)
        return;
    if (m_mode == Warp)
        SwitchToFreeFrame();
    if (!m_active) {
        m_embedded = embedded;
        m_startPress = pEvent;
        if (pEvent) {
            m_startedByMouse = true;
            m_thread->SetImplicit(true);
        }
        UpdateMenuTexts();
        if (!CheckCanTransform(false)) {
            m_embedded = false;
            m_startPress = nullptr;
            m_startedByMouse = false;
            m_thread->SetImplicit(false);
            return;
        }
        ActivateOwnAction();
        m_startPress = nullptr;
        if (!m_active)
            return;
    }
    m_mode = FreeTransform;
    m_operation = m_mode;
    const bool blocked = m_contextEntries[0]->blockSignals(true);
    m_contextEntries[0]->setChecked(true);
    m_contextEntries[0]->blockSignals(blocked);
    SendTransformStatistics(0);
}

void TransformationToolPrivate::ModeEntry(int mode, int contextIndex, int listIndex)
{
    if (m_mode == Warp)
        SwitchToFreeFrame();
    if (m_active) {
        m_mode = mode;
        m_operation = mode;
        const bool blocked = m_contextEntries[contextIndex]->blockSignals(true);
        m_contextEntries[contextIndex]->setChecked(true);
        m_contextEntries[contextIndex]->blockSignals(blocked);
        SendTransformStatistics(0);
        return;
    }
    if (!CheckCanTransform(false))
        return;
    if (ActivateOwnAction() && m_active && listIndex < m_modeEntries.size())
        m_modeEntries[listIndex]->activate(QAction::Trigger);
}

void TransformationToolPrivate::ScaleActivated()
{
    ModeEntry(Scale, 2, 0);
}

void TransformationToolPrivate::RotateActivated()
{
    ModeEntry(Rotate, 3, 1);
}

void TransformationToolPrivate::SkewActivated()
{
    ModeEntry(Skew, 4, 2);
}

void TransformationToolPrivate::DistortActivated()
{
    ModeEntry(Distort, 5, 3);
}

void TransformationToolPrivate::PerspectiveActivated()
{
    ModeEntry(Perspective, 6, 4);
}

void TransformationToolPrivate::TransformSelectionActivated()
{
    if (!m_active) {
        m_selectionTarget = true;
        if (!CheckCanTransform(false)) {
            m_selectionTarget = false;
            return;
        }
        UpdateMenuTexts();
        ActivateOwnAction();
        EnableSelectionEntries(SelectionEntriesAllowed());
        ApplySharedRule();
        if (!m_active) {
            m_selectionTarget = false;
            return;
        }
    }
    m_mode = FreeTransform;
    m_operation = m_mode;
    const bool blocked = m_contextEntries[0]->blockSignals(true);
    m_contextEntries[0]->setChecked(true);
    m_contextEntries[0]->blockSignals(blocked);
    SendTransformStatistics(0);
}

void TransformationToolPrivate::WarpTransformActivated()
{
    // Paths have no warp grid.
    if (!m_view || (m_active && IsPathTarget()))
        return;
    if (m_active && (m_backToWarp || (m_mode != TransformMode_None && m_mode != Warp))) {
        m_mode = Warp;
        m_operation = Warp;
        m_backToWarp = false;
        SwitchToWarpFrame();
    }
    if (!m_active) {
        if (!CheckCanTransform(true))
            return;
        m_mode = Warp;
        if (!ActivateOwnAction() || !m_active) {
            m_mode = TransformMode_None;
            return;
        }
    }
    const bool blocked = m_contextEntries[1]->blockSignals(true);
    m_contextEntries[1]->setChecked(true);
    m_contextEntries[1]->blockSignals(blocked);
    SendTransformStatistics(0);
}

bool TransformationToolPrivate::LockDocument()
{
    if (!m_view)
        return false;
    m_savedCursor = m_view->GetCursor();
    m_view->SetCursor(QCursor(Qt::ArrowCursor));
    KTDocumentInterface* document = Document();
    if (!document || document->GetLockState())
        return false;
    disconnect(document, &KTDocumentInterface::Locked, this, &TransformationToolPrivate::DocumentLocked);
    const bool locked = document->Lock();
    connect(document, &KTDocumentInterface::Locked, this, &TransformationToolPrivate::DocumentLocked);
    if (!locked)
        return false;
    m_lockedDocument = document;
    connect(document, &KTDocumentInterface::WantToClose, this, &TransformationToolPrivate::OnWantToClose);
    if (KestUndoStack* history = m_view->GetHistory())
        m_historyLink =
            connect(history, &KestUndoStack::aboutIndexChanged, this, &TransformationToolPrivate::OnAboutHistoryStep);
    document->BeginInteractiveEdit();
    return true;
}

void TransformationToolPrivate::UnlockDocument()
{
    KTDocumentInterface* document = m_lockedDocument;
    if (!document)
        return;
    document->EndInteractiveEdit();
    document->StyleAttachmentChanged(QRect(QPoint(0, 0), document->GetDocumentSize()));
    disconnect(m_historyLink);
    disconnect(document, &KTDocumentInterface::WantToClose, this, &TransformationToolPrivate::OnWantToClose);
    disconnect(document, &KTDocumentInterface::Unlocked, this, &TransformationToolPrivate::DocumentUnlocked);
    document->Unlock();
    if (m_view && m_view->GetDocument() == document)
        connect(document, &KTDocumentInterface::Unlocked, this, &TransformationToolPrivate::DocumentUnlocked);
    m_lockedDocument = nullptr;
}

void TransformationToolPrivate::BlockKeyHook(bool block)
{
    if (m_listening == !block)
        return;
    KestAppKeyHook* hook = KestAppKeyHook::instance();
    if (block) {
        disconnect(hook, &KestAppKeyHook::KeyPressed, this, &TransformationToolPrivate::KeyPressed);
        disconnect(hook, &KestAppKeyHook::KeyReleased, this, &TransformationToolPrivate::KeyReleased);
    } else {
        connect(hook, &KestAppKeyHook::KeyPressed, this, &TransformationToolPrivate::KeyPressed);
        connect(hook, &KestAppKeyHook::KeyReleased, this, &TransformationToolPrivate::KeyReleased);
    }
    m_listening = !block;
}

void TransformationToolPrivate::HoldToolKeys(bool hold)
{
    if (!hold) {
        for (const QPointer<KTShortcut>& key : qAsConst(m_heldToolKeys))
            if (key)
                key->Enable();
        m_heldToolKeys.clear();
        return;
    }
    KToolBoxWidget* box = KToolBoxWidget::GetInstance();
    if (!box || !m_heldToolKeys.isEmpty())
        return;
    for (KTShortcut* key : box->findChildren<KTShortcut*>()) {
        if (!key->IsEnabled())
            continue;
        key->Disable();
        m_heldToolKeys << key;
    }
}

void TransformationToolPrivate::AllowViewPanning(bool allow)
{
    if (m_view && m_view->GetView())
        m_view->GetView()->AllowPanning(allow);
}

bool TransformationToolPrivate::BeginTransformation()
{
    if (!LockDocument())
        return false;
    m_dragging = false;
    m_centerPressed = false;
    m_finished = false;
    if (m_mode == Warp) {
        m_operation = Warp;
        BuildWarpFrame();
    } else {
        m_mode = Rotate;
        m_contextEntries[3]->setChecked(true);
        m_operation = m_mode;
        BuildFreeFrame();
    }
    if (m_controlPoints.isEmpty()) {
        if (IsPathTarget() && !m_embedded) {
            VLDocumentView* view = m_view->GetView();
            ShowBox(KTMessageBox::InformationIcon, Tr("Velmora"),
                    Tr("Cannot transform the path.\nSelected part of the path does not contain any pixels."), view);
        }
        DeleteFrameItems();
        m_pathCopy.clear();
        m_pathRow = -1;
        m_target = TransformTarget::Layer;
        UnlockDocument();
        m_mode = TransformMode_None;
        m_operation = TransformMode_None;
        return false;
    }
    m_toolBar->SetTransformationCenter(TransformationCenterPointControl::CP_CENTER_CENTER);
    VLDocumentView* view = m_view->GetView();
    m_thread->SetWarp(m_mode == Warp);
    m_thread->SetEmbedded(m_embedded);
    m_thread->SetImplicit(m_startedByMouse);
    if (!m_selectionTarget)
        m_thread->SetPointsMode(m_target == TransformTarget::PathPoints);
    m_thread->SetFrameOffset(m_initialRect.topLeft());
    bool begun = false;
    try {
        begun = m_thread->Begin(view, m_selectionTarget);
    } catch (...) {
        ShowBox(KTMessageBox::WarningIcon, Tr("Init operation error"),
                Tr("Cannot perform operation. Unexpected unknown error occurred."));
        FinishTransformation();
        throw;
    }
    if (!begun) {
        ShowBox(KTMessageBox::WarningIcon, Tr("Init operation error"),
                Tr("Cannot perform operation. Unexpected error occurred."));
        FinishTransformation();
        return false;
    }
    if (!m_selectionTarget) {
        view->BlockLayerOrderOperations(true);
        view->BlockPathOrderOperations(true);
        view->BlockStylizationView(true);
        connect(view, &VLDocumentView::PanningEnabled, this, &TransformationToolPrivate::OnPanningEnabled);
    }
    m_transform = QTransform();
    m_secondTransform = QTransform();
    const QPointF offset(std::round(m_initialRect.left() / m_ratio), std::round(m_initialRect.top() / m_ratio));
    if (m_mode == Warp) {
        for (ControlPoint* point : m_controlPoints) {
            point->base += offset;
            point->node->setPos(point->node->pos() + offset);
        }
        UpdateFrameItem();
    } else {
        MoveNodes(QPointF(0, 0), offset);
    }
    m_changed = false;
    if (QGraphicsScene* scene = m_view->GetScene())
        scene->installEventFilter(this);
    ResetToolBarValues();
    VLToolBarManager::Activate(m_toolBar);
    VLToolWidgetManager::Activate(nullptr);
    BlockKeyHook(false);
    if (m_mode != Warp)
        StoreBaseCorners();
    m_toolBar->SetVisibilityComponents(m_mode != Warp);
    if (m_controlPoints.size() > 4) {
        const QPoint corner = m_view->MapToGlobal(m_view->MapFromScene(m_controlPoints[4]->node->scenePos()));
        VL_LOG(QStringLiteral("Free transform begins over %1 x %2 pixels; node 4 stands at %3, %4 on the screen.")
                   .arg(m_initialRect.width())
                   .arg(m_initialRect.height())
                   .arg(corner.x())
                   .arg(corner.y()));
    }
    if (m_startPress)
        OnSceneMousePress(m_startPress);
    return true;
}

void TransformationToolPrivate::ResetToolBarValues()
{
    m_angle = 0;
    m_widthPercent = 100;
    m_heightPercent = 100;
    m_hSkew = 0;
    m_vSkew = 0;
    m_toolBar->SetAngle(Number(m_angle));
    m_toolBar->SetWidth(Number(m_widthPercent));
    m_toolBar->SetHeight(Number(m_heightPercent));
    m_toolBar->SetHorizontalSkew(Number(m_hSkew));
    m_toolBar->SetVerticalSkew(Number(m_vSkew));
}

void TransformationToolPrivate::StoreBaseCorners()
{
    if (m_controlPoints.size() < 9)
        return;
    m_baseCorners = {m_controlPoints[0]->base, m_controlPoints[2]->base, m_controlPoints[4]->base,
                     m_controlPoints[6]->base};
    const double top = QLineF(m_baseCorners[0], m_baseCorners[1]).length();
    const double left = QLineF(m_baseCorners[0], m_baseCorners[3]).length();
    m_aspect = top == 0 || left == 0 ? 1.0 : top / left;
}

void TransformationToolPrivate::FinishTransformation()
{
    BlockKeyHook(true);
    HoldToolKeys(false);
    StopSnapping();
    if (m_nudgeTimer != -10) {
        killTimer(m_nudgeTimer);
        m_nudgeTimer = -10;
    }
    m_selectionTarget = false;
    DeleteFrameItems();
    DeletePointNodes();
    if (m_view) {
        if (VLDocumentView* view = m_view->GetView()) {
            view->BlockLayerOrderOperations(false);
            view->BlockPathOrderOperations(false);
            view->BlockStylizationView(false);
            disconnect(view, &VLDocumentView::PanningEnabled, this, &TransformationToolPrivate::OnPanningEnabled);
        }
        m_view->SetCursor(m_savedCursor);
        if (m_dragging) {
            m_view->Unlock();
            AllowViewPanning(true);
        }
        if (QGraphicsScene* scene = m_view->GetScene())
            scene->removeEventFilter(this);
    }
    m_dragging = false;
    UnlockDocument();
    m_warpOffsets.clear();
    m_mode = TransformMode_None;
    m_operation = TransformMode_None;
    m_warpNodeMoved = false;
    m_warpChanged = false;
    m_startPress = nullptr;
    m_startedByMouse = false;
    m_thread->End();
    UncheckEntries();
    m_pathCopy.clear();
    m_pathRow = -1;
    m_target = TransformTarget::Layer;
}

void TransformationToolPrivate::EndAfterCommit()
{
    m_changed = false;
    m_finished = true;
    if (m_view) {
        m_activateAction->SetChecked(false);
        if (m_active) {
            // The group manager had no say (no previous tool): end here.
            FinishTransformation();
            m_active = false;
        }
        if (m_previousAction) {
            if (VLToolGroupManager::Activate(m_previousAction))
                m_previousAction = nullptr;
            else
                VL_LOG(QStringLiteral("Deactivate a tool error"));
        }
    }
}

void TransformationToolPrivate::AfterEnd()
{
    m_warpChanged = false;
    m_embedded = false;
    m_startedByMouse = false;
    m_startPress = nullptr;
    m_thread->SetWarp(false);
    m_thread->SetEmbedded(false);
    m_thread->SetImplicit(false);
    UpdateMenuTexts();
    ApplySharedRule();
    EnableSelectionEntries(SelectionEntriesAllowed());
}

void TransformationToolPrivate::OnAboutHistoryStep()
{
    // The document shows the transformation, drawn from the content saved
    // at its start. A step under it would change that content behind the
    // transformation's back: the next render would bring back what the
    // step took away, and the apply would record the step's pixels as its
    // own and drop the step's row with its push. An embedded placing keeps
    // its macro open, which takes no step: it stays as it is.
    if (!m_active || m_finished || m_committing || m_embedded)
        return;
    ApplyClicked();
}

void TransformationToolPrivate::ApplyClicked()
{
    if (!m_active)
        return;
    const bool wasCommitting = std::exchange(m_committing, true);
    const auto committed = qScopeGuard([this, wasCommitting] { m_committing = wasCommitting; });
    SendTransformStatistics(1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    KestUndoStack* stack = m_view ? m_view->GetHistory() : nullptr;
    // A refusal's box runs a loop while the document still shows the
    // transformation over the content saved at its start, which the
    // taking back writes again: a step moved meanwhile would be overwritten.
    const KestHistoryHold hold(stack);
    auto box = [this](int icon, const char* title, const char* text) {
        QApplication::restoreOverrideCursor();
        ShowBox(icon, Tr(title), Tr(text));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    };
    auto cancel = [this, &box] {
        if (!m_thread->Cancel())
            box(KTMessageBox::WarningIcon, "Operation error", "Cannot reset the transformation. Unexpected error occurred.");
    };
    try {
        // The document must show the last transform before it is recorded.
        m_thread->Flush();
        if (m_changed && m_controlPoints.size() >= 7) {
            const QTransform final = m_mode == Warp ? QTransform()
                                                    : CalculateTransform(m_controlPoints[0]->node->scenePos(),
                                                                         m_controlPoints[2]->node->scenePos(),
                                                                         m_controlPoints[4]->node->scenePos(),
                                                                         m_controlPoints[6]->node->scenePos());
            // A warp lands inside its nodes' hull: their bounds are its size
            // (its nodes are a grid, not the frame's eight and middle).
            QRectF mapped;
            if (m_mode == Warp) {
                QPolygonF nodes;
                for (const ControlPoint* point : m_controlPoints)
                    nodes.append(point->node->scenePos());
                mapped = nodes.boundingRect();
            } else {
                const QRectF base(m_controlPoints[0]->base * m_ratio, m_controlPoints[4]->base * m_ratio);
                mapped = final.mapRect(QRectF(QPointF(0, 0), base.size()));
            }
            const double limit = 3.0 * KTDocumentInterface::MAX_DOC_DIMENSION;
            if (mapped.width() > limit || mapped.height() > limit) {
                box(KTMessageBox::InformationIcon, "Operation incomplete",
                    "Cannot transform the image. Result of transformation is infinity");
                cancel();
            } else {
                const bool applied = m_target == TransformTarget::SeveralLayers && !m_selectionTarget
                                         ? m_thread->ApplyLayers(final, stack)
                                         : m_thread->Apply(final, stack);
                if (!applied) {
                    box(KTMessageBox::WarningIcon, "Operation error",
                        "Cannot transform the image. Unexpected error occurred.");
                    cancel();
                } else {
                    VL_LOG(QStringLiteral("Transformation applied: %1 x %2 pixels.")
                               .arg(qRound(mapped.width()))
                               .arg(qRound(mapped.height())));
                }
            }
        } else {
            if (m_embedded && stack)
                stack->endMacro();
            cancel();
        }
    } catch (...) {
        box(KTMessageBox::WarningIcon, "Operation error",
            "Cannot reset the transformation. Unexpected error occurred.\nApplication will stop!");
        QApplication::restoreOverrideCursor();
        throw;
    }
    EndAfterCommit();
    AfterEnd();
    QApplication::restoreOverrideCursor();
}

void TransformationToolPrivate::ResetClicked()
{
    if (!m_active)
        return;
    const bool wasCommitting = std::exchange(m_committing, true);
    const auto committed = qScopeGuard([this, wasCommitting] { m_committing = wasCommitting; });
    SendTransformStatistics(2);
    // As for the apply: the boxes run loops before the content is back.
    const KestHistoryHold hold(m_view ? m_view->GetHistory() : nullptr);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool cancelled = false;
    try {
        cancelled = m_thread->Cancel();
    } catch (...) {
        BlockKeyHook(true);
        QApplication::restoreOverrideCursor();
        ShowBox(KTMessageBox::WarningIcon, Tr("Operation error"),
                Tr("Cannot reset the transformation. Unexpected error occurred.\nApplication will stop!"));
        throw;
    }
    if (!cancelled) {
        QApplication::restoreOverrideCursor();
        ShowBox(KTMessageBox::WarningIcon, Tr("Operation error"),
                Tr("Cannot reset the transformation. Unexpected error occurred."));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    const bool embedded = m_embedded;
    KestUndoStack* stack = m_view ? m_view->GetHistory() : nullptr;
    EndAfterCommit();
    // The placing of an embedded image opened a macro that holds its
    // commands: taking it back undoes exactly those and leaves no row, so
    // the user's earlier edits stay.
    if (embedded && stack)
        stack->abortMacro();
    AfterEnd();
    QApplication::restoreOverrideCursor();
}

void TransformationToolPrivate::OnTransformationError(int code)
{
    const bool handle = m_pendingErrors.isEmpty();
    m_pendingErrors << code;
    if (!handle || !m_active)
        return;
    // The error's box comes before the taking back.
    const KestHistoryHold hold(m_view ? m_view->GetHistory() : nullptr);
    if (m_dragging && m_view) {
        m_thread->PostTransform(m_transform);
        disconnect(m_view.data(), &IDocumentView::Unlocked, this, &TransformationToolPrivate::ViewUnlocked);
        m_view->Unlock();
        connect(m_view.data(), &IDocumentView::Unlocked, this, &TransformationToolPrivate::ViewUnlocked);
        AllowViewPanning(true);
        m_dragging = false;
        m_operation = m_mode;
        m_pressedNode = -1;
    }
    VL_LOG(QStringLiteral("error in transformation thread"));
    ShowBox(KTMessageBox::CriticalIcon, Tr("Operation error"),
            Tr("Cannot complete the transformation. Unexpected error occurred."));
    m_pendingErrors.clear();
    BlockKeyHook(!m_active);
    ResetClicked();
}

void TransformationToolPrivate::OnWantToClose(KTDocumentInterface* document)
{
    if (!m_active || document != m_lockedDocument) {
        VL_LOG(QStringLiteral("Call a slot error."));
        return;
    }
    m_activateAction->SetChecked(false);
    if (m_active) {
        // A changed frame makes the action ask first; closing ends it anyway.
        m_thread->Cancel();
        m_finished = true;
        FinishTransformation();
        m_active = false;
    }
    if (m_previousAction) {
        if (VLToolGroupManager::Activate(m_previousAction))
            m_previousAction = nullptr;
        else
            VL_LOG(QStringLiteral("Deactivate a tool error"));
    }
    AfterEnd();
}
