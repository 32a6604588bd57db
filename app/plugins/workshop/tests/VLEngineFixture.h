#pragma once

// A real document in a real view (offscreen) for the transform and move
// engines, with helpers that read layers, masks and the selection, and a
// barrier that waits until everything posted to an object's thread so far
// has been handled.

#include <KTDocumentInterface.h>
#include <KTRGBA32i.h>
#include <VLImage.h>

#include <QObject>
#include <QRect>

#include <gtest/gtest.h>

#include <memory>

class VLDocumentView;
class KestUndoStack;

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh document of the canvas size bound to a new view.
    void Bind(QSize canvas);
    // Inserts a raster layer above the others; its index.
    uint AddLayer(const VLImage<KTRGBA32i, 128, 128>& image, const QPoint& at);
    // Selects the rows (layer index - 1) in the layers panel's selection.
    void SelectLayers(const QList<uint>& layers);
    void SelectMask(uint layer, bool on);
    // A rectangular selection on the canvas.
    void SelectRect(const QRect& rect);

    VLImage<KTRGBA32i, 128, 128> Layer(uint index) const;
    VLImage<KTRGBA32i, 128, 128> Mask(uint index) const;
    KestUndoStack* Stack() const;

    // Opaque noise, the same for the same seed.
    static VLImage<KTRGBA32i, 128, 128> Noise(int width, int height, quint32 seed, bool opaque = true);
    // An opaque smooth picture (gradients and a slow wave): what bilinear
    // resamplers of any fixed-point precision agree on.
    static VLImage<KTRGBA32i, 128, 128> Smooth(int width, int height);
    // Pixel for pixel (sizes included); an empty string when equal.
    static std::string Difference(const VLImage<KTRGBA32i, 128, 128>& a, const VLImage<KTRGBA32i, 128, 128>& b);
    // Returns once the object's thread has handled what was posted to it.
    static void Barrier(QObject* object);

    std::unique_ptr<VLDocumentView> view;
    KTDocumentInterface* document = nullptr;
};
