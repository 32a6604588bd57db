#include "VLBrushToolGeneral.h"

#include "VLBrushToolGeneral_p.h"

#include "IBrush.h"
#include "IBrushAirbrush.h"
#include "IBrushDualBrush.h"
#include "IBrushFactory.h"
#include "KTBrushPresetStore.h"
#include "VLBrushPresetFile.h"
#include "KTDocumentInterface.h"
#include "KTMessageBox.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentModel.h"
#include "KTInputLine.h"
#include "KTSelectionMaskHelper.h"
#include "KToolBoxButton.h"
#include "KestUndoStack.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "LayersWidget.h"
#include "SelectBrushWidget.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLBrushPaintFunction.h"
#include "VLBrushPainter.h"
#include "VLBrushPanel.h"
#include "VLBrushSettings.h"
#include "VLBrushToolbar.h"
#include "VLBrushToolbarWidget.h"
#include "VLBrushTracePaintProcessor.h"
#include "VLCompositionMode.h"
#include "VLDeveloperMode.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLImage.h"
#include "VLPixelRatioRound.h"
#include "VLSmallBrushSettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace {

// The pen outline cursor is drawn up to this many device pixels; beyond it,
// and below the smallest, a crosshair shows the hot spot.
constexpr int kLargestOutline = 256;
constexpr int kSmallestOutline = 4;
// The largest tip the engine paints: the tracer's paint bounds reach this
// far beyond the canvas.
constexpr int kLargestTip = 2500;
constexpr int kAirbrushInterval = 100;
constexpr int kStabiliserInterval = 50;

// The stroke's recorded pixels are the ones it showed: every merge into the
// technical layer's backdrop went through the selection already, mixed by
// its level, so the backdrop is recorded as it is (a second mix by the
// level would weigh soft edges twice: a pixel selected at half would take a
// quarter of the stroke). Only a pixel the selection leaves out entirely is
// set back to the old one, so nothing outside the selection is ever
// recorded.
void KeepOutsideSelection(const KTDocumentInterface* document, const QRect& rect, const QRect& oldRect,
                          const VLImageRGBA32& old, VLImageRGBA32& redo)
{
    const VLImageRGBA32& selection = document->GetSelectionMask();
    const QPoint offset = document->GetSelectionMaskOffset();
    const QRect selectionRect(offset, selection.Size());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (selectionRect.contains(x, y) && (selection.GetPixel(x - offset.x(), y - offset.y()).value >> 24) != 0)
                continue;
            const quint32 before = oldRect.contains(x, y) && !old.IsEmpty()
                                       ? old.GetPixel(x - oldRect.left(), y - oldRect.top()).value
                                       : 0u;
            redo.SetPixel(x - rect.left(), y - rect.top(), KTRGBA32i(before));
        }
    }
}

// The first few names, quoted, and how many more: one message tells a whole
// import, and a long one would not fit on the screen (the log has them all).
QString FirstNames(const QStringList& names)
{
    constexpr int shown = 5;
    QStringList quoted;
    for (int i = 0; i < std::min(shown, int(names.size())); ++i)
        quoted.append(QStringLiteral("\"%1\"").arg(names.at(i)));
    const QString list = quoted.join(QStringLiteral(", "));
    if (names.size() <= shown)
        return list;
    return QCoreApplication::translate("VLBrushToolGeneral", "%1 and %2 more").arg(list).arg(names.size() - shown);
}

} // namespace

VLBrushToolGeneral::VLBrushToolGeneral(const QString& id, const QString& name, const QString& iconPath,
                                       const QString& displayName, const QString& commandText,
                                       const QString& commandIconKey, const QString& presetFile, int number,
                                       QObject* parent)
    : VLUserInteractionTool(id, name, displayName, number, parent), d(new VLBrushToolGeneralPrivate)
{
    d->iconPath = iconPath;
    d->displayName = displayName;
    d->commandText = commandText;
    d->commandIconKey = commandIconKey;
    d->presetFile = presetFile;
    d->store.reset(new KTBrushPresetStore(presetFile));
    d->painter = new VLBrushPainter(this);
    connect(d->painter, &VLBrushPainter::PaintFinished, this, &VLBrushToolGeneral::OnPaintComplete);
    connect(d->painter, &VLBrushPainter::ErrorPaint, this, &VLBrushToolGeneral::OnErrorPaint);
    d->airbrush = new QTimer(this);
    d->airbrush->setInterval(kAirbrushInterval);
    connect(d->airbrush, &QTimer::timeout, this, &VLBrushToolGeneral::AirbrushTick);
    d->stabiliser = new QTimer(this);
    d->stabiliser->setSingleShot(true);
    d->stabiliser->setInterval(kStabiliserInterval);
    connect(d->stabiliser, &QTimer::timeout, this, &VLBrushToolGeneral::StabiliserTimeout);
}

VLBrushToolGeneral::~VLBrushToolGeneral()
{
    // A tool's own destructor calls it first; this one catches a tool that
    // did not (its paint function is gone by then, so only ours is freed).
    if (d->painter) {
        if (d->painter->GetState() == VLBrushPainter::Painting)
            d->painter->End();
        d->painter->WaitForFinished();
        delete d->painter;
        d->painter = nullptr;
    }
    d->ReleaseHeld();
    LeaveBar();
    delete d->picker;
    d->picker = nullptr;
    if (VLSmallBrushSettings* popup = d->bar ? d->bar->GetSmallBrushSettings() : nullptr)
        popup->Clear();
    // The panel lets go of our presets before they go: its list and its
    // current brush (Clear keeps the current brush, whose pages would read
    // the released preset at the next activation).
    if (VLBrushSettings* panel = d->bar ? d->bar->GetBrushes() : nullptr)
        if (d->presets.contains(panel->GetCurrentBrush())) {
            panel->SetCurrentBrush(nullptr);
            panel->Clear();
        }
    if (IBrushFactory* factory = VLApplication::GetBrushFactory())
        for (IBrush* preset : d->presets)
            factory->ReleaseBrush(preset);
}

// ---- initialisation ---------------------------------------------------------

void VLBrushToolGeneral::Initialize()
{
    VLUserInteractionTool::Initialize();
    // The checkable action with the tool's name and icon follows the
    // activate action; the button shows its icon and gets the tool's key.
    if (!d->action) {
        d->action = new QAction(QIcon(d->iconPath), d->displayName, this);
        d->action->setCheckable(true);
        if (VLActivateAction* activate = GetActivateAction())
            connect(activate, &VLActivateAction::Toggled, d->action, &QAction::setChecked);
    }
    if (KToolBoxButton* button = GetToolBoxButton()) {
        if (!d->iconPath.isEmpty())
            button->setIcon(d->action->icon());
        const QKeySequence key = GetShortcut();
        if (!key.isEmpty())
            button->SetShortcut(key);
    }
    if (!d->picker)
        d->picker = new SelectBrushWidget(d->displayName, nullptr);
    d->bar = CreateToolBar();
    if (d->bar && d->bar->windowTitle().isEmpty())
        d->bar->setWindowTitle(tr("%1 toolbar").arg(d->displayName));
    d->panel = CreateBrushPanel();
    if (d->panel)
        d->panel->setWindowTitle(d->displayName);
    RegisterToolUI(d->bar, d->panel);
    if (VLBrushTraceProcessor* tracer = CreateTraceProcessor())
        d->painter->SetTraceProcessor(tracer);
}

// ---- hooks ------------------------------------------------------------------

QPixmap VLBrushToolGeneral::GetIcon() const
{
    return QPixmap();
}

VLBrushToolbarWidget* VLBrushToolGeneral::CreateToolBar()
{
    return nullptr;
}

QWidget* VLBrushToolGeneral::CreateBrushPanel()
{
    return new VLBrushPanel;
}

QKeySequence VLBrushToolGeneral::GetShortcut() const
{
    return QKeySequence();
}

QCursor VLBrushToolGeneral::CreateBrushCursor()
{
    IBrush* preset = GetCurrentPreset();
    VLDocumentView* view = GetDocumentView();
    const double scale = (view ? view->GetScale() : 1.0) * VLPixelRatioRound::GetPixelRatio();
    if (!preset)
        return QCursor(Qt::CrossCursor);
    QPainterPath outline = preset->GetTipOutline();
    if (outline.isEmpty())
        return QCursor(Qt::CrossCursor);
    outline = QTransform::fromScale(scale, scale).map(outline);
    const QRectF box = outline.boundingRect();
    const double extent = std::max(box.width(), box.height());
    if (extent > kLargestOutline || extent < kSmallestOutline)
        return QCursor(Qt::CrossCursor);
    const int side = int(std::ceil(extent)) + 4;
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(side / 2.0, side / 2.0);
        painter.setPen(QPen(Qt::white, 2.0));
        painter.drawPath(outline);
        painter.setPen(QPen(Qt::black, 1.0));
        painter.drawPath(outline);
    }
    return QCursor(picture, side / 2, side / 2);
}

bool VLBrushToolGeneral::CanPaint(const QPointF&)
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    KTDocumentInterface* document = model ? model->GetDocument() : nullptr;
    const int index = GetCurrentLayerIndex();
    if (!document || index < 1)
        return false;
    const unsigned locks = model->GetLockFlags(index - 1);
    if (locks & (KTDocumentInterface::FlagLockImagePixels | KTDocumentInterface::FlagLockAll))
        return false;
    if (document->GetLayerType(uint(index)) != 0 && !IsMaskSelected())
        return false;
    return true;
}

bool VLBrushToolGeneral::RecordsThroughSelection() const
{
    return true;
}

QRect VLBrushToolGeneral::ClipToSelection(const QRect& rect)
{
    KTDocumentInterface* document = d->document;
    if (!document || d->layer < 1)
        return rect;
    const uint index = uint(d->layer);
    const QRect place = document->GetAdditionalLayerRect(index);
    QRect clipped = rect;
    if (const VLImageRGBA32* image = document->GetAdditionalLayerImage(index)) {
        document->LockAdditionalLayerForRead(index);
        clipped = KTSelectionMaskHelper::CrossSelection(*image, rect.translated(-place.topLeft()))
                      .translated(place.topLeft());
        document->UnlockAdditionalLayer(index);
    }
    return clipped;
}

void VLBrushToolGeneral::CommitPaint(bool mask, int layer, bool flag)
{
    KTDocumentInterface* document = d->document;
    if (!document || layer < 1)
        return;
    const uint index = uint(layer);
    QRect rect = d->eraserStroke && d->eraser ? d->eraser->GetChangedRect() : GetPaintedRect();
    rect &= QRect(QPoint(0, 0), document->GetDocumentSize());
    if (!rect.isEmpty() && document->HasSelection()) {
        if (mask) {
            const QRect place = document->GetAdditionalMaskRect(index);
            if (const VLImageRGBA32* image = document->GetAdditionalMaskImage(index)) {
                document->LockAdditionalMaskForRead(index);
                rect = KTSelectionMaskHelper::CrossSelection(*image, rect.translated(-place.topLeft()))
                           .translated(place.topLeft());
                document->UnlockAdditionalMask(index);
            }
        } else {
            rect = ClipToSelection(rect);
        }
    }
    if (rect.isEmpty())
        return;

    // Queries that take the layer's lock come before its locker.
    const QRect G = mask ? document->GetMaskRect(index) : document->GetLayerRect(index);
    const QRect B = mask ? document->GetAdditionalMaskBackdropRect(index) : document->GetAdditionalLayerBackdropRect(index);
    const VLImageRGBA32 backdrop =
        mask ? document->CopyAdditionalMaskBackdrop(index) : document->CopyAdditionalLayerBackdrop(index);
    if (backdrop.IsEmpty())
        return;
    VLImageRGBA32 redo = backdrop.Crop(rect.translated(-B.topLeft()));
    VLImageRGBA32 undo;
    const QRect I = G & rect;
    if (!I.isEmpty()) {
        KTDocumentLayerLockerForRead locker(document, index);
        const VLImageRGBA32* image = mask ? document->GetLayerMask(index) : document->GetLayerImage(index);
        if (image)
            undo = image->Crop(I.translated(-G.topLeft()));
    }
    if (document->HasSelection() && RecordsThroughSelection())
        KeepOutsideSelection(document, rect, I, undo, redo);
    if (!mask) {
        PushLayerPaintCommand(rect, G, undo, QRect(), redo, QRect(), layer, !flag);
        return;
    }
    auto* data = new LayerMaskPaintCommandData;
    data->SetLayerID(index);
    data->SetUndoGeometry(G);
    data->SetRedoGeometry(rect);
    data->SetUndoImage(undo, QRect());
    data->SetRedoImage(redo, QRect());
    auto* command = new LayerMaskPaintCommand(document, !flag);
    command->SetCommandData(data);
    command->setText(d->commandText);
    command->SetIcon(d->commandIconKey);
    if (d->history)
        d->history->push(command);
    else
        delete command;
}

void VLBrushToolGeneral::UpdateSourcePreview() {}

bool VLBrushToolGeneral::PreparePaintFunction(const QPointF&)
{
    return true;
}

void VLBrushToolGeneral::OnPaintCompleted() {}

VLBrushTraceProcessor* VLBrushToolGeneral::CreateTraceProcessor()
{
    return nullptr;
}

void VLBrushToolGeneral::DeletePaintFunction() {}

QRect VLBrushToolGeneral::GetPaintedRect() const
{
    return d->function ? d->function->GetChangedRect() : QRect();
}

// ---- answers ----------------------------------------------------------------

bool VLBrushToolGeneral::IsMaskSelected() const
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    const int index = GetCurrentLayerIndex();
    return model && index >= 1 && model->GetMaskSelected(index - 1);
}

IBrush* VLBrushToolGeneral::GetCurrentPreset() const
{
    const int index = d->bar ? d->bar->GetCurrentBrushIndex() : 0;
    if (index < 0 || index >= d->presets.size()) {
        VL_LOG(QStringLiteral("EMPTY CURRENT BRUSH"));
        return nullptr;
    }
    return d->presets.at(index);
}

int VLBrushToolGeneral::GetPaintState() const
{
    return d->state;
}

VLBrushToolbarWidget* VLBrushToolGeneral::GetBrushToolBar() const
{
    return d->bar;
}

bool VLBrushToolGeneral::IsAllowChange()
{
    // A tool key or a click on the tool box while the pen paints or the
    // last stroke is recorded waits in the program's line and is taken once
    // the stroke is recorded; one that comes otherwise (a command of the
    // program) records the stroke first.
    WaitForFinishingStroke();
    return d->state == Idle;
}

void VLBrushToolGeneral::PushLayerPaintCommand(const QRect& redoGeometry, const QRect& undoGeometry,
                                               const VLImageRGBA32& undoImage, const QRect& undoImageRect,
                                               const VLImageRGBA32& redoImage, const QRect& redoImageRect,
                                               int layer, bool applyOnFirstRedo)
{
    auto* data = new LayerPaintCommandData;
    data->SetLayerID(uint(std::max(layer, 0)));
    data->SetUndoGeometry(undoGeometry);
    data->SetRedoGeometry(redoGeometry);
    data->SetUndoImage(undoImage, undoImageRect);
    data->SetRedoImage(redoImage, redoImageRect);
    auto* command = new LayerPaintCommand(d->document, applyOnFirstRedo);
    command->SetCommandData(data);
    command->setText(d->commandText);
    command->SetIcon(d->commandIconKey);
    KestUndoStack* history = d->history ? d->history.data() : (GetDocumentView() ? GetDocumentView()->GetHistory() : nullptr);
    if (history)
        history->push(command);
    else
        delete command;
}

void VLBrushToolGeneral::ReleasePainter()
{
    if (!d->painter)
        return;
    d->airbrush->stop();
    d->stabiliser->stop();
    if (d->painter->GetState() == VLBrushPainter::Painting)
        d->painter->End();
    d->painter->WaitForFinished();
    delete d->painter;
    d->painter = nullptr;
    DeletePaintFunction();
    d->eraser.reset();
}

void VLBrushToolGeneral::UpdateCursorAsync()
{
    // Queued, so a burst of brush changes builds the cursor once it settles.
    QTimer::singleShot(0, this, [this]() {
        d->cursor = CreateBrushCursor();
        RefreshCursor();
    });
}

void VLBrushToolGeneral::RefreshCursor()
{
    if (IsActive())
        if (VLDocumentView* view = GetDocumentView())
            view->SetOverrideCursor(ShownCursor());
}

void VLBrushToolGeneral::UpdateCursor(const QPointF&)
{
    d->cursor = CreateBrushCursor();
    if (VLDocumentView* view = GetDocumentView())
        view->SetOverrideCursor(ShownCursor());
}

QCursor VLBrushToolGeneral::ShownCursor() const
{
    if (d->state == Finishing)
        return QCursor(Qt::WaitCursor);
    if (d->state == Idle && !TakesPresses())
        return QCursor(Qt::BusyCursor);
    return d->cursor;
}

bool VLBrushToolGeneral::TakesPresses() const
{
    VLDocumentView* view = GetDocumentView();
    const KestUndoStack* history = view ? view->GetHistory() : nullptr;
    return !history || !history->IsBusy();
}

void VLBrushToolGeneral::SetPresets(const QList<IBrush*>& presets)
{
    const QList<IBrush*> old = d->presets;
    d->presets = presets;
    // The panel and the picker let go of the old presets before they go.
    if (d->barActive) {
        ActivateBar();
    } else {
        LetGoOfLists(old);
        if (VLBrushSettings* panel = d->bar ? d->bar->GetBrushes() : nullptr)
            for (IBrush* preset : old)
                if (panel->GetCurrentBrush() == preset)
                    panel->Clear();
    }
    if (IBrushFactory* factory = VLApplication::GetBrushFactory())
        for (IBrush* preset : old)
            if (!presets.contains(preset))
                factory->ReleaseBrush(preset);
}

QList<IBrush*> VLBrushToolGeneral::GetPresets() const
{
    return d->presets;
}

// ---- the presets file -------------------------------------------------------

KTBrushPresetStore* VLBrushToolGeneral::GetPresetStore() const
{
    return d->store.get();
}

void VLBrushToolGeneral::LoadPresets()
{
    IBrushFactory* factory = VLApplication::GetBrushFactory();
    if (!factory || d->presetFile.isEmpty())
        return;
    SetPresets(d->store->Load(factory));
    d->presetsLoaded = true;
}

bool VLBrushToolGeneral::SavePresets()
{
    if (!d->presetsLoaded)
        return false;
    return d->store->Save(VLApplication::GetBrushFactory(), d->presets);
}

void VLBrushToolGeneral::LoadSettings()
{
    VLUserInteractionTool::LoadSettings();
    if (!d->presetsLoaded)
        LoadPresets();
}

void VLBrushToolGeneral::SaveSettings()
{
    VLUserInteractionTool::SaveSettings();
    SavePresets();
}

void VLBrushToolGeneral::ShowPreset(IBrush* brush)
{
    const int index = d->presets.indexOf(brush);
    if (d->bar && index >= 0)
        d->bar->SetCurrentBrushIndex(index);
    // Activation fills the panel and the picker anew and shows the bar's
    // current preset.
    if (d->barActive)
        ActivateBar();
}

void VLBrushToolGeneral::AddPresets(const QList<IBrush*>& added, QString* refusal)
{
    // Within what one presets file may hold, so the next start reads back
    // every brush the tool keeps now.
    QList<IBrush*> brushes = added;
    const QStringList refused =
        KTBrushPresetStore::KeepWithinTipBudget(VLApplication::GetBrushFactory(), d->presets, brushes);
    if (!refused.isEmpty()) {
        const QString text = tr("These brushes were not added: %1. The brushes of one tool may hold at most %2 "
                                "million pixels of sampled tips; delete brushes you do not need to make room.")
                                 .arg(FirstNames(refused))
                                 .arg(VLBrushPresetFile::kMaximumTipPixels / 1000000);
        if (refusal)
            *refusal = text;
        else
            KTMessageBox::Warning(d->bar ? d->bar->GetBrushes() : nullptr, d->displayName, text);
    }
    if (brushes.isEmpty())
        return;
    d->presets.append(brushes);
    d->presetsLoaded = d->presetsLoaded || !d->presetFile.isEmpty();
    ShowPreset(brushes.last());
    d->store->UserChanged();
    SavePresets();
}

void VLBrushToolGeneral::OnNewBrush(IBrush* brush)
{
    IBrushFactory* factory = VLApplication::GetBrushFactory();
    IBrush* source = brush ? brush : GetCurrentPreset();
    IBrush* copy = factory && source ? factory->CreateCopy(source) : nullptr;
    if (!copy)
        return;
    copy->SetDefaultBrushIndex(-1);
    AddPresets({copy});
}

void VLBrushToolGeneral::OnDeletePreset()
{
    VLBrushSettings* panel = d->bar ? d->bar->GetBrushes() : nullptr;
    IBrush* brush = panel && d->presets.contains(panel->GetCurrentBrush()) ? panel->GetCurrentBrush()
                                                                           : GetCurrentPreset();
    if (!brush || !d->presets.contains(brush))
        return;
    if (!VLDeveloperMode::IsOn() && brush->GetDefaultBrushIndex() != -1)
        return;
    if (KTMessageBox::Question(panel, d->displayName, tr("Delete the brush \"%1\"?").arg(brush->GetName()),
                               KTMessageBox::Yes | KTMessageBox::No) != KTMessageBox::Yes)
        return;
    // Another brush is shown before this one is released, so no page holds
    // it once it is gone.
    const int index = d->presets.indexOf(brush);
    d->presets.removeAt(index);
    LetGoOfLists({brush});
    if (panel && panel->GetCurrentBrush() == brush)
        panel->Clear();
    if (!d->presets.isEmpty())
        ShowPreset(d->presets.at(std::min(index, int(d->presets.size()) - 1)));
    else if (d->barActive)
        ActivateBar();
    if (IBrushFactory* factory = VLApplication::GetBrushFactory())
        factory->ReleaseBrush(brush);
    d->store->UserChanged();
    SavePresets();
}

void VLBrushToolGeneral::OnImportFromFiles(const QStringList& files)
{
    QList<IBrush*> brushes;
    QStringList failed;
    QList<KTBrushPresetStore::ImportNote> notes;
    KTBrushPresetStore::ImportFiles(VLApplication::GetBrushFactory(), files, brushes, &failed, &notes);
    const auto reasonOf = [&notes](const QString& file) {
        const auto note = std::find_if(notes.cbegin(), notes.cend(), [&](const auto& n) { return n.file == file; });
        return note == notes.cend() ? QString() : note->why;
    };
    // One message for the whole import, a paragraph each: the files that
    // gave nothing, one for each reason; the files read in part; the
    // brushes past the tip budget.
    QStringList reasons;
    QHash<QString, QStringList> filesOf;
    for (const QString& file : qAsConst(failed)) {
        const QString why = reasonOf(file);
        if (!filesOf.contains(why))
            reasons.append(why);
        filesOf[why].append(QFileInfo(file).fileName());
    }
    QStringList lines;
    for (const QString& why : qAsConst(reasons)) {
        const QString names = FirstNames(filesOf.value(why));
        lines.append(why.isEmpty() ? tr("No brush could be read from %1.").arg(names)
                                   : tr("No brush could be read from %1: %2").arg(names, why));
    }
    constexpr int shownInPart = 5;
    int inPart = 0;
    for (const KTBrushPresetStore::ImportNote& note : qAsConst(notes)) {
        if (failed.contains(note.file))
            continue;
        if (++inPart <= shownInPart)
            lines.append(tr("Not every brush of \"%1\" could be read: %2").arg(QFileInfo(note.file).fileName(), note.why));
    }
    if (inPart > shownInPart)
        lines.append(tr("%1 more files were read in part.").arg(inPart - shownInPart));
    QString refusal;
    AddPresets(brushes, &refusal);
    if (!refusal.isEmpty())
        lines.append(refusal);
    if (!lines.isEmpty())
        KTMessageBox::Warning(d->bar ? d->bar->GetBrushes() : nullptr, d->displayName,
                              lines.join(QStringLiteral("\n\n")));
}

void VLBrushToolGeneral::TellNotEnoughMemory()
{
    KTMessageBox::Critical(nullptr, tr("Warning"), tr("Not enough memory to continue. Please close some files."),
                           KTMessageBox::Close, KTMessageBox::Close);
}

void VLBrushToolGeneral::OnImportFromClipboard()
{
    const QImage image = QApplication::clipboard()->image();
    const QString name = tr("Clipboard brush %1").arg(d->presets.size() + 1);
    bool outOfMemory = false;
    if (IBrush* brush = KTBrushPresetStore::BrushFromImage(VLApplication::GetBrushFactory(), image, name, &outOfMemory))
        AddPresets({brush});
    else if (outOfMemory)
        TellNotEnoughMemory();
    else
        KTMessageBox::Warning(d->bar ? d->bar->GetBrushes() : nullptr, d->displayName,
                              tr("The clipboard holds no image to make a brush of."));
}

bool VLBrushToolGeneral::CanImportFromDocument() const
{
    VLDocumentView* view = GetDocumentView();
    const KTDocumentInterface* document = view && view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
    const int index = GetCurrentLayerIndex();
    return document && index >= 1 && !IsMaskSelected() &&
           document->GetLayerType(uint(index)) == KTDocumentInterface::RasterLayer;
}

void VLBrushToolGeneral::OnImportFromDocument()
{
    if (!CanImportFromDocument())
        return;
    KTDocumentInterface* document = GetDocumentView()->GetModel()->GetDocument();
    const uint index = uint(GetCurrentLayerIndex());
    const QRect place = document->GetLayerRect(index);
    QImage image;
    {
        KTDocumentLayerLockerForRead locker(document, index);
        const VLImageRGBA32* layer = document->GetLayerImageForRead(index);
        if (!layer || layer->IsEmpty())
            return;
        image = QImage(layer->Width(), layer->Height(), QImage::Format_ARGB32);
        for (int y = 0; !image.isNull() && y < layer->Height(); ++y) {
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < layer->Width(); ++x)
                out[x] = layer->GetPixel(x, y).value;
        }
    }
    if (image.isNull()) {
        TellNotEnoughMemory();
        return;
    }
    // Inside the selection only: each pixel's alpha times the selection's
    // level there.
    if (document->HasSelection()) {
        const VLImageRGBA32& selection = document->GetSelectionMask();
        const QRect selectionRect(document->GetSelectionMaskOffset(), selection.Size());
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QPoint at(x + place.left(), y + place.top());
                const int level = selectionRect.contains(at)
                                      ? int(selection.GetPixel(at.x() - selectionRect.left(),
                                                               at.y() - selectionRect.top()).value >> 24)
                                      : 0;
                row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), (qAlpha(row[x]) * level + 127) / 255);
            }
        }
    }
    const QString name = tr("Document brush %1").arg(d->presets.size() + 1);
    bool outOfMemory = false;
    if (IBrush* brush = KTBrushPresetStore::BrushFromImage(VLApplication::GetBrushFactory(), image, name, &outOfMemory))
        AddPresets({brush});
    else if (outOfMemory)
        TellNotEnoughMemory();
    else
        KTMessageBox::Warning(d->bar ? d->bar->GetBrushes() : nullptr, d->displayName,
                              tr("The layer holds nothing to make a brush of."));
}

void VLBrushToolGeneral::OnLoadDefaultBrushes(const QStringList& files)
{
    if (!VLDeveloperMode::IsOn())
        return;
    IBrushFactory* factory = VLApplication::GetBrushFactory();
    if (!factory)
        return;
    QList<IBrush*> brushes;
    for (const QString& file : files) {
        if (file.endsWith(QLatin1String(".pre"), Qt::CaseInsensitive)) {
            QString why;
            if (!factory->LoadPresets(file, brushes, &why))
                VL_LOG(QStringLiteral("The presets file %1 was not read: %2").arg(file, why));
        } else {
            KTBrushPresetStore::ImportFiles(factory, QStringList{file}, brushes, nullptr);
        }
    }
    if (brushes.isEmpty())
        return;
    for (int i = 0; i < brushes.size(); ++i)
        brushes.at(i)->SetDefaultBrushIndex(d->presets.size() + i);
    AddPresets(brushes);
}

void VLBrushToolGeneral::OnSaveDefaultBrushes()
{
    if (VLDeveloperMode::IsOn())
        d->store->SaveFactoryCopy(VLApplication::GetBrushFactory(), d->presets);
}

QString VLBrushToolGeneral::GetDisplayName() const { return d->displayName; }
QString VLBrushToolGeneral::GetCommandText() const { return d->commandText; }
QString VLBrushToolGeneral::GetCommandIconKey() const { return d->commandIconKey; }
QString VLBrushToolGeneral::GetPresetFile() const { return d->presetFile; }
QString VLBrushToolGeneral::GetIconPath() const { return d->iconPath; }
QAction* VLBrushToolGeneral::GetAction() const { return d->action; }
VLBrushPainter* VLBrushToolGeneral::GetPainter() const { return d->painter; }
SelectBrushWidget* VLBrushToolGeneral::GetBrushPicker() const { return d->picker; }
QWidget* VLBrushToolGeneral::GetBrushPanel() const { return d->panel; }
QCursor VLBrushToolGeneral::GetBrushCursor() const { return d->cursor; }
bool VLBrushToolGeneral::IsAirbrushRunning() const { return d->airbrush->isActive(); }
bool VLBrushToolGeneral::IsStabiliserRunning() const { return d->stabiliser->isActive(); }

void VLBrushToolGeneral::SetPaintFunction(VLBrushPaintFunction* function)
{
    d->function = function;
}

VLBrushPaintFunction* VLBrushToolGeneral::GetPaintFunction() const
{
    return d->function;
}

// ---- activation and views ---------------------------------------------------

void VLBrushToolGeneral::OnActivationChanged(bool active)
{
    if (active)
        ActivateBar();
    else
        LeaveBar();
}

void VLBrushToolGeneral::OnViewAttached(VLDocumentView* view)
{
    for (const QMetaObject::Connection& link : d->viewLinks)
        disconnect(link);
    d->viewLinks.clear();
    if (view) {
        if (!view->GetHistory())
            throw std::logic_error("a brush tool works on a view with an undo stack");
        d->viewLinks << connect(view, &VLDocumentView::ScaleChanged, this, [this](double) { UpdateCursorAsync(); });
        if (KTDocumentModel* model = view->GetModel()) {
            d->viewLinks << connect(model, &KTDocumentModel::MaskSelectedChanged, this,
                                    [this](bool) { UpdateCursorAsync(); });
            d->viewLinks << connect(model, &KTDocumentModel::LayerSelectedChanged, this,
                                    [this](bool) { UpdateCursorAsync(); });
            if (KTDocumentInterface* document = model->GetDocument())
                d->viewLinks << connect(document, &KTDocumentInterface::LocksChanged, this,
                                        [this](uint, uint) { UpdateCursorAsync(); });
        }
        // Undo and redo by key (and any other step) may come while a stroke
        // is still open or finishing. Under its technical layer the step
        // would change the layer the view does not show, and the stroke would
        // then record the pixels it showed over the step's, and drop the
        // step it had undone with its push. The stroke is recorded first, so
        // the step moves over it.
        KestUndoStack* history = view->GetHistory();
        d->viewLinks << connect(history, &KestUndoStack::aboutIndexChanged, this, [this, history]() {
            if (d->state != Idle && d->history == history)
                FinishStroke();
        });
        // Presses are refused while the history is busy: the cursor says so.
        d->viewLinks << connect(history, &KestUndoStack::busyChanged, this, [this](bool) { RefreshCursor(); });
    }
    if (IsActive())
        ActivateBar();
}

void VLBrushToolGeneral::OnViewDetached(VLDocumentView* view)
{
    // A window closed mid-stroke: the stroke ends and is committed while the
    // view and its document still exist.
    if (d->state != Idle && d->view == view)
        FinishStroke();
    for (const QMetaObject::Connection& link : d->viewLinks)
        disconnect(link);
    d->viewLinks.clear();
}

void VLBrushToolGeneral::ActivateBar()
{
    LeaveBar();
    d->barActive = true;
    VLBrushToolbarWidget* bar = d->bar;
    if (!bar)
        return;
    bar->CreateShortcuts();
    VLBrushSettings* panel = bar->GetBrushes();
    FillBrushLists();
    bar->EnableDynamicProperties();
    if (!panel)
        return;
    panel->EnableImportFromDocument(CanImportFromDocument());
    d->barLinks << connect(panel, &VLBrushSettings::CurrentBrushChanged, this,
                           &VLBrushToolGeneral::OnCurrentBrushChanged);
    d->barLinks << connect(panel, &VLBrushSettings::BrushParameterChanged, this,
                           [this](IBrush*) { UpdateCursorAsync(); });
    d->barLinks << connect(panel, &VLBrushSettings::NewBrush, this, &VLBrushToolGeneral::OnNewBrush);
    d->barLinks << connect(panel, &VLBrushSettings::DeletePreset, this, [this](int) { OnDeletePreset(); });
    d->barLinks << connect(panel, &VLBrushSettings::ImportFromFiles, this, &VLBrushToolGeneral::OnImportFromFiles);
    d->barLinks << connect(panel, &VLBrushSettings::ImportFromClipboard, this,
                           &VLBrushToolGeneral::OnImportFromClipboard);
    d->barLinks << connect(panel, &VLBrushSettings::ImportFromDocument, this,
                           &VLBrushToolGeneral::OnImportFromDocument);
    d->barLinks << connect(panel, &VLBrushSettings::LoadDefaultBrushes, this,
                           &VLBrushToolGeneral::OnLoadDefaultBrushes);
    d->barLinks << connect(panel, &VLBrushSettings::SaveDefaultBrushes, this,
                           &VLBrushToolGeneral::OnSaveDefaultBrushes);
    if (SelectBrushWidget* picker = d->picker) {
        d->barLinks << connect(panel, &VLBrushSettings::CurrentBrushChanged, picker,
                               &SelectBrushWidget::SetCurrentBrush);
        d->barLinks << connect(panel, &VLBrushSettings::BrushParameterChanged, picker,
                               &SelectBrushWidget::UpdateCurrentBrush);
        d->barLinks << connect(picker, &SelectBrushWidget::BrushChanged, panel,
                               [panel](IBrush* brush) { panel->SetCurrentBrush(brush); });
        d->barLinks << connect(picker, &SelectBrushWidget::BrushChangeParams, panel,
                               &VLBrushSettings::BrushParamsChanged);
        d->barLinks << connect(picker, &SelectBrushWidget::BrushChangeParams, this,
                               [this](IBrush*) { UpdateCursorAsync(); });
    }
    // The dock's preview is reached by the slot's signature, so a tool may
    // give a panel of its own that offers the same slot.
    if (d->panel && d->panel->metaObject()->indexOfSlot("SetBrush(IBrush*)") >= 0) {
        d->barLinks << connect(panel, SIGNAL(CurrentBrushChanged(IBrush*)), d->panel, SLOT(SetBrush(IBrush*)));
        d->barLinks << connect(panel, SIGNAL(BrushParameterChanged(IBrush*)), d->panel, SLOT(SetBrush(IBrush*)));
    }
    const int index = bar->GetCurrentBrushIndex();
    IBrush* current = index >= 0 && index < d->presets.size() ? d->presets.at(index) : nullptr;
    if (!panel->SetCurrentBrush(current) && current) {
        // Already current, so no signal tells the lists just refilled which
        // brush to mark: each is told here.
        panel->SetOnlySelectionBrush(current);
        if (d->picker)
            d->picker->SetCurrentBrush(current);
        if (VLSmallBrushSettings* popup = bar->GetSmallBrushSettings())
            popup->BrushSelected(current);
        if (d->panel)
            QMetaObject::invokeMethod(d->panel, "SetBrush", Q_ARG(IBrush*, current));
    }
    bar->UpdateSmallBrushSettings();
}

void VLBrushToolGeneral::LetGoOfLists(const QList<IBrush*>& going)
{
    for (IBrush* brush : going) {
        if (d->picker)
            d->picker->RemoveBrush(brush);
        if (VLSmallBrushSettings* popup = d->bar ? d->bar->GetSmallBrushSettings() : nullptr)
            popup->BrushRemoved(brush);
    }
}

void VLBrushToolGeneral::FillBrushLists()
{
    VLBrushSettings* panel = d->bar ? d->bar->GetBrushes() : nullptr;
    VLSmallBrushSettings* popup = d->bar ? d->bar->GetSmallBrushSettings() : nullptr;
    if (SelectBrushWidget* picker = d->picker) {
        // Clear keeps the picked brush; one that is no longer a preset
        // (released, or another set loaded) is let go before anything reads
        // it, while the grid still marks it.
        if (picker->CurrentBrush() && !d->presets.contains(picker->CurrentBrush()))
            picker->RemoveBrush(picker->CurrentBrush());
        picker->Clear();
        for (IBrush* preset : d->presets)
            picker->AddBrush(preset);
    }
    if (popup) {
        popup->Clear();
        for (IBrush* preset : d->presets)
            popup->AddBrush(preset);
    }
    if (panel) {
        panel->Clear();
        for (IBrush* preset : d->presets)
            panel->AddBrush(preset);
    }
}

void VLBrushToolGeneral::LeaveBar()
{
    for (const QMetaObject::Connection& link : d->barLinks)
        disconnect(link);
    d->barLinks.clear();
    if (d->barActive && d->bar) {
        d->bar->ReleaseShortcuts();
        d->bar->DisconnectSignals();
    }
    d->barActive = false;
}

void VLBrushToolGeneral::OnCurrentBrushChanged(IBrush* brush)
{
    const int index = d->presets.indexOf(brush);
    if (index >= 0 && d->bar)
        d->bar->SetCurrentBrushIndex(index);
    UpdateSourcePreview();
    UpdateCursorAsync();
}

// ---- the stroke -------------------------------------------------------------

void VLBrushToolGeneral::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons,
                                      const Tablet::TabletProperties& tablet)
{
    if (button != Qt::LeftButton || !d->painter)
        return;
    // A stroke begun while the last one still finishes (a quick second
    // stroke) begins once that one is recorded, so both are painted, in
    // the order they were made.
    FinishStrokeBeforePress();
    if (d->state != Idle || !TakesPresses() || !CanPaint(pos))
        return;
    // Also when the painter has no tracer: its thread could not be made
    // last time (the address space used up), and may be now.
    if (d->eraserInstalled || !d->painter->GetTraceProcessor()) {
        DeletePaintFunction();
        d->painter->SetTraceProcessor(CreateTraceProcessor());
        d->eraser.reset();
        d->eraserInstalled = false;
    }
    BeginStroke(pos, tablet, false);
}

void VLBrushToolGeneral::OnEraserPress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons,
                                       const Tablet::TabletProperties& tablet)
{
    if (button != Qt::LeftButton || !d->painter)
        return;
    FinishStrokeBeforePress();
    if (d->state != Idle || !TakesPresses() || !CanPaint(pos))
        return;
    if (!d->eraserInstalled || !d->painter->GetTraceProcessor()) {
        DeletePaintFunction();
        d->eraser.reset(new VLEraserPaintFunction);
        d->painter->SetTraceProcessor(new VLBrushTracePaintProcessor<VLEraserPaintFunction>(d->eraser.get()));
        d->eraserInstalled = true;
    }
    BeginStroke(pos, tablet, true);
}

void VLBrushToolGeneral::ConfigureEraser(VLBrushPaintFunction* function)
{
    auto* eraser = static_cast<VLEraserPaintFunction*>(function);
    VLDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = view && view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
    const int index = GetCurrentLayerIndex();
    const bool mask = IsMaskSelected();
    eraser->SetDocument(document);
    eraser->SetLayerIndex(index);
    eraser->SetMaskSelected(mask);
    const unsigned locks = document && index >= 1 ? document->GetLayerLocks(uint(index)) : 0u;
    if (mask) {
        eraser->SetBlendMode(VLCompositionMode_SourceOver);
        eraser->SetEraseToBackground(1);
        eraser->SetBackgroundColor(VLApplication::GetMaskBackground());
    } else if (locks & KTDocumentInterface::FlagLockTransparentPixels) {
        eraser->SetBlendMode(VLCompositionMode_SourceOver);
        eraser->SetEraseToBackground(1);
        eraser->SetBackgroundColor(VLApplication::GetBackground());
    } else {
        eraser->SetBlendMode(VLCompositionMode_DestinationOut);
        eraser->SetEraseToBackground(0);
    }
    // Bars without an opacity of the brush bar's kind erase fully.
    auto* brushBar = qobject_cast<VLBrushToolbar*>(d->bar);
    eraser->SetOpacity(brushBar ? brushBar->GetOpacity() : 100);
}

bool VLBrushToolGeneral::BeginStroke(const QPointF& pos, const Tablet::TabletProperties& tablet, bool eraser)
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    KTDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!document)
        return false;
    IBrush* preset = GetCurrentPreset();
    if (!preset)
        return false;
    d->document = document;
    d->view = view;
    d->history = view->GetHistory();
    d->layer = GetCurrentLayerIndex();
    d->mask = IsMaskSelected();
    d->eraserStroke = eraser;
    preset->SetTabletInput(IsPenGesture());
    const QPointF point = VLPixelRatioRound::MapFromCanvas(pos);
    bool outOfMemory = false;
    try {
        // A painter whose thread could not be made paints nothing: the
        // stroke cannot get what it needs.
        if (!d->painter->GetTraceProcessor())
            throw std::bad_alloc();
        VLBrushPaintFunction* function = eraser ? d->eraser.get() : d->function;
        if (eraser)
            ConfigureEraser(function);
        else if (!PreparePaintFunction(point))
            return false;
        // The technical layer is asked for here, on the interface thread, so a
        // refusal ends the stroke before anything is held (the request makes
        // the document announce it).
        if (function && !function->PrepareTarget()) {
            VL_LOG(QStringLiteral("The document refused the stroke's technical layer."));
            return false;
        }
        if (LayersWidget* layers = LayersWidget::GetInstance()) {
            QPointer<LayersWidget> guarded(layers);
            layers->OnBlockStylization(true);
            d->held.stylisation = [guarded]() {
                if (guarded)
                    guarded->OnBlockStylization(false);
            };
        }
        document->BeginInteractiveEdit();
        {
            QPointer<KTDocumentInterface> guarded(document);
            d->held.edit = [guarded]() {
                if (guarded)
                    guarded->EndInteractiveEdit();
            };
        }
        if (d->bar)
            d->painter->CalculateSmoothingParams(d->bar->IsSmoothingEnabled(), d->bar->GetSmoothingValue());
        else
            d->painter->CalculateSmoothingParams(false, 0);
        d->painter->SetBrush(preset);
        // Tools whose bar takes no part in the dual brush paint without it,
        // whatever the preset holds.
        if (!qobject_cast<VLBrushToolbar*>(d->bar))
            if (auto* dual = dynamic_cast<IBrushDualBrush*>(d->painter->GetBrush()))
                dual->SetEnabled(false);
        if (VLBrushTraceProcessor* tracer = d->painter->GetTraceProcessor())
            tracer->SetPaintBounds(QRectF(QPointF(0, 0), QSizeF(document->GetDocumentSize()))
                                       .adjusted(-kLargestTip, -kLargestTip, kLargestTip, kLargestTip));
        d->painter->Begin();
        d->painter->MoveTo(point, tablet);
        d->painter->LineTo(point + QPointF(0.01, 0.01), tablet);
        d->lastPoint = point;
        d->lastSample = tablet;
        auto* air = dynamic_cast<IBrushAirbrush*>(preset);
        if (air && air->IsEnabled() && air->GetIntensity(false) != 100)
            d->airbrush->start();
        // The program's keys stay on: what they ask for while the pen
        // paints and while the stroke is recorded waits in the program's
        // line and is carried out after its step (a tool key, Ctrl+W,
        // Ctrl+Tab, Alt+Backspace), so the stroke goes on to its release.
        d->state = Painting;
        d->painting.Take();
        WatchForLostRelease(view);
        if (document->Lock()) {
            QPointer<KTDocumentInterface> guarded(document);
            d->held.lock = [guarded]() {
                if (guarded)
                    guarded->Unlock();
            };
        }
        return true;
    } catch (const std::bad_alloc& error) {
        VL_LOG(QStringLiteral("The stroke could not begin: %1").arg(QString::fromLocal8Bit(error.what())));
        outOfMemory = true;
    } catch (const std::exception& error) {
        VL_LOG(QStringLiteral("The stroke could not begin: %1").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        VL_LOG(QStringLiteral("The stroke could not begin."));
    }
    d->airbrush->stop();
    if (d->painter->GetState() == VLBrushPainter::Painting) {
        d->painter->End();
        d->painter->WaitForFinished();
    }
    d->state = Idle;
    d->ReleaseHeld();
    // Told once everything the stroke held is given back: the message waits
    // for the user.
    if (outOfMemory)
        TellNotEnoughMemory();
    return false;
}

void VLBrushToolGeneral::OnMouseMove(const QPointF& pos, const QPointF&, Qt::MouseButtons buttons,
                                     const Tablet::TabletProperties& tablet)
{
    if (d->state != Painting) {
        UpdateCursorAsync();
        return;
    }
    // The release went where the tool never saw it (a window that came
    // up over the canvas took the pointer): the stroke ends where it was.
    if (!(buttons & Qt::LeftButton)) {
        EndLostStroke();
        return;
    }
    VLDocumentView* view = GetDocumentView();
    if (!view || view != d->view || !view->isEnabled())
        return;
    const QPointF point = VLPixelRatioRound::MapFromCanvas(pos);
    d->painter->LineTo(point, tablet);
    d->lastPoint = point;
    d->lastSample = tablet;
    if (d->bar && d->bar->IsSmoothingEnabled())
        d->stabiliser->start();
}

void VLBrushToolGeneral::OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons)
{
    if (button == Qt::RightButton)
        WaitForFinishingStroke();
    if (button == Qt::RightButton && d->state == Idle) {
        if (d->picker)
            d->picker->Popup(QCursor::pos());
        return;
    }
    if (button == Qt::LeftButton && d->state == Painting)
        EndStroke(pos);
}

void VLBrushToolGeneral::OnEraserRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    OnMouseRelease(pos, button, buttons);
}

void VLBrushToolGeneral::EndStroke(const QPointF& pos)
{
    EndStrokeAt(VLPixelRatioRound::MapFromCanvas(pos));
}

void VLBrushToolGeneral::EndLostStroke()
{
    if (d->state == Painting)
        EndStrokeAt(d->lastPoint);
}

void VLBrushToolGeneral::EndStrokeAt(const QPointF& point)
{
    d->airbrush->stop();
    d->stabiliser->stop();
    d->painter->LineTo(point, d->lastSample);
    d->state = Finishing;
    // The last dabs are painted and the step pushed after this returns: a
    // step of the history meanwhile waits for it, and so does the rest of
    // the program's line, which the history's hold holds from here.
    d->historyHold.Reset(d->history);
    d->watch.reset();
    d->painting.Reset();
    d->painter->End();
    if (VLDocumentView* view = d->view)
        view->SetOverrideCursor(QCursor(Qt::WaitCursor));
}

void VLBrushToolGeneral::FinishStroke()
{
    // The painter's completion, taken here, commits the stroke before this
    // returns (a step of the history that asked for it comes back here
    // through the commit's own push and finds the painter idle).
    d->airbrush->stop();
    d->stabiliser->stop();
    if (!d->painter)
        return;
    if (d->painter->GetState() == VLBrushPainter::Painting)
        d->painter->End();
    d->painter->WaitForFinished();
}

void VLBrushToolGeneral::WaitForFinishingStroke()
{
    // Nothing of the line is carried out here: this may run inside the
    // delivery of a press, whose receiver a waiting close would delete.
    if (d->state == Finishing)
        FinishStroke();
}

void VLBrushToolGeneral::FinishStrokeBeforePress()
{
    // A press while the last stroke still paints: its release was lost.
    EndLostStroke();
    WaitForFinishingStroke();
}

namespace {

// Ends the stroke when the window of its view is blocked by a window that
// came up by itself or loses the activation, or its canvas goes: the
// release goes elsewhere then.
class LostReleaseWatch : public QObject
{
public:
    explicit LostReleaseWatch(std::function<void()> lost) : m_lost(std::move(lost)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::WindowBlocked:
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            // Called later: the stroke ends outside the toolkit's own
            // handling of the window.
            QMetaObject::invokeMethod(this, m_lost, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_lost;
};

} // namespace

void VLBrushToolGeneral::WatchForLostRelease(VLDocumentView* view)
{
    auto watch = std::make_unique<LostReleaseWatch>([this] { EndLostStroke(); });
    view->window()->installEventFilter(watch.get());
    if (QWidget* canvas = view->viewport())
        canvas->installEventFilter(watch.get());
    d->watch = std::move(watch);
}

void VLBrushToolGeneral::AirbrushTick()
{
    if (d->state == Painting && d->painter)
        d->painter->Dab(d->lastPoint, d->lastSample);
}

void VLBrushToolGeneral::StabiliserTimeout()
{
    if (d->state == Painting && d->painter)
        d->painter->Settle();
}

bool VLBrushToolGeneral::PaintPath(const QPainterPath& path)
{
    WaitForFinishingStroke();
    if (d->state != Idle || !d->painter || path.isEmpty() || !TakesPresses())
        return false;
    const QPointF first = path.elementCount() > 0 ? QPointF(path.elementAt(0)) : QPointF();
    if (!CanPaint(first))
        return false;
    VLDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = view && view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
    if (!document)
        return false;
    if (d->eraserInstalled || !d->painter->GetTraceProcessor()) {
        DeletePaintFunction();
        d->painter->SetTraceProcessor(CreateTraceProcessor());
        d->eraser.reset();
        d->eraserInstalled = false;
    }
    if (!d->painter->GetTraceProcessor()) {
        TellNotEnoughMemory();
        return false;
    }
    IBrush* preset = GetCurrentPreset();
    if (!preset || !PreparePaintFunction(first))
        return false;
    d->document = document;
    d->view = view;
    d->history = view->GetHistory();
    d->layer = GetCurrentLayerIndex();
    d->mask = IsMaskSelected();
    d->eraserStroke = false;
    if (d->function && !d->function->PrepareTarget())
        return false;
    preset->SetTabletInput(false);
    if (LayersWidget* layers = LayersWidget::GetInstance()) {
        QPointer<LayersWidget> guarded(layers);
        layers->OnBlockStylization(true);
        d->held.stylisation = [guarded]() {
            if (guarded)
                guarded->OnBlockStylization(false);
        };
    }
    document->BeginInteractiveEdit();
    {
        QPointer<KTDocumentInterface> guarded(document);
        d->held.edit = [guarded]() {
            if (guarded)
                guarded->EndInteractiveEdit();
        };
    }
    d->painter->CalculateSmoothingParams(false, 0);
    d->painter->SetBrush(preset);
    d->painter->Begin();
    d->painter->Path(QTransform::fromScale(VLPixelRatioRound::GetPixelRatio(), VLPixelRatioRound::GetPixelRatio())
                         .map(path));
    d->state = Finishing;
    d->historyHold.Reset(d->history);
    d->painter->End();
    return true;
}

void VLBrushToolGeneral::OnPaintComplete()
{
    // The steps that waited for the stroke's are carried out once it is
    // pushed, or once the stroke is given up.
    const auto letHistoryGo = qScopeGuard([this] { d->historyHold.Reset(); });
    d->watch.reset();
    d->painting.Reset();
    if (d->state == Idle)
        return;
    bool outOfMemory = false;
    try {
        UpdateCursorAsync();
        if (d->document)
            CommitPaint(d->mask, d->layer);
    } catch (const std::bad_alloc& error) {
        VL_LOG(QStringLiteral("The stroke could not be recorded: %1").arg(QString::fromLocal8Bit(error.what())));
        outOfMemory = true;
    } catch (const std::exception& error) {
        VL_LOG(QStringLiteral("The stroke could not be recorded: %1").arg(QString::fromLocal8Bit(error.what())));
    }
    if (VLBrushPaintFunction* function = d->function)
        function->StrokeRecorded();
    // The technical layer goes once its pixels are recorded.
    if (KTDocumentInterface* document = d->document; document && d->layer >= 1) {
        if (d->mask)
            document->RemoveAdditionalMask(uint(d->layer));
        else
            document->RemoveAdditionalLayer(uint(d->layer));
    }
    // Given back in the order of a stroke's completion: the interactive
    // edit, the preview, idle, the tool's own completion, the document lock
    // and stylisation.
    VLBrushToolGeneralPrivate::Give(d->held.edit);
    if (d->view)
        if (KTDocumentModel* model = d->view->GetModel())
            model->UpdateDocumentPreview();
    d->state = Idle;
    OnPaintCompleted();
    VLBrushToolGeneralPrivate::Give(d->held.lock);
    VLBrushToolGeneralPrivate::Give(d->held.stylisation);
    d->eraserStroke = false;
    // Before the message, which waits for the user.
    d->historyHold.Reset();
    if (outOfMemory)
        TellNotEnoughMemory();
}

void VLBrushToolGeneral::OnErrorPaint(QString message)
{
    VL_LOG(QStringLiteral("Brush painting: %1").arg(message));
}
