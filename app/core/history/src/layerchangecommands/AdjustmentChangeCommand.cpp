#include "AdjustmentChangeCommand.h"

#include "AdjustmentChangeCommandData.h"
#include "KestCommandDataType.h"

#include <KTDocumentInterface.h>
#include <VLAdjustment.h>

#include <QRect>

namespace {

// The adjustment of the layer and the identifier of its session.
bool FindSession(KTDocumentInterface* document, unsigned int layer, VLAdjustment*& adjustment, QString& session)
{
    adjustment = nullptr;
    return document->GetAdjustment(layer, adjustment) && adjustment && document->GetAdjustmentID(layer, session);
}

} // namespace

AdjustmentChangeCommand::AdjustmentChangeCommand(KTDocumentInterface* document)
    : KestPropertyCommand(document, KestDataType_AdjustmentChangeCommandData, typeid(AdjustmentChangeCommandData),
                          QStringLiteral("Error command. No Document or No CommandData."))
{
}

void AdjustmentChangeCommand::Record(KestCommandData* data)
{
    auto* change = static_cast<AdjustmentChangeCommandData*>(data);
    unsigned int layer = 0;
    VLAdjustment* adjustment = nullptr;
    QString session;
    if (change->GetLayerID(layer) && FindSession(Document(), layer, adjustment, session))
        change->SetNewParams(adjustment->GetSessionBlob(session));
}

bool AdjustmentChangeCommand::Apply(KestCommandData* data, bool redo)
{
    auto* change = static_cast<AdjustmentChangeCommandData*>(data);
    QByteArray params;
    unsigned int layer = 0;
    VLAdjustment* adjustment = nullptr;
    QString session;
    if (!(redo ? change->GetNewParams(params) : change->GetPrevParams(params)) || !change->GetLayerID(layer) ||
        !FindSession(Document(), layer, adjustment, session))
        return false;
    // Settings the adjustment refuses (a damaged blob) are no step: the
    // document state stays and nothing is recomposed.
    if (!adjustment->SetSessionBlob(session, params))
        return false;
    // The layer's output reaches every pixel below and above it.
    Document()->BlendRect(QRect());
    return true;
}
