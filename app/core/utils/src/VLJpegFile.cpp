/*
 * Reads a JPEG scaled to fit a box, letting the decoder shrink it by a power of two first and
 * smoothing the rest. Before decoding, the file's markers are walked to see that it reaches its
 * end marker, so a file cut short gives a null image.
 */
#include "VLJpegFile.h"

#include <QFile>
#include <QImageReader>

#include <climits>

bool VLJpegRunsToItsEnd(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const uchar* data = size > 0 ? file.map(0, size) : nullptr;
    if (!data)
        return false;
    qint64 at = 2; // past the start marker the reader has seen
    while (at < size) {
        // Bytes outside a segment, such as compressed image data, are stepped over until the next
        // 0xFF.
        if (data[at++] != 0xFF)
            continue;
        while (at < size && data[at] == 0xFF)
            ++at; // fill bytes
        if (at >= size)
            return false;
        const uchar marker = data[at++];
        if (marker == 0xD9)
            return true;
        // These carry no length field; 0xFF 0x00 is a data byte of 0xFF, not a marker.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        if (at + 2 > size)
            return false;
        // The length counts its own two bytes, so this lands just past the segment. Skipping it
        // whole keeps the end marker of an embedded thumbnail from being taken for the file's own.
        at += (qint64(data[at]) << 8) | data[at + 1];
    }
    return false;
}

// When *handled is false the file was not taken on here; true with a null image means it was, and
// failed.
QImage VLReadFittedJpeg(const QString& path, const QSize& box, bool* handled)
{
    *handled = false;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (box.isEmpty() || reader.format() != "jpeg" || !reader.supportsOption(QImageIOHandler::ScaledSize))
        return QImage();
    const QSize stored = reader.size();
    if (stored.isEmpty())
        return QImage();
    // The bit is also part of the 270 degree value, so both quarter turns swap the sides.
    const bool onItsSide = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize shown = onItsSide ? stored.transposed() : stored;
    const QSize fitted = shown.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // A 4000x3000 picture in a 500x500 box fits as 500x375, so the factor reaches 8. It stops
    // before the decoded size would fall below the fitted one.
    int factor = 1;
    while (factor < 8 && shown.width() / (factor * 2) >= fitted.width()
           && shown.height() / (factor * 2) >= fitted.height())
        factor *= 2;
    // The decoder's own size at that fraction (rounded up), so it scales
    // nothing further itself. It scales the frame as stored.
    const QSize decoded((stored.width() + factor - 1) / factor, (stored.height() + factor - 1) / factor);
    if (qint64(decoded.width()) * decoded.height() * 4 > qint64(INT_MAX) / 8)
        return QImage();
    *handled = true;
    if (!VLJpegRunsToItsEnd(path))
        return QImage();
    if (factor > 1)
        reader.setScaledSize(decoded);
    const QImage image = reader.read();
    if (image.isNull())
        return QImage();
    return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
