// The run of a batch (KTBatchView, KTBatchViewPrivate): its session with the
// batch manager, the progress and processing pages, and the log file.

#include "KTBatchView.h"

#include "KTBatchView_p.h"

#include "KTBatchPreview.h"
#include "VLBatchFSSettings.h"

#include <KTBatchDocument.h>
#include <KTBatchManager.h>
#include <KTBatchMessage.h>
#include <KTBatchSession.h>
#include <KTMessageBox.h>
#include <KTStyle.h>
#include <KTStyleProxy.h>
#include <VLApplication.h>
#include <VLDiagnostics.h>

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextStream>

namespace {

const char* const kLogFolder = "BatchProcessingLogs";

// The comma inside the format splits date and time into two columns of a log record.
const char* const kLogStampFormat = "dd.MM.yyyy, hh:mm:ss.zzz";

const char* const kSummaryTimeFormat = "dd.MM.yyyy hh:mm:ss.zzz";

} // namespace

// --- the run ------------------------------------------------------------------

void KTBatchView::OnRun()
{
    // Each return on the way leaves the editing page as it is; the run starts once the output
    // folder is set, the user has agreed and a modified document has been saved.
    if (!d->document)
        return;
    KTBatchOutputSettings* settings = d->document->GetOutputSettings();
    if (!settings || settings->GetPath().isEmpty()) {
        KTMessageBox::Warning(this, tr("Warning"), tr("Select output folder"), KTMessageBox::Ok);
        return;
    }
    KTMessageBox box(this);
    box.setWindowTitle(tr("Warning"));
    box.SetIcon(KTMessageBox::WarningIcon);
    const bool modified = d->document->ModificationState() != 0;
    if (modified) {
        box.SetText(tr("Batch will be saved before running. Do you want to proceed?"));
        box.AddButton(tr("Yes, save and run"), KTMessageBox::Yes);
        box.AddButton(tr("No, return back"), KTMessageBox::No);
    } else {
        box.SetText(tr("Do you want to run the batch?"));
        box.AddButton(KTMessageBox::Yes);
        box.AddButton(KTMessageBox::No);
    }
    box.SetDefaultButton(KTMessageBox::Yes);
    if (box.Exec() != KTMessageBox::Yes)
        return;
    // A failed or abandoned save ends the attempt.
    if (modified && !Save())
        return;
    d->BeginRun();
}

// The two pages take turns in cell (0, 0) of the view's layout, which must be a QGridLayout for
// the cast to hold. The page taken out loses its parent, so while it is away the view does not own
// it.
void KTBatchViewPrivate::ShowProcessingPage(bool show)
{
    auto* grid = static_cast<QGridLayout*>(view->layout());
    QWidget* from = show ? editing : processing;
    QWidget* to = show ? processing : editing;
    from->hide();
    grid->removeWidget(from);
    from->setParent(nullptr);
    to->setParent(view);
    grid->addWidget(to, 0, 0);
    // setParent hides a widget, so the page has to be shown explicitly after it.
    to->show();
    view->update();
}

void KTBatchViewPrivate::Console(const QString& line)
{
    console->append(line);
}

// Prepares the processing page, then takes one of two paths: with the manager already started the
// session opens at once, otherwise the manager is started and OnConnected opens the session later.
void KTBatchViewPrivate::BeginRun()
{
    // Cleared before any check, so that a wait left from an earlier attempt cannot react to a
    // later connect or disconnect.
    awaitingConnection = false;
    reconnectAfterFailure = false;
    KTBatchManager* manager = KTBatchManager::Instance();
    if (!manager || !manager->IsAllowToCreateSession()) {
        KTMessageBox::Warning(view, KTBatchView::tr("Warning"),
                              KTBatchView::tr("Cannot run several batch processes at the same time."),
                              KTMessageBox::Ok);
        return;
    }
    // Not tested for null here: OnRun has already turned away a missing document or missing
    // settings.
    KTBatchOutputSettings* settings = document->GetOutputSettings();
    processingPreview->SetInputFile(QString());
    processingPreview->SetTransformation(settings->GetTransformationSettings());
    processingPreview->SetCrop(settings->GetCropSettings());
    processingName->clear();
    console->clear();
    // Until a session exists there is nothing to pause or stop, but Close stays usable so that the
    // wait for the connection can be given up.
    pause->show();
    pause->setEnabled(false);
    resume->hide();
    stop->hide();
    close->show();
    close->setEnabled(true);
    // The run before left its count: this run's comes with its range.
    progressBar->setValue(progressBar->minimum());
    progressLabel->setText(KTBatchView::tr("Processing file:"));

    // The temporary style carries the current look of the editing page over to the processing
    // page.
    KTStyle style;
    editProxy->SaveToStyle(style);
    processingProxy->LoadFromStyle(style);
    ShowProcessingPage(true);
    if (manager->IsStarted()) {
        OpenBatchSession();
        return;
    }
    Console(KTBatchView::tr("Attempt to start processing..."));
    // Both flags are set before Start, so a connection reported while Start is still running is
    // not ignored by OnConnected.
    awaitingConnection = true;
    startedProgram = true;
    manager->Start();
}

void KTBatchView::OnConnected()
{
    if (!d->awaitingConnection)
        return;
    // Cleared before the session is opened: if that fails and the manager is stopped,
    // OnDisconnected must find reconnectAfterFailure, not a pending wait, or it would report a
    // failed connection instead of reconnecting.
    d->awaitingConnection = false;
    d->OpenBatchSession();
}

// Three cases: a disconnect during the wait ends the attempt, one caused by OpenBatchSession after
// a failed session starts the manager again, and with neither flag set nothing happens.
void KTBatchView::OnDisconnected()
{
    if (d->awaitingConnection) {
        d->awaitingConnection = false;
        d->Console(tr("Connection to batch server failed."));
    } else if (d->reconnectAfterFailure) {
        d->reconnectAfterFailure = false;
        d->Console(tr("Trying reconnect to batch server."));
        d->awaitingConnection = true;
        if (KTBatchManager* manager = KTBatchManager::Instance())
            manager->Start();
    }
}

// Turns an established connection into a running batch: creates the session, connects its signals,
// opens the log, resets the counters and sends the serialized document.
void KTBatchViewPrivate::OpenBatchSession()
{
    KTBatchManager* manager = KTBatchManager::Instance();
    KTBatchManager::KTBatchSession* created = manager ? manager->CreateBatchSession() : nullptr;
    if (!created) {
        Console(KTBatchView::tr("No response from batch server."));
        // Set before Stop, because OnDisconnected reads it to tell this deliberate stop from a
        // lost connection.
        reconnectAfterFailure = true;
        if (manager)
            manager->Stop();
        return;
    }
    // From here on, Close no longer has a program of this attempt to stop.
    startedProgram = false;
    session = created;
    using S = KTBatchManager::KTBatchSession;
    using V = KTBatchView;
    // All signals are connected before Process is called, so nothing the session reports from the
    // start of the work is missed.
    QObject::connect(created, &S::Finished, view, &V::OnFinished);
    QObject::connect(created, &S::Paused, view, &V::OnPaused);
    QObject::connect(created, &S::Resumed, view, &V::OnResumed);
    QObject::connect(created, &S::Cancelled, view, &V::OnCancelled);
    QObject::connect(created, &S::Aborted, view, &V::OnAborted);
    QObject::connect(created, &S::ProgressRange, view, &V::OnProgressRangeChanged);
    QObject::connect(created, &S::Progress, view, &V::OnProgress);
    QObject::connect(created, &S::FileInProgress, view, &V::OnFileInProgress);
    QObject::connect(created, &S::FileProcessed, view, &V::OnFileProcessed);
    QObject::connect(created, &S::LogMessage, view, &V::OnLogMessage);
    QObject::connect(created, &S::ProcessError, view, &V::OnProcessError);
    QObject::connect(created, &S::InputQuestion, view, &V::OnInputQuestion);
    QObject::connect(created, &S::OutputQuestion, view, &V::OnOutputQuestion);
    QObject::connect(created, &S::ProcessingQuestion, view, &V::OnProcessingQuestion);
    QObject::connect(created, &S::NamingQuestion, view, &V::OnNamingQuestion);
    QObject::connect(created, &S::WriteToFormatQuestion, view, &V::OnWriteToFormatQuestion);
    view->SyncStyle();

    // QFile must not be given a new name while it is open, so the log of an earlier run is closed
    // first.
    logFile.close();
    logFile.setFileName(MakeLogFileName());
    // A log that cannot be opened does not stop the run. Its records are then dropped with a
    // diagnostic message, and EndRun writes no summary.
    if (!logFile.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        VL_LOG(QStringLiteral("Error to open batch log file \"%1\"").arg(logFile.fileName()));
    // Reset before Process, since the session's signals begin to count files from then on.
    pendingErrors = failedFiles = processedFiles = 0;
    logRecords = 0;
    const QString text = document->Serialize(console);
    if (!created->Process(text))
        Console(KTBatchView::tr("Connection to batch server failed."));
    pause->show();
    pause->setEnabled(true);
    resume->hide();
    stop->show();
    // The enabled state of Stop is more than looks: Question refuses to open a dialog while the
    // button is disabled.
    stop->setEnabled(true);
    close->hide();
    progressBar->setValue(progressBar->minimum());
    VLApplication::SendStatisticsEvent(QStringLiteral("batch_run"), 108);
}

void KTBatchView::OnProgressRangeChanged(int minimum, int maximum)
{
    // The maximum is kept in the bar, and OnProgress reads it back for its label. With a range of
    // 0 to 12 the label starts as "0 of 12", and a progress value of 5 makes it "5 of 12".
    d->progressBar->setRange(minimum, maximum);
    d->progressLabel->setText(tr("Processing file: %1 of %2").arg(0).arg(maximum));
}

void KTBatchView::OnProgress(int value)
{
    d->progressBar->setValue(value);
    d->progressLabel->setText(tr("Processing file: %1 of %2").arg(value).arg(d->progressBar->maximum()));
}

void KTBatchView::OnFileInProgress(const QString& path)
{
    d->processingName->setText(QFileInfo(path).fileName());
    d->processingPreview->SetInputFile(path);
}

void KTBatchView::OnFileProcessed(const QString& input, const QString& output)
{
    const QString in = QDir::toNativeSeparators(input);
    const QString out = QDir::toNativeSeparators(output);
    d->Console(tr("\"%1\" -> \"%2\"...OK").arg(in, out));
    d->WriteLogRecord({ in, out, tr("OK") });
    ++d->processedFiles;
}

void KTBatchView::OnLogMessage(const QString& text)
{
    d->Console(text);
    d->WriteLogRecord({ text });
}

// Keeps the paths and the code for the question handlers, which get no arguments of their own,
// then logs the error and counts it.
void KTBatchView::OnProcessError(const QString& input, const QString& output, int action, int code)
{
    d->lastErrorInput = QDir::toNativeSeparators(input);
    d->lastErrorOutput = QDir::toNativeSeparators(output);
    d->lastErrorCode = code;
    const QString description = KTBatchMessage::ErrorDescription(static_cast<KTBatchMessage::Error>(code));
    // In this case the output path is left out of the console line. The log record gets an empty
    // field in its place, so the word for the error and the description stay in the same columns.
    if (action != 1 && code == 8) {
        d->Console(tr("\"%1\"...Error").arg(d->lastErrorInput));
        d->WriteLogRecord({ d->lastErrorInput, QString(), tr("Error"), description });
    } else {
        d->Console(tr("\"%1\" -> \"%2\"...Error").arg(d->lastErrorInput, d->lastErrorOutput));
        d->WriteLogRecord({ d->lastErrorInput, d->lastErrorOutput, tr("Error"), description });
    }
    // Action 1 makes the file failed at once. Any other action leaves it pending until a question
    // handler settles it; what is still pending at the end counts as an error.
    if (action == 1)
        ++d->failedFiles;
    else
        ++d->pendingErrors;
}

// Common end of finished, cancelled and aborted runs: only Close remains usable, the session is
// given up and the log gets its summary.
void KTBatchViewPrivate::EndRun(bool terminated)
{
    pause->show();
    pause->setEnabled(false);
    resume->hide();
    stop->hide();
    close->show();
    close->setEnabled(true);
    // The slots that call this run on the session's own signals, so deleting it directly would
    // destroy the sender in the middle of its emission. Clearing the pointer afterwards makes
    // Question drop an answer that comes too late.
    if (session)
        session->deleteLater();
    session = nullptr;
    if (logFile.isOpen()) {
        // The finish time has to be set first, because WriteLogSummary prints it.
        finishTime = Now();
        WriteLogSummary(terminated);
    }
}

void KTBatchView::OnFinished()
{
    d->EndRun(false);
    VLApplication::SendStatisticsEvent(QStringLiteral("batch_finished"), 111);
}

void KTBatchView::OnCancelled()
{
    d->EndRun(true);
    VLApplication::SendStatisticsEvent(QStringLiteral("batch_stop"), 110);
}

void KTBatchView::OnAborted()
{
    // Read before EndRun, which closes the log; afterwards isOpen would be false and the user
    // would never be pointed to the file.
    const bool logged = d->logFile.isOpen();
    const QString name = QDir::toNativeSeparators(d->logFile.fileName());
    d->EndRun(true);
    if (logged) {
        d->Console(tr("Abnormal termination of batch processing.\nSee log file: \"%1\"").arg(name));
        KTMessageBox::Warning(this, tr("Warning"),
                              tr("Abnormal termination of batch processing.\nSee log file: \"%1\"").arg(name));
    }
}

void KTBatchView::OnPaused()
{
    d->pause->hide();
    d->resume->show();
    d->resume->setEnabled(true);
    d->stop->show();
    // Enables Stop again after OnProcessingPause disabled it, which also lets questions through
    // again.
    d->stop->setEnabled(true);
    d->close->hide();
    VLApplication::SendStatisticsEvent(QStringLiteral("batch_pause"), 109);
}

void KTBatchView::OnResumed()
{
    d->pause->show();
    d->pause->setEnabled(true);
    d->stop->show();
    d->stop->setEnabled(true);
    d->resume->hide();
    d->close->hide();
}

// Sends the request and locks the buttons. The page changes to its paused state when the session
// confirms in OnPaused; until then a second click is impossible and Question returns false.
void KTBatchView::OnProcessingPause()
{
    if (d->session)
        d->session->Pause();
    d->pause->setEnabled(false);
    d->stop->setEnabled(false);
}

void KTBatchView::OnProcessingResume()
{
    if (d->session)
        d->session->Resume();
    d->stop->setEnabled(false);
    d->resume->setEnabled(false);
}

void KTBatchView::OnProcessingStop()
{
    if (d->session)
        d->session->Cancel();
    d->pause->setEnabled(false);
    d->stop->setEnabled(false);
    // All three are locked because a stop can be asked for from the running or the paused state;
    // the page stays like this until EndRun sets the buttons anew.
    d->resume->setEnabled(false);
}

void KTBatchView::StopProcessing()
{
    // isVisibleTo ignores whether the view itself is on screen, so a run is also stopped while the
    // view is hidden. The test of the Stop button leaves out a page that is still waiting for a
    // connection or has already ended its run.
    if (d->processing->isVisibleTo(this) && d->session && d->stop->isVisibleTo(this))
        OnProcessingStop();
}

void KTBatchView::OnProcessingClose()
{
    // Closing while the batch program is still awaited ends the wait, so no
    // run starts behind the editing page.
    if (d->awaitingConnection || d->reconnectAfterFailure) {
        // Cleared before Stop, so that the disconnect that follows is neither reported as a
        // failure nor answered with a restart.
        d->awaitingConnection = false;
        d->reconnectAfterFailure = false;
        // A program that was already running before this attempt is left running.
        if (d->startedProgram) {
            if (KTBatchManager* manager = KTBatchManager::Instance())
                manager->Stop();
        }
    }
    d->startedProgram = false;
    d->processingPreview->SetInputFile(QString());
    d->ShowProcessingPage(false);
}

// --- the log file ------------------------------------------------------------------

QDateTime KTBatchViewPrivate::Now()
{
    // The clock is static and shared by all views. Setting an empty function brings back the
    // system time.
    return clock ? clock() : QDateTime::currentDateTime();
}

void KTBatchView::SetClockForTesting(std::function<QDateTime()> clock)
{
    KTBatchViewPrivate::clock = std::move(clock);
}

// Besides building the path it sets startTime, which the summary prints later, so it is to be
// called once for each run.
QString KTBatchViewPrivate::MakeLogFileName()
{
    const QString data = VLApplication::GetUserDataFolder();
    QDir(data).mkpath(QLatin1String(kLogFolder));
    startTime = Now();
    const QString prefix = data + QDir::separator() + QLatin1String(kLogFolder) + QDir::separator();
    const QString time = startTime.toString(QStringLiteral("yyyy-MM-dd_hh-mm"));
    QString name;
    if (document) {
        // Takes out characters that cannot stand in a file name on Windows, and also apostrophes
        // and white space. "My: photos*" becomes "Myphotos".
        static const QRegularExpression forbidden(QStringLiteral("<|>|\\:|\\\"|\\/|\\\\|\\||\\?|\\*|\\'|\\s"));
        name = document->GetDocumentName();
        name.remove(forbidden);
    }
    QString path = prefix + name + time + QLatin1String(".txt");
    // The time in the name stops at minutes, so two runs of one document in the same minute would
    // share a file, and opening it with Truncate would wipe the first log. The second run gets
    // "Myphotos2024-03-05_14-07(1).txt", the next "(2)".
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = prefix + name + time + QStringLiteral("(%1)").arg(n) + QLatin1String(".txt");
    return path;
}

// Writes one line of number, date, time and fields, separated by commas. The third record of a run
// could read "3, 05.03.2024, 14:07:09.250, a.jpg, b.jpg, OK". Fields are written as they are,
// without quoting.
void KTBatchViewPrivate::WriteLogRecord(const QStringList& fields)
{
    if (!logFile.isOpen()) {
        VL_LOG(QStringLiteral("Error to add log record. Log file is not open."));
        return;
    }
    QTextStream stream(&logFile);
    stream.setCodec("Windows-1251");
    // Raised before it is written, so the numbering of each run begins at 1.
    stream << ++logRecords << ", " << Now().toString(QLatin1String(kLogStampFormat));
    if (!fields.isEmpty())
        stream << ",";
    for (int i = 0; i < fields.size(); ++i) {
        stream << " " << fields.at(i);
        if (i + 1 < fields.size())
            stream << ",";
    }
    stream << "\r\n";
}

void KTBatchViewPrivate::WriteLogSummary(bool terminated)
{
    if (!logFile.isOpen()) {
        VL_LOG(QStringLiteral("Error to add log record. Log file is not open."));
        return;
    }
    {
        // The stream lives in its own block because it buffers: its destructor writes the rest
        // into the file, which has to happen before the file is closed below.
        QTextStream stream(&logFile);
        stream.setCodec("Windows-1251");
        stream << "\r\n";
        if (document) {
            stream << document->GetDocumentName() << "\r\n";
            stream << document->GetFileName() << "\r\n";
        }
        stream << KTBatchView::tr("Started at: ") << startTime.toString(QLatin1String(kSummaryTimeFormat)) << "\r\n";
        stream << KTBatchView::tr("Finished at: ") << finishTime.toString(QLatin1String(kSummaryTimeFormat))
               << "\r\n";
        stream << (terminated ? KTBatchView::tr("Image processing terminated.")
                              : KTBatchView::tr("Image processing finished OK."))
               << "\r\n";
        // Files still pending, such as one at whose question the user chose Stop, count as errors.
        // With 7 processed, 1 pending and 2 failed the summary gives a file count of 10, OK 7 and
        // error 3.
        stream << KTBatchView::tr("File count: ") << (processedFiles + pendingErrors + failedFiles) << "\r\n";
        stream << KTBatchView::tr("OK: %1, error: %2").arg(processedFiles).arg(pendingErrors + failedFiles);
    }
    // Closing the log marks the run as over for it: a record that comes later is refused by
    // WriteLogRecord.
    logFile.close();
}
