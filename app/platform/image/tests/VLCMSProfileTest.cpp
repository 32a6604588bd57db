/*
 * Loads ICC profiles from the system's colour directory, from bytes and from files, and checks
 * what the profile object reports, keeps and refuses. The good cases compare the stored bytes with
 * the file's own bytes, then send them through copies, buffers and a temporary file. The bad cases
 * take one sound profile, damage a single field of it in each variant, and expect a refusal that
 * leaves the object's earlier content in place. The tests need the named profiles to be installed,
 * and stop at an assertion when one does not load.
 */
#include "VLCMSProfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

const char* kSystemProfiles = "/usr/share/color/icc";

QString SystemProfile(const char* name)
{
    return QStringLiteral("%1/%2").arg(QLatin1String(kSystemProfiles), QLatin1String(name));
}

// A file that cannot be opened gives an empty array instead of an error, so a test that patches
// the bytes has to check the size first.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

TEST(VLCMSProfile, DefaultIsEmptyAndEqualToOtherEmpty)
{
    VLCMSProfile a, b;
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetMemSize(), 0u);
    EXPECT_TRUE(a.ToByteArray().isEmpty());
    EXPECT_TRUE(a.GetInfo().isEmpty());
    EXPECT_EQ(a.GetColorSpace(), quint32(VLCMSProfile::NoColorSpace));
    EXPECT_FALSE(a != b);
    char buffer[4] = {};
    // An empty profile needs 0 bytes, yet saving it into a buffer with room still counts as a
    // failure.
    EXPECT_FALSE(a.Save(buffer, sizeof buffer));
}

TEST(VLCMSProfile, LoadsRealProfilesWithTheirColourSpace)
{
    struct Case
    {
        const char* file;
        quint32 space;
    } cases[] = {
        {"sRGB.icc", VLCMSProfile::RGBColorSpace},
        {"LStar-RGB.icc", VLCMSProfile::RGBColorSpace},
        {"Gray.icc", VLCMSProfile::GrayColorSpace},
        {"ITULab.icc", VLCMSProfile::LabColorSpace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        VLCMSProfile profile;
        QString error;
        ASSERT_TRUE(profile.Load(SystemProfile(c.file), &error)) << error.toStdString();
        EXPECT_FALSE(profile.IsEmpty());
        EXPECT_EQ(profile.GetColorSpace(), c.space);
        EXPECT_FALSE(profile.GetInfo().isEmpty());
        EXPECT_EQ(profile.ToByteArray(), ReadAll(SystemProfile(c.file)));
        // The bytes are kept for the program's life: no room is held for
        // the largest file a profile may be.
        EXPECT_LT(profile.ToByteArray().capacity(), 1 << 20);
    }
}

TEST(VLCMSProfile, CopiesCompareAndBytesRoundTrip)
{
    VLCMSProfile lstar;
    ASSERT_TRUE(lstar.Load(SystemProfile("LStar-RGB.icc")));
    const VLCMSProfile srgb = VLCMSProfile::CreateSRGB();
    ASSERT_FALSE(srgb.IsEmpty());
    EXPECT_EQ(srgb.GetColorSpace(), quint32(VLCMSProfile::RGBColorSpace));

    VLCMSProfile copy = lstar;
    EXPECT_FALSE(copy != lstar);
    EXPECT_TRUE(copy != srgb);
    EXPECT_TRUE(copy != VLCMSProfile());

    const VLCMSProfile back = VLCMSProfile::FromByteArray(lstar.ToByteArray());
    EXPECT_FALSE(back != lstar);
    EXPECT_EQ(back.GetInfo(), lstar.GetInfo());

    QByteArray buffer(int(lstar.GetMemSize()), '\0');
    ASSERT_TRUE(lstar.Save(buffer.data(), lstar.GetMemSize()));
    EXPECT_EQ(buffer, lstar.ToByteArray());
    // The buffer must hold the whole profile: one byte less than GetMemSize() is refused.
    EXPECT_FALSE(lstar.Save(buffer.data(), lstar.GetMemSize() - 1));

    QTemporaryDir dir;
    const QString path = dir.filePath("saved.icc");
    ASSERT_TRUE(lstar.Save(path));
    VLCMSProfile reloaded;
    ASSERT_TRUE(reloaded.Load(path));
    EXPECT_FALSE(reloaded != lstar);
}

TEST(VLCMSProfile, BrokenProfilesAreRefusedAndChangeNothing)
{
    const QByteArray good = ReadAll(SystemProfile("sRGB.icc"));
    // The patches below write at fixed places of the ICC layout: the declared size at byte 0, the
    // signature at 36, the tag count at 128 and the 12-byte tag entries from 132. This check keeps
    // those writes inside the array. Numbers in a profile are big-endian, hence the conversions.
    ASSERT_GT(good.size(), 400);

    QByteArray tagOutside = good;
    // First tag entry's offset pushed past the end of the data.
    qToBigEndian<quint32>(quint32(good.size()), reinterpret_cast<uchar*>(tagOutside.data()) + 132 + 4);
    QByteArray hugeTagCount = good;
    // 0x10000000 entries of 12 bytes would fill 3 GiB, so the count has to be checked against the
    // data before the table is walked.
    qToBigEndian<quint32>(0x10000000u, reinterpret_cast<uchar*>(hugeTagCount.data()) + 128);
    QByteArray noSignature = good;
    noSignature[36] = 'x';
    QByteArray tinyDeclaredSize = good;
    qToBigEndian<quint32>(16u, reinterpret_cast<uchar*>(tinyDeclaredSize.data()));

    struct Case
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray(1000, '\x5a')},
        {"header only", good.left(100)},
        {"truncated half", good.left(good.size() / 2)},
        {"one byte short", good.left(good.size() - 1)},
        {"tag outside", tagOutside},
        {"huge tag count", hugeTagCount},
        {"no signature", noSignature},
        {"tiny declared size", tinyDeclaredSize},
    };

    // The object starts with a valid grey profile because a failed load into an empty one could
    // not show whether the old content survives.
    VLCMSProfile gray;
    ASSERT_TRUE(gray.Load(SystemProfile("Gray.icc")));
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLCMSProfile profile = gray;
        QString error;
        EXPECT_FALSE(profile.Load(c.bytes, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(profile != gray); // the previous profile is kept
        EXPECT_TRUE(VLCMSProfile::FromByteArray(c.bytes).IsEmpty());

        const QString path = dir.filePath(QStringLiteral("%1.icc").arg(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        // The message of the load from bytes is cleared, or it would satisfy the check after the
        // load from the file.
        error.clear();
        EXPECT_FALSE(profile.Load(path, &error));
        EXPECT_FALSE(error.isEmpty());
    }

    QString error;
    // A device without end is not read forever.
    VLCMSProfile endless;
    EXPECT_FALSE(endless.Load(QStringLiteral("/dev/zero"), &error));
    EXPECT_TRUE(endless.IsEmpty());

    VLCMSProfile missing;
    EXPECT_FALSE(missing.Load(dir.filePath("none.icc"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(missing.IsEmpty());
}

// Found by fuzzing: the description's record count of a small profile made
// the colour engine ask for 400 MB before it read a record.
TEST(VLCMSProfile, ATextTagClaimingMoreRecordsThanItHoldsIsRefused)
{
    QByteArray bytes = VLCMSProfile::CreateSRGB().ToByteArray();
    ASSERT_GT(bytes.size(), 132);
    auto* data = reinterpret_cast<uchar*>(bytes.data());
    const quint32 tags = qFromBigEndian<quint32>(data + 128);
    int changed = 0;
    for (quint32 i = 0; i < tags; ++i) {
        // A tag entry is signature, offset and size, four bytes each, so the data's offset is at
        // entry + 4. In a text tag the record count follows the type and four reserved bytes, at
        // offset + 8. 0x02000001 records of 12 bytes come to about 400 MB.
        const uchar* entry = data + 132 + i * 12;
        const quint32 offset = qFromBigEndian<quint32>(entry + 4);
        if (qFromBigEndian<quint32>(data + offset) == 0x6D6C7563) { // 'mluc'
            qToBigEndian<quint32>(0x02000001u, data + offset + 8);
            ++changed;
        }
    }
    // Without a text tag to patch, the bytes would still be a good profile and the refusal below
    // would test nothing.
    ASSERT_GT(changed, 0);
    VLCMSProfile profile;
    QString error;
    EXPECT_FALSE(profile.Load(bytes, &error));
    // The exact message shows that the record check refused the profile and not some other one.
    EXPECT_EQ(error, "A text tag of the colour profile claims more records than it holds.");
    EXPECT_TRUE(profile.IsEmpty());
}

TEST(VLCMSProfile, TrailingBytesAfterTheProfileAreDropped)
{
    const QByteArray good = ReadAll(SystemProfile("sRGB.icc"));
    VLCMSProfile profile;
    // The size declared in the header decides where the profile ends, so the 64 zeros behind it
    // are not part of the stored bytes.
    ASSERT_TRUE(profile.Load(good + QByteArray(64, '\0')));
    EXPECT_EQ(profile.ToByteArray(), good);
}
