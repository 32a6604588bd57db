#pragma once

// The IDocumentView of one document window. There is one adapter per
// window, whichever tool holds it, so the window has one busy flag. It keeps
// guarded pointers only: once the window or its view is gone every query
// answers null (or the empty value) and the mappings map nothing.
//
// It also tells whether a backup round is reading its document now
// (between the document's BackupProcessing and BackupFinished).

#include "IDocumentView.h"

#include <QPointer>

class KTDocumentViewAdapter : public IDocumentView
{
    Q_OBJECT

public:
    explicit KTDocumentViewAdapter(VLDocumentWidget* widget, QObject* parent = nullptr);
    ~KTDocumentViewAdapter() override;

    VLDocumentView* GetView() const override;
    KTDocumentInterface* GetDocument() const override;
    KestUndoStack* GetHistory() const override;
    QGraphicsScene* GetScene() const override;
    VLDocumentWidget* GetDocumentWidget() const override;

    QCursor GetCursor() const override;
    void SetCursor(const QCursor& cursor) override;
    // The cursor the last SetCursor replaced.
    QCursor GetSavedCursor() const;

    bool IsLocked() const override;
    bool Lock() override;
    bool Unlock() override;

    QPoint MapFromGlobal(const QPoint& point) const override;
    QPoint MapToGlobal(const QPoint& point) const override;
    QPointF MapToScene(const QPoint& point) const override;
    QPoint MapFromScene(const QPointF& point) const override;
    QPainterPath MapFromScene(const QPainterPath& path) const override;
    QList<QGraphicsItem*> ItemsAt(const QPointF& center, double rx, double ry) const override;

    bool IsBackupRunning() const;

signals:
    // The document of the view was locked or unlocked (its own lock, not
    // the busy flag), or its state changed.
    void DocumentLockChanged(bool locked);
    void DocumentStateChanged(int state);

private slots:
    void OnViewDocumentChanged();

private:
    void ConnectDocument();

    QPointer<VLDocumentWidget> m_widget;
    QPointer<VLDocumentView> m_view;
    QPointer<KTDocumentInterface> m_document;
    QCursor m_savedCursor;
    bool m_locked = false;
    bool m_backupRunning = false;
};
