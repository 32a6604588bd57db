/*
 * Moves the full set of text settings between a document's text layer and a
 * TextLayerChangeCommandData record. Record reads the document's present values into the redo
 * side, and Apply writes one side back, chosen by its redo argument. The undo side has to be
 * filled by whoever builds the record, since Record leaves it alone. Both methods find their layer
 * through the ID stored in the record, so that must be set before either runs.
 */
#include "TextLayerChangeCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "TextLayerChangeCommandData.h"

TextLayerChangeCommand::TextLayerChangeCommand(KTDocumentInterface* document)
    : KestPropertyCommand(document, KestDataType_TextLayerChangeCommandData, typeid(TextLayerChangeCommandData),
                          QStringLiteral("Error command. No Document or No CommandData."))
{
}

// Call this once the document holds the changed text, because what it reads becomes the redo
// state. A setting added here also needs its line in Apply and its place in the record's
// serialization, or redo will not bring it back.
void TextLayerChangeCommand::Record(KestCommandData* data)
{
    auto* change = static_cast<TextLayerChangeCommandData*>(data);
    KTDocumentInterface* d = Document();
    const unsigned int layer = change->GetLayerID();
    change->SetText(d->GetLayerText(layer));
    change->SetFont(d->GetLayerFont(layer));
    change->SetBrush(d->GetLayerTextBrush(layer));
    change->SetBend(d->GetDeformationBend(layer));
    change->SetHDistortion(d->GetDeformationHDistortion(layer));
    change->SetVDistortion(d->GetDeformationVDistortion(layer));
    change->SetOrientation(d->GetDeformationOrientation(layer));
    change->SetPosition(d->GetTextPosition(layer));
    change->SetRenderMode(d->GetTextRenderMode(layer));
    change->SetStyle(d->GetDeformationStyle(layer));
    change->SetTransformation(d->GetTextTransformation(layer));
    change->SetLineSpacing(d->GetLineSpacing(layer));
    change->SetHorizontalStretch(d->GetHorizontalStretch(layer));
    change->SetVerticalStretch(d->GetVerticalStretch(layer));
    change->SetParagraphParams(d->GetParagraphParams(layer));
    change->SetTextArea(d->GetTextArea(layer));
}

bool TextLayerChangeCommand::Apply(KestCommandData* data, bool redo)
{
    auto* change = static_cast<TextLayerChangeCommandData*>(data);
    KTDocumentInterface* d = Document();
    const unsigned int layer = change->GetLayerID();
    // The layer at this ID may be gone or be of another type by now. Returning before the first
    // setter leaves the document untouched in that case.
    if (!HasLayer(layer) || d->GetLayerType(layer) != KTDocumentInterface::TextLayer)
        return false;
    // Lives until the method returns, so it spans all the setters and the rendering below.
    KestBlendingSuspension blending(d);
    d->SetLayerText(layer, redo ? change->GetText() : change->GetUndoText());
    d->SetLayerFont(layer, redo ? change->GetFont() : change->GetUndoFont());
    d->SetLayerTextBrush(layer, redo ? change->GetBrush() : change->GetUndoBrush());
    d->SetDeformationBend(layer, redo ? change->GetBend() : change->GetUndoBend());
    d->SetDeformationHDistortion(layer, redo ? change->GetHDistortion() : change->GetUndoHDistortion());
    d->SetDeformationVDistortion(layer, redo ? change->GetVDistortion() : change->GetUndoVDistortion());
    d->SetDeformationOrientation(layer, redo ? change->GetOrientation() : change->GetUndoOrientation());
    d->SetTextPosition(layer, redo ? change->GetPosition() : change->GetUndoPosition());
    d->SetTextRenderMode(layer, redo ? change->GetRenderMode() : change->GetUndoRenderMode());
    d->SetDeformationStyle(layer, redo ? change->GetStyle() : change->GetUndoStyle());
    d->SetTextTransformation(layer, redo ? change->GetTransformation() : change->GetUndoTransformation());
    d->SetLineSpacing(layer, redo ? change->GetLineSpacing() : change->GetUndoLineSpacing());
    d->SetHorizontalStretch(layer, redo ? change->GetHorizontalStretch() : change->GetUndoHorizontalStretch());
    d->SetVerticalStretch(layer, redo ? change->GetVerticalStretch() : change->GetUndoVerticalStretch());
    d->SetParagraphParams(layer, redo ? change->GetParagraphParams() : change->GetUndoParagraphParams());
    d->SetTextArea(layer, redo ? change->GetTextArea() : change->GetUndoTextArea());
    // Rendering comes last because it has to see the complete set of settings; placed earlier, it
    // would draw a mixture of old and new values.
    KestRenderTextLayer(d, layer, QTransform());
    return true;
}
