#pragma once

// Render tasks: the requests a viewport screen accepts from the interface
// thread (a view size, a zoom, a scroll position, a changed region, a display
// setting). The interface thread queues them; a pass on the pool applies a
// whole batch, keeping only what matters of each kind (KTRenderBatch).
// Tasks never change after construction.

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class KTRenderTask
{
public:
    enum Type : int {
        Scroll = 1,
        Scale = 2,
        Resize = 3,
        Update = 4,
        UpdateStyle = 5,
        UpdateChannelFilter = 6,
        UpdateProfile = 7,
        SelectionMode = 8,
        ShieldColor = 9,
        ResizeCanvas = 10,
        MovePreviewSplitter = 14,
        RemovePreviewSplitter = 15,
    };

    explicit KTRenderTask(int type) : m_type(type) {}
    virtual ~KTRenderTask();
    int GetType() const { return m_type; }

private:
    int m_type;
};

class KTScrollTask : public KTRenderTask
{
public:
    explicit KTScrollTask(const QPoint& offset) : KTRenderTask(Scroll), m_offset(offset) {}
    QPoint GetOffset() const { return m_offset; }

private:
    QPoint m_offset;
};

class KTScaleTask : public KTRenderTask
{
public:
    KTScaleTask(double zoom, const QPoint& offset) : KTRenderTask(Scale), m_zoom(zoom), m_offset(offset) {}
    double GetZoom() const { return m_zoom; }
    QPoint GetOffset() const { return m_offset; }

private:
    double m_zoom;
    QPoint m_offset;
};

class KTResizeTask : public KTRenderTask
{
public:
    explicit KTResizeTask(const QSize& size) : KTRenderTask(Resize), m_size(size) {}
    QSize GetSize() const { return m_size; }

protected:
    KTResizeTask(int type, const QSize& size) : KTRenderTask(type), m_size(size) {}

private:
    QSize m_size;
};

// The canvas size, for the screens that keep their own copy of it.
class KTResizeCanvas : public KTResizeTask
{
public:
    explicit KTResizeCanvas(const QSize& size) : KTResizeTask(ResizeCanvas, size) {}
};

// A changed region in document coordinates; an empty one is the whole canvas.
class KTUpdateTask : public KTRenderTask
{
public:
    explicit KTUpdateTask(const QRect& rect) : KTRenderTask(Update), m_rect(rect) {}
    QRect GetRect() const { return m_rect; }

protected:
    KTUpdateTask(int type, const QRect& rect) : KTRenderTask(type), m_rect(rect) {}

private:
    QRect m_rect;
};

class KTUpdateStyleTask : public KTUpdateTask
{
public:
    explicit KTUpdateStyleTask(const QRect& rect) : KTUpdateTask(UpdateStyle, rect) {}
};

class KTUpdateChannelFilter : public KTRenderTask
{
public:
    explicit KTUpdateChannelFilter(int filter) : KTRenderTask(UpdateChannelFilter), m_filter(filter) {}
    int GetFilter() const { return m_filter; }

private:
    int m_filter;
};

// A working profile index; -1 is the selection screen's animation step.
class KTUpdateProfile : public KTRenderTask
{
public:
    explicit KTUpdateProfile(int index) : KTRenderTask(UpdateProfile), m_index(index) {}
    int GetIndex() const { return m_index; }

private:
    int m_index;
};

class KTSelectionModeTask : public KTRenderTask
{
public:
    explicit KTSelectionModeTask(int mode) : KTRenderTask(SelectionMode), m_mode(mode) {}
    int GetMode() const { return m_mode; }

private:
    int m_mode;
};

class KTShieldColorTask : public KTRenderTask
{
public:
    explicit KTShieldColorTask(const QColor& color) : KTRenderTask(ShieldColor), m_color(color) {}
    QColor GetColor() const { return m_color; }

private:
    QColor m_color;
};

class VLMovePreviewSplitter : public KTRenderTask
{
public:
    explicit VLMovePreviewSplitter(double position) : KTRenderTask(MovePreviewSplitter), m_position(position) {}
    double GetPosition() const { return m_position; }

private:
    double m_position;
};

class VLRemovePreviewSplitter : public KTRenderTask
{
public:
    VLRemovePreviewSplitter() : KTRenderTask(RemovePreviewSplitter) {}
};

// What a batch comes to: the last task of each kind, the united update
// regions, and the number of animation steps.
struct KTRenderBatch
{
    const KTScrollTask* scroll = nullptr;
    const KTScaleTask* scale = nullptr;
    const KTResizeTask* resize = nullptr;
    const KTUpdateChannelFilter* filter = nullptr;
    const KTUpdateProfile* profile = nullptr;
    const KTSelectionModeTask* mode = nullptr;
    const KTShieldColorTask* color = nullptr;
    const KTResizeCanvas* canvas = nullptr;
    const VLMovePreviewSplitter* splitter = nullptr;
    const VLRemovePreviewSplitter* removeSplitter = nullptr;
    int scrollIndex = -1;
    int scaleIndex = -1;
    int animationSteps = 0; // profile tasks of index -1
    int modeTasks = 0;

    // Update regions of types 4 and 5: whether any came, and their union
    // (whole: some region was empty, the whole canvas).
    struct Region
    {
        bool any = false;
        bool whole = false;
        QRect rect;
        // The region on a canvas of the given size (the whole canvas when
        // whole, clipped otherwise).
        QRect On(const QSize& canvas) const;
    };
    Region update;
    Region styleUpdate;

    // Scans the batch once in queue order. wholeUpdates makes every update
    // region the whole canvas (dynamic resolution scaling).
    static KTRenderBatch Reduce(const QList<KTRenderTask*>& batch, bool wholeUpdates = false);

    // The offset the batch ends with: a scroll queued after the scale wins,
    // otherwise the scale's own; null when neither came (hasOffset false).
    QPoint Offset(bool* hasOffset = nullptr) const;
};
