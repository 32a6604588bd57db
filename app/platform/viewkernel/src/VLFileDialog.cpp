/*
 * Runs the choosers for opening, saving and picking a folder. The four getters all go through Ask,
 * which first offers the call to the test kernel's scripted answers and builds a Qt dialog only
 * when none is taken. File-level variables carry the size and state of one dialog to the next. The
 * save getter repeats Ask until the name is free or its replacement is confirmed. The open
 * choosers also get a preview pane, fed by the source set through SetPreviewSource, which has to
 * come before the chooser. PreviewStop lets one thread end a picture another is making, under one
 * mutex.
 */
#include "VLFileDialog.h"

#include "KTDialog.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "VLFilePreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QAbstractItemView>
#include <QDateTime>
#include <QLocale>
#include <QHeaderView>
#include <QTreeView>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>

namespace {

// While this is empty the open choosers come up without a preview pane.
VLFileDialog::PreviewSource g_previewSource;

// What the last chooser was left as: its size and Qt's state (view mode,
// columns, splitter, folder history).
QSize g_size;
QByteArray g_state;

// Size used while no earlier one is stored: seven tenths of the top-level window, so 1000 by 800
// gives 700 by 560. It is grown to the size hint first and cut to the screen last, so the screen
// wins where the two conflict.
QSize FirstSize(const QFileDialog& dialog)
{
    const QWidget* top = KTDialog::TopLevelWidget();
    QSize size = top ? QSize(top->width() * 7 / 10, top->height() * 7 / 10) : QSize(960, 600);
    size = size.expandedTo(dialog.sizeHint());
    if (const QScreen* screen = top && top->screen() ? top->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    return size;
}

// Returns the chosen paths, or an empty list after a cancel. selectedFilter may be null; it names
// the filter to preselect and is written only when something was chosen.
QStringList Ask(KTKernelTesting::FileDialogKind kind, const QString& caption, const QString& dir,
                const QString& filter, const QString& proposedName, QString* selectedFilter)
{
    KTKernelTesting::FileDialogCall call;
    call.kind = kind;
    call.caption = caption;
    call.dir = dir;
    call.filter = filter;
    call.proposedName = proposedName;
    call.selectedFilter = selectedFilter ? *selectedFilter : QString();
    QStringList paths;
    QString chosenFilter = call.selectedFilter;
    KTDialog::NoteKeyTakingRun();
    if (KTKernelTesting::TakeFileDialogAnswer(call, &paths, &chosenFilter)) {
        if (selectedFilter && !paths.isEmpty())
            *selectedFilter = chosenFilter;
        return paths;
    }

    QFileDialog dialog(KTDialog::ActiveTopLevelWidget(), caption, dir, filter);
    // The tree view and the grid layout looked up below belong to Qt's own widget dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Overwriting is confirmed by GetSaveFileName itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    switch (kind) {
    case KTKernelTesting::OpenFileName:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case KTKernelTesting::OpenFileNames:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case KTKernelTesting::SaveFileName:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case KTKernelTesting::ExistingDirectory:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    // The restored state brings its own folder along, so a given dir is set again afterwards; with
    // an empty dir the remembered folder stays. The column widths below are set only when there is
    // no usable state, so they do not undo the user's own.
    if (!g_state.isEmpty() && dialog.restoreState(g_state)) {
        if (!dir.isEmpty())
            dialog.setDirectory(dir);
    } else if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // Columns wide enough for a file's size, kind and date.
        const QFontMetrics metrics = details->fontMetrics();
        const int pad = metrics.horizontalAdvance(QLatin1Char('M')) * 2;
        details->header()->resizeSection(1, metrics.horizontalAdvance(QStringLiteral("999.99 KiB")) + pad);
        details->header()->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("velx File")) + pad);
        // Two-digit day, month and hour make this a long sample of the user's short date format.
        details->header()->resizeSection(3, metrics.horizontalAdvance(QLocale().toString(
                                                       QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)),
                                                       QLocale::ShortFormat)) + pad);
    }
    const bool opens = kind == KTKernelTesting::OpenFileName || kind == KTKernelTesting::OpenFileNames;
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (opens && g_previewSource && grid) {
        // Beside the list, right of the folder panel and the files.
        auto* preview = new VLFilePreview(g_previewSource, &dialog);
        // Columns count from 0, so with three in use columnCount() is 3 and the pane gets a new
        // column of its own.
        grid->addWidget(preview, 1, grid->columnCount(), 1, 1);
        QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &VLFilePreview::Show);
        // A name typed or completed selects its file without making it the
        // current one.
        if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView")); list && list->selectionModel())
            QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, preview,
                             [&dialog, preview] {
                                 const QStringList files = dialog.selectedFiles();
                                 // With several files selected, or none, the pane keeps what it
                                 // shows.
                                 if (files.size() == 1)
                                     preview->Show(files.first());
                             });
    }
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    dialog.resize(g_size.isValid() ? g_size : FirstSize(dialog));
    const int result = dialog.exec();
    // Stored before the result is looked at, so a cancelled chooser also hands its size and
    // columns to the next one.
    g_size = dialog.size();
    g_state = dialog.saveState();
    if (result != QDialog::Accepted)
        return QStringList();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

} // namespace

QStringList VLFileDialog::GetOpenFileNames(const QString& caption, const QString& dir, const QString& filter)
{
    return Ask(KTKernelTesting::OpenFileNames, caption, dir, filter, QString(), nullptr);
}

QString VLFileDialog::GetOpenFileName(const QString& caption, const QString& dir, const QString& filter)
{
    const QStringList paths = Ask(KTKernelTesting::OpenFileName, caption, dir, filter, QString(), nullptr);
    // value(0) of an empty list is an empty string, so a cancel needs no case of its own.
    return paths.value(0);
}

QString VLFileDialog::GetSaveFileName(const QString& caption, const QString& dir, const QString& filter,
                                      const QString& proposedName, QString* selectedFilter)
{
    QString proposed = proposedName;
    for (;;) {
        // Each round works on a copy. The caller's filter is written only together with the path
        // that is returned, so a refused replacement or a cancel leaves it alone.
        QString chosenFilter = selectedFilter ? *selectedFilter : QString();
        const QString path =
            Ask(KTKernelTesting::SaveFileName, caption, dir, filter, proposed, &chosenFilter).value(0);
        if (path.isEmpty())
            return QString();
        const QFileInfo info(path);
        if (info.exists()) {
            const QString text =
                QCoreApplication::translate("VLFileDialog", "\"%1\" already exists.\nDo you want to replace it?")
                    .arg(QDir::toNativeSeparators(info.fileName()));
            const int answer = KTMessageBox::Warning(KTDialog::ActiveTopLevelWidget(), caption, text,
                                                     KTMessageBox::Yes | KTMessageBox::No, KTMessageBox::No);
            // Any answer but Yes opens the chooser again with the refused name filled in.
            if (answer != KTMessageBox::Yes) {
                proposed = info.fileName();
                continue;
            }
        }
        if (selectedFilter)
            *selectedFilter = chosenFilter;
        return path;
    }
}

QString VLFileDialog::GetExistingDirectory(const QString& caption, const QString& dir)
{
    const QStringList paths =
        Ask(KTKernelTesting::ExistingDirectory, caption, dir, QString(), QString(), nullptr);
    return paths.value(0);
}

// If Stop came first, the new stopper runs at once on the calling thread, so an early stop is not
// lost. It runs with m_lock held, and the mutex is not recursive, so a stopper must not call back
// into this object.
void VLFileDialog::PreviewStop::SetStopper(std::function<void()> stopper)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_stopper = std::move(stopper);
    if (m_stopped && m_stopper)
        m_stopper();
}

bool VLFileDialog::PreviewStop::IsStopped() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_stopped;
}

void VLFileDialog::PreviewStop::Stop()
{
    // Under the lock: the source cannot name nothing, and give up what the
    // stopper uses, while the stopper runs.
    std::lock_guard<std::mutex> locker(m_lock);
    // The pane can stop the same task twice, from Show and again from its destructor; the stopper
    // runs only for the first.
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_stopper)
        m_stopper();
}

void VLFileDialog::SetPreviewSource(PreviewSource source)
{
    // Applies to choosers opened later; a pane already up holds its own copy.
    g_previewSource = std::move(source);
}
