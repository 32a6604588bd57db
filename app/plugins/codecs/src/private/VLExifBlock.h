#pragma once

// The camera data a saved photograph keeps. The document holds its EXIF as
// typed texts (what the reader took from the file); Encode turns the ones that
// describe the picture's making (camera, exposure, lens, dates, author) back
// into an EXIF block for a JPEG file's APP1 segment: "Exif\0\0" and a
// little-endian TIFF structure with IFD0 and the EXIF IFD.
//
// Left out on purpose: what describes the old file rather than the picture
// (sizes, strips, compression, thumbnail, colour space: the writer sets its
// own), the orientation (the reader turned the pixels upright), and blocks the
// texts cannot carry back (maker notes, user comments, OECF and the like).
// A picture without any camera data gets no block: the dates alone may be the
// file's own times, which the reader fills in when the file has none.

#include <QByteArray>
#include <QList>

class VLEXIFElement;

namespace VLExifBlock {

QByteArray Encode(const QList<VLEXIFElement>& elements);

} // namespace VLExifBlock
