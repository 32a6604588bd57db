#include "VLCMSProfile.h"

#include "VLCMSContext.h"
#include "VLCMSProfile_p.h"
#include "VLColorLog.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

QString ReadDescription(cmsHPROFILE profile)
{
    const cmsUInt32Number length = cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", nullptr, 0);
    if (length == 0)
        return QString();
    std::vector<wchar_t> text(length / sizeof(wchar_t) + 1, L'\0');
    cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", text.data(),
                      static_cast<cmsUInt32Number>(text.size() * sizeof(wchar_t)));
    return QString::fromWCharArray(text.data()).trimmed();
}

// A profile the engine cannot use for any intent in either direction is of
// no use to the program, though its header may read well.
bool IsUsable(cmsHPROFILE profile)
{
    if (cmsGetDeviceClass(profile) == cmsSigLinkClass)
        return false;
    const cmsUInt32Number intents[] = {INTENT_PERCEPTUAL, INTENT_RELATIVE_COLORIMETRIC, INTENT_SATURATION,
                                       INTENT_ABSOLUTE_COLORIMETRIC};
    for (cmsUInt32Number intent : intents) {
        if (cmsIsIntentSupported(profile, intent, LCMS_USED_AS_INPUT)
            || cmsIsIntentSupported(profile, intent, LCMS_USED_AS_OUTPUT))
            return true;
    }
    return false;
}

// The engine reads a profile's tags only when it builds a transform, so a
// profile whose tags hold garbage opens and names its intents, and fails
// only then: every pixel of an image that carries it would be left as it
// was without a word. A transform to or from the engine's own Lab profile
// is built once for a direction and intent the profile claims.
bool Links(cmsContext context, cmsHPROFILE profile)
{
    const cmsUInt32Number format = cmsFormatterForColorspaceOfProfile(profile, 2, FALSE);
    if (format == 0)
        return true; // no pixel form to try; the intents have to do
    cmsHPROFILE lab = cmsCreateLab4ProfileTHR(context, nullptr);
    if (!lab)
        return false;
    const cmsUInt32Number intents[] = {INTENT_PERCEPTUAL, INTENT_RELATIVE_COLORIMETRIC, INTENT_SATURATION,
                                       INTENT_ABSOLUTE_COLORIMETRIC};
    const cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE;
    bool linked = false;
    for (cmsUInt32Number intent : intents) {
        for (const bool input : {true, false}) {
            if (linked || !cmsIsIntentSupported(profile, intent, input ? LCMS_USED_AS_INPUT : LCMS_USED_AS_OUTPUT))
                continue;
            cmsHTRANSFORM transform =
                input ? cmsCreateTransformTHR(context, profile, format, lab, TYPE_Lab_16, intent, flags)
                      : cmsCreateTransformTHR(context, lab, TYPE_Lab_16, profile, format, intent, flags);
            if (transform) {
                cmsDeleteTransform(transform);
                linked = true;
            }
        }
    }
    cmsCloseProfile(lab);
    return linked;
}

} // namespace

VLCMSProfile::VLCMSProfile() = default;
VLCMSProfile::VLCMSProfile(const VLCMSProfile& other) = default;
VLCMSProfile::VLCMSProfile(VLCMSProfile&& other) noexcept = default;
VLCMSProfile& VLCMSProfile::operator=(const VLCMSProfile& other) = default;
VLCMSProfile& VLCMSProfile::operator=(VLCMSProfile&& other) noexcept = default;
VLCMSProfile::~VLCMSProfile() = default;

bool VLCMSProfile::IsEmpty() const
{
    return !d || d->bytes.isEmpty();
}

void VLCMSProfile::Clear()
{
    d = QSharedDataPointer<VLCMSProfileData>();
}

bool VLCMSProfile::Load(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString text = QStringLiteral("Cannot open the colour profile \"%1\": %2")
                                 .arg(fileName, file.errorString());
        if (error)
            *error = text;
        return false;
    }
    // Profiles are small; anything far larger is not one. Reading stops at
    // the limit, so a device that never ends (a size of 0 says nothing)
    // cannot hold the caller. Read piece by piece: a read of the limit at
    // once sets that much aside, and the profile keeps its bytes (every
    // profile of the program held 64 MB of address space so).
    const qint64 limit = 64 * 1024 * 1024;
    QByteArray bytes;
    while (bytes.size() <= limit) {
        const QByteArray piece = file.read(std::min<qint64>(1 << 20, limit + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    bytes.squeeze();
    if (bytes.size() > limit) {
        if (error)
            *error = QStringLiteral("The file \"%1\" is too large for a colour profile.").arg(fileName);
        return false;
    }
    QString reason;
    if (!Load(bytes, &reason)) {
        if (error)
            *error = QStringLiteral("%1 (%2)").arg(reason, fileName);
        return false;
    }
    return true;
}

bool VLCMSProfile::Load(const char* fileName, QString* error)
{
    return Load(QString::fromLocal8Bit(fileName), error);
}

bool VLCMSProfile::Load(const void* data, quint32 size, QString* error)
{
    if (!data || size == 0)
        return Load(QByteArray(), error);
    return Load(QByteArray(static_cast<const char*>(data), static_cast<int>(size)), error);
}

bool VLCMSProfile::Load(const QByteArray& data, QString* error)
{
    QString reason;
    if (data.isEmpty())
        reason = QStringLiteral("The colour profile is empty.");
    else
        VLCMSContext::CheckStructure(data, &reason);
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    // Bytes past the declared size are not part of the profile.
    const auto* raw = reinterpret_cast<const uchar*>(data.constData());
    const int declared = static_cast<int>((quint32(raw[0]) << 24) | (quint32(raw[1]) << 16)
                                          | (quint32(raw[2]) << 8) | quint32(raw[3]));
    const QByteArray bytes = declared < data.size() ? data.left(declared) : data;

    VLCMSContext context;
    cmsHPROFILE handle = context.Open(bytes);
    if (!handle) {
        if (error)
            *error = context.Error();
        return false;
    }
    bool usable = IsUsable(handle);
    if (usable && context.Error().isEmpty()) {
        usable = Links(context.Get(), handle);
        // What an intent that did not link reported is of no matter once
        // another did.
        if (usable)
            context.SetError(QString());
        else if (context.Error().isEmpty())
            context.SetError(QStringLiteral("The colour profile's tags do not make a colour conversion."));
    }
    const QString info = usable ? ReadDescription(handle) : QString();
    const quint32 space = static_cast<quint32>(cmsGetColorSpace(handle));
    cmsCloseProfile(handle);
    if (!usable || !context.Error().isEmpty()) {
        if (error)
            *error = context.Error().isEmpty() ? QStringLiteral("The colour profile cannot be used for colour conversion.")
                                               : context.Error();
        return false;
    }

    auto* loaded = new VLCMSProfileData;
    loaded->bytes = bytes;
    loaded->info = info;
    loaded->colorSpace = space;
    loaded->hash = qHash(bytes);
    d = loaded;
    return true;
}

bool VLCMSProfile::Save(const QString& fileName, QString* error) const
{
    if (IsEmpty()) {
        if (error)
            *error = QStringLiteral("There is no colour profile to save.");
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(d->bytes) != d->bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write the colour profile \"%1\": %2").arg(fileName, file.errorString());
        VL_COLOR_LOG(QStringLiteral("Cannot write the colour profile \"%1\"").arg(fileName));
        return false;
    }
    return true;
}

bool VLCMSProfile::Save(void* buffer, quint32 size) const
{
    if (IsEmpty() || !buffer || size < GetMemSize())
        return false;
    std::memcpy(buffer, d->bytes.constData(), static_cast<size_t>(d->bytes.size()));
    return true;
}

quint32 VLCMSProfile::GetMemSize() const
{
    return IsEmpty() ? 0 : static_cast<quint32>(d->bytes.size());
}

QByteArray VLCMSProfile::ToByteArray() const
{
    return IsEmpty() ? QByteArray() : d->bytes;
}

VLCMSProfile VLCMSProfile::FromByteArray(const QByteArray& data)
{
    VLCMSProfile profile;
    if (data.isEmpty())
        return profile;
    QString error;
    if (!profile.Load(data, &error))
        VL_COLOR_LOG(QStringLiteral("Colour profile refused: %1").arg(error));
    return profile;
}

QString VLCMSProfile::GetInfo() const
{
    return IsEmpty() ? QString() : d->info;
}

quint32 VLCMSProfile::GetColorSpace() const
{
    return IsEmpty() ? quint32(NoColorSpace) : d->colorSpace;
}

VLCMSProfile VLCMSProfile::CreateSRGB()
{
    VLCMSProfile profile;
    VLCMSContext context;
    cmsHPROFILE handle = cmsCreate_sRGBProfileTHR(context.Get());
    if (!handle)
        return profile;
    cmsUInt32Number size = 0;
    if (cmsSaveProfileToMem(handle, nullptr, &size) && size > 0) {
        QByteArray bytes(static_cast<int>(size), '\0');
        if (cmsSaveProfileToMem(handle, bytes.data(), &size))
            profile.Load(bytes);
    }
    cmsCloseProfile(handle);
    return profile;
}

bool VLCMSProfile::operator==(const VLCMSProfile& other) const
{
    if (IsEmpty() || other.IsEmpty())
        return IsEmpty() == other.IsEmpty();
    if (d == other.d)
        return true;
    return d->hash == other.d->hash && d->bytes == other.d->bytes;
}
