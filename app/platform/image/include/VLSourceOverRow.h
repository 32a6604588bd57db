#pragma once

// A row of straight-alpha source-over at coverage levels, in integers: for
// every pixel whose coverage c is above 0, row[i] becomes colour[i] laid
// over row[i] at level c x level (0 to 255 x 255): the source alpha
// sa = (colour alpha x k + 32512) / 65025; at 255 or more the colour itself,
// at 0 the row's pixel; otherwise the rest of the under alpha
// (ua x (255 - sa) + 127) / 255, the alpha sa + rest and each colour channel
// (s x sa + u x rest + alpha / 2) / alpha, kept to 255.
//
// VLSourceOverRow runs the vector build this processor has (the one
// VL_SIMD_TARGET names; "plain" the plain loop), the same bits as
// VLSourceOverRowPlain, the plain loop.

#include <QtGlobal>

void VLSourceOverRow(quint32* row, const quint32* colour, const quint8* coverage, int count, int level);
void VLSourceOverRowPlain(quint32* row, const quint32* colour, const quint8* coverage, int count, int level);
