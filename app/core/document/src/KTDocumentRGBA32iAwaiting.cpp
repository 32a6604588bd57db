// Operations whose behaviour comes with the composition, the layer
// properties, the technical layers and the layer images: until each is built
// it changes nothing and answers its failure value, as an operation does for
// an index it refuses.

#include "KTDocumentRGBA32i.h"


