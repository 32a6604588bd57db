#pragma once

// The options a JPEG file is written with. Hosts keep them as the byte block
// of Serialize (a stored format: a tagged Qt data stream, 80 bytes) and hand
// that block back to the writer; a block that is empty or carries another
// tag restores the defaults.

#include <QByteArray>
#include <QString>

class VLJPEGCompressionSettings
{
public:
    // m_dctMethod values; NoMethod is what the dialog leaves when none of the
    // three is chosen.
    enum DCTMethod
    {
        IntegerMethod = 0,
        FastIntegerMethod = 1,
        FloatMethod = 2,
        NoMethod = 3,
    };

    static const QString m_dataHeader;

    VLJPEGCompressionSettings();

    QByteArray Serialize() const;
    void Restore(const QByteArray& data);
    // "75%, fastest": quality, ", Progressive" when progressive, the method.
    QString DecodeCompressionSettings() const;

    int m_quality;
    // Carried in the block as 0 and never interpreted.
    int m_reserved;
    int m_dctMethod;
    bool m_progressive;
    bool m_optimizeHuffman;
};
