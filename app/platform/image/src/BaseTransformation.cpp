/*
 * Gives the base class its fallbacks: a row runs through the per-pixel operator one pixel at a
 * time, and the operators change nothing.
 */
#include "BaseTransformation.h"

BaseTransformation::~BaseTransformation() = default;

void BaseTransformation::ProcessRow(KTRGBA32i* pixels, int count) const
{
    for (int i = 0; i < count; ++i)
        (*this)(pixels[i]);
}

void BaseTransformation::operator()(unsigned char*, bool) const {}

void BaseTransformation::operator()(KTRGBA32i&) const {}

void BaseTransformation::operator()(int) {}
