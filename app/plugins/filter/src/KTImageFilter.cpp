#include "KTImageFilter.h"

#include "KTAddNoiseFilter.h"
#include "KTApplyLast.h"
#include "KTBlurFilters.h"
#include "KTTonalFilters.h"

#include <VLMenuManager.h>

void KTImageFilter::Initialize()
{
    // The shadows keep their places among these once they exist.
    RegisterPlugin(new KTBoxBlurFilter);
    RegisterPlugin(new KTGaussianBlurFilter);
    RegisterPlugin(new KTSmoothenFilter);
    RegisterPlugin(new KTSharpenFilter);
    RegisterPlugin(new KTHighPassFilter);
    RegisterPlugin(new KTVignetteFilter);
    RegisterPlugin(new KTDiffuseGlowFilter);
    RegisterPlugin(new KTAddNoiseFilter);
    RegisterPlugin(new Filter::KTApplyLast);
    if (!VLMenuManager::GetInstance())
        return;
    for (VLPlugin* plugin : GetPlugins()) {
        auto* filter = qobject_cast<KTFilter*>(plugin);
        if (!filter)
            continue;
        filter->CreateActions();
        if (filter->GetFlags() & VLAdjustment::HasDialog)
            filter->CreateBaseSession();
    }
}

void KTImageFilter::Release()
{
    for (VLPlugin* plugin : GetPlugins()) {
        UnregisterPlugin(plugin);
        if (qobject_cast<KTFilter*>(plugin))
            delete plugin;
    }
}
