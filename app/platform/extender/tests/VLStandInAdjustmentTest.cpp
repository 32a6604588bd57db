// The stand-in of an adjustment that is not installed: one object per
// identifier, session data kept as given, and a processed copy that holds
// no pixel.

#include "VLStandInAdjustment.h"

#include <gtest/gtest.h>

TEST(VLStandInAdjustmentTest, KeepsEachSessionsDataAndProcessesToNothing)
{
    VLAdjustment* tone = VLStandInAdjustment::For(QStringLiteral("{tone}"));
    ASSERT_TRUE(tone);
    EXPECT_EQ(VLStandInAdjustment::For(QStringLiteral("{tone}")), tone);
    EXPECT_NE(VLStandInAdjustment::For(QStringLiteral("{curves}")), tone);
    EXPECT_EQ(tone->GetID(), QStringLiteral("{tone}"));
    EXPECT_TRUE(tone->GetFlags() & VLAdjustment::MayBeLayer);
    EXPECT_FALSE(tone->GetFlags() & (VLAdjustment::HasDialog | VLAdjustment::MayBeEffect));

    const QString a = tone->CreateSession();
    const QString b = tone->CreateSession();
    ASSERT_NE(a, b);
    // The explicit length of 4 matters: read as a C string, the data would end at its first byte,
    // zero, and the comparison would be between empty arrays.
    const QByteArray stored("\x00\x01\x02\xff", 4);
    EXPECT_TRUE(tone->SetSessionBlob(a, stored));
    EXPECT_EQ(tone->GetSessionBlob(a), stored);
    // An open session without data reads as empty, just as a released one does below; only the
    // result of SetSessionBlob tells them apart.
    EXPECT_TRUE(tone->GetSessionBlob(b).isEmpty());
    EXPECT_TRUE(tone->ReleaseSession(a));
    EXPECT_FALSE(tone->ReleaseSession(a));
    EXPECT_FALSE(tone->SetSessionBlob(a, stored)) << "a released session keeps nothing";
    EXPECT_TRUE(tone->GetSessionBlob(a).isEmpty());

    VLAdjustment::RGBAImage copy(300, 140);
    // Fills the copy first, so that the missing tiles checked below are the work of Process.
    copy.Fill(KTRGBA32i(0xFF102030));
    EXPECT_TRUE(tone->Process(b, &copy, copy.GetImageRect(), copy.Size()));
    EXPECT_EQ(copy.Size(), QSize(300, 140));
    // The first and last pixel, (299, 139) being the size less one each way, and one in the
    // middle.
    for (const QPoint& p : {QPoint(0, 0), QPoint(299, 139), QPoint(150, 70)}) {
        int run = 0;
        EXPECT_EQ(copy.ConstRow(p.x(), p.y(), &run), nullptr) << "no tile at " << p.x() << "," << p.y();
    }
    // The object outlives the test, so its second session is released too.
    EXPECT_TRUE(tone->ReleaseSession(b));
}
