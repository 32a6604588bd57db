#pragma once

// The document area: the one widget of the main window that holds every
// document window (VLDocumentWidget) and batch view (KTBatchView), shown
// either in tabs (MdiAreaTabbedView, under the hand-painted MdiTabBar) or
// in floating sub-windows (MdiAreaWindowedView). The two mode actions switch
// between them at run time without closing anything: the documents leave
// the old mode at once and enter the new one 20 ms later, each fitted again
// and the one in front before in front again. The area adds what both modes share:
// blocking, the next and previous document shortcuts (the platform's
// NextChild key and Ctrl+Shift+Tab), the rulers action, the fit rule for
// new windows (a small image opens at 100 %, a large one fitted), the close
// question DocumentAboutClose and drops on the empty area.
//
// Decisions recorded here:
// - Documents waiting for the new mode belong to the area (they are its
//   hidden children, so they go with it) and are placed even when the area
//   is blocked meanwhile: putting a document back is no new addition, and a
//   blocked area must not leave windows in no mode, unseen and never offered
//   for saving.
// - A second switch within the 20 ms restarts the one timer; documents of
//   both switches are placed, in the order they were taken out.
// - The document in front before a switch is in front after it: putting
//   the documents back in order used to bring forward the last one (in the
//   windowed mode the least recently used), and the commands then acted on
//   a picture the user had not chosen.
// - While the area is being destroyed it emits nothing.
// GUI thread only.

#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class IMdiAreaView;
class KTShortcut;
class QAction;
class QActionGroup;

class MdiArea : public QWidget
{
    Q_OBJECT

public:
    enum Type { Tabbed = 0, Windowed = 1 };

    MdiArea(QWidget* parent, Type type);
    ~MdiArea() override;

    // Refused while blocked (logged); the caller keeps the widget then.
    void AddDocument(QWidget* widget);
    void Block(bool blocked);
    bool IsBlocked() const;
    bool CloseDocument(QWidget* widget);
    QWidget* CurrentDocument() const;
    QList<QWidget*> Documents() const;
    int DocumentsCount() const;
    void ShowDocument(QWidget* widget);
    // Puts the documents of a mode switch into the new mode now instead of
    // when the delay ends (nothing when no switch waits): whoever goes
    // through every document, as closing all does, must not miss them.
    void PlacePendingDocuments();

    QAction* GetTabbedViewAction() const;
    QAction* GetWindowedViewAction() const;
    QAction* GetRulersVisibilityAction() const;

signals:
    // The new current document widget; null when the last one went away.
    void DocumentActivated(QWidget* widget);
    // Emitted with ok set before a document widget closes; a receiver
    // clears it to refuse.
    void DocumentAboutClose(QWidget* widget, bool& ok);
    void DocumentClosed();
    void DropFiles(const QStringList& fileNames);
    void DropFiles(const QStringList& fileNames, int mouseButtons);
    void DropImage(const QImage& image);
    void DropImage(const QImage& image, int mouseButtons);

protected:
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void OnActivateNextDocument();
    void OnActivatePrevDocument();
    void OnToggleTabbedView(bool on);
    void OnToggleWindowedView(bool on);
    void OnToggleRulersVisibility(bool on);

private:
    friend struct MdiAreaTesting;

    void RemoveView();
    void StartSwitchTimer();
    // Hands the widget to the current mode and applies the rulers and the
    // fit rule; the blocked check is the caller's.
    void PlaceDocument(QWidget* widget);

    IMdiAreaView* m_view = nullptr;
    bool m_blocked = false;
    KTShortcut* m_nextDocument = nullptr;
    KTShortcut* m_prevDocument = nullptr;
    QAction* m_tabbedAction = nullptr;
    QAction* m_windowedAction = nullptr;
    QAction* m_rulersAction = nullptr;
    QActionGroup* m_modeGroup = nullptr;
    int m_switchTimer = -1;
    QList<QPointer<QWidget>> m_pending;
    // The document in front when the switch began; in front again after it.
    QPointer<QWidget> m_front;
};
