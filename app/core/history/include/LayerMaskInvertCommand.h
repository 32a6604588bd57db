#pragma once

// Flips the mask type (whether the mask is read inverted) of one or more
// layers under undo; the invert adjustment pushes it in one macro with the
// change of the mask's pixels while a mask is the edit target. Flipping
// twice gives the type back, so undo flips again. The layers live in the
// command; its data (MaskInvertFake) records nothing. A layer listed twice
// is flipped twice; a layer without a mask type is skipped.

#include "KestCommand.h"

#include <QVector>

class KTDocumentInterface;

class LayerMaskInvertCommand : public KestCommand
{
public:
    explicit LayerMaskInvertCommand(KTDocumentInterface* document);
    ~LayerMaskInvertCommand() override;

    void addLayerId(unsigned int index);

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    void Flip(int step);

    KTDocumentInterface* m_document;
    QVector<unsigned int> m_layers;
};
