/*
 * Supplies the opacity part of a property command: Record notes the resulting opacity, and Apply
 * writes the old or new one to the recorded layer.
 */
#include "ChangeOpacityCommand.h"

#include "ChangeOpacityCommandData.h"
#include "KestCommandDataType.h"

#include <KTDocumentInterface.h>

ChangeOpacityCommand::ChangeOpacityCommand(KTDocumentInterface* document)
    : KestPropertyCommand(document, KestDataType_ChangeOpacityCommandData, typeid(ChangeOpacityCommandData),
                          QStringLiteral("Command error. No Docuemnt or No CommandData."))
{
}

// The document's present opacity becomes the new value, so the change must already be in the
// document when this runs.
void ChangeOpacityCommand::Record(KestCommandData* data)
{
    auto* change = static_cast<ChangeOpacityCommandData*>(data);
    unsigned int layer = 0;
    if (change->GetLayerNumber(layer))
        change->SetNewOpacity(Document()->GetLayerOpacity(layer));
}

bool ChangeOpacityCommand::Apply(KestCommandData* data, bool redo)
{
    auto* change = static_cast<ChangeOpacityCommandData*>(data);
    double opacity = 1.0;
    unsigned int layer = 0;
    // The value and layer number are fetched before HasLayer looks at the layer; if one is
    // missing, false is returned with the document untouched.
    if (!(redo ? change->GetNewOpacity(opacity) : change->GetOldOpacity(opacity)) || !change->GetLayerNumber(layer) ||
        !HasLayer(layer))
        return false;
    Document()->SetLayerOpacity(layer, opacity);
    return true;
}
