// The abstract document manager: one registered manager and area, and the
// memory check against scripted memory figures.

#include "DocumentAreaTestSupport.h"
#include "KTDocumentManager.h"

#include <VLMemInfo.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr quint64 GiB = quint64(1) << 30;

// The figures for the next memory check. They keep their value from one test to the next, so a
// test sets them before it calls CheckAvailableMemory.
VLMemInfo g_memory;

VLMemInfo Scripted()
{
    // A copy is returned at every call, so a change of g_memory takes effect with the next check.
    return g_memory;
}

VLMemInfo Snapshot(bool valid, quint64 total, quint64 available, quint32 load)
{
    VLMemInfo info;
    info.valid = valid;
    info.totalPhysical = total;
    info.availablePhysical = available;
    info.memoryLoad = load;
    return info;
}

class KTDocumentManagerTest : public ::testing::Test
{
protected:
    // The provider is set on the class, not on one manager, so TearDown has to take it out again
    // or the scripted figures would stay in force after the test.
    void SetUp() override { KTDocumentManager::SetMemoryInfoProvider(Scripted); }
    void TearDown() override { KTDocumentManager::SetMemoryInfoProvider(nullptr); }

    // As a member of the fixture the area outlives the managers that the tests create on it.
    MdiArea area{nullptr, MdiArea::Tabbed};
};

TEST_F(KTDocumentManagerTest, OnlyTheFirstManagerIsRegistered)
{
    EXPECT_EQ(KTDocumentManager::Instance(), nullptr);
    auto first = std::make_unique<TestDocumentManager>(&area);
    EXPECT_EQ(KTDocumentManager::Instance(), first.get());
    EXPECT_EQ(KTDocumentManager::GetDocumentArea(), &area);

    MdiArea otherArea(nullptr, MdiArea::Tabbed);
    {
        // The capture starts before the second manager is made, since the error is logged while it
        // is constructed.
        LogCapture log;
        auto second = std::make_unique<TestDocumentManager>(&otherArea);
        EXPECT_EQ(log.Matching(QStringLiteral("ERROR: more than 1 document manager detected.")).size(), 1);
        EXPECT_EQ(KTDocumentManager::Instance(), first.get());
        EXPECT_EQ(KTDocumentManager::GetDocumentArea(), &area) << "the second one's area is not taken";
    }
    EXPECT_EQ(KTDocumentManager::Instance(), first.get()) << "the second one's end clears nothing";
    EXPECT_EQ(KTDocumentManager::GetDocumentArea(), &area);

    LogCapture log;
    first.reset();
    EXPECT_EQ(KTDocumentManager::Instance(), nullptr);
    EXPECT_EQ(KTDocumentManager::GetDocumentArea(), nullptr);
    EXPECT_EQ(log.Matching(QStringLiteral("Destroy")).size(), 2) << "Destroy, then Destroyed";
}

TEST_F(KTDocumentManagerTest, MemoryCheckKeepsUseWithin85Percent)
{
    TestDocumentManager manager(&area);
    struct Case
    {
        const char* what;
        VLMemInfo memory;
        quint64 request;
        bool passes;
        const char* line;
    };
    // The request's share of the total is added to the load: 5 of 16 GiB is 31 %, which with 50
    // makes 81 and passes, while 6 GiB is 37 % and makes 87. At a load of 85 even one byte is
    // refused. 8 GiB at a load of 10 makes 60 and passes although one byte is available. Without a
    // valid snapshot the request passes and a line is logged.
    const Case cases[] = {
        {"5 GiB of 16 at 50 % (31 %)", Snapshot(true, 16 * GiB, 8 * GiB, 50), 5 * GiB, true, nullptr},
        {"6 GiB of 16 at 50 % (37 %)", Snapshot(true, 16 * GiB, 8 * GiB, 50), 6 * GiB, false,
         "Not enough memory to allocate image data."},
        {"one byte at 85 %", Snapshot(true, 16 * GiB, 2 * GiB, 85), 1, false,
         "Not enough memory to allocate image data."},
        {"more than the machine has", Snapshot(true, 4 * GiB, 4 * GiB, 0), 4 * GiB + 1, false,
         "Not enough memory to allocate image data."},
        {"the available memory is not compared", Snapshot(true, 16 * GiB, 1, 10), 8 * GiB, true, nullptr},
        {"no snapshot", Snapshot(false, 0, 0, 0), 100 * GiB, true, "Unable to check memory size."},
    };
    for (const Case& c : cases) {
        g_memory = c.memory;
        // A new capture for each case, so the lines counted belong to one check.
        LogCapture log;
        EXPECT_EQ(manager.CheckAvailableMemory(c.request), c.passes) << c.what;
        if (c.line)
            EXPECT_EQ(log.Matching(QString::fromLatin1(c.line)).size(), 1) << c.what;
        else
            EXPECT_EQ(log.Lines().size(), 1) << c.what << ": only the request line";
    }
}

TEST_F(KTDocumentManagerTest, TheFirstLineGivesTheRequestInMiB)
{
    TestDocumentManager manager(&area);
    // The log gives whole MiB: 5 GiB is 5120, and the 5 bytes above 8 GiB do not show in the 8192.
    g_memory = Snapshot(true, 16 * GiB, 8 * GiB + 5, 50);
    LogCapture log;
    manager.CheckAvailableMemory(5 * GiB);
    ASSERT_FALSE(log.Lines().isEmpty());
    EXPECT_TRUE(log.Lines().first().endsWith(QStringLiteral("requested size 5120 total 16384 free 8192 percentage 50")))
        << log.Lines().first().toStdString();
}

} // namespace
