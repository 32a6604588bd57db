#pragma once

// The canvas zoom commands of the View menu, for as long as no tool of the
// plug-ins provides them: once the plug-ins are in, they are made only where
// "Zoom in" is still free. (The file commands are the document I/O tool's.)

#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>

class MainWindow;
class VLDocumentView;

class VLInterimDocumentIO : public QObject
{
    Q_OBJECT
public:
    explicit VLInterimDocumentIO(MainWindow* window);
    ~VLInterimDocumentIO() override;

    // Makes the free commands.
    void Install();
    // Enables the commands while a document is current.
    void UpdateState();

private:
    VLDocumentView* CurrentView() const;
    void MakeZoomCommands();
    // Zooms the current view to factor (or by it, when relative) about the
    // centre of what it shows, and centres on that point.
    void Zoom(double factor, bool relative);

    MainWindow* m_window;
    // The View menu's zoom commands (in, out, the percentages, fit) and
    // the two window keys that only zoom (Ctrl+=, Ctrl+Alt+0).
    QList<QPointer<QAction>> m_zoom;
};
