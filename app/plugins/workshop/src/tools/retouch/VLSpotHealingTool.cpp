/*
 * Paints a stroke as a mark on the layer's additional layer and, once the stroke ends, fills the
 * marked pixels by inpainting. CommitPaint drives this: it runs a job over the painted rectangle,
 * drops the additional layer and hands the job's before and after images to the history command.
 * The job works on copies whose coordinates start at its grown area, and it reports through an
 * empty area that there is nothing to commit.
 */
#include "VLSpotHealingTool.h"

#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentModel.h"
#include "KTInpaintIterative.h"
#include "VLApplication.h"
#include "VLCompose.h"
#include "VLCompositionMode.h"
#include "VLDocumentView.h"
#include "VLSpotHealingToolbar.h"
#include "VLToolBoxGroups.h"

#include <QApplication>
#include <QCoreApplication>

namespace {

// Margin in pixels on each side, so the fill finds unmarked neighbours even where the mark reaches
// the edge of the painted rectangle. A 10 x 10 area well inside the layer grows to 16 x 16.
constexpr int kGrowth = 3;
constexpr int kPasses = 3;

VLRetouchTool::Identity SpotHealingIdentity()
{
    VLRetouchTool::Identity identity;
    identity.id = QStringLiteral("{00000000-0000-0000-0000-000000000011}");
    identity.name = QStringLiteral("Spot Healing Tool");
    identity.icon = QStringLiteral("theme:healing-brush_white.png");
    identity.displayName = QCoreApplication::translate("VLSpotHealingTool", "Healing: Spot removal");
    identity.commandText = QCoreApplication::translate("VLSpotHealingTool", "Spot healing tool");
    identity.commandIconKey = QStringLiteral("VLSpotHealingTool:brush");
    identity.presetFile = QStringLiteral("spothealingtool.pre");
    identity.historyIcon = QStringLiteral("theme:healing-brush_white_24.png");
    identity.group = VLToolBoxGroups::HealingGroup;
    identity.place = VLToolBoxGroups::SpotHealingMember;
    return identity;
}

} // namespace

// ---- the job ------------------------------------------------------------------

SpotHealingJob::SpotHealingJob(KTDocumentInterface* document, uint layer, const QRect& painted)
    : area(painted), m_document(document), m_layer(layer)
{
}

// The images are valid only if area is not empty afterwards; CommitPaint tests that before it uses
// them.
void SpotHealingJob::Run()
{
    if (!m_document)
        return;
    layerRect = m_document->GetLayerRect(m_layer);
    if (m_document->HasSelection())
        area &= m_document->GetSelectionGeometry();
    area &= layerRect;
    if (area.isEmpty())
        return;
    // The margin is cut to the layer but not to the selection, so pixels just outside the
    // selection can still feed the fill. With the layer starting at x 0, an area starting at x 1
    // grows to -2 and is cut back to 0.
    grownArea = area.adjusted(-kGrowth, -kGrowth, kGrowth, kGrowth) & layerRect;

    // The mark: the technical layer's pixels under the grown area.
    VLImageRGBA32 mark(grownArea.width(), grownArea.height(), false);
    const QRect markRect(QPoint(0, 0), grownArea.size());
    {
        // The additional layer has its own origin: a grown area at x 40 over a place at x 10 is
        // read from column 30.
        const QRect place = m_document->GetAdditionalLayerRect(m_layer);
        m_document->LockAdditionalLayerForRead(m_layer);
        if (const VLImageRGBA32* technical = m_document->GetAdditionalLayerImage(m_layer))
            mark.CopyRect(*technical, grownArea.translated(-place.topLeft()), markRect, true);
        m_document->UnlockAdditionalLayer(m_layer);
    }
    {
        KTDocumentLayerLockerForRead locker(m_document, m_layer);
        const VLImageRGBA32* image = m_document->GetLayerImage(m_layer);
        if (!image) {
            // Emptied so that CommitPaint stops before it pushes a history command without pixels.
            area = QRect();
            return;
        }
        workImage = VLImageRGBA32(grownArea.width(), grownArea.height(), false);
        workRect = QRect(QPoint(0, 0), grownArea.size());
        workImage.CopyRect(*image, grownArea.translated(-layerRect.topLeft()), workRect, true);
        // Copied before the inpainting writes into workImage; both the history command and the
        // blend through the selection need the old pixels.
        beforeImage = VLImageRGBA32(workImage.Width(), workImage.Height(), false);
        CopyFlatImageData(workImage, beforeImage);
        beforeRect = workRect;
    }
    // One object for the three passes: the seeding's fast marching reads
    // only the unmarked pixels, which no pass changes, so a pass that
    // seeded anew would start from the same seed and end where the first
    // did; the later passes relax on from the first one's values instead.
    {
        KTInpaintIterative inpaint(workImage, mark, workRect, markRect);
        for (int pass = 0; pass < kPasses; ++pass) {
            // The work happens in the condition: the call is repeated until it returns false,
            // which ends the pass.
            while (inpaint()) {
            }
            inpaint.NextIteration();
        }
    }
    // Clipping area to the selection's geometry gave just a rectangle, and the margin reaches past
    // it. The mask brings in the real shape and the partly selected pixels.
    if (m_document->HasSelection()) {
        VLImageRGBA32 selected(workImage.Width(), workImage.Height(), false);
        // The mask is stored from its own offset: a grown area at (50, 40) with an offset of (20,
        // 10) reads the mask from (30, 30).
        const QPoint offset = m_document->GetSelectionMaskOffset();
        ComposeSource(m_document->GetSelectionMask(), QRect(grownArea.topLeft() - offset, workImage.Size()), selected,
                      QRect(QPoint(0, 0), selected.Size()));
        ComposeMaskOn(beforeImage, beforeRect, VLCompositionMode_SelectionWeigh, workImage, workRect, 1.0, selected,
                      QRect(QPoint(0, 0), selected.Size()), false, false);
    }
}

// ---- the tool -----------------------------------------------------------------

VLSpotHealingTool::VLSpotHealingTool(QObject* parent) : VLRetouchTool(SpotHealingIdentity(), parent) {}

VLSpotHealingTool::~VLSpotHealingTool()
{
    // Done while m_function still exists, because the stroke processor owned by the painter holds
    // a plain pointer to it.
    ReleasePainter();
}

VLBrushToolbarWidget* VLSpotHealingTool::CreateToolBar()
{
    return new VLSpotHealingToolbar;
}

VLBrushTraceProcessor* VLSpotHealingTool::CreateTraceProcessor()
{
    return MakeProcessor(m_function);
}

void VLSpotHealingTool::DeletePaintFunction()
{
    DropPaintFunction(m_function);
}

bool VLSpotHealingTool::CanPaint(const QPointF&)
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    KTDocumentInterface* document = model ? model->GetDocument() : nullptr;
    const int index = GetCurrentLayerIndex();
    if (!document || index < 1 || document->GetLayerType(uint(index)) != 0)
        return false;
    // Layer indexes start at 1 here and the model's rows at 0, hence index - 1 for the locks and
    // the mask state.
    const unsigned locks = model->GetLockFlags(index - 1);
    if (locks & (KTDocumentInterface::FlagLockImagePixels | KTDocumentInterface::FlagLockAll))
        return false;
    // A selected mask rules the stroke out: the job heals the layer's image and does not touch its
    // mask.
    return !model->GetMaskSelected(index - 1);
}

bool VLSpotHealingTool::PreparePaintFunction(const QPointF&)
{
    if (!m_function)
        return false;
    m_function->SetBlendMode(VLCompositionMode_SourceOver);
    m_function->SetDocument(CurrentDocument());
    m_function->SetLayerIndex(GetCurrentLayerIndex());
    m_function->SetMaskSelected(IsMaskSelected());
    m_function->SetOpacity(50);
    m_function->SetForegroundColor(VLApplication::GetForeground());
    m_function->SetTextureMode(0);
    return true;
}

void VLSpotHealingTool::CommitPaint(bool, int layer, bool)
{
    KTDocumentInterface* document = CurrentDocument();
    if (!document || layer < 1)
        return;
    const QRect canvas(QPoint(0, 0), document->GetDocumentSize());
    SpotHealingJob job(document, uint(layer), GetPaintedRect() & canvas);
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    job.Run();
    QApplication::restoreOverrideCursor();
    document->BlendRect(canvas);
    // Must follow Run, which reads the mark from this layer, and precede the early return, so that
    // the mark also goes when nothing was healed.
    document->RemoveAdditionalLayer(uint(layer));
    if (job.area.isEmpty())
        return;
    PushLayerPaintCommand(job.grownArea, job.layerRect, job.beforeImage, job.beforeRect, job.workImage, job.workRect,
                          layer, true);
}
