#pragma once

// The base of the brush-driven tools (brush, eraser, blur, dodge and burn,
// clone stamp, healing, liquify). It owns what they share: the presets and
// the brush cursor, the option bar and brush panel, the capture of a
// stroke through the brush painter, the stabiliser and airbrush timers, the
// pen's eraser end and the undo step that records a finished stroke.
//
// What a concrete tool supplies (the hooks, in slot order):
//   CreateToolBar       its option bar (a VLBrushToolbarWidget, no parent)
//   CreateTraceProcessor a fresh paint function, handed to SetPaintFunction,
//                       and a VLBrushTracePaintProcessor over it
//   DeletePaintFunction deletes that paint function (SetPaintFunction(null))
//   PreparePaintFunction copies the bar's values into the paint function
//                       before each stroke; false refuses the stroke
//   GetPaintedRect      the stroke's changed area (base: the registered
//                       paint function's, empty without one)
//   GetIcon, GetShortcut, CreateBrushPanel, CanPaint, ClipToSelection,
//   UpdateSourcePreview, OnPaintCompleted as the tool needs.
// A tool's destructor calls ReleasePainter() first.
//
// A stroke: a left press when idle and CanPaint: the paint function
// prepared, its technical layer asked for (the document announces it), the
// layers panel's stylisation blocked, the document's interactive edit, the
// bar's smoothing and the current preset in the painter, the first dab, the
// airbrush timer, shortcuts off, the document locked. Each of those steps is
// held with its undo, so a refusal or an exception on the way gives every
// one back; the painter's PaintFinished gives them back after the commit
// (one LayerPaintCommand or LayerMaskPaintCommand). A tool change is refused
// while the pen paints; a step of the view's history (an undo or redo by
// key, another command pushed) while the pen paints ends the stroke and
// waits for its commit first, so the step comes after it. From the release
// until its step is pushed the stroke holds the view's history: an undo,
// redo or history jump meanwhile waits for the step and is then carried
// out (a push still finishes the stroke first). A press, a path to paint, a
// right click or a tool change that comes while the last stroke finishes
// waits for its commit and is then taken; a press or a path while the
// history has other work or steps waiting is refused, the canvas showing
// the busy cursor meanwhile.
//
// Timers: the stabiliser (50 ms, single shot, restarted by every move while
// smoothing is on) settles the smoothed pen when the pen rests; the airbrush
// (100 ms) paints one dab at the pen per tick while the preset's airbrush
// part is on below 100 %. Both are reachable for tests (AirbrushTick,
// StabiliserTimeout) so no test waits for time.

#include "VLUserInteractionTool.h"

#include <QCursor>
#include <QKeySequence>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QStringList>

#include <memory>

class IBrush;
class KTBrushPresetStore;
class QAction;
class QPainterPath;
class VLBrushPaintFunction;
class VLBrushPainter;
class VLBrushToolbarWidget;
class VLBrushToolGeneralPrivate;
class VLBrushTraceProcessor;
class SelectBrushWidget;
template <class T, int W, int H> class VLImage;
struct KTRGBA32i;

class VLBrushToolGeneral : public VLUserInteractionTool
{
    Q_OBJECT

public:
    enum PaintState { Idle = 0, Painting = 1, Finishing = 2 };

    VLBrushToolGeneral(const QString& id, const QString& name, const QString& iconPath, const QString& displayName,
                       const QString& commandText, const QString& commandIconKey, const QString& presetFile,
                       int number = 0, QObject* parent = nullptr);
    ~VLBrushToolGeneral() override;

    void Initialize() override;
    bool IsAllowChange() override;
    void OnViewDetached(VLDocumentView* view) override;
    void OnActivationChanged(bool active) override;
    void UpdateCursor(const QPointF& scenePos) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnEraserPress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                       const Tablet::TabletProperties& tablet) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnEraserRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;
    void OnViewAttached(VLDocumentView* view) override;

    // The hooks, in slot order (the base's answers in brackets).
    virtual QPixmap GetIcon() const;                      // [null]
    virtual bool PaintPath(const QPainterPath& path);     // the path as one stroke
    virtual VLBrushToolbarWidget* CreateToolBar();        // [none]
    virtual QWidget* CreateBrushPanel();                  // [a VLBrushPanel]
    virtual QKeySequence GetShortcut() const;             // [empty]
    virtual QCursor CreateBrushCursor();                  // [the tip outline]
    virtual bool CanPaint(const QPointF& point);
    virtual void CommitPaint(bool mask, int layer, bool flag = false);
    virtual void UpdateSourcePreview();                   // [nothing]
    virtual bool PreparePaintFunction(const QPointF& point); // [true]
    virtual void OnPaintCompleted();                      // [nothing]
    virtual VLBrushTraceProcessor* CreateTraceProcessor(); // [none]
    virtual void DeletePaintFunction();                   // [nothing]
    virtual QRect GetPaintedRect() const;
    virtual QRect ClipToSelection(const QRect& rect);
    // Whether the commit sets the recorded pixels the selection leaves out
    // back to the layer's [true]. Inside it the pixels are recorded as the
    // stroke showed them, mixed by the selection's level once, where they
    // were merged; a tool whose shown pixels keep the layer's outside the
    // selection by themselves may answer false.
    virtual bool RecordsThroughSelection() const;

    // True when one layer is current and its mask is the edit target.
    bool IsMaskSelected() const;
    // The preset at the bar's current index; null ("EMPTY CURRENT BRUSH"
    // logged) outside the preset list.
    IBrush* GetCurrentPreset() const;
    int GetPaintState() const;
    VLBrushToolbarWidget* GetBrushToolBar() const;
    void PushLayerPaintCommand(const QRect& redoGeometry, const QRect& undoGeometry,
                               const VLImage<KTRGBA32i, 128, 128>& undoImage, const QRect& undoImageRect,
                               const VLImage<KTRGBA32i, 128, 128>& redoImage, const QRect& redoImageRect,
                               int layer, bool applyOnFirstRedo);
    // Waits for the painter, deletes it, then DeletePaintFunction.
    void ReleasePainter();
    // The brush cursor built anew once the current events are handled.
    void UpdateCursorAsync();
    // The view shows the cursor the tool's state asks for now (the brush
    // cursor as last built); nothing while the tool is not in effect.
    void RefreshCursor();

    // The presets (owned; released through the brush factory). The presets
    // file is read by whoever fills them.
    void SetPresets(const QList<IBrush*>& presets);
    QList<IBrush*> GetPresets() const;
    // The tool's presets from its file (KTBrushPresetStore: the user copy,
    // the factory copy, the default set), and back into the user copy.
    // LoadSettings loads them, SaveSettings saves them.
    void LoadPresets();
    bool SavePresets();
    KTBrushPresetStore* GetPresetStore() const;
    void LoadSettings() override;
    void SaveSettings() override;

    QString GetDisplayName() const;
    QString GetCommandText() const;
    QString GetCommandIconKey() const;
    QString GetPresetFile() const;
    QString GetIconPath() const;
    // The checkable action with the display name and icon (after Initialize).
    QAction* GetAction() const;
    VLBrushPainter* GetPainter() const;
    SelectBrushWidget* GetBrushPicker() const;
    // The panel CreateBrushPanel made (the "Tool properties" dock shows it).
    QWidget* GetBrushPanel() const;
    // The cursor CreateBrushCursor built last.
    QCursor GetBrushCursor() const;

    // The timers' work, as their timeouts run it.
    void AirbrushTick();
    void StabiliserTimeout();
    bool IsAirbrushRunning() const;
    bool IsStabiliserRunning() const;

protected:
    // A stroke still finishing is painted and recorded before this returns
    // (nothing while none is). The commands that waited for it are carried
    // out later, from the event loop; input that comes meanwhile waits
    // behind them in the program's line.
    void WaitForFinishingStroke();
    // The same for a press on the canvas, which first ends a stroke whose
    // release was lost.
    void FinishStrokeBeforePress();
    // Whether a press now may begin a stroke [the view's history neither
    // held by other work nor with steps waiting, which would move the
    // history under the stroke or be recorded after it]. While not, the idle
    // tool shows the busy cursor over the canvas and refuses presses; a
    // tool whose answer changes calls RefreshCursor.
    virtual bool TakesPresses() const;

    // The paint function CreateTraceProcessor made (not owned; null after
    // DeletePaintFunction).
    void SetPaintFunction(VLBrushPaintFunction* function);
    VLBrushPaintFunction* GetPaintFunction() const;
    // An eraser paint function set up for the current target: the mask
    // background into a mask, the background where transparent pixels are
    // locked, else erasing to transparency; at the brush bar's opacity (100
    // with another bar).
    void ConfigureEraser(VLBrushPaintFunction* function);

protected slots:
    void OnPaintComplete();
    void OnErrorPaint(QString message);
    void OnCurrentBrushChanged(IBrush* brush);

public slots:
    // The brush panel's requests: a copy of the shown brush appended and
    // made current; the shown brush deleted after asking (outside the
    // developer mode only the user's own); brushes from image and ABR
    // files, the clipboard and the current layer inside the selection; in
    // the developer mode the default set loaded from files or saved as the
    // factory copy. Each change is written to the user copy.
    void OnNewBrush(IBrush* brush);
    void OnDeletePreset();
    void OnImportFromFiles(const QStringList& files);
    void OnImportFromClipboard();
    void OnImportFromDocument();
    void OnLoadDefaultBrushes(const QStringList& files);
    void OnSaveDefaultBrushes();

private:
    friend class VLBrushToolGeneralPrivate;
    bool BeginStroke(const QPointF& pos, const Tablet::TabletProperties& tablet, bool eraser);
    void EndStroke(const QPointF& pos);
    // Ends the stroke at a point of the canvas, as its release does.
    void EndStrokeAt(const QPointF& point);
    // A stroke still painting whose release never came (a press or a move
    // without the button says so, or a window came over the canvas, which
    // takes the release) ends at its last point.
    void EndLostStroke();
    // Ends the running stroke at its last point and waits until it is
    // painted and recorded.
    void FinishStroke();
    // While the pen paints on the view: a window coming over it ends the
    // stroke at its last point (the release goes to that window).
    void WatchForLostRelease(VLDocumentView* view);
    // The cursor the view shows now: the wait cursor while a stroke
    // finishes, the busy one while presses are refused, else the brush's.
    QCursor ShownCursor() const;
    void ActivateBar();
    void LeaveBar();
    // The picker, the bar's compact popup and the brush settings panel list
    // the presets anew.
    void FillBrushLists();
    // The picker and the popup drop these presets before they are released.
    void LetGoOfLists(const QList<IBrush*>& going);
    // Appends brushes (owned from now), shows the last as current, saves.
    // Those past the tip budget are refused: told in a message, or in
    // *refusal when given (empty when none was).
    void AddPresets(const QList<IBrush*>& brushes, QString* refusal = nullptr);
    // The memory message of an operation that could not get its memory.
    static void TellNotEnoughMemory();
    void ShowPreset(IBrush* brush);
    // A single raster layer is current (its mask not the target).
    bool CanImportFromDocument() const;

    std::unique_ptr<VLBrushToolGeneralPrivate> d;
};
