#pragma once

// Which document window the tools work on. The document area's facade keeps
// no current view, so the tracker follows the area's DocumentActivated: a
// document window makes its adapter current, anything else (a batch view,
// none) makes none current. It makes one adapter per window and drops it
// when the window or its view goes; a window that goes while current first
// makes none current, so no tool is left holding a view that is being
// destroyed.

#include <QHash>
#include <QObject>
#include <QPointer>

class KTDocumentViewAdapter;
class MdiArea;
class QWidget;
class VLDocumentWidget;

class VLToolViewTracker : public QObject
{
    Q_OBJECT

public:
    explicit VLToolViewTracker(QObject* parent = nullptr);
    ~VLToolViewTracker() override;

    // Follows the registered document area; true once one is followed.
    bool Start();
    KTDocumentViewAdapter* Current() const;
    VLDocumentWidget* CurrentWidget() const;

signals:
    void CurrentChanged(KTDocumentViewAdapter* previous, KTDocumentViewAdapter* current);
    void DocumentLockChanged(bool locked);
    void DocumentStateChanged(int state);

private slots:
    void OnDocumentActivated(QWidget* widget);

private:
    void SetCurrent(KTDocumentViewAdapter* adapter);
    KTDocumentViewAdapter* AdapterOf(VLDocumentWidget* widget);
    void Drop(QObject* widget);

    QPointer<MdiArea> m_area;
    QHash<QObject*, KTDocumentViewAdapter*> m_adapters;
    KTDocumentViewAdapter* m_current = nullptr;
};
