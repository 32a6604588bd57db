#pragma once

// The rules of the brush dynamics, on plain values.
//
// Control value v of a BrushDynamicControl: pen pressure; pen tilt
// 1 - min(1, hypot(x tilt, y tilt) / 60); without a pen 1; in the previews
// sin(pi f) of the stroke position f.
//
// A varied amount (size, roundness, opacity, flow) of base B with minimum m
// (a fraction) and jitter J (a fraction), U uniform in [0, 1):
//   B x (control on ? (minimum on ? m + (1 - m) v : v) : 1) x (1 - J U),
// at least m B when the minimum takes part.

struct VLDynamicsInput
{
    bool tablet = false;
    double pressure = 1.0;
    int xTilt = 0;
    int yTilt = 0;
    bool preview = false;
    double strokePosition = 0.0;
};

class VLDynamicsEvaluator
{
public:
    static double ControlValue(int control, const VLDynamicsInput& input);
    static double Vary(double base, int control, bool minimumOn, double minimum, double jitter, double u,
                       const VLDynamicsInput& input);
    // The angle: base + the control's turn (pressure 360 v, tilt
    // atan2(-y, x) in degrees) + (2 U - 1) 180 J.
    static double VaryAngle(double base, int control, double jitter, double u, const VLDynamicsInput& input);
};
