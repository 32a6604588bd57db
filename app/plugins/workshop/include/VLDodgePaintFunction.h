#pragma once

// The dodge and burn tools' paint functions: every dab lays the layer's
// pixels under it, lightened (dodge) or darkened (burn) by the image
// library's correction of the stroke's exposure and tonal range
// (VLDodgeBurn.h), through the dab's coverage; full coverage shows the
// corrected pixel itself.
//
// The correction is pixel by pixel and the pixels read stay what the layer
// held when the stroke began, so each pixel is corrected once a stroke:
// the corrected pixels are kept in blocks of the layer's grid from the
// first dab that reads them until the stroke is recorded, and the many
// dabs that cross them copy them from there.

#include "VLBlurPaintFunction.h"

#include <cstddef>
#include <memory>

class VLDodgePaintFunction : public VLSourceDabPaintFunction
{
public:
    VLDodgePaintFunction();
    ~VLDodgePaintFunction() override;

    // The exposure in percent (0 to 100, clamped).
    void SetStrength(int percent);
    int GetStrength() const { return m_exposure; }
    // 0 shadows, 1 midtones, 2 highlights (anything else counts as 2).
    void SetRange(int range);
    int GetRange() const { return m_range; }
    // The corrected pixels of the stroke go.
    void StrokeRecorded() override;
    // The bytes of corrected pixels kept now.
    std::size_t KeptBytes() const;

protected:
    int Reach() const override { return 0; }
    void Rework(quint32* pixels, int width, int height) const override;
    bool ReadReworked(KTDocumentInterface* source, uint layer, bool mask, const QRect& layerRect, const QRect& read,
                      const QRect& target, quint32* pixels) override;
    void StrokeBegins() override;
    bool m_burn = false;

private:
    struct Kept;
    std::unique_ptr<Kept> m_kept;
    int m_exposure = 50;
    int m_range = 2;
};

class VLBurnPaintFunction : public VLDodgePaintFunction
{
public:
    VLBurnPaintFunction() { m_burn = true; }
};
