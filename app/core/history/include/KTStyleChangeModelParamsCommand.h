#pragma once

// An edit of the layer style's effect parameters under undo
// (KTStyleChangeModelParamsCommandData): the data blocks and enabled flags
// of the existing effects change, the rows stay. The style panel records
// every row before the edit and pushes the command delayed while the user
// edits; at the commit the command records every row after it. Redo and
// undo write one side back, row by row; when the number of rows no longer
// matches the record ("Cammand sequence was broken.") the rows keep their
// values and nothing is counted.

#include "KestPropertyCommand.h"

class KTStyleChangeModelParamsCommand : public KestPropertyCommand
{
public:
    explicit KTStyleChangeModelParamsCommand(KTDocumentInterface* document);

protected:
    void Record(KestCommandData* data) override;
    bool Apply(KestCommandData* data, bool redo) override;
};
