/*
 * Presents one brush object as eight interfaces, each implemented by a class that holds no data
 * members of its own. A call through an interface lands in that part's override, which reaches the
 * common brush state through Self(), so what one part stores the others can read at once. The
 * settings behind the setters are the VLBrushParams sets, present and default. Stroke input
 * (position, tablet sample) enters through the base part, while the size, colour, opacity and flow
 * of a dab are asked of the shape, colour and transfer parts. Several of those per-dab getters are
 * not const, so asking can change the brush.
 */
#pragma once

// The parts of the engine's brush, one class per interface: the
// interfaces share operation names (IsEnabled, SetEnabled, GetScatter,
// GetSpacing, ...) with different meanings, so each part overrides its own.
// Every part works on the state of the VLBrushImpl it is a base of.

#include "IBrush.h"
#include "IBrushAirbrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushDualBrush.h"
#include "IBrushScatter.h"
#include "IBrushShapeDynamics.h"
#include "IBrushTexture.h"
#include "IBrushTransfer.h"

// A forward declaration is enough because Self() deals only in references. It also breaks a
// circle: VLBrushImpl derives from the parts, so it needs these classes complete before it can be
// defined.
class VLBrushImpl;

// The owner of a part; defined with VLBrushImpl.
template <class Part>
class VLBrushPartBase : public Part
{
protected:
    // Going from a part to the brush around it needs the complete VLBrushImpl, so the body cannot
    // stand here. It holds only for a part that really is a base of a VLBrushImpl, and not from a
    // part's constructor, which runs before the brush's own members exist.
    VLBrushImpl& Self();
    // Lets the const getters reach the brush without being able to call its non-const operations.
    const VLBrushImpl& Self() const;
};

// The brush itself: the tip, its shape and the brush's identity and
// pictures.
class VLBrushBasePart : public VLBrushPartBase<IBrush>
{
public:
    QString GetTypeID() const override;
    int GetDefaultBrushIndex() const override;
    void SetDefaultBrushIndex(int index) override;
    double GetHardness() const override;
    // Returned by reference, as are the thumbnail, label colour, name and folder, so an override
    // must hand out an object that outlives the call, never a local one.
    const QIcon& GetIcon() const override;
    const QPixmap& GetThumbnail() const override;
    QPixmap GetTipPixmap() const override;
    const QColor& GetLabelColor() const override;
    const QString& GetName() const override;
    void SetName(const QString& name) override;
    const QString& GetFolder() const override;
    void SetFolder(const QString& folder) override;
    void SetDefaultSettingsFlag(bool on) override;
    bool GetDefaultSettingsFlag() const override;
    int GetSize() const override;
    int GetDefaultSize() const override;
    double GetSpacing() const override;
    bool HasHardness() const override;
    bool HasAntialiasing() const override;
    void SetAntialiasing(bool on) override;
    bool GetAntialiasing() const override;
    bool IsResizable() const override;
    // Sizes are stored clamped, with MaximumSize as the upper end: 3000 becomes 2500.
    void SetSize(int size) override;
    void SetReferenceSize(int size) override;
    // A percentage here but a fraction in VLDabGeometry, so 75 corresponds to a hardness of 0.75
    // there. The floating-point Clamp turns a not-a-number into the present value, so such input
    // leaves the setting as it was.
    void SetHardness(double percent) override;
    void SetSpacing(double percent) override;
    bool GetFlipX() const override;
    bool GetFlipY() const override;
    double GetAngle() const override;
    double GetRoundness(bool current) const override;
    void SetAngle(double degrees) override;
    void SetFlipX(bool on) override;
    void SetFlipY(bool on) override;
    // The short axis of a dab is the size times the roundness, at least 1 px: size 40 at 25
    // percent gives 10 px, while size 16 at 5 percent gives 0.8 and is raised to 1.
    void SetRoundness(double percent) override;
    void SetOpacity(int percent) override;
    int GetOpacity() const override;
    int GetDefaultOpacity() const override;
    // Copying a VLBrushParams set shares the immutable tip and the pattern image, so moving
    // settings between the present and default sets copies no pixels.
    void SaveAsDefaultSettings() override;
    void RestoreDefaultSettings() override;
    bool CanSaveAsDefaultSettings() const override;
    bool CanRestoreDefaultSettings() const override;
    int GetPreviewSize() const override;
    int GetStrokeSize() const override;
    int GetStrokeMinimumSize() const override;
    double GetStrokeSpacing() const override;
    double GetStrokeRoundness() const override;
    void SetStrokePosition(double fraction) override;
    void SetTabletProperties(const Tablet::TabletProperties* sample) override;
    void SetTabletInput(bool on) override;
    bool UsesTabletProperties() const override;
    QImage GetTipImage() const override;
    QPainterPath GetTipOutline() const override;
    QSize GetTipExtent() const override;
};

// Jitters, minimums and controls are stored settings; the current size and the dabs are results
// worked out from them for one moment of a stroke.
class VLBrushShapePart : public VLBrushPartBase<IBrushShapeDynamics>
{
public:
    bool IsEnabled() const override;
    bool IsDefaultEnabled() const override;
    void SetEnabled(bool on) override;
    // The switch and the amount are separate fields, so turning the minimum off does not lose the
    // percentage.
    void SetMinimumSizeEnabled(bool on) override;
    void SetMinimumSize(int percent) override;
    double GetMinimumSize(bool current) const override;
    void SetSizeJitter(int percent) override;
    int GetSizeJitter() const override;
    void SetAngleJitter(int percent) override;
    int GetAngleJitter() const override;
    void SetRoundnessJitter(int percent) override;
    int GetRoundnessJitter() const override;
    void SetMinimumRoundnessEnabled(bool on) override;
    void SetMinimumRoundness(int percent) override;
    int GetMinimumRoundness(bool current) const override;
    // A number that is no BrushDynamicControl value becomes Off instead of being moved to the
    // nearest valid one. The other control setters follow the same rule.
    void SetSizeControl(int control) override;
    int GetSizeControl() const override;
    void SetAngleControl(int control) override;
    int GetAngleControl() const override;
    void SetRoundnessControl(int control) override;
    int GetRoundnessControl() const override;
    bool HasSizeDynamics() const override;
    bool HasPreviewSizeDynamics() const override;
    // Not const, unlike GetSizeJitter: two calls need not agree, so a caller that needs one size
    // for a whole dab should ask once and keep it.
    int GetCurrentSize() override;
    int GetPreviewCurrentSize() override;
    void SetCurrentSize(int size) override;
    bool IsStrokeTaperEnabled() const override;
    void SetStrokeTaperEnabled(bool on) override;
    QImage GetDab(const QPointF& centre) override;
    QImage GetPreviewDab(const QPointF& centre) override;
    QImage GetDefaultPreviewDab(const QPointF& centre) override;
};

// The amount is capped at MaximumScatter, so 1500 is stored as 1000.
class VLBrushScatterPart : public VLBrushPartBase<IBrushScatter>
{
public:
    bool IsEnabled() const override;
    bool IsDefaultEnabled() const override;
    void SetEnabled(bool on) override;
    bool IsStrokeEnabled() const override;
    void SetScatter(int percent) override;
    int GetScatter(bool current) const override;
    void SetScatterControl(int control) override;
    int GetScatterControl() const override;
};

// The pattern is anchored to the canvas, not to the dab. With a pattern 64 px wide, canvas x = 130
// shows column 2 and x = -3 shows column 61, so neighbouring dabs join without a seam.
class VLBrushTexturePart : public VLBrushPartBase<IBrushTexture>
{
public:
    bool IsEnabled() const override;
    bool IsDefaultEnabled() const override;
    void SetEnabled(bool on) override;
    void SetUseColor(bool on) override;
    bool IsUseColor() const override;
    // A scale of 0 counts as 1 percent when the texture is made, so the scaled pattern does not
    // vanish.
    void SetScale(int percent) override;
    int GetScale() const override;
    void SetBrightness(int value) override;
    int GetBrightness() const override;
    void SetContrast(int value) override;
    int GetContrast() const override;
    void SetPatternImage(QImage image) override;
    QImage GetPatternImage() const override;
    // A place in the editor's list of pattern files, -1 by default. Places can shift when files
    // come or go, which is why presets store the file's name instead of this number.
    void SetPatternIndex(int index) override;
    int GetPatternIndex() const override;
    void SetDefaultPatternIndex(int index) override;
    int GetDefaultPatternIndex() const override;
    void SetDefaultPatternImage(QImage image) override;
    QImage GetDefaultPatternImage() const override;
};

// Two roles meet here: flips, size, spacing and scatter are this brush's own values for when it
// serves as another brush's second tip, while SetDualBrush gives this brush a second tip.
class VLBrushDualPart : public VLBrushPartBase<IBrushDualBrush>
{
public:
    bool IsEnabled() const override;
    void SetEnabled(bool on) override;
    void SetFlipX(bool on) override;
    bool GetFlipX() const override;
    void SetFlipY(bool on) override;
    bool GetFlipY() const override;
    void SetSize(int size) override;
    int GetSize() const override;
    void SetSpacing(int percent) override;
    int GetSpacing() const override;
    void SetScatter(int percent) override;
    int GetScatter() const override;
    void SetBlendMode(int index) override;
    int GetBlendMode() const override;
    // Keeps a snapshot of the given brush's present settings, so later edits to that brush do not
    // show until it is set again. The snapshot leaves out that brush's own second tip, which ends
    // the nesting at one level.
    void SetDualBrush(IBrush* tip) override;
    int GetTipSize() const override;
    int GetPreviewTipSize() const override;
    int GetTipSpacing() const override;
    int GetTipScatter() const override;
    double GetRoundness() const override;
    int GetCombineMode() const override;
    void SetDabPosition(const QPointF& position) override;
    QPointF GetDualDabPosition() const override;
    QImage GetPreviewDab() override;
    // Where the second mask does not reach, CombineDualMask takes its level as 0, so the placing
    // of this dab against the main one decides which coverage survives.
    QImage GetDualDab() override;
};

class VLBrushColorPart : public VLBrushPartBase<IBrushColorDynamics>
{
public:
    bool IsEnabled() const override;
    bool IsDefaultEnabled() const override;
    void SetEnabled(bool on) override;
    void SetUseGradient(bool on) override;
    bool IsUseGradient() const override;
    int GetColorSteps(bool current) const override;
    void SetColorSteps(int steps) override;
    void SetColorControl(int control) override;
    int GetColorControl() const override;
    void SetApplyPerTip(bool on) override;
    bool IsApplyPerTip() const override;
    void SetFBJitter(int percent) override;
    int GetFBJitter(bool current) const override;
    // In degrees, where the other colour jitters are percentages.
    void SetHueJitter(int degrees) override;
    int GetHueJitter(bool current) const override;
    void SetSaturationJitter(int percent) override;
    int GetSaturationJitter(bool current) const override;
    void SetBrightnessJitter(int percent) override;
    int GetBrightnessJitter(bool current) const override;
    bool IsJitterActive() const override;
    // Not const, so the same three colours may give a different result on the next call;
    // GetStepColor is const and goes by the index it is given.
    QColor MakeColor(const QColor& base, const QColor& foreground, const QColor& background) override;
    QColor GetStepColor(int index, const QGradient& gradient) const override;
};

class VLBrushTransferPart : public VLBrushPartBase<IBrushTransfer>
{
public:
    void SetEnabled(bool on) override;
    bool IsEnabled() const override;
    bool IsDefaultEnabled() const override;
    bool IsActive() const override;
    bool IsDefaultActive() const override;
    void SetOpacityJitter(int percent) override;
    int GetOpacityJitter(bool current) const override;
    void SetMinimumOpacityEnabled(bool on) override;
    void SetMinimumOpacity(int percent) override;
    double GetMinimumOpacity(bool current) const override;
    void SetOpacityControl(int control) override;
    int GetOpacityControl() const override;
    void SetFlowJitter(int percent) override;
    int GetFlowJitter(bool current) const override;
    void SetMinimumFlowEnabled(bool on) override;
    void SetMinimumFlow(int percent) override;
    double GetMinimumFlow(bool current) const override;
    void SetFlowControl(int control) override;
    int GetFlowControl() const override;
    // With transfer on, a dab is painted by the build-up rule from VLTransferDabState, and the
    // plain opacity and flow of VLDabPaint are not applied.
    double GetCurrentOpacity() override;
    double GetCurrentFlow() override;
    double GetPreviewOpacity() override;
    double GetPreviewFlow() override;
    double GetDefaultPreviewOpacity() override;
    double GetDefaultPreviewFlow() override;
};

// Intensity starts at 100 with the part switched off.
class VLBrushAirbrushPart : public VLBrushPartBase<IBrushAirbrush>
{
public:
    bool IsEnabled() const override;
    bool IsDefaultEnabled() const override;
    void SetEnabled(bool on) override;
    int GetIntensity(bool current) const override;
    int GetDefaultIntensity() const override;
    void SetIntensity(int percent) override;
    void SetAirbrushControl(int control) override;
    int GetAirbrushControl() const override;
};
