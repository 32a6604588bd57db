#pragma once

// What the selection commands share: cutting a working mask down to its
// selected pixels, and the writes of the document's selection mask, which
// are made under the selection's write lock so that a screen reading the
// mask on a pool thread never meets it half assigned.

#include <KTDocumentInterface.h>
#include <KTDocumentSelectionLockerForWrite.h>
#include <KTSelectionMaskHelper.h>
#include <VLImage.h>

#include <QPoint>

// The statistics event of a selection command.
constexpr int kSelectEventNumber = 184;

// The mask cut to the bounding box of its selected pixels: the mask itself
// when they reach every edge, else a flat copy of the box (of the whole mask
// when nothing is selected). shift receives where the result's top-left
// lies in the mask ((0, 0) when nothing is selected).
inline VLImageRGBA32 KestCropToSelected(const VLImageRGBA32& mask, QPoint& shift)
{
    const QRect bound = KTSelectionMaskHelper::GetSelectionBoundRect(mask);
    shift = QPoint(0, 0);
    if (bound == mask.GetImageRect())
        return mask;
    if (!bound.isEmpty())
        shift = bound.topLeft();
    return mask.Copy(bound);
}

// The document's selection mask replaced by `mask`, under the write lock;
// the caller moves the offset and rescans afterwards (both emit signals).
inline void KestAssignSelection(KTDocumentInterface* document, const VLImageRGBA32& mask)
{
    KTDocumentSelectionLockerForWrite locker(document);
    document->BeginEditSelection() = mask;
}

// A whole mask with its offset installed, as the transform and warp
// commands do: SetSelectionMask (which locks) and then the rescan.
inline void KestInstallSelection(KTDocumentInterface* document, const VLImageRGBA32& mask, const QPoint& offset)
{
    document->SetSelectionMask(mask, offset);
    document->EndEditSelection();
}
