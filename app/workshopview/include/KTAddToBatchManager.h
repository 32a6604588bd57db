#pragma once

// Turns files and folders into input nodes of a batch document. A scan runs
// on the global thread pool one folder level at a time: every path is looked
// at on a worker (ScanFunctor), and each result is linked into the tree on
// the GUI thread as it comes in, in sorted order, with the file counts of
// the folders above it grown. A folder's contents become a pending pass;
// the passes pending when a level ends run together as the next level, and
// the progress counts the paths of a level. Only files of the writable formats (without the layered
// formats velx and psd) and heic files are taken. Every folder entered is
// known by its canonical path for the whole scan, and a folder met again
// (a link to a folder seen before, a link loop) is skipped, so a scan
// always ends; the entries named by the caller are always taken.

#include "KTBatchInputModel.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

using BatchTreeNode = TreeNode<BatchNodeData>;

struct BatchScanResult
{
    BatchTreeNode* parent = nullptr;
    BatchTreeNode* node = nullptr;  // none when the path is skipped
    QString path;
    QString canonicalPath;  // of a folder
    QStringList files;      // of a folder: the accepted files
    QStringList folders;    // of a folder: its subfolders
};

// One path into a result, on a worker thread: it only reads the file system
// and its own copy of the filter, and makes the new node.
class ScanFunctor
{
public:
    using result_type = BatchScanResult;

    ScanFunctor(BatchTreeNode* parent, const QStringList& filter) : m_parent(parent), m_filter(filter) {}
    BatchScanResult operator()(const QString& path) const;

    // A folder's accepted files and its subfolders, unsorted, without hidden
    // entries.
    static QStringList Files(const QString& folder, const QStringList& filter);
    static QStringList Folders(const QString& folder);

private:
    BatchTreeNode* m_parent;
    QStringList m_filter;
};

class KTAddToBatchManager : public QObject
{
    Q_OBJECT
public:
    explicit KTAddToBatchManager(QObject* parent = nullptr);
    ~KTAddToBatchManager() override;

    // The top-level nodes built so far; the caller owns them from then on.
    QList<BatchTreeNode*> TakeResults();

    // Reading the contents of an entered folder (a refresh): the folder
    // counts as entered, and the next scan's own entries are skipped when
    // they lead to a folder entered before.
    void EnterFolder(const QString& folder);

    // "*.ext" for every writable format but velx and psd, then "*.heic";
    // empty without the manager of image files.
    static QStringList BuildFilter();

public slots:
    void ScanFolders(const QStringList& folders);
    void ScanFiles(const QStringList& files);
    // Drops the pending passes, waits for the running one, discards every
    // result and frees every node.
    void Cancel();

signals:
    void ReadyAt(const QString& fileName);
    void NewFolder(const QString& folder);
    void Progress(int value);
    void ProgressChanged(int min, int max);
    void ScanFinished();

private slots:
    void OnScanReadyAt(int index);
    void OnScanFinished();
    void OnSupportedGroupChanged();

private:
    struct Pass
    {
        BatchTreeNode* parent = nullptr;
        QStringList paths;
    };

    void Take(const BatchScanResult& result);
    // Waits for the running pass and frees the nodes it made that were not
    // taken into the tree.
    void DiscardRunningPass();

    QList<BatchTreeNode*> m_results;
    QList<Pass> m_pending;
    QFutureWatcher<BatchScanResult> m_watcher;
    QStringList m_filter;
    QSet<int> m_taken;             // result indices of the running pass handled
    QSet<QString> m_visitedFolders;  // canonical paths entered in this scan
    bool m_checkTopLevel = false;    // the scan's own entries are checked too
};
