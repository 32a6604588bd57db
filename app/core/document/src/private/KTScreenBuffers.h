#pragma once

// Screen-sized pixel buffers that come back when the last image or pixmap
// made over one goes, on whichever thread that happens, so that a steady
// run of frames (scrolls, zooms, edits under the view) keeps drawing into
// the same memory. A fresh multi-megabyte buffer per frame costs a page
// fault for every page written and, when it is freed, an address-cache
// flush on every processor of the process.

#include <QImage>

#include <cstddef>

namespace KTScreenBuffers {

// A width x height image of a 32-bit format over a recycled buffer (its
// pixels are whatever the buffer last held); a null image for an empty or
// impossible size. The buffer goes back to the pool with the image's last
// copy, pixmaps made from it in place included.
QImage Take(int width, int height, QImage::Format format);

// A deep copy of an image, with its device pixel ratio: in a recycled
// buffer where it is a 32-bit image, a plain copy otherwise.
QImage CopyOf(const QImage& image);

// How many buffers wait for reuse (at most four; others are freed).
std::size_t FreeCount();

} // namespace KTScreenBuffers
