/*
 * Undoes and redoes a change of a layer's blend mode. Record takes the mode the layer has at that
 * moment as the new one, so it must run after the change.
 */
#include "ChangeBlendCommand.h"

#include "ChangeBlendModeCommandData.h"
#include "KestCommandDataType.h"

#include <KTDocumentInterface.h>

ChangeBlendCommand::ChangeBlendCommand(KTDocumentInterface* document)
    : KestPropertyCommand(document, KestDataType_ChangeBlendModeCommandData, typeid(ChangeBlendModeCommandData),
                          QStringLiteral("Error command. No Document or No CommandData."))
{
}

void ChangeBlendCommand::Record(KestCommandData* data)
{
    auto* change = static_cast<ChangeBlendModeCommandData*>(data);
    unsigned int layer = 0;
    if (change->GetLayerNumber(layer))
        change->SetNewMode(static_cast<unsigned int>(Document()->GetLayerBlendMode(layer)));
}

bool ChangeBlendCommand::Apply(KestCommandData* data, bool redo)
{
    auto* change = static_cast<ChangeBlendModeCommandData*>(data);
    unsigned int mode = 0;
    unsigned int layer = 0;
    // GetLayerNumber must come before HasLayer, which uses the number it fills in. With old mode 2
    // and new mode 5, redo sets 5 and undo 2; a false here leaves the document untouched.
    if (!(redo ? change->GetNewMode(mode) : change->GetOldMode(mode)) || !change->GetLayerNumber(layer) ||
        !HasLayer(layer))
        return false;
    Document()->SetLayerBlendMode(layer, static_cast<int>(mode));
    return true;
}
