#pragma once

// Failures of the tiled images' memory that a blending thread reports by
// their own codes (1 to 4).

#include <stdexcept>

class KTTMSwapError : public std::runtime_error
{
public:
    KTTMSwapError()
        : std::runtime_error("tile swap error")
    {
    }
};

class KTTMInvalidBlock : public std::runtime_error
{
public:
    KTTMInvalidBlock()
        : std::runtime_error("invalid tile block")
    {
    }
};

class KTTMAlreadyFree : public std::runtime_error
{
public:
    KTTMAlreadyFree()
        : std::runtime_error("tile block already free")
    {
    }
};

class KTTMBadInstance : public std::runtime_error
{
public:
    KTTMBadInstance()
        : std::runtime_error("bad tile manager instance")
    {
    }
};
