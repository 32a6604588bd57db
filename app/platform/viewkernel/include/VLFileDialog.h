#pragma once

// File choosers of the kernel. They use Qt's own (non-native) file dialog,
// the same on every desktop and scriptable through KTKernelTesting; they
// open over the program's top-level window (KTDialog::SetTopLevelWidget).
// Every function answers an empty result when the user cancels.
//
// The choosers open at a size that suits the program's window and keep the
// size, view and folder history the user gave them for the next one.
//
// GetSaveFileName asks itself before an existing file is replaced, with a
// kernel message box (so the question is scriptable too); "No" brings the
// chooser back.

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

class VLFileDialog
{
public:
    static QStringList GetOpenFileNames(const QString& caption = QString(), const QString& dir = QString(),
                                        const QString& filter = QString());
    static QString GetOpenFileName(const QString& caption = QString(), const QString& dir = QString(),
                                   const QString& filter = QString());
    // proposedName is the file name offered in the folder; selectedFilter
    // (may be null) gives the filter chosen first and receives the one used.
    static QString GetSaveFileName(const QString& caption = QString(), const QString& dir = QString(),
                                   const QString& filter = QString(), const QString& proposedName = QString(),
                                   QString* selectedFilter = nullptr);
    static QString GetExistingDirectory(const QString& caption = QString(), const QString& dir = QString());

    // How the pane stops a picture it no longer wants (another file was
    // chosen, or the chooser closes): while the source reads, it names here
    // what stops its read, and names nothing again before it gives up what
    // that function uses. Named after the pane stopped, it is called at
    // once. The source's answer for a stopped file is not shown.
    class PreviewStop
    {
    public:
        void SetStopper(std::function<void()> stopper);
        bool IsStopped() const;
        void Stop();

    private:
        mutable std::mutex m_lock;
        bool m_stopped = false;
        std::function<void()> m_stopper;
    };

    // The picture of a file that the open choosers show beside the list,
    // made on the global thread pool (a null image: no preview). The
    // program sets it once its file readers are ready and takes it away
    // (an empty function) before they go.
    using PreviewSource = std::function<QImage(const QString& path, PreviewStop& stop)>;
    static void SetPreviewSource(PreviewSource source);
};
