#pragma once

// The options a TIFF file is written with, kept by hosts as the byte block of
// Serialize (77 bytes, version 2). Blocks of version 1 are still read; they
// knew no colour space, which becomes RGB.

#include <QByteArray>
#include <QString>

class VLTIFFCompressionSettings
{
public:
    enum Compression
    {
        NoCompression = 0,
        PackBitsCompression = 1,
        LZWCompression = 2,
    };
    enum ColorSpace
    {
        GrayscaleSpace = 0,
        RGBSpace = 1,
        CMYKSpace = 2,
    };

    static const QString m_dataHeader;
    static const QString m_dataHeader1;

    VLTIFFCompressionSettings();

    QByteArray Serialize() const;
    void Restore(const QByteArray& data);
    // "pack bits, RGB 8 bit".
    QString DecodeCompressionSettings() const;

    int m_compression;
    int m_colorSpace;
    bool m_embedICCProfile;

private:
    void SetToDefault();
    QString GetColorSpaceName() const;
    QString GetCompresssionName() const;
};
