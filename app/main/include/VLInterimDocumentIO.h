#pragma once

// Open, Save, Save As and Export to file of the File menu (the main tool
// bar's quick export included) and the canvas zoom commands of the View menu, for as long as no tool of the plug-ins provides them: once
// the plug-ins are in, each command is made only where its menu place is
// still free, and the open and save handlers are registered only when no
// plug-in registered its own. The commands, texts and questions are those
// the document commands use, so the user sees no difference when the tool
// takes over.
//
// Saving a document of several layers into a flat format asks first with
// the incomplete-document prompt, which offers the layered format; its
// "Don't ask again" switches the warning preference off and remembers the
// answer under "DocumentIO/IncompleteInfo".

#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class KTDocumentInterface;
class MainWindow;
class QAction;
class VLDocumentView;

class VLInterimDocumentIO : public QObject
{
    Q_OBJECT
public:
    explicit VLInterimDocumentIO(MainWindow* window);
    ~VLInterimDocumentIO() override;

    // Makes the free commands and registers the free handlers.
    void Install();
    // Enables the commands by the current document's lock and state.
    void UpdateState();

    bool OpenFile(const QString& fileName, bool* proceed);
    bool SaveDocument(KTDocumentInterface* document);
    bool SaveDocumentAs(KTDocumentInterface* document, const QString& suffix);

    // The Save As chooser's rules, on the write and read filters.
    static QString ChooseSaveFilter(const QString& suffix, const QString& writeFilter);
    static QString AppendFilterSuffix(const QString& fileName, const QString& filterEntry);
    // Completes the suffix from the selected filter and asks before an
    // existing file is replaced: the name to use, empty for "No". A name
    // keeps a suffix that acceptedFilter (by default every writable format)
    // holds; any other is replaced.
    static QString ConfirmFileName(const QString& fileName, const QString& selectedFilter, QWidget* parent,
                                   const QString& acceptedFilter = QString());

    QAction* OpenAction() const { return m_open; }
    QAction* SaveAction() const { return m_save; }
    QAction* SaveAsAction() const { return m_saveAs; }
    QAction* ExportAction() const { return m_export; }

private slots:
    void OnOpen();
    void OnSave();
    void OnSaveAs();
    // A flat copy in the main tool bar's quick-export format, size and file
    // limit; the document keeps its name, path and state.
    void OnExport();

private:
    static bool OpenCallback(const QString& fileName, bool* proceed, void* userData);
    static bool SaveCallback(KTDocumentInterface* document, void* userData);
    QString AskSaveFileName(KTDocumentInterface* document, const QString& currentPath, const QString& suffix);
    // 1 save flattened, 2 save in the layered format, 0 do not save.
    int AskIncompleteDocument();
    QString AskExportFileName(KTDocumentInterface* document);
    VLDocumentView* ViewOf(KTDocumentInterface* document) const;
    VLDocumentView* CurrentView() const;
    void MakeZoomCommands();
    // Zooms the current view to factor (or by it, when relative) about the
    // centre of what it shows, and centres on that point.
    void Zoom(double factor, bool relative);

    MainWindow* m_window;
    QPointer<QAction> m_open;
    QPointer<QAction> m_save;
    QPointer<QAction> m_saveAs;
    QPointer<QAction> m_export;
    // The View menu's zoom commands (in, out, the percentages, fit) and
    // the two window keys that only zoom (Ctrl+=, Ctrl+Alt+0).
    QList<QPointer<QAction>> m_zoom;
    bool m_ownsOpenHandler = false;
    bool m_ownsSaveHandler = false;
};
