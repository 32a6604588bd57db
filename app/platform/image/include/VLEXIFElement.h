#pragma once

// One EXIF record of an image: a type number and its value. The type numbers
// 1 to 79 follow the EXIF attribute table of the file readers (1 image width,
// 2 image length, ... 79 scene type); 80 holds the file's suffix. Values are
// usually texts. Copies are cheap (the value is implicitly shared), so images
// and documents keep lists of elements by value.

#include <QByteArray>
#include <QMetaType>
#include <QList>
#include <QString>
#include <QVariant>

class VLEXIFElement
{
public:
    enum : int {
        FirstType = 1,
        LastAttributeType = 79,
        FileFormatType = 80,
        LastType = FileFormatType,
    };

    VLEXIFElement() = default;
    VLEXIFElement(int type, const QVariant& value);

    // An element without a known type carries nothing.
    bool IsEmpty() const;

    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    QVariant GetValue() const { return m_value; }
    void SetValue(const QVariant& value) { m_value = value; }

    // The 16-bit tag that stands for the element's type in stored files.
    quint16 GetTag() const { return GetTag(m_type); }
    // The value as stored after its tag: UTF-8 text ending in one zero byte,
    // so a stored list reads back without lengths.
    QByteArray ToRawDataValue() const;

    // Encoded lists: each element as its little-endian tag followed by its
    // raw value. Decoding stops at the first record that is cut short or
    // whose tag is unknown, keeps what came before it and reports false.
    static QByteArray ToRawDataList(const QList<VLEXIFElement>& elements);
    static QList<VLEXIFElement> FromRawDataList(const QByteArray& data, bool* ok = nullptr);

    // Per type: the stored tag (0 for an unknown type), the type for a tag
    // (0 when unknown), the display name and a one-line description (empty
    // for an unknown type).
    static quint16 GetTag(int type);
    static int GetTypeForTag(quint16 tag);
    static QString GetTypeName(int type);
    static QString GetDescription(int type);

    bool operator==(const VLEXIFElement& other) const;
    bool operator!=(const VLEXIFElement& other) const { return !(*this == other); }

private:
    int m_type = 0;
    QVariant m_value;
};

Q_DECLARE_METATYPE(VLEXIFElement)
