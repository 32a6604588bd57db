#pragma once

// The liquify tool (tool box 12, key Q): pushes, grows, shrinks or swirls
// the current layer's (or its mask's) pixels under the brush. It keeps the
// warp data of the current document (VLLiquifyWarpData) while it is the
// active tool: built when it becomes active on a view, rebuilt after every
// stroke (every stroke starts from zero offsets), after a change of the
// selected layer or mask, and when the pointer enters the view or a stroke
// begins after the history moved; freed when it leaves the view or stops being active, once
// the painter has finished, so a running stroke never loses the data it
// reads. Its memory check asks for the whole data before any of it is made.

#include "VLLiquifyPaintFunction.h"
#include "VLRetouchTool.h"

#include <QMetaObject>
#include <QPointer>

class VLLiquifyTool : public VLRetouchTool
{
    Q_OBJECT

public:
    // The scratch grid's bytes: 2501 x 2501 pairs of 32-bit integers.
    static constexpr quint64 ScratchBytes = 50040008ull;

    explicit VLLiquifyTool(QObject* parent = nullptr);
    ~VLLiquifyTool() override;

    void LoadSettings() override;
    void SaveSettings() override;
    bool IsApplicable() override;
    void OnActivationChanged(bool active) override;
    void OnViewAttached(VLDocumentView* view) override;
    void OnViewDetached(VLDocumentView* view) override;
    void OnHoverEnter(const QPointF& pos) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    VLBrushToolbarWidget* CreateToolBar() override;
    bool PreparePaintFunction(const QPointF& point) override;
    void OnPaintCompleted() override;
    VLBrushTraceProcessor* CreateTraceProcessor() override;
    void DeletePaintFunction() override;
    bool RecordsThroughSelection() const override;

    // The bytes the warp data of this target needs (the memory check's
    // figure): 4 x (n(R) + n(R)) + 16 x n(R) + the scratch grid, R the
    // canvas for a mask, else the union of canvas and layer grown by 3;
    // through a selection 4 x (n(S) + n(R) + n(R)) + 16 x n(R) + the grid,
    // S the selection's rectangle and R that grown by 3.
    static quint64 RequiredBytes(KTDocumentInterface* document, int layer, bool mask);
    // Canvas position of work pixel (0, 0) for this target: the canvas's
    // corner for a mask, one pixel before the selection's corner through a
    // selection, else one pixel before the canvas's corner.
    static QPoint WorkOrigin(KTDocumentInterface* document, bool mask);
    // The bar's pressure percent to the paint function's strength.
    static double StrengthOf(int percent) { return percent / 100.0; }

    const VLLiquifyWarpData& GetWarpData() const { return m_data; }
    // The document had a selection when the tool came to it: the data is
    // built when the next stroke begins.
    bool IsBuildPending() const { return m_buildPending; }
    VLLiquifyPaintFunction* GetLiquifyPaintFunction() const { return m_function.get(); }

private:
    // Throws std::bad_alloc when the data cannot get its memory (the data
    // is then empty); the stroke that needs it says so.
    void PrepareWarpData();
    // As PrepareWarpData, where no stroke waits: without the memory the
    // data stays empty until the next stroke.
    void PrepareWarpDataOrDefer();
    void FreeWarpData();
    void Disconnect();
    // Built now, or at the next stroke while the document has a selection.
    void BuildOrDefer();
    // The selection the data would be built through now (empty: none).
    QRect CurrentSelection() const;

    std::unique_ptr<VLLiquifyPaintFunction> m_function;
    VLLiquifyWarpData m_data;
    bool m_historyChanged = false;
    bool m_buildPending = false;
    QList<QMetaObject::Connection> m_links;
};
