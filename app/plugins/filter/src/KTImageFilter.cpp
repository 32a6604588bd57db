/*
 * Registers one object of each filter with the container, then gives those that derive from
 * KTFilter their menu actions, and base sessions where they have a dialog. Release unregisters the
 * plug-ins again.
 */
#include "KTImageFilter.h"

#include "KTAddNoiseFilter.h"
#include "KTApplyLast.h"
#include "KTBlurFilters.h"
#include "KTShadowFilters.h"
#include "KTTonalFilters.h"
#include "VLRefineSelection.h"

#include <VLMenuManager.h>

void KTImageFilter::Initialize()
{
    RegisterPlugin(new KTBoxBlurFilter);
    RegisterPlugin(new KTGaussianBlurFilter);
    RegisterPlugin(new KTDropShadow);
    RegisterPlugin(new KTInnerShadow);
    RegisterPlugin(new KTSmoothenFilter);
    RegisterPlugin(new KTSharpenFilter);
    RegisterPlugin(new KTHighPassFilter);
    RegisterPlugin(new KTVignetteFilter);
    RegisterPlugin(new KTDiffuseGlowFilter);
    RegisterPlugin(new KTAddNoiseFilter);
    RegisterPlugin(new VLRefineSelection);
    RegisterPlugin(new Filter::KTApplyLast);
    // Without a menu manager the filters stay registered, but get neither actions nor base
    // sessions.
    if (!VLMenuManager::GetInstance())
        return;
    // Runs after the whole registration, so every filter exists before the first action is made.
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
