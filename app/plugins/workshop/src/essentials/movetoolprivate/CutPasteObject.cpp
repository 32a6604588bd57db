// The cut workers: the content leaves a hole where it was (in a mask, the
// mask background) and lands where the move ends. Their failures are logged
// under this source.
#include "CopyPasteBase.h"

LayerCutPasteObject::LayerCutPasteObject()
{
    m_logFile = __FILE__;
}

MaskCutPasteObject::MaskCutPasteObject()
{
    m_logFile = __FILE__;
}
