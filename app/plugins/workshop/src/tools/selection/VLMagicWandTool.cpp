/*
 * Turns a single click into a selection of pixels coloured like the one clicked. A press either
 * starts moving the existing selection or begins a click that is run when the double-click time
 * has passed without a second one; m_clickFlags carries that progress between the mouse handlers
 * and the timer. RunWand then composes the sampled layer onto a canvas-sized image, fills a mask
 * from the seed pixel and hands an undoable command to the view's history. SelectAt wraps it to
 * delete leftovers and report errors. The toolbar holds the settings in use, which are loaded from
 * and saved to user values.
 */
#include "VLMagicWandTool.h"

#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTFloodFillHelper.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KToolBoxButton.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLCompose.h"
#include "VLDocumentView.h"
#include "VLEngineLog.h"
#include "VLMagicWandToolbar.h"
#include "VLStringHelper.h"
#include "VLThemeCursor.h"
#include "VLToolBarManager.h"
#include "VLToolBoxGroups.h"
#include "VLToolWidgetManager.h"
#include "VLWaitCursorScope.h"

#include <QApplication>
#include <QMainWindow>
#include <QIcon>
#include <QMainWindow>
#include <QImage>
#include <QPixmap>

#include <cmath>
#include <exception>

namespace {

const char kWandLogSource[] = "src\\VLMagicWandTool";

// Translates the bar's mode into the command's operation; a value outside the four modes falls
// back to Replace.
SelectionCommandData::LogicalOp WandOperation(int state)
{
    switch (state) {
    case VLMagicWandToolbar::Unite:
        return SelectionCommandData::Unite;
    case VLMagicWandToolbar::Subtract:
        return SelectionCommandData::Subtract;
    case VLMagicWandToolbar::Intersect:
        return SelectionCommandData::Intersect;
    default:
        return SelectionCommandData::Replace;
    }
}

// Floor and not a plain cast, which rounds towards zero: -0.5 must become -1 and fall off the
// canvas, where a cast would give pixel 0.
QPoint WholePixel(const QPointF& point)
{
    return QPoint(int(std::floor(point.x())), int(std::floor(point.y())));
}


} // namespace

VLMagicWandTool::VLMagicWandTool()
    : VLUserInteractionSelectionTool(QStringLiteral("{B0000000-0000-0000-0000-000000000026}"),
                                     QStringLiteral("Magic wand"), QString(), 1)
{
    m_movingState = StateMoving;
    // The timer is a member as well as a child. Members are destroyed before the QObject base
    // deletes its children, so it is not deleted twice.
    m_clickTimer.setParent(this);
    m_clickTimer.setSingleShot(true);
    // Matching the system's interval means that a timeout proves no double click is coming.
    m_clickTimer.setInterval(QApplication::doubleClickInterval());
    connect(&m_clickTimer, &QTimer::timeout, this, &VLMagicWandTool::OnClickTimeout);
    // The four mode cursors of the wand in the base's places (replace,
    // unite, subtract, intersect).
    m_cursors[0] = VLThemeCursor("theme:magic_ward_cursor.png", 3, 3);
    m_cursors[1] = VLThemeCursor("theme:magic_ward_plus_cursor.png", 3, 3);
    m_cursors[2] = VLThemeCursor("theme:magic_ward_minus_cursor.png", 3, 3);
    m_cursors[3] = VLThemeCursor("theme:magic_ward_delete_cursor.png", 3, 3);
}

VLMagicWandTool::~VLMagicWandTool()
{
    // The bar is created without a parent, so the tool deletes it itself.
    delete m_wandBar;
}

void VLMagicWandTool::Initialize()
{
    VLUserInteractionSelectionTool::Initialize();
    m_wandBar = new VLMagicWandToolbar(nullptr);
    m_wandBar->setWindowTitle(tr("Magic wand toolbar"));
    RegisterToolUI(m_wandBar, nullptr);
    // Connected before SetState, so that a change signalled by the next line is already heard.
    connect(m_wandBar, &VLMagicWandToolbar::StateChanged, this, &VLMagicWandTool::OnSelectionOptions);
    m_wandBar->SetState(VLMagicWandToolbar::Replace);
    KestCommand::SetIcon(QStringLiteral("VLMagicWandTool:wand"),
                         QImage(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:tool-bar-wand_24.png"))));
    VLToolBoxGroups::Bind(VLToolBoxGroups::WandGroup, VLToolBoxGroups::MagicWandMember, GetActivateAction(),
                          tr("Magic Wand"),
                          QIcon(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:tool-bar-wand.png")))));
}

// ---- settings ---------------------------------------------------------------

void VLMagicWandTool::LoadSettings()
{
    if (!m_wandBar)
        return;
    // Not clamped here; RunWand limits the tolerance to 0 to 255 when it uses it.
    m_wandBar->SetTolerance(ReadIntSetting(QStringLiteral("MagicWandTool/Tolerance"), 32));
    // Keeps a damaged setting within the four modes: 0 becomes 1 and 9 becomes 4.
    m_wandBar->SetState(qBound(1, ReadIntSetting(QStringLiteral("MagicWandTool/Mode"), 1), 4));
    m_wandBar->SetSampleAllLayers(VLApplication::GetUserValue(QStringLiteral("MagicWandTool/SampleAll"), true).toBool());
    m_wandBar->SetContiguous(VLApplication::GetUserValue(QStringLiteral("MagicWandTool/Contiguous"), true).toBool());
    const bool active = VLApplication::GetUserValue(QStringLiteral("MagicWandTool/Active"), false).toBool();
    m_wandBar->SetSoftEdges(VLApplication::GetUserValue(QStringLiteral("MagicWandTool/SoftEdges"), true).toBool());
    if (VLActivateAction* action = GetActivateAction()) {
        action->SetChecked(active);
        // The button follows the state the action ended up with, not the stored value.
        if (KToolBoxButton* button = GetToolBoxButton())
            button->setChecked(action->IsChecked());
    }
}

// The keys must match those in LoadSettings, or a setting silently returns to its default at the
// next load.
void VLMagicWandTool::SaveSettings()
{
    if (!m_wandBar)
        return;
    VLActivateAction* action = GetActivateAction();
    VLApplication::SetUserValue(QStringLiteral("MagicWandTool/Active"), bool(action && action->IsChecked()));
    VLApplication::SetUserValue(QStringLiteral("MagicWandTool/Tolerance"), m_wandBar->GetTolerance());
    VLApplication::SetUserValue(QStringLiteral("MagicWandTool/Mode"), int(m_wandBar->GetState()));
    VLApplication::SetUserValue(QStringLiteral("MagicWandTool/SampleAll"), m_wandBar->IsSampleAllLayers());
    VLApplication::SetUserValue(QStringLiteral("MagicWandTool/Contiguous"), m_wandBar->IsContiguous());
    VLApplication::SetUserValue(QStringLiteral("MagicWandTool/SoftEdges"), m_wandBar->GetSoftEdges());
}

// ---- the tool's frame -------------------------------------------------------

void VLMagicWandTool::OnActivationChanged(bool active)
{
    if (active) {
        // A modifier may already be held when the tool becomes active, and no key event would
        // report it.
        PushWandModifiers();
        return;
    }
    // Releases the modifiers, so a key held while leaving the tool does not keep the bar in a
    // temporary mode.
    if (m_wandBar)
        m_wandBar->SetModifiers({});
    // UpdateCursor sets 1 to 5, so 0 matches none of its states.
    m_cursorState = 0;
}

void VLMagicWandTool::ShowToolUI(bool show)
{
    if (!show)
        return;
    VLToolWidgetManager::Activate(nullptr);
    VLToolBarManager::Activate(m_wandBar);
}

// Reads the keys' present state instead of the event's key, so combinations come out right and a
// missed release is corrected at the next call. AltGr counts as Alt.
void VLMagicWandTool::PushWandModifiers()
{
    if (!m_wandBar)
        return;
    VLMagicWandToolbar::KeyModifiers flags;
    if (KestAppKeyHook::KeyState(Qt::Key_Alt) || KestAppKeyHook::KeyState(Qt::Key_AltGr))
        flags |= VLMagicWandToolbar::Alt;
    if (KestAppKeyHook::KeyState(Qt::Key_Shift))
        flags |= VLMagicWandToolbar::Shift;
    if (KestAppKeyHook::KeyState(Qt::Key_Control))
        flags |= VLMagicWandToolbar::Control;
    m_wandBar->SetModifiers(flags);
}

// State 1 is the cursor for moving, and modes 1 to 4 map to states 2 to 5, so mode 3 shows 4. The
// test for state 1 while idle mirrors the one in OnMousePress that starts a move, and the two must
// stay in step or the cursor promises the wrong action.
void VLMagicWandTool::UpdateCursor(const QPointF& scenePos)
{
    if (!m_wandBar)
        return;
    int state = 1;
    if (m_state == StateIdle) {
        const int mode = m_wandBar->GetState();
        if (mode == VLMagicWandToolbar::Replace && IsOnSelectedPixel(scenePos))
            state = 1;
        else
            state = mode >= 1 && mode <= 4 ? mode + 1 : 2;
    }
    SetCursorState(state);
}

void VLMagicWandTool::OnKeyPressed(int key)
{
    if (key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_AltGr || key == Qt::Key_Control)
        PushWandModifiers();
    else if (key == Qt::Key_Escape && m_state == StateMoving)
        Cancel();
}

void VLMagicWandTool::OnKeyReleased(int key)
{
    if (key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_AltGr || key == Qt::Key_Control)
        PushWandModifiers();
}

// Ending the move at the press point leaves the selection where it was.
void VLMagicWandTool::Cancel()
{
    if (m_state == StateMoving)
        FinishMove(m_pressPoint);
    m_state = StateIdle;
}

void VLMagicWandTool::Finish()
{
    if (m_state == StateMoving)
        FinishMove(PointerScenePos());
}

// ---- pointer ----------------------------------------------------------------

void VLMagicWandTool::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons,
                                   const Tablet::TabletProperties&)
{
    if (button != Qt::LeftButton || m_state != StateIdle)
        return;
    m_pressPoint = pos;
    KTDocumentInterface* document = GetDocument();
    if (m_wandBar && document && m_wandBar->GetState() == VLMagicWandToolbar::Replace && IsOnSelectedPixel(pos)) {
        m_selectionOrigin = QPointF(document->GetSelectionGeometry().topLeft());
        m_state = StateMoving;
        return;
    }
    // A press while an earlier click is still waiting does not restart the sequence.
    if (m_clickFlags == 0)
        m_clickFlags = ClickPending | ClickButtonDown;
}

void VLMagicWandTool::OnMouseMove(const QPointF& pos, const QPointF&, Qt::MouseButtons buttons,
                                  const Tablet::TabletProperties&)
{
    UpdateCursor(pos);
    if (m_state == StateMoving && buttons == Qt::LeftButton)
        FollowMove(pos);
}

void VLMagicWandTool::OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons)
{
    if (button == Qt::LeftButton) {
        if (m_state == StateMoving) {
            FinishMove(pos);
            PushWandModifiers();
        } else if ((m_clickFlags & ClickPending) && (m_clickFlags & ClickButtonDown)) {
            // The click is complete but not yet run; from here the timer decides.
            m_clickFlags = (m_clickFlags & ~ClickButtonDown) | ClickWaiting;
            m_clickTimer.start();
        }
    } else if (button == Qt::RightButton && HasSelection()) {
        OpenContextMenu(pos);
    }
    // The release that ends a double click clears the mark, so the next press can start a fresh
    // click.
    if (m_clickFlags == ClickDouble)
        m_clickFlags = 0;
}

void VLMagicWandTool::OnDoubleClick(const QPointF&, Qt::MouseButton button, Qt::MouseButtons)
{
    // Overwrites the waiting click. A double click goes from pending and down, to pending and
    // waiting, to this value, and its last release sets 0, so the timer finds nothing to run.
    if (button == Qt::LeftButton)
        m_clickFlags = ClickDouble;
}

void VLMagicWandTool::OnClickTimeout()
{
    // Evaluated before the flags are cleared below, since it depends on them.
    const bool run = (m_clickFlags & ClickPending) && (m_clickFlags & ClickWaiting) && m_state == StateIdle;
    m_clickTimer.stop();
    m_clickFlags = 0;
    if (run && GetDocumentView())
        SelectAt(PointerScenePos());
}

// ---- the wand ---------------------------------------------------------------

void VLMagicWandTool::SelectAt(const QPointF& scenePos)
{
    // RunWand fills these by reference and nulls each once ownership has passed on, so after an
    // exception they show what is left to delete.
    MWSelectionCommandData* data = nullptr;
    MWSelectionCommand* command = nullptr;
    const auto cleanUp = [&]() {
        if (command)
            delete command;
        else
            delete data;
    };
    try {
        RunWand(scenePos, data, command);
    } catch (const std::exception& error) {
        VLLogUnexpected(kWandLogSource, 799, error);
        cleanUp();
        KTMessageBox::Warning(KTMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot select pixels. Unexpected error occurred."), KTMessageBox::Close);
    } catch (...) {
        VLLogUnexpectedUnknown(kWandLogSource, 820);
        cleanUp();
        KTMessageBox::Warning(KTMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot select pixels. Unexpected error occurred.\nApplication will stop!"),
                              KTMessageBox::Close);
        // An exception of unknown type goes on to the caller after the message, while a
        // std::exception ends here.
        throw;
    }
}

void VLMagicWandTool::RunWand(const QPointF& scenePos, MWSelectionCommandData*& data, MWSelectionCommand*& command)
{
    KTDocumentInterface* document = GetDocument();
    VLDocumentView* view = GetDocumentView();
    if (!document || !view || !m_wandBar)
        return;
    SelectionCommandData::LogicalOp operation = WandOperation(m_wandBar->GetState());
    // Scales scene to document pixels. With a ratio of 2, scene point (10.3, 4.8) becomes (20.6,
    // 9.6) and the seed pixel is (20, 9).
    const QPointF seed = scenePos * m_pixelRatio;
    const QPoint seedPixel = WholePixel(seed);
    // Index 0 is what gets sampled when the bar asks for all layers.
    int layer = 0;
    if (!m_wandBar->IsSampleAllLayers()) {
        layer = GetCurrentLayerIndex();
        if (layer < 0)
            return;
    }
    const QRect layerRect = document->GetLayerRect(uint(layer));
    if (!layerRect.contains(seedPixel))
        return;
    const QRect canvas(QPoint(0, 0), document->GetDocumentSize());
    // A seed on the layer but off the canvas samples nothing.
    if (!canvas.contains(seedPixel))
        return;
    // Created after the cheap checks, so a click beside the layer or canvas does not flash the
    // wait cursor.
    VLWaitCursorScope wait;
    // The clamp keeps the value within one byte. It is then repeated in all four channels, so 32
    // (0x20) gives 0x20202020; a larger number would spill into the neighbouring channel.
    const quint32 t = quint32(qBound(0, m_wandBar->GetTolerance(), 255));
    const KTRGBA32i tolerance(t | t << 8 | t << 16 | t << 24);
    const QRect visible = layerRect & canvas;
    // The same area in the layer's own coordinates. A 100 x 50 layer at (-10, 5) on an 80 x 40
    // canvas is visible as 80 x 35 at (0, 5), which is (10, 0) inside the layer.
    const QRect visibleInLayer = visible.translated(-layerRect.topLeft());

    // Taken before the image pointer is fetched, because the pixels are read through it further
    // down.
    KTDocumentLayerLockerForRead lock(document, uint(layer));
    const VLImageRGBA32* source = nullptr;
    switch (document->GetLayerType(uint(layer))) {
    case KTDocumentInterface::RasterLayer:
    case KTDocumentInterface::TextLayer:
        source = document->GetLayerImage(uint(layer));
        break;
    case KTDocumentInterface::AdjustmentLayer:
        source = document->GetAdjustmentLayerImage(uint(layer));
        break;
    case KTDocumentInterface::GroupLayer:
        source = document->GetLayerImage(0);
        break;
    default:
        // A colour-fill layer has no pixels of its own to sample.
        break;
    }
    if (!source || source->IsNull())
        return;

    // Canvas-sized images make their coordinates equal the document's, so seedPixel needs no
    // shift.
    VLImageRGBA32 sample(document->GetWidth(), document->GetHeight());
    VLImageRGBA32 result(document->GetWidth(), document->GetHeight());
    // Equal sizes mean that no part of the layer hangs off the canvas, and the crop can be
    // skipped.
    if (source->Size() == visibleInLayer.size())
        ComposeSource(*source, source->GetImageRect(), sample, visible);
    else
        ComposeSource(source->Crop(visibleInLayer), QRect(QPoint(0, 0), visible.size()), sample, visible);

    QRect area;
    // Contiguous fills the region connected to the seed; otherwise matching pixels anywhere in the
    // sample are taken. Both report the bounds in area.
    if (m_wandBar->IsContiguous())
        KTFloodFillHelper::FloodFill(sample, result, seedPixel, tolerance, 0xff000000u, &area);
    else
        KTFloodFillHelper::ColorRangeFill(sample, result, seedPixel, tolerance, 0xff000000u, &area);
    // Trims the mask to those bounds, so area's top left is needed from here on to place it.
    if (area != result.GetImageRect())
        result = result.Crop(area);

    // Read before the command runs, since its redo changes the selection.
    const bool hadSelection = document->HasSelection();
    data = new MWSelectionCommandData;
    data->SetNoUndoSelection(!hadSelection);
    // Softening has to precede SetRedoSel, which receives the finished mask and its position.
    if (m_wandBar->GetSoftEdges())
        FeatherAlphaMask(result, area, 1.0);
    if (hadSelection) {
        // The live mask itself: its tiles are shared copy on write, so the
        // command's redo cannot change what it keeps for undo.
        data->SetUndoSel(document->GetSelectionGeometry().topLeft(), document->GetSelectionMask());
    } else {
        data->SetUndoSel(QPoint(0, 0), VLImageRGBA32());
        // Without an earlier selection there is nothing to unite with, subtract from or intersect,
        // so the mask simply becomes the selection.
        operation = SelectionCommandData::Replace;
    }
    data->SetRedoSel(area.topLeft(), result, operation);
    command = new MWSelectionCommand(document, true);
    command->setText(tr("Magic wand"));
    command->SetIcon(QStringLiteral("VLMagicWandTool:wand"));
    command->SetCommandData(data);
    // The command owns the data now; leaving the pointer set would have SelectAt's clean-up delete
    // it as well.
    data = nullptr;
    MWSelectionCommand* pushed = command;
    // Cleared before the push for the same reason: the history takes the command over, and an
    // exception from there must not lead to a second delete.
    command = nullptr;
    if (KestUndoStack* history = view->GetHistory()) {
        history->push(pushed);
    } else {
        // With no history the command is applied once and discarded, so this selection cannot be
        // undone.
        pushed->redo();
        delete pushed;
    }
}
