// Batches run end to end: the real batch program, started by the manager,
// on files the tests make.

#include "BatchTreeFixtures.h"
#include "ConveyorTestSupport.h"
#include "KTBatchDocument.h"
#include "KTBatchInputModel.h"
#include "KTBatchManager.h"
#include "KTBatchManagerTesting.h"
#include "KTBatchOutput.h"
#include "KTBatchSession.h"
#include "VLCMSProfile.h"
#include "VLCMSTransform.h"
#include "VLConvertImage.h"
#include "VLOutputRendering.h"
#include "VLPixelRows.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

using M = KTBatchManager;
using S = KTBatchOutputSettings;
using Session = M::KTBatchSession;

// Every signal of a session, in order, as short texts.
class Events : public QObject
{
public:
    // The lambdas are connected with this object as their context, so destroying it ends the
    // connections. When the session goes first, the lists stay readable. Files are noted by bare
    // name, so equal names in two folders look the same here.
    explicit Events(Session* session)
    {
        connect(session, &Session::Paused, this, [this] { Add("paused"); });
        connect(session, &Session::Resumed, this, [this] { Add("resumed"); });
        connect(session, &Session::Cancelled, this, [this] { Add("cancelled"); });
        connect(session, &Session::Aborted, this, [this] { Add("aborted"); });
        connect(session, &Session::Finished, this, [this] { Add("finished"); });
        connect(session, &Session::Progress, this, [this](int v) { Add(QStringLiteral("progress %1").arg(v)); });
        connect(session, &Session::FileInProgress, this,
                [this](const QString& in) { Add("file " + QFileInfo(in).fileName()); });
        // The event text names only the input; the full output path goes to a list of its own, for
        // tests that open the written file.
        connect(session, &Session::FileProcessed, this, [this](const QString& in, const QString& out) {
            Add("done " + QFileInfo(in).fileName());
            outputs << out;
        });
        // The text holds input name, action and code, as in "error b.jpg 0 11". An error that
        // belongs to no file has an empty name and so shows two spaces, as in "error  1 6".
        connect(session, &Session::ProcessError, this, [this](const QString& in, const QString& out, int action, int code) {
            Add(QStringLiteral("error %1 %2 %3").arg(QFileInfo(in).fileName()).arg(action).arg(code));
            errorOutputs << out;
        });
        // Log lines are kept apart: they are not in the event list and do not wake WaitFor, so
        // tests look at them after waiting for an event.
        connect(session, &Session::LogMessage, this, [this](const QString& text) { logs << text; });
        connect(session, &Session::ProgressRange, this,
                [this](int a, int b) { Add(QStringLiteral("range %1 %2").arg(a).arg(b)); });
        connect(session, &Session::InputQuestion, this, [this] { Add("ask input"); });
        connect(session, &Session::OutputQuestion, this, [this] { Add("ask output"); });
        connect(session, &Session::ProcessingQuestion, this, [this] { Add("ask processing"); });
        connect(session, &Session::NamingQuestion, this, [this] { Add("ask naming"); });
        connect(session, &Session::WriteToFormatQuestion, this, [this] { Add("ask format"); });
    }

    // Runs the event loop until `count` events starting with `prefix` have
    // come.
    bool WaitFor(const QString& prefix, int msecs = 30000, int count = 1)
    {
        // The class declares no signal of its own, so the change of the object name serves as one.
        // Counting covers the whole list: an event that came earlier satisfies the wait at once,
        // and waiting for a second question therefore needs a count of 2.
        QSignalSpy spy(this, &QObject::objectNameChanged);
        for (;;) {
            int seen = 0;
            for (const QString& event : qAsConst(list))
                seen += event.startsWith(prefix) ? 1 : 0;
            if (seen >= count)
                return true;
            // The time starts again with each event, so msecs bounds the silence between two
            // events and not the whole wait.
            if (!spy.wait(msecs))
                return false;
        }
    }
    bool Ended() const
    {
        return list.contains("finished") || list.contains("cancelled") || list.contains("aborted");
    }

    QStringList list;
    QStringList outputs;
    QStringList errorOutputs;
    QStringList logs;

private:
    void Add(const QString& event)
    {
        list << event;
        // The list only grows, so its size gives a new name for each event. Setting an equal name
        // would emit nothing and leave the waiter asleep.
        setObjectName(QString::number(list.size())); // wakes WaitFor
    }
};

// Qt reads GIF but writes none: a GIF of `size` in stripes of a 128-colour
// palette, its LZW codes kept at 8 bits by a clear code every 100 pixels, so
// each code is one byte.
QByteArray GifBytes(const QSize& size)
{
    QByteArray gif("GIF89a");
    // GIF stores its numbers low byte first: 300 is 0x012C and goes out as 2C 01.
    const auto le16 = [&gif](int v) { gif.append(char(v & 0xFF)).append(char(v >> 8)); };
    le16(size.width());
    le16(size.height());
    // The top bit of 0xF6 announces a global palette and its low three bits, 6, give the size:
    // 2^(6+1) = 128 entries, as many as the loop below writes.
    gif.append(char(0xF6)).append('\0').append('\0');
    for (int i = 0; i < 128; ++i)
        gif.append(char(i * 2)).append(char(255 - i * 2)).append(char(i));
    gif.append(char(0x2C));
    le16(0);
    le16(0);
    le16(size.width());
    le16(size.height());
    // The zero byte means no palette for this picture alone. A minimum code size of 7 makes codes
    // start at 8 bits, with 128 as the clear code and 129 as the end code.
    gif.append('\0').append(char(7));
    QByteArray codes;
    const int pixels = size.width() * size.height();
    for (int p = 0; p < pixels; ++p) {
        // After a clear code the reader adds a table entry for each code but the first, from 130
        // up. A hundred pixels bring the next entry to 130 + 99 = 229, below 256, where codes
        // would widen to 9 bits and one byte per code would no longer hold.
        if (p % 100 == 0)
            codes.append(char(128));
        codes.append(char((p / size.width()) % 128));
    }
    codes.append(char(129));
    // Picture data travels in blocks of at most 255 bytes, each led by its length in one byte. A
    // block of length zero ends them, and 0x3B ends the file.
    for (int at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(char(block.size())).append(block);
    }
    gif.append('\0').append(char(0x3B));
    return gif;
}

// Missing folders are made on the way. A failed assertion in here returns from this helper only:
// the test is marked as failed, but its body goes on.
void WriteImage(const QString& path, const QSize& size, const char* format)
{
    QDir().mkpath(QFileInfo(path).path());
    if (QByteArray(format) == "GIF") {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GifBytes(size));
        file.close();
        // Reading the hand-made bytes back shows a missing GIF reader or a wrong encoding here,
        // and not later as a puzzling batch result.
        ASSERT_EQ(QImage(path).size(), size) << "the GIF fixture does not read";
        return;
    }
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadAll(const QString& path)
{
    // A file that cannot be opened gives the same empty array as an empty file, so a comparison
    // tells something only against text that is not empty.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    // Hidden files are listed too, so that a leftover temporary one shows up. Folders are not
    // listed, and a folder that does not exist gives an empty list. The sort below is needed
    // because the iterator promises no order.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// A test writes its inputs, calls StartProgram and Open, fills a document, hands its text to the
// session and waits for an end event. Manager and program can stay up for several runs in one
// test: the session is reset and Open is called again.
class RunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid() && m_work.isValid());
        m_in = m_work.path() + "/in";
        m_out = m_work.path() + "/out";
        // Only the output folder is made here; the input folder appears with the first file
        // written into it.
        QDir().mkpath(m_out);
    }
    void TearDown() override
    {
        // The session goes before the manager that made it, because its end is still told to the
        // program, as the recorded frames of the first test show. The environment variable and the
        // deadline belong to the whole process and would otherwise reach into the next test.
        m_session.reset();
        M::ReleaseInstance();
        qunsetenv("VL_BATCH_TEST");
        KTBatchManagerTesting::SetConnectionDeadline(0);
    }

    // Starts the manager and its program with the given test behaviours.
    bool StartProgram(const QByteArray& behaviours = QByteArray())
    {
        // Set before the start, because a child process receives the environment as it is at that
        // moment. The empty default also wipes the behaviours of an earlier call in the same test.
        qputenv("VL_BATCH_TEST", behaviours);
        M::InitInstance(m_settings.path());
        // The spy is attached after the manager exists and before it starts, so the connection
        // cannot be missed.
        QSignalSpy established(M::Instance(), &M::ConnectionEstablished);
        M::Instance()->Start();
        return ::WaitFor(established);
    }

    void Open()
    {
        // The new session is created before reset drops the old one, so a test that opens a second
        // session first calls m_session.reset() itself.
        m_session.reset(M::Instance()->CreateBatchSession());
        ASSERT_NE(m_session, nullptr);
        // A fresh recorder for each session: counts start at zero again, and the events of the
        // previous run are gone. It is connected before Process is called, so the first event of
        // the run is seen.
        m_events = std::make_unique<Events>(m_session.get());
    }

    // A document over the given top-level entries, with the settings of the
    // main case: at most 300 pixels, PNG, "Shot_007" and on, folders kept.
    void Fill(KTBatchDocument& doc, std::initializer_list<TreeNode<BatchNodeData>*> entries)
    {
        for (TreeNode<BatchNodeData>* entry : entries)
            doc.GetInputModel()->InsertBranch(entry, QModelIndex());
        S& out = *doc.GetOutputSettings();
        // Fields not set here keep their defaults, pixels measured along the longer side. An
        // 800x600 picture thus becomes 300x225.
        S::ImageSize size;
        size.restriction = S::Maximum;
        size.size = 300;
        out.SetImageSizeSettings(size);
        out.SetFormat("PNG", QByteArray());
        out.SetPath(m_out);
        out.SetCustomTemplate(S::Middle, "Shot");
        out.SetSuffixSeparator("_");
        // The suffix is a number by default, so names run Shot_007, Shot_008 and so on. A file
        // that fails or is skipped still uses up its number, which several expected lists below
        // rely on.
        out.SetStartNumber(S::Suffix, 7);
        out.SetDigitsCount(S::Suffix, 3);
    }

    TreeNode<BatchNodeData>* In(const QString& relative)
    {
        // Builds only the tree entry; the file on disk has to be written separately.
        return BatchTest::File(QFileInfo(relative).fileName(), m_in + "/" + relative);
    }

    QTemporaryDir m_settings;
    QTemporaryDir m_work;
    QString m_in;
    QString m_out;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Events> m_events;
};

TEST_F(RunTest, BatchRunsAndWritesResizedFilesInMirroredFolders)
{
    WriteImage(m_in + "/F/a.jpg", { 800, 600 }, "JPEG");
    WriteImage(m_in + "/F/sub/b.png", { 400, 1000 }, "PNG");
    WriteImage(m_in + "/c.gif", { 200, 100 }, "GIF");
    // With this behaviour the program records the frames it receives in a file, which is read at
    // the end of the test.
    ASSERT_TRUE(StartProgram(QByteArray("record=") + QFile::encodeName(m_work.path() + "/frames")));
    Open();

    KTBatchDocument doc;
    Fill(doc, { BatchTest::Folder("F", { In("F/a.jpg"), BatchTest::Folder("sub", { In("F/sub/b.png") }, m_in + "/F/sub") },
                                  m_in + "/F"),
                In("c.gif") });
    // Three letters that are no profile: the run still writes its files, and only a log line tells
    // of it.
    doc.GetOutputSettings()->SetICCProfile("icc");
    ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
    ASSERT_TRUE(m_events->WaitFor("finished"));

    // Files of a subfolder run before the files beside it: b.png comes first although a.jpg was
    // inserted before it. The numbers follow this run order, so b gets 007, a gets 008 and c gets
    // 009.
    EXPECT_EQ(m_events->list, QStringList({ "range 0 3", "file b.png", "done b.png", "progress 1", "file a.jpg",
                                            "done a.jpg", "progress 2", "file c.gif", "done c.gif", "progress 3",
                                            "finished" }));
    EXPECT_EQ(FilesUnder(m_out), QStringList({ "F/Shot_008.png", "F/sub/Shot_007.png", "Shot_009.png" }));
    // The longer side is held to 300: 400x1000 times 0.3 is 120x300, and 800x600 times 0.375 is
    // 300x225. The GIF of 200x100 already fits and is not enlarged.
    const std::pair<const char*, QSize> sizes[] = {
        { "F/sub/Shot_007.png", { 120, 300 } }, { "F/Shot_008.png", { 300, 225 } }, { "Shot_009.png", { 200, 100 } } };
    for (const auto& [name, size] : sizes) {
        QImageReader reader(m_out + "/" + name);
        EXPECT_EQ(QString(reader.format()), "png") << name;
        EXPECT_EQ(reader.read().size(), size) << name;
    }
    EXPECT_TRUE(m_events->logs.join("\n").contains("The output ICC profile is not a usable RGB profile"));
    EXPECT_FALSE(m_events->logs.join("\n").contains("Not applied"));

    // The program heard the session's opening and, at its end, its release.
    m_session.reset();
    // The manager has to be gone before the record is read, since the quit frame and the exit code
    // exist only then.
    M::ReleaseInstance();
    EXPECT_EQ(KTBatchManagerTesting::LastProgramExit(), 0);
    QFile frames(m_work.path() + "/frames");
    ASSERT_TRUE(frames.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(frames.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.at(0).startsWith("0 {"));
    EXPECT_TRUE(lines.at(1).startsWith("5 {"));
    // mid(2) cuts off the leading "0 ", so the release must carry exactly the text that the
    // opening carried.
    EXPECT_EQ(lines.at(2), "1 " + lines.at(0).mid(2));
    EXPECT_EQ(lines.at(3), "21 "); // the quit at the manager's end
}

TEST_F(RunTest, QuestionsAreAskedAndAnswersFollowed)
{
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
        WriteImage(m_in + "/" + name, { 64, 48 }, "JPEG");
    // All three names are taken: a and b come back as questions.
    for (const char* name : { "Shot_007.png", "Shot_008.png", "Shot_009.png" })
        WriteBytes(m_out + "/" + name, "old");
    ASSERT_TRUE(StartProgram());

    // Retry after the name was freed, then skip with "for next conflicts".
    Open();
    KTBatchDocument doc;
    Fill(doc, { In("a.jpg"), In("b.jpg"), In("c.jpg") });
    ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
    ASSERT_TRUE(m_events->WaitFor("ask naming"));
    // The file is removed before the answer is given, because the retry meets the same name again
    // and would ask once more.
    QFile::remove(m_out + "/Shot_007.png");
    m_session->NamingRespond(M::NamingAsk, false); // ask means retry in an answer
    ASSERT_TRUE(m_events->WaitFor("done a.jpg"));
    ASSERT_TRUE(m_events->WaitFor("ask naming", 30000, 2));
    EXPECT_EQ(m_events->list.count("ask naming"), 2);
    // With true the answer also holds for later conflicts. Shot_009.png is taken as well, yet no
    // third question comes for c.jpg.
    m_session->NamingRespond(M::NamingSkip, true);
    ASSERT_TRUE(m_events->WaitFor("finished"));
    EXPECT_EQ(m_events->list.count("ask naming"), 2); // c was skipped without asking
    EXPECT_TRUE(m_events->list.contains("error b.jpg 0 11"));
    EXPECT_TRUE(m_events->list.contains("error c.jpg 0 11"));
    QFile kept(m_out + "/Shot_009.png");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));

    // An unreadable input asks; stop ends the run there.
    WriteBytes(m_in + "/bad.jpg", QByteArray::fromHex("ffd8ffe0") + " not really a picture");
    m_session.reset();
    Open();
    KTBatchDocument broken;
    Fill(broken, { In("bad.jpg"), In("c.jpg") });
    // A new folder rules out naming conflicts with the files above, so only the damaged input can
    // ask. That the folder is missing afterwards shows that nothing was written.
    broken.GetOutputSettings()->SetPath(m_out + "/second");
    ASSERT_TRUE(m_session->Process(broken.Serialize(nullptr)));
    ASSERT_TRUE(m_events->WaitFor("ask input"));
    // Stopping by an answer ends the run with "finished", not with "cancelled" or "aborted".
    m_session->InputRespond(M::InputStop, false);
    ASSERT_TRUE(m_events->WaitFor("finished"));
    // Reported once, before its question; the stop adds no second report.
    EXPECT_EQ(m_events->list.filter("error").join(", "), "error bad.jpg 0 2");
    EXPECT_FALSE(m_events->list.contains("file c.jpg"));
    EXPECT_FALSE(QDir(m_out + "/second").exists());
}

// The editor words a question with the error reported just before it: each
// question follows its own file's error, and an answered one is not
// reported again (the editor counts it once, and not at all once an answer
// resolved it).
TEST_F(RunTest, EachQuestionFollowsTheErrorOfItsFile)
{
    for (const char* name : { "a.jpg", "b.jpg" })
        WriteImage(m_in + "/" + name, { 64, 48 }, "JPEG");
    for (const char* name : { "Shot_007.png", "Shot_008.png" })
        WriteBytes(m_out + "/" + name, "old");
    ASSERT_TRUE(StartProgram());
    Open();
    KTBatchDocument doc;
    Fill(doc, { In("a.jpg"), In("b.jpg") });
    ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
    ASSERT_TRUE(m_events->WaitFor("ask naming"));
    m_session->NamingRespond(M::NamingOverwrite, false);
    ASSERT_TRUE(m_events->WaitFor("ask naming", 30000, 2));
    m_session->NamingRespond(M::NamingSkip, false);
    ASSERT_TRUE(m_events->WaitFor("finished"));
    // Overwriting resolves the conflict of a.jpg, so its "done" follows. The skipped b.jpg gets no
    // "done" and no second error, but progress still counts it and reaches 2 of 2.
    EXPECT_EQ(m_events->list.join(", "), "range 0 2, file a.jpg, error a.jpg 0 11, ask naming, done a.jpg, "
                                         "progress 1, file b.jpg, error b.jpg 0 11, ask naming, progress 2, finished");
    // The error carries the output path that was in the way, not the path of the input.
    EXPECT_EQ(m_events->errorOutputs, QStringList({ m_out + "/Shot_007.png", m_out + "/Shot_008.png" }));
    EXPECT_EQ(ReadAll(m_out + "/Shot_008.png"), QByteArray("old"));
}

TEST_F(RunTest, OriginalFormatThatCannotBeWrittenAsks)
{
    WriteImage(m_in + "/a.gif", { 40, 30 }, "GIF");
    WriteImage(m_in + "/b.jpg", { 40, 30 }, "JPEG");
    ASSERT_TRUE(StartProgram());
    Open();
    KTBatchDocument doc;
    Fill(doc, { In("a.gif"), In("b.jpg") });
    // Keeping the original format asks for a GIF to be written from a.gif, which Qt cannot do;
    // b.jpg goes back to JPEG without trouble.
    doc.GetOutputSettings()->SetFormat(S::GetOriginalFormat(), QByteArray());
    doc.GetOutputSettings()->SetNamingTemplate(S::Middle, S::OriginalName);
    ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
    ASSERT_TRUE(m_events->WaitFor("ask format"));
    m_session->WriteToFormatRespond(M::WriteToFormatSkip, false);
    ASSERT_TRUE(m_events->WaitFor("finished"));
    EXPECT_TRUE(m_events->list.contains("error a.gif 0 3"));
    // The number 007 went to the skipped a.gif, so b.jpg is written as 008.
    EXPECT_EQ(FilesUnder(m_out), QStringList({ "b_008.jpg" }));
    EXPECT_EQ(QString(QImageReader(m_out + "/b_008.jpg").format()), "jpeg");
}

// One case works inside a folder of its own. First make writes the files, then fill adds entries
// and changes settings on top of those from Fill; after the run check looks at what had to
// survive.
struct KeepCase
{
    const char* what;
    std::function<void(const QString& in, const QString& out)> make;
    std::function<void(KTBatchDocument&, const QString& in, const QString& out)> fill;
    const char* refused; // the input whose output is refused
    std::function<void(const QString& in, const QString& out)> check;
};

// "Overwrite" replaces what earlier runs or other programs left, never an
// input of the run, an output the same run wrote or the target of a link:
// such a file is refused with error 11 and everything stays as it was.
TEST_F(RunTest, OverwriteNeverReplacesInputsOwnOutputsOrLinkTargets)
{
    // Leaves the bare base name: a.jpg becomes "a" plus the extension of the output format.
    // Without a number to keep names apart, the cases can make them collide.
    const auto originalNames = [](S& s) {
        s.SetNamingTemplate(S::Middle, S::OriginalName);
        s.SetNamingTemplate(S::Suffix, S::Empty);
        s.SetSuffixSeparator(QString());
    };
    const KeepCase cases[] = {
        { "output named as its input, in the input folder",
          [](const QString& in, const QString&) { WriteImage(in + "/a.jpg", { 400, 300 }, "JPEG"); },
          [&](KTBatchDocument& doc, const QString& in, const QString&) {
              // Input and output share folder, name and format here. The 400x300 input lies above
              // the limit of 300, so if it were replaced it would read back as 300x225.
              doc.GetInputModel()->InsertBranch(BatchTest::File("a.jpg", in + "/a.jpg"), QModelIndex());
              S& s = *doc.GetOutputSettings();
              s.SetFormat(S::GetOriginalFormat(), QByteArray());
              s.SetPath(in);
              originalNames(s);
          },
          "a.jpg",
          [](const QString& in, const QString&) { EXPECT_EQ(QImageReader(in + "/a.jpg").size(), QSize(400, 300)); } },
        { "two inputs, one name",
          [](const QString& in, const QString&) {
              // The two sizes tell which input made the surviving a.jpg: 40x30 is the first one,
              // and 50x20 would be the second.
              WriteImage(in + "/a.jpg", { 40, 30 }, "JPEG");
              WriteImage(in + "/a.png", { 50, 20 }, "PNG");
          },
          [&](KTBatchDocument& doc, const QString& in, const QString&) {
              doc.GetInputModel()->InsertBranch(BatchTest::File("a.jpg", in + "/a.jpg"), QModelIndex());
              doc.GetInputModel()->InsertBranch(BatchTest::File("a.png", in + "/a.png"), QModelIndex());
              doc.GetOutputSettings()->SetFormat("JPG", QByteArray());
              originalNames(*doc.GetOutputSettings());
          },
          "a.png",
          [](const QString&, const QString& out) { EXPECT_EQ(QImageReader(out + "/a.jpg").size(), QSize(40, 30)); } },
        { "one name in two folders, folders not kept",
          [](const QString& in, const QString&) {
              WriteImage(in + "/F/x.jpg", { 40, 30 }, "JPEG");
              WriteImage(in + "/G/x.jpg", { 50, 20 }, "JPEG");
          },
          [&](KTBatchDocument& doc, const QString& in, const QString&) {
              doc.GetInputModel()->InsertBranch(
                  BatchTest::Folder("F", { BatchTest::File("x.jpg", in + "/F/x.jpg") }, in + "/F"), QModelIndex());
              doc.GetInputModel()->InsertBranch(
                  BatchTest::Folder("G", { BatchTest::File("x.jpg", in + "/G/x.jpg") }, in + "/G"), QModelIndex());
              // With one folder for everything, both inputs aim at x.png. Their events look alike
              // since both are called x.jpg, so the picture size has to show that the first one
              // stayed.
              doc.GetOutputSettings()->SetFolderStructure(S::OneFolder);
              originalNames(*doc.GetOutputSettings());
          },
          "x.jpg",
          [](const QString&, const QString& out) { EXPECT_EQ(QImageReader(out + "/x.png").size(), QSize(40, 30)); } },
        { "a link at the output name",
          [](const QString& in, const QString& out) {
              // The input is written first because that makes the in folder, which must exist for
              // a path through in/.. to resolve.
              WriteImage(in + "/a.jpg", { 40, 30 }, "JPEG");
              WriteBytes(in + "/../elsewhere/mine.png", "mine");
              QDir().mkpath(out);
              ASSERT_TRUE(QFile::link(in + "/../elsewhere/mine.png", out + "/a.png"));
          },
          [&](KTBatchDocument& doc, const QString& in, const QString&) {
              doc.GetInputModel()->InsertBranch(BatchTest::File("a.jpg", in + "/a.jpg"), QModelIndex());
              originalNames(*doc.GetOutputSettings());
          },
          "a.jpg",
          [](const QString& in, const QString& out) {
              EXPECT_EQ(ReadAll(in + "/../elsewhere/mine.png"), QByteArray("mine"));
              EXPECT_TRUE(QFileInfo(out + "/a.png").isSymLink());
          } },
        { "a link at the output name that leads nowhere",
          [](const QString& in, const QString& out) {
              WriteImage(in + "/a.jpg", { 40, 30 }, "JPEG");
              QDir().mkpath(out);
              // The folder of the target exists but the file does not, so writing through the link
              // would succeed and create new.png. A plain existence check follows the link and
              // reports such a name as free.
              QDir().mkpath(in + "/../elsewhere");
              ASSERT_TRUE(QFile::link(in + "/../elsewhere/new.png", out + "/a.png"));
          },
          [&](KTBatchDocument& doc, const QString& in, const QString&) {
              doc.GetInputModel()->InsertBranch(BatchTest::File("a.jpg", in + "/a.jpg"), QModelIndex());
              originalNames(*doc.GetOutputSettings());
          },
          "a.jpg",
          [](const QString& in, const QString&) { EXPECT_FALSE(QFileInfo::exists(in + "/../elsewhere/new.png")); } },
    };
    ASSERT_TRUE(StartProgram());
    // Under this policy a conflict is settled without a question, so the loop has nothing to
    // answer and only waits for the end.
    M::Instance()->SetNamingPolicy(M::NamingOverwrite);
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString base = m_work.path() + "/" + QString::number(&c - cases);
        const QString in = base + "/in";
        const QString out = base + "/out";
        c.make(in, out);
        m_session.reset();
        Open();
        KTBatchDocument doc;
        // The empty list applies just the common settings. The case comes last and may override
        // them, as the first one does with its path and format.
        Fill(doc, {});
        doc.GetOutputSettings()->SetPath(out);
        c.fill(doc, in, out);
        ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
        ASSERT_TRUE(m_events->WaitFor("finished"));
        // Comparing the joined list allows exactly one error in each case, with code 11 and for
        // the named input.
        EXPECT_EQ(m_events->list.filter("error").join(", "), QStringLiteral("error %1 0 11").arg(c.refused));
        // Every file is reported once: done or refused.
        EXPECT_EQ(m_events->list.filter(QRegularExpression("^(done|error) ")).size(),
                  m_events->list.filter(QRegularExpression("^file ")).size());
        c.check(in, out);
        // Looks for names in which the extension is followed by another dot, such as a.png.tmp,
        // anywhere below the case's folder and not just in out.
        EXPECT_TRUE(FilesUnder(base).filter(QRegularExpression("\\.(png|jpg)\\.")).isEmpty()) << "a temporary file";
    }
}

// A camera's portrait: stored 800 x 400 on its side with EXIF orientation 6.
// The output stands upright and keeps the picture's shape.
TEST_F(RunTest, TurnedPhotosKeepTheirShape)
{
    WriteImage(m_in + "/p.jpg", { 800, 400 }, "JPEG");
    QFile file(m_in + "/p.jpg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray jpeg = file.readAll();
    file.close();
    // APP1: "Exif", a big-endian TIFF header and one entry, orientation 6.
    const QByteArray app1 = QByteArray::fromHex("ffe10022") + QByteArray("Exif\0\0", 6)
        + QByteArray::fromHex("4d4d002a00000008" "0001" "011200030000000100060000" "00000000");
    // Position 2 lies right behind the two-byte start marker of the JPEG. The length 0x22 is 34
    // and counts itself: 2 for the length, 6 for the identifier, 8 for the header, 2 for the entry
    // count, 12 for the entry and 4 for the closing offset.
    jpeg.insert(2, app1);
    WriteBytes(m_in + "/p.jpg", jpeg);
    // Makes sure that the inserted block is understood; without this a mistake in the bytes would
    // look like a fault of the batch program.
    ASSERT_EQ(QImageReader(m_in + "/p.jpg").transformation(), QImageIOHandler::TransformationRotate90);

    ASSERT_TRUE(StartProgram());
    Open();
    KTBatchDocument doc;
    Fill(doc, { In("p.jpg") });
    ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
    ASSERT_TRUE(m_events->WaitFor("finished"));
    EXPECT_EQ(FilesUnder(m_out), QStringList({ "Shot_007.png" }));
    // Upright the picture is 400x800, and holding the longer side to 300 gives 150x300. A result
    // of 300x150 would mean that the turn was lost.
    EXPECT_EQ(QImageReader(m_out + "/Shot_007.png").size(), QSize(150, 300));
}

// JPEG and BMP keep no alpha: a transparent picture comes out as it shows
// over white, not in the colours its invisible pixels hold.
TEST_F(RunTest, TransparencyGoesOverWhiteWhereTheFormatHasNoAlpha)
{
    QImage picture(48, 16, QImage::Format_ARGB32);
    // Three bands of 16 pixels, all pure red, with alpha 0, 128 and 255. If alpha were simply
    // dropped, the first band would come out red and not white.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x)
            picture.setPixel(x, y, qRgba(255, 0, 0, x < 16 ? 0 : x < 32 ? 128 : 255));
    QDir().mkpath(m_in);
    ASSERT_TRUE(picture.save(m_in + "/t.png"));
    ASSERT_TRUE(StartProgram());
    // BMP stores the colours exactly, so nothing may differ there; the allowance of 6 covers the
    // losses of JPEG.
    struct Case { const char* format; const char* file; int tolerance; };
    for (const Case& c : { Case{ "BMP", "Shot_007.bmp", 0 }, Case{ "JPG", "Shot_007.jpg", 6 } }) {
        SCOPED_TRACE(c.format);
        m_session.reset();
        Open();
        KTBatchDocument doc;
        Fill(doc, { In("t.png") });
        doc.GetOutputSettings()->SetFormat(c.format, QByteArray());
        ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
        ASSERT_TRUE(m_events->WaitFor("finished"));
        const QImage out(m_out + "/" + c.file);
        ASSERT_EQ(out.size(), QSize(48, 16));
        // Red at alpha 128 over white leaves 255 * 127/255 = 127 in green and blue, while red
        // stays 255.
        const QRgb want[] = { qRgb(255, 255, 255), qRgb(255, 127, 127), qRgb(255, 0, 0) };
        for (int i = 0; i < 3; ++i) {
            // Samples x = 8, 24 and 40, the middle of each band, away from the edges where JPEG
            // mixes neighbouring colours.
            const QRgb got = out.pixel(8 + 16 * i, 8);
            EXPECT_NEAR(qRed(got), qRed(want[i]), c.tolerance) << i;
            EXPECT_NEAR(qGreen(got), qGreen(want[i]), c.tolerance) << i;
            EXPECT_NEAR(qBlue(got), qBlue(want[i]), c.tolerance) << i;
        }
    }
}

TEST_F(RunTest, SettingsThatWouldLeaveTheOutputFolderAreRefused)
{
    WriteImage(m_in + "/a.jpg", { 40, 30 }, "JPEG");
    ASSERT_TRUE(StartProgram());
    struct Case { const char* what; std::function<void(S&)> change; };
    const Case cases[] = {
        { "folder in a custom part", [](S& s) { s.SetCustomTemplate(S::Middle, "../../escape"); } },
        { "separator", [](S& s) { s.SetSuffixSeparator("/"); } },
        { "empty name", [](S& s) {
              // The prefix is empty by default, so with the other two parts and the separator
              // cleared nothing is left in front of the extension.
              s.SetNamingTemplate(S::Middle, S::Empty);
              s.SetNamingTemplate(S::Suffix, S::Empty);
              s.SetSuffixSeparator(QString());
          } },
        { "more digits than a name holds", [](S& s) { s.SetDigitsCount(S::Suffix, 2147483647); } },
        { "centimetres without resolution", [](S& s) {
              S::ImageSize size = s.GetImageSizeSettings();
              // A length in centimetres becomes pixels only through the resolution, and with 0
              // there is nothing to compute it from.
              size.unit = S::Centimeters;
              size.resolution = 0;
              s.SetImageSizeSettings(size);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_session.reset();
        Open();
        KTBatchDocument doc;
        Fill(doc, { In("a.jpg") });
        c.change(*doc.GetOutputSettings());
        ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
        ASSERT_TRUE(m_events->WaitFor("finished"));
        // The refusal concerns the job as a whole and not one file: the input name is empty, hence
        // the two spaces, and the action is 1 where errors of single files have 0.
        EXPECT_TRUE(m_events->list.contains("error  1 6"));
        // The look-ahead keeps the paths that do not begin with in/, so the test's own input is
        // ignored and a file anywhere else below the work folder fails the check.
        EXPECT_TRUE(FilesUnder(m_work.path()).filter(QRegularExpression("^(?!in/)")).isEmpty());
    }
}

TEST_F(RunTest, FilesCutShortAreUnreadableAndWholeOnesRun)
{
    // Baseline and progressive JPEGs, whole, with bytes after their end (a
    // clip some cameras append), and cut short; BMPs whole and cut short.
    QByteArray baseline;
    QByteArray progressive;
    QByteArray bmp;
    // The address of the array picks the encoding: &bmp selects the BMP writer and &progressive
    // switches on progressive scans, which leaves &baseline as a plain JPEG.
    for (QByteArray* bytes : { &baseline, &progressive, &bmp }) {
        QImage image(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
        QBuffer buffer(bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        QImageWriter writer(&buffer, bytes == &bmp ? "bmp" : "jpeg");
        writer.setProgressiveScanWrite(bytes == &progressive);
        ASSERT_TRUE(writer.write(image));
    }
    const std::pair<const char*, QByteArray> files[] = {
        { "a_whole.jpg", baseline },
        { "b_cut.jpg", baseline.left(baseline.size() / 2) },
        { "c_whole.jpg", progressive },
        { "d_cut.jpg", progressive.left(progressive.size() * 2 / 3) },
        { "e_clip.jpg", baseline + QByteArray(300, '\xFF') + "ftypmp42" },
        { "f_whole.bmp", bmp },
        { "g_cut.bmp", bmp.left(bmp.size() / 2) },
    };
    for (const auto& [name, bytes] : files)
        WriteBytes(m_in + "/" + name, bytes);
    // The decoder returns a picture for these cut files, so a test for a null image would not
    // notice the damage. Should that change, this assertion tells that the run below no longer
    // shows a check that goes beyond decoding.
    for (const char* cut : { "b_cut.jpg", "g_cut.bmp" })
        ASSERT_FALSE(QImage(m_in + "/" + cut).isNull()) << cut << ": the decoder no longer takes a cut file";
    ASSERT_TRUE(StartProgram());
    M::Instance()->SetInputPolicy(M::InputSkip);
    Open();
    KTBatchDocument doc;
    Fill(doc, { In("a_whole.jpg"), In("b_cut.jpg"), In("c_whole.jpg"), In("d_cut.jpg"), In("e_clip.jpg"),
                In("f_whole.bmp"), In("g_cut.bmp") });
    ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
    ASSERT_TRUE(m_events->WaitFor("finished"));
    EXPECT_EQ(m_events->list.filter(QRegularExpression("^(done|error)")).join(", "),
              "done a_whole.jpg, error b_cut.jpg 0 2, done c_whole.jpg, error d_cut.jpg 0 2, done e_clip.jpg, "
              "done f_whole.bmp, error g_cut.bmp 0 2");
    // The seven files take 007 to 013 in order. The cut ones, b, d and g, used up 008, 010 and
    // 013, which are therefore missing here.
    EXPECT_EQ(FilesUnder(m_out), QStringList({ "Shot_007.png", "Shot_009.png", "Shot_011.png", "Shot_012.png" }));
}

TEST_F(RunTest, SizesPastTheLargestSideAreTooLargeHoweverFarPast)
{
    WriteImage(m_in + "/a.jpg", { 40, 30 }, "JPEG");
    ASSERT_TRUE(StartProgram());
    M::Instance()->SetProcessingPolicy(M::ProcessingSkip);
    // Lengths past the range of an int, which a job file may hold.
    const std::pair<S::Restriction, double> cases[] = {
        { S::Exactly, 4294967396.0 }, { S::Minimum, 4294967396.0 }, { S::Exactly, 1e300 } };
    // 4294967396 is 2^32 + 100: cut down to 32 bits it would be 100, a harmless size, and a file
    // would be written. 1e300 fits no integer type at all.
    for (const auto& [restriction, length] : cases) {
        SCOPED_TRACE(length);
        m_session.reset();
        Open();
        KTBatchDocument doc;
        Fill(doc, { In("a.jpg") });
        // Starts from the settings that Fill stored, so the unit and the measured side stay as
        // they were and only restriction and length change.
        S::ImageSize size = doc.GetOutputSettings()->GetImageSizeSettings();
        size.restriction = restriction;
        size.size = length;
        doc.GetOutputSettings()->SetImageSizeSettings(size);
        ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
        ASSERT_TRUE(m_events->WaitFor("finished"));
        EXPECT_TRUE(m_events->list.contains("error a.jpg 0 10")) << m_events->list.join(", ").toStdString();
        EXPECT_EQ(FilesUnder(m_out), QStringList());
    }
}

// The start of a PNG of `size`, 8-bit RGB, its pixels missing: enough for a
// reader to tell the size.
QByteArray PngHeader(const QSize& size)
{
    const auto be32 = [](QByteArray& bytes, quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((v >> shift) & 0xFF));
    };
    // The length field counts the data alone, while the checksum covers type and data. A chunk
    // without data therefore takes 4 + 4 + 4 = 12 bytes.
    const auto chunk = [&be32](QByteArray& png, const QByteArray& type, const QByteArray& data) {
        be32(png, quint32(data.size()));
        const QByteArray body = type + data;
        png.append(body);
        // This is CRC-32 taken bit by bit: it starts with all ones and is inverted when written.
        // The term 0u - (crc & 1u) is all ones if the low bit is set and zero if not, so the
        // polynomial is applied without a branch.
        quint32 crc = 0xFFFFFFFFu;
        for (char c : body) {
            crc ^= quint8(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        be32(png, ~crc);
    };
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    be32(header, quint32(size.width()));
    be32(header, quint32(size.height()));
    // Eight bits per channel, colour type 2 for RGB, then zeros for compression, filter and
    // interlacing. With the eight bytes of the size this makes the 13 bytes that the chunk must
    // have.
    header.append(QByteArray("\x08\x02\x00\x00\x00", 5));
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", QByteArray());
    chunk(png, "IEND", QByteArray());
    return png;
}

TEST_F(RunTest, PicturesPastWhatAnImageHoldsAreTooLargeNotUnreadable)
{
    // At four bytes a pixel, 24000 x 24000 needs 2,304,000,000 bytes, more than the 2,147,483,647
    // that a signed 32-bit number can count. The header alone is enough to tell the size, so no
    // such picture has to be made.
    WriteBytes(m_in + "/huge.png", PngHeader({ 24000, 24000 }));
    ASSERT_EQ(QImageReader(m_in + "/huge.png").size(), QSize(24000, 24000));
    ASSERT_TRUE(StartProgram());
    // Both policies skip, so the run reaches its end whichever way the file is judged, and the
    // code can be compared: 10 for too large, where an unreadable file gets 2.
    M::Instance()->SetProcessingPolicy(M::ProcessingSkip);
    M::Instance()->SetInputPolicy(M::InputSkip);
    Open();
    KTBatchDocument doc;
    Fill(doc, { In("huge.png") });
    ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
    ASSERT_TRUE(m_events->WaitFor("finished"));
    EXPECT_EQ(m_events->list.filter("error").join(", "), "error huge.png 0 10");
}

TEST_F(RunTest, PauseHoldsTheNextFileAndCancelLeavesNoPartialOutput)
{
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" })
        WriteImage(m_in + "/" + name, { 64, 48 }, "JPEG");
    // The delay slows the run down, so that pause and cancel arrive while there are still files to
    // do.
    ASSERT_TRUE(StartProgram("delay=500"));
    Open();
    KTBatchDocument doc;
    Fill(doc, { In("a.jpg"), In("b.jpg"), In("c.jpg"), In("d.jpg") });
    ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
    ASSERT_TRUE(m_events->WaitFor("file a.jpg"));
    m_session->Pause();
    ASSERT_TRUE(m_events->WaitFor("paused"));
    // A pause does not interrupt the file in hand: a.jpg is finished and counted although "paused"
    // may already have been reported.
    ASSERT_TRUE(m_events->WaitFor("progress 1"));
    // Held: nothing more starts while paused.
    EXPECT_FALSE(m_events->WaitFor("file b.jpg", 600));
    m_session->Resume();
    ASSERT_TRUE(m_events->WaitFor("resumed"));
    ASSERT_TRUE(m_events->WaitFor("done b.jpg"));

    m_session->Cancel();
    EXPECT_FALSE(m_events->list.contains("cancelled")); // only on the program's word
    ASSERT_TRUE(m_events->WaitFor("cancelled")) << m_events->list.join(", ").toStdString();
    EXPECT_FALSE(m_events->list.contains("finished"));
    const QStringList written = FilesUnder(m_out);
    // Two files were reported done before the cancel. The third may be completed or dropped,
    // depending on when the request arrives, so both counts are right. The pattern below also
    // rejects d's number and names with a temporary ending.
    EXPECT_GE(written.size(), 2);
    EXPECT_LE(written.size(), 3);
    for (const QString& name : written)
        EXPECT_TRUE(QRegularExpression("^Shot_0(07|08|09)\\.png$").match(name).hasMatch()) << name.toStdString();
}

struct LossCase
{
    const char* what;
    QByteArray behaviours;
    bool killFromOutside;
    // The last event expected. A program that dies by a signal or a crash gives "aborted"; one
    // that exits by itself with a code gives "finished", although files remain.
    const char* end;
};

TEST_F(RunTest, LosingTheProgramEndsTheRun)
{
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
        WriteImage(m_in + "/" + name, { 64, 48 }, "JPEG");
    const LossCase cases[] = {
        { "SIGKILL from outside", "delay=500", true, "aborted" },
        { "crash", "crash-after=1", false, "aborted" },
        { "exit code", "exit-after=1:3", false, "finished" },
    };
    for (const LossCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartProgram(c.behaviours));
        M* manager = M::Instance();
        // Attached before the run starts, because the loss can be reported while the test is still
        // waiting for the session's last event.
        QSignalSpy failed(manager, &M::ConnectionFailed);
        Open();
        KTBatchDocument doc;
        Fill(doc, { In("a.jpg"), In("b.jpg"), In("c.jpg") });
        // Each case writes to a folder of its own. Otherwise Shot_007.png of the case before would
        // raise a naming question that nobody answers.
        doc.GetOutputSettings()->SetPath(m_out + "/" + QString::number(&c - cases));
        ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
        if (c.killFromOutside) {
            // Waiting for the first file makes sure that the run is under way, with work left,
            // when the process is killed.
            ASSERT_TRUE(m_events->WaitFor("progress 1"));
            ::kill(pid_t(KTBatchManagerTesting::ProgramProcessId()), SIGKILL);
        }
        ASSERT_TRUE(m_events->WaitFor(c.end));
        EXPECT_TRUE(m_events->logs.contains("Abnormal process termination."));
        EXPECT_EQ(m_events->list.last(), c.end);
        ASSERT_TRUE(::WaitFor(failed));
        EXPECT_FALSE(manager->IsStarted());
        // As long as the session of the lost program exists, no other may be created; once it is
        // released below, the manager allows one again.
        EXPECT_FALSE(manager->IsAllowToCreateSession());

        EXPECT_FALSE(m_session->Process(QString())); // nothing took the request

        // Capturing starts before the release, because that is when message 1, the end of a
        // session, would be sent and a failure to send it logged.
        LogCapture log;
        m_session.reset();
        EXPECT_TRUE(manager->IsAllowToCreateSession());
        EXPECT_FALSE(log.Has("Message 1 was not sent")); // nothing to send it to
        M::ReleaseInstance();
    }
}

TEST_F(RunTest, ReachingTheProgramDespiteLateOrDroppedConnections)
{
    WriteImage(m_in + "/a.jpg", { 64, 48 }, "JPEG");
    // A semicolon joins several behaviours, so the last round has short payloads, unknown ids and
    // split frames in a single run.
    for (const char* behaviours : { "listen-late=1500", "drop-once", "short-payload;unknown-id;split-frame" }) {
        SCOPED_TRACE(behaviours);
        LogCapture log;
        ASSERT_TRUE(StartProgram(behaviours));
        // StartProgram returns at the first connection, which this behaviour drops. The second one
        // has to be awaited before a session is opened on it.
        if (QByteArray(behaviours) == "drop-once") {
            QSignalSpy again(M::Instance(), &M::ConnectionEstablished);
            ASSERT_TRUE(::WaitFor(again));
        }
        Open();
        KTBatchDocument doc;
        Fill(doc, { In("a.jpg") });
        // The hash only serves to give each behaviour an output folder of its own, so that no
        // round finds the file of another.
        doc.GetOutputSettings()->SetPath(m_out + "/" + QString::number(qHash(QByteArray(behaviours))));
        ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
        ASSERT_TRUE(m_events->WaitFor("finished"));
        // Short payloads and strangers' ids change nothing.
        EXPECT_EQ(m_events->list, QStringList({ "range 0 1", "file a.jpg", "done a.jpg", "progress 1", "finished" }));
        if (QByteArray(behaviours).contains("short")) {
            EXPECT_TRUE(log.Has("Message 7 is shorter than its fields: dropped"));
        }
        m_session.reset();
        M::ReleaseInstance();
    }
}

TEST_F(RunTest, MuteProgramsAndSquattersAreRefused)
{
    // A program that never listens is closed at the deadline.
    KTBatchManagerTesting::SetConnectionDeadline(1500);
    // The program would listen far beyond the deadline of 1500. StartProgram is not used here
    // because it waits for a connection, and this part expects the failure.
    qputenv("VL_BATCH_TEST", "listen-late=600000");
    M::InitInstance(m_settings.path());
    QSignalSpy failed(M::Instance(), &M::ConnectionFailed);
    M::Instance()->Start();
    ASSERT_TRUE(::WaitFor(failed));
    EXPECT_FALSE(M::Instance()->IsStarted());
    M::ReleaseInstance();
    // Set back before the second part, in which the program again listens late by 1500 and would
    // run up against the short deadline.
    KTBatchManagerTesting::SetConnectionDeadline(0);

    // Another process on the name is refused; the program listening later is
    // reached.
    LogCapture log;
    QLocalServer squatter;
    // Clears a socket left behind under this name, which would otherwise make listen fail.
    QLocalServer::removeServer(M::PipeName());
    ASSERT_TRUE(squatter.listen(M::PipeName()));
    // The squatter holds the name when the program is started, so success here means that the
    // manager turned it down and kept trying until the right program listened.
    ASSERT_TRUE(StartProgram("listen-late=1500"));
    EXPECT_TRUE(log.Has("is not the expected process of this user: refused"));
    Open();
}

} // namespace

// ---- crop, transformation and output profile --------------------------------

namespace {

// A picture with colour, alpha-free, of the given size.
QImage Pattern(const QSize& size, int seed)
{
    // The seed shifts all three channels, so pictures cannot be mistaken for each other: the first
    // pixel is (1, 3, 1) with seed 1 and (2, 6, 2) with seed 2.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed) % 256, (y * 5 + seed * 3) % 256, (x * y + seed) % 256));
    return image;
}

// The largest difference of a channel (alpha included) between two
// pictures, or 256 when their sizes differ.
int MaxDifference(const QImage& a, const QImage& b)
{
    // Channels differ by 255 at most, so 256 lies above any real difference and fails whatever
    // tolerance a test allows.
    if (a.size() != b.size())
        return 256;
    // A common format keeps differences of storage out of the result; a picture without alpha
    // counts as fully opaque.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                               std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
        }
    return worst;
}

// The picture as the program writes it in `format`: a JPEG goes over
// white and through the encoder at the program's quality, and is read back.
QImage AsWritten(QImage picture, const char* format)
{
    // PNG and TIFF give back the pixels they were given, so only JPEG needs the round through an
    // encoder.
    if (QByteArray(format) != "JPG")
        return picture;
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
        // Source and target are the same row, so the blending happens in place.
        VLPixelRows::OverWhite(row, row, picture.width());
    }
    // Alpha has no meaning after the blending. Both formats use 32 bits a pixel, so the picture
    // can be relabelled without converting it.
    picture.reinterpretAsFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Has to equal the quality the batch program uses; with another value the two JPEGs would
    // drift apart by more than the tolerance of 1.
    writer.setQuality(90);
    writer.write(picture);
    return QImage::fromData(bytes, "jpeg");
}

} // namespace

TEST_F(RunTest, CropAndTransformationGiveThePreviewsRendering)
{
    WriteImage(m_in + "/a.png", { 160, 100 }, "PNG");
    const QString resources = m_work.path() + "/res";
    QDir().mkpath(resources + "/texture");
    ASSERT_TRUE(Pattern({ 24, 16 }, 1).save(resources + "/texture/a.png"));
    ASSERT_TRUE(Pattern({ 10, 30 }, 2).save(resources + "/texture/b.png"));
    const QString background = m_work.path() + "/bg.png";
    ASSERT_TRUE(Pattern({ 50, 40 }, 3).save(background));
    ASSERT_TRUE(StartProgram("resources=" + QFile::encodeName(resources)));

    S::Transformation turned;
    turned.state = true;
    turned.angle = 15;
    turned.margins = QMargins(6, 4, 10, 2);
    turned.shadowSize = 4;
    turned.shadowDistance = 6;
    turned.shadowAngle = 30;
    turned.shadowColor = QColor(20, 40, 200);
    turned.backgroundColor = QColor(250, 200, 10);
    turned.opacity = 0.8;
    // Each variant is a copy of an earlier one with some fields changed, so an edit of the angle,
    // margins or shadow above reaches all of them.
    S::Transformation pattern = turned;
    pattern.backgroundType = S::Pattern;
    // Patterns count from 0 in this case: 1 stands for the second file, and the expected picture
    // is built with texture/b.png.
    pattern.backgroundPattern = 1;
    pattern.backgroundPatternOffset = QPoint(3, 5);
    pattern.backgroundOpacity = 0.6;
    S::Transformation picture = turned;
    picture.backgroundType = S::Image;
    picture.backgroundImage = background;
    // The canvas of 90x120 is upright while the input of 160x100 is wide, so a canvas size that
    // was ignored could not go unnoticed.
    picture.customOutput = true;
    picture.customSize = QSize(90, 120);
    picture.blending = 13; // multiply
    S::Transformation missing = picture;
    missing.backgroundImage = m_work.path() + "/none.png";
    S::Transformation off;

    S::Crop none;
    S::Crop wide;
    wide.type = S::Ratio16x9;
    S::Crop four;
    four.type = S::Ratio4x3;
    S::Crop custom;
    custom.type = S::CustomCrop;
    // The crop is 120 high and the picture only 100, so this case covers a crop that reaches past
    // the picture.
    custom.size = QSize(70, 120);
    custom.alignment = int(Qt::AlignRight | Qt::AlignTop);

    struct Case { const char* what; S::Crop crop; S::Transformation t; const char* format; int tolerance; };
    const Case cases[] = {
        { "4:3 only", four, off, "PNG", 0 },
        { "16:9, colour and shadow", wide, turned, "PNG", 0 },
        { "custom crop, pattern", custom, pattern, "PNG", 0 },
        { "picture on a fixed canvas", none, picture, "PNG", 0 },
        { "missing picture: no background", four, missing, "PNG", 0 },
        { "JPEG of colour and shadow", four, turned, "JPG", 1 },
    };
    const QImage input(m_in + "/a.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_session.reset();
        Open();
        // Each case writes the same name again, and a file left from the case before would raise a
        // naming question.
        QDir(m_out).removeRecursively();
        KTBatchDocument doc;
        Fill(doc, { In("a.png") });
        S& out = *doc.GetOutputSettings();
        // Takes back the limit of 300 from Fill, so that no resizing enters the comparison.
        out.SetImageSizeSettings(S::ImageSize());
        out.SetFormat(c.format, QByteArray());
        out.SetCropSettings(c.crop);
        out.SetTransformationSettings(c.t);
        ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
        ASSERT_TRUE(m_events->WaitFor("finished"));
        ASSERT_EQ(m_events->outputs.size(), 1) << m_events->list.join(", ").toStdString();

        // The expected picture is built inside the test, in the order that matters: the crop
        // first, then the transformation, which takes its output size from the cropped picture,
        // and the encoding last.
        QImage want = ApplyCrop(input, S::ToOutput(c.crop), 1.0);
        const KTOutputTransformation t = S::ToOutput(c.t);
        if (t.enabled) {
            KTOutputBackdrop backdrop;
            if (t.backgroundType == 1)
                backdrop.pattern = QImage(resources + "/texture/b.png");
            // For the missing file the background stays a null image, so the expected picture
            // shows none, and the output has to agree with that.
            if (t.backgroundType == 2 && QFileInfo::exists(t.backgroundImage))
                backdrop.background = ConvertImage(QImage(t.backgroundImage).convertToFormat(QImage::Format_ARGB32));
            QSize outputSize = want.size();
            want = ComposeTransformation(want, outputSize, t.canvasSize, t, backdrop);
        }
        want = AsWritten(want, c.format);
        const QImage got(m_events->outputs.first());
        EXPECT_LE(MaxDifference(got, want), c.tolerance);
        const bool noBackground = QString(c.what).startsWith("missing");
        // Compared with a truth value, so it works both ways: the message must come for the
        // missing picture and must stay away in the other cases.
        EXPECT_EQ(m_events->logs.join("\n").contains("cannot be read: no background is drawn"), noBackground);
        EXPECT_FALSE(m_events->logs.join("\n").contains("Not applied"));
    }
}

TEST_F(RunTest, TheOutputProfileConvertsAndIsEmbedded)
{
    WriteImage(m_in + "/a.png", { 40, 30 }, "PNG");
    ASSERT_TRUE(StartProgram());
    const QByteArray target = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    ASSERT_FALSE(target.isEmpty());
    for (const char* format : { "PNG", "JPG", "TIFF" }) {
        SCOPED_TRACE(format);
        m_session.reset();
        Open();
        // The folder is emptied for each format, so the single output asserted below is the one
        // this round wrote.
        QDir(m_out).removeRecursively();
        KTBatchDocument doc;
        Fill(doc, { In("a.png") });
        doc.GetOutputSettings()->SetImageSizeSettings(S::ImageSize());
        doc.GetOutputSettings()->SetFormat(format, QByteArray());
        doc.GetOutputSettings()->SetICCProfile(target);
        ASSERT_TRUE(m_session->Process(doc.Serialize(nullptr)));
        ASSERT_TRUE(m_events->WaitFor("finished"));
        ASSERT_EQ(m_events->outputs.size(), 1);
        const QImage got(m_events->outputs.first());
        EXPECT_EQ(got.colorSpace().iccProfile(), target);
        // The input is saved without a colour space and is taken as sRGB, hence the source profile
        // of the conversion below.
        QImage want(m_in + "/a.png");
        want = want.convertToFormat(QImage::Format_RGB32);
        // The colours are converted before AsWritten encodes them, because the losses of JPEG
        // arise in the converted values.
        VLCMSTransform(VLCMSProfile::CreateSRGB(), VLCMSProfile::FromByteArray(target))(want);
        EXPECT_LE(MaxDifference(got, AsWritten(want, format)), QByteArray(format) == "JPG" ? 1 : 0);
    }
}

TEST_F(RunTest, DamagedTransformationAndProfileSettingsAreHeldOrRefused)
{
    WriteImage(m_in + "/a.png", { 40, 30 }, "PNG");
    const QString folderPath = m_work.path() + "/folder";
    QDir().mkpath(folderPath);
    const QString damaged = m_work.path() + "/damaged.png";
    WriteBytes(damaged, QByteArray("\x89PNG\r\n\x1a\n broken", 16));
    const QString fifo = m_work.path() + "/fifo";
    // Opening a pipe for reading blocks until someone writes to it. Nobody does, so a program that
    // simply opened this path would hang and "finished" would not come.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(StartProgram());

    // Edits of the text the editor sends, as a damaged or hand-made file
    // would hold them.
    struct Case { const char* what; QString from; QString to; QSize size; const char* log; };
    // This is how the serialized text shows an empty path. The search strings have to match that
    // text character for character, quotes included.
    const QString bg = "transformationBackgroundImage=\"\"";
    const Case cases[] = {
        { "crop of 0", "cropWidth=\"800\"", "cropWidth=\"0\"", { 1, 600 }, nullptr },
        { "crop of a billion", "cropHeight=\"600\"", "cropHeight=\"1000000000\"", { 800, 10000 }, nullptr },
        { "margins past the output", "transformationMargins=\"5 5 5 5\"", "transformationMargins=\"900 900 900 900\"",
          { 40, 30 }, nullptr },
        { "opacities not numbers", "transformationOpacity=\"1\"", "transformationOpacity=\"nan\"", { 40, 30 }, nullptr },
        { "shadow past its range", "transformationShadowSize=\"5\"", "transformationShadowSize=\"99999999\"", { 40, 30 },
          nullptr },
        { "background a folder", bg, "transformationBackgroundImage=\"" + folderPath + "\"", { 40, 30 },
          "cannot be read" },
        { "background a pipe", bg, "transformationBackgroundImage=\"" + fifo + "\"", { 40, 30 }, "cannot be read" },
        { "background damaged", bg, "transformationBackgroundImage=\"" + damaged + "\"", { 40, 30 },
          "cannot be read" },
        { "profile refused", "ICCProfile=\"\"", "ICCProfile=\"00ff00ff\"", { 40, 30 }, "not a usable RGB profile" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_session.reset();
        Open();
        QDir(m_out).removeRecursively();
        KTBatchDocument doc;
        Fill(doc, { In("a.png") });
        S& out = *doc.GetOutputSettings();
        out.SetImageSizeSettings(S::ImageSize());
        S::Transformation t;
        // The transformation is on and set to a picture background, so the damaged margins,
        // opacities and background paths below are actually put to use.
        t.state = true;
        t.backgroundType = S::Image;
        out.SetTransformationSettings(t);
        S::Crop crop;
        crop.type = S::CustomCrop;
        // The default custom crop of 800x600 would change the output size, so it is set only in
        // the cases that test it; the others expect the 40x30 of the input.
        if (QString(c.what).startsWith("crop"))
            out.SetCropSettings(crop);
        // With the transformation off, the size found is that of the crop itself, and the log of
        // the profile case holds no background message.
        if (QString(c.what).startsWith("crop") || QString(c.what).startsWith("profile"))
            out.SetTransformationSettings(S::Transformation());
        QString text = doc.Serialize(nullptr);
        // Without a match, replace would do nothing and the case would pass on undamaged text.
        ASSERT_TRUE(text.contains(c.from)) << text.toStdString();
        text.replace(c.from, c.to);
        ASSERT_TRUE(m_session->Process(text));
        ASSERT_TRUE(m_events->WaitFor("finished"));
        ASSERT_EQ(m_events->outputs.size(), 1) << m_events->list.join(", ").toStdString();
        // Crop sides are held to a range and not refused: 0 becomes 1, and a billion becomes
        // 10000. In the remaining cases the output keeps the size of the input in spite of the
        // damaged value.
        EXPECT_EQ(QImage(m_events->outputs.first()).size(), c.size);
        if (c.log) {
            EXPECT_TRUE(m_events->logs.join("\n").contains(c.log)) << m_events->logs.join("\n").toStdString();
        }
    }
}
