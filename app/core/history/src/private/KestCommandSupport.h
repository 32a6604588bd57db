#pragma once

// Small helpers that the content commands share: the document-state step,
// and scope guards for blending and the wait cursor, so that no way out of
// a command (an early return, an exception) leaves the blending thread held
// or the cursor busy.

#include "KestCommandData.h"
#include "LogDebug.h"

#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForWrite.h>
#include <KTImageHelper.h>

#include <QCursor>
#include <QGuiApplication>

// Raises (+1, after a redo) or lowers (-1, after an undo) the document's
// count of unsaved changes.
inline void KestStepDocumentState(KTDocumentInterface* document, int step)
{
    document->SetDocumentState(document->GetDocumentState() + step);
}

// The clipping state of the whole document put back: every clipping mask is
// released, then the given layers become clipping masks again (only those
// the table has: the list may have come back from an undo file).
inline void KestRestoreClippingMasks(KTDocumentInterface* document, const QList<unsigned int>& masks)
{
    const unsigned int count = document->GetLayerCount();
    QList<unsigned int> all;
    for (unsigned int i = 1; i < count; ++i)
        all.append(i);
    document->ReleaseClippingMasks(all);
    QList<unsigned int> valid;
    for (unsigned int index : masks)
        if (index > 0 && index < count)
            valid.append(index);
    if (!valid.isEmpty())
        document->CreateClippingMasks(valid);
}

// The data of a layer command as its class, when the command has a document
// and the data has the type id: otherwise logged ("Wrong document.", then
// "Error input data.") with the caller's place, and null. The class is
// checked too, since several classes share an id.
template <class Data>
Data* KestCheckedData(KTDocumentInterface* document, KestCommandData* data, unsigned int type, const char* file,
                      int line)
{
    if (!document) {
        LogDebug(QStringLiteral("Wrong document."), file, line);
        return nullptr;
    }
    auto* checked = data && data->GetDataType() == type ? dynamic_cast<Data*>(data) : nullptr;
    if (!checked)
        LogDebug(QStringLiteral("Error input data."), file, line);
    return checked;
}
#define KEST_CHECKED_DATA(Data, document, data, type)                                                      \
    KestCheckedData<Data>((document), (data), (type), __FILE__, __LINE__)

// Renders a text layer anew through t with the layer's own settings and
// render mode, and places it; answers the transformation the rendering
// applied (t itself for an untransformed text). mappedOffset places the
// layer at the top-left of the transformed text's rectangle (a warp); the
// answer then holds the whole pixels that placement adds.
inline QTransform KestRenderTextLayer(KTDocumentInterface* document, uint index, const QTransform& t,
                                      bool mappedOffset = false)
{
    KTImageHelper helper;
    helper.InitHelper(document, index);
    helper.SetRenderMode(document->GetTextRenderMode(index));
    QTransform applied;
    helper.drawImage(document, index, t, applied, false, false, mappedOffset);
    return applied;
}

// Replaces a layer's image or mask, which `target` answers (null: the
// layer has none) under the layer's write locker, by what `make` builds
// from it; false when there was nothing to replace. The layer's own
// queries (kind, rectangles, mask type) take its lock themselves: callers
// ask them before, never inside `make`.
template <class Target, class Make>
bool KestReplaceLayerImage(KTDocumentInterface* document, uint index, Target target, Make make)
{
    KTDocumentLayerLockerForWrite locker(document, index);
    VLImageRGBA32* image = target();
    if (!image)
        return false;
    *image = make(*image);
    return true;
}

// Holds the document's blending thread back while a command changes several
// layers or the whole canvas; on every way out it lets the thread go again
// and, unless told otherwise, asks for the whole canvas to be composed anew,
// since a command that threw half-way may have changed any of it.
class KestBlendingSuspension
{
public:
    enum Recompose
    {
        RecomposeAll,
        RecomposeNothing,
        RecomposeRect
    };

    explicit KestBlendingSuspension(KTDocumentInterface* document, Recompose recompose = RecomposeAll)
        : m_document(document)
        , m_recompose(recompose)
    {
        m_document->SuspendBlending(true, false);
    }
    ~KestBlendingSuspension()
    {
        m_document->SuspendBlending(false, false);
        if (m_recompose == RecomposeAll)
            m_document->BlendAll();
        else if (m_recompose == RecomposeRect)
            m_document->BlendRect(m_rect);
    }

    // Once the change is complete: only this canvas rectangle needs to be
    // composed anew on the way out. A way out before it still recomposes
    // what the guard was told at construction.
    void RecomposeOnly(const QRect& rect)
    {
        m_recompose = RecomposeRect;
        m_rect = rect;
    }

    KestBlendingSuspension(const KestBlendingSuspension&) = delete;
    KestBlendingSuspension& operator=(const KestBlendingSuspension&) = delete;

private:
    KTDocumentInterface* m_document;
    Recompose m_recompose;
    QRect m_rect;
};

// The wait cursor as the application's override cursor for a long redo or
// undo; a process without a GUI application has no cursor to change.
class KestWaitCursor
{
public:
    KestWaitCursor()
        : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~KestWaitCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }

    KestWaitCursor(const KestWaitCursor&) = delete;
    KestWaitCursor& operator=(const KestWaitCursor&) = delete;

private:
    bool m_active;
};
