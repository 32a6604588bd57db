#pragma once

// The texture of a brush: a pattern (an index into the application's
// patterns, with its image handed in by the settings), scaled, lightened and
// contrasted, fixed to the canvas while the dabs move over it.

#include <QImage>

class IBrushTexture
{
public:
    virtual ~IBrushTexture();

    virtual bool IsEnabled() const = 0;
    virtual bool IsDefaultEnabled() const = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual void SetUseColor(bool on) = 0;
    virtual bool IsUseColor() const = 0;
    // Scale in percent (1 to 1000; 0 counts as 1).
    virtual void SetScale(int percent) = 0;
    virtual int GetScale() const = 0;
    // -127 to 127.
    virtual void SetBrightness(int value) = 0;
    virtual int GetBrightness() const = 0;
    virtual void SetContrast(int value) = 0;
    virtual int GetContrast() const = 0;
    // The full pattern image (Format_ARGB32).
    virtual void SetPatternImage(QImage image) = 0;
    virtual QImage GetPatternImage() const = 0;
    virtual void SetPatternIndex(int index) = 0;
    virtual int GetPatternIndex() const = 0;
    virtual void SetDefaultPatternIndex(int index) = 0;
    virtual int GetDefaultPatternIndex() const = 0;
    virtual void SetDefaultPatternImage(QImage image) = 0;
    virtual QImage GetDefaultPatternImage() const = 0;
};
