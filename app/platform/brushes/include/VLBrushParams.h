#pragma once

// The settings of a brush as plain values: the tip and its shape, and each
// part's switches and amounts. A brush keeps two sets (present and default);
// copies of a set share the immutable tip and the pattern image. The
// setters of the brush store values through the Clamp helpers below, so a
// set never holds a value outside its range.

#include <QImage>

#include <memory>

class VLBrushTip;
struct VLBrushParams;

struct VLShapeDynamicsParams
{
    bool enabled = false;
    int sizeJitter = 0;
    bool minimumSizeEnabled = false;
    int minimumSize = 0;
    int angleJitter = 0;
    int roundnessJitter = 0;
    bool minimumRoundnessEnabled = false;
    int minimumRoundness = 25;
    int sizeControl = 0;
    int angleControl = 0;
    int roundnessControl = 0;
    bool strokeTaper = false;
    bool operator==(const VLShapeDynamicsParams& o) const;
};

struct VLScatterParams
{
    bool enabled = false;
    int scatter = 0;
    int control = 0;
    bool operator==(const VLScatterParams& o) const;
};

struct VLTextureParams
{
    bool enabled = false;
    bool useColor = false;
    int scale = 100;
    int brightness = 0;
    int contrast = 0;
    int patternIndex = -1;
    QImage pattern;
    bool operator==(const VLTextureParams& o) const;
};

struct VLDualBrushParams
{
    bool enabled = false;
    // The brush's own values as another brush's second tip.
    bool flipX = false;
    bool flipY = false;
    int size = 16;
    int spacing = 10;
    int scatter = 0;
    int blendMode = 0;
    // A snapshot of the second tip's present set (its own second tip left
    // out); null for none.
    std::shared_ptr<const VLBrushParams> tip;
    bool operator==(const VLDualBrushParams& o) const;
};

struct VLColorDynamicsParams
{
    bool enabled = false;
    bool useGradient = false;
    int steps = 10;
    int control = 0;
    bool applyPerTip = false;
    int fbJitter = 0;
    int hueJitter = 0;
    int saturationJitter = 0;
    int brightnessJitter = 0;
    bool operator==(const VLColorDynamicsParams& o) const;
};

struct VLTransferParams
{
    bool enabled = false;
    int opacityJitter = 0;
    bool minimumOpacityEnabled = false;
    int minimumOpacity = 0;
    int opacityControl = 0;
    int flowJitter = 0;
    bool minimumFlowEnabled = false;
    int minimumFlow = 0;
    int flowControl = 0;
    bool operator==(const VLTransferParams& o) const;
};

struct VLAirbrushParams
{
    bool enabled = false;
    int intensity = 100;
    int control = 0;
    bool operator==(const VLAirbrushParams& o) const;
};

struct VLBrushParams
{
    std::shared_ptr<const VLBrushTip> tip;
    int size = 16;
    double hardness = 100.0;
    double spacing = 25.0;
    double angle = 0.0;
    double roundness = 100.0;
    bool flipX = false;
    bool flipY = false;
    int opacity = 100;
    bool antialiasing = true;

    VLShapeDynamicsParams shape;
    VLScatterParams scatter;
    VLTextureParams texture;
    VLDualBrushParams dual;
    VLColorDynamicsParams color;
    VLTransferParams transfer;
    VLAirbrushParams airbrush;

    bool operator==(const VLBrushParams& o) const;
    bool operator!=(const VLBrushParams& o) const { return !(*this == o); }
};

namespace VLBrushLimits {
constexpr int MaximumSize = 2500;
constexpr int MaximumSpacing = 1000;
constexpr int MaximumScatter = 1000;
constexpr int MaximumTextureScale = 1000;
constexpr int MaximumPatternSide = 8192;

// value clamped to lo..hi.
int Clamp(int value, int lo, int hi);
// value clamped to lo..hi; a not-a-number gives present.
double Clamp(double value, double lo, double hi, double present);
// A control value: one of BrushDynamicControl's, else Off.
int Control(int value);
} // namespace VLBrushLimits
