#pragma once

// The small progress dialog of adding files and folders to a batch
// document's input: it runs while its manager scans, then inserts what was
// found into the input model at the sorted places and closes. Cancel adds
// nothing. The caller sets the window title ("Add files", "Add folders",
// "Add to batch input", "Update batch entry"), calls one operation and
// destroys the dialog afterwards.

#include "KTDialog.h"

#include <QPersistentModelIndex>
#include <QStringList>

class KTAddToBatchManager;
class KTBatchInputModel;
class QLabel;
class QProgressBar;
class QPushButton;

class KTAddToBatchDialog : public KTDialog
{
    Q_OBJECT
public:
    KTAddToBatchDialog(KTBatchInputModel* model, QWidget* parent = nullptr);
    ~KTAddToBatchDialog() override;

    // Files and folders may be mixed in either list.
    void AddFiles(const QStringList& paths);
    void AddFolders(const QStringList& paths);
    // Refreshes one entry: marks it enabled while its path exists; a folder
    // changed since it was read (or any folder with force) is read again.
    void Update(const QModelIndex& index, bool force);

    KTAddToBatchManager* Manager() const { return m_manager; }

private slots:
    void OnRejected();
    void OnFinish();
    void OnUpdateFinish();

private:
    QLabel* m_pFolder = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QLabel* m_pFile = nullptr;
    QPushButton* m_pCancelBtn = nullptr;
    KTBatchInputModel* m_model;
    KTAddToBatchManager* m_manager;
    QMetaObject::Connection m_finish;
    // Persistent, so that rows changed while the dialog runs leave no stale
    // index behind.
    QPersistentModelIndex m_index;
};
