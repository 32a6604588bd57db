// The crash report's name is made inside a signal handler, without the
// library's calendar: its date form must agree with Qt's.
#include "VLShellTestPrinting.h"
#include "VLCrashReport_p.h"

#include <QDateTime>

#include <gtest/gtest.h>

// Checks the crash report's text buffer: its date form against QDateTime for chosen instants and
// offsets, then its adding methods at the buffer's capacity and with numbers from 0 to the largest
// 64-bit value.
TEST(CrashReport, DateFormAgreesWithTheCalendar)
{
    const QList<QDateTime> times = {
        QDateTime(QDate(1970, 1, 1), QTime(0, 0, 0), Qt::UTC),
        QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(2024, 12, 31), QTime(12, 5, 9), Qt::UTC),
        QDateTime(QDate(2100, 3, 1), QTime(1, 2, 3), Qt::UTC),
        QDateTime(QDate(1969, 12, 31), QTime(22, 0, 0), Qt::UTC),
    };
    // Offsets are seconds east of UTC, and a negative one can cross a year: the epoch at -18000
    // reads 31-12-1969_19-00-00.
    for (long offset : {0L, 3600L, -5 * 3600L, 5 * 3600L + 1800L}) {
        for (const QDateTime& time : times) {
            VLCrashReport::Text text;
            VLCrashReport::AddDateForm(text, time.toSecsSinceEpoch(), offset);
            const QString expected =
                time.toOffsetFromUtc(int(offset)).toString(QStringLiteral("dd-MM-yyyy_hh-mm-ss"));
            EXPECT_EQ(QString::fromLatin1(text.CString()), expected) << offset;
        }
    }
}

TEST(CrashReport, TextStopsAtItsCapacity)
{
    VLCrashReport::Text text;
    const std::string long_(5000, 'x');
    text.Add(long_.c_str());
    text.AddDecimal(1234567890123ULL);
    // The last byte stays for the terminating zero, and the number added to the full text leaves
    // no digit behind.
    EXPECT_EQ(text.size, sizeof(text.data) - 1);
    EXPECT_EQ(std::string(text.CString()), std::string(sizeof(text.data) - 1, 'x'));

    VLCrashReport::Text numbers;
    numbers.AddDecimal(0);
    numbers.Add(" ");
    numbers.AddHex(0xdeadbeefULL);
    numbers.Add(" ");
    numbers.AddDecimal(18446744073709551615ULL);
    EXPECT_EQ(std::string(numbers.CString()), "0 0xdeadbeef 18446744073709551615");
}
