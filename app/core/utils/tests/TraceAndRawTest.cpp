/*
 * Checks the per-thread call stack kept by the trace logger and the decisions made about the raw
 * image library. The trace test reads everything through a log capture that is cleared between
 * steps, so each line count covers one step only. The library decisions are first run against
 * scripted parts held in globals, then against the library that is really installed.
 */
#include "TraceLogger.h"
#include "VLCrudolibInfo.h"
#include "VLLogCapture.h"
#include "VLRawLibraryParts.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <thread>

using VLTest::LogCapture;

TEST(TraceLogger, NestedEntriesPerThread)
{
    // Drops entries left by earlier code, since the line counts below assume an empty stack.
    TraceLogger::finalize();
    LogCapture log;
    {
        TraceLogger outer("src/a/Outer.cpp", "Outer", 10);
        {
            TraceLogger inner("Inner.cpp", "Inner", 20);

            // Entries of another thread are neither printed nor removed.
            std::thread other([] {
                TraceLogger foreign("Foreign.cpp", "Foreign", 1);
                TraceLogger::printStack();
            });
            other.join();
            // The other thread printed its own stack into the same log, so that output is dropped
            // before this thread prints.
            log.Clear();

            TraceLogger::printStack();
            // A heading comes first, then the entries from the outermost inward, each with its
            // file name stripped of folders.
            const QStringList lines = log.Lines();
            ASSERT_EQ(lines.size(), 3);
            EXPECT_EQ(lines[0], QString("Call stack:"));
            EXPECT_TRUE(lines[1].startsWith("[Outer.cpp:10] Entering Outer().0X")) << lines[1].toStdString();
            EXPECT_TRUE(lines[2].startsWith("[Inner.cpp:20] Entering Inner().0X")) << lines[2].toStdString();
        }
        // The inner logger has gone out of scope and taken its entry along, which leaves the
        // heading and the outer entry.
        log.Clear();
        TraceLogger::printStack();
        ASSERT_EQ(log.Lines().size(), 2);
        EXPECT_TRUE(log.Lines()[1].contains("Outer()"));

        // After finalize the outer logger finds no entry of its thread.
        TraceLogger::finalize();
        log.Clear();
        TraceLogger::printStack();
        EXPECT_TRUE(log.Lines().isEmpty());
    }
    // The outer destructor has just run. The log was empty before, so its complaint about the
    // missing entry is the only line.
    ASSERT_EQ(log.Lines().size(), 1);
    EXPECT_EQ(log.Lines()[0],
              QString("TraceLogger::~TraceLogger() issue. Proper TraceLogItem is not found. Call the vendor"));
}

namespace {

// The slots are indexed by part type. They are globals because Scripted is passed as a plain
// function pointer and cannot carry state of its own.
VLRawLibraryPart g_parts[4];
bool g_present[4];

// Stands in for the lookup of installed parts: an absent part and a type outside 0 to 3 both give
// null.
const VLRawLibraryPart* Scripted(int type)
{
    return type >= 0 && type < 4 && g_present[type] ? &g_parts[type] : nullptr;
}

// Slot 0 carries the version, while slots 2 and 3 are present only in a full build. The three
// slots are rewritten on each call, which also undoes changes a test made to them.
void SetParts(bool full, int major, int minor, int patch)
{
    g_parts[0] = {0, major, minor, patch, ""};
    g_parts[2] = {2, 0, 0, 0, "LibRAW"};
    g_parts[3] = {3, 0, 0, 0, "POTrace"};
    g_present[0] = true;
    g_present[1] = false;
    g_present[2] = full;
    g_present[3] = full;
}

} // namespace

TEST(VLCrudolibInfo, FullBuildAndVersionDecisions)
{
    SetParts(false, 1, 4, 2);
    EXPECT_FALSE(VLRawLibraryParts::IsFull(&Scripted));
    // 1.4.2 is below 1.4.3, yet the answer is false because the build is not full; the same
    // question is true after the next SetParts.
    EXPECT_FALSE(VLRawLibraryParts::IsOlder(&Scripted, 1, 4, 3));

    SetParts(true, 1, 4, 2);
    EXPECT_TRUE(VLRawLibraryParts::IsFull(&Scripted));
    struct Case
    {
        int major, minor, patch;
        bool older;
    };
    // Minor and patch are compared in that order, so 1.5.0 is newer than 1.4.2 despite its smaller
    // patch. A different major number gives false in either direction, as 2.9.9 and 0.9.9 show.
    for (const Case& c : {Case{1, 4, 3, true}, Case{1, 4, 2, false}, Case{1, 5, 0, true}, Case{2, 9, 9, false},
                          Case{1, 3, 9, false}, Case{0, 9, 9, false}})
        EXPECT_EQ(VLRawLibraryParts::IsOlder(&Scripted, c.major, c.minor, c.patch), c.older)
            << c.major << "." << c.minor << "." << c.patch;

    g_parts[3].name = "POTRACE"; // names compare exactly
    EXPECT_FALSE(VLRawLibraryParts::IsFull(&Scripted));
    g_parts[3].name = "POTrace";
    // The lookup still answers for type 2, but the record now calls itself 3, and that mismatch is
    // enough to refuse.
    g_parts[2].type = 3;
    EXPECT_FALSE(VLRawLibraryParts::IsFull(&Scripted));
}

TEST(VLCrudolibInfo, InstalledLibraryAnswers)
{
    const QStringList formats = VLCrudolibInfo::getFormats();
    EXPECT_TRUE(formats.contains("nef"));
    EXPECT_TRUE(formats.contains("dng"));
    EXPECT_TRUE(formats.contains("cr2"));
    EXPECT_EQ(formats.first(), QString("3fr")); // the list's own order

    EXPECT_TRUE(VLCrudolibInfo::isFullVersion());
    const VLRawLibraryPart* library = VLRawLibraryParts::Installed(0);
    ASSERT_NE(library, nullptr);
    // The questions are built from the installed version, so they hold after an upgrade: true
    // means the installed library is older than the version passed in.
    EXPECT_TRUE(VLCrudolibInfo::isLastFullVersion(library->major, library->minor, library->patch + 1));
    EXPECT_FALSE(VLCrudolibInfo::isLastFullVersion(library->major, library->minor, library->patch));

    EXPECT_EQ(VLCrudolibInfo::crudolibFullName(), QString("crudolib.dll"));
    EXPECT_EQ(VLCrudolibInfo::crudolibVersion(), QString("012"));
    VLCrudolibInfo::setCrudolibFullUrl("https://downloads.example/raw");
    EXPECT_EQ(VLCrudolibInfo::crudolibFullUrl(), QString("https://downloads.example/raw"));
    // The address is kept between calls, so it is emptied again for later tests.
    VLCrudolibInfo::setCrudolibFullUrl(QString());
}
