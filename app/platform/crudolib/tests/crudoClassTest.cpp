// The RAW layer over the decoder library on DNG files made at test time:
// sizes, rotation, camera data, thumbnail, development with the program's
// parameters, error codes, and progress that can cancel.

#include "VLDngFiles.h"

#include "crudoClass.h"
#include "crudoTesting.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// A test hands its address over as the handler's untyped data pointer, so the object must outlive
// the decoder calls that report progress. The test sets cancel beforehand and reads the other two
// fields afterwards.
struct Cancelling
{
    int calls = 0;
    int stages = 0;
    bool cancel = false;
};

// Stage bits are gathered with OR, so a test can ask later whether a stage was ever reported,
// whatever came after it. A non-zero return asks the decoder to stop.
int Progress(void* data, crudoProgress stage, int, int)
{
    auto* state = static_cast<Cancelling*>(data);
    ++state->calls;
    state->stages |= stage;
    return state->cancel ? 1 : 0;
}

} // namespace

TEST(crudoClass, OpensUnpacksAndDevelopsADng)
{
    QTemporaryDir dir;
    VL_REQUIRE_DNG(dng, dir.filePath(QStringLiteral("a.dng")), 64, 48, QStringList())
    std::unique_ptr<crudoClass> decoder(crudoClass::create());
    EXPECT_EQ(decoder->imgdata.progress_flags, 0);
    const QByteArray path = QFile::encodeName(dng);
    ASSERT_EQ(decoder->openFile(path.constData()), CRUDO_SUCCESS);
    EXPECT_EQ(decoder->imgdata.width, 64);
    EXPECT_EQ(decoder->imgdata.height, 48);
    EXPECT_EQ(decoder->imgdata.flip, 0);
    // Opening fills in sizes and camera data only; the raw pixels count as loaded after unpack.
    EXPECT_FALSE(decoder->imgdata.progress_flags & CRUDO_PROGRESS_LOAD_RAW);
    EXPECT_STREQ(decoder->imgdata.model, "Mosaic 1");
    EXPECT_FLOAT_EQ(decoder->imgdata.shutter, 1.0f / 250);
    EXPECT_FLOAT_EQ(decoder->imgdata.aperture, 5.6f);

    Cancelling progress;
    decoder->setProgressHandler(&Progress, &progress);
    ASSERT_EQ(decoder->unpack(path.constData()), CRUDO_SUCCESS);
    EXPECT_TRUE(decoder->imgdata.progress_flags & CRUDO_PROGRESS_LOAD_RAW);
    EXPECT_TRUE(progress.stages & CRUDO_PROGRESS_LOAD_RAW);
    // As shot: the neutral 0.5, 1, 0.8 as multipliers 2, 1, 1.25.
    EXPECT_NEAR(decoder->imgdata.cam_mul[0] / decoder->imgdata.cam_mul[1], 2.0, 1e-3);
    // Each multiplier is the reciprocal of its neutral value, 1 / 0.8 = 1.25. Dividing by the
    // second multiplier keeps the check independent of their common scale.
    EXPECT_NEAR(decoder->imgdata.cam_mul[2] / decoder->imgdata.cam_mul[1], 1.25, 1e-3);
    EXPECT_EQ(decoder->imgdata.black, 256);

    crudoOParams params;
    // This call fills params with defaults, so the test's own settings must come after it and
    // before setupImageData hands them back.
    decoder->resetImageData(params);
    EXPECT_NEAR(params.gamm[0], 0.45, 1e-6);
    EXPECT_EQ(params.gamm[1], 4.5);
    // Half size halves both sides: 64 x 48 becomes 32 x 24.
    params.half_size = 1;
    params.use_camera_wb = 1;
    decoder->setupImageData(params);
    ASSERT_EQ(decoder->dcrawProcess(), CRUDO_SUCCESS);
    crudoProcessedImage image;
    ASSERT_EQ(decoder->dcrawMakeMemImage(image), CRUDO_SUCCESS);
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 24);
    EXPECT_EQ(image.colors, 3);
    EXPECT_EQ(image.bits, 8);
    // Rows are packed without padding, 2304 bytes in all. The check is fatal because the lambda
    // below indexes the buffer unchecked; its furthest read, at(16, 22, 2), is byte 2162.
    ASSERT_EQ(image.data_size, 32u * 24 * 3);
    // Red grows to the right, blue downwards.
    const auto at = [&](int x, int y, int c) { return int(image.data[(y * 32 + x) * 3 + c]); };
    // Only the order of two distant samples is compared, so the exact output of the development
    // does not matter.
    EXPECT_LT(at(1, 12, 0), at(30, 12, 0));
    EXPECT_LT(at(16, 1, 2), at(16, 22, 2));
    crudoClass::dcrawClearMem(image);
    EXPECT_EQ(image.data, nullptr);

    ASSERT_EQ(decoder->unpackThumb(), CRUDO_SUCCESS);
    EXPECT_EQ(decoder->imgdata.tformat, int(CRUDO_THUMBNAIL_BITMAP));
    EXPECT_EQ(decoder->imgdata.twidth, 16);
    EXPECT_EQ(decoder->imgdata.theight, 12);
    EXPECT_EQ(decoder->imgdata.tlength, 16u * 12 * 3);

    decoder->recycle();
    EXPECT_EQ(decoder->imgdata.progress_flags, 0);
}

TEST(crudoClass, ErrorCodesRotationAndCancelling)
{
    QTemporaryDir dir;
    VL_REQUIRE_DNG(dng, dir.filePath(QStringLiteral("r.dng")), 40, 30, QStringList({"--orientation", "6"}))
    std::unique_ptr<crudoClass> decoder(crudoClass::create());
    EXPECT_EQ(decoder->openFile(QFile::encodeName(dir.filePath(QStringLiteral("missing.dng"))).constData()),
              CRUDO_IO_ERROR);
    QFile text(dir.filePath(QStringLiteral("text.dng")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The file exists and can be read, so the failure must come from its content and not from
    // input/output.
    text.write(QByteArray(4096, 'x'));
    text.close();
    EXPECT_EQ(decoder->openFile(QFile::encodeName(text.fileName()).constData()), CRUDO_FILE_UNSUPPORTED);
    decoder->recycle();

    ASSERT_EQ(decoder->openFile(QFile::encodeName(dng).constData()), CRUDO_SUCCESS);
    EXPECT_EQ(decoder->imgdata.flip, 6);
    ASSERT_EQ(decoder->unpack(nullptr), CRUDO_SUCCESS);
    // The handler is installed after unpack, so that step succeeds and the cancelling falls within
    // dcrawProcess.
    Cancelling progress;
    progress.cancel = true;
    decoder->setProgressHandler(&Progress, &progress);
    EXPECT_EQ(decoder->dcrawProcess(), CRUDO_CANCELLED_BY_CALLBACK);
    EXPECT_GT(progress.calls, 0);
}

TEST(crudoClass, TheSeamStandsADoubleInAndReportsTheBuild)
{
    struct Double : crudoClass
    {
        int openFile(const char*) override { return CRUDO_UNSUFFICIENT_MEMORY; }
    };
    // The unique_ptr deletes what create() returns, so the factory must give a new heap object.
    crudoTesting::SetFactory([]() -> crudoClass* { return new Double; });
    crudoTesting::SetCapabilities({false, true, false});
    std::unique_ptr<crudoClass> decoder(crudoClass::create());
    EXPECT_EQ(decoder->openFile("x"), CRUDO_UNSUFFICIENT_MEMORY);
    EXPECT_FALSE(crudoClass::isExtendedParamsSupported());
    EXPECT_FALSE(crudoClass::isThumbnailSupported());
    // The factory sits behind the static create(), so without the reset later tests would get the
    // double too.
    crudoTesting::Reset();
    EXPECT_TRUE(crudoClass::isExtendedParamsSupported());
    std::unique_ptr<crudoClass> real(crudoClass::create());
    EXPECT_EQ(dynamic_cast<Double*>(real.get()), nullptr);
}
