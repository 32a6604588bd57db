/*
 * Turns canvas presses into sampled colours and the sampled colours into a selection. A press
 * passes eventFilter and OnProcessPointSlot to a background conversion, whose result is added to
 * the dialog's list; changes of the list or the tolerance start a background preview over a
 * reduced composite. Both tasks report through future watchers to slots that keep m_taskFlags, the
 * record of what runs and what waits. OnActivate takes hold of view, document and tool box, and
 * Deactivate gives them back; accepting deactivates first and then builds the full mask. Preview
 * and mask share ColourWindows, so they apply the same colour test.
 */
#include "VLColorRangeSelect.h"

#include "KTColorInfoHelper.h"
#include "KTColorTransformBase.h"
#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentModel.h"
#include "KTDocumentViewAdapter.h"
#include "KTFloodFillHelper.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KTSelectionMaskHelper.h"
#include "KToolBoxWidget.h"
#include "KestAppKeyHook.h"
#include "KestUndoStack.h"
#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"
#include "VLActivateActionByMember.h"
#include "VLApplication.h"
#include "VLDocumentView.h"
#include "VLEngineLog.h"
#include "VLImage.h"
#include "VLMenuManager.h"
#include "VLParallel.h"
#include "VLPixelRatioRound.h"
#include "VLSelectColorRangeDialog.h"
#include "VLStringHelper.h"
#include "VLToolGroupManager.h"
#include "VLTransformImage.h"
#include "VLWaitCursorScope.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTransform>
#include <QtConcurrent>

#include <cstdlib>
#include <vector>
#include <exception>
#include <memory>

namespace {

const char kRangeLogSource[] = "src\\essentials\\selectionmenu\\ColorRangeSelect_p";

// Called on a pool thread without a lock, so it is to be changed only while no conversion runs.
std::function<void()> g_conversionHook;


// Any mode other than 1, 2 or 3 replaces the selection.
SelectionCommandData::LogicalOp ModeOperation(int mode)
{
    switch (mode) {
    case 1:
        return SelectionCommandData::Unite;
    case 2:
        return SelectionCommandData::Subtract;
    case 3:
        return SelectionCommandData::Intersect;
    default:
        return SelectionCommandData::Replace;
    }
}

// The colour test of every listed colour, each as four byte windows.
class ColourWindows
{
public:
    // A window is a lowest value and a width, cut to 0..255. With tolerance 32 a channel of 200
    // gives low 168 and width 64, a channel of 250 gives low 218 and width 37, and a channel of 10
    // gives low 0 and width 42.
    ColourWindows(const QList<QColor>& colours, int tolerance)
    {
        const int t = qBound(0, tolerance, 255);
        for (const QColor& colour : colours) {
            // The order follows the bytes of a 0xAARRGGBB pixel from the lowest up and must match
            // the shifts in operator().
            const int channels[4] = {colour.blue(), colour.green(), colour.red(), colour.alpha()};
            Window window;
            for (int c = 0; c < 4; ++c) {
                window.low[c] = quint32(std::max(0, channels[c] - t));
                window.width[c] = quint32(std::min(255, channels[c] + t)) - window.low[c];
            }
            m_windows.push_back(window);
        }
    }
    // One unsigned comparison tests both ends of a window: a byte below low wraps to a huge number
    // and fails the width test. With low 168 and width 64, 232 gives 64 and passes, 233 gives 65
    // and fails, and 100 wraps and fails. Alpha counts like the colours, so at tolerance 32 a
    // fully transparent pixel does not match an opaque sample. With no colours nothing matches.
    bool operator()(quint32 p) const
    {
        for (const Window& w : m_windows)
            if (((p & 0xFF) - w.low[0]) <= w.width[0] && (((p >> 8) & 0xFF) - w.low[1]) <= w.width[1] &&
                (((p >> 16) & 0xFF) - w.low[2]) <= w.width[2] && ((p >> 24) - w.low[3]) <= w.width[3])
                return true;
        return false;
    }

private:
    struct Window
    {
        quint32 low[4];
        quint32 width[4];
    };
    std::vector<Window> m_windows;
};

} // namespace

VLColorRangeSelect::VLColorRangeSelect()
    : VLGeneralTool(QStringLiteral("{00000000-0000-0000-0000-000000000113}"), QStringLiteral("Color Range"), QString(),
                    1),
      m_pKeyHook(KestAppKeyHook::instance()),
      m_pixelRatio(VLPixelRatioRound::GetPixelRatio())
{
    // OnProcessPointSlot divides by this ratio, so it has to be above zero.
    if (m_pixelRatio <= 0.0)
        m_pixelRatio = 1.0;
}

VLColorRangeSelect::~VLColorRangeSelect()
{
    // Both tasks are waited for before anything is deleted, so neither outlives the tool.
    m_conversionWatcher.waitForFinished();
    m_previewWatcher.waitForFinished();
    // These pointers are null until Initialize runs, and deleting null does nothing, so a tool
    // that was never initialized can be destroyed too.
    delete m_pPreviewImage;
    delete m_pDialog;
    delete m_pActivateAction;
    delete m_pMenuAction;
    delete m_pSeparator;
}

VLActivateAction* VLColorRangeSelect::CreateActivateAction()
{
    return new VLActivateActionByMember<VLColorRangeSelect>(this, &VLColorRangeSelect::IsInactive);
}

void VLColorRangeSelect::Initialize()
{
    m_pActivateAction = CreateActivateAction();
    VLToolGroupManager::Add(m_pActivateAction, QString());
    m_pSeparator = new QAction(nullptr);
    m_pSeparator->setSeparator(true);
    VLMenuManager::CreateAction(VLMenuManager::SelectMenu, 10, m_pSeparator);
    m_pMenuAction = new QAction(tr("Color Range"), nullptr);
    // The entry stays disabled until UpdateState finds an unlocked document.
    m_pMenuAction->setEnabled(false);
    m_pMenuAction->setCheckable(false);
    VLMenuManager::CreateAction(VLMenuManager::SelectMenu, 11, m_pMenuAction);
    connect(m_pMenuAction, &QAction::triggered, this, &VLColorRangeSelect::OnActivate);
    m_pDialog = new VLSelectColorRangeDialog(KTMdiArea::MainWindow());
    // Set before ToleranceChanged is connected below, so the starting value does not trigger a
    // preview.
    m_pDialog->SetTolerance(32);
    m_taskFlags = 0;
    m_pPreviewImage = new VLImageRGBA32;
    if (auto* hook = qobject_cast<KestAppKeyHook*>(m_pKeyHook))
        connect(hook, &KestAppKeyHook::KeyPressed, this, &VLColorRangeSelect::OnKeyPress);
    connect(m_pDialog, &VLSelectColorRangeDialog::ColorListChanged, this, &VLColorRangeSelect::OnProcessColors);
    connect(m_pDialog, &VLSelectColorRangeDialog::ToleranceChanged, this, &VLColorRangeSelect::OnToleranceChanged);
    // Connected once here, before the first setFuture, so no signal of a task is missed. A result
    // is reported before the finish, so the result slots run while the task's bit is still set.
    connect(&m_conversionWatcher, &QFutureWatcherBase::finished, this, &VLColorRangeSelect::OnConversionFinishedSlot);
    connect(&m_conversionWatcher, &QFutureWatcherBase::resultReadyAt, this, &VLColorRangeSelect::OnConversionRadyAt);
    connect(&m_previewWatcher, &QFutureWatcherBase::resultReadyAt, this, &VLColorRangeSelect::OnSelectionRadyAt);
    connect(&m_previewWatcher, &QFutureWatcherBase::finished, this, &VLColorRangeSelect::OnSelectionFinishedSlot);
}

VLDocumentView* VLColorRangeSelect::View() const
{
    KTDocumentViewAdapter* adapter = GetCurrentAdapter();
    return adapter ? adapter->GetView() : nullptr;
}

KTDocumentInterface* VLColorRangeSelect::Document() const
{
    VLDocumentView* view = View();
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    return model ? model->GetDocument() : nullptr;
}

void VLColorRangeSelect::UpdateState()
{
    // Does nothing until Initialize has made the menu entry.
    if (!m_pMenuAction)
        return;
    KTDocumentInterface* document = GetDocumentWidget() ? Document() : nullptr;
    // OnActivate locks the document, so an update while the dialog is open also greys the entry.
    m_pMenuAction->setEnabled(document && !document->GetLockState());
}

// ---- opening and closing ----------------------------------------------------

void VLColorRangeSelect::OnActivate()
{
    // With no tool in effect there is nothing to set aside (the entry would
    // otherwise do nothing at all until a tool is chosen).
    VLActivateAction* current = VLToolGroupManager::GetImplicitAction();
    // While the dialog is open the current action is this tool's own, which refuses changes, so
    // triggering the entry again ends here.
    if (current && !current->IsAllowChange())
        return;
    if (current && current != m_pActivateAction)
        current->SetImplicitChecked(false);
    m_pActivateAction->SetImplicitChecked(true);
    VLDocumentView* view = GetDocumentWidget() ? View() : nullptr;
    KTDocumentInterface* document = Document();
    if (!view || !document)
        return;
    // Each block, filter and lock from here on has its counterpart in Deactivate; one added here
    // needs its release there.
    view->BlockLayerOrderOperations(true);
    view->BlockPathOrderOperations(true);
    view->BlockStylizationView(true);
    view->SetOverrideCursor(
        QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:picker_cursor.png"))), 2, 14));
    if (view->scene())
        view->scene()->installEventFilter(this);
    view->installEventFilter(this);
    // Remembered so that Deactivate releases this very view, even if another one has become
    // current by then.
    m_pView = view;
    m_active = true;
    // These two connections last only while the tool is active, since Deactivate removes them; the
    // unique type keeps one press of a button from being handled twice.
    connect(m_pDialog, &KTDialog::Accepted, this, &VLColorRangeSelect::OnAccepted, Qt::UniqueConnection);
    connect(m_pDialog, &KTDialog::Rejected, this, &VLColorRangeSelect::OnRejected, Qt::UniqueConnection);
    m_pDialog->Show();
    m_pDialog->activateWindow();
    m_pDialog->setFocus(Qt::OtherFocusReason);
    document->Lock();
    if (KToolBoxWidget* box = KToolBoxWidget::GetInstance())
        box->SetLockState(true);
    PreparePreview();
}

void VLColorRangeSelect::PreparePreview()
{
    VLApplication::SendStatisticsEvent(QStringLiteral("select_color_range_open"), 195);
    KTDocumentInterface* document = Document();
    if (!document)
        return;
    {
        // The composite is used only inside this block, while the read lock is held; the preview
        // task later works from the reduced image alone.
        KTDocumentLayerLockerForRead lock(document, 0);
        const VLImageRGBA32* composite = document->GetLayerImage(0);
        const QSize canvas = document->GetDocumentSize();
        const QSize preview = m_pDialog->GetPreviewSize();
        // The canvas is fitted into the preview area with its proportions kept, and is never
        // enlarged. A canvas of 4000 x 3000 in an area of 200 x 200 gives the smaller of 0.067 and
        // 0.05, so a picture of 200 x 150; one of 100 x 80 keeps scale 1.
        double scale = 1.0;
        if (canvas.width() > 0 && canvas.height() > 0)
            scale = std::min(1.0, std::min(double(preview.height()) / canvas.height(),
                                           double(preview.width()) / canvas.width()));
        *m_pPreviewImage = VLImageRGBA32(int(canvas.width() * scale), int(canvas.height() * scale), false);
        m_pPreviewImage->Fill(0u);
        if (composite && !composite->IsNull())
            TransformImage(*composite, QTransform::fromScale(scale, scale), *m_pPreviewImage, QRect());
    }
    // Removes the picture left from the last opening until the new preview arrives.
    m_pDialog->SetPreview(QPixmap());
    OnProcessColors();
}

void VLColorRangeSelect::WaitForTasks()
{
    VLWaitCursorScope wait;
    if (m_taskFlags & ConversionRuns) {
        // The waiting bit is dropped before the wait, so the finished slot, which the event loop
        // delivers later, finds nothing to start.
        m_taskFlags &= ~SampleWaits;
        m_conversionWatcher.waitForFinished();
    }
    if (m_taskFlags & PreviewRuns) {
        m_taskFlags &= ~PreviewDue;
        m_previewWatcher.waitForFinished();
    }
    m_taskFlags = 0;
    *m_pPreviewImage = VLImageRGBA32();
}

void VLColorRangeSelect::Deactivate()
{
    // Disconnected first, so that no second accept or reject comes in during the teardown.
    disconnect(m_pDialog, &KTDialog::Accepted, this, &VLColorRangeSelect::OnAccepted);
    disconnect(m_pDialog, &KTDialog::Rejected, this, &VLColorRangeSelect::OnRejected);
    WaitForTasks();
    if (VLDocumentView* view = m_pView) {
        view->BlockLayerOrderOperations(false);
        view->BlockPathOrderOperations(false);
        view->BlockStylizationView(false);
        if (view->scene())
            view->scene()->removeEventFilter(this);
        view->removeEventFilter(this);
        view->SetOverrideCursor(QCursor());
    }
    m_pView = nullptr;
    if (KTDocumentInterface* document = Document())
        document->Unlock();
    if (KToolBoxWidget* box = KToolBoxWidget::GetInstance())
        box->SetLockState(false);
    // Cleared before the action is unchecked, so that IsInactive, which the action was built on,
    // already answers true.
    m_active = false;
    m_pActivateAction->SetImplicitChecked(false);
}

void VLColorRangeSelect::OnAccepted()
{
    // Deactivating first unlocks the document before the selection command runs on it. The
    // dialog's colours, tolerance, mode and soft edges are still read from it afterwards.
    Deactivate();
    VLApplication::SendStatisticsEvent(QStringLiteral("select_color_range_apply"), 196);
    KTDocumentInterface* document = Document();
    if (!document)
        return;
    // The warning is for a selection that existed and is now gone, such as an intersection with no
    // common pixel. If there was none before and nothing matched, no message appears.
    bool had = false;
    {
        VLWaitCursorScope wait;
        had = document->HasSelection();
        ApplyColorRange();
    }
    if (had && !document->HasSelection())
        KTMessageBox::Warning(KTMdiArea::MainWindow(), tr("Velmora"), tr("Warning. No pixels selected."),
                              KTMessageBox::Close);
}

void VLColorRangeSelect::OnRejected()
{
    Deactivate();
    VLApplication::SendStatisticsEvent(QStringLiteral("select_color_range_cancel"), 197);
}

void VLColorRangeSelect::OnKeyPress(int key)
{
    // The hook also reports keys pressed outside the dialog, for example on the canvas. When the
    // dialog or one of its children has the focus, the key is left to them, so it is not acted on
    // twice.
    if (!m_pDialog || !m_pDialog->isVisible() || m_pDialog->hasFocus() || m_pDialog->isAncestorOf(QApplication::focusWidget()))
        return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        m_pDialog->Accept();
    else if (key == Qt::Key_Escape)
        m_pDialog->Reject();
}

// ---- sampling -----------------------------------------------------------------

bool VLColorRangeSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_active || !m_pDialog->isVisible() || event->type() != QEvent::GraphicsSceneMousePress)
        return QObject::eventFilter(watched, event);
    auto* press = static_cast<QGraphicsSceneMouseEvent*>(event);
    if (press->button() != Qt::LeftButton)
        return QObject::eventFilter(watched, event);
    // Scene units become document pixels: at a ratio of 2, scene position (100, 50) is pixel (200,
    // 100).
    const QPointF point = press->scenePos() * VLPixelRatioRound::GetPixelRatio();
    KTDocumentInterface* document = Document();
    if (document && QRectF(document->GetLayerRect(0)).contains(point))
        OnProcessPointSlot(point);
    // A left press is swallowed even when it misses the document, so nothing else on the canvas
    // reacts to it while the dialog is open.
    return true;
}

void VLColorRangeSelect::OnProcessPointSlot(const QPointF& point)
{
    KTDocumentInterface* document = Document();
    VLDocumentView* view = View();
    if (!document || !view)
        return;
    // Goes back from document pixels to scene, viewport and screen, to find out whether the dialog
    // covers the pressed spot; such a press takes no sample.
    const QPoint global = view->viewport()->mapToGlobal(view->mapFromScene(point * (1.0 / m_pixelRatio)));
    const QPoint inDialog = m_pDialog->mapFromGlobal(global);
    const QPoint pixel = point.toPoint();
    // The point was rounded, so the bounds are tested again: on a canvas 800 wide, x = 799.6 lies
    // inside the layer rectangle but rounds to 800, one past the last pixel.
    if (!QRect(QPoint(0, 0), document->GetDocumentSize()).contains(pixel) ||
        (m_pDialog->isVisible() && m_pDialog->rect().contains(inDialog)))
        return;
    const QColor sample = KTColorInfoHelper::AverageColor(document, 0, pixel, 0);
    // Only the newest sample waits. With three presses during one conversion, the second is
    // overwritten and the third is converted next.
    if (m_taskFlags & ConversionRuns) {
        m_pendingColor = sample;
        m_taskFlags |= SampleWaits;
        return;
    }
    StartConversion(sample);
}

void VLColorRangeSelect::StartConversion(const QColor& colour)
{
    // Set before the task starts, so a further press is made to wait rather than replacing the
    // watched future.
    m_taskFlags |= ConversionRuns;
    VLDocumentView* view = View();
    // The view makes a transform of the caller's own for every call; the
    // task keeps it for as long as it converts and lets it go after.
    const std::shared_ptr<const KTColorTransformBase> transform(view ? view->GetColorTransform() : nullptr);
    m_conversionWatcher.setFuture(
        QtConcurrent::run([transform, colour] { return VLColorRangeSelect::ConvertColor(transform.get(), colour); }));
}

void VLColorRangeSelect::SetConversionHookForTesting(std::function<void()> hook)
{
    g_conversionHook = std::move(hook);
}

// Runs on a pool thread and works on its arguments, touching no member of the tool or widget.
VLColorRangeSelect::ConvertResult VLColorRangeSelect::ConvertColor(const KTColorTransformBase* transform,
                                                                   const QColor& colour)
{
    if (g_conversionHook)
        g_conversionHook();
    ConvertResult result;
    result.source = colour;
    // QColor made from a QRgb ignores the alpha, so without a transform the display colour is
    // opaque; with one, the sample's alpha is put back.
    result.display = QColor(colour.rgb());
    if (transform) {
        const QRgb shown = (*transform)(colour.rgb());
        result.display = QColor(qRed(shown), qGreen(shown), qBlue(shown), colour.alpha());
    }
    return result;
}

void VLColorRangeSelect::OnConversionRadyAt(int index)
{
    ConvertResult result = m_conversionWatcher.resultAt(index);
    // A fully transparent sample is displayed as white. The source colour stays as sampled, and
    // that is the one the matching uses.
    if (result.display.alpha() == 0)
        result.display = QColor(Qt::white);
    m_pDialog->AddColor(result.display, result.source);
}

void VLColorRangeSelect::OnConversionFinishedSlot()
{
    // The running bit is cleared first, because StartConversion sets it again when a sample waits.
    m_taskFlags &= ~ConversionRuns;
    if (m_taskFlags & SampleWaits) {
        m_taskFlags &= ~SampleWaits;
        StartConversion(m_pendingColor);
    }
}

// ---- preview ----------------------------------------------------------------

bool VLColorRangeSelect::MatchesAny(QRgb pixel, const QList<QColor>& colours, int tolerance)
{
    // Builds the windows anew for each call, so the loops over whole images keep one ColourWindows
    // instead.
    return ColourWindows(colours, tolerance)(pixel);
}

void VLColorRangeSelect::OnProcessColors()
{
    if (!Document())
        return;
    // Requests during a run merge into one. If the tolerance moves through 10, 11 and 12 while a
    // preview runs, a single further preview follows, and it uses 12 because StartPreview reads
    // the dialog when it starts.
    if (m_taskFlags & PreviewRuns) {
        m_taskFlags |= PreviewDue;
        return;
    }
    StartPreview();
}

void VLColorRangeSelect::OnToleranceChanged(int)
{
    OnProcessColors();
}

void VLColorRangeSelect::StartPreview()
{
    m_taskFlags |= PreviewRuns;
    // QtConcurrent::run stores copies of its arguments, so the task keeps the colours and
    // tolerance of this moment and never reads the dialog from the pool thread.
    m_previewWatcher.setFuture(QtConcurrent::run(&VLColorRangeSelect::ComputeRangePreview,
                                                 m_pDialog->GetSourceColors(), m_pDialog->GetTolerance(),
                                                 m_pDialog->GetPreviewSize(), VLImageRGBA32(*m_pPreviewImage)));
}

// Static and run on a pool thread, hence QImage and not QPixmap, which belongs to the GUI thread;
// OnSelectionRadyAt converts the result there.
VLColorRangeSelect::ColorRangeResult VLColorRangeSelect::ComputeRangePreview(const QList<QColor>& colours,
                                                                             int tolerance, const QSize& size,
                                                                             const VLImageRGBA32& image)
{
    QImage matched(image.Width(), image.Height(), QImage::Format_ARGB32);
    const ColourWindows windows(colours, tolerance);
    std::vector<KTRGBA32i> row(static_cast<std::size_t>(std::max(0, image.Width())));
    for (int y = 0; y < image.Height(); ++y) {
        image.ReadLine(y, 0, row.data(), image.Width() * 4);
        auto* out = reinterpret_cast<QRgb*>(matched.scanLine(y));
        for (int x = 0; x < image.Width(); ++x)
            out[x] = windows(row[std::size_t(x)].value) ? 0xffffffffu : 0xff000000u;
    }
    ColorRangeResult result;
    result.image = QImage(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. The fill also leaves the area around a picture smaller
    // than the preview transparent.
    result.image.fill(Qt::transparent);
    QPainter painter(&result.image);
    const QPoint centre = result.image.rect().center();
    painter.drawImage(QPoint(centre.x() - matched.width() / 2, centre.y() - matched.height() / 2), matched);
    return result;
}

void VLColorRangeSelect::OnSelectionRadyAt(int index)
{
    m_pDialog->SetPreview(QPixmap::fromImage(m_previewWatcher.resultAt(index).image, Qt::NoOpaqueDetection));
}

void VLColorRangeSelect::OnSelectionFinishedSlot()
{
    m_taskFlags &= ~PreviewRuns;
    if (m_taskFlags & PreviewDue) {
        m_taskFlags &= ~PreviewDue;
        StartPreview();
    }
}

// ---- applying ---------------------------------------------------------------

void VLColorRangeSelect::ApplyColorRange()
{
    MWSelectionCommandData* data = nullptr;
    MWSelectionCommand* command = nullptr;
    // Each pointer is set to null once its object is handed on, so the clean-up does not delete
    // what another owner already holds.
    const auto cleanUp = [&]() {
        if (command)
            delete command;
        else
            delete data;
    };
    KTDocumentInterface* document = Document();
    VLDocumentView* view = View();
    if (!document || !view)
        return;
    try {
        VLImageRGBA32 mask(document->GetWidth(), document->GetHeight(), false);
        const int tolerance = m_pDialog->GetTolerance();
        const QList<QColor> colours = m_pDialog->GetSourceColors();
        {
            KTDocumentLayerLockerForRead lock(document, 0);
            const VLImageRGBA32* composite = document->GetLayerImage(0);
            // Every mask row reads as many pixels as the mask is wide, so a smaller composite
            // would be read past its edge. The exception leads to the first handler below, which
            // reports the failure and leaves the selection as it was.
            if (!composite || composite->Width() < mask.Width() || composite->Height() < mask.Height())
                throw std::out_of_range("the composite is smaller than the canvas");
            if (!colours.isEmpty()) {
                const ColourWindows windows(colours, tolerance);
                KTRGBA32i* bits = mask.Bits();
                const int width = mask.Width();
                // Rows can run in parallel because each call has its own buffer and writes only
                // its own stretch of the mask, while the windows and the composite are only read.
                VLParallelFor(mask.Height(), [&](int y) {
                    std::vector<KTRGBA32i> row(static_cast<std::size_t>(width));
                    composite->ReadLine(y, 0, row.data(), width * 4);
                    KTRGBA32i* out = bits + std::size_t(y) * width;
                    for (int x = 0; x < width; ++x)
                        out[x] = windows(row[std::size_t(x)].value) ? 0xff000000u : 0u;
                });
            }
        }
        // Only the part around the matches is kept, with its position in bounds: matches spanning
        // x 10 to 19 and y 5 to 7 give a mask of 10 x 3 at (10, 5).
        QRect bounds = KTSelectionMaskHelper::GetSelectionBoundRect(mask);
        mask = mask.Crop(bounds);
        if (bounds.isEmpty())
            mask = VLImageRGBA32();
        // Read before the command runs, since it decides both what undo restores and whether the
        // mode counts. Without a selection the mode is ignored, so even Subtract selects the
        // matching pixels.
        const bool hadSelection = document->HasSelection();
        data = new MWSelectionCommandData;
        data->SetNoUndoSelection(!hadSelection);
        SelectionCommandData::LogicalOp operation = ModeOperation(m_pDialog->GetMode());
        if (hadSelection) {
            data->SetUndoSel(document->GetSelectionGeometry().topLeft(), document->GetSelectionMask());
        } else {
            data->SetUndoSel(QPoint(0, 0), VLImageRGBA32());
            operation = SelectionCommandData::Replace;
        }
        // Softening has to come before SetRedoSel, which takes both the mask and the position from
        // bounds. An empty result has nothing to soften.
        if (m_pDialog->GetSoftEdges() && !mask.IsNull())
            FeatherAlphaMask(mask, bounds, 1.0);
        data->SetRedoSel(bounds.topLeft(), mask, operation);
        command = new MWSelectionCommand(document, true);
        command->setText(tr("Color range selection"));
        command->SetCommandData(data);
        data = nullptr;
        // Given up before the push, so that an exception from there does not make the clean-up
        // delete a command the history may already own.
        MWSelectionCommand* pushed = command;
        command = nullptr;
        if (KestUndoStack* history = view->GetHistory()) {
            history->push(pushed);
        } else {
            // Without a history the command is carried out once and dropped, so this selection
            // cannot be undone.
            pushed->redo();
            delete pushed;
        }
    } catch (const std::exception& error) {
        VLLogUnexpected(kRangeLogSource, 480, error);
        cleanUp();
        KTMessageBox::Warning(KTMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot select the color range. Unexpected error occurred."), KTMessageBox::Close);
    } catch (...) {
        VLLogUnexpectedUnknown(kRangeLogSource, 507);
        cleanUp();
        KTMessageBox::Warning(KTMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot select the color range. Unexpected error occurred.\nApplication will stop!"),
                              KTMessageBox::Close);
        // An unknown exception is passed on after the message, unlike a standard one, which ends
        // in the handler above.
        throw;
    }
}
