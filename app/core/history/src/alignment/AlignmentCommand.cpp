#include "AlignmentCommand.h"

#include "AlignmentCommandData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"

#include <QMatrix4x4>

AlignmentCommand::AlignmentCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_firstRedo(flag)
{
}

void AlignmentCommand::RedoExecute(KestCommandData* data)
{
    if (!data || data->GetDataType() != KestDataType_AlignmentCommandData) {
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
    auto* alignment = static_cast<AlignmentCommandData*>(data);
    QMap<unsigned int, QPoint> layers, masks;
    QMap<unsigned int, QTransform> texts, undoTexts;
    if (!alignment->GetRedoLayers(layers) || !alignment->GetRedoMasks(masks) ||
        !alignment->GetRedoTextTransforms(texts) || !alignment->GetUndoTextTransforms(undoTexts)) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get command data."));
        return;
    }
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (m_document->GetLayerType(it.key()) != KTDocumentInterface::TextLayer)
            continue;
        const QTransform rendered = KestRenderTextLayer(m_document, it.key(), it.value());
        auto undo = undoTexts.constFind(it.key());
        if (undo == undoTexts.cend())
            KEST_LOG_DEBUG(QStringLiteral("Error to get undo transformation data."));
        // A text that had no transformation keeps the plain one it was
        // given; a transformed text keeps what the rendering made of it.
        const bool wasPlain = undo == undoTexts.cend() || undo.value().isIdentity();
        m_document->SetTextTransformation(it.key(), QMatrix4x4(wasPlain ? it.value() : rendered));
    }
    for (auto it = layers.cbegin(); it != layers.cend(); ++it)
        m_document->SetLayerPosition(it.key(), it.value());
    for (auto it = masks.cbegin(); it != masks.cend(); ++it)
        m_document->SetMaskPosition(it.key(), it.value());
    KestStepDocumentState(m_document, +1);
}

void AlignmentCommand::UndoExecute(KestCommandData* data)
{
    m_firstRedo = true;
    if (!data || data->GetDataType() != KestDataType_AlignmentCommandData) {
        KEST_LOG_DEBUG(QStringLiteral("Error input data."));
        return;
    }
    if (!m_document) {
        KEST_LOG_DEBUG(QStringLiteral("Error command."));
        return;
    }
    auto* alignment = static_cast<AlignmentCommandData*>(data);
    QMap<unsigned int, QPoint> layers, masks;
    QMap<unsigned int, QTransform> texts;
    if (!alignment->GetUndoLayers(layers) || !alignment->GetUndoMasks(masks) ||
        !alignment->GetUndoTextTransforms(texts)) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get command data."));
        return;
    }
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        if (m_document->GetLayerType(it.key()) == KTDocumentInterface::TextLayer)
            m_document->SetTextTransformation(it.key(), QMatrix4x4(it.value()));
    for (auto it = layers.cbegin(); it != layers.cend(); ++it)
        m_document->SetLayerPosition(it.key(), it.value());
    for (auto it = masks.cbegin(); it != masks.cend(); ++it)
        m_document->SetMaskPosition(it.key(), it.value());
    KestStepDocumentState(m_document, -1);
}
