// A brush tool's presets through its file: the default set of a fresh
// folder, new, deleted and imported brushes coming back in a new store,
// damaged files and a folder that cannot be written.

#include "BRUSH_NEW_SET.h"
#include "IBrush.h"
#include "IBrushFactory.h"
#include "IBrushTexture.h"
#include "KTBrushPresetStore.h"
#include "KTDocumentInterface.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "VLApplication.h"
#include "VLBrushImpl.h"
#include "VLBrushPresetFile.h"
#include "VLBrushToolTestSupport.h"
#include "VLDefaultBrushSets.h"
#include "VLDeveloperMode.h"
#include "VLFailingAllocations.h"
#include "VLLogCapture.h"

#include <QApplication>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtNumeric>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace VLBrushToolTest;

namespace {

const QString kFile = QStringLiteral("testtool_brushes.pre");

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An image with a painted square of side at (at, at) on a margin of
// nothing (transparent or white).
QImage Square(int size, int side, int at, bool alpha)
{
    QImage image(size, size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? Qt::transparent : Qt::white);
    QPainter(&image).fillRect(at, at, side, side, Qt::black);
    return image;
}

} // namespace

class BrushPresetStoreTest : public BrushToolTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        previous = VLApplication::GetUserDataFolder();
        VLApplication::SetUserDataFolder(folder.path());
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        BrushToolTest::SetUp();
    }
    void TearDown() override
    {
        BrushToolTest::TearDown();
        VLDeveloperMode::SetOn(false);
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        VLApplication::SetUserDataFolder(previous);
    }
    // The presets a new process reads.
    QList<IBrush*> Reload()
    {
        return reloaded = KTBrushPresetStore(kFile).Load(Factory());
    }
    ~BrushPresetStoreTest() override
    {
        for (IBrush* brush : reloaded)
            Factory()->ReleaseBrush(brush);
    }
    int UserBrushes() const
    {
        int count = 0;
        for (IBrush* brush : tool->GetPresets())
            count += brush->GetDefaultBrushIndex() == -1;
        return count;
    }

    QTemporaryDir folder;
    QString previous;
    QList<IBrush*> reloaded;
};

TEST_F(BrushPresetStoreTest, FreshFolderGivesTheDefaultSetAndNewBrushesComeBack)
{
    const QList<IBrush*> defaults = tool->GetPresets();
    ASSERT_FALSE(defaults.isEmpty());
    for (int i = 0; i < defaults.size(); ++i)
        EXPECT_EQ(defaults[i]->GetDefaultBrushIndex(), i);
    IBrush* model = MakePreset(42, 30, 60);
    model->SetName(QStringLiteral("Mine"));
    tool->OnNewBrush(model);
    Factory()->ReleaseBrush(model);
    ASSERT_EQ(tool->GetPresets().size(), defaults.size() + 1);
    EXPECT_EQ(tool->GetCurrentPreset(), tool->GetPresets().last());
    EXPECT_TRUE(QFile::exists(tool->GetPresetStore()->UserPath()));

    const QList<IBrush*> again = Reload();
    ASSERT_EQ(again.size(), defaults.size() + 1);
    IBrush* mine = again.last();
    EXPECT_EQ(mine->GetName(), QStringLiteral("Mine"));
    EXPECT_EQ(mine->GetSize(), 42);
    EXPECT_DOUBLE_EQ(mine->GetHardness(), 30);
    EXPECT_DOUBLE_EQ(mine->GetSpacing(), 60);
    EXPECT_EQ(mine->GetDefaultBrushIndex(), -1);
}

TEST_F(BrushPresetStoreTest, DeleteAsksAndKeepsBuiltInBrushesOutsideDeveloperMode)
{
    const int count = tool->GetPresets().size();
    tool->OnDeletePreset(); // the current one is built in
    EXPECT_EQ(tool->GetPresets().size(), count);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());

    tool->OnNewBrush(tool->GetCurrentPreset());
    IBrush* made = tool->GetCurrentPreset();
    ASSERT_EQ(UserBrushes(), 1);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    tool->OnDeletePreset();
    EXPECT_EQ(UserBrushes(), 1);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    tool->OnDeletePreset();
    EXPECT_EQ(UserBrushes(), 0);
    EXPECT_FALSE(tool->GetPresets().contains(made));
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(1).text,
              QStringLiteral("Delete the brush \"%1\"?").arg(tool->GetPresets().first()->GetName()));
    EXPECT_NE(tool->GetCurrentPreset(), nullptr);
    EXPECT_EQ(Reload().size(), count);

    VLDeveloperMode::SetOn(true);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    tool->OnDeletePreset();
    EXPECT_EQ(tool->GetPresets().size(), count - 1);
}

TEST_F(BrushPresetStoreTest, DamagedFileIsKeptAsBadAndTheDefaultsAreUsed)
{
    tool->OnNewBrush(tool->GetCurrentPreset());
    const QString path = tool->GetPresetStore()->UserPath();
    QByteArray damaged = Contents(path);
    damaged.truncate(damaged.size() / 2);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    const QList<IBrush*> read = Reload();
    EXPECT_FALSE(read.isEmpty());
    for (IBrush* brush : read)
        EXPECT_NE(brush->GetDefaultBrushIndex(), -1);
    EXPECT_EQ(Contents(path + QStringLiteral(".bad")), damaged);
    EXPECT_FALSE(QFile::exists(path));
}

// The presets file as the program writes it, with entries spoiled by
// spoil (the entry's map and its place).
static QByteArray Spoiled(const QByteArray& written, const std::function<void(QCborMap&, int)>& spoil)
{
    const QCborValue document = QCborValue::fromCbor(written);
    QCborMap head = (document.isTag() ? document.taggedValue() : document).toMap();
    QCborArray brushes = head.value(QStringLiteral("brushes")).toArray();
    for (int i = 0; i < brushes.size(); ++i) {
        QCborMap entry = brushes.at(i).toMap();
        spoil(entry, i);
        brushes[i] = entry;
    }
    head[QStringLiteral("brushes")] = brushes;
    return QCborValue(QCborKnownTags::Signature, head).toCbor();
}

// Entries that do not decode cost the user nothing: the file as it was is
// kept aside before anything writes it again, the others are used, and the
// user is told how many were left out, naming them and saying why.
TEST_F(BrushPresetStoreTest, EntriesThatDoNotDecodeKeepTheFileAsideAndTheRestAreUsed)
{
    tool->OnNewBrush(tool->GetCurrentPreset());
    const QString path = tool->GetPresetStore()->UserPath();
    const QString kept = path + QStringLiteral(".bad");
    const QByteArray written = Contents(path);
    const int count = int(QCborValue::fromCbor(written).taggedValue().toMap().value(QStringLiteral("brushes")).toArray().size());
    ASSERT_GT(count, 3);

    QString firstName;
    const QByteArray twoBroken = Spoiled(written, [&firstName](QCborMap& entry, int i) {
        if (i == 0)
            firstName = entry.value(BRUSH_NEW_SET::NAME).toString();
        if (i == 0)
            entry[QStringLiteral("tip_kind")] = QStringLiteral("no such tip");
        if (i == 0)
            entry.remove(QStringLiteral("tip_image"));
        if (i == 2)
            entry[QStringLiteral("size")] = qQNaN();
    });
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(twoBroken), twoBroken.size());
    }
    VLTest::LogCapture log;
    KTKernelTesting::Reset();
    EXPECT_EQ(Reload().size(), count - 2);
    EXPECT_EQ(Contents(kept), twoBroken) << "kept aside before any save";
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    const QString told = KTKernelTesting::MessageBoxCalls().first().text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("2 brush presets"))) << told.toStdString();
    ASSERT_FALSE(firstName.isEmpty());
    EXPECT_TRUE(told.contains(QStringLiteral("\"%1\": unknown tip kind \"no such tip\"").arg(firstName)))
        << told.toStdString();
    EXPECT_TRUE(log.Has(QStringLiteral("2 of the brush presets")));
    // The next save writes what decoded; the copy stays as it was.
    KTBrushPresetStore(kFile).Save(Factory(), reloaded);
    EXPECT_EQ(Contents(kept), twoBroken);

    // Every entry broken: the file goes aside whole and the tool's own set
    // comes in place of nameless brushes.
    const QByteArray allBroken = Spoiled(written, [](QCborMap& entry, int) { entry[QStringLiteral("size")] = qQNaN(); });
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(allBroken), allBroken.size());
    }
    for (IBrush* brush : reloaded)
        Factory()->ReleaseBrush(brush);
    const QList<IBrush*> defaults = Reload();
    ASSERT_FALSE(defaults.isEmpty());
    for (IBrush* brush : defaults) {
        EXPECT_NE(brush->GetDefaultBrushIndex(), -1);
        EXPECT_FALSE(brush->GetName().isEmpty());
    }
    // The older copy stays; this one goes beside it.
    EXPECT_EQ(Contents(kept), twoBroken);
    EXPECT_EQ(Contents(path + QStringLiteral(".2.bad")), allBroken);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A FIFO in place of the presets file holds no brushes: the tool's own set
// comes at once (opening it for reading would wait for a writer), and the
// FIFO is left where it is.
TEST_F(BrushPresetStoreTest, AFifoAtThePresetPathGivesTheDefaultSet)
{
    const QString path = tool->GetPresetStore()->UserPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    VLTest::LogCapture log;
    const QList<IBrush*> read = Reload();
    EXPECT_FALSE(read.isEmpty());
    for (IBrush* brush : read)
        EXPECT_NE(brush->GetDefaultBrushIndex(), -1);
    EXPECT_TRUE(log.Has(QStringLiteral("it is not a regular file")));
    EXPECT_TRUE(QFileInfo(path).exists());
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bad")));
}

// A user file that cannot be kept aside (every name of a kept copy holds
// another one) is not written with less behind the user's back: the message says it was not
// kept, and only a change the user makes writes the file again.
TEST_F(BrushPresetStoreTest, AFileThatCannotBeKeptAsideIsNotWrittenWithLess)
{
    tool->OnNewBrush(tool->GetCurrentPreset());
    const QByteArray written = Contents(tool->GetPresetStore()->UserPath());
    const int count = tool->GetPresets().size();
    struct Case
    {
        const char* what;
        std::function<void(QCborMap&, int)> spoil;
        int left; // brushes the load gives; 0 for the default set
    };
    const Case cases[] = {
        {"one entry broken", [](QCborMap& entry, int i) { if (i == 1) entry[QStringLiteral("size")] = qQNaN(); }, count - 1},
        {"every entry broken", [](QCborMap& entry, int) { entry[QStringLiteral("size")] = qQNaN(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own: the user hears once of each path.
        QTemporaryDir user;
        VLApplication::SetUserDataFolder(user.path());
        const QString path = tool->GetPresetStore()->UserPath();
        const QString bad = path + QStringLiteral(".bad");
        const QByteArray damaged = Spoiled(written, c.spoil);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        for (int number = 1; number <= 99; ++number) {
            const QString name = number == 1 ? bad : path + QStringLiteral(".%1.bad").arg(number);
            QFile older(name);
            ASSERT_TRUE(older.open(QIODevice::WriteOnly));
            older.write(QByteArray::number(number));
        }
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(damaged), damaged.size());
        }
        KTKernelTesting::Reset();
        tool->LoadPresets();
        if (c.left > 0) {
            EXPECT_EQ(tool->GetPresets().size(), c.left);
        }
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
        const QString told = KTKernelTesting::MessageBoxCalls().first().text;
        EXPECT_FALSE(told.contains(QStringLiteral("is kept as"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("left as it is"))) << told.toStdString();
        // As at exit: the file stays as it was.
        tool->SavePresets();
        EXPECT_EQ(Contents(path), damaged);
        EXPECT_EQ(Contents(bad), "1");
        // The user's own change writes what the tool holds.
        tool->OnNewBrush(tool->GetPresets().first());
        EXPECT_NE(Contents(path), damaged);
        EXPECT_EQ(Reload().size(), tool->GetPresets().size());
        for (IBrush* brush : reloaded)
            Factory()->ReleaseBrush(brush);
        reloaded.clear();
    }
}

// Something that is not a regular file at the presets path is the user's:
// they hear of it once, and nothing is ever written in its place.
TEST_F(BrushPresetStoreTest, NoRegularFileAtThePresetPathIsToldAndLeftAlone)
{
    struct Case
    {
        const char* what;
        std::function<bool(const QByteArray&)> make;
        std::function<bool(const QByteArray&)> stands; // still there as made
    };
    const auto kind = [](const QByteArray& name, mode_t type) {
        struct stat status;
        return ::lstat(name.constData(), &status) == 0 && (status.st_mode & S_IFMT) == type;
    };
    const Case cases[] = {
        {"a folder", [](const QByteArray& name) { return ::mkdir(name.constData(), 0700) == 0; },
         [&](const QByteArray& name) { return kind(name, S_IFDIR); }},
        {"a FIFO", [](const QByteArray& name) { return ::mkfifo(name.constData(), 0600) == 0; },
         [&](const QByteArray& name) { return kind(name, S_IFIFO); }},
        {"a link in a loop", [](const QByteArray& name) { return ::symlink(name.constData(), name.constData()) == 0; },
         [&](const QByteArray& name) { return kind(name, S_IFLNK); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir user;
        VLApplication::SetUserDataFolder(user.path());
        const QString path = tool->GetPresetStore()->UserPath();
        const QByteArray name = QFile::encodeName(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(c.make(name));
        KTKernelTesting::Reset();
        tool->LoadPresets();
        EXPECT_FALSE(tool->GetPresets().isEmpty());
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
        EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().first().text.contains(QStringLiteral("not a regular file")))
            << KTKernelTesting::MessageBoxCalls().first().text.toStdString();
        // At exit, and after the user's own change.
        tool->SavePresets();
        EXPECT_TRUE(c.stands(name));
        const int count = tool->GetPresets().size();
        tool->OnNewBrush(tool->GetPresets().first());
        EXPECT_EQ(tool->GetPresets().size(), count + 1);
        EXPECT_TRUE(c.stands(name));
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".bad")));
    }
}

TEST_F(BrushPresetStoreTest, UnwritableFolderKeepsTheBrushesForTheSession)
{
    // A file where the brushes folder should be: nothing can be written.
    QTemporaryDir blocked;
    QFile block(blocked.filePath(QStringLiteral("brushes")));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    VLApplication::SetUserDataFolder(blocked.path());
    const int count = tool->GetPresets().size();
    tool->OnNewBrush(tool->GetCurrentPreset());
    tool->OnNewBrush(tool->GetCurrentPreset());
    EXPECT_TRUE(tool->GetPresetStore()->IsWriteFailing());
    EXPECT_EQ(tool->GetPresets().size(), count + 2);
    EXPECT_TRUE(QFileInfo(block.fileName()).isFile());
    VLApplication::SetUserDataFolder(folder.path());
    EXPECT_TRUE(tool->SavePresets());
    EXPECT_EQ(Reload().size(), count + 2);
}

TEST_F(BrushPresetStoreTest, FolderThatCannotBeWrittenKeepsTheOldFile)
{
    tool->OnNewBrush(tool->GetCurrentPreset());
    const QString path = tool->GetPresetStore()->UserPath();
    const QByteArray before = Contents(path);
    const QString brushes = QFileInfo(path).absolutePath();
    QFile::setPermissions(brushes, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(brushes).isWritable())
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    tool->OnNewBrush(tool->GetCurrentPreset());
    EXPECT_TRUE(tool->GetPresetStore()->IsWriteFailing());
    EXPECT_EQ(UserBrushes(), 2);
    EXPECT_EQ(Contents(path), before);
    QFile::setPermissions(brushes, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(tool->SavePresets());
    EXPECT_FALSE(tool->GetPresetStore()->IsWriteFailing());
}

TEST_F(BrushPresetStoreTest, ImagesBecomeCroppedTipsAndOtherFilesWarnOnce)
{
    QTemporaryDir images;
    const QString png = images.filePath(QStringLiteral("alpha.png"));
    const QString jpeg = images.filePath(QStringLiteral("opaque.jpg"));
    const QString bmp = images.filePath(QStringLiteral("plain.bmp"));
    const QString text = images.filePath(QStringLiteral("notes.png"));
    ASSERT_TRUE(Square(64, 20, 10, true).save(png));
    ASSERT_TRUE(Square(64, 30, 5, false).save(jpeg, "JPEG", 100));
    ASSERT_TRUE(Square(3000, 2900, 50, false).save(bmp));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no image here");
    }
    const int count = tool->GetPresets().size();
    tool->OnImportFromFiles({png, jpeg, bmp, text});
    ASSERT_EQ(tool->GetPresets().size(), count + 3);
    const QList<IBrush*> presets = tool->GetPresets();
    EXPECT_EQ(presets[count]->GetName(), QStringLiteral("alpha"));
    EXPECT_EQ(presets[count]->GetSize(), 20);
    // JPEG edges blur a little beyond the square.
    EXPECT_NEAR(presets[count + 1]->GetSize(), 30, 2);
    EXPECT_EQ(presets[count + 2]->GetSize(), 2500);
    for (int i = count; i < count + 3; ++i) {
        EXPECT_EQ(presets[i]->GetFolder(), QStringLiteral("Custom Brushes"));
        EXPECT_EQ(presets[i]->GetDefaultBrushIndex(), -1);
    }
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().at(0).text.startsWith(
        QStringLiteral("No brush could be read from \"notes.png\": ")))
        << KTKernelTesting::MessageBoxCalls().at(0).text.toStdString();
    EXPECT_EQ(Reload().size(), count + 3);
}

// The user hears which brush of a file was left out and why, and an image
// too large to decode is refused with its size before it is decoded.
TEST_F(BrushPresetStoreTest, ImportsSayWhichBrushWasLeftOutAndWhy)
{
    QTemporaryDir files;
    // A brush exchange file of version 1: two sampled tips of 2 x 2, the
    // first of 16 bits a sample.
    const auto tip = [](int depth) {
        QByteArray image;
        for (int v : {0, 0, 2, 2})
            image.append(QByteArray(3, '\0')).append(char(v));
        image.append(char(0)).append(char(depth)).append(char(0)).append(QByteArray(4 * (depth / 8), char(200)));
        QByteArray body = QByteArray(4, '\0');
        body.append(QByteArray("\0\x19", 2)).append(char(1)).append(QByteArray(8, '\0')).append(image);
        QByteArray record("\0\x02", 2);
        for (int shift : {24, 16, 8, 0})
            record.append(char(body.size() >> shift));
        return record + body;
    };
    const QString abr = files.filePath(QStringLiteral("set.abr"));
    {
        QFile file(abr);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\0\x01\0\x02", 4) + tip(16) + tip(8));
    }
    const QString wide = files.filePath(QStringLiteral("wide.png"));
    QImage strip(9000, 1, QImage::Format_ARGB32);
    strip.fill(Qt::black);
    ASSERT_TRUE(strip.save(wide));

    const int count = tool->GetPresets().size();
    tool->OnImportFromFiles({abr, wide});
    EXPECT_EQ(tool->GetPresets().size(), count + 1);
    // One message for the import, a line for each.
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    const QStringList lines = KTKernelTesting::MessageBoxCalls().first().text.split("\n\n");
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("No brush could be read from \"wide.png\": the image is 9000 x 1 px")))
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.at(1), QStringLiteral("Not every brush of \"set.abr\" could be read: 1 of the file's brushes could not "
                                          "be read (brush 1: the image has depth 16)."));
}

// Images whose brushes cannot get their memory (as under a limit of the
// address space) are told as such, all in one message that names the first
// few and counts the rest, never as images of nothing; none is added.
TEST_F(BrushPresetStoreTest, ImagesWhoseBrushesCannotGetTheirMemoryAreToldSoInOneMessage)
{
    QTemporaryDir files;
    QStringList images;
    for (int i = 1; i <= 12; ++i) {
        images << files.filePath(QStringLiteral("tip%1.png").arg(i));
        ASSERT_TRUE(Square(600, 500, 50, false).save(images.last()));
    }
    const int count = tool->GetPresets().size();
    {
        // A tip of 500 x 500 levels takes 250 KB.
        VLTest::FailLargeAllocations failing(128 * 1024);
        tool->OnImportFromFiles(images);
        EXPECT_GE(failing.Refused(), 12);
    }
    EXPECT_EQ(tool->GetPresets().size(), count);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().first().text,
              QStringLiteral("No brush could be read from \"tip1.png\", \"tip2.png\", \"tip3.png\", \"tip4.png\", "
                             "\"tip5.png\" and 7 more: there is not enough memory to make a brush of it"));

    // With memory again, the same files are taken.
    KTKernelTesting::Reset();
    tool->OnImportFromFiles(images.mid(0, 2));
    EXPECT_EQ(tool->GetPresets().size(), count + 2);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
}

// What one file may hold is what the tool takes in: imports past the tip
// budget of a presets file are refused by name, so the file the tool writes
// reads back whole at the next start.
TEST_F(BrushPresetStoreTest, ImportsStayWithinWhatTheFileReadsBack)
{
    QTemporaryDir files;
    const QString big = files.filePath(QStringLiteral("big.png"));
    QImage full(2500, 2500, QImage::Format_RGB32);
    full.fill(Qt::black);
    ASSERT_TRUE(full.save(big));
    const int perFile = 2500 * 2500;
    ASSERT_EQ(VLBrushPresetFile::kMaximumTipPixels % perFile, 0);
    const QList<IBrush*> before = tool->GetPresets();
    qint64 held = 0;
    for (const IBrush* brush : before)
        held += VLBrushPresetFile::TipPixels(*dynamic_cast<const VLBrushImpl*>(brush));
    const int room = int((VLBrushPresetFile::kMaximumTipPixels - held) / perFile);
    // Two imports of more than half of it each, as of one brush exchange
    // file imported twice.
    const QStringList half = QVector<QString>(room / 2 + 2, big).toList();
    tool->OnImportFromFiles(half);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    // The second import also holds a file that is no image and one too
    // wide: the whole import is told in one message, the budget by name.
    const QString text = files.filePath(QStringLiteral("notes.png"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no image here");
    }
    const QString wide = files.filePath(QStringLiteral("wide.png"));
    QImage strip(9000, 1, QImage::Format_ARGB32);
    strip.fill(Qt::black);
    ASSERT_TRUE(strip.save(wide));
    tool->OnImportFromFiles(QStringList(half) << text << wide);
    EXPECT_EQ(tool->GetPresets().size(), before.size() + room);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    const QStringList told = KTKernelTesting::MessageBoxCalls().first().text.split("\n\n");
    ASSERT_EQ(told.size(), 3) << told.join('\n').toStdString();
    EXPECT_TRUE(told.at(0).startsWith(QStringLiteral("No brush could be read from \"notes.png\": "))) << told.at(0).toStdString();
    EXPECT_TRUE(told.at(1).startsWith(QStringLiteral("No brush could be read from \"wide.png\": the image is 9000 x 1 px")))
        << told.at(1).toStdString();
    EXPECT_EQ(told.at(2), QStringLiteral("These brushes were not added: \"big\", \"big\", \"big\", \"big\". The brushes "
                                         "of one tool may hold at most 125 million pixels of sampled tips; delete "
                                         "brushes you do not need to make room."));

    VLTest::LogCapture log;
    QStringList names;
    for (const IBrush* brush : tool->GetPresets())
        names << brush->GetName();
    QStringList again;
    for (const IBrush* brush : Reload())
        again << brush->GetName();
    EXPECT_EQ(again, names);
    EXPECT_FALSE(log.Has(QStringLiteral("skipped")));
    EXPECT_FALSE(QFileInfo::exists(tool->GetPresetStore()->UserPath() + QStringLiteral(".bad")));
}

TEST_F(BrushPresetStoreTest, ClipboardAndCurrentLayerInsideTheSelection)
{
    const int count = tool->GetPresets().size();
    QApplication::clipboard()->setImage(Square(50, 12, 20, true));
    tool->OnImportFromClipboard();
    ASSERT_EQ(tool->GetPresets().size(), count + 1);
    EXPECT_EQ(tool->GetPresets().last()->GetSize(), 12);
    EXPECT_EQ(tool->GetPresets().last()->GetName(), QStringLiteral("Clipboard brush %1").arg(count + 1));

    WhiteDocument(QSize(80, 60));
    // A black square on nothing.
    VLImageRGBA32 layer(80, 60);
    layer.Fill(KTRGBA32i(0u));
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 50; ++x)
            layer.SetPixel(x, y, KTRGBA32i(0xFF000000u));
    ASSERT_TRUE(document->SetLayerImage(1, layer));
    tool->OnImportFromDocument();
    ASSERT_EQ(tool->GetPresets().size(), count + 2);
    EXPECT_EQ(tool->GetPresets().last()->GetSize(), 40);
    // The selection keeps a 10 x 10 corner of the square.
    VLImageRGBA32 selection(20, 20);
    selection.Fill(KTRGBA32i(0xFF000000u));
    document->SetSelectionMask(selection, QPoint(40, 30));
    tool->OnImportFromDocument();
    ASSERT_EQ(tool->GetPresets().size(), count + 3);
    EXPECT_EQ(tool->GetPresets().last()->GetName(), QStringLiteral("Document brush %1").arg(count + 3));
    EXPECT_EQ(tool->GetPresets().last()->GetSize(), 10);
}

TEST_F(BrushPresetStoreTest, FreshFolderStartsFromTheShippedFactoryCopies)
{
    for (const QString& file : VLDefaultBrushSets::PresetFiles()) {
        SCOPED_TRACE(file.toStdString());
        KTBrushPresetStore store(file);
        ASSERT_TRUE(QFile::exists(store.FactoryPath())) << "the build writes the factory copies";
        ASSERT_FALSE(QFile::exists(store.UserPath()));
        QList<IBrush*> shipped;
        QString why;
        ASSERT_TRUE(Factory()->LoadPresets(store.FactoryPath(), shipped, &why)) << why.toStdString();
        const QList<IBrush*> loaded = store.Load(Factory());
        ASSERT_FALSE(loaded.isEmpty());
        ASSERT_EQ(loaded.size(), shipped.size());
        for (int i = 0; i < loaded.size(); ++i) {
            EXPECT_EQ(loaded[i]->GetName(), shipped[i]->GetName());
            EXPECT_EQ(loaded[i]->GetSize(), shipped[i]->GetSize());
            EXPECT_EQ(loaded[i]->GetDefaultBrushIndex(), i);
        }
        // Loading writes nothing; the user copy comes with the first change.
        EXPECT_FALSE(QFile::exists(store.UserPath()));
        for (IBrush* brush : shipped + loaded)
            Factory()->ReleaseBrush(brush);
    }
}

TEST_F(BrushPresetStoreTest, TexturePatternComesBackFromThePatternFiles)
{
    // A pattern file of the application's list (added at its end).
    QTemporaryDir patterns;
    QImage image(6, 5, QImage::Format_ARGB32);
    image.fill(qRgba(30, 60, 90, 255));
    ASSERT_TRUE(image.save(patterns.filePath(QStringLiteral("weave.png"))));
    const int index = VLApplication::GetPatternCount();
    ASSERT_EQ(VLApplication::GetInstance()->LoadPatterns(patterns.path()), 1);

    IBrush* model = MakePreset(30);
    auto* texture = dynamic_cast<IBrushTexture*>(model);
    ASSERT_NE(texture, nullptr);
    texture->SetEnabled(true);
    texture->SetPatternIndex(index);
    texture->SetPatternImage(image);
    tool->OnNewBrush(model);
    Factory()->ReleaseBrush(model);

    const QList<IBrush*> again = Reload();
    ASSERT_FALSE(again.isEmpty());
    auto* read = dynamic_cast<IBrushTexture*>(again.last());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsEnabled());
    EXPECT_EQ(read->GetPatternIndex(), index);
    EXPECT_EQ(read->GetPatternImage(), image.convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(Contents(tool->GetPresetStore()->UserPath()).contains("weave.png"));
}
