#pragma once

// Failures of the tile memory, raised by the tile store where they happen.
// Each is a type of its own, so the blending thread of a document reports
// the real cause by its code (1 to 4) and the user reads it, instead of an
// undefined failure. The two misuses are failed assertions of their own type
// (logged as such).

#include <VLDiagnostics.h>

#include <stdexcept>
#include <string>

// The page file behind tile memory could not be made, reserved or mapped
// (a full disk among the causes); the text says which step failed.
class KTTMSwapError : public std::runtime_error
{
public:
    explicit KTTMSwapError(const std::string& what = "tile swap error")
        : std::runtime_error(what)
    {
    }
};

// A null tile was given back.
class KTTMInvalidBlock : public VLAssertError
{
public:
    explicit KTTMInvalidBlock(const std::string& what = "invalid tile block")
        : VLAssertError(what)
    {
    }
};

// A tile was given back while no tile was in use: it is free already.
class KTTMAlreadyFree : public VLAssertError
{
public:
    explicit KTTMAlreadyFree(const std::string& what = "tile block already free")
        : VLAssertError(what)
    {
    }
};

// Tile memory was asked of a store that does not exist.
class KTTMBadInstance : public std::runtime_error
{
public:
    explicit KTTMBadInstance(const std::string& what = "bad tile manager instance")
        : std::runtime_error(what)
    {
    }
};
