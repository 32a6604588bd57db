// The pattern picker with generated pattern files: selection and offsets,
// the pattern with its offset, files it skips, the images it writes, and
// the application's texture pattern index.

#include "BrushPanelTestSupport.h"

#include "KTColorWidget.h"
#include "PatternSelectWidget.h"

#include <VLTestSupport.h>

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSpinBox>

#include <sys/stat.h>

using namespace VLBrushPanelTest;

namespace {

class PatternSelectWidgetTest : public ::testing::Test
{
protected:
    // The tests address these files by position in the list and turn that position into a picker
    // index with PatternIndex.
    PatternSelectWidgetTest() { m_files = Patterns(); }

    // Sends a press and a move but no release, so what a test sees afterwards is the effect of the
    // move alone.
    static void Drag(QWidget* target, const QPoint& from, const QPoint& to)
    {
        QMouseEvent press(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
    }

    QStringList m_files;
    QTemporaryDir m_folder;
};

TEST_F(PatternSelectWidgetTest, SelectionLoadsThePatternAndBoundsTheOffsets)
{
    PatternSelectWidget picker;
    ASSERT_GE(picker.ItemsCount(), 5u);
    EXPECT_EQ(picker.CurrentIndex(), -1) << "nothing is selected at first";
    EXPECT_TRUE(picker.GetPattern().isNull());
    auto* x = picker.findChild<QSpinBox*>(QStringLiteral("m_pXOffsetSpn"));
    ASSERT_NE(x, nullptr);
    EXPECT_FALSE(x->isEnabled());

    QSignalSpy selected(&picker, &PatternSelectWidget::ItemSelected);
    picker.SelectItem(PatternIndex(1)); // 64 x 48
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), PatternIndex(1));
    EXPECT_TRUE(x->isEnabled());
    // An offset runs from 0 to the width less one, so a width of 64 gives 63.
    EXPECT_EQ(x->maximum(), 63);
    picker.SelectItem(PatternIndex(1));
    picker.SelectItem(-1);
    picker.SelectItem(static_cast<int>(picker.ItemsCount()));
    // All three calls are outside the useful range or change nothing, so the count stays at the
    // one signal from the first selection.
    EXPECT_EQ(selected.count(), 1) << "the current index, -1 and the count select nothing";

    picker.SetPatternOffset(QPoint(40, 7));
    // An offset too large for the new pattern is limited, not wrapped: 40 becomes 31 and not 40 -
    // 32 = 8, while 7 still fits a height of 32.
    picker.SelectItem(PatternIndex(0)); // 32 x 32
    EXPECT_EQ(picker.PatternOffset(), QPoint(31, 7));
    EXPECT_EQ(x->maximum(), 31);

    // A drag 5 pixels left from 2 wraps to 29.
    picker.SetPatternOffset(QPoint(2, 0));
    auto* preview = picker.findChild<KTColorWidget*>(QStringLiteral("m_pPictureLbl"));
    ASSERT_NE(preview, nullptr);
    // Unlike a change of pattern, a drag wraps round: 2 - 5 = -3, and -3 + 32 = 29.
    Drag(preview, QPoint(20, 20), QPoint(15, 20));
    EXPECT_EQ(picker.PatternOffset(), QPoint(29, 0));
}

TEST_F(PatternSelectWidgetTest, PatternWithItsOffsetIsTheFileShiftedCyclically)
{
    PatternSelectWidget picker;
    picker.SelectItem(PatternIndex(3)); // 40 x 24
    // Both sides are converted to one format because QImage's comparison also takes the format
    // into account.
    const QImage file = QImage(m_files.at(3)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(picker.GetPattern().convertToFormat(QImage::Format_ARGB32), file);
    QImage full;
    ASSERT_TRUE(picker.GetItemImage(PatternIndex(3), full));
    EXPECT_EQ(full.convertToFormat(QImage::Format_ARGB32), file);
    EXPECT_FALSE(picker.GetItemImage(-1, full));

    picker.SetPatternOffset(QPoint(5, 3));
    const QImage shifted = picker.GetPattern().convertToFormat(QImage::Format_ARGB32);
    // The points lie on both sides of the seam that the offset puts at (5, 3), plus the far
    // corner.
    for (const QPoint& p : {QPoint(0, 0), QPoint(4, 2), QPoint(5, 3), QPoint(39, 23)}) {
        // Goes back from a shifted pixel to its source. The size is added first because % keeps a
        // negative sign in C++: (0, 0) comes from (35, 21), and (5, 3) from (0, 0).
        const QPoint from((p.x() - 5 + 40) % 40, (p.y() - 3 + 24) % 24);
        EXPECT_EQ(shifted.pixel(p), file.pixel(from)) << p.x() << "," << p.y();
    }
}

TEST_F(PatternSelectWidgetTest, UnreadableLargeAndRepeatedFilesAreSkipped)
{
    PatternSelectWidget picker;
    const unsigned int count = picker.ItemsCount();

    // A PNG cut in half.
    QByteArray png = VLTest::FileBytes(m_files.at(1));
    QFile truncated(QDir(m_folder.path()).filePath(QStringLiteral("truncated.png")));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    // The first half still starts like a PNG, so the file can be told to be bad only by reading
    // on.
    truncated.write(png.left(png.size() / 2));
    truncated.close();
    // A bitmap whose header claims 20000 x 20000 pixels.
    QByteArray bmp(54, '\0');
    // BMP fields are little-endian, so the lowest byte goes first: 20000 is 0x4E20 and is stored
    // as 20 4E 00 00.
    auto put32 = [&bmp](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The fields are the file size, the start of the pixel data, the info header's size, width and
    // height, then one plane and 24 bits per pixel. At that depth the claimed image would need
    // about 1.2 GB.
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 20000);
    put32(22, 20000);
    bmp[26] = 1;
    bmp[28] = 24;
    QFile huge(QDir(m_folder.path()).filePath(QStringLiteral("huge.bmp")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(bmp);
    huge.close();

    // Set up before the AddItem calls, so that their messages are captured.
    VLTest::LogCapture log;
    picker.AddItem(truncated.fileName(), QStringLiteral("truncated"));
    picker.AddItem(huge.fileName(), QStringLiteral("huge"));
    EXPECT_EQ(picker.ItemsCount(), count);
    picker.AddItem(m_files.at(0), QStringLiteral("again"));
    EXPECT_EQ(picker.ItemsCount(), count);
    // The text has to match the logged message exactly, including the two spaces before "already".
    const QString duplicate = QStringLiteral("Error add item, element with file name \"%1\"  already exist.").arg(m_files.at(0));
    EXPECT_EQ(log.Count(duplicate), 1);
    EXPECT_TRUE(log.Has(QStringLiteral("huge.bmp")));
}

TEST_F(PatternSelectWidgetTest, AddedImagesGetFilesOfTheirOwnInAPrivateFolderThatGoesWithThePicker)
{
    QString folder;
    {
        PatternSelectWidget picker;
        const unsigned int count = picker.ItemsCount();
        picker.AddItem(PatternImage(QSize(16, 16), 1), QStringLiteral("one"));
        picker.AddItem(PatternImage(QSize(16, 16), 2), QStringLiteral("two"));
        EXPECT_EQ(picker.ItemsCount(), count + 2) << "two images in one second are two patterns";
        // The path is copied out of the block, so it can still be checked once the picker has been
        // destroyed.
        folder = picker.ImageFolder();
        ASSERT_FALSE(folder.isEmpty());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
        struct stat info;
        // lstat does not follow a symbolic link, so S_ISDIR holds only for a real directory at
        // this path.
        ASSERT_EQ(lstat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask drops the file type bits and leaves the permissions, which must give access to
        // the owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        QImage second;
        // New items go to the end: the old count is the index of the first added image, and count
        // + 1 that of the second.
        ASSERT_TRUE(picker.GetItemImage(static_cast<int>(count) + 1, second));
        EXPECT_EQ(second.convertToFormat(QImage::Format_ARGB32), PatternImage(QSize(16, 16), 2));
    }
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the picker's files go with it";
}

TEST_F(PatternSelectWidgetTest, EveryPickerFollowsTheApplicationsTexturePatternIndex)
{
    PatternSelectWidget first;
    PatternSelectWidget second;
    VLApplication::SetTexturePatternIndex(PatternIndex(0));
    // Selecting here changes only this picker and happens before the spies exist, so the signals
    // counted below come from the application's index alone.
    second.SelectItem(PatternIndex(3));
    QSignalSpy firstSelected(&first, &PatternSelectWidget::ItemSelected);
    QSignalSpy secondSelected(&second, &PatternSelectWidget::ItemSelected);
    VLApplication::SetTexturePatternIndex(PatternIndex(3));
    EXPECT_EQ(first.CurrentIndex(), PatternIndex(3));
    EXPECT_EQ(second.CurrentIndex(), PatternIndex(3));
    EXPECT_EQ(firstSelected.count(), 1);
    EXPECT_EQ(secondSelected.count(), 0) << "3 was its current index already";
}

} // namespace
