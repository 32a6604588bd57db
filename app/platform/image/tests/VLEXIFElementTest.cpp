/*
 * Checks that an EXIF element's type number, tag, name and description agree, and that a list of
 * elements survives the trip to raw bytes and back. The raw form is keyed by tag: writing turns a
 * type into its tag, and reading has to turn the tag back into a type, so the lookups of the first
 * test carry the round trip of the second. The last test covers copying and comparing values.
 */
#include "VLEXIFElement.h"

#include <gtest/gtest.h>

TEST(VLEXIFElement, TypesHaveTagsNamesAndDescriptions)
{
    for (int type = VLEXIFElement::FirstType; type <= VLEXIFElement::LastType; ++type) {
        SCOPED_TRACE(type);
        EXPECT_NE(VLEXIFElement::GetTag(type), 0);
        // The way back from tag to type holds only while no two types share a tag.
        EXPECT_EQ(VLEXIFElement::GetTypeForTag(VLEXIFElement::GetTag(type)), type);
        EXPECT_FALSE(VLEXIFElement::GetTypeName(type).isEmpty());
        EXPECT_FALSE(VLEXIFElement::GetDescription(type).isEmpty());
    }
    EXPECT_EQ(VLEXIFElement::GetTag(0), 0);
    EXPECT_EQ(VLEXIFElement::GetTag(81), 0);
    EXPECT_EQ(VLEXIFElement::GetTag(-1), 0);
    EXPECT_TRUE(VLEXIFElement::GetTypeName(81).isEmpty());
    EXPECT_EQ(VLEXIFElement::GetTag(9), 0x010F); // Make
    EXPECT_EQ(VLEXIFElement::GetTag(22), 0x0132); // DateTime
    EXPECT_EQ(VLEXIFElement::GetTag(47), 0x9003); // DateTimeOriginal
}

TEST(VLEXIFElement, ListRoundTripsThroughRawData)
{
    const QList<VLEXIFElement> list = {
        VLEXIFElement(9, QStringLiteral("Maker")),
        VLEXIFElement(22, QStringLiteral("2024:05:01 10:20:30")),
        VLEXIFElement(8, QString()),
        VLEXIFElement(80, QStringLiteral("jpg")),
        VLEXIFElement(62, QString::fromUtf8("\xc3\xa9t\xc3\xa9")),
    };
    const QByteArray raw = VLEXIFElement::ToRawDataList(list);
    // The first record opens with the tag of type 9, 0x010F, low byte first: 0f 01.
    EXPECT_EQ(raw.left(2), QByteArray("\x0f\x01", 2));
    bool ok = false;
    EXPECT_EQ(VLEXIFElement::FromRawDataList(raw, &ok), list);
    EXPECT_TRUE(ok);

    // A cut list keeps the whole records before the cut and says so.
    const QList<VLEXIFElement> cut = VLEXIFElement::FromRawDataList(raw.left(raw.size() - 2), &ok);
    EXPECT_FALSE(ok);
    // The two missing bytes belong to the last of the five records, so the first four come back.
    EXPECT_EQ(cut, list.mid(0, 4));
    // An unknown tag ends the reading.
    EXPECT_TRUE(VLEXIFElement::FromRawDataList(QByteArray("\x01\x00x\0", 4), &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST(VLEXIFElement, CopiesAndComparisons)
{
    VLEXIFElement empty;
    EXPECT_TRUE(empty.IsEmpty());
    VLEXIFElement a(10, QStringLiteral("Model"));
    VLEXIFElement b = a;
    EXPECT_FALSE(a.IsEmpty());
    EXPECT_FALSE(a != b);
    b.SetValue(QStringLiteral("Other"));
    EXPECT_TRUE(a != b);
    EXPECT_EQ(a.GetValue().toString(), QStringLiteral("Model"));
}
