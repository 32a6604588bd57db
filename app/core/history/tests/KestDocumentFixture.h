#pragma once

// A real document with an undo stack, for the tests of commands that change
// documents. The document's composition is stopped: these tests look at
// layers, masks, channels and models, not at the composite.

#include "HistoryTestSupport.h"

#include <KTPathElement.h>

#include <QTransform>

class CropCommandData;

class KestDocumentFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the serializer's worker to the end, so every payload of the
    // history has been written out and freed: the next undo or redo reads
    // its data back from the undo file.
    void Flush() { SerializerOf(*stack)->WaitForIdle(); }

    // Pushes a command after giving it its data.
    void Push(KestCommand* command, KestCommandData* data);

    // A 300 x 200 document with one of everything the content commands
    // change, top to bottom:
    //  1 raster "Photo" 200 x 120 at (10, 20), with a mask of type true;
    //  2 text "Title", untransformed;
    //  3 text "Turned", rotated by 30 degrees, with a mask;
    //  4 group "Group" with a mask of type false, holding
    //  5 raster "Inside" 64 x 64 at (50, 60);
    //  6 solid fill "Fill" with a mask.
    // Two channels ("Alpha 1" with pixels at (5, 5), "Alpha 2" empty), two
    // paths (two sub-paths and one), two colour samplers and a selection.
    void BuildLayeredDocument();

    // The crop data as the crop and canvas-size actions record it: a record
    // per layer that has pixels or a mask of its own, and every path.
    CropCommandData* RecordCrop(const QTransform& transform, const QSize& size, bool keep, bool smooth) const;

    static KTPath MakePath(int subpaths, double shift);

    KTDocumentInterface* document = nullptr;
    std::unique_ptr<KestUndoStack> stack;
};
