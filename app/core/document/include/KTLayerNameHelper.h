#pragma once

// Default names of new layers and groups ("Layer 3", "Group 2") and of
// copies ("Background layer copy", "Layer 1 copy 2"), unique among the
// document's layer names for copies. Reads names and kinds only.

#include <QString>

class KTDocumentInterface;

class KTLayerNameHelper
{
public:
    enum MakeMode {
        NewLayerName = 0,
        CopyLayerName = 1,
    };

    // index is a layer index; 0xFFFFFFFF (no layer) gives the layer form.
    static QString MakeDefaultName(KTDocumentInterface* document, MakeMode mode, unsigned index);

private:
    static QString MakeDefaultNewName(KTDocumentInterface* document, unsigned index);
    static QString MakeDefaultCopyName(KTDocumentInterface* document, unsigned index);
    static bool NotFound(const KTDocumentInterface* document, const QString& name);
};
