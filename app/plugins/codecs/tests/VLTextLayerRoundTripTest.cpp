// Text layers through a velx save and reopen.

#include "VLCodecsTestSupport.h"

#include "VLInternalFormat.h"
#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"

#include <KTImageHelper.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// Draws a text layer from its record as the text tool does after every key.
void DrawAsTheTextTool(KTDocumentInterface* d, uint index)
{
    KTImageHelper helper;
    helper.InitHelper(d, index);
    helper.SetRenderMode(d->GetTextRenderMode(index));
    QTransform applied;
    helper.drawImage(d, index, QTransform(), applied, false, false, false);
}

// Empty when both planes are the same pixel for pixel, else where they part.
std::string PlaneDifference(const VLImageRGBA32* a, const VLImageRGBA32* b)
{
    if (!a || !b)
        return "a plane is missing";
    if (a->Size() != b->Size())
        return "sizes differ";
    int count = 0;
    std::string first;
    for (int y = 0; y < a->Height(); ++y) {
        for (int x = 0; x < a->Width(); ++x) {
            if (quint32(a->GetPixel(x, y)) == quint32(b->GetPixel(x, y)))
                continue;
            if (count++ == 0)
                first = " first at " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ," + first;
}

class VLTextLayerRoundTripTest : public VLCodecsDocumentTest
{
protected:
    void SetUp() override
    {
        VLCodecsDocumentTest::SetUp();
        VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
    }

    KTDocumentInterface* SavedAndRead(KTDocumentInterface* d, const QString& name)
    {
        VLInternalIOWriter writer;
        writer.WriteDocument(d, Path(name), false, nullptr);
        EXPECT_EQ(writer.GetStatus(), 0);
        VLInternalIOReader reader;
        reader.SetWorkingProfile(d->GetICCProfile());
        KTDocumentInterface* read = reader.ReadDocument(Path(name), false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 0);
        return writer.GetStatus() == 0 && reader.GetStatus() == 0 ? read : nullptr;
    }

    QString Path(const QString& name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
};

} // namespace

// text_layers.velx (tests/fixtures/velx) was written by the build before
// text blocks kept their pixels, and is kept as it was written: a photo, a
// bold text with a mask and a turned italic one. Its texts are drawn from
// their records, as they always were; saved again, they keep those pixels.
TEST_F(VLTextLayerRoundTripTest, AFileWrittenBeforeTextsKeptTheirPixelsDrawsThemFromTheirRecords)
{
    VLInternalIOReader reader;
    KTDocumentInterface* read =
        reader.ReadDocument(QDir(QStringLiteral(VL_VELX_FIXTURES)).filePath(QStringLiteral("text_layers.velx")), false,
                            nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetDocumentState(), 0) << "not reported damaged";
    ASSERT_EQ(read->GetLayerCount(), 4u);
    EXPECT_EQ(read->GetLayerName(1), QStringLiteral("Turned"));
    EXPECT_EQ(read->GetLayerName(2), QStringLiteral("Plain"));
    EXPECT_EQ(read->GetLayerType(3), int(KTDocumentInterface::RasterLayer));
    ASSERT_TRUE(read->HasLayerMask(2));
    EXPECT_EQ(read->GetMaskRect(2), QRect(4, 4, 40, 30));

    KTDocumentInterface* again = SavedAndRead(read, QStringLiteral("again.velx"));
    ASSERT_TRUE(again);
    for (uint i : {1u, 2u}) {
        SCOPED_TRACE(qPrintable(read->GetLayerName(i)));
        ASSERT_EQ(read->GetLayerType(int(i)), int(KTDocumentInterface::TextLayer));
        EXPECT_EQ(read->GetLayerText(i), QStringLiteral("Velmora"));
        EXPECT_EQ(again->GetLayerRect(i), read->GetLayerRect(i));
        EXPECT_EQ(PlaneDifference(again->GetLayerImageForRead(i), read->GetLayerImageForRead(i)), "");
        const QRect rect = read->GetLayerRect(i);
        const VLImageRGBA32 opened = *read->GetLayerImageForRead(i);
        DrawAsTheTextTool(read, i);
        EXPECT_EQ(read->GetLayerRect(i), rect);
        EXPECT_EQ(PlaneDifference(read->GetLayerImageForRead(i), &opened), "") << "drawn from the record";
    }
}
