#pragma once

// The options a PNG file is written with, kept by hosts as the byte block of
// Serialize (79 bytes, version 2). Blocks of version 1 are still read; their
// colour value is dropped and the colour type becomes RGB with alpha.

#include <QByteArray>
#include <QString>

class VLPNGCompressionSettings
{
public:
    // The program's own colour-type numbers (not the PNG standard's):
    // RGBAColor is written as PNG colour type 6.
    enum ColorType
    {
        GrayscaleColor = 0,
        RGBColor = 2,
        RGBAColor = 3,
    };

    static const QString m_dataHeader;
    static const QString m_dataHeader1;

    VLPNGCompressionSettings();

    QByteArray Serialize() const;
    void Restore(const QByteArray& data);
    // "0, Not interlaced, RGB 8 bit + alpha".
    QString DecodeCompressionSettings() const;

    int m_compression;
    int m_interlace;
    int m_colorType;
    bool m_embedICCProfile;

private:
    void SetToDefault();
    QString GetColorSpaceName() const;
    QString GetInterlaceName() const;
};
