#pragma once

// A per-pixel or per-block operation (an adjustment's transformation) that
// the composition can apply to source pixels on the fly
// (ComposeWithTransformation and its masked and clipped variants) and that
// jobs run over images.
//
// The composition calls ProcessRow once per run of up to 128 pixels, never
// per pixel; its default hands each pixel to the pixel operator (one virtual
// call per pixel). Transformations that matter for speed derive from
// VLRowTransformation<Derived> below, whose ProcessRow calls the derived
// pixel operator directly, so the compiler inlines and vectorises it.
//
// ProcessRow may run on several threads at once for different rows: a
// transformation must not change its own state there.

#include "KTRGBA32i.h"

class BaseTransformation
{
public:
    // Pixels in one block of the block operator.
    static constexpr int BlockPixels = 8;

    BaseTransformation() = default;
    BaseTransformation(const BaseTransformation&) = default;
    BaseTransformation& operator=(const BaseTransformation&) = default;
    virtual ~BaseTransformation();

    // Transforms count pixels in place.
    virtual void ProcessRow(KTRGBA32i* pixels, int count) const;
    // Called once before and once after a run over an image or region; empty
    // by default.
    virtual void Begin() {}
    virtual void End() {}
    // The block operator: BlockPixels pixels (4 bytes each) in place; flag is
    // the caller's (unused by the library). Empty by default.
    virtual void operator()(unsigned char* pixels, bool flag) const;
    // The pixel operator: one pixel in place. Empty by default.
    virtual void operator()(KTRGBA32i& pixel) const;
    // The per-index operator of transformations that carry a pixel buffer of
    // their own (index = row x width + column). Empty by default.
    virtual void operator()(int index);

    void ProcessBlock(unsigned char* pixels, bool flag) const { (*this)(pixels, flag); }
    void ProcessPixel(KTRGBA32i& pixel) const { (*this)(pixel); }

    // Whether the transformation may run through a vector routine of its
    // own; set by the transformation.
    bool IsVectorisable() const { return m_vector; }
    void SetVectorisable(bool on) { m_vector = on; }

protected:
    bool m_vector = false;
};

// Base for transformations whose pixel operator is cheap: Derived defines
//     void Apply(KTRGBA32i& pixel) const;   (non-virtual, inline)
// and gets a pixel operator and a row loop that call it without a virtual
// call per pixel.
template <class Derived>
class VLRowTransformation : public BaseTransformation
{
public:
    void ProcessRow(KTRGBA32i* pixels, int count) const override
    {
        const Derived& self = static_cast<const Derived&>(*this);
        for (int i = 0; i < count; ++i)
            self.Apply(pixels[i]);
    }
    void operator()(KTRGBA32i& pixel) const override { static_cast<const Derived&>(*this).Apply(pixel); }
    using BaseTransformation::operator();
};
