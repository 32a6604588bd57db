// Loading an image into a layer or a mask: the mask conversion of single
// pixels, its signals, a failed read, a cancel during the conversion, and a
// conversion on a pool whose other thread is busy.

#include "KTLoadImageForLayerDialog.h"
#include "KTLoadImageForMaskDialog.h"

#include <VLImageFileReader.h>
#include <VLParallel.h>

#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtConcurrentRun>

#include <VLTestSupport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

// A reader that hands out a given image with a given status.
class FakeReader : public VLImageFileReader
{
public:
    VLImageRGBA32 image;
    // Independent of the image: a test can report a broken read and still hand out pixels, which
    // shows whether the dialog touched them.
    int status = StatusOk;
    // Atomic, so that a read on one thread can be counted while the test looks at it from another.
    std::atomic<int> reads{0};

    QString GetUID() const override { return QStringLiteral("{00000000-0000-0000-0000-0000000000F1}"); }
    QString GetName() const override { return QStringLiteral("Fake"); }
    QStringList GetExtensions() const override { return {QStringLiteral("fake")}; }
    void Cancel() override {}
    QSize GetImageSize(const QString&) override { return image.Size(); }
    QImage ReadPreview(const QString&) override { return QImage(); }
    // Forwards to the other overload, so a read counts once whichever of the two is called.
    VLImageRGBA32 ReadImage(const QString& fileName, const QByteArray&, bool prompt, QWidget* parent) override
    {
        return ReadImage(fileName, prompt, parent);
    }
    // Reports a range of one step and that step, then returns the image whatever the status says.
    VLImageRGBA32 ReadImage(const QString&, bool, QWidget*) override
    {
        reads.fetch_add(1);
        emit ReadProgressRangeChanged(0, 1);
        emit ReadProgressChanged(1);
        return image;
    }
    KTDocumentInterface* ReadDocument(const QString&, bool, QWidget*) override { return nullptr; }
    void ReadInto(const QString&, const QByteArray&, KTDocumentInterface*, bool, QWidget*) override {}
    QByteArray GetOptions() const override { return QByteArray(); }
    int GetStatus() const override { return status; }
    void SetWorkingProfile(const VLCMSProfile&) override {}
};

VLImageRGBA32 Filled(int width, int height, quint32 pixel)
{
    VLImageRGBA32 image(width, height);
    image.Fill(pixel);
    return image;
}

} // namespace

TEST(KTLoadImageDialogTest, TheMaskIsBlackWithTheLightnessAsOpacity)
{
    // The opacity is the mean of the largest and the smallest colour channel. For 0x00204060 these
    // are 0x60 and 0x20, so (96 + 32) / 2 = 64, which is 0x40 in the alpha byte over black.
    const std::pair<quint32, quint32> cases[] = {
        {0xFFFF8000u, 0x7F000000u}, // (255 + 0) / 2, rounded down
        {0xFFFFFFFFu, 0xFF000000u},
        {0xFF000000u, 0x00000000u},
        {0x00204060u, 0x40000000u}, // alpha plays no part
    };
    for (const auto& c : cases)
        EXPECT_EQ(KTLoadImageForMaskDialog::CreateMask::Convert(c.first), c.second) << std::hex << c.first;

    FakeReader reader;
    reader.image = Filled(300, 140, 0xFFFF8000u);
    KTLoadImageForMaskDialog dialog(&reader, QStringLiteral("picture.fake"), true);
    EXPECT_EQ(dialog.Execute(), 1);
    // The image is read only after this wait, here and in the other tests.
    dialog.WaitForFinished();
    const VLImageRGBA32& mask = dialog.GetImage();
    EXPECT_EQ(mask.GetPixel(0, 0), 0x7F000000u);
    // The last pixel of the last row, to show that the conversion covers the whole image and not
    // just its start.
    EXPECT_EQ(mask.GetPixel(299, 139), 0x7F000000u);
}

TEST(KTLoadImageDialogTest, ALayerReadKeepsThePictureAsRead)
{
    FakeReader reader;
    // Three different channel values, so that a swap or a conversion would show: as a mask this
    // pixel would become 0x34000000.
    reader.image = Filled(20, 10, 0xFF123456u);
    KTLoadImageForLayerDialog dialog(&reader, QStringLiteral("picture.fake"));
    EXPECT_EQ(dialog.Execute(), 1);
    dialog.WaitForFinished();
    EXPECT_EQ(reader.reads.load(), 1);
    EXPECT_EQ(dialog.GetImage().GetPixel(19, 9), 0xFF123456u);
}

TEST(KTLoadImageDialogTest, AOneRowImageReportsItsRangeAndOneStep)
{
    FakeReader reader;
    reader.image = Filled(50, 1, 0xFFFFFFFFu);
    KTLoadImageForMaskDialog dialog(&reader, QStringLiteral("row.fake"), false);
    // The spies must be in place before Execute, or the first signals would be missed.
    QSignalSpy ranges(&dialog, &KTLoadImageForMaskDialog::ConversionProgressRange);
    QSignalSpy positions(&dialog, &KTLoadImageForMaskDialog::ConversionPosition);
    QSignalSpy labels(&dialog, &KTLoadImageForMaskDialog::ConversionLabel);
    EXPECT_EQ(dialog.Execute(), 1);
    dialog.WaitForFinished();
    ASSERT_EQ(ranges.count(), 1);
    EXPECT_EQ(ranges[0][0].toInt(), 0);
    EXPECT_EQ(ranges[0][1].toInt(), 1);
    // Position 0 announces the start and position 1 the single finished row, which is also the end
    // of the range.
    ASSERT_EQ(positions.count(), 2);
    EXPECT_EQ(positions[0][0].toInt(), 0);
    EXPECT_EQ(positions[1][0].toInt(), 1);
    EXPECT_EQ(labels.count(), 1);
}

TEST(KTLoadImageDialogTest, AFailedReadIsLeftAsReadWithoutConversionSignals)
{
    FakeReader reader;
    reader.image = Filled(8, 8, 0xFFFFFFFFu);
    reader.status = VLImageFileReader::StatusBroken;
    KTLoadImageForMaskDialog dialog(&reader, QStringLiteral("broken.fake"), false);
    QSignalSpy ranges(&dialog, &KTLoadImageForMaskDialog::ConversionProgressRange);
    QSignalSpy positions(&dialog, &KTLoadImageForMaskDialog::ConversionPosition);
    // A failed read still ends with 1; the caller cannot tell it from a good one by this value.
    EXPECT_EQ(dialog.Execute(), 1);
    dialog.WaitForFinished();
    EXPECT_EQ(ranges.count() + positions.count(), 0);
    // Still white: a conversion would have turned this pixel into 0xFF000000.
    EXPECT_EQ(dialog.GetImage().GetPixel(0, 0), 0xFFFFFFFFu);
}

// After the first converted row every row task stops until the cancel
// button was pressed on the GUI thread; no row starts after that.
TEST(KTLoadImageDialogTest, CancellingDuringTheConversionLeavesLaterRowsUnconverted)
{
    FakeReader reader;
    const int rows = 200;
    reader.image = Filled(16, rows, 0xFFFFFFFFu);
    KTLoadImageForMaskDialog dialog(&reader, QStringLiteral("large.fake"), false);
    // Converting threads wait here until the click is done, which keeps them from finishing the
    // image before the cancel arrives.
    QSemaphore cancelled;
    std::atomic<bool> asked{false};
    // The direct connection runs the handler on the thread that emits. Waiting in it therefore
    // stops the converting thread and leaves the GUI thread free to handle the click.
    QObject::connect(
        &dialog, &KTLoadImageForMaskDialog::ConversionPosition, &dialog,
        [&](int position) {
            // Position 0 comes before a row is converted, so it must pass without waiting.
            if (position < 1)
                return;
            // Several threads may arrive at once; exchange returns the old value, so only the
            // first of them queues the click.
            if (!asked.exchange(true)) {
                // Queued to the thread of the dialog, because a widget must not be clicked from a
                // worker thread.
                QMetaObject::invokeMethod(
                    &dialog,
                    [&] {
                        dialog.findChild<QPushButton*>(QStringLiteral("m_pCancel"))->click();
                        // One permit for each row is enough for every thread that may wait, since
                        // a row asks for one at most. Fewer could leave a thread blocked and the
                        // wait below without an end.
                        cancelled.release(rows);
                    },
                    Qt::QueuedConnection);
            }
            cancelled.acquire();
        },
        Qt::DirectConnection);
    EXPECT_NE(dialog.Execute(), 1);
    reader.Cancel();
    // Rows already under way may still be writing, and their handler uses the local semaphore, so
    // they must end before the pixels are counted.
    dialog.WaitForFinished();
    const VLImageRGBA32& image = dialog.GetImage();
    int converted = 0;
    // A converted white row is black at full opacity, 0xFF000000, while an untouched one is still
    // 0xFFFFFFFF. Each thread can hold one row at the cancel, so with 8 processors at most 8 rows
    // are converted.
    for (int y = 0; y < rows; ++y)
        converted += image.GetPixel(0, y) == 0xFF000000u ? 1 : 0;
    EXPECT_GE(converted, 1);
    EXPECT_LE(converted, VLProcessorCount());
    EXPECT_EQ(image.GetPixel(15, rows - 1), 0xFFFFFFFFu) << "the last row was never started";
}

TEST(KTLoadImageDialogTest, TheConversionFinishesOnAPoolOfTwoWithOneThreadHeld)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    // Two threads in the pool, of which the holder below takes one, so the conversion has to
    // manage with the other.
    const VLTest::PoolThreads two(2);
    QSemaphore holding;
    QSemaphore hold;
    QFuture<void> holder = QtConcurrent::run(pool, [&] {
        holding.release();
        hold.acquire();
    });
    // Waits until the holder really occupies its thread; otherwise the conversion might still find
    // both of them free.
    holding.acquire();
    FakeReader reader;
    // Opaque black has lightness 0 and becomes 0, so the result differs from the input and proves
    // that the last row was converted.
    reader.image = Filled(64, 300, 0xFF000000u);
    {
        KTLoadImageForMaskDialog dialog(&reader, QStringLiteral("busy.fake"), false);
        EXPECT_EQ(dialog.Execute(), 1);
        dialog.WaitForFinished();
        EXPECT_EQ(dialog.GetImage().GetPixel(63, 299), 0u);
    }
    // Released only after the dialog is gone, so its destruction too must not depend on the held
    // thread. The holder uses both semaphores by reference and has to finish before they go out of
    // scope.
    hold.release();
    holder.waitForFinished();
}
