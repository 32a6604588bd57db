/*
 * Checks the single shared document factory: the formats it offers, how its instance is made and
 * released, and how its list of created documents follows Create, Copy and Release. The fixture
 * makes the instance before each test and releases it afterwards.
 */
#include "KTDocumentFactory.h"

#include <gtest/gtest.h>

namespace {

class KTDocumentFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override { KTDocumentFactory::InitInstance(); }
    void TearDown() override { KTDocumentFactory::ReleaseInstance(); }
    KTDocumentFactory* Factory() { return KTDocumentFactory::Instance(); }
};

TEST_F(KTDocumentFactoryTest, SupportsTheRGBAFormatOnly)
{
    EXPECT_EQ(Factory()->GetSupportedFormats(), QList<KTDocumentInterface::NativeFormat>{KTDocumentInterface::RGBA32i});
}

TEST_F(KTDocumentFactoryTest, InitTwiceKeepsOneInstanceAndReleaseClearsIt)
{
    KTDocumentFactory* first = Factory();
    KTDocumentFactory::InitInstance();
    EXPECT_EQ(Factory(), first);
    KTDocumentFactory::ReleaseInstance();
    EXPECT_EQ(Factory(), nullptr);
    // A release with no instance left must do nothing, and TearDown makes one more such call after
    // this test.
    KTDocumentFactory::ReleaseInstance();
}

TEST_F(KTDocumentFactoryTest, CreateCopyAndReleaseKeepTheList)
{
    KTDocumentInterface* document = Factory()->Create(KTDocumentInterface::RGBA32i);
    ASSERT_NE(document, nullptr);
    // An unsupported format gives null and must add nothing to the list.
    EXPECT_EQ(Factory()->Create(KTDocumentInterface::NativeFormat(7)), nullptr);
    EXPECT_EQ(Factory()->CreatedDocuments(), QList<KTDocumentInterface*>{document});

    EXPECT_EQ(Factory()->Copy(nullptr), nullptr);
    KTDocumentInterface* copy = Factory()->Copy(document);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, document);
    EXPECT_EQ(Factory()->CreatedDocuments().size(), 2);

    EXPECT_FALSE(Factory()->Release(nullptr));
    EXPECT_TRUE(Factory()->Release(document));
    EXPECT_TRUE(Factory()->Release(copy));
    EXPECT_TRUE(Factory()->CreatedDocuments().isEmpty());
}

} // namespace
