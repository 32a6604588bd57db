/*
 * Sets one layer's name; a single Apply serves both directions and differs only in which recorded
 * name it takes.
 */
#include "LayerNameChangeCommand.h"

#include "KestCommandDataType.h"
#include "LayerNameChangeCommandData.h"

#include <KTDocumentInterface.h>

LayerNameChangeCommand::LayerNameChangeCommand(KTDocumentInterface* document)
    : KestPropertyCommand(document, KestDataType_LayerNameChangeCommandData, typeid(LayerNameChangeCommandData),
                          QStringLiteral("Error command. No Document or No CommandData."))
{
}

bool LayerNameChangeCommand::Apply(KestCommandData* data, bool redo)
{
    auto* change = static_cast<LayerNameChangeCommandData*>(data);
    QString name;
    unsigned int layer = 0;
    // A name or layer number that cannot be read, or a layer the document lacks, ends in false
    // with nothing changed.
    if (!(redo ? change->GetNewName(name) : change->GetOldName(name)) || !change->GetLayerID(layer) ||
        !HasLayer(layer))
        return false;
    Document()->SetLayerName(layer, name);
    return true;
}
