#pragma once

// The one implementation of the layer and mask paint commands: what they
// share is the whole algorithm, and the table of what the mask changes (its
// rectangle, image, position call, notification, background and where
// blending is held back) lives in the source beside it.

class KTDocumentInterface;
class KestCommandData;

enum class KestPaintTarget
{
    Layer,
    Mask
};

// firstRedo is the command's first-redo flag: false makes the redo only
// announce the change (and turns it true).
void KestPaintRedo(KestPaintTarget target, KTDocumentInterface* document, KestCommandData* data, bool& firstRedo);
void KestPaintUndo(KestPaintTarget target, KTDocumentInterface* document, KestCommandData* data);
