#pragma once

// A real document with an undo stack, for the tests of commands that change
// documents. The document's composition is stopped: these tests look at
// layers, masks, channels and models, not at the composite.

#include "HistoryTestSupport.h"

class KestDocumentFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the serializer's worker to the end, so every payload of the
    // history has been written out and freed: the next undo or redo reads
    // its data back from the undo file.
    void Flush() { SerializerOf(*stack)->WaitForIdle(); }

    KTDocumentInterface* document = nullptr;
    std::unique_ptr<KestUndoStack> stack;
};
