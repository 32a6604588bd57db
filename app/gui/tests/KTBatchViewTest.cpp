// The batch view: its pages, the run against the batch program built beside
// the tests, the questions, the log file (with a fixed clock), batch files
// and the input list, with scripted answers for every dialog.

#include "KTBatchView.h"
#include "KTBatchView_p.h"
#include "StyleTestSupport.h"
#include "KTBatchInputDelegate.h"
#include "VLBatchInputTableDelegate.h"
#include "VLBatchInputTableModel.h"
#include "KTBatchPreview.h"
#include "KTBatchThumbnailManager.h"
#include "VLBackgroundLoader.h"

#include "../../core/conveyor/tests/BatchTreeFixtures.h"

#include "KTBatchDocument.h"
#include "KTBatchInputModel.h"
#include "KTBatchManager.h"
#include "KTBatchManagerTesting.h"
#include "KTBatchOutput.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "KTStyle.h"
#include "KTStyleManager.h"
#include "KTStyleProxy.h"
#include "KTStyleItemModel.h"
#include "VLRecentButton.h"
#include "VLAdjustmentManager.h"
#include "VLApplication.h"
#include "VLUID.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDataStream>
#include <QScopeGuard>
#include <QMutex>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTextBrowser>
#include <QTextCodec>
#include <QToolButton>

#include <gtest/gtest.h>

// Feeds a batch view the events of a run, by direct calls to its handlers or by real runs of the
// batch program, and checks the logs, labels, buttons and pictures that result. The accessor class
// opens the view's private data and its session handlers; the fixture then gives each test its own
// temporary folders, a fixed clock, and a new manager, view and document. Answers to dialogs are
// queued before the click that uses them, in the order the dialogs appear. A real run goes through
// PrepareRun, a click on the run button, a wait for the session to open, and then UntilTheRunEnds.
class KTBatchViewTesting
{
public:
    static KTBatchViewPrivate* D(KTBatchView& view) { return view.d.get(); }
    // Opens a log without starting a run, so the handlers below have a file to write to. The
    // record counter goes back to 0, which makes the next record number 1. The ASSERT leaves only
    // this helper; a test that calls it carries on after a failure.
    static void OpenLog(KTBatchView& view)
    {
        KTBatchViewPrivate* d = D(view);
        d->logFile.setFileName(d->MakeLogFileName());
        ASSERT_TRUE(d->logFile.open(QIODevice::WriteOnly | QIODevice::Text));
        d->logRecords = 0;
    }
    static void Processed(KTBatchView& view, const QString& in, const QString& out) { view.OnFileProcessed(in, out); }
    static void Error(KTBatchView& view, const QString& in, const QString& out, int action, int code)
    {
        view.OnProcessError(in, out, action, code);
    }
    static void Log(KTBatchView& view, const QString& text) { view.OnLogMessage(text); }
    static void Finished(KTBatchView& view) { view.OnFinished(); }
    static void Cancelled(KTBatchView& view) { view.OnCancelled(); }
    static void ProgressRange(KTBatchView& view, int a, int b) { view.OnProgressRangeChanged(a, b); }
    static void Progress(KTBatchView& view, int value) { view.OnProgress(value); }
};

namespace {

using S = KTBatchOutputSettings;
using BV = KTBatchViewTesting;

// Searches all descendants by object name, so a page's nesting does not matter but renaming a
// widget does. It uses EXPECT because ASSERT cannot be used in a function that returns a value; a
// missing child is reported and null is still returned to the caller.
template <typename W>
W* ViewChild(const QObject* parent, const char* name)
{
    W* child = parent->findChild<W*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

class BatchViewTest : public ::testing::Test
{
protected:
    // The order matters: the user data folder, the clock and the manager are in place before the
    // view is built, so the view never meets the real user's folder or the real time.
    void SetUp() override
    {
        ASSERT_TRUE(m_user.isValid() && m_work.isValid());
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        // Kept for TearDown: the folder is application-wide state, and without restoring it later
        // tests would point into a temporary directory that has been deleted.
        m_previousUser = VLApplication::GetUserDataFolder();
        VLApplication::SetUserDataFolder(m_user.path());
        // The lambda reads m_now at each call rather than copying it. It captures the fixture, so
        // TearDown has to take it away before the fixture is destroyed.
        KTBatchView::SetClockForTesting([this] { return m_now; });
        // The manager's settings path lies in the temporary folder, so a policy set by one test is
        // not written among the settings of another.
        KTBatchManager::InitInstance(m_work.path() + "/settings");
        m_view = std::make_unique<KTBatchView>();
        m_document = new KTBatchDocument;
        m_document->SetDocumentName(QStringLiteral("My batch"));
        m_view->SetDocument(m_document);
    }
    // Undoes SetUp with the view first, because the view works with the manager's sessions.
    // Resetting is harmless when a test's scope guard has already dropped the view. The clock and
    // the data folder go back only after nothing is left that could ask for them.
    void TearDown() override
    {
        m_view.reset();
        KTBatchManager::ReleaseInstance();
        KTBatchView::SetClockForTesting(nullptr);
        VLApplication::SetUserDataFolder(m_previousUser);
        // A leftover answer means that a dialog the test counted on did not appear. This has to be
        // checked before Reset clears the testing state.
        EXPECT_EQ(KTKernelTesting::PendingAnswers(), 0);
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
    }

    // Writes a picture under the "in" folder and returns its path; the suffix of the name selects
    // the file format. The fill is dark cyan, with no white in it, so any pure white pixel found
    // later in an output comes from an effect and not from the source.
    QString Image(const QString& name, QSize size = { 64, 48 })
    {
        const QString path = m_work.path() + "/in/" + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Opened without the Text flag, so the "\r\n" line ends reach the comparisons unchanged on any
    // platform. A log that does not exist fails the expectation here and gives an empty string, so
    // calling this and ignoring the result is already a check of the file's name.
    QString ReadLog(const QString& name)
    {
        QFile file(m_user.path() + "/BatchProcessingLogs/" + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
        return QTextCodec::codecForName("Windows-1251")->toUnicode(file.readAll());
    }

    // Waits for events until the condition holds (the batch program answers
    // through the event loop), for at most 60 s.
    template <typename F>
    bool Until(F condition)
    {
        // The condition is tested before any event is handled, so one that already holds returns
        // without running the event loop. The time limit is looked at only between rounds of
        // events, so a long round can overrun it.
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > 60000)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        return true;
    }

    // Waits until the view's run has ended and its session is gone, so the
    // next run may start: the view lets the session go with deleteLater,
    // which the program's event loop carries out before any further click;
    // a wait that stops on the view's word alone may come back before (a
    // slow machine ends its round of events right after the run's end).
    template <typename Private>
    bool UntilTheRunEnds(Private* d)
    {
        // A null session also describes a run that has not opened one yet. Callers therefore wait
        // first until the session exists or the wait for the connection is over; otherwise this
        // would return at once, before the run began.
        if (!Until([&] { return d->session == nullptr; }))
            return false;
        // Carries out the pending deleteLater calls here, for all receivers, since null names no
        // particular one. Handling ordinary events in a nested loop may leave such deletions
        // waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The manager has the last word: the view's pointer may be null while the manager still
        // counts the old session, and a click at that moment could not start a run.
        return KTBatchManager::Instance()->IsAllowToCreateSession();
    }

    // Two pictures to PNG of at most 200 pixels, saved as "run.batch".
    void PrepareRun()
    {
        // Both pictures are larger than 200 pixels on both sides, so the size limit applies to
        // each of them.
        KTBatchInputModel* input = m_document->GetInputModel();
        input->InsertBranch(BatchTest::File("a.jpg", Image("a.jpg", { 800, 600 })), QModelIndex());
        input->InsertBranch(BatchTest::File("b.png", Image("b.png", { 300, 400 })), QModelIndex());
        m_out = m_work.path() + "/out";
        QDir().mkpath(m_out);
        S* out = m_document->GetOutputSettings();
        out->SetPath(m_out);
        S::ImageSize size;
        size.restriction = S::Maximum;
        size.size = 200;
        out->SetImageSizeSettings(size);
        out->SetFormat("PNG", QByteArray());
        // The file name is set before saving, so Save writes straight to it and opens no file
        // dialog, for which no answer is queued. The batch is then unmodified, and a click on the
        // run button leads directly to the question whether to run. The document's name stays "My
        // batch".
        m_document->SetFileName(m_work.path() + "/run.batch");
        ASSERT_TRUE(m_view->Save());
    }

    // Stands in for the user's data folder; the logs are read back from its BatchProcessingLogs
    // subfolder. Both directories are removed with the fixture, after the view has gone.
    QTemporaryDir m_user;
    QTemporaryDir m_work;
    QString m_out;
    QString m_previousUser;
    // The log's file name uses this time to the minute and its records use it to the millisecond.
    // As it does not advance, every log a test opens under one document name falls into the same
    // minute and is told apart by a number in brackets.
    QDateTime m_now { QDate(2026, 12, 15), QTime(17, 40, 54, 123) };
    std::unique_ptr<KTBatchView> m_view;
    // Not owned here: the fixture never deletes it after handing it to the view. A test that
    // replaces the view makes a new document before it uses this pointer again.
    KTBatchDocument* m_document = nullptr;
};

TEST_F(BatchViewTest, LogFilesAreNamedPerMinuteAndHoldRecordsAndTheSummary)
{
    BV::OpenLog(*m_view);
    // Records of all kinds share one numbering: this text is 1, the five files are 2 to 6, the two
    // errors 7 and 8, and the text after them 9. The summary counts files only, 5 + 2 = 7, so the
    // texts are left out of it.
    BV::Log(*m_view, "started");
    for (int i = 0; i < 5; ++i)
        BV::Processed(*m_view, "/in/" + QString::number(i) + ".jpg", "/out/" + QString::number(i) + ".png");
    // The empty output path leaves an empty field between two commas in the record. The two errors
    // differ in their action, 0 here and 1 in the next call, and the closing summary counts both.
    BV::Error(*m_view, "/in/x.jpg", "", 0, 8);
    BV::Error(*m_view, "/in/y.jpg", "/out/y.png", 1, 4);
    BV::Log(*m_view, QString::fromUtf8("Фото 日"));
    BV::Finished(*m_view);
    const QString log = ReadLog("Mybatch2026-12-15_17-40.txt");
    EXPECT_TRUE(log.startsWith("1, 15.12.2026, 17:40:54.123, started\r\n")) << qPrintable(log);
    EXPECT_TRUE(log.contains("7, 15.12.2026, 17:40:54.123, /in/x.jpg, , Error, Adjustment does not exist.\r\n"));
    EXPECT_TRUE(log.contains("2, 15.12.2026, 17:40:54.123, /in/0.jpg, /out/0.png, OK\r\n"));
    EXPECT_TRUE(log.contains(QString::fromUtf8("Фото ?\r\n"))) << "a character Windows-1251 lacks";
    EXPECT_TRUE(log.contains("\r\nImage processing finished OK.\r\nFile count: 7\r\n"));
    // Compared with endsWith to show that the summary is the last thing written and that no line
    // end follows it.
    EXPECT_TRUE(log.endsWith("OK: 5, error: 2"));

    // Twice more within the minute; a name of removed characters only.
    BV::OpenLog(*m_view);
    // A cancelled run closes its log with another sentence than a finished one. The file gets
    // "(1)" because the first log already has the plain name for this minute.
    BV::Cancelled(*m_view);
    EXPECT_TRUE(ReadLog("Mybatch2026-12-15_17-40(1).txt").contains("Image processing terminated."));
    // Characters that are unfit for file names, and also the apostrophe, the space and the tab,
    // are dropped from the name; the letters a to m stay in order. The result is a new base name,
    // so the numbering in brackets starts over and the file has no number.
    m_document->SetDocumentName(QStringLiteral("a<b>c:d\"e/f\\g|h?i*j'k l\tm"));
    BV::OpenLog(*m_view);
    BV::Finished(*m_view);
    ReadLog("abcdefghijklm2026-12-15_17-40.txt");
}

TEST_F(BatchViewTest, ProgressAndErrorsReadOnTheProcessingPage)
{
    QLabel* label = BV::D(*m_view)->progressLabel;
    BV::ProgressRange(*m_view, 0, 12);
    EXPECT_EQ(label->text(), "Processing file: 0 of 12");
    BV::Progress(*m_view, 3);
    EXPECT_EQ(label->text(), "Processing file: 3 of 12");
    auto* d = BV::D(*m_view);
    // The action decides the counter: 1 counts the file as failed at once, 0 only as a pending
    // error. One call of the first kind and two of the second give failedFiles 1 and pendingErrors
    // 2.
    BV::Error(*m_view, "/in/a.jpg", "/out/a.png", 1, 4);
    BV::Error(*m_view, "/in/b.jpg", "/out/b.png", 0, 11);
    BV::Error(*m_view, "/in/c.jpg", "", 0, 8);
    EXPECT_EQ(d->failedFiles, 1u);
    EXPECT_EQ(d->pendingErrors, 2u);
    // Each error takes one console line, with no line end after the last. When the output path is
    // empty, as for c.jpg, the arrow and the second name are left out altogether.
    const QString console = BV::D(*m_view)->console->toPlainText();
    EXPECT_EQ(console, "\"/in/a.jpg\" -> \"/out/a.png\"...Error\n\"/in/b.jpg\" -> \"/out/b.png\"...Error\n"
                       "\"/in/c.jpg\"...Error");
}

TEST_F(BatchViewTest, RunNeedsAFileAnOutputFolderAndAGoodSave)
{
    auto* run = ViewChild<QPushButton>(m_view.get(), "m_pRunBatch");
    EXPECT_FALSE(run->isEnabled());
    // The folder adds a row to the model, so a check of the row count alone would wrongly enable
    // the button; what counts is the number of files.
    m_document->GetInputModel()->InsertBranch(BatchTest::Folder("empty", {}), QModelIndex());
    EXPECT_FALSE(run->isEnabled()) << "a folder without files is not enough";
    m_document->GetInputModel()->InsertBranch(BatchTest::File("a.jpg", Image("a.jpg")), QModelIndex());
    EXPECT_TRUE(run->isEnabled());

    run->click();
    // Exactly one box shows that the click stopped at the missing folder and did not go on to ask
    // whether to run.
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().last().text, "Select output folder");

    // A modified batch is saved first; a save that fails runs nothing.
    m_document->GetOutputSettings()->SetPath(m_work.path() + "/out");
    // Setting the path has modified the batch. Without that the click would skip the save, and the
    // answers queued below would be met by other dialogs.
    ASSERT_NE(m_document->ModificationState(), 0);
    // Three answers in the order they are used: Yes to the question, a path in a folder that does
    // not exist, and the button that closes the error message.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    KTKernelTesting::AnswerFileDialog({ m_work.path() + "/no/such/folder/x" });
    KTKernelTesting::AnswerMessageBox(0x400);
    run->click();
    // The name typed was "x"; the message shows "x.batch", so the extension is added before the
    // attempt to write and not after a success.
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().last().text,
              "Batch file \"" + QDir::toNativeSeparators(m_work.path() + "/no/such/folder/x.batch")
                  + "\" cannot be saved.");
    EXPECT_EQ(m_view->GetCurrentState(), KTBatchView::Editing);
    // The view is not shown in this test, so isVisible would be false for every page. isVisibleTo
    // asks instead whether the page would appear if the view were shown.
    EXPECT_TRUE(BV::D(*m_view)->editing->isVisibleTo(m_view.get()));
}

TEST_F(BatchViewTest, SaveAsAddsTheExtensionOnlyWhenMissingAndLoadRefusesDamagedFiles)
{
    auto* save = ViewChild<QPushButton>(m_view.get(), "m_pSave");
    m_document->GetInputModel()->InsertBranch(BatchTest::File("a.jpg", Image("a.jpg")), QModelIndex());
    EXPECT_TRUE(save->isEnabled());
    KTKernelTesting::AnswerFileDialog({ m_work.path() + "/x" });
    ViewChild<QPushButton>(m_view.get(), "m_pSaveAs")->click();
    EXPECT_TRUE(QFile::exists(m_work.path() + "/x.batch"));
    // Saving under a new name renames the document after the file, extension included, and
    // remembers the folder for the next dialog. Saving also clears the modified state, which
    // disables the save button.
    EXPECT_EQ(m_document->GetDocumentName(), "x.batch");
    EXPECT_EQ(m_view->windowTitle(), "x.batch");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(VLApplication::GetBatchPathOpen(), m_work.path());
    // The extension is recognised whatever its case: "Y.BATCH" is kept as typed and no second
    // ".batch" is added.
    KTKernelTesting::AnswerFileDialog({ m_work.path() + "/Y.BATCH" });
    ViewChild<QPushButton>(m_view.get(), "m_pSaveAs")->click();
    EXPECT_TRUE(QFile::exists(m_work.path() + "/Y.BATCH"));
    EXPECT_FALSE(QFile::exists(m_work.path() + "/Y.BATCH.batch"));

    // A damaged file: an error, and the document keeps its name, file and state.
    QFile damaged(m_work.path() + "/damaged.batch");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<batch><input><inputElement");
    // Closed before loading so that the buffered bytes are on disk; the loader opens the file by
    // name.
    damaged.close();
    // Makes the state differ from the 0 that a successful load leaves behind. Otherwise the
    // comparison after the refused load could not tell a kept state from a reset one.
    m_document->GetOutputSettings()->SetPath("/somewhere");
    const int state = m_document->ModificationState();
    KTKernelTesting::AnswerFileDialog({ damaged.fileName() });
    KTKernelTesting::AnswerMessageBox(0x400);
    ViewChild<QPushButton>(m_view.get(), "m_pLoadBatch")->click();
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().last().text,
              "Batch file \"" + QDir::toNativeSeparators(damaged.fileName()) + "\" cannot be opened.");
    EXPECT_EQ(m_document->GetDocumentName(), "Y.BATCH");
    EXPECT_EQ(m_document->GetFileName(), m_work.path() + "/Y.BATCH");
    EXPECT_EQ(m_document->ModificationState(), state);

    // A good one replaces the document's contents and leaves it unmodified.
    KTKernelTesting::AnswerFileDialog({ m_work.path() + "/x.batch" });
    ViewChild<QPushButton>(m_view.get(), "m_pLoadBatch")->click();
    EXPECT_EQ(m_document->GetDocumentName(), "x.batch");
    // x.batch was saved before any output folder was set, so loading it has to clear "/somewhere";
    // a path left over here would mean the old settings were merged with the new ones.
    EXPECT_EQ(m_document->GetOutputSettings()->GetPath(), QString());
    EXPECT_EQ(m_document->ModificationState(), 0);
    EXPECT_FALSE(save->isEnabled());

    // Clearing keeps the state.
    m_view->OnBatchClear();
    EXPECT_EQ(m_document->GetInputModel()->rowCount(), 0);
    EXPECT_EQ(m_document->ModificationState(), 0);
}

// Delete in either form: a folder goes once with its selected file, rows of
// one parent bottom-up; the gallery follows the list after the removal.
TEST_F(BatchViewTest, DeleteRemovesAFolderOnceWithItsSelectedFile)
{
    for (const int mode : {VLBatchInputView::ListMode, VLBatchInputView::GalleryMode}) {
        SCOPED_TRACE(mode);
        KTBatchInputModel* input = m_document->GetInputModel();
        input->InsertBranch(BatchTest::Folder("F", { BatchTest::File("a.jpg"), BatchTest::File("b.jpg") }),
                            QModelIndex());
        input->InsertBranch(BatchTest::File("c.jpg"), QModelIndex());
        input->InsertBranch(BatchTest::File("d.jpg"), QModelIndex());
        input->InsertBranch(BatchTest::File("e.jpg"), QModelIndex());
        // The model's own change announcement, emitted by hand once all branches are in; the
        // gallery is built from it, and the cells chosen below must exist by then.
        emit input->ModelUpdated();
        VLBatchInputView* inputView = ViewChild<VLBatchInputView>(m_view.get(), "BATCHINPUTVIEW");
        inputView->SetViewMode(mode);
        const QModelIndex folder = input->index(0, 0);
        // The top rows are F, c, d and e at 0 to 3. Chosen are F, its second file b.jpg, and the
        // rows 1 and 2; e.jpg is left out so that something remains.
        const QList<QModelIndex> chosen {folder, input->index(1, 0, folder), input->index(1, 0), input->index(2, 0)};
        if (mode == VLBatchInputView::ListMode) {
            for (const QModelIndex& index : chosen)
                inputView->TreeSelectionModel()->select(index, QItemSelectionModel::Select);
        } else {
            // Through the gallery's cells, copied into the list.
            for (const QModelIndex& index : chosen)
                inputView->TableSelectionModel()->select(inputView->TableModel()->mapFromSource(index),
                                                         QItemSelectionModel::Select);
        }
        // NoUpdate makes e.jpg the current entry without touching the selection. This separates
        // the two: Delete acts on the selected rows, and the current one survives.
        inputView->TreeSelectionModel()->setCurrentIndex(input->index(3, 0), QItemSelectionModel::NoUpdate);
        QList<int> removed;
        const QMetaObject::Connection watch = QObject::connect(
            input, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex& parent, int first, int last) {
                // Any removal below the top level would report a valid parent. The selected b.jpg
                // must go along with its folder and not be removed by a step of its own.
                EXPECT_FALSE(parent.isValid());
                EXPECT_EQ(first, last);
                removed << first;
            });
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(inputView->CurrentView(), &key);
        QObject::disconnect(watch);
        // Bottom-up order keeps the remaining row numbers right: if row 0 went first, the old rows
        // 1 and 2 would become 0 and 1, and the next removal would hit the wrong entry.
        EXPECT_EQ(removed, (QList<int> {2, 1, 0}));
        ASSERT_EQ(input->rowCount(), 1);
        EXPECT_EQ(input->GetFileNodesCount(), 1);
        // The current entry, e.jpg, stays current and selected in both forms.
        EXPECT_EQ(inputView->TreeSelectionModel()->selectedRows(), QModelIndexList {input->index(0, 0)});
        EXPECT_EQ(inputView->TableSelectionModel()->selectedIndexes(),
                  QModelIndexList {inputView->TableModel()->index(0, 0)});
        // Removes the e.jpg that is left, so the second form starts from the same empty list and
        // the same row numbers.
        m_view->OnBatchClear();
    }
}

TEST_F(BatchViewTest, ARunOfTwoImagesWritesTheirOutputsAndALog)
{
    PrepareRun();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    ViewChild<QPushButton>(m_view.get(), "m_pRunBatch")->click();
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().last().text, "Do you want to run the batch?");
    auto* d = BV::D(*m_view);
    // Right after the click the session is still null, so the start must be awaited before the
    // end. The second half of the condition lets the wait finish when the connection attempt ends
    // without a session being seen here.
    ASSERT_TRUE(Until([&] { return d->session != nullptr || !d->awaitingConnection; }));
    EXPECT_EQ(m_view->GetCurrentState(), KTBatchView::Processing);
    ASSERT_TRUE(UntilTheRunEnds(d));
    EXPECT_EQ(m_view->GetCurrentState(), KTBatchView::Editing);
    EXPECT_EQ(d->processedFiles, 2u);
    EXPECT_EQ(d->progressLabel->text(), "Processing file: 2 of 2");
    ASSERT_EQ(QDir(m_out).entryList(QDir::Files).size(), 2) << "the run wrote its outputs";
    // The state is already Editing, but the processing page stays in front with its close button,
    // so the user can read the result; only the click below brings the editing page back.
    EXPECT_TRUE(BV::D(*m_view)->close->isVisibleTo(m_view.get()));
    // The log is named after the document, "My batch" without its space, and not after the file
    // run.batch it was saved to.
    const QString log = ReadLog("Mybatch2026-12-15_17-40.txt");
    EXPECT_TRUE(log.endsWith("OK: 2, error: 0")) << qPrintable(log);
    EXPECT_TRUE(BV::D(*m_view)->console->toPlainText().contains("...OK"));

    BV::D(*m_view)->close->click();
    EXPECT_TRUE(BV::D(*m_view)->editing->isVisibleTo(m_view.get()));

    // A second run meets the outputs of the first: the naming question, answered
    // Skip for this and the next conflicts, asks once and replaces nothing.
    KTBatchManager::Instance()->SetNamingPolicy(KTBatchManager::NamingAsk);
    QString asked;
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    // Runs in place of the naming dialog. It records the title and the first label, ticks each
    // check box so the choice covers the later conflicts too, and returns 2 as the dialog's
    // result.
    KTKernelTesting::AnswerDialog([&asked](KTDialog* dialog) {
        asked = dialog->windowTitle() + ": " + dialog->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively)->text();
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            box->setChecked(true);
        return 2;
    });
    // The listing is sorted by name, so the first entry is the same file before and after the run
    // and its modification time can be compared.
    const QDateTime written = QFileInfo(QDir(m_out).filePath(QDir(m_out).entryList(QDir::Files).first())).lastModified();
    ViewChild<QPushButton>(m_view.get(), "m_pRunBatch")->click();
    // The count of the run before is gone until this run's own comes.
    EXPECT_EQ(d->progressLabel->text(), "Processing file:");
    EXPECT_EQ(d->progressBar->value(), d->progressBar->minimum());
    ASSERT_TRUE(Until([&] { return d->session != nullptr || !d->awaitingConnection; }));
    ASSERT_TRUE(UntilTheRunEnds(d));
    // Two outputs are in conflict but one dialog was run, so the ticked box carried the answer
    // over to the second picture.
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 1);
    EXPECT_TRUE(asked.startsWith("Naming error")) << qPrintable(asked);
    EXPECT_GE(d->failedFiles, 1u);
    // A skipped picture counts as failed and not as processed, although the run as a whole still
    // ends with "finished OK" in its log.
    EXPECT_EQ(d->processedFiles, 0u);
    EXPECT_EQ(QFileInfo(QDir(m_out).filePath(QDir(m_out).entryList(QDir::Files).first())).lastModified(), written);
    EXPECT_TRUE(ReadLog("Mybatch2026-12-15_17-40(1).txt").contains("Image processing finished OK."));
}

// The session blob of a watermark of white text, as the editor's style holds
// it: the record of the watermark's settings under role 1.
QByteArray WhiteWatermarkBlob()
{
    // Built in two layers: first the bare record, then the blob that wraps it in a QVariant. The
    // inner stream ends with its scope, before the record is copied into the outer one.
    QByteArray record;
    {
        QDataStream stream(&record, QIODevice::WriteOnly);
        const char tag[] = "VLWatermark 1.00000";
        // Writes the tag's characters alone: writeRawData adds no length in front, and the - 1
        // leaves out the terminating zero that sizeof counts.
        stream.writeRawData(tag, int(sizeof(tag) - 1));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(40);
        // The order and the types of these fields are the format. The qint32 casts fix each number
        // at four bytes, and a field added, dropped or moved would shift all that follow. White is
        // the colour the outputs are later searched for.
        stream << qint32(0) << QRect(QPoint(5, 5), QPoint(5, 5)) << QStringLiteral("VELMORA") << font
               << QColor(Qt::white) << qint32(0) << qint32(100) << qint32(1) << qint32(1);
    }
    QByteArray blob;
    QDataStream stream(&blob, QIODevice::WriteOnly);
    // Fixes the stream format, since the way a QVariant is written depends on the stream's
    // version.
    stream.setVersion(QDataStream::Qt_5_15);
    stream << qint32(1) << qint32(1) << QVariant(record);
    return blob;
}

// A layer effect of the editor's side that keeps the data of its sessions.
// The batch view's previews set sessions from pool threads while the editor's
// side does from the interface thread, so the store is locked, as the real
// effects lock theirs.
class KeepingEffect : public VLStyleTest::RecordingEffect
{
public:
    KeepingEffect(const QString& id, VLStyleTest::EffectLog* log)
        : RecordingEffect(id, id, VLAdjustment::MayBeEffect, qRgb(0, 0, 0), log)
    {
    }
    // Accepts any bytes without looking at them. Damaged data therefore passes on the editor's
    // side and is refused only by the batch program's real effect, which is the case the run has
    // to show.
    bool SetSessionBlob(const QString& session, const QByteArray& blob) override
    {
        const QMutexLocker locker(&m_lock);
        m_blobs[session] = blob;
        return true;
    }
    QByteArray GetSessionBlob(const QString& session) const override
    {
        const QMutexLocker locker(&m_lock);
        // An unknown session gives an empty array, and value() does not add an entry for it. The
        // mutex is mutable because this const method has to lock it too.
        return m_blobs.value(session);
    }

private:
    mutable QMutex m_lock;
    QMap<QString, QByteArray> m_blobs;
};

// Counts exact, opaque white only. The blended pixels at the edges of letters do not count, so the
// result is lower than the area the text covers.
int WhitePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    }
    return count;
}

// The batch program styles every picture with the effects of the run's style,
// through the adjustments plug-in: a watermark lands on both outputs; an
// effect the program does not have, or data its effect refuses, fails each
// picture with a line in the log and writes nothing.
TEST_F(BatchViewTest, ARunAppliesTheStyleOfTheBatchToEveryPicture)
{
    const QString unknown = QStringLiteral("{0badcafe-0000-4000-8000-000000000109}");
    // Each row gives an effect with its data, then the number of output files expected, the end of
    // the log and a phrase the log must hold.
    const struct
    {
        QString effect;
        QByteArray data;
        int outputs;
        const char* summary;
        const char* logged;
    } cases[] = {
        { VLUID::ADJ_WATERMARK, WhiteWatermarkBlob(), 2, "OK: 2, error: 0", "" },
        { unknown, QByteArray(), 0, "OK: 0, error: 2", "is not registered" },
        { VLUID::ADJ_WATERMARK, QByteArray("\xff\xff\xff\x7f", 4), 0, "OK: 0, error: 2", "damaged or refused" },
    };
    // The editor's side knows the effects by their identifiers and keeps
    // their data; the batch program has the real watermark.
    VLStyleTest::EffectSet effects;
    VLStyleTest::EffectLog log;
    KeepingEffect watermark(VLUID::ADJ_WATERMARK, &log);
    KeepingEffect elsewhere(unknown, &log);
    ASSERT_TRUE(VLAdjustmentManager::GetInstance()->Register(&watermark));
    ASSERT_TRUE(VLAdjustmentManager::GetInstance()->Register(&elsewhere));
    auto* d = BV::D(*m_view);
    // The view and its sessions go before the effects do.
    const auto unregister = qScopeGuard([&] {
        m_view.reset();
        VLAdjustmentManager::GetInstance()->Unregister(watermark.GetID());
        VLAdjustmentManager::GetInstance()->Unregister(elsewhere.GetID());
    });
    // With this policy the failing pictures raise no question; no dialog answer is queued for
    // them, and the run goes on to the next picture.
    KTBatchManager::Instance()->SetProcessingPolicy(KTBatchManager::ProcessingSkip);
    PrepareRun();
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.effect));
        // Removes the previous case's outputs. They would otherwise cause naming conflicts and
        // would be counted again, hiding a run that wrote nothing.
        for (const QString& file : QDir(m_out).entryList(QDir::Files))
            QFile::remove(QDir(m_out).filePath(file));
        // Loading an empty style clears the effect of the case before, so each run has exactly one
        // effect.
        const KTStyle none;
        d->editProxy->LoadFromStyle(none);
        ASSERT_TRUE(d->editProxy->AddEffect(c.effect, c.data, true));
        // Changing the effects modifies the batch. Saving here keeps the click below to a single
        // question, the one answered with Yes.
        ASSERT_TRUE(m_view->Save());
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
        ViewChild<QPushButton>(m_view.get(), "m_pRunBatch")->click();
        ASSERT_TRUE(Until([&] { return d->session != nullptr || !d->awaitingConnection; }));
        ASSERT_TRUE(UntilTheRunEnds(d));
        const QStringList outputs = QDir(m_out).entryList(QDir::Files);
        EXPECT_EQ(outputs.size(), c.outputs);
        for (const QString& file : outputs) {
            const QImage output(QDir(m_out).filePath(file));
            EXPECT_GT(WhitePixels(output), 20) << qPrintable(file);
        }
        // With the clock fixed, the three runs write the plain name, then "(1)", then "(2)", so
        // the loop's counter picks the log of this run and not an older one.
        const QString log = ReadLog(run == 0 ? QStringLiteral("Mybatch2026-12-15_17-40.txt")
                                             : QStringLiteral("Mybatch2026-12-15_17-40(%1).txt").arg(run));
        EXPECT_TRUE(log.endsWith(c.summary)) << qPrintable(log);
        EXPECT_TRUE(log.contains(c.logged)) << qPrintable(log);
        EXPECT_FALSE(log.contains("Not applied")) << qPrintable(log);
        d->close->click();
        ++run;
    }
}

TEST_F(BatchViewTest, CloseWhileWaitingForTheBatchProgramEndsTheWait)
{
    PrepareRun();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    ViewChild<QPushButton>(m_view.get(), "m_pRunBatch")->click();
    auto* d = BV::D(*m_view);
    // No events are handled between the click and these checks, so the batch program cannot have
    // been connected yet, however fast it starts.
    ASSERT_TRUE(d->awaitingConnection);
    EXPECT_EQ(d->console->toPlainText(), "Attempt to start processing...");
    EXPECT_EQ(m_view->GetCurrentState(), KTBatchView::Editing) << "no session yet";
    EXPECT_FALSE(d->stop->isVisibleTo(m_view.get()));
    EXPECT_TRUE(d->close->isEnabled());
    d->close->click();
    EXPECT_FALSE(d->awaitingConnection);
    EXPECT_FALSE(KTBatchManager::Instance()->IsStarted()) << "the program this view started is stopped";
    // A connection reported late opens nothing.
    emit KTBatchManager::Instance()->ConnectionEstablished();
    EXPECT_EQ(d->session, nullptr);
    EXPECT_TRUE(d->editing->isVisibleTo(m_view.get()));
    EXPECT_TRUE(QDir(m_out).entryList(QDir::Files).isEmpty());
}

TEST_F(BatchViewTest, StyleButtonsFollowThePresetsAndTheUsersEdits)
{
    EXPECT_TRUE(m_view->findChildren<VLRecentButton*>().isEmpty()) << "no style manager, no buttons";
    KTStyleManager::InitInstance();
    // Releases the manager from a destructor, so this also happens when an ASSERT leaves the test
    // early and the next test does not find the instance still there.
    struct Release
    {
        ~Release() { KTStyleManager::ReleaseInstance(); }
    } release;
    m_view = std::make_unique<KTBatchView>();
    EXPECT_TRUE(m_view->findChildren<VLRecentButton*>().isEmpty()) << "no presets, no buttons at all";
    EXPECT_TRUE(BV::D(*m_view)->addEffect->isEnabled()) << "nothing to choose: effects go to the batch's own style";

    KTStyle* vivid = KTStyleManager::Instance()->CreateStyle("Vivid", nullptr);
    vivid->AppendEffect("{00000000-0000-0000-0000-000000000001}", QByteArray(), true);
    KTStyleManager::Instance()->CreateStyle("Calm", nullptr);
    m_view = std::make_unique<KTBatchView>();
    m_document = new KTBatchDocument;
    m_view->SetDocument(m_document);
    auto* d = BV::D(*m_view);
    QStringList captions;
    for (VLRecentButton* button : d->styleButtons)
        captions << button->GetFileName();
    // The first two buttons are fixed, and the presets follow in the order they were created. So
    // position 2 below is Vivid and position 3 is Calm.
    EXPECT_EQ(captions, QStringList({ "Current Style", "Normal", "Vivid", "Calm" }));

    d->styleButtons.at(2)->GetToolButton()->click();
    EXPECT_EQ(d->checkedStyleButton, d->styleButtons.at(2));
    EXPECT_NE(m_document->ModificationState(), 0) << "choosing a preset is a change";
    // An edit of the effects (the proxy's change report) moves the check to
    // "Current Style".
    emit d->editProxy->ModelChanged();
    EXPECT_EQ(d->checkedStyleButton, d->styleButtons.first());
    EXPECT_TRUE(d->styleButtons.first()->isChecked());
    EXPECT_FALSE(d->styleButtons.at(2)->isChecked());
    // Removing the checked preset checks "Current Style".
    d->styleButtons.at(3)->GetToolButton()->click();
    ASSERT_EQ(d->checkedStyleButton, d->styleButtons.at(3));
    // Role 258 holds the style's identifier. It is read before the removal because the button and
    // its index go away together with the style.
    const QString calm = d->styleButtons.at(3)->GetIndex().data(258).toString();
    KTStyleManager::Instance()->RemoveStyle(calm);
    EXPECT_EQ(d->checkedStyleButton, d->styleButtons.first());
    // Four buttons less the removed one; the fixed pair stays.
    EXPECT_EQ(d->styleButtons.size(), 3);
}


// Renamed presets rename their buttons, also presets registered after the
// view opened; a preset changed while its button is checked is loaded again,
// another preset's change leaves the shown effects alone.
TEST_F(BatchViewTest, StyleButtonsFollowRenamesAndTheCheckedPresetsChanges)
{
    KTStyleManager::InitInstance();
    struct Release
    {
        ~Release() { KTStyleManager::ReleaseInstance(); }
    } release;
    KTStyle* vivid = KTStyleManager::Instance()->CreateStyle("Vivid", nullptr);
    KTStyle* calm = KTStyleManager::Instance()->CreateStyle("Calm", nullptr);
    m_view = std::make_unique<KTBatchView>();
    m_document = new KTBatchDocument;
    m_view->SetDocument(m_document);
    auto* d = BV::D(*m_view);
    // Created after the view, so its button can come only from the view following the manager's
    // changes, not from the list read when it was built.
    KTStyle* late = KTStyleManager::Instance()->CreateStyle("Late", nullptr);
    const auto captions = [d] {
        QStringList list;
        for (VLRecentButton* button : d->styleButtons)
            list << button->GetFileName();
        return list;
    };
    ASSERT_EQ(captions(), QStringList({ "Current Style", "Normal", "Vivid", "Calm", "Late" }));

    d->styleButtons.at(2)->GetToolButton()->click();
    EXPECT_EQ(d->editProxy->GetStyleName(), "Vivid");
    vivid->SetName("Bright");
    late->SetName("Later");
    EXPECT_EQ(captions(), QStringList({ "Current Style", "Normal", "Bright", "Calm", "Later" }));
    // The proxy keeps the name it loaded, which makes the name a marker here: it stays "Vivid"
    // until the preset is really loaded again, and reads "Bright" afterwards.
    EXPECT_EQ(d->editProxy->GetStyleName(), "Vivid") << "a rename alone loads nothing";

    // Calm is not checked, so its change must not reload anything; a reload here would overwrite
    // effects the user is looking at.
    emit calm->StyleChanged();
    EXPECT_EQ(d->editProxy->GetStyleName(), "Vivid") << "another preset's change";
    emit vivid->StyleChanged();
    EXPECT_EQ(d->editProxy->GetStyleName(), "Bright") << "the checked preset is loaded again";
    EXPECT_EQ(d->checkedStyleButton, d->styleButtons.at(2)) << "and stays checked";
}

// The style buttons show what each style makes of the previewed input: the
// model holds "Current style", Normal and the presets in the buttons' order;
// a loaded input is shared with the edit proxy and, scaled to the buttons'
// picture, styled once per row; "Current Style" also shows the preview's
// own thumbnail. The effect buttons wait for a style to be chosen.
TEST_F(BatchViewTest, StyleButtonsShowTheInputStyledByTheirRows)
{
    const VLStyleTest::StyleTheme theme;
    VLStyleTest::EffectSet effects;
    const QString red = QStringLiteral("{0b5e1000-0000-4000-8000-000000000101}");
    const QString blue = QStringLiteral("{0b5e1000-0000-4000-8000-000000000102}");
    // The two effects have plain, different colours, so the colour of a button's picture tells
    // which style produced it.
    effects.Add(red, QStringLiteral("Red"), VLAdjustment::MayBeEffect, qRgb(255, 0, 0));
    effects.Add(blue, QStringLiteral("Blue"), VLAdjustment::MayBeEffect, qRgb(0, 0, 255));
    KTStyleManager::InitInstance();
    const auto release = qScopeGuard([] { KTStyleManager::ReleaseInstance(); });
    KTStyleManager::Instance()->CreateStyle("Vivid", nullptr)->AppendEffect(red, QByteArray(), true);
    KTStyleManager::Instance()->CreateStyle("Calm", nullptr)->AppendEffect(blue, QByteArray(), true);
    // The view and its proxies go before the effects and the styles.
    const auto view = qScopeGuard([this] { m_view.reset(); });
    m_view = std::make_unique<KTBatchView>();
    m_document = new KTBatchDocument;
    m_view->SetDocument(m_document);
    auto* d = BV::D(*m_view);

    ASSERT_NE(d->styleModel, nullptr);
    ASSERT_EQ(d->styleModel->rowCount(), 4);
    ASSERT_EQ(d->styleButtons.size(), 4);
    const QString uids[] = { "Current style", KTStyleItemModel::GetNormalStyleUID(),
                             KTStyleManager::Instance()->GetStyles().at(0)->GetUID(),
                             KTStyleManager::Instance()->GetStyles().at(1)->GetUID() };
    for (int row = 0; row < 4; ++row) {
        const QModelIndex index = d->styleModel->index(row, 0);
        EXPECT_EQ(d->styleModel->data(index, 258).toString(), uids[row]) << row;
        // A button finds its picture through its index, so a button at a position other than its
        // row would show another style's result.
        EXPECT_EQ(d->styleButtons.at(row)->GetIndex(), index) << "button " << row << " shows row " << row;
    }
    // Presets exist but none is chosen yet, so there is no style for an added effect to go to.
    // With no presets at all the same button starts out enabled.
    EXPECT_FALSE(d->addEffect->isEnabled());
    EXPECT_FALSE(d->removeEffect->isEnabled());
    EXPECT_FALSE(d->styleButtons.first()->GetImage().isNull()) << "the default thumbnail on Current Style";

    // An input of 200 x 100 in grey.
    QImage input(200, 100, QImage::Format_ARGB32);
    input.fill(qRgb(128, 128, 128));
    // Replaces reading from disk: whatever path is asked for, the grey picture comes back. The
    // lambda holds its own copy of the image, so it does not depend on this frame when it runs
    // later.
    d->preview->SetLoaderForTesting([input](const QString&) {
        KTBatchPreview::LoadResult result;
        result.image = QSharedPointer<QImage>::create(input);
        result.size = input.size();
        return result;
    });
    KTBatchInputModel* model = m_document->GetInputModel();
    model->InsertBranch(BatchTest::File("a.png", Image("a.png")), QModelIndex());
    emit model->ModelUpdated();
    d->inputView->TreeSelectionModel()->select(model->index(0, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Returns 0 for a null picture, because a button has none until its styling is done and the
    // condition is tested from the start.
    const auto centre = [](const QImage& picture) {
        return picture.isNull() ? QRgb(0) : picture.pixel(picture.width() / 2, picture.height() / 2);
    };
    const auto button = [d](int row) { return d->styleButtons.at(row)->GetImage(); };
    ASSERT_TRUE(Until([&] {
        // 200 x 100 scaled by 0.57 gives 114 x 57, so the proportions are kept. Normal stays grey,
        // while Vivid and Calm take the colours of their effects; the wait ends only when all
        // three are there.
        return !d->preview->IsBusy() && button(1).size() == QSize(114, 57) && centre(button(1)) == qRgb(128, 128, 128)
            && centre(button(2)) == qRgb(255, 0, 0) && centre(button(3)) == qRgb(0, 0, 255);
    })) << "Normal " << button(1).width() << "x" << button(1).height() << " " << std::hex << centre(button(1)) << ", Vivid " << centre(button(2)) << ", Calm "
        << centre(button(3));
    EXPECT_EQ(d->previewImage.Copy(), input) << "the input is the image the edit proxy's effects see";

    // Choosing a preset enables the effect buttons; the preview's styled
    // thumbnail then reaches the checked "Current Style" only.
    d->styleButtons.at(2)->GetToolButton()->click();
    EXPECT_TRUE(d->addEffect->isEnabled());
    EXPECT_TRUE(d->removeEffect->isEnabled());
    const QImage before = button(0);
    auto thumbnail = QSharedPointer<QImage>::create(8, 8, QImage::Format_ARGB32);
    thumbnail->fill(qRgb(0, 255, 0));
    // Called by name through the meta-object system. Sender and receiver live in this thread, so
    // the call has taken effect when it returns and the result can be compared at once.
    QMetaObject::invokeMethod(d->preview, "ContentUpdated", Q_ARG(QSharedPointer<QImage>, thumbnail));
    EXPECT_EQ(button(0), before) << "Current Style is not checked";
    emit d->editProxy->ModelChanged();
    ASSERT_TRUE(d->styleButtons.first()->isChecked());
    QMetaObject::invokeMethod(d->preview, "ContentUpdated", Q_ARG(QSharedPointer<QImage>, thumbnail));
    EXPECT_EQ(button(0), *thumbnail);
    // The change reported above may have started new styling work; it has to finish before the
    // view is replaced.
    ASSERT_TRUE(Until([&] { return !d->preview->IsBusy(); }));

    // A batch read from its file brings a style of its own to edit.
    m_view = std::make_unique<KTBatchView>();
    m_document = new KTBatchDocument;
    m_view->SetDocument(m_document);
    // The old pointer belonged to the view just destroyed, so it must be fetched again.
    d = BV::D(*m_view);
    ASSERT_FALSE(d->addEffect->isEnabled());
    emit m_document->DocumentRead();
    EXPECT_TRUE(d->addEffect->isEnabled());
    EXPECT_TRUE(d->removeEffect->isEnabled());
}


// The input's thumbnails: one job per (node, path) however often a row is
// painted, the arrival announced by node, waiting jobs dropped when a view
// goes (the batch in flight still ends and is cached).
TEST_F(BatchViewTest, ThumbnailsAreMadeOncePerNodeAndPathAndDroppedWhenTheViewGoes)
{
    KTBatchThumbnailManager* thumbnails = KTBatchThumbnailManager::Instance();
    VLBackgroundLoader* loader = thumbnails->Loader();
    // The thumbnail manager is a single instance shared by all tests, so work left by an earlier
    // one would spoil the counts below.
    loader->WaitForIdle();
    auto* d = BV::D(*m_view);
    EXPECT_TRUE(qobject_cast<KTBatchInputDelegate*>(d->inputView->Tree()->itemDelegate()));
    EXPECT_TRUE(qobject_cast<VLBatchInputTableDelegate*>(d->inputView->Table()->itemDelegate()));

    // Only the addresses of these three are used, as identifiers of nodes; their values are not
    // looked at.
    int a = 0, b = 0, c = 0;
    const QString gone = m_work.path() + "/gone.jpg";
    QImage image(1, 1, QImage::Format_ARGB32);
    QSignalSpy ready(thumbnails, &KTBatchThumbnailManager::ThumbnailReady);
    EXPECT_FALSE(thumbnails->GetThumbnail(image, gone, &a));
    EXPECT_FALSE(thumbnails->GetThumbnail(image, gone, &a));
    EXPECT_EQ(image.size(), QSize(1, 1)) << "a miss leaves the picture as it was";
    // A job may be waiting or already running at this moment, so the sum is compared. Two requests
    // for the same node and path make one job.
    EXPECT_EQ(loader->RunningCount() + loader->PendingCount(), 1);
    EXPECT_FALSE(thumbnails->GetThumbnail(image, gone, &b));
    EXPECT_FALSE(thumbnails->GetThumbnail(image, gone + "2", &c));
    // The first job is running and the other two wait. Node b with the same path and node c with
    // another path each get a job, since both parts form the key.
    EXPECT_EQ(loader->PendingCount(), 2) << "another node, another path: jobs of their own";

    m_view.reset();
    EXPECT_EQ(loader->PendingCount(), 0);
    loader->WaitForIdle();
    // One announcement for three jobs: that of the job in flight. It comes although the file does
    // not exist, because a result without a picture is a result as well.
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.first().first().value<void*>(), static_cast<void*>(&a));
    EXPECT_FALSE(thumbnails->GetThumbnail(image, gone, &a)) << "cached without a picture";
    EXPECT_EQ(loader->RunningCount() + loader->PendingCount(), 0) << "and not asked for again";
    EXPECT_FALSE(thumbnails->GetThumbnail(image, gone, &b));
    EXPECT_EQ(loader->RunningCount() + loader->PendingCount(), 1) << "the dropped one is asked for again";
    // Lets the last job end inside the test, while the addresses and the loader's state are still
    // its own concern, so that the next test starts with an idle loader.
    loader->WaitForIdle();

}

// The two mode buttons switch the forms, the button of the form shown in
// full colour; a gallery cell chosen previews its file, as a list row does.
TEST_F(BatchViewTest, TheModeButtonsSwitchTheFormsAndTheChosenCellIsPreviewed)
{
    auto* d = BV::D(*m_view);
    // Shared with the load tasks, which may outlive the test's frame.
    struct Loads
    {
        QMutex mutex;
        QStringList files;
    };
    const auto loads = std::make_shared<Loads>();
    d->preview->SetLoaderForTesting([loads](const QString& file) {
        QMutexLocker lock(&loads->mutex);
        loads->files << file;
        return KTBatchPreview::LoadResult();
    });
    auto* gallery = ViewChild<QToolButton>(m_view.get(), "m_pTableViewBtn");
    auto* list = ViewChild<QToolButton>(m_view.get(), "m_pListViewBtn");
    EXPECT_EQ(gallery->toolTip(), "Display as a gallery");
    EXPECT_EQ(list->toolTip(), "Display as a list");
    EXPECT_EQ(gallery->size(), QSize(25, 25));
    EXPECT_TRUE(gallery->autoRaise());
    EXPECT_EQ(d->inputView->GetViewMode(), VLBatchInputView::GalleryMode);
    // Copies of a QIcon share one cache key, so equal keys show that the button holds this very
    // icon and not merely one that looks like it.
    EXPECT_EQ(gallery->icon().cacheKey(), d->galleryIcon.cacheKey());
    EXPECT_EQ(list->icon().cacheKey(), d->listIconDimmed.cacheKey());
    list->click();
    EXPECT_EQ(d->inputView->GetViewMode(), VLBatchInputView::ListMode);
    EXPECT_EQ(gallery->icon().cacheKey(), d->galleryIconDimmed.cacheKey());
    EXPECT_EQ(list->icon().cacheKey(), d->listIcon.cacheKey());
    gallery->click();
    EXPECT_EQ(d->inputView->GetViewMode(), VLBatchInputView::GalleryMode);
    EXPECT_EQ(gallery->icon().cacheKey(), d->galleryIcon.cacheKey());

    KTBatchInputModel* input = m_document->GetInputModel();
    input->InsertBranch(BatchTest::File("a.jpg", Image("a.jpg")), QModelIndex());
    input->InsertBranch(BatchTest::File("b.jpg", Image("b.jpg")), QModelIndex());
    emit input->ModelUpdated();
    VLBatchInputTableModel* table = d->inputView->TableModel();
    // Row 0, column 1 is the second cell of the gallery's first line, which stands for row 1 of
    // the list, b.jpg.
    d->inputView->TableSelectionModel()->select(table->index(0, 1), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(Until([&] { return !d->preview->IsBusy(); }));
    {
        QMutexLocker lock(&loads->mutex);
        // Exactly one load, of the chosen file: neither filling the list nor a.jpg in the first
        // cell has started one. The lock is needed because the loader adds names from other
        // threads.
        EXPECT_EQ(loads->files, QStringList {m_work.path() + "/in/b.jpg"});
    }
    EXPECT_EQ(d->inputView->TreeSelectionModel()->selectedRows(), QModelIndexList {input->index(1, 0)});
    d->inputView->TableSelectionModel()->clearSelection();
    // The selection follows in both directions of change: emptying the gallery's also empties the
    // list's.
    EXPECT_TRUE(d->inputView->TreeSelectionModel()->selectedRows().isEmpty());
    ASSERT_TRUE(Until([&] { return !d->preview->IsBusy(); }));
}

// Thumbnails of shown inputs arriving together cost one repaint: one timer
// is started for ten arrivals, its event repaints the form shown once;
// inputs not shown start nothing. The timer is the test's own.
TEST_F(BatchViewTest, TenThumbnailsWithinTheRepaintDelayCostOneRepaint)
{
    QList<int> started;
    QList<int> killed;
    // Records the delay asked for and hands back a made-up id. No real timer exists, so nothing
    // fires by itself and the test decides when the delay is over.
    KTBatchViewPrivate::startTimer = [&](QObject*, int msecs) {
        started << msecs;
        return 4711;
    };
    KTBatchViewPrivate::killTimer = [&](QObject*, int id) { killed << id; };
    // The two replacements refer to locals of this test, so they are removed on any way out; a
    // later call through them would reach a frame that is gone.
    const auto restore = qScopeGuard([] {
        KTBatchViewPrivate::startTimer = nullptr;
        KTBatchViewPrivate::killTimer = nullptr;
    });
    KTBatchInputModel* input = m_document->GetInputModel();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        input->InsertBranch(BatchTest::File(name, m_work.path() + "/missing/" + name), QModelIndex());
    emit input->ModelUpdated();
    auto* d = BV::D(*m_view);
    m_view->resize(1126, 730);
    m_view->show();
    QCoreApplication::processEvents();
    KTBatchThumbnailManager::Instance()->Loader()->WaitForIdle();
    // Showing the view has asked for thumbnails, and their arrival may already have started a
    // repaint. Its event is delivered here, so that both forms begin with no timer pending; -1
    // means none is set.
    if (d->thumbnailTimer != -1) {
        QTimerEvent due(d->thumbnailTimer);
        QCoreApplication::sendEvent(m_view.get(), &due);
    }
    QCoreApplication::processEvents();
    int paints = 0;
    struct PaintCounter : QObject
    {
        int* paints;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++*paints;
            // Returns false so that the paint event goes on to the viewport; the filter only
            // counts.
            return false;
        }
    } counter;
    counter.paints = &paints;

    for (const int mode : {VLBatchInputView::GalleryMode, VLBatchInputView::ListMode}) {
        SCOPED_TRACE(mode);
        d->inputView->SetViewMode(mode);
        QWidget* viewport = d->inputView->CurrentView()->viewport();
        viewport->installEventFilter(&counter);
        // The form newly shown lays out and paints first.
        for (int round = 0; round < 50; ++round) {
            paints = 0;
            QCoreApplication::processEvents();
            if (paints == 0)
                break;
        }
        ASSERT_EQ(paints, 0);
        started.clear();
        killed.clear();
        // The address of a local matches no node of the model, so this arrival belongs to an input
        // that is not shown.
        int stranger = 0;
        emit KTBatchThumbnailManager::Instance()->ThumbnailReady(&stranger);
        EXPECT_TRUE(started.isEmpty()) << "an input not shown";
        for (int i = 0; i < 10; ++i)
            emit KTBatchThumbnailManager::Instance()->ThumbnailReady(input->index(i % 4, 0).internalPointer());
        // The ten arrivals go round the four rows, 0 1 2 3 0 1 2 3 0 1. The first starts a timer
        // of 100 ms and the nine after it find one running.
        EXPECT_EQ(started, QList<int> {100});
        QCoreApplication::processEvents();
        // The arrivals alone must not paint; the repaint waits for the timer's event sent below.
        EXPECT_EQ(paints, 0);
        QTimerEvent due(4711);
        QCoreApplication::sendEvent(m_view.get(), &due);
        QCoreApplication::processEvents();
        EXPECT_EQ(paints, 1);
        // The timer is stopped at its first event, so it acts once; a timer left running would
        // repaint again at each interval.
        EXPECT_EQ(killed, QList<int> {4711});
        emit KTBatchThumbnailManager::Instance()->ThumbnailReady(input->index(0, 0).internalPointer());
        EXPECT_EQ(started.size(), 2) << "a later arrival repaints again";
        QTimerEvent again(4711);
        // Delivers the second timer's event too, so no timer is pending when the loop moves on to
        // the other form; there the first arrival has to start one again.
        QCoreApplication::sendEvent(m_view.get(), &again);
        viewport->removeEventFilter(&counter);
    }
}

} // namespace
