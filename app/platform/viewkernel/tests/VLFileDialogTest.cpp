/*
 * Tests the file choosers first with scripted answers and then with the real dialog, and the
 * preview pane in between. In scripted mode a chooser call takes the next queued answer and is
 * recorded, so a test queues answers, calls the chooser, then compares the result and the recorded
 * question. The preview tests give the pane a source that makes pictures off the test's thread and
 * can be held at a gate. Two semaphores keep the sides in step: one tells the test that a file has
 * been started, the other lets the held file go on. Results reach the pane through the event loop,
 * so the tests wait for its Updated signal before looking at what it shows.
 */
#include "KTKernelTestHelpers.h"
#include "VLTestSupport.h"
#include "KTMessageBox.h"
#include "VLFileDialog.h"
#include "VLFilePreview.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>

namespace {

using KTTest::KernelTest;

class FileDialogTest : public KernelTest
{
protected:
    // Runs before each test, so each gets its own folder and a photo.jpg with known content. The
    // QFile closes at the end of this scope, which puts the bytes on disk before a test reads
    // them.
    void SetUp() override
    {
        KernelTest::SetUp();
        KTKernelTesting::SetEnabled(true);
        ASSERT_TRUE(dir.isValid());
        existing = dir.filePath("photo.jpg");
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }

    QTemporaryDir dir;
    QString existing;
};

TEST_F(FileDialogTest, OpenChoosersAnswerTheScriptAndRecordTheQuestion)
{
    // Answers are used in the order they are queued, whatever the kind of chooser: the two paths
    // go to the first call, the .velx file to the second, the folder to the third.
    KTKernelTesting::AnswerFileDialog({"/a.png", "/b.png"});
    KTKernelTesting::AnswerFileDialog({"/c.velx"});
    KTKernelTesting::AnswerFileDialog({dir.path()});
    EXPECT_EQ(VLFileDialog::GetOpenFileNames("Open", "/pictures", "Images (*.png *.jpg)"),
              QStringList({"/a.png", "/b.png"}));
    EXPECT_EQ(VLFileDialog::GetOpenFileName("Open", "/docs", "Velmora (*.velx)"), "/c.velx");
    EXPECT_EQ(VLFileDialog::GetExistingDirectory("Select a folder", "/start"), dir.path());
    const auto calls = KTKernelTesting::FileDialogCalls();
    // Must stop the test on failure, because the lines below index into the list.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].kind, KTKernelTesting::OpenFileNames);
    EXPECT_EQ(calls[0].caption, "Open");
    EXPECT_EQ(calls[0].dir, "/pictures");
    EXPECT_EQ(calls[0].filter, "Images (*.png *.jpg)");
    EXPECT_EQ(calls[1].kind, KTKernelTesting::OpenFileName);
    EXPECT_EQ(calls[2].kind, KTKernelTesting::ExistingDirectory);
}

TEST_F(FileDialogTest, CancelGivesEmptyResults)
{
    // An empty list is a scripted cancel. Two are queued for three calls, so only the third counts
    // as unanswered.
    KTKernelTesting::AnswerFileDialog({});
    KTKernelTesting::AnswerFileDialog({});
    EXPECT_TRUE(VLFileDialog::GetOpenFileNames("Open").isEmpty());
    EXPECT_TRUE(VLFileDialog::GetOpenFileName("Open").isEmpty());
    EXPECT_TRUE(VLFileDialog::GetSaveFileName("Save").isEmpty()); // unanswered: cancelled
    EXPECT_EQ(KTKernelTesting::UnansweredRuns(), 1);
}

TEST_F(FileDialogTest, SaveToANewFileAsksNothingAndReportsTheFilter)
{
    // Only a path, no file is created: the chooser finds nothing to overwrite and has no reason to
    // ask.
    const QString fresh = dir.filePath("new.png");
    KTKernelTesting::AnswerFileDialog({fresh}, "PNG (*.png)");
    // Goes in as the preselected filter and comes back as the chosen one: the recorded call holds
    // JPEG, the variable ends as PNG.
    QString filter = "JPEG (*.jpg)";
    EXPECT_EQ(VLFileDialog::GetSaveFileName("Save As", dir.path(), "JPEG (*.jpg);;PNG (*.png)", "Untitled-1",
                                           &filter),
              fresh);
    EXPECT_EQ(filter, "PNG (*.png)");
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    const auto call = KTKernelTesting::FileDialogCalls().at(0);
    EXPECT_EQ(call.kind, KTKernelTesting::SaveFileName);
    EXPECT_EQ(call.proposedName, "Untitled-1");
    EXPECT_EQ(call.selectedFilter, "JPEG (*.jpg)");
}

TEST_F(FileDialogTest, SaveOverAnExistingFileIsConfirmed)
{
    KTKernelTesting::AnswerFileDialog({existing});
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    EXPECT_EQ(VLFileDialog::GetSaveFileName("Save As", dir.path(), "JPEG (*.jpg)"), existing);
    const auto boxes = KTKernelTesting::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains("photo.jpg"));
    EXPECT_EQ(boxes[0].buttons, QList<int>({KTMessageBox::Yes, KTMessageBox::No}));
    // The default is No, so a hasty Enter does not overwrite.
    EXPECT_EQ(boxes[0].defaultButton, KTMessageBox::No);
}

TEST_F(FileDialogTest, RefusedOverwriteBringsTheChooserBack)
{
    // Choosers and message boxes are answered in turn: photo.jpg is chosen, the overwrite refused,
    // and the chooser that comes back takes other.jpg.
    const QString other = dir.filePath("other.jpg");
    KTKernelTesting::AnswerFileDialog({existing});
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    KTKernelTesting::AnswerFileDialog({other});
    EXPECT_EQ(VLFileDialog::GetSaveFileName("Save As", dir.path(), "JPEG (*.jpg)"), other);
    const auto calls = KTKernelTesting::FileDialogCalls();
    ASSERT_EQ(calls.size(), 2);
    // The second chooser starts from the refused name, so the user can edit it instead of typing
    // it again.
    EXPECT_EQ(calls[1].proposedName, "photo.jpg");

    // Closing the question without an answer does not overwrite either.
    KTKernelTesting::AnswerFileDialog({existing});
    KTKernelTesting::AnswerMessageBox(0);
    // The chooser comes back after the closed question too; this cancel is what ends the round.
    KTKernelTesting::AnswerFileDialog({});
    EXPECT_TRUE(VLFileDialog::GetSaveFileName("Save As", dir.path()).isEmpty());
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

} // namespace

// ---- the real chooser: its size, and the preview beside the open choosers

namespace {

// A preview source whose first file waits at a gate, so files chosen
// meanwhile can be seen to merge. Stopping the file opens its gate, as a
// reader's cancel ends its read, and the stopped file gets no picture.
struct GatedSource
{
    // Guards asked, stopped and gated, which Make touches outside the test's thread.
    QMutex lock;
    QStringList asked;
    QStringList stopped;
    // Released once per Make call, after the name is in asked and before the wait at the gate.
    QSemaphore started;
    QSemaphore gate;
    std::atomic<int> finished{0};
    // Holds one file only: Make reads and clears it under one lock, so the next file passes unless
    // Gate sets it again.
    bool gated = true;

    QImage Make(const QString& path, VLFileDialog::PreviewStop& stop)
    {
        bool wait = false;
        {
            QMutexLocker locker(&lock);
            asked.append(QFileInfo(path).fileName());
            wait = gated;
            gated = false;
        }
        // The lock is already given back here. Held across the wait below, it would block a test
        // that calls Gate.
        started.release();
        if (wait) {
            // Set before the wait, so a stop that comes during it releases the gate and Make can
            // return.
            stop.SetStopper([this] { gate.release(); });
            gate.acquire();
            // Taken away once the wait is over; a later stop would otherwise leave a spare permit
            // that lets the next gated file straight through.
            stop.SetStopper({});
        }
        QImage image;
        if (stop.IsStopped()) {
            QMutexLocker locker(&lock);
            stopped.append(QFileInfo(path).fileName());
        } else if (path.endsWith(".png")) {
            // Only the size matters, the pixels are never filled in. Other extensions leave the
            // image null, which the pane shows as "No preview".
            image = QImage(512, 256, QImage::Format_ARGB32);
        }
        ++finished;
        return image;
    }
    // The function keeps a pointer to this object, so the source must outlive the pane using it.
    // The tests declare the source first, or delete the pane themselves.
    VLFileDialog::PreviewSource Source()
    {
        return [this](const QString& path, VLFileDialog::PreviewStop& stop) { return Make(path, stop); };
    }
    void Gate()
    {
        QMutexLocker locker(&lock);
        gated = true;
    }
};

class FilePreviewTest : public FileDialogTest
{
protected:
    // Makes an empty file and returns its path. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    QString File(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
};

} // namespace

TEST_F(FilePreviewTest, FilesChosenWhileOneIsMadeMergeIntoTheLast)
{
    GatedSource source;
    VLFilePreview pane(source.Source());
    QSignalSpy updated(&pane, &VLFilePreview::Updated);
    const QString a = File("a.png"), b = File("b.png"), c = File("c.png");
    pane.Show(a);
    source.started.acquire();
    pane.Show(b);
    pane.Show(c);
    source.gate.release();
    // Checks before waiting, as a signal already received would not end a new wait. The signal's
    // first argument is the file's path, so an update for another file does not end the loop.
    while (updated.isEmpty() || updated.last().at(0).toString() != c)
        ASSERT_TRUE(updated.wait(VLTest::Scaled(5000)));
    EXPECT_EQ(source.asked, QStringList({"a.png", "c.png"}));
    EXPECT_EQ(pane.Shown(), c);
    ASSERT_FALSE(pane.pixmap(Qt::ReturnByValue).isNull());
    // 512 x 256 is halved to 256 x 128: the picture shrinks to fit and keeps its 2:1 shape.
    EXPECT_EQ(pane.pixmap(Qt::ReturnByValue).size(), QSize(256, 128)) << "fitted into the pane";

    // A file without a picture says so; a folder shows nothing.
    pane.Show(File("d.raw"));
    ASSERT_TRUE(updated.wait(VLTest::Scaled(5000)));
    EXPECT_EQ(pane.text(), "No preview");
    EXPECT_TRUE(pane.Shown().isEmpty());
    pane.Show(dir.path());
    // Checked without a wait: the pane clears within Show itself when given a folder.
    EXPECT_TRUE(pane.text().isEmpty());
    EXPECT_TRUE(pane.pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(FilePreviewTest, TheLastPictureGoesWhileTheNextFileIsMade)
{
    GatedSource source;
    source.gated = false;
    VLFilePreview pane(source.Source());
    QSignalSpy updated(&pane, &VLFilePreview::Updated);
    const QString a = File("a.png"), b = File("b.png"), c = File("c.raw");
    pane.Show(a);
    source.started.acquire();
    ASSERT_TRUE(updated.wait(VLTest::Scaled(5000)));
    ASSERT_EQ(pane.Shown(), a);
    // Must come before Show, or b could be finished before the empty pane is checked.
    source.Gate();
    pane.Show(b);
    source.started.acquire();
    EXPECT_TRUE(pane.Shown().isEmpty()) << "a's picture beside b";
    EXPECT_TRUE(pane.pixmap(Qt::ReturnByValue).isNull());
    source.gate.release();
    ASSERT_TRUE(updated.wait(VLTest::Scaled(5000)));
    EXPECT_EQ(pane.Shown(), b);

    // "No preview" is a file's answer too: it does not stay for the next.
    pane.Show(c);
    source.started.acquire();
    ASSERT_TRUE(updated.wait(VLTest::Scaled(5000)));
    ASSERT_EQ(pane.text(), "No preview");
    source.Gate();
    pane.Show(a);
    source.started.acquire();
    EXPECT_TRUE(pane.text().isEmpty());
    source.gate.release();
    ASSERT_TRUE(updated.wait(VLTest::Scaled(5000)));
    EXPECT_EQ(pane.Shown(), a);

    // The file shown chosen again keeps its picture.
    pane.Show(a);
    EXPECT_EQ(pane.Shown(), a);
    EXPECT_FALSE(pane.pixmap(Qt::ReturnByValue).isNull());
    // Choosing the same file again still ends in an Updated signal, though the picture never left.
    ASSERT_TRUE(updated.wait(VLTest::Scaled(5000)));
}

TEST_F(FilePreviewTest, AFileNoLongerWantedIsStopped)
{
    GatedSource source;
    const QString a = File("a.png"), b = File("b.png");
    VLFilePreview pane(source.Source());
    QSignalSpy updated(&pane, &VLFilePreview::Updated);
    // Nothing opens a's gate but the pane moving on to b.
    pane.Show(a);
    source.started.acquire();
    pane.Show(b);
    while (pane.Shown() != b)
        ASSERT_TRUE(updated.wait(VLTest::Scaled(5000)));
    EXPECT_EQ(source.stopped, QStringList({"a.png"}));
    EXPECT_EQ(updated.size(), 1) << "a stopped shows nothing";

    // Chosen again while its stopped read ends, a is made again.
    source.Gate();
    pane.Show(a);
    source.started.acquire();
    pane.Show(b);
    pane.Show(a);
    while (pane.Shown() != a)
        ASSERT_TRUE(updated.wait(VLTest::Scaled(5000)));
    // The last two entries are the stopped a and its new making; the b chosen between them was
    // replaced before its turn.
    EXPECT_EQ(source.asked, QStringList({"a.png", "b.png", "a.png", "a.png"}));
    EXPECT_EQ(source.stopped, QStringList({"a.png", "a.png"}));

    // A folder chosen stops the file too, and so does a pane that goes.
    source.Gate();
    pane.Show(b);
    source.started.acquire();
    pane.Show(dir.path());
    pane.Show(a);
    while (pane.Shown() != a || updated.last().at(0).toString() != a)
        ASSERT_TRUE(updated.wait(VLTest::Scaled(5000)));
    source.Gate();
    auto* other = new VLFilePreview(source.Source());
    other->Show(b);
    source.started.acquire();
    // Deleting the pane stops b and waits for it to end, so its name is in stopped on the next
    // line.
    delete other;
    EXPECT_EQ(source.stopped, QStringList({"a.png", "a.png", "b.png", "b.png"}));
}

TEST_F(FilePreviewTest, APaneThatGoesWaitsForTheFileInHand)
{
    GatedSource source;
    auto* pane = new VLFilePreview(source.Source());
    pane->Show(File("a.png"));
    source.started.acquire();
    source.gate.release();
    delete pane;
    // Holds only if the destructor waited. Without that, Make could still be using the source
    // after the test has destroyed it.
    EXPECT_EQ(source.finished.load(), 1);
    QCoreApplication::processEvents(); // what the task posted went with the pane
}

TEST_F(FilePreviewTest, OpenChoosersShowThePreviewAndEveryChooserKeepsItsSize)
{
    KTKernelTesting::SetEnabled(false); // the real chooser
    GatedSource source;
    source.gated = false;
    VLFileDialog::SetPreviewSource(source.Source());
    const QString photo = File("photo.png");
    struct Seen
    {
        bool preview = false;
        bool pictured = false;
        QSize size;
    };
    // Call this before the chooser, which blocks: the timer fires inside the dialog's own event
    // loop. The inner lambda copies its values because look has returned by then.
    const auto look = [&](Seen* seen, const QSize& leaveAt, bool choose) {
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen->size = dialog->size();
            auto* pane = dialog->findChild<VLFilePreview*>(QStringLiteral("FilePreview"));
            seen->preview = pane != nullptr;
            if (pane && choose) {
                // The spy is made before the file is selected, so the signal cannot slip by
                // unseen.
                QSignalSpy updated(pane, &VLFilePreview::Updated);
                dialog->selectFile(photo);
                while (pane->Shown() != photo && updated.wait(VLTest::Scaled(5000))) {
                }
                seen->pictured = !pane->pixmap(Qt::ReturnByValue).isNull();
            }
            // The size at closing is what the next chooser should open with, so the resize comes
            // before the reject.
            dialog->resize(leaveAt);
            dialog->reject();
        });
    };
    Seen open, save, again;
    look(&open, QSize(900, 600), true);
    EXPECT_TRUE(VLFileDialog::GetOpenFileName("Open", dir.path(), "Images (*.png)").isEmpty());
    EXPECT_TRUE(open.preview);
    EXPECT_TRUE(open.pictured);
    look(&save, QSize(940, 620), false);
    EXPECT_TRUE(VLFileDialog::GetSaveFileName("Save", dir.path(), "Images (*.png)").isEmpty());
    EXPECT_FALSE(save.preview) << "only open choosers show files";
    // The size passes between kinds of chooser: open leaves 900 x 600, save starts there and
    // leaves 940 x 620, which the last open chooser starts with.
    EXPECT_EQ(save.size, QSize(900, 600));
    // Also drops the function that points at the local source before that source goes out of
    // scope.
    VLFileDialog::SetPreviewSource({});
    look(&again, QSize(900, 600), false);
    EXPECT_TRUE(VLFileDialog::GetOpenFileNames("Open", dir.path(), "Images (*.png)").isEmpty());
    EXPECT_FALSE(again.preview) << "no source, no pane";
    EXPECT_EQ(again.size, QSize(940, 620));
}
