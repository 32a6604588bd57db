#pragma once

// Names of new layers that continue the numbering of the layers already
// named after a base: with "Color Fill 1" and "Color Fill 7" in the document
// the next is "Color Fill 8"; a bare "Color Fill" counts as 0.
//
// The base is matched literally (escaped): a base holding "(", "+" or "."
// counts only the layers named after it.

#include <QString>

class KTDocumentInterface;

// Empty without a document.
QString MakeUniqueLayerName(const KTDocumentInterface* document, const QString& base);
