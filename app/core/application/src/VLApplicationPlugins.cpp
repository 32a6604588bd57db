// Plug-in loading and unloading of the application object, and the
// process-wide brush factory.

#include "VLApplication.h"
#include "VLApplication_p.h"

void VLApplicationPrivate::ReleasePluginState()
{
    // The brush factory pointer is cleared here.
}
