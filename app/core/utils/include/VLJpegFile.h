#pragma once

// Two facts of JPEG files that Qt's reader leaves out: whether a file runs
// to its end marker (the reader shows a file cut short as a whole picture
// with a grey rest, and says so only as a warning), and a small picture of a
// file decoded at a reduced scale (the decoder's DCT scaling by 1/2, 1/4 or
// 1/8), so a preview never decodes the whole frame.

#include <QImage>
#include <QSize>
#include <QString>

// Segments are skipped by their lengths; scan data runs to the next marker
// (0xFF 0x00 is a stuffed byte; restart and start markers carry no length).
// What follows the first end marker (a second picture, a clip) is not
// looked at.
bool VLJpegRunsToItsEnd(const QString& path);

// The picture of a JPEG file turned upright and fitted into `box`, decoded at
// the smallest power-of-two fraction of its size that still covers the box.
// False in `handled` for a file that is no JPEG Qt's reader scales, or that
// is too large for a picture even at 1/8 (the caller reads it its own way);
// a damaged JPEG is handled and gives the null picture.
QImage VLReadFittedJpeg(const QString& path, const QSize& box, bool* handled);
