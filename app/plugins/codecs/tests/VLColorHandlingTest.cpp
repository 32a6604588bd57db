// The colour profile a document read from velx ends up with: converted to
// the working profile without prompts, by the policies or the questions
// with them; only raster pixels and text colours are converted.

#include "VLCodecsTestSupport.h"

#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"

#include <KTKernelTesting.h>
#include <SolidColorFillLayerData.h>
#include <VLCMSProfile.h>

#include <QBrush>
#include <QFile>
#include <QTemporaryDir>

class VLColorHandlingTest : public VLCodecsPromptedTest
{
protected:
    void SetUp() override
    {
        VLCodecsPromptedTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        if (!m_adobe.Load(QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc")) ||
            !m_gray.Load(QStringLiteral("/usr/share/color/icc/Gray.icc")))
            GTEST_SKIP() << "the free ICC profiles are not installed";
        m_srgb = VLCMSProfile::CreateSRGB();
    }

    // A raster layer with a mask, a text layer and a fill layer, in a file
    // that carries the given profile.
    QString Write(const VLCMSProfile& profile, const QString& name)
    {
        KTDocumentInterface* d = NewDocument(QSize(16, 16));
        d->SetICCProfile(profile);
        EXPECT_TRUE(d->InsertLayerWithImage("Raster", Filled(16, 16, Pixel), QPoint(), 0, 1.0, 1));
        EXPECT_TRUE(d->CreateLayerMask(1, Filled(16, 16, Pixel), false));
        EXPECT_TRUE(d->InsertTextLayer("Text", 1));
        d->SetLayerTextBrush(1, QBrush(QColor::fromRgba(Pixel)));
        EXPECT_TRUE(d->InsertFillLayer("Fill", 1, 0, new SolidColorFillLayerData(QColor::fromRgba(Pixel))));
        VLInternalIOWriter writer;
        writer.WriteDocument(d, m_folder.filePath(name), false, nullptr);
        EXPECT_EQ(writer.GetStatus(), 0);
        return m_folder.filePath(name);
    }

    static constexpr quint32 Pixel = 0xFF20A040;

    QTemporaryDir m_folder;
    VLCMSProfile m_srgb;
    VLCMSProfile m_adobe;
    VLCMSProfile m_gray;
};

TEST_F(VLColorHandlingTest, WithoutPromptsTheWorkingProfileIsTakenAndRasterPixelsConverted)
{
    VLInternalIOReader reader;
    reader.SetWorkingProfile(m_srgb);
    KTDocumentInterface* d = reader.ReadDocument(Write(m_adobe, "adobe.velx"), false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    EXPECT_TRUE(d->GetICCProfile() == m_srgb);
    // 1 fill, 2 text, 3 raster.
    EXPECT_NE(quint32(d->GetLayerImageForRead(3)->GetPixel(5, 5)), Pixel) << "raster pixels are converted";
    EXPECT_EQ(quint32(d->GetLayerMaskForRead(3)->GetPixel(5, 5)), Pixel) << "masks are not";
    EXPECT_NE(d->GetLayerTextBrush(2).color().rgba(), Pixel) << "text colours are";
    QColor fill;
    ASSERT_TRUE(d->GetFillColor(1, fill));
    EXPECT_EQ(fill.rgba(), Pixel) << "fill colours are not";
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 0);
}

TEST_F(VLColorHandlingTest, PromptedReadsFollowThePoliciesAndDecliningCancels)
{
    VLInternalIOReader reader;
    reader.SetWorkingProfile(m_srgb);

    // No profile, missing-profile policy 1: the working profile is assigned.
    KTDocumentInterface* none = reader.ReadDocument(Write(VLCMSProfile(), "none.velx"), true, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    EXPECT_TRUE(none->GetICCProfile() == m_srgb);
    EXPECT_EQ(quint32(none->GetLayerImageForRead(3)->GetPixel(5, 5)), Pixel);

    // Another RGB profile, mismatch policy 3: the embedded profile stays.
    KTDocumentInterface* kept = reader.ReadDocument(Write(m_adobe, "adobe.velx"), true, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    EXPECT_TRUE(kept->GetICCProfile() == m_adobe);
    EXPECT_EQ(quint32(kept->GetLayerImageForRead(3)->GetPixel(5, 5)), Pixel);
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 0) << "policies answer without questions";

    // Another colour space, policy 0: the question is asked; declining it
    // makes the whole read a cancelled one.
    KTKernelTesting::AnswerDialog(0);
    KTDocumentInterface* declined = reader.ReadDocument(Write(m_gray, "gray.velx"), true, nullptr);
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 1);
    EXPECT_EQ(reader.GetStatus(), 1);
    KTDocumentFactory::Instance()->Release(declined);
}

// A reader given no working profile (the restore of backups after a crash
// uses one so) has nothing to convert into: the document keeps the profile
// it was saved with, and its pixels stay as they were.
TEST_F(VLColorHandlingTest, WithoutAWorkingProfileTheFilesOwnProfileStays)
{
    for (const VLCMSProfile* profile : {&m_adobe, &m_srgb}) {
        SCOPED_TRACE(profile->GetInfo().toStdString());
        VLInternalIOReader reader;
        KTDocumentInterface* d = reader.ReadDocument(Write(*profile, "own.velx"), false, nullptr);
        ASSERT_EQ(reader.GetStatus(), 0);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->GetICCProfile() == *profile);
        EXPECT_EQ(quint32(d->GetLayerImageForRead(3)->GetPixel(5, 5)), Pixel);
        EXPECT_EQ(d->GetLayerTextBrush(2).color().rgba(), Pixel);
    }
}
