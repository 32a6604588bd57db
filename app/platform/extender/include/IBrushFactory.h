#pragma once

// The brush factory that the brush plug-in's main object implements beside
// VLPlugin; the core finds it by a dynamic cast and hands it out.

class IBrush;
class QImage;
class QString;

class IBrushFactory
{
public:
    virtual ~IBrushFactory();

    // A private copy of the brush that the caller owns; null for null.
    virtual IBrush* CloneBrush(const IBrush* brush) = 0;
    // An independent brush object with the same settings.
    virtual IBrush* CreateCopy(const IBrush* brush) = 0;
    // Destroys a brush made by the factory; false when it was not one.
    virtual bool ReleaseBrush(IBrush* brush) = 0;
    // A new brush with the default settings of a tip kind (VLUID's
    // BRUSH_ROUND, BRUSH_SOFTROUND); null for a kind the factory does not
    // make from nothing.
    virtual IBrush* CreateBrush(const QString& typeId) = 0;
    // A sampled-tip brush from an image; null for a null image.
    virtual IBrush* CreateBrushFromImage(const QImage& image, const QString& name) = 0;
};
