/*
 * Lifts the selected pixels of a layer or its mask into a technical layer, lets them float with
 * the selection, and then commits them as one undo macro or rolls them back. BeginFloating comes
 * first, MoveFloating may follow many times, and CommitFloating or RollBackFloating ends it; a set
 * m_view marks that pixels are floating. Moves arrive at once through MoveNow or as posted events
 * through MoveAsync, and m_workLock lets one piece of work run at a time. The floating steps log a
 * standard exception and answer false, while any other is logged and passed on to the entry
 * points, which emit UnexpectedError.
 */
#include "CopyPasteBase.h"

#include "VLEngineLog.h"

#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentLayerLockerForWrite.h>
#include <KTDocumentModel.h>
#include <KTSelectionMaskHelper.h>
#include <KestUndoStack.h>
#include <LayerMaskPaintCommand.h>
#include <LayerMaskPaintCommandData.h>
#include <LayerPaintCommand.h>
#include <LayerPaintCommandData.h>
#include <MoveCommand.h>
#include <MoveCommandData.h>
#include <VLApplication.h>
#include <VLCompose.h>
#include <VLDocumentView.h>

#include <QCoreApplication>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// A static inside the function is built on first use, so it does not depend on the order in which
// globals are set up.
std::function<void()>& MoveHook()
{
    static std::function<void()> hook;
    return hook;
}

std::atomic<int> g_failNext{CopyPasteBase::FailNothing};

// Throws the seam's failure once when it names this step.
void FailHere(CopyPasteBase::FailStep step)
{
    int expected = step;
    // The exchange succeeds only when the armed step is this one and disarms it in the same
    // operation, so the failure is thrown once. With FailMove armed, a pass through FailBegin
    // leaves it armed.
    if (g_failNext.compare_exchange_strong(expected, CopyPasteBase::FailNothing))
        throw std::runtime_error("a failure asked for by a test");
}

// Holds the target's technical layer for reading or writing for a scope.
class TechnicalLock
{
public:
    TechnicalLock(KTDocumentInterface* document, uint layer, bool mask, bool write)
        : m_document(document), m_layer(layer), m_mask(mask)
    {
        if (mask)
            write ? document->LockAdditionalMaskForWrite(layer) : document->LockAdditionalMaskForRead(layer);
        else
            write ? document->LockAdditionalLayerForWrite(layer) : document->LockAdditionalLayerForRead(layer);
    }
    ~TechnicalLock() { Release(); }
    void Release()
    {
        // Makes a second call harmless, so the destructor can follow an early Release without
        // unlocking twice.
        if (!m_held)
            return;
        m_held = false;
        if (m_mask)
            m_document->UnlockAdditionalMask(m_layer);
        else
            m_document->UnlockAdditionalLayer(m_layer);
    }

private:
    KTDocumentInterface* m_document;
    uint m_layer;
    bool m_mask;
    bool m_held = true;
};

VLImage<KTRGBA32i, 128, 128>* TargetImage(KTDocumentInterface* document, uint layer, bool mask)
{
    return mask ? document->GetLayerMask(layer) : document->GetLayerImage(layer);
}

QRect TargetRect(KTDocumentInterface* document, uint layer, bool mask)
{
    return mask ? document->GetMaskRect(layer) : document->GetLayerRect(layer);
}

void AnnounceTarget(KTDocumentInterface* document, uint layer, bool mask)
{
    document->LayerDataChangedExternal(layer);
    if (mask)
        document->LayerMaskChangedExternal(layer);
}

// A copy of the image's part at rect (image coordinates, inside the image)
// that shares its tiles: the crop is widened to the tile grid, and *part
// tells where rect lies in it. A flat image is copied.
VLImage<KTRGBA32i, 128, 128> SharedCrop(const VLImage<KTRGBA32i, 128, 128>& image, const QRect& rect, QRect* part)
{
    using Image = VLImage<KTRGBA32i, 128, 128>;
    // Clipping first keeps the coordinates from being negative, so the divisions below round down
    // to a tile's start.
    const QRect r = rect.intersected(image.GetImageRect());
    if (r.isEmpty() || !image.IsTiled()) {
        *part = QRect(QPoint(0, 0), r.size());
        return image.Crop(r);
    }
    // With tiles 128 wide, a part from x 130 to 300 is widened to 128 to 383, and *part then
    // starts at x 2. The right and bottom ends are held to the image, whose last tiles may be cut
    // short.
    const int left = r.left() / Image::TileWidth * Image::TileWidth;
    const int top = r.top() / Image::TileHeight * Image::TileHeight;
    const int right = std::min(image.Width() - 1, (r.right() / Image::TileWidth + 1) * Image::TileWidth - 1);
    const int bottom = std::min(image.Height() - 1, (r.bottom() / Image::TileHeight + 1) * Image::TileHeight - 1);
    *part = r.translated(-left, -top);
    return image.Crop(QRect(QPoint(left, top), QPoint(right, bottom)));
}

} // namespace

CopyPasteBase::CopyPasteBase() = default;

CopyPasteBase::~CopyPasteBase() = default;

void CopyPasteBase::SetMoveHookForTesting(std::function<void()> hook)
{
    MoveHook() = std::move(hook);
}

void CopyPasteBase::FailNextForTesting(FailStep step)
{
    g_failNext = step;
}

// Puts the newest offset in place of any still waiting, so a slow move is followed by the latest
// position and not by a backlog. Nothing is lost by this, since MoveFloating takes an offset as a
// position and not as a step from the last one. m_queueLock makes the removal and the posting one
// step, and Qt owns the event once it is posted.
void CopyPasteBase::MoveAsync(const QPoint& offset)
{
    QMutexLocker hold(&m_queueLock);
    QCoreApplication::removePostedEvents(this, MoveEvent::kType);
    QCoreApplication::postEvent(this, new MoveEvent(offset), Qt::NormalEventPriority);
}

// Runs the move on the calling thread, after any work that holds m_workLock has ended. An
// exception becomes the signal and a false answer and does not reach the caller.
bool CopyPasteBase::MoveNow(const QPoint& offset)
{
    QMutexLocker hold(&m_workLock);
    try {
        return Move(offset);
    } catch (...) {
        VLLogUnexpectedUnknown(__FILE__, __LINE__);
        emit UnexpectedError();
        return false;
    }
}

void CopyPasteBase::FinishNow()
{
    QMutexLocker hold(&m_workLock);
    try {
        Finish();
    } catch (...) {
        VLLogUnexpectedUnknown(__FILE__, __LINE__);
        emit UnexpectedError();
    }
}

void CopyPasteBase::WaitIdle()
{
    // Type 0 removes every event posted to this object. This comes before the wait, so that no
    // queued move starts once the running one is done; taking the lock then blocks until that one
    // has ended.
    QCoreApplication::removePostedEvents(this, 0);
    QMutexLocker hold(&m_workLock);
}

void CopyPasteBase::customEvent(QEvent* event)
{
    QMutexLocker hold(&m_workLock);
    if (event->type() != MoveEvent::kType)
        return;
    QPoint offset;
    {
        // Held only while the offset is read, so MoveAsync can post the next position while this
        // move is still running.
        QMutexLocker queue(&m_queueLock);
        offset = static_cast<MoveEvent*>(event)->GetOffset();
    }
    try {
        if (MoveHook())
            MoveHook()();
        // A false answer is a failure already logged and handled below, and gets a signal of its
        // own. An exception gets the other signal and must not leave this handler, as Qt's event
        // loop is not made to pass exceptions on.
        if (!Move(offset))
            emit UnexpectedException();
    } catch (...) {
        VLLogUnexpectedUnknown(__FILE__, __LINE__);
        emit UnexpectedError();
    }
}

// Works on m_document and m_layer, which BeginFloating therefore sets before it requests the
// technical layer.
void CopyPasteBase::RemoveTechnical(bool mask)
{
    if (mask)
        m_document->RemoveAdditionalMask(m_layer);
    else
        m_document->RemoveAdditionalLayer(m_layer);
}

// Ends the floating state without putting anything back into the layer; RollBackFloating is the
// one that restores cut pixels. It serves the handlers that pass an unknown exception on.
void CopyPasteBase::DropFloating(bool mask)
{
    if (m_view && m_document)
        RemoveTechnical(mask);
    m_view = nullptr;
    m_savedPixels = VLImage<KTRGBA32i, 128, 128>();
}

// Copies the selected pixels into the technical layer and, for a cut, makes a hole where they
// were. m_view is set as the last step, so after a failed start from the idle state the other
// floating methods find nothing to do.
bool CopyPasteBase::BeginFloating(VLDocumentView* view, uint layer, bool mask, bool cut)
{
    if (!view || !view->GetModel() || !view->GetModel()->GetDocument())
        return false;
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    m_document = document;
    m_layer = layer;
    // These two record how far the work got, so that the handler undoes just what was done:
    // requested for the technical layer, holed for the cut.
    bool requested = false;
    bool holed = false;
    try {
        const QRect R = TargetRect(document, layer, mask);
        const QRect S = document->GetSelectionGeometry();
        FailHere(FailBegin);
        if (mask) {
            document->RequestAdditionalMask(layer, false);
        } else {
            document->RequestAdditionalLayer(layer, false);
            document->SetAdditionalLayerLocks(layer, 0);
            if (cut)
                document->SetAdditionalLayerComposeMode(layer, VLCompositionMode_Floating);
        }
        requested = true;
        KTSelectionMaskHelper helper(document);
        // The pixels must be lifted before the hole is made below, or the copy would show the
        // hole.
        const VLImage<KTRGBA32i, 128, 128> lifted =
            mask ? helper.GetSelectionMaskGrayScale(layer) : helper.GetSelectionRGBA32iImage(layer);
        // Only where the layer and the selection overlap is there anything to lift, so the
        // floating image starts at this corner and not at the selection's.
        const QRect liftedRect = R.intersected(S);
        {
            TechnicalLock lock(document, layer, mask, true);
            VLImage<KTRGBA32i, 128, 128>* technical =
                mask ? document->GetAdditionalMaskImage(layer) : document->GetAdditionalLayerImage(layer);
            if (technical)
                *technical = lifted;
            // Both starting points are kept as they are for the whole float: each later position,
            // the selection's delta and the roll back are worked out from them.
            m_selectionOrigin = document->GetSelectionMaskOffset();
            m_liftedOrigin = liftedRect.topLeft();
        }
        if (mask)
            document->SetAdditionalMaskPosition(layer, m_liftedOrigin);
        else
            document->SetAdditionalLayerPosition(layer, m_liftedOrigin);
        if (cut) {
            const QRect target = TargetRect(document, layer, mask);
            const VLImageRGBA32& selection = document->GetSelectionMask();
            {
                KTDocumentLayerLockerForWrite locker(document, layer);
                VLImage<KTRGBA32i, 128, 128>* image = TargetImage(document, layer, mask);
                if (!image)
                    throw std::runtime_error("the layer has no pixels to cut");
                // Keeps the whole rectangle, unselected pixels included, so putting it back is a
                // plain overwrite. The crop is in image coordinates: a layer at (50, 50) and a
                // lifted corner at (60, 70) give (10, 20).
                m_savedPixels = image->Crop(liftedRect.translated(-target.topLeft()));
                const QRect at(m_liftedOrigin - target.topLeft(), lifted.Size());
                // Set before the compose, so that a compose failing halfway is also repaired by
                // the handler.
                holed = true;
                if (mask) {
                    // The hole takes the mask background where selected.
                    VLImage<KTRGBA32i, 128, 128> fill(selection.Width(), selection.Height(), false);
                    fill.Fill(KTRGBA32i(quint32(VLApplication::GetMaskBackground().rgba())));
                    // Cuts the fill down to the selection's shape first, so that the paint below
                    // leaves unselected mask pixels as they are. The selection image starts at S,
                    // which is why the source rectangle is shifted by its corner.
                    Compose(selection, QRect(), VLCompositionMode_DestinationIn, fill, QRect(), 1.0);
                    Compose(fill, liftedRect.translated(-S.topLeft()), VLCompositionMode_MaskPaint, *image, at, 1.0);
                } else {
                    // Removes alpha in proportion to the selection: a fully selected pixel goes
                    // clear, a half selected one keeps half of its alpha.
                    Compose(selection, liftedRect.translated(-S.topLeft()), VLCompositionMode_DestinationOut, *image,
                            at, 1.0);
                }
            }
            // Told only after the block above has let go of the layer's write lock.
            AnnounceTarget(document, layer, mask);
            document->BlendRect(liftedRect);
        }
        m_view = view;
        return true;
    } catch (const std::exception& error) {
        VLLogUnexpected(m_logFile, __LINE__, error);
        if (holed && !m_savedPixels.IsEmpty()) {
            // The cut pixels go back before the copy of them is dropped.
            const QRect target = TargetRect(document, layer, mask);
            KTDocumentLayerLockerForWrite locker(document, layer);
            if (VLImage<KTRGBA32i, 128, 128>* image = TargetImage(document, layer, mask))
                ComposeSource(m_savedPixels, QRect(), *image,
                              QRect(m_liftedOrigin - target.topLeft(), m_savedPixels.Size()));
        }
        m_savedPixels = VLImage<KTRGBA32i, 128, 128>();
        // A failure before the request has no technical layer to remove.
        if (requested)
            RemoveTechnical(mask);
        return false;
    } catch (...) {
        VLLogUnexpectedUnknown(m_logFile, __LINE__);
        throw;
    }
}

// Offset is the new top left of the selection in document coordinates, not a distance. With
// nothing floating the call succeeds without doing anything.
bool CopyPasteBase::MoveFloating(const QPoint& offset, bool mask)
{
    if (!m_view)
        return true;
    KTDocumentInterface* document = m_document;
    try {
        FailHere(FailMove);
        const QRect S = document->GetSelectionGeometry();
        // Covers the old and the new place, so the pixels left behind are redrawn as well: a 50 by
        // 50 selection going from (10, 10) to (30, 10) gives a 70 by 50 area.
        QRect dirty = S.united(S.translated(offset - S.topLeft()));
        // Worked out from the starting points each time, so repeated moves add up no error. With
        // the selection begun at (10, 10), the pixels lifted at (20, 10) and an offset of (30,
        // 10), they go to (40, 10).
        const QPoint position = m_liftedOrigin + offset - m_selectionOrigin;
        if (mask) {
            document->SetAdditionalMaskPosition(m_layer, position);
            document->CommitAdditionalMask(m_layer, dirty);
        } else {
            document->SetAdditionalLayerPosition(m_layer, position);
            dirty.adjust(-1, -1, 1, 1);
            document->CommitAdditionalLayer(m_layer, dirty);
        }
        document->BlendRect(dirty);
        // The selection moves only after S has been read, because the redraw area needs its old
        // place.
        document->MoveToSelection(offset);
        document->AdditionalLayerDataChangedExternal(m_layer, dirty);
        return true;
    } catch (const std::exception& error) {
        VLLogUnexpected(m_logFile, __LINE__, error);
        return false;
    } catch (...) {
        VLLogUnexpectedUnknown(m_logFile, __LINE__);
        throw;
    }
}

// Turns the float into up to three commands in one macro: the hole of a cut, the painted pixels
// and the selection's move. Pixels that land wholly inside an existing layer go through
// CommitInPlace; masks, and layers that must grow, are built here as a new image. On a standard
// exception the float is rolled back and the answer is false.
bool CopyPasteBase::CommitFloating(KestUndoStack* stack, bool mask, bool cut)
{
    if (!m_view)
        return true;
    KTDocumentInterface* document = m_document;
    // Declared outside the try block so that the handler can destroy unpushed commands before it
    // rolls back.
    std::unique_ptr<KestCommand> hole;
    std::unique_ptr<KestCommand> paint;
    std::unique_ptr<KestCommand> move;
    const QString defaultIcon = QStringLiteral("default");
    try {
        // Thrown inside the try block on purpose of the same handling: a missing stack also rolls
        // the float back.
        if (!stack)
            throw std::invalid_argument("a move is committed onto an undo stack");
        FailHere(FailCommit);
        const QRect R = TargetRect(document, m_layer, mask);
        const QRect canvas(QPoint(0, 0), document->GetDocumentSize());
        bool maskType = false;
        if (mask)
            document->GetMaskType(m_layer, maskType);
        // These queries take the layer's lock themselves: asked before it
        // is held.
        const QRect T = mask ? document->GetAdditionalMaskRect(m_layer) : document->GetAdditionalLayerRect(m_layer);
        // A mask's floating values always compose as the preview showed
        // them (the mask technical layer's operation); a layer's with the
        // operation its technical layer has.
        const int operation = mask ? int(VLCompositionMode_MaskPaint)
                                   : (cut ? document->GetAdditionalLayerComposeMode(m_layer)
                                          : int(VLCompositionMode_SourceOver));
        // Only the part on the canvas is committed: on a canvas 100 wide, floating pixels at x 80
        // and 50 wide keep their first 20 columns.
        const QRect D = T.intersected(canvas);
        if (!mask && !D.isEmpty() && R.contains(D) && TargetImage(document, m_layer, false))
            return CommitInPlace(stack, cut, R, T, D, operation);
        {
            KTDocumentLayerLockerForRead locker(document, m_layer);
            const VLImage<KTRGBA32i, 128, 128>* target = TargetImage(document, m_layer, mask);
            const VLImage<KTRGBA32i, 128, 128> L = target ? *target : VLImage<KTRGBA32i, 128, 128>();
            if (cut) {
                // BeginFloating has already made the hole, so the layer's present pixels are the
                // redo image and the saved ones the undo image.
                const QRect holeRect(m_liftedOrigin, m_savedPixels.Size());
                std::unique_ptr<LayerPaintCommandData> data(mask ? new LayerMaskPaintCommandData
                                                                 : new LayerPaintCommandData);
                data->SetUndoGeometry(R);
                data->SetRedoGeometry(holeRect);
                data->SetUndoImage(m_savedPixels, QRect());
                data->SetRedoImage(L.Crop(holeRect.translated(-R.topLeft())), QRect());
                data->SetLayerID(m_layer);
                if (mask)
                    hole.reset(new LayerMaskPaintCommand(document, false));
                else
                    hole.reset(new LayerPaintCommand(document, false));
                hole->SetCommandData(data.release());
                hole->SetIcon(defaultIcon);
            }
            // The old pixels below the floating part. They are empty when the float has left the
            // layer altogether, and N then holds only the floating pixels on its starting fill.
            const QRect inside = D.intersected(R);
            const VLImage<KTRGBA32i, 128, 128> U = L.Crop(inside.translated(-R.topLeft()));
            VLImage<KTRGBA32i, 128, 128> N(D.width(), D.height(), false);
            // When GetMaskType answers true, the part of N outside the old mask starts as opaque
            // black before the old values are laid over it.
            if (maskType)
                N.Fill(KTRGBA32i(0xFF000000u));
            // Lays the old pixels at their place within D: for a layer from x 0 to 99 and D from
            // 80 to 129, they fill the first 20 columns of N and the other 30 lie beyond the
            // layer.
            if (!U.IsEmpty())
                ComposeSource(U, QRect(), N, QRect(inside.topLeft() - D.topLeft(), U.Size()));
            if (!D.isEmpty()) {
                std::unique_ptr<TechnicalLock> lock;
                if (mask)
                    lock.reset(new TechnicalLock(document, m_layer, true, false));
                const VLImage<KTRGBA32i, 128, 128>* technical =
                    mask ? document->GetAdditionalMaskImage(m_layer) : document->GetAdditionalLayerImage(m_layer);
                // The source starts where the canvas cuts into the floating image: with T at x
                // -10, D starts at 0 and the first 10 columns are skipped.
                if (technical)
                    Compose(*technical, QRect(D.topLeft() - T.topLeft(), D.size()), operation, N, QRect(), 1.0);
            }
            std::unique_ptr<LayerPaintCommandData> data(mask ? new LayerMaskPaintCommandData
                                                             : new LayerPaintCommandData);
            data->SetUndoGeometry(R);
            data->SetRedoGeometry(D);
            data->SetRedoImage(N, QRect());
            data->SetUndoImage(U, QRect());
            data->SetLayerID(m_layer);
            // This is the one command built with true. Its pixels are so far only in N, while the
            // hole and the selection's move are already in the document.
            if (mask)
                paint.reset(new LayerMaskPaintCommand(document, true));
            else
                paint.reset(new LayerPaintCommand(document, true));
            paint->SetCommandData(data.release());
            paint->SetIcon(defaultIcon);
            std::unique_ptr<MoveCommandData> moveData(new MoveCommandData);
            // The selection has followed the float already; the command gets the total distance
            // since BeginFloating.
            moveData->SetDelta(document->GetSelectionMaskOffset() - m_selectionOrigin);
            move.reset(new MoveCommand(document, false));
            move->SetCommandData(moveData.release());
            move->SetIcon(defaultIcon);
        }
        // The technical layer may go only now that its pixels have been composed into N.
        RemoveTechnical(mask);
        const bool copyText = !mask && !cut;
        stack->beginMacro(copyText ? tr("Copy") : tr("Cut"), defaultIcon);
        // The order matters, since a macro is undone backwards: the undo image of the paint was
        // taken with the hole present, so the paint has to be undone before the hole is filled.
        if (hole)
            stack->push(hole.release());
        stack->push(paint.release());
        stack->push(move.release());
        stack->endMacro();
        // Clearing m_view ends the float, so a later move, commit or roll back returns at once.
        m_view = nullptr;
        m_savedPixels = VLImage<KTRGBA32i, 128, 128>();
        return true;
    } catch (const std::exception& error) {
        VLLogUnexpected(m_logFile, __LINE__, error);
        hole.reset();
        paint.reset();
        move.reset();
        RollBack();
        return false;
    } catch (...) {
        VLLogUnexpectedUnknown(m_logFile, __LINE__);
        DropFloating(mask);
        throw;
    }
}

// Expects what CommitFloating has checked: a layer and not a mask, with D not empty and inside R.
// The layer keeps its size.
bool CopyPasteBase::CommitInPlace(KestUndoStack* stack, bool cut, const QRect& R, const QRect& T, const QRect& D,
                                  int operation)
{
    // The floating pixels compose straight into the layer's tiles; the
    // pixels before and after are kept as copies that share the tiles, so
    // the commands hold them without a copy and the history writes them out
    // on its own thread once they are pushed.
    KTDocumentInterface* document = m_document;
    const QString defaultIcon = QStringLiteral("default");
    std::unique_ptr<KestCommand> hole;
    std::unique_ptr<KestCommand> paint;
    std::unique_ptr<KestCommand> move;
    // Filled once the layer is locked and about to change. Left empty, it tells the handler that
    // there is nothing to restore.
    std::optional<VLImage<KTRGBA32i, 128, 128>> before;
    // Blending waits from the compose until the technical layer is gone, so
    // no composite shows the floating pixels twice.
    struct HoldBlending
    {
        KTDocumentInterface* document;
        bool held = true;
        ~HoldBlending() { Resume(); }
        void Resume()
        {
            // The flag lets the success path resume early without the destructor resuming a second
            // time.
            if (held)
                document->SuspendBlending(false, false);
            held = false;
        }
    };
    document->SuspendBlending(true, false);
    // Built after the suspension, so it answers only for one that took place. It lives outside the
    // try block, so on failure blending stays held until the layer has been restored and rolled
    // back.
    HoldBlending holdBlending{document};
    try {
        // Asked before the layer's lock is held: the query takes it to read.
        const VLImage<KTRGBA32i, 128, 128>* technical = document->GetAdditionalLayerImage(m_layer);
        {
            KTDocumentLayerLockerForWrite locker(document, m_layer);
            VLImage<KTRGBA32i, 128, 128>* target = TargetImage(document, m_layer, false);
            if (!target)
                throw std::runtime_error("the layer has no pixels to commit into");
            before = *target;
            const QRect atLayer = D.translated(-R.topLeft());
            if (cut) {
                const QRect holeRect(m_liftedOrigin, m_savedPixels.Size());
                QRect holePart;
                // Taken from the copy made before the compose, which holds the hole but none of
                // the floating pixels. Since the crop may be wider than the hole, holePart goes
                // along to the command.
                const VLImage<KTRGBA32i, 128, 128> holed =
                    SharedCrop(*before, holeRect.translated(-R.topLeft()), &holePart);
                std::unique_ptr<LayerPaintCommandData> data(new LayerPaintCommandData);
                data->SetUndoGeometry(R);
                data->SetRedoGeometry(holeRect);
                data->SetUndoImage(m_savedPixels, QRect());
                data->SetRedoImage(holed, holePart);
                data->SetLayerID(m_layer);
                hole.reset(new LayerPaintCommand(document, false));
                hole->SetCommandData(data.release());
                hole->SetIcon(defaultIcon);
            }
            QRect beforePart;
            const VLImage<KTRGBA32i, 128, 128> U = SharedCrop(*before, atLayer, &beforePart);
            if (technical)
                Compose(*technical, QRect(D.topLeft() - T.topLeft(), D.size()), operation, *target, atLayer, 1.0);
            QRect afterPart;
            // Must follow the compose, as this is the redo image; the undo image U comes from the
            // earlier copy.
            const VLImage<KTRGBA32i, 128, 128> N = SharedCrop(*target, atLayer, &afterPart);
            std::unique_ptr<LayerPaintCommandData> data(new LayerPaintCommandData);
            data->SetUndoGeometry(R);
            data->SetRedoGeometry(D);
            data->SetRedoImage(N, afterPart);
            data->SetUndoImage(U, beforePart);
            data->SetLayerID(m_layer);
            paint.reset(new LayerPaintCommand(document, false));
            paint->SetCommandData(data.release());
            paint->SetIcon(defaultIcon);
            std::unique_ptr<MoveCommandData> moveData(new MoveCommandData);
            moveData->SetDelta(document->GetSelectionMaskOffset() - m_selectionOrigin);
            move.reset(new MoveCommand(document, false));
            move->SetCommandData(moveData.release());
            move->SetIcon(defaultIcon);
        }
        // The floating pixels are in the layer by now, so the technical copy goes before blending
        // resumes.
        RemoveTechnical(false);
        stack->beginMacro(cut ? tr("Cut") : tr("Copy"), defaultIcon);
        if (hole)
            stack->push(hole.release());
        stack->push(paint.release());
        stack->push(move.release());
        stack->endMacro();
        holdBlending.Resume();
        // Blending was held through the compose, so the changed area is blended once it has
        // resumed.
        document->BlendRect(D);
        m_view = nullptr;
        m_savedPixels = VLImage<KTRGBA32i, 128, 128>();
        return true;
    } catch (const std::exception& error) {
        VLLogUnexpected(m_logFile, __LINE__, error);
        hole.reset();
        paint.reset();
        move.reset();
        // Brings back the layer with the cut's hole still in it. m_savedPixels is still held at
        // this point, so RollBack is called in the same state as before the commit.
        if (before) {
            // The layer as it was before the compose began.
            KTDocumentLayerLockerForWrite locker(document, m_layer);
            if (VLImage<KTRGBA32i, 128, 128>* target = TargetImage(document, m_layer, false))
                *target = *before;
        }
        RollBack();
        return false;
    } catch (...) {
        VLLogUnexpectedUnknown(m_logFile, __LINE__);
        DropFloating(false);
        throw;
    }
}

// Puts the document back as it was before BeginFloating: the cut pixels, the technical layer and
// the selection's place. A copy has changed no layer pixels, so only a cut has some to return. If
// that step fails with a standard exception, the clean-up still runs and the answer is false.
bool CopyPasteBase::RollBackFloating(bool mask, bool cut)
{
    if (!m_view)
        return true;
    KTDocumentInterface* document = m_document;
    bool ok = true;
    try {
        if (cut && !m_savedPixels.IsEmpty()) {
            const QRect R = TargetRect(document, m_layer, mask);
            KTDocumentLayerLockerForWrite locker(document, m_layer);
            // Overwrites the hole at the place it was lifted from, wherever the pixels float now,
            // because m_liftedOrigin does not change during moves.
            if (VLImage<KTRGBA32i, 128, 128>* image = TargetImage(document, m_layer, mask))
                ComposeSource(m_savedPixels, QRect(), *image,
                              QRect(m_liftedOrigin - R.topLeft(), m_savedPixels.Size()));
        }
    } catch (const std::exception& error) {
        VLLogUnexpected(m_logFile, __LINE__, error);
        ok = false;
    } catch (...) {
        VLLogUnexpectedUnknown(m_logFile, __LINE__);
        // The exception is passed on, so the float is ended here first; otherwise m_view would
        // still claim floating pixels whose technical layer is gone.
        RemoveTechnical(mask);
        document->MoveToSelection(m_selectionOrigin);
        m_savedPixels = VLImage<KTRGBA32i, 128, 128>();
        m_view = nullptr;
        throw;
    }
    RemoveTechnical(mask);
    document->BlendRect(QRect());
    // Told after the lock above has been released and the technical layer removed.
    AnnounceTarget(document, m_layer, mask);
    document->MoveToSelection(m_selectionOrigin);
    m_savedPixels = VLImage<KTRGBA32i, 128, 128>();
    m_view = nullptr;
    return ok;
}
