/*
 * Runs a batch style over one picture, in place, by looking up the adjustment object of each
 * enabled effect and handing it the effect's data. LoadPlugins sets up the manager that Apply
 * asks, so it has to come first. The first effect that fails ends the pass.
 */
#include "VLBatchEffects.h"

#include "VLAdjustment.h"
#include "VLAdjustmentManager.h"
#include "VLApplication.h"
#include "VLUID.h"

#include <mutex>

namespace VLBatchEffects {

void LoadPlugins()
{
    static std::once_flag once;
    std::call_once(once, [] {
        VLAdjustmentManager::InitInstance();
        VLApplication::LoadPlugins(VLApplication::PluginsLoadTypes(VLApplication::Adjustments)
                                   | VLApplication::Filter);
    });
}

bool AnyEnabled(const QVector<VLBatchEffect>& effects)
{
    for (const VLBatchEffect& effect : effects) {
        if (effect.enabled)
            return true;
    }
    return false;
}

int Apply(QImage& picture, const QVector<VLBatchEffect>& effects, const QSize& size, int pass, QString* why)
{
    if (picture.isNull() || !AnyEnabled(effects))
        return 0;
    VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance();
    const bool opaque = !picture.hasAlphaChannel();
    // The effects work on premultiplied pixels, as in the editor.
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const VLBatchEffect& effect : effects) {
        if (!effect.enabled)
            continue;
        VLAdjustment* adjustment = manager ? manager->GetAdjustment(effect.uid) : nullptr;
        if (!adjustment) {
            *why = QStringLiteral("The effect %1 is not registered: no adjustment or filter of this program has it")
                       .arg(effect.uid);
            return kMissingAdjustment;
        }
        const QString id = adjustment->GetID();
        const bool mark = id == VLUID::ADJ_SIGN || id == VLUID::ADJ_WATERMARK;
        // In pass 0 a watermark has mark true and is passed over; in pass 1 it is the other
        // effects that are. An unknown identifier has already failed above, whichever the pass.
        if (mark != (pass == 1) || !(adjustment->GetFlags() & VLAdjustment::MayBeEffect))
            continue;
        const QString session = adjustment->CreateSession();
        // Process runs only on data the session took. The session is released before either error
        // returns, so no path leaves it open.
        const bool taken = effect.dataValid && adjustment->SetSessionBlob(session, effect.data);
        const bool done = taken && adjustment->Process(session, &picture, picture.rect(), size);
        adjustment->ReleaseSession(session);
        if (!taken) {
            *why = QStringLiteral("The data of the effect %1 is damaged or refused by it").arg(effect.uid);
            return kRefusedData;
        }
        if (!done) {
            *why = QStringLiteral("The effect %1 failed on the picture").arg(effect.uid);
            return kRefusedData;
        }
    }
    // Callers ask hasAlphaChannel() to choose formats and to decide on a white ground, so a
    // picture that came opaque has to leave opaque.
    if (opaque)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    return 0;
}

} // namespace VLBatchEffects
