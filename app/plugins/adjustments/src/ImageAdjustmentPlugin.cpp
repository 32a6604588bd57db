#include "ImageAdjustmentPlugin.h"

#include "KTHueSaturation.h"
#include "KTThreshold.h"
#include "KTToneAdjustments.h"
#include "VLSelectiveColors.h"

#include <VLDiagnostics.h>
#include <VLMenuManager.h>

void ImageAdjustmentPlugin::Initialize()
{
    // The other adjustments take their places in this order as they come:
    // black and white before brightness/contrast; colour balance, colour
    // enhancer, colorize, curves and desaturate before exposure; invert,
    // levels and photo filter before posterize;
    // replace colour, sign and temperature before threshold; tint, watermark
    // and white balance before selective colour; last adjustment at the end.
    RegisterPlugin(new KTBrightnessContrast);
    RegisterPlugin(new KTExposure);
    RegisterPlugin(new KTGammaCorrection);
    RegisterPlugin(new KTHueSaturation);
    RegisterPlugin(new KTPosterize);
    RegisterPlugin(new KTThreshold);
    RegisterPlugin(new VLSelectiveColors);
    VL_LOG(QStringLiteral("The adjustments plug-in holds %1 adjustments.").arg(GetPlugins().size()));
    if (!VLMenuManager::GetInstance())
        return;
    for (VLPlugin* plugin : GetPlugins()) {
        auto* adjustment = qobject_cast<KTImageAdjustment*>(plugin);
        if (!adjustment)
            continue;
        adjustment->CreateActions();
        if (adjustment->GetFlags() & VLAdjustment::HasDialog)
            adjustment->CreateBaseSession();
    }
}

void ImageAdjustmentPlugin::Release()
{
    for (VLPlugin* plugin : GetPlugins()) {
        UnregisterPlugin(plugin);
        if (qobject_cast<KTImageAdjustment*>(plugin))
            delete plugin;
    }
}
