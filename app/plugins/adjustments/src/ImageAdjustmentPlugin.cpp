/*
 * Builds the set of adjustments, hands each to the plug-in container and deletes it again when the
 * plug-in ends. Start-up makes two passes: registration first, then actions and sessions over the
 * registered list. The link to the layers panel is made apart from that, in OnUIReady, because it
 * needs the panel's own action to exist.
 */
#include "ImageAdjustmentPlugin.h"

#include "KTApplyLastAdjustment.h"
#include "KTAutoAdjustments.h"
#include "KTColorAdjustments.h"
#include "KTHueSaturation.h"
#include "KTLevelsCurves.h"
#include "KTOverlayEffects.h"
#include "KTOneShotAdjustments.h"
#include "KTThreshold.h"
#include "KTToneAdjustments.h"
#include "VLSelectiveColors.h"

#include <LayersWidget.h>
#include <VLDiagnostics.h>
#include <VLMenuManager.h>

#include <QAction>

void ImageAdjustmentPlugin::Initialize()
{
    // Every adjustment in its place: the order is that of the menus and lists.
    RegisterPlugin(new KTBlackAndWhite);
    RegisterPlugin(new KTBrightnessContrast);
    RegisterPlugin(new KTColorBalance);
    RegisterPlugin(new KTColorEnhancer);
    RegisterPlugin(new KTColorize);
    RegisterPlugin(new KTCurves);
    RegisterPlugin(new KTDesaturate);
    RegisterPlugin(new KTExposure);
    RegisterPlugin(new KTGammaCorrection);
    RegisterPlugin(new KTHueSaturation);
    RegisterPlugin(new KTInvert);
    RegisterPlugin(new KTLevels);
    RegisterPlugin(new KTPhotoFilter);
    RegisterPlugin(new KTPosterize);
    RegisterPlugin(new KTReplaceColor);
    RegisterPlugin(new KTSign);
    RegisterPlugin(new KTTemperature);
    RegisterPlugin(new KTThreshold);
    RegisterPlugin(new KTTint);
    RegisterPlugin(new KTWatermark);
    RegisterPlugin(new VLWhiteBalance);
    RegisterPlugin(new VLSelectiveColors);
    RegisterPlugin(new Adjustment::KTApplyLast);
    VL_LOG(QStringLiteral("The adjustments plug-in holds %1 adjustments.").arg(GetPlugins().size()));
    if (!VLMenuManager::GetInstance())
        return;
    for (VLPlugin* plugin : GetPlugins()) {
        auto* adjustment = qobject_cast<KTImageAdjustment*>(plugin);
        if (!adjustment)
            continue;
        adjustment->CreateActions();
        // The session is built at start-up, so opening a dialog later only has to show it;
        // StartDialog fails for an adjustment that has none.
        if (adjustment->GetFlags() & VLAdjustment::HasDialog)
            adjustment->CreateBaseSession();
    }
}

void ImageAdjustmentPlugin::OnUIReady()
{
    LayersWidget* layers = LayersWidget::GetInstance();
    const QAction* entry = layers ? layers->GetInvertMaskAction() : nullptr;
    if (!entry)
        return;
    // The cast finds Invert by type, so its place in the list does not matter. The unique
    // connection keeps a second call from making one click invert twice.
    for (VLPlugin* plugin : GetPlugins())
        if (auto* invert = qobject_cast<KTInvert*>(plugin))
            connect(entry, &QAction::triggered, invert, &KTInvert::OnInvertMask, Qt::UniqueConnection);
}

void ImageAdjustmentPlugin::Release()
{
    for (VLPlugin* plugin : GetPlugins()) {
        // Unregistered before it is deleted, so the container is not left with a pointer to a dead
        // object.
        UnregisterPlugin(plugin);
        if (qobject_cast<KTImageAdjustment*>(plugin))
            delete plugin;
    }
}
