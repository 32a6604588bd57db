#pragma once

// The whole layer style replaced under undo (KTStyleChangeModelCommandData):
// name, UID and every effect. The style panel records the style before the
// change, pushes the command delayed and loads the new style into the
// model; at the commit the command records the model's style as the redo
// side. Built with the skip flag true, its first redo only counts the change
// the panel made; later redos and undos replace the model's content with
// one side. Data without a payload changes and steps nothing.

#include "KestPropertyCommand.h"

class KTStyleChangeModelCommand : public KestPropertyCommand
{
public:
    KTStyleChangeModelCommand(KTDocumentInterface* document, bool skipFirstRedo);

    void RedoExecute(KestCommandData* data) override;

protected:
    void Record(KestCommandData* data) override;
    bool Apply(KestCommandData* data, bool redo) override;

private:
    bool m_skip;
};
