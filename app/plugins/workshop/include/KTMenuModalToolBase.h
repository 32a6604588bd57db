#pragma once

// The base of the menu tools: commands of the main menu that work on the
// current document window, often through a modal dialog. It follows the
// current view (DocumentViewChanged(old, new)) and may hold the document's
// lock or the view's busy flag while it works; whatever it still holds when
// it goes is given back, but only to a document and a view that still
// exist.

#include <QMap>
#include <QObject>
#include <QPointer>

class IDocumentView;
class KTDocumentInterface;
class MainMenuActionEntry;

class KTMenuModalToolBase : public QObject
{
    Q_OBJECT

public:
    explicit KTMenuModalToolBase(QObject* parent = nullptr);
    ~KTMenuModalToolBase() override;

    IDocumentView* GetDocumentView() const;
    KTDocumentInterface* GetDocument() const;
    void SetDocumentView(IDocumentView* view);

    // The tool's menu entries by order; the base has none.
    virtual QMap<int, MainMenuActionEntry*> GetMainMenuEntries() const;

protected:
    bool LockDocument();
    bool UnlockDocument();
    bool LockView();
    bool UnlockView();

signals:
    void DocumentViewChanged(IDocumentView* previous, IDocumentView* current);

private:
    QPointer<IDocumentView> m_view;
    QPointer<KTDocumentInterface> m_lockedDocument;
    QPointer<IDocumentView> m_lockedView;
};
