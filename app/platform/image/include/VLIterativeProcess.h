#pragma once

// Work applied row by row over a rectangle of an RGBA image, for long
// conversions that show progress and can be cancelled (a picture turned into
// a mask, for instance).
//
// VLIterativeProcess hands the rectangle's rows out through one shared
// atomic counter to tasks on the global thread pool: one task per hardware
// thread less one, and at least one. Before taking a row a task looks at the
// cancel flag and stops when it is set; after finishing a row it calls the
// progress callback (from that task's thread). Every pixel of the rectangle
// is processed exactly once unless the work is cancelled. Tiled and flat
// images are both handled.
//
// The calling thread waits for the tasks through their futures, and a
// future that no pool thread has taken yet is run by the waiting thread
// itself: called from a pool thread of a busy pool, the work still finishes.

#include "KTRGBA32i.h"
#include "VLImage.h"

#include <QRect>

#include <atomic>
#include <cstddef>
#include <functional>

// The conversion object: the target image, the rectangle and the work done
// on one run of pixels of a row. ProcessRun is called on several threads at
// once for different rows and must not change the object's own state.
class VLRegionProcessor
{
public:
    VLRegionProcessor(VLImageRGBA32& target, const QRect& rect, bool vectorisable);
    virtual ~VLRegionProcessor();

    VLImageRGBA32& GetTarget() const { return m_target; }
    // The rectangle clipped to the image.
    QRect GetRect() const;
    // Whether the object offers a vector form of its work to the process-wide
    // vector routine.
    bool IsVectorisable() const { return m_vectorisable; }

    virtual void ProcessRun(KTRGBA32i* pixels, int count) const = 0;
    // The same with the image position of the run's first pixel, for work
    // that depends on where a pixel is (seeded noise); the default forgets
    // the position.
    virtual void ProcessRunAt(KTRGBA32i* pixels, int count, int x, int y) const
    {
        (void)x;
        (void)y;
        ProcessRun(pixels, count);
    }

    // Where the pixels come from: by default the target itself (work in
    // place). A source image of the target's size and tiling makes every
    // run a copy of the source's pixels (zero where it has no tile) before
    // ProcessRun. Over a tiled target the work then goes tile by tile: a
    // tile that the rectangle covers whole gets a fresh block of its own
    // (the parts of an edge tile beyond the image zero) unless the target
    // held it alone, so no tile is copied on write. Tiles are handed out in
    // place of rows (the cancel flag is still looked at before each row),
    // and a band of tiles reports one row done for every as many rows of
    // its tiles as it has tiles. The source may be the target itself: work
    // in place, tile by tile, where shared tiles are read from their block
    // and written into a fresh one rather than copied first. keepAbsent
    // leaves the target alone where the source has no tile (an absent tile
    // stays absent) instead of processing zeros there.
    void SetSource(const VLImageRGBA32* source, bool keepAbsent = false)
    {
        m_source = source;
        m_keepAbsent = keepAbsent;
    }
    const VLImageRGBA32* GetSource() const { return m_source; }
    bool KeepsAbsent() const { return m_keepAbsent; }

private:
    const VLImageRGBA32* m_source = nullptr;
    bool m_keepAbsent = false;
    VLImageRGBA32& m_target;
    QRect m_rect;
    bool m_vectorisable;
};

// The process-wide vector routine that the optional vector library exports
// ("IterativeVectorProcess"); null until someone binds it. It is handed the
// vectorisable objects' runs.
using VLIterativeVectorRoutine = void (*)(const VLRegionProcessor* processor, KTRGBA32i* pixels, int count);
VLIterativeVectorRoutine VLGetIterativeVectorProcess();
void VLSetIterativeVectorProcess(VLIterativeVectorRoutine routine);

// Runs the processor over every row of its rectangle as described above.
// False when the cancel flag stopped it before every row was done. The first
// exception thrown by ProcessRun is thrown on to the caller after every task
// has ended.
bool VLIterativeProcess(const VLRegionProcessor& processor, const std::atomic<int>* cancel,
                        const std::function<void()>& rowDone);
// The same with a caller's boolean cancel flag, or with none.
bool VLIterativeProcess(const VLRegionProcessor& processor, const std::atomic<bool>* cancel,
                        const std::function<void()>& rowDone);
inline bool VLIterativeProcess(const VLRegionProcessor& processor, std::nullptr_t,
                               const std::function<void()>& rowDone)
{
    return VLIterativeProcess(processor, static_cast<const std::atomic<int>*>(nullptr), rowDone);
}

// The row engine under VLIterativeProcess, for row work that is not a run of
// pixels of one image (the compose by selection): row(i) for every i in
// 0..rows-1, handed out as described above, with cancelled() asked before
// each row and rowDone() after it. False when cancelled before every row was
// done. tasks > 0 fixes the number of tasks of this run.
bool VLIterativeRows(int rows, const std::function<bool()>& cancelled, const std::function<void(int)>& row,
                     const std::function<void()>& rowDone, int tasks = 0);

// The number of tasks a run starts: by default one per hardware thread less
// one, at least one. A positive count fixes it (tests and benchmarks compare
// thread counts); 0 restores the default.
void VLSetIterativeTaskCount(int tasks);
int VLIterativeTaskCount();
