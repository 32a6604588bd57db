/*
 * Compares brush settings by value and brings raw numbers into the ranges the settings allow. The
 * comparison of the whole brush calls those of its groups, and the dual group compares its second
 * tip with the whole-brush operator again. VLBrushLimits holds plain functions without state,
 * which setters can call before they store a value.
 */
#include "VLBrushParams.h"

#include "BrushDynamicControl.h"

#include <algorithm>
#include <cmath>
#include <tuple>

bool VLShapeDynamicsParams::operator==(const VLShapeDynamicsParams& o) const
{
    // The two std::tie lists pair up by position, so a new field has to be added to both at the
    // same place, or changes to it go unnoticed.
    return std::tie(enabled, sizeJitter, minimumSizeEnabled, minimumSize, angleJitter, roundnessJitter,
                    minimumRoundnessEnabled, minimumRoundness, sizeControl, angleControl, roundnessControl,
                    strokeTaper) ==
           std::tie(o.enabled, o.sizeJitter, o.minimumSizeEnabled, o.minimumSize, o.angleJitter, o.roundnessJitter,
                    o.minimumRoundnessEnabled, o.minimumRoundness, o.sizeControl, o.angleControl,
                    o.roundnessControl, o.strokeTaper);
}

bool VLScatterParams::operator==(const VLScatterParams& o) const
{
    return std::tie(enabled, scatter, control) == std::tie(o.enabled, o.scatter, o.control);
}

bool VLTextureParams::operator==(const VLTextureParams& o) const
{
    // The plain fields are compared first. Equal cache keys mean shared pixels, which saves the
    // pixel comparison; different keys can still hold equal images, hence the second test.
    return std::tie(enabled, useColor, scale, brightness, contrast, patternIndex) ==
               std::tie(o.enabled, o.useColor, o.scale, o.brightness, o.contrast, o.patternIndex) &&
           (pattern.cacheKey() == o.pattern.cacheKey() || pattern == o.pattern);
}

bool VLDualBrushParams::operator==(const VLDualBrushParams& o) const
{
    // Two null tips, or one shared tip, match at once; otherwise both must exist before their
    // values are compared.
    const bool sameTip = tip == o.tip || (tip && o.tip && *tip == *o.tip);
    return sameTip && std::tie(enabled, flipX, flipY, size, spacing, scatter, blendMode) ==
                          std::tie(o.enabled, o.flipX, o.flipY, o.size, o.spacing, o.scatter, o.blendMode);
}

bool VLColorDynamicsParams::operator==(const VLColorDynamicsParams& o) const
{
    return std::tie(enabled, useGradient, steps, control, applyPerTip, fbJitter, hueJitter, saturationJitter,
                    brightnessJitter) == std::tie(o.enabled, o.useGradient, o.steps, o.control, o.applyPerTip,
                                                  o.fbJitter, o.hueJitter, o.saturationJitter, o.brightnessJitter);
}

bool VLTransferParams::operator==(const VLTransferParams& o) const
{
    return std::tie(enabled, opacityJitter, minimumOpacityEnabled, minimumOpacity, opacityControl, flowJitter,
                    minimumFlowEnabled, minimumFlow, flowControl) ==
           std::tie(o.enabled, o.opacityJitter, o.minimumOpacityEnabled, o.minimumOpacity, o.opacityControl,
                    o.flowJitter, o.minimumFlowEnabled, o.minimumFlow, o.flowControl);
}

bool VLAirbrushParams::operator==(const VLAirbrushParams& o) const
{
    return std::tie(enabled, intensity, control) == std::tie(o.enabled, o.intensity, o.control);
}

bool VLBrushParams::operator==(const VLBrushParams& o) const
{
    return tip == o.tip &&
           std::tie(size, hardness, spacing, angle, roundness, flipX, flipY, opacity, antialiasing) ==
               std::tie(o.size, o.hardness, o.spacing, o.angle, o.roundness, o.flipX, o.flipY, o.opacity,
                        o.antialiasing) &&
           shape == o.shape && scatter == o.scatter && texture == o.texture && dual == o.dual &&
           color == o.color && transfer == o.transfer && airbrush == o.airbrush;
}

namespace VLBrushLimits {

int Clamp(int value, int lo, int hi)
{
    return std::min(hi, std::max(lo, value));
}

double Clamp(double value, double lo, double hi, double present)
{
    // Without this test NaN would come out as lo, since both comparisons with it are false. The
    // caller's present value is kept instead.
    if (std::isnan(value))
        return present;
    return std::min(hi, std::max(lo, value));
}

int Control(int value)
{
    // Any number other than the two pen controls ends up as Off.
    return value == BrushDynamicControl::PenPressure || value == BrushDynamicControl::PenTilt
               ? value
               : int(BrushDynamicControl::Off);
}

} // namespace VLBrushLimits
