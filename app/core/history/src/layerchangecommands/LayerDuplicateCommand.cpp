#include "LayerDuplicateCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LayerDuplicateCommandData.h"
#include "LogDebug.h"

#include <QRegExp>

namespace {

// The name without a trailing " copy" or " copy N" it already bears; a
// match at the very start keeps the whole name. Only the very end counts:
// "a copy 2 of sky" or "Sky copyright" are names of their own.
QString BaseName(const QString& name)
{
    const QRegExp copy(QStringLiteral("\\scopy(\\s\\d+)?$"), Qt::CaseSensitive, QRegExp::RegExp);
    const int at = copy.indexIn(name);
    return at > 0 ? name.left(at) : name;
}

} // namespace

LayerDuplicateCommand::LayerDuplicateCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_flag(flag)
{
}

LayerDuplicateCommand::~LayerDuplicateCommand() = default;

bool LayerDuplicateCommand::NotFound(const QString& name) const
{
    for (unsigned int i = 0; i < m_document->GetLayerCount(); ++i)
        if (m_document->GetLayerName(i) == name)
            return false;
    return true;
}

void LayerDuplicateCommand::RedoExecute(KestCommandData* data)
{
    auto* duplicate =
        KEST_CHECKED_DATA(LayerDuplicateCommandData, m_document, data, KestDataType_LayerDuplicateCommandData);
    if (!duplicate)
        return;
    unsigned int index = 0;
    if (!duplicate->GetLayerId(index)) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
        return;
    }
    duplicate->copyCurrentSelection();
    const QString base = BaseName(m_document->GetLayerName(index));
    QString candidate = base + QStringLiteral(" copy");
    for (int n = 1; !NotFound(candidate); ++n)
        candidate = base + QStringLiteral(" copy %1").arg(n);
    // The masks resting on the layer rest on the copy; undo gives them back.
    m_restingMasks = m_document->IsClippingMask(index) ? QList<unsigned int>() : m_document->GetClippingMasks(index);
    m_duplicated = m_document->DuplicateLayer(index, QString());
    if (!m_duplicated) {
        KEST_LOG_DEBUG(QStringLiteral("The layer cannot be duplicated."));
        return;
    }
    m_document->SetLayerName(index, candidate);
    duplicate->selectNew();
    duplicate->swapSelection();
    KestStepDocumentState(m_document, +1);
}

void LayerDuplicateCommand::UndoExecute(KestCommandData* data)
{
    auto* duplicate =
        KEST_CHECKED_DATA(LayerDuplicateCommandData, m_document, data, KestDataType_LayerDuplicateCommandData);
    if (!duplicate)
        return;
    unsigned int index = 0;
    if (!duplicate->GetLayerId(index)) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
        return;
    }
    // Only a copy the redo made is taken away: otherwise the layer at the
    // index is the source itself.
    if (!m_duplicated)
        return;
    duplicate->copyCurrentSelection();
    // Deleting the copy released the masks resting on it: they go back onto
    // the layer, directly beneath them again.
    m_document->DeleteLayer(index);
    if (!m_restingMasks.isEmpty())
        m_document->CreateClippingMasks(m_restingMasks);
    m_duplicated = false;
    duplicate->selectNew();
    duplicate->swapSelection();
    KestStepDocumentState(m_document, -1);
}
