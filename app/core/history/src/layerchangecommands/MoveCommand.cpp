#include "MoveCommand.h"

#include "KestCommandDataType.h"
#include "LogDebug.h"
#include "MoveCommandData.h"

#include <KTDocumentInterface.h>

#include <QMatrix4x4>

namespace {

// The document keeps affine text transformations only: a projective part
// is dropped.
QMatrix4x4 Affine(const QTransform& t)
{
    return QMatrix4x4(QTransform(t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()));
}

} // namespace

MoveCommand::MoveCommand(KTDocumentInterface* document, bool flag)
    : KestFirstRedoCommand(document, flag, KestDataType_MoveCommandData)
{
}

bool MoveCommand::Apply(KestCommandData* data, bool redo)
{
    auto* move = static_cast<MoveCommandData*>(data);
    QList<uint> layers, masks;
    QPoint delta;
    QTransform common;
    if (!move->GetLayers(layers) || !move->GetMasks(masks) || !move->GetDelta(delta) ||
        !(redo ? move->GetTextLayerNewTransformation(common) : move->GetTextLayerOldTransformation(common))) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get command data."));
        return false;
    }
    if (!redo)
        delta = -delta;
    KTDocumentInterface* document = Document();
    for (uint layer : layers) {
        QTransform before, after;
        const bool own = move->GetTextLayerTransformations(layer, before, after);
        if (masks.removeOne(layer)) {
            document->TranslateLayerAndMask(layer, delta, delta);
            if (own)
                document->SetTextTransformation(layer, Affine(redo ? after : before));
        } else {
            document->TranslateLayer(layer, delta);
            const QTransform transformation = own ? (redo ? after : before) : common;
            document->SetTextTransformation(layer, Affine(transformation));
        }
    }
    for (uint layer : masks)
        document->TranslateMask(layer, delta);
    if (document->HasSelection())
        document->TranslateSelection(delta);
    return true;
}
