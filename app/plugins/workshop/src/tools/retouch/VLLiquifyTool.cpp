#include "VLLiquifyTool.h"

#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentManager.h"
#include "KTDocumentModel.h"
#include "KTMessageBox.h"
#include "LayersWidget.h"
#include "KestUndoStack.h"
#include "VLApplication.h"
#include "VLBrushPainter.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLLiquifyToolbar.h"
#include "VLPixelRatioRound.h"

#include <QCoreApplication>

#include <algorithm>
#include <new>

namespace {

VLRetouchTool::Identity LiquifyIdentity()
{
    VLRetouchTool::Identity identity;
    identity.id = QStringLiteral("{00000000-0000-0000-0000-000000000111}");
    identity.name = QStringLiteral("Liquify Tool");
    identity.icon = QStringLiteral("theme:toolbar_forward_warp_32.png");
    identity.displayName = QCoreApplication::translate("VLLiquifyTool", "Liquify tool");
    identity.commandText = QCoreApplication::translate("VLLiquifyTool", "Liquify tool");
    identity.commandIconKey = QStringLiteral("VLLiquifyTool:brush");
    identity.presetFile = QStringLiteral("liquify_brushes.pre");
    identity.historyIcon = QStringLiteral("theme:toolbar_forward_warp_24.png");
    identity.position = 12;
    identity.shortcut = QKeySequence(Qt::Key_Q);
    return identity;
}

quint64 Pixels(const QRect& rect)
{
    return rect.isEmpty() ? 0u : quint64(rect.width()) * quint64(rect.height());
}

} // namespace

VLLiquifyTool::VLLiquifyTool(QObject* parent) : VLRetouchTool(LiquifyIdentity(), parent) {}

VLLiquifyTool::~VLLiquifyTool()
{
    ReleasePainter();
    Disconnect();
    FreeWarpData();
}

void VLLiquifyTool::LoadSettings()
{
    VLRetouchTool::LoadSettings();
    if (auto* bar = qobject_cast<VLLiquifyToolbar*>(GetBrushToolBar()))
        bar->SetStrengthValue(std::clamp(ReadIntSetting(SettingKey(QStringLiteral("pressure")), 100), 1, 100));
}

void VLLiquifyTool::SaveSettings()
{
    VLRetouchTool::SaveSettings();
    if (auto* bar = qobject_cast<VLLiquifyToolbar*>(GetBrushToolBar()))
        VLApplication::SetUserValue(SettingKey(QStringLiteral("pressure")), bar->GetStrength());
}

VLBrushToolbarWidget* VLLiquifyTool::CreateToolBar()
{
    return new VLLiquifyToolbar;
}

VLBrushTraceProcessor* VLLiquifyTool::CreateTraceProcessor()
{
    return MakeProcessor(m_function);
}

void VLLiquifyTool::DeletePaintFunction()
{
    DropPaintFunction(m_function);
}

static_assert(VLLiquifyTool::ScratchBytes == quint64(VLLiquifyWarpData::GridSide) * VLLiquifyWarpData::GridSide *
                                                 sizeof(VLWarpOffset),
              "the scratch grid's bytes follow from its offsets");

quint64 VLLiquifyTool::RequiredBytes(KTDocumentInterface* document, int layer, bool mask)
{
    if (!document)
        return ScratchBytes;
    const QRect canvas(QPoint(0, 0), document->GetDocumentSize());
    if (!mask && layer >= 1 && document->HasSelection()) {
        const QRect selection = document->GetSelectionGeometry();
        const quint64 s = Pixels(selection);
        const quint64 n = Pixels(QRect(selection.topLeft(), selection.size() + QSize(3, 3)));
        return 4 * (s + n + n) + sizeof(VLWarpOffset) * n + ScratchBytes;
    }
    QRect area = canvas;
    if (!mask && layer >= 1) {
        area = canvas | document->GetLayerRect(uint(layer));
        area.setSize(area.size() + QSize(3, 3));
    }
    const quint64 n = Pixels(area);
    return 4 * (n + n) + sizeof(VLWarpOffset) * n + ScratchBytes;
}

QPoint VLLiquifyTool::WorkOrigin(KTDocumentInterface* document, bool mask)
{
    if (mask || !document)
        return QPoint(0, 0);
    if (document->HasSelection())
        return document->GetSelectionMaskOffset() - QPoint(1, 1);
    return QPoint(-1, -1);
}

QRect VLLiquifyTool::CurrentSelection() const
{
    KTDocumentInterface* document = CurrentDocument();
    if (!document || IsMaskSelected() || !document->HasSelection())
        return QRect();
    return document->GetSelectionGeometry();
}

bool VLLiquifyTool::IsApplicable()
{
    KTDocumentInterface* document = CurrentDocument();
    if (!document)
        return true;
    const quint64 bytes = RequiredBytes(document, GetCurrentLayerIndex(), IsMaskSelected());
    KTDocumentManager* manager = KTDocumentManager::Instance();
    if (!manager || manager->CheckAvailableMemory(bytes))
        return true;
    KTMessageBox::Critical(nullptr, tr("Warning"), tr("Not enough memory to continue. Please close some files."),
                           0x200000, 0x200000);
    return false;
}

void VLLiquifyTool::FreeWarpData()
{
    m_data = VLLiquifyWarpData();
    if (m_function)
        m_function->SetWarpData(nullptr);
}

void VLLiquifyTool::PrepareWarpData()
{
    // Never under a running stroke: the painter's thread reads the data.
    if (GetPaintState() != Idle)
        return;
    FreeWarpData();
    KTDocumentInterface* document = CurrentDocument();
    const int layer = GetCurrentLayerIndex();
    if (!document || layer < 1 || !CanPaint(QPointF()))
        return;
    const uint index = uint(layer);
    const QRect canvas(QPoint(0, 0), document->GetDocumentSize());
    VLLiquifyWarpData data;
    data.mask = IsMaskSelected();
    QRect source;
    QRect place;
    if (data.mask) {
        place = document->GetMaskRect(index);
        data.width = canvas.width();
        data.height = canvas.height();
        data.origin = QPoint(0, 0);
    } else {
        place = document->GetLayerRect(index);
        if (!(canvas & place).isValid() || (canvas & place).isEmpty())
            return;
        data.selection = CurrentSelection();
        // One pixel of border on the left and top, two on the right and
        // bottom: work pixel (1, 1) lies on the canvas origin, or on the
        // selection's corner.
        const QRect covered = data.selection.isEmpty() ? canvas : data.selection;
        data.width = covered.width() + 3;
        data.height = covered.height() + 3;
        data.origin = covered.topLeft() - QPoint(1, 1);
    }
    const std::size_t count = std::size_t(data.width) * std::size_t(data.height);
    data.work.assign(count, 0u);
    source = canvas & place;
    if (!data.selection.isEmpty()) {
        // The warp samples the layer's own pixels around and across the
        // selection, its border included: what it pulls in from outside is
        // the layer, never transparency; what it shows and records is mixed
        // with the layer's pixels by the selection's level.
        source = QRect(data.origin, QSize(data.width, data.height)) & place;
        data.weight.assign(count, 0u);
        const VLImageRGBA32 selection = document->GetSelectionMask();
        const QRect selected = QRect(document->GetSelectionMaskOffset(), selection.Size()) &
                               QRect(data.origin, QSize(data.width, data.height));
        std::vector<KTRGBA32i> levels(std::size_t(std::max(0, selected.width())));
        for (int y = selected.top(); y <= selected.bottom(); ++y) {
            const QPoint at = QPoint(selected.left(), y) - document->GetSelectionMaskOffset();
            if (!selection.ReadLine(at.y(), at.x(), levels.data(), selected.width() * int(sizeof(KTRGBA32i))))
                continue;
            quint8* row = data.weight.data() + std::size_t(y - data.origin.y()) * std::size_t(data.width) +
                          std::size_t(selected.left() - data.origin.x());
            for (int x = 0; x < selected.width(); ++x)
                row[x] = quint8(levels[std::size_t(x)].value >> 24);
        }
    }
    if (!source.isEmpty()) {
        KTDocumentLayerLockerForRead locker(document, index);
        const VLImageRGBA32* image = data.mask ? document->GetLayerMask(index) : document->GetLayerImage(index);
        if (image) {
            const int bytes = source.width() * int(sizeof(KTRGBA32i));
            for (int y = source.top(); y <= source.bottom(); ++y) {
                quint32* row = data.work.data() + std::size_t(y - data.origin.y()) * std::size_t(data.width) +
                               std::size_t(source.left() - data.origin.x());
                image->ReadLine(y - place.top(), source.left() - place.left(), reinterpret_cast<KTRGBA32i*>(row),
                                bytes);
            }
        }
    }
    data.unwarped = data.work;
    data.field.assign(count, VLWarpOffset());
    data.scratch.assign(std::size_t(VLLiquifyWarpData::GridSide) * VLLiquifyWarpData::GridSide, VLWarpOffset());
    m_data = std::move(data);
}

void VLLiquifyTool::PrepareWarpDataOrDefer()
{
    try {
        PrepareWarpData();
    } catch (const std::bad_alloc&) {
        // No stroke waits for it here: the next one builds it again, and
        // tells the user when the memory is still not there.
        VL_LOG(QStringLiteral("The liquify data could not be built now: there is not enough memory."));
        FreeWarpData();
    }
}

bool VLLiquifyTool::RecordsThroughSelection() const
{
    // A layer's warp is mixed by the selection as it is shown (the paint
    // function's rows); a second mix would weigh soft edges twice.
    return IsMaskSelected();
}

void VLLiquifyTool::Disconnect()
{
    for (const QMetaObject::Connection& link : m_links)
        disconnect(link);
    m_links.clear();
}

void VLLiquifyTool::OnActivationChanged(bool active)
{
    VLRetouchTool::OnActivationChanged(active);
    if (active) {
        m_historyChanged = false;
        BuildOrDefer();
    } else if (GetPaintState() == Idle) {
        m_buildPending = false;
        FreeWarpData();
    }
}

void VLLiquifyTool::OnViewAttached(VLDocumentView* view)
{
    Disconnect();
    // Not enough memory for the new view's data: the brush tool takes over.
    if (view && IsActive() && !IsApplicable()) {
        FreeWarpData();
        ActivateBrushTool();
        return;
    }
    if (view) {
        if (KestUndoStack* history = view->GetHistory()) {
            m_links << connect(history, &KestUndoStack::indexActivated, this, [this](int) { m_historyChanged = true; });
            m_links << connect(history, &KestUndoStack::aboutIndexChanged, this, [this] { m_historyChanged = true; });
            // Also once the step is made: a stroke the step finished first
            // rebuilds the data from its own commit, before the step moves
            // the pixels again.
            m_links << connect(history, &KestUndoStack::indexChanged, this, [this](int) { m_historyChanged = true; });
        }
        if (KTDocumentModel* model = view->GetModel()) {
            m_links << connect(model, &KTDocumentModel::MaskSelectedChanged, this, [this](bool selected) {
                if (selected != m_data.mask && IsActive())
                    PrepareWarpDataOrDefer();
            });
            m_links << connect(model, &KTDocumentModel::LayerSelectedChanged, this, [this](bool selected) {
                if (selected && IsActive())
                    PrepareWarpDataOrDefer();
            });
        }
    }
    if (view) {
        // The panel loads the pixels first: the data follows once it has.
        if (LayersWidget* layers = LayersWidget::GetInstance()) {
            const auto rebuild = [this] {
                if (IsActive())
                    PrepareWarpDataOrDefer();
            };
            m_links << connect(layers, &LayersWidget::LoadImageToLayer, this, rebuild, Qt::QueuedConnection);
            m_links << connect(layers, &LayersWidget::LoadImageToMask, this, rebuild, Qt::QueuedConnection);
            m_links << connect(layers, &LayersWidget::DropLayerFiles, this, rebuild, Qt::QueuedConnection);
        }
    }
    VLRetouchTool::OnViewAttached(view);
    if (IsActive())
        BuildOrDefer();
}

void VLLiquifyTool::BuildOrDefer()
{
    KTDocumentInterface* document = CurrentDocument();
    if (document && document->HasSelection() && GetPaintState() == Idle) {
        FreeWarpData();
        m_buildPending = true;
        return;
    }
    PrepareWarpDataOrDefer();
}

void VLLiquifyTool::OnViewDetached(VLDocumentView* view)
{
    // The base ends a running stroke and waits for the painter, so the
    // painter's thread reads nothing of the data once it is freed here.
    VLRetouchTool::OnViewDetached(view);
    if (VLBrushPainter* painter = GetPainter())
        painter->WaitForFinished();
    Disconnect();
    m_buildPending = false;
    FreeWarpData();
}

void VLLiquifyTool::OnHoverEnter(const QPointF& pos)
{
    VLRetouchTool::OnHoverEnter(pos);
    if (m_historyChanged && GetPaintState() == Idle && CanPaint(pos)) {
        m_historyChanged = false;
        PrepareWarpDataOrDefer();
    }
}

void VLLiquifyTool::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                                 const Tablet::TabletProperties& tablet)
{
    // A stroke still finishing is recorded first: its completion rebuilds
    // the data the new stroke warps and forgets its start point.
    if (button == Qt::LeftButton)
        FinishStrokeBeforePress();
    // The data may still be to build (a selection): its corner follows
    // from the document as it is.
    if (GetPaintState() == Idle && m_function)
        m_function->SetStartPoint(VLPixelRatioRound::MapFromCanvas(pos) -
                                  QPointF(WorkOrigin(CurrentDocument(), IsMaskSelected())));
    VLRetouchTool::OnMousePress(pos, button, buttons, tablet);
}

bool VLLiquifyTool::PreparePaintFunction(const QPointF&)
{
    if (!m_function)
        return false;
    // Pending, missing, made for another selection than the stroke's, or
    // older than the history's move (an undo by key leaves the pointer on
    // the view, so no entering rebuilt it).
    if (m_buildPending || m_historyChanged || m_data.IsEmpty() || m_data.selection != CurrentSelection()) {
        m_buildPending = false;
        m_historyChanged = false;
        PrepareWarpData();
    }
    auto* bar = qobject_cast<VLLiquifyToolbar*>(GetBrushToolBar());
    const int layer = GetCurrentLayerIndex();
    m_function->SetBlendMode(3);
    m_function->SetWarpMode(bar ? int(bar->GetWarpMode()) : 0);
    m_function->SetDocument(CurrentDocument());
    m_function->SetLayerIndex(layer);
    m_function->SetMaskSelected(IsMaskSelected());
    m_function->SetOpacity(100);
    m_function->SetStrength(StrengthOf(bar ? bar->GetStrength() : 100));
    m_function->SetWarpData(m_data.IsEmpty() ? nullptr : &m_data);
    return true;
}

void VLLiquifyTool::OnPaintCompleted()
{
    if (m_function)
        m_function->ResetStarted();
    m_historyChanged = false;
    PrepareWarpDataOrDefer();
}
