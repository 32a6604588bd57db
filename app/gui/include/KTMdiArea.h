#pragma once

// The facade of the document area that libraries and plug-ins reach without
// holding the main window: the main window (the parent of their dialogs and
// notices), the documents shown in the area, default names for copies of a
// document, and a registry of document views opened through it. The main
// window makes the one facade at start-up; a second one is refused (logged,
// then thrown).
//
// The facade keeps no current view: CurrentView and CurrentDocument are
// always null. The current document is KTDocumentManager's
// GetCurrentDocument, or the current widget of MdiArea.
//
// Decisions recorded here:
// - MakeDefaultCopyName escapes the base name in the pattern that finds the
//   copies already open, and compares it with their names less the suffix:
//   "photo.jpg" with "photo_copy1.jpg" open gives "photo_copy2.jpg", and
//   "a+b" with "a+b_copy3" open gives "a+b_copy4", never a name in use.
// - A registered view leaves the registry when it is destroyed (its
//   destroyed() notification).
// GUI thread only.

#include <QList>
#include <QObject>

class KTDocumentInterface;
class KestAppKeyHook;
class QMainWindow;
class VLDocumentView;

class KTMdiArea : public QObject
{
    Q_OBJECT

public:
    explicit KTMdiArea(QMainWindow* mainWindow);
    ~KTMdiArea() override;

    static KTMdiArea* instance();
    // Null without a facade.
    static QMainWindow* MainWindow();
    // The documents of the document windows of the area registered with the
    // document manager, in the area's order; batch views are skipped.
    static QList<KTDocumentInterface*> Documents();
    // The name for a copy of the document: "photo.jpg" gives
    // "photo_copy1.jpg", "photo_copy1.jpg" gives "photo_copy2.jpg", and the
    // number passes every copy already open. Empty for null.
    static QString MakeDefaultCopyName(KTDocumentInterface* document);
    // A new view (no parent, owned by the caller) bound to the document and
    // registered; null without a facade.
    static VLDocumentView* DocumentOpen(KTDocumentInterface* document);
    static QList<VLDocumentView*> Views();
    // The first registered view showing the document, or null.
    static VLDocumentView* GetViewAt(KTDocumentInterface* document);
    static VLDocumentView* CurrentView();
    static KTDocumentInterface* CurrentDocument();

signals:
    void RegisterDocumentView(VLDocumentView* view);

private slots:
    void OnViewDestroyed(VLDocumentView* view);
    void OnGlobalKeyPressed(int key);
    void OnGlobalKeyReleased(int key);

private:
    VLDocumentView* Open(KTDocumentInterface* document);
    QList<VLDocumentView*> GetViews() const;
    VLDocumentView* GetCurrentView() const;
    KTDocumentInterface* GetCurrentDocument() const;
    QMainWindow* GetMainWindow() const;

    static KTMdiArea* m_pInstance;
    QList<VLDocumentView*> m_views;
    int m_currentIndex = -1;
    KestAppKeyHook* m_keyHook = nullptr;
    QMainWindow* m_mainWindow;
};
