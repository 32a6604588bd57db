/*
 * Moves layers, masks and text layers to their aligned places and back, using the maps held in
 * AlignmentCommandData. Redo and Undo both fetch the maps they need before touching the document,
 * so missing data makes them return false with nothing changed. Text layers are then rendered and
 * given their transformation, and layer and mask positions are set last.
 */
#include "AlignmentCommand.h"

#include "AlignmentCommandData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"

#include <QMatrix4x4>

AlignmentCommand::AlignmentCommand(KTDocumentInterface* document, bool flag)
    : KestFirstRedoCommand(document, flag, KestDataType_AlignmentCommandData)
{
}

bool AlignmentCommand::Redo(KestCommandData* data)
{
    KTDocumentInterface* document = Document();
    auto* alignment = static_cast<AlignmentCommandData*>(data);
    QMap<unsigned int, QPoint> layers, masks;
    QMap<unsigned int, QTransform> texts, undoTexts;
    // The undo transformations are fetched here too: they tell whether a text was plain before the
    // alignment.
    if (!alignment->GetRedoLayers(layers) || !alignment->GetRedoMasks(masks) ||
        !alignment->GetRedoTextTransforms(texts) || !alignment->GetUndoTextTransforms(undoTexts)) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get command data."));
        return false;
    }
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        // An index that no longer names a text layer is passed over, while the other entries still
        // go ahead.
        if (document->GetLayerType(it.key()) != KTDocumentInterface::TextLayer)
            continue;
        const QTransform rendered = KestRenderTextLayer(document, it.key(), it.value());
        auto undo = undoTexts.constFind(it.key());
        // A missing undo entry is only logged, and the text then counts as plain.
        if (undo == undoTexts.cend())
            KEST_LOG_DEBUG(QStringLiteral("Error to get undo transformation data."));
        // A text that had no transformation keeps the plain one it was
        // given; a transformed text keeps what the rendering made of it.
        const bool wasPlain = undo == undoTexts.cend() || undo.value().isIdentity();
        // For example, a text whose undo entry is the identity and whose redo entry shifts by 10
        // stores that shift itself; one whose undo entry scales by 2 stores the transformation
        // returned by the rendering.
        document->SetTextTransformation(it.key(), QMatrix4x4(wasPlain ? it.value() : rendered));
    }
    // Positions follow the text rendering, so the recorded offsets are the ones that stand at the
    // end.
    for (auto it = layers.cbegin(); it != layers.cend(); ++it)
        document->SetLayerPosition(it.key(), it.value());
    for (auto it = masks.cbegin(); it != masks.cend(); ++it)
        document->SetMaskPosition(it.key(), it.value());
    return true;
}

bool AlignmentCommand::Undo(KestCommandData* data)
{
    KTDocumentInterface* document = Document();
    auto* alignment = static_cast<AlignmentCommandData*>(data);
    QMap<unsigned int, QPoint> layers, masks;
    QMap<unsigned int, QTransform> texts;
    if (!alignment->GetUndoLayers(layers) || !alignment->GetUndoMasks(masks) ||
        !alignment->GetUndoTextTransforms(texts)) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get command data."));
        return false;
    }
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (document->GetLayerType(it.key()) != KTDocumentInterface::TextLayer)
            continue;
        // The old transformation is set before the layer is drawn again, and the drawing gets an
        // identity transform, so nothing is added on top of it.
        document->SetTextTransformation(it.key(), QMatrix4x4(it.value()));
        // The pixels were drawn for the aligned place: they are drawn again
        // for the old one (the recorded offsets below settle the place).
        KestRenderTextLayer(document, it.key(), QTransform());
    }
    for (auto it = layers.cbegin(); it != layers.cend(); ++it)
        document->SetLayerPosition(it.key(), it.value());
    for (auto it = masks.cbegin(); it != masks.cend(); ++it)
        document->SetMaskPosition(it.key(), it.value());
    return true;
}
