#pragma once

// Switches the masks of several layers, each to the other state, under
// undo; undo switches them back. The layers live in the command. A step
// that switched a mask counts as a change of the document (the file keeps
// the switch); one that found no mask counts as none, in both directions.

#include "KestCommand.h"

#include <QVector>

class KTDocumentInterface;

class LayerMaskDisableEnableCommand : public KestCommand
{
public:
    explicit LayerMaskDisableEnableCommand(KTDocumentInterface* document);
    ~LayerMaskDisableEnableCommand() override;

    void addLayerId(unsigned int index);

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    // Switches every listed mask; whether one was switched.
    bool Toggle();

    KTDocumentInterface* m_document;
    QVector<unsigned int> m_layers;
    // The last redo switched a mask.
    bool m_switched = false;
};
