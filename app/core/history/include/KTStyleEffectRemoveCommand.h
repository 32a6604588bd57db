#pragma once

// One effect removed from the document's layer style under undo
// (KTStyleEffectRemoveCommandData); the push's first redo removes it. Redo
// removes only a row that holds an effect of the recorded UID, and undo
// puts back only what its redo removed; anything else changes and steps
// nothing.

#include "KestPropertyCommand.h"

class KTStyleEffectRemoveCommand : public KestPropertyCommand
{
public:
    explicit KTStyleEffectRemoveCommand(KTDocumentInterface* document);

protected:
    bool Apply(KestCommandData* data, bool redo) override;

private:
    bool m_removed = false;
};
