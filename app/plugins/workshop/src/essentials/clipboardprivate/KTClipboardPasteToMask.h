#pragma once

// Pasting a picture into a layer mask: each pasted pixel's lightness,
// weighted by its alpha, becomes the mask value (with a selection, weighted
// by the selection too). The rows run on the global thread pool behind the
// progress dialog, which shows only when the work outlasts the progress
// timeout and can be cancelled. The images are private copies (shared
// tiles), so no document lock is held while the work runs.
//
// Without a selection the result covers the canvas rectangle (0, 0, picture
// size); with one it covers the selection's top-left with the lesser of
// the picture's and the selection's sizes. Where the old mask does not
// reach, the result starts from the mask's background: 255 for a mask
// whose type is set, else 0.

#include "KTOperationProgress.h"

#include <VLImage.h>

#include <QPoint>
#include <QRect>

#include <atomic>
#include <functional>

// The rectangle a row pass works on, for each image its top row and left
// column; empty (0 x 0) when the rectangles do not meet.
struct MaskPasteRegion
{
    int width = 0;
    int height = 0;
    QPoint source;
    QPoint target;
};

MaskPasteRegion MakeMaskPasteRegion(const QSize& source, const QSize& target, QRect sourceRect, QRect targetRect);

class KTClipboardPasteToMaskBase : public KTOperationProgress
{
    Q_OBJECT

public:
    ~KTClipboardPasteToMaskBase() override;

    // Valid once Execute() answered 1 and the work was not cancelled.
    const VLImageRGBA32& GetResult() const { return m_result; }
    bool IsCancelled() const { return m_cancel.load() != 0; }
    // Whether the last Run() went through both passes.
    bool IsComplete() const { return m_complete; }

    // Test seam: called on the worker at the start of each pass (1 prepare,
    // 2 conversion); null for none.
    static void SetPassHookForTesting(std::function<void(KTClipboardPasteToMaskBase*, int)> hook);

signals:
    void ConversionProgressRange(int minimum, int maximum);
    void ConversionPosition(int position);
    void ConversionLabel(QString label);

public slots:
    void OnCancel();

protected:
    KTClipboardPasteToMaskBase(const VLImageRGBA32& source, const VLImageRGBA32& mask, const QPoint& maskOffset,
                               bool maskType, QWidget* parent);

    // The pixel value of the working image where the old mask does not reach.
    quint32 EmptyValue() const { return m_maskType ? 0xFF000000u : 0u; }
    // The old mask's values copied into the result over the region.
    bool PreparePass(const MaskPasteRegion& region);
    // One pass of rows: row(i, buffers) for each row of the region while not
    // cancelled; false when cancelled.
    bool RunRows(const QString& label, int rows, const std::function<void(int)>& row);
    void Pass(int number);

    VLImageRGBA32 m_source;
    VLImageRGBA32 m_mask;
    VLImageRGBA32 m_result;
    QPoint m_maskOffset;
    bool m_maskType;
    std::atomic<int> m_cancel{0};
    bool m_complete = false;
};

class KTClipboardPasteToMask : public KTClipboardPasteToMaskBase
{
    Q_OBJECT

public:
    KTClipboardPasteToMask(const VLImageRGBA32& source, const VLImageRGBA32& mask, const QPoint& maskOffset,
                           bool maskType, QWidget* parent);

    // The work, public for callers that run it without the dialog.
    void Run() override;
};

class KTClipboardPasteToMaskBySelection : public KTClipboardPasteToMaskBase
{
    Q_OBJECT

public:
    KTClipboardPasteToMaskBySelection(const VLImageRGBA32& source, const VLImageRGBA32& mask,
                                      const VLImageRGBA32& selection, const QPoint& maskOffset,
                                      const QPoint& selectionOffset, bool maskType, QWidget* parent);

    void Run() override;

private:
    VLImageRGBA32 m_selectionMask;
    QPoint m_selectionOffset;
};
