#include "VLRawLibraryParts.h"

#include <libraw/libraw.h>

#include <cstring>

namespace VLRawLibraryParts {

const VLRawLibraryPart* Installed(int type)
{
    // The decoder linked here is always the complete one: there is no
    // lesser build to replace, so both components of the full build are
    // reported.
    // The version of the library actually loaded, not of the headers.
    static const VLRawLibraryPart library = [] {
        const int v = libraw_versionNumber();
        return VLRawLibraryPart{0, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, ""};
    }();
    static const VLRawLibraryPart decoder{2, 0, 0, 0, "LibRAW"};
    static const VLRawLibraryPart tracer{3, 0, 0, 0, "POTrace"};
    switch (type) {
    case 0: return &library;
    case 2: return &decoder;
    case 3: return &tracer;
    default: return nullptr;
    }
}

const char* const* Formats()
{
    // The library keeps no list of its own: these are the RAW extensions it
    // decodes.
    static const char* const formats[] = {
        "3fr", "ari", "arw", "bay", "cap", "cr2", "cr3", "crw", "dcr", "dcs", "dng", "drf", "eip",
        "erf", "fff", "iiq", "k25", "kdc", "mdc", "mef", "mos", "mrw", "nef", "nrw", "orf", "pef",
        "ptx", "pxn", "raf", "raw", "rw2", "rwl", "sr2", "srf", "srw", "sti", "x3f", nullptr};
    return formats;
}

bool IsFull(VLRawLibraryQuery query)
{
    if (!query)
        return false;
    const VLRawLibraryPart* first = query(2);
    const VLRawLibraryPart* second = query(3);
    return first && first->type == 2 && first->name && std::strcmp(first->name, "LibRAW") == 0 && second &&
           second->type == 3 && second->name && std::strcmp(second->name, "POTrace") == 0;
}

bool IsOlder(VLRawLibraryQuery query, int major, int minor, int patch)
{
    if (!IsFull(query))
        return false;
    const VLRawLibraryPart* library = query(0);
    if (!library || library->type != 0 || library->major != major)
        return false;
    return library->minor < minor || (library->minor == minor && library->patch < patch);
}

} // namespace VLRawLibraryParts
