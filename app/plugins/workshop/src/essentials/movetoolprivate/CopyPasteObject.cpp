// The copy workers: the layer keeps its pixels (the mask its values) and
// gains the floating copy where the move ends. Their failures are logged
// under this source.
#include "CopyPasteBase.h"

LayerCopyPasteObject::LayerCopyPasteObject()
{
    m_logFile = __FILE__;
}

MaskCopyPasteObject::MaskCopyPasteObject()
{
    m_logFile = __FILE__;
}
