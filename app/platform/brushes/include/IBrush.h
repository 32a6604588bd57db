#pragma once

// A brush of the brush plug-in: its tip, its settings (present and default)
// and the state of the coming dab. One object implements IBrush and its
// seven parts (IBrushShapeDynamics, IBrushScatter, IBrushTexture,
// IBrushDualBrush, IBrushColorDynamics, IBrushTransfer, IBrushAirbrush), so a
// dynamic cast of an IBrush* reaches each part; a part the brush lacks
// counts as switched off. Brushes are made, copied and destroyed by the
// plug-in's IBrushFactory.
//
// Units: sizes in pixels (1 to 2500), percentages 0 to 100 unless said,
// angles in degrees counter-clockwise. Values outside a range are stored
// clamped; a not-a-number keeps the present value.
//
// Threads: a brush is used by one thread at a time. The pictures
// (GetThumbnail, GetTipPixmap, GetIcon) are made on the GUI thread when first
// asked for; everything else may run on any thread.

#include "TabletProperties.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QMetaType>
#include <QPainterPath>
#include <QPixmap>
#include <QSize>
#include <QString>

class IBrush
{
public:
    virtual ~IBrush();

    // The tip kind: one of VLUID's BRUSH_ROUND, BRUSH_PIXMAP, BRUSH_SOFTROUND.
    virtual QString GetTypeID() const = 0;

    // The brush's place in its tool's default brush set; -1 for a brush the
    // user made.
    virtual int GetDefaultBrushIndex() const = 0;
    virtual void SetDefaultBrushIndex(int index) = 0;

    // Hardness in percent; meaningful when HasHardness.
    virtual double GetHardness() const = 0;
    virtual const QIcon& GetIcon() const = 0;
    // The picture in the thumbnail grid (44 x 44 device-independent pixels).
    virtual const QPixmap& GetThumbnail() const = 0;
    // The picture of the tip in the preset list (30 x 30).
    virtual QPixmap GetTipPixmap() const = 0;
    // The pen of the number printed beneath the brush.
    virtual const QColor& GetLabelColor() const = 0;
    virtual const QString& GetName() const = 0;
    virtual void SetName(const QString& name) = 0;
    virtual const QString& GetFolder() const = 0;
    virtual void SetFolder(const QString& folder) = 0;

    // The default-settings flag (see SaveAsDefaultSettings).
    virtual void SetDefaultSettingsFlag(bool on) = 0;
    virtual bool GetDefaultSettingsFlag() const = 0;

    virtual int GetSize() const = 0;
    virtual int GetDefaultSize() const = 0;
    // Spacing in percent of the size (1 to 1000).
    virtual double GetSpacing() const = 0;
    virtual bool HasHardness() const = 0;
    virtual bool HasAntialiasing() const = 0;
    virtual void SetAntialiasing(bool on) = 0;
    virtual bool GetAntialiasing() const = 0;
    virtual bool IsResizable() const = 0;
    virtual void SetSize(int size) = 0;
    // The size of the brush a preview copy was made from (GetPreviewSize).
    virtual void SetReferenceSize(int size) = 0;
    virtual void SetHardness(double percent) = 0;
    virtual void SetSpacing(double percent) = 0;
    virtual bool GetFlipX() const = 0;
    virtual bool GetFlipY() const = 0;
    // -180 to 180.
    virtual double GetAngle() const = 0;
    // Roundness in percent (1 to 100); flag true: the coming dab's, with the
    // shape dynamics applied; false: the stored value.
    virtual double GetRoundness(bool current) const = 0;
    virtual void SetAngle(double degrees) = 0;
    virtual void SetFlipX(bool on) = 0;
    virtual void SetFlipY(bool on) = 0;
    virtual void SetRoundness(double percent) = 0;
    virtual void SetOpacity(int percent) = 0;
    virtual int GetOpacity() const = 0;
    virtual int GetDefaultOpacity() const = 0;

    // The default settings: a second set that SaveAsDefaultSettings fills
    // from the present one and RestoreDefaultSettings copies back. While the
    // flag is false the default set mirrors the present one.
    virtual void SaveAsDefaultSettings() = 0;
    virtual void RestoreDefaultSettings() = 0;
    virtual bool CanSaveAsDefaultSettings() const = 0;
    virtual bool CanRestoreDefaultSettings() const = 0;

    // The sizes the stroke tracers use: the preview's (min(reference size,
    // 40 px)) and the thumbnail stroke's (min(default size, 20 px)), both
    // times the device pixel ratio; the thumbnail stroke's taper minimum,
    // spacing and roundness.
    virtual int GetPreviewSize() const = 0;
    virtual int GetStrokeSize() const = 0;
    virtual int GetStrokeMinimumSize() const = 0;
    virtual double GetStrokeSpacing() const = 0;
    virtual double GetStrokeRoundness() const = 0;
    // Where the coming dab lies along a preview stroke (0..1).
    virtual void SetStrokePosition(double fraction) = 0;
    // The pen sample for the coming dab (null: none).
    virtual void SetTabletProperties(const Tablet::TabletProperties* sample) = 0;
    // Whether the present gesture comes from a tablet pen.
    virtual void SetTabletInput(bool on) = 0;
    // Whether the brush reacts to pen samples: the gesture is a pen's and a
    // dynamic is driven by pressure or tilt.
    virtual bool UsesTabletProperties() const = 0;

    // The tip at the present settings, without dynamics: a Format_ARGB32
    // image, the tip centred, alpha = coverage, black; the same image (the
    // same cacheKey()) until a setting changes.
    virtual QImage GetTipImage() const = 0;
    // The outline of the tip for the brush cursor, centred on (0, 0).
    virtual QPainterPath GetTipOutline() const = 0;
    // The size of GetTipImage.
    virtual QSize GetTipExtent() const = 0;
};

Q_DECLARE_METATYPE(IBrush*)
