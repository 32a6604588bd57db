#pragma once

// The container of the template files: a big-endian 32-bit length, then
// that many bytes of compact JSON, each combined by exclusive or with one
// scramble byte. The build packs the default templates with these same
// functions (tools/template_pack.cpp), so both sides agree on every byte.

#include <QByteArray>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace VLTemplateFile {

constexpr char kScrambleByte = char(0x5A);
// No template file comes near this; a larger length is damage.
constexpr qint64 kMaximumLength = 16 * 1024 * 1024;

inline QByteArray Scramble(QByteArray bytes)
{
    for (char& byte : bytes)
        byte = char(byte ^ kScrambleByte);
    return bytes;
}

// The whole file for an object.
inline QByteArray Pack(const QJsonObject& object)
{
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QByteArray file(4, '\0');
    qToBigEndian<qint32>(qint32(json.size()), file.data());
    return file + Scramble(json);
}

// The object a whole file holds; false for a file cut short, a length that
// is not positive, larger than the bytes that follow or than the limit, or
// content that is not a JSON object. Nothing is allocated on the length's
// word before it is checked against the bytes there are.
inline bool Unpack(const QByteArray& file, QJsonObject* object)
{
    if (file.size() < 4)
        return false;
    const qint64 length = qFromBigEndian<qint32>(file.constData());
    if (length <= 0 || length > file.size() - 4 || length > kMaximumLength)
        return false;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(Scramble(file.mid(4, int(length))), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return true;
}

// The object of a template file open for reading: the length is checked
// against the file's size before its bytes are read.
inline bool Read(QIODevice& file, QJsonObject* object)
{
    const QByteArray head = file.read(4);
    if (head.size() != 4)
        return false;
    const qint64 length = qFromBigEndian<qint32>(head.constData());
    if (length <= 0 || length > file.size() - 4 || length > kMaximumLength)
        return false;
    return Unpack(head + file.read(length), object);
}

} // namespace VLTemplateFile
