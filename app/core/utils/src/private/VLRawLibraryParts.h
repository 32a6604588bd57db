#pragma once

// The information interface of the RAW library: a record per part (0 the
// library itself, 2 and 3 the components of its full build) and the
// decisions taken on it, kept apart from the query so they can be checked
// against any set of parts.

struct VLRawLibraryPart
{
    int type;
    int major;
    int minor;
    int patch;
    const char* name;
};

using VLRawLibraryQuery = const VLRawLibraryPart* (*)(int type);

namespace VLRawLibraryParts {

// The parts of the library in use (null for a part it does not have).
const VLRawLibraryPart* Installed(int type);
// The null-terminated list of extensions the library reads.
const char* const* Formats();

bool IsFull(VLRawLibraryQuery query);
bool IsOlder(VLRawLibraryQuery query, int major, int minor, int patch);

} // namespace VLRawLibraryParts
