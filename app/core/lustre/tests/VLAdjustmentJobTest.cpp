/*
 * Exercises the job base class through two small subclasses, one with no transformation and one
 * that supplies its own. The first test fetches the transformation through a base reference and
 * runs a row of pixels through it; the second watches which setter calls send signals and reads
 * the job back from inside a slot.
 */
#include "VLAdjustmentJob.h"

#include "BaseTransformation.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class PlainJob : public VLAdjustmentJob
{
public:
    QRect GetRect() const override { return QRect(0, 0, 10, 10); }
    bool Run() override { return true; }
    void Cancel() override { Abort(); }
    void Abort() override {}
};

class InvertJob : public PlainJob
{
public:
    BaseTransformation* GetTransformation() override { return &m_invert; }

private:
    struct Invert : VLRowTransformation<Invert>
    {
        // The XOR flips the low 24 bits and keeps the top byte: 0x80102030 becomes 0x80EFDFCF.
        void Apply(KTRGBA32i& pixel) const { pixel = KTRGBA32i(pixel ^ 0x00FFFFFFu); }
    } m_invert;
};

} // namespace

TEST(VLAdjustmentJob, DerivedJobsHandOutTheirTransformation)
{
    InvertJob job;
    VLAdjustmentJob& base = job;
    ASSERT_NE(base.GetTransformation(), nullptr);
    KTRGBA32i row[2] = { KTRGBA32i(0xFF000000u), KTRGBA32i(0x80102030u) };
    base.GetTransformation()->ProcessRow(row, 2);
    EXPECT_EQ(quint32(row[0]), 0xFFFFFFFFu);
    EXPECT_EQ(quint32(row[1]), 0x80EFDFCFu);
}

TEST(VLAdjustmentJob, SignalsOnlyChangesAndAfterReleasingTheLock)
{
    PlainJob job;
    EXPECT_EQ(job.GetTransformation(), nullptr);
    QSignalSpy range(&job, &VLAdjustmentJob::RangeChanged);
    QSignalSpy progress(&job, &VLAdjustmentJob::ProgressChanged);

    // The value starts at 0, so this changes nothing.
    job.SetProgressValue(0);
    EXPECT_EQ(progress.size(), 0);
    job.SetRange(0, 100);
    job.SetRange(0, 100);
    ASSERT_EQ(range.size(), 1);
    EXPECT_EQ(range.at(0).at(1).toInt(), 100);

    // A receiver reads the value back inside the slot: the lock is free.
    int seen = -1;
    QObject::connect(&job, &VLAdjustmentJob::ProgressChanged, [&job, &seen] {
        seen = job.GetRangeValue() + job.GetMaximumRange() + job.GetMinimumRange();
    });
    job.SetProgressValue(40);
    // The slot ran inside SetProgressValue and summed 40 + 100 + 0; a write lock still held there
    // would have blocked its getters.
    EXPECT_EQ(seen, 140);
    EXPECT_EQ(progress.size(), 1);
}
