#pragma once

// An ICC colour profile held as its bytes. Values are implicitly shared: a
// copy costs one reference count, so images and documents carry profiles by
// value. A default-constructed profile is empty and means "no profile".

#include <QByteArray>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

class VLCMSProfileData;

class VLCMSProfile
{
public:
    // ICC colour-space signatures as GetColorSpace returns them.
    enum ColorSpace : quint32 {
        NoColorSpace = 0,
        RGBColorSpace = 0x52474220,  // 'RGB '
        CMYKColorSpace = 0x434D594B, // 'CMYK'
        GrayColorSpace = 0x47524159, // 'GRAY'
        LabColorSpace = 0x4C616220,  // 'Lab '
        XYZColorSpace = 0x58595A20,  // 'XYZ '
    };

    VLCMSProfile();
    VLCMSProfile(const VLCMSProfile& other);
    VLCMSProfile(VLCMSProfile&& other) noexcept;
    VLCMSProfile& operator=(const VLCMSProfile& other);
    VLCMSProfile& operator=(VLCMSProfile&& other) noexcept;
    ~VLCMSProfile();

    bool IsEmpty() const;
    void Clear();

    // Loading checks the whole profile (header, tag table, every tag inside
    // the data, and that the colour engine can use it). A profile that fails
    // is refused: the call answers false, writes the reason to *error when
    // given, and leaves this profile as it was.
    bool Load(const QString& fileName, QString* error = nullptr);
    bool Load(const char* fileName, QString* error = nullptr);
    bool Load(const QByteArray& data, QString* error = nullptr);
    bool Load(const void* data, quint32 size, QString* error = nullptr);

    // Writes the profile bytes to a file (whole or not at all) or into a
    // caller's buffer of at least GetMemSize() bytes. An empty profile saves
    // nothing and answers false.
    bool Save(const QString& fileName, QString* error = nullptr) const;
    bool Save(void* buffer, quint32 size) const;

    // Size of the profile bytes; 0 for an empty profile.
    quint32 GetMemSize() const;

    QByteArray ToByteArray() const;
    // A profile from bytes; empty when the bytes are empty or not a usable
    // profile.
    [[nodiscard]] static VLCMSProfile FromByteArray(const QByteArray& data);

    // The profile's description text; empty for an empty profile.
    QString GetInfo() const;
    // The ICC colour-space signature of the profile's data side (see
    // ColorSpace); NoColorSpace for an empty profile.
    quint32 GetColorSpace() const;

    // The sRGB profile made by the colour engine itself.
    static VLCMSProfile CreateSRGB();

    // Two profiles are equal when their bytes are; empty profiles are equal.
    bool operator==(const VLCMSProfile& other) const;
    bool operator!=(const VLCMSProfile& other) const { return !(*this == other); }

private:
    QSharedDataPointer<VLCMSProfileData> d;
};

Q_DECLARE_METATYPE(VLCMSProfile)
