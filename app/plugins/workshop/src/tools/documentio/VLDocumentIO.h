#pragma once

// The document commands of the File menu (Open files, Save, Save As, Export
// to file, Print) and the program's open and save handlers: every open (the
// menu, drops, recent files, the command line, a second instance's hand-over)
// and the Save answer of the close question end here.
//
// Kept from the main window's first file commands, on purpose:
// - a flat save of a document with several layers leaves it changed, so the
//   next close still asks and the backup keeps the layers;
// - the document stays locked from the first question of Save, Save As or
//   Export to its end (their dialogs run event loops in which a close could
//   otherwise take the document);
// - Save As refuses a file another window holds and Export every window's
//   file, then the dialog shows again;
// - names in messages are plain text;
// - Export keeps a typed suffix only when its writer takes the quick-export
//   format's properties.

#include "VLGeneralTool.h"

#include <QAction>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QString>

class KTDocumentInterface;
class VLCMSProfile;
class QWidget;
class VLDocumentView;
class MainMenuActionEntry;

#include <memory>
#include <vector>

class VLDocumentIO : public VLGeneralTool
{
    Q_OBJECT

public:
    explicit VLDocumentIO(QObject* parent = nullptr);
    ~VLDocumentIO() override;

    void Initialize() override;
    void UpdateState() override;
    void OnDocumentStateChanged(int state) override;

    // Opens one existing file; true when a new document (or batch document)
    // was added. The proceed flag turns false when the rest of a list should
    // not be opened.
    bool OpenFile(const QString& fileName, bool* proceed);
    QStringList AskOpenFileNames();
    // Saves to the document's file, or asks where (Save As). False when
    // nothing was written.
    bool SaveDocument(KTDocumentInterface* document);
    // An empty suffix means the current one.
    bool SaveDocumentAs(KTDocumentInterface* document, const QString& requestedSuffix);

    // The Save As chooser's rules, on the write and read filters.
    static QString ChooseSaveFilter(const QString& suffix, const QString& writeFilter);
    static QString AppendFilterSuffix(const QString& fileName, const QString& filterEntry);
    // Completes the suffix from the selected filter and asks before an
    // existing file is replaced: the name to use, empty for "No". A name
    // keeps a suffix that acceptedFilter (by default every writable format)
    // holds; any other is replaced.
    static QString ConfirmFileName(const QString& fileName, const QString& selectedFilter, QWidget* parent,
                                   const QString& acceptedFilter = QString());
    // The first document window that shows the document.
    static VLDocumentView* FindDocumentView(KTDocumentInterface* document);
    // What Print hands the preview: the styled composition in the working
    // colour profile (unconverted when the document's profile cannot be
    // used, which is logged).
    static QImage PrintImage(KTDocumentInterface* document);
    static QImage PrintImage(KTDocumentInterface* document, const VLCMSProfile& working);
    // The message of a read that gave no picture (a status outside the
    // readers' table counts as a read error); proceed turns false when the
    // rest of a list should not be read. Place Embedded shares it.
    static void ReportReadStatus(int status, const QString& fileName, bool* proceed);

    // The batch input dialogs: files of the formats a batch reads, or one
    // folder; both remember the batch input folder.
    QStringList AskBatchFileNames();
    QStringList AskBatchFolder();
    QAction* AddFileAction() const { return m_addFile; }
    QAction* AddFolderAction() const { return m_addFolder; }

    QAction* OpenAction() const { return m_open; }
    QAction* SaveAction() const { return m_save; }
    QAction* SaveAsAction() const { return m_saveAs; }
    QAction* ExportAction() const { return m_export; }
    QAction* PrintAction() const { return m_print; }

public slots:
    void OnOpen();
    void OnSave();
    void OnSaveAs();
    // A flat copy in the main tool bar's quick-export format, size and file
    // limit; the document keeps its name, path and state.
    void OnExport();
    void OnPrint();
    void OnCheckForUpdate();
    void OnAddBatchFile();
    void OnAddBatchFolder();

private:
    class DragAndDropHandler;
    class UpdateHandler;

    static bool OpenCallback(const QString& fileName, bool* proceed, void* userData);
    static bool SaveCallback(KTDocumentInterface* document, void* userData);
    bool OpenBatch(const QString& fileName);
    QString AskSaveFileName(KTDocumentInterface* document, const QString& currentPath, const QString& suffix);
    // 1 save flattened, 2 save in the layered format, 0 do not save.
    int AskIncompleteDocument();
    QString AskExportFileName(KTDocumentInterface* document);
    VLDocumentView* CurrentView() const;
    KTDocumentInterface* CurrentDocument() const;
    void AddToBatch(bool folders);
    QAction* AddMenuAction(int order, const QString& text, const QKeySequence& key, const QString& icon);
    void SaveState();

    QPointer<QAction> m_open;
    QPointer<QAction> m_save;
    QPointer<QAction> m_saveAs;
    QPointer<QAction> m_export;
    QPointer<QAction> m_print;
    QPointer<QAction> m_addFile;
    QPointer<QAction> m_addFolder;
    QPointer<QObject> m_dropHandler;
    QPointer<QObject> m_updateHandler;
    std::vector<std::unique_ptr<MainMenuActionEntry>> m_entries;
    bool m_ownsOpenHandler = false;
    bool m_ownsSaveHandler = false;
};
