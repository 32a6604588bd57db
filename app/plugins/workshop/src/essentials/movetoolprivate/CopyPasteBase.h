#pragma once

// The workers of the move tool's copy and cut: the selected pixels of a
// layer, or the selected values of its mask, float in the document's
// technical layer (the mask technical layer for a mask) and follow the
// selection; the layer itself changes only when the content is lifted (a
// cut leaves its hole), when the move is committed as one undoable macro
// and when it is rolled back.
//
// A worker lives on its CopyPasteThread. Moves may be posted (MoveAsync:
// a newer one replaces the one still queued, so a burst ends at its newest
// position) or made at once (MoveNow); the work lock serialises them.
// Begin, Commit and RollBack run on the caller's thread and take no work
// lock: the caller runs WaitIdle first.

#include <KTRGBA32i.h>
#include <VLImage.h>

#include <QEvent>
#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>

class KTDocumentInterface;
class KestUndoStack;
class VLDocumentView;

class CopyPasteBase : public QObject
{
    Q_OBJECT

public:
    // A posted move (custom event type 1001): the selection mask offset to
    // move to.
    class MoveEvent : public QEvent
    {
    public:
        static constexpr QEvent::Type kType = QEvent::Type(1001);
        explicit MoveEvent(const QPoint& offset) : QEvent(kType), m_offset(offset) {}
        const QPoint& GetOffset() const { return m_offset; }

    private:
        QPoint m_offset;
    };

    CopyPasteBase();
    ~CopyPasteBase() override;

    virtual bool Begin(VLDocumentView* view, uint layer) = 0;
    virtual bool Commit(KestUndoStack* stack) = 0;
    virtual bool RollBack() = 0;
    virtual bool Move(const QPoint& offset) = 0;
    virtual void Finish() = 0;

    void MoveAsync(const QPoint& offset);
    bool MoveNow(const QPoint& offset);
    void FinishNow();
    void WaitIdle();

    // Whether content floats (Begin succeeded, neither committed nor
    // rolled back).
    bool IsFloating() const { return m_view != nullptr; }

    // Test seam: runs on the worker's thread at the start of every posted
    // move, with the work lock held.
    static void SetMoveHookForTesting(std::function<void()> hook);
    // Test seam: the next Begin, Move or Commit of any worker fails as if
    // the document had refused it (Begin and Commit roll back, Move answers
    // false). FailNothing clears it.
    enum FailStep
    {
        FailNothing = 0,
        FailBegin = 1,
        FailMove = 2,
        FailCommit = 3
    };
    static void FailNextForTesting(FailStep step);

signals:
    void UnexpectedException();
    void UnexpectedError();

protected:
    void customEvent(QEvent* event) override;

    // The shared body of the four workers; mask: the layer's mask is the
    // target, cut: a hole is left where the content was.
    bool BeginFloating(VLDocumentView* view, uint layer, bool mask, bool cut);
    bool MoveFloating(const QPoint& offset, bool mask);
    bool CommitFloating(KestUndoStack* stack, bool mask, bool cut);
    // The commit of a layer's floating pixels whose canvas part D lies
    // within the layer's rectangle R (T: the technical layer's rectangle).
    bool CommitInPlace(KestUndoStack* stack, bool cut, const QRect& R, const QRect& T, const QRect& D,
                       int operation);
    bool RollBackFloating(bool mask, bool cut);
    // The technical layer of the target goes (a worker that never
    // committed or rolled back).
    void DropFloating(bool mask);

    // The source under which a worker's caught exceptions are logged.
    const char* m_logFile = __FILE__;
    QMutex m_workLock;
    QMutex m_queueLock;
    VLDocumentView* m_view = nullptr;
    KTDocumentInterface* m_document = nullptr;
    uint m_layer = 0;
    QPoint m_selectionOrigin;
    QPoint m_liftedOrigin;
    VLImage<KTRGBA32i, 128, 128> m_savedPixels;

private:
    void RemoveTechnical(bool mask);
};

// The four workers differ only in their target (layer or mask) and in
// whether they leave a hole.
template <bool Mask, bool Cut>
class CopyPasteWorker : public CopyPasteBase
{
public:
    // A worker that neither committed nor rolled back takes its technical
    // layer with it.
    ~CopyPasteWorker() override { DropFloating(Mask); }
    bool Begin(VLDocumentView* view, uint layer) override { return BeginFloating(view, layer, Mask, Cut); }
    bool Commit(KestUndoStack* stack) override { return CommitFloating(stack, Mask, Cut); }
    bool RollBack() override { return RollBackFloating(Mask, Cut); }
    bool Move(const QPoint& offset) override { return MoveFloating(offset, Mask); }
    void Finish() override {}
};

class LayerCopyPasteObject : public CopyPasteWorker<false, false>
{
    Q_OBJECT

public:
    LayerCopyPasteObject();
};

class LayerCutPasteObject : public CopyPasteWorker<false, true>
{
    Q_OBJECT

public:
    LayerCutPasteObject();
};

class MaskCopyPasteObject : public CopyPasteWorker<true, false>
{
    Q_OBJECT

public:
    MaskCopyPasteObject();
};

class MaskCutPasteObject : public CopyPasteWorker<true, true>
{
    Q_OBJECT

public:
    MaskCutPasteObject();
};
