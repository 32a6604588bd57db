#include "MoveCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"
#include "MoveCommandData.h"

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
    : m_document(document)
    , m_firstRedo(flag)
{
}

void MoveCommand::RedoExecute(KestCommandData* data)
{
    if (!data || data->GetDataType() != KestDataType_MoveCommandData) {
        KEST_LOG_DEBUG(QStringLiteral("Error input data."));
        return;
    }
    if (!m_document) {
        KEST_LOG_DEBUG(QStringLiteral("Error command."));
        return;
    }
    if (!m_firstRedo) {
        m_firstRedo = true;
        KestStepDocumentState(m_document, +1);
        return;
    }
    if (Apply(data, true))
        KestStepDocumentState(m_document, +1);
}

void MoveCommand::UndoExecute(KestCommandData* data)
{
    m_firstRedo = true;
    if (!data || data->GetDataType() != KestDataType_MoveCommandData) {
        KEST_LOG_DEBUG(QStringLiteral("Error input data."));
        return;
    }
    if (!m_document) {
        KEST_LOG_DEBUG(QStringLiteral("Error command."));
        return;
    }
    if (Apply(data, false))
        KestStepDocumentState(m_document, -1);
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
    for (uint layer : layers) {
        QTransform before, after;
        const bool own = move->GetTextLayerTransformations(layer, before, after);
        if (masks.removeOne(layer)) {
            m_document->TranslateLayerAndMask(layer, delta, delta);
            if (own)
                m_document->SetTextTransformation(layer, Affine(redo ? after : before));
        } else {
            m_document->TranslateLayer(layer, delta);
            const QTransform transformation = own ? (redo ? after : before) : common;
            m_document->SetTextTransformation(layer, Affine(transformation));
        }
    }
    for (uint layer : masks)
        m_document->TranslateMask(layer, delta);
    if (m_document->HasSelection())
        m_document->TranslateSelection(delta);
    return true;
}
