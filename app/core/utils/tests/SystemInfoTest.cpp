/*
 * Checks what the utilities report about the program, the machine and the operating system, along
 * with the optional AVX2 library, the Bernstein helpers and the title bar style sheet. Figures
 * that differ between machines, such as disk space and memory, are tested by the relations that
 * must hold between them, while texts and version decisions are compared with fixed values. The
 * operating system records are built from numbers passed in, so the Windows cases also run on
 * Linux.
 */
#include "AVX2LIB.h"
#include "VLCommonInfo.h"
#include "VLMath.h"
#include "VLOSRecord.h"
#include "VLSpecialStyle.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// The application object defines the themes; the same enumeration here.
enum VLTheme : qint32
{
    Dark = 1,
    Light = 2,
    Medium = 3
};

TEST(VLCommonInfo, VersionAndSizeTexts)
{
    // The version and build are fixed texts, so these expectations have to change together with
    // the ones in the library.
    EXPECT_EQ(VLCommonInfo::getAppInfo().version, QString("3.8.1"));
    EXPECT_EQ(VLCommonInfo::getAppInfo().build, QString("202608041842"));
    EXPECT_EQ(VLCommonInfo::getAppVersionStr(), QString("3.8.1"));
    EXPECT_EQ(VLCommonInfo::getMenuAlignmentObjectName(), QString("QMENUALIGMENT"));

    struct Case
    {
        quint64 bytes;
        const char* text;
    };
    // The value is divided down by 1024 and cut, not rounded: 1536 bytes are 1.5 Kb and print as
    // "1 Kb", and the largest 64-bit number, just short of 16 Eb, prints as "15 Eb".
    for (const Case& c : {Case{0, "0 b"}, Case{1023, "1023 b"}, Case{1024, "1 Kb"}, Case{1536, "1 Kb"},
                          Case{1048576, "1 Mb"}, Case{quint64(5) << 40, "5 Tb"}, Case{~quint64(0), "15 Eb"}})
        EXPECT_EQ(VLCommonInfo::getSizeStr(c.bytes), QString(c.text)) << c.bytes;
}

TEST(VLCommonInfo, ApplicationTypeByExecutableName)
{
    struct Case
    {
        const char* path;
        int type;
    };
    // Only the file name counts, without regard to case and with or without ".exe". Another
    // ending, as in "velmora.sh", makes the name unknown and gives -1.
    for (const Case& c : {Case{"/opt/velmora/bin/velmora.exe", 0}, Case{"/opt/velmora/bin/Velmora", 0},
                          Case{"/usr/bin/VELMORA", 0}, Case{"/x/VelmoraBatchProcessing", 1},
                          Case{"/x/velmorabatchprocessing.EXE", 1}, Case{"/x/velmora.sh", -1},
                          Case{"/x/utils_tests", -1}})
        EXPECT_EQ(VLCommonInfo::ApplicationTypeOf(c.path), c.type) << c.path;
    // The running test program carries neither application name, so both questions below answer
    // false.
    EXPECT_EQ(VLCommonInfo::getApplicationType(), -1);
    EXPECT_FALSE(VLCommonInfo::isBatchApplication());
    EXPECT_FALSE(VLCommonInfo::isVelmoraApplication());
}

TEST(VLCommonInfo, DiskSpaceOfTheFoldersFileSystem)
{
    quint64 available = 0, total = 0, free = 0;
    // The file itself need not exist; its folder decides which file system is asked.
    const QString file = QDir::tempPath() + "/no-such-file-needed.bin";
    ASSERT_TRUE(VLCommonInfo::getDiskSpaceInfo(file, &available, &total, &free));
    EXPECT_GT(total, 0u);
    // Free space may include blocks reserved for the administrator, which an ordinary user cannot
    // get, so available can be smaller than free but not larger.
    EXPECT_LE(available, free);
    EXPECT_LE(free, total);
    EXPECT_EQ(VLCommonInfo::getTotalSpace(file), total);
    // Each output is optional, and null pointers do not make the call fail.
    EXPECT_TRUE(VLCommonInfo::getDiskSpaceInfo(file, nullptr, nullptr, nullptr));

    // A missing folder makes the full query return false. The single-figure calls have no such
    // flag and answer 0, so a 0 from them can also mean failure.
    EXPECT_FALSE(VLCommonInfo::getDiskSpaceInfo("/no/such/folder/file", &available, &total, &free));
    EXPECT_EQ(VLCommonInfo::getAvailableSpace("/no/such/folder/file"), 0u);
    EXPECT_EQ(VLCommonInfo::getFreeSpace("/no/such/folder/file"), 0u);
}

TEST(VLCommonInfo, MemoryAndOperatingSystem)
{
    const VLMemInfo& memory = VLCommonInfo::getMemoryInfo();
    ASSERT_TRUE(memory.valid);
    EXPECT_GT(memory.totalPhysical, 0u);
    EXPECT_LE(memory.availablePhysical, memory.totalPhysical);
    EXPECT_LE(memory.memoryLoad, 100u);

    const VLOSInfo& os = VLCommonInfo::getOSInfo();
    EXPECT_EQ(os.code, 400);
    EXPECT_EQ(os.platform, QString("Linux"));
    // The same address on a second call shows that one record is kept and handed out again.
    EXPECT_EQ(&os, &VLCommonInfo::getOSInfo());
}

// Planes decoded side by side ask for the memory figures at once: each
// thread gets a whole record of its own (the thread sanitizer sees any
// sharing).
TEST(VLCommonInfo, MemoryIsAskedFromSeveralThreadsAtOnce)
{
    constexpr int Threads = 4;
    // One int per thread: distinct elements can be written at the same time without a lock, which
    // would not hold for the packed bits of std::vector<bool>.
    std::vector<int> valid(Threads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([t, &valid] {
            for (int i = 0; i < 20; ++i) {
                const VLMemInfo& memory = VLCommonInfo::getMemoryInfo();
                // A thread scores a point only if the record is consistent as a whole. The counts
                // are compared after the joins, so 20 means that none of its calls saw a broken
                // record.
                if (memory.valid && memory.totalPhysical > 0 && memory.availablePhysical <= memory.totalPhysical)
                    ++valid[size_t(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(valid[size_t(t)], 20) << "thread " << t;
}

TEST(VLOSRecord, WindowsVersionsKeepTheirCodesAndNames)
{
    struct Case
    {
        quint32 major, minor, build;
        bool workstation;
        int code;
        const char* name;
        const char* version;
    };
    // Version, build and the workstation flag together choose the name. 10.0 is Windows 10 at
    // build 19045 but Windows 11 at 22631, and without the flag the build picks the server
    // release. 6.2 and 6.3 share code 104 though their names differ, and 4.0 falls through to code
    // 100 and plain "Windows".
    const Case cases[] = {
        {10, 0, 19045, true, 105, "Windows 10", "10.0.19045"},
        {10, 0, 22631, true, 106, "Windows 11", "10.0.22631"},
        {10, 0, 14393, false, 105, "Windows Server 2016", "10.0.14393"},
        {10, 0, 17763, false, 105, "Windows Server 2019", "10.0.17763"},
        {10, 0, 20348, false, 105, "Windows Server 2022", "10.0.20348"},
        {6, 0, 6002, true, 102, "Windows Vista", "6.0.6002"},
        {6, 1, 7601, false, 103, "Windows Server 2008 R2", "6.1.7601"},
        {6, 2, 9200, true, 104, "Windows 8", "6.2.9200"},
        {6, 3, 9600, true, 104, "Windows 8.1", "6.3.9600"},
        {5, 2, 3790, false, 101, "Windows Server 2003", "5.2.3790"},
        {4, 0, 1381, true, 100, "Windows", "4.0.1381"},
    };
    for (const Case& c : cases) {
        // The top four bits are set on purpose to show that they are stripped from the build
        // number: 0xF0004A65 has to come out as 0x4A65, which is 19045.
        const VLOSInfo info = VLOSRecord::Windows(c.major, c.minor, 0xF0000000u | c.build, c.workstation, QString());
        EXPECT_EQ(info.code, c.code) << c.name;
        EXPECT_EQ(info.productName, QString(c.name));
        EXPECT_EQ(info.version, QString(c.version));
        EXPECT_EQ(info.buildNumber, c.build);
        EXPECT_EQ(info.productKind, c.workstation ? 1 : 2);
        EXPECT_EQ(info.platform, QString("Windows"));
    }
    // A product name passed in replaces the derived one in the description. The low bits again
    // give 19045, and the high bits of this value add "Debug".
    EXPECT_EQ(VLOSRecord::Windows(10, 0, 0xC0004A65u, true, "Windows 10 Pro").description,
              QString("Windows 10 Pro build 19045 Debug"));
    // Without a name the derived "Windows 10" is used, and the space after the build number stays
    // even though nothing follows it.
    EXPECT_EQ(VLOSRecord::Windows(10, 0, 19045, true, QString()).description, QString("Windows 10 build 19045 "));

    // The version keeps the numeric head of the kernel release, so "6.1.0-18-amd64" becomes
    // "6.1.0".
    const VLOSInfo linux = VLOSRecord::Linux("6.1.0-18-amd64", "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(linux.code, 400);
    EXPECT_EQ(linux.version, QString("6.1.0"));
    EXPECT_EQ(linux.productName, QString("Debian GNU/Linux 12 (bookworm)"));
}

TEST(AVX2LIB, LoadedOnlyByAbsolutePathFromTheLibraryFolder)
{
    const QString path = AVX2LIB::LibraryPath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isAbsolute());
    EXPECT_EQ(QFileInfo(path).fileName(), QString("libavx2.so"));
    // The folder that holds the utilities library itself.
    EXPECT_TRUE(QFileInfo(QFileInfo(path).absolutePath() + "/libutils.so").exists()) << path.toStdString();

    // Looking up a function in a null module gives null, so a failed load can be passed on without
    // a check.
    EXPECT_EQ(AVX2LIB::Resolve(nullptr, "AveragePixelsAVX2"), nullptr);
    void* module = AVX2LIB::Instance();
    // The outcome is known only where the library file is missing or the processor lacks AVX2: the
    // load must then give null. Elsewhere the result is not judged.
    if (!QFileInfo::exists(path) || !VLCommonInfo::isAVX2()) {
        EXPECT_EQ(module, nullptr);
    }
    // Called even when nothing was loaded, so it has to cope with that.
    AVX2LIB::FreeInstance();
}

TEST(VLMath, BernsteinAndCombinatorics)
{
    EXPECT_DOUBLE_EQ(VLMath::Factorial(0), 1);
    EXPECT_DOUBLE_EQ(VLMath::Factorial(5), 120);
    // Choosing 3 out of 2 is impossible and counts as 0.
    EXPECT_DOUBLE_EQ(VLMath::Combination(2, 3), 0);
    EXPECT_DOUBLE_EQ(VLMath::Combination(5, 2), 10);
    // 0 to the power 0 has to be 1, or the first Bernstein term would vanish at the start of the
    // curve, where the test below expects 1.
    EXPECT_DOUBLE_EQ(VLMath::Pow(0, 0), 1);
    EXPECT_DOUBLE_EQ(VLMath::Pow(0, 3), 0);
    EXPECT_DOUBLE_EQ(VLMath::Pow(1.5, 2), 2.25);
    EXPECT_DOUBLE_EQ(VLMath::PowSquared(-7), 49);
    EXPECT_DOUBLE_EQ(VLMath::Bezier(3, 0, 0.0), 1);
    EXPECT_DOUBLE_EQ(VLMath::Bezier(3, 3, 1.0), 1);
    // Three ways to choose, times 0.5, times 0.5 squared: 3 * 0.5 * 0.25 = 0.375.
    EXPECT_DOUBLE_EQ(VLMath::Bezier(3, 1, 0.5), 0.375);
    EXPECT_DOUBLE_EQ(VLMath::Bezier(3, 1, 1.0), 0);

    // A bilinear patch (degree 1 x 1) is the plain interpolation of its
    // corners.
    const QPointF row0[] = {QPointF(0, 0), QPointF(0, 10)};
    const QPointF row1[] = {QPointF(10, 0), QPointF(10, 10)};
    const QPointF* rows[] = {row0, row1};
    // The first parameter runs across the rows and the second along a row: a quarter of the way
    // from x 0 to 10 is 2.5, and half of y 0 to 10 is 5.
    EXPECT_EQ(VLMath::GetPointByBezier(0.25, 0.5, 1, 1, rows), QPointF(2.5, 5));
    // A negative degree gives the origin, whatever the corners are.
    EXPECT_EQ(VLMath::GetPointByBezier(0.5, 0.5, -1, 1, rows), QPointF(0, 0));
}

TEST(VLSpecialStyle, TitleBarColourFollowsTheTheme)
{
    // A QWidget can only be made while a QApplication exists.
    QWidget widget;
    // The third argument leaves no trace in the style sheet compared below.
    VLSpecialStyle::SetTitleBarStyle(&widget, "KTAboutDialog", "ignored", Light);
    EXPECT_EQ(widget.styleSheet(),
              QString("KTAboutDialog KTTitleBar {min-height: 22px;max-height: 22px;}KTAboutDialog KTTitleBar QLabel "
                      "{background: transparent;color: rgb(6, 6, 6);font-weight: normal;font-size: 12px;}"));
    VLSpecialStyle::SetTitleBarStyle(&widget, "D", "", Dark);
    EXPECT_TRUE(widget.styleSheet().contains("color: rgb(202, 202, 202);"));
    VLSpecialStyle::SetTitleBarStyle(&widget, "D", "", Medium);
    EXPECT_TRUE(widget.styleSheet().contains("color: rgb(202, 202, 202);"));
    // The enumeration has a fixed underlying type, so 7 is a valid value without a name. The
    // colour is then left empty and the rest of the rule stays.
    VLSpecialStyle::SetTitleBarStyle(&widget, "D", "", VLTheme(7));
    EXPECT_TRUE(widget.styleSheet().contains("color: ;"));
}
