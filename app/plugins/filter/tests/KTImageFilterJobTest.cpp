/*
 * Checks how a filter job counts its units and reacts to being stopped, and how the filter base
 * class keeps track of the jobs it starts. RowCountJob does the work inside the job template, and
 * JobFilter hands such jobs out through StartJob, ReleaseJob and Process.
 */
#include "FilterTestSupport.h"
#include "KTImageFilterJob.h"

namespace {

// A job over the rows of its rectangle that counts the rows it did.
class RowCountJob : public KTFilterJobObject
{
public:
    RowCountJob(VLAdjustmentJob* owner, QRect rect) : KTFilterJobObject(owner), m_rect(rect) {}
    QRect GetRect() const override { return m_rect; }
    bool Run() override
    {
        // One unit per row, whatever the width: a 10 x 6 rectangle runs 6 units.
        return RunUnits(m_rect.height(), [this](int) { ++rows; });
    }
    int rows = 0;

private:
    QRect m_rect;
};

using RowJob = KTImageFilterJob<RowCountJob>;

// A filter with a job for tiled images, for the frame's bookkeeping.
class JobFilter : public KTFilter
{
public:
    JobFilter() : KTFilter(QStringLiteral("Job filter"), QStringLiteral("{job-filter}")) {}
    int GetFlags() const override { return HasDialog | MayBeEffect | ReadsNeighbours; }
    QWidget* CreateWidget(const QString&) override { return nullptr; }
    // The new job passes to the filter base, which destroys it in ReleaseJob.
    VLAdjustmentJob* CreateJob(const QString&, RGBAImage*, const QRect& rect, const QSize&) override
    {
        return new RowJob(rect);
    }
};

using FilterJobTest = FilterFixture;

} // namespace

TEST_F(FilterJobTest, AJobRunsItsUnitsWithProgressAndAnAbortBeforeRunGivesFalse)
{
    RowJob job(QRect(0, 0, 10, 6));
    QSignalSpy range(&job, &VLAdjustmentJob::RangeChanged);
    EXPECT_TRUE(job.Run());
    EXPECT_EQ(job.Object().rows, 6);
    ASSERT_EQ(range.count(), 1);
    EXPECT_EQ(range[0][1].toInt(), 6);
    EXPECT_EQ(job.GetRangeValue(), 6);

    RowJob aborted(QRect(0, 0, 10, 6));
    // A stop requested before Run must persist, so Run gives false without doing a single row.
    aborted.Abort();
    EXPECT_FALSE(aborted.Run());
    EXPECT_EQ(aborted.Object().rows, 0);
    RowJob cancelled(QRect(0, 0, 10, 6));
    cancelled.Cancel();
    EXPECT_FALSE(cancelled.Run());
}

TEST_F(FilterJobTest, StartedJobsGoBackOnceAndProcessRunsItsOwn)
{
    JobFilter filter;
    VLAdjustment::RGBAImage image(16, 16);
    VLAdjustmentJob* job = filter.StartJob(QStringLiteral("s"), &image, QRect(0, 0, 16, 4), QSize());
    ASSERT_NE(job, nullptr);
    // The count is read straight after ReleaseJob, so the job must be destroyed within that call,
    // not later from the event loop.
    QSignalSpy gone(job, &QObject::destroyed);
    EXPECT_TRUE(filter.ReleaseJob(job));
    EXPECT_EQ(gone.count(), 1);
    RowJob foreign(QRect(0, 0, 1, 1));
    EXPECT_FALSE(filter.ReleaseJob(&foreign));
    EXPECT_TRUE(filter.Process(QStringLiteral("s"), &image, QRect(0, 0, 16, 4), QSize()));
    // The QImage form has no job: nothing to do.
    QImage picture(4, 4, QImage::Format_ARGB32);
    EXPECT_EQ(filter.StartJob(QStringLiteral("s"), &picture, QRect(0, 0, 4, 4), QSize()), nullptr);
    EXPECT_TRUE(filter.Process(QStringLiteral("s"), &picture, QRect(0, 0, 4, 4), QSize()));
}

