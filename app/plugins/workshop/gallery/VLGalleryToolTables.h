#pragma once

// Tool tables the workshop gallery windows share.

#include "VLToolTables.h"

#include <vector>

// No general tools: a window that shows basic tools alone.
inline const std::vector<VLGeneralToolRow>& NoGeneralRows()
{
    static const std::vector<VLGeneralToolRow> rows;
    return rows;
}
