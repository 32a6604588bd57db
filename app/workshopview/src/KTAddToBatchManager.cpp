/*
 * Builds a tree of batch nodes from paths, one level at a time, with the file system work done on
 * the thread pool. Each finished path is taken into the tree on the manager's side, and a folder
 * queues its contents as a pending pass. When a level ends, all pending passes become the next
 * one; when none is left, ScanFinished is emitted and the roots wait in m_results for TakeResults.
 * m_taken belongs to the current future alone, while m_visitedFolders lasts for the whole scan and
 * keeps linked folders from being walked in circles.
 */
#include "KTAddToBatchManager.h"

#include "VLImageFileManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrentMap>

namespace {
const char kAddToBatchContext[] = "KTAddToBatchManager";

// One path of a level with the node it goes under.
struct ScanItem
{
    // Null for a path of the top level. The workers just carry this pointer through to the result;
    // the tree is changed in Take.
    BatchTreeNode* parent = nullptr;
    QString path;
};

// A whole level at once: each path through the ScanFunctor of its pass.
class ScanLevelFunctor
{
public:
    using result_type = BatchScanResult;

    explicit ScanLevelFunctor(const QStringList& filter) : m_filter(filter) {}
    BatchScanResult operator()(const ScanItem& item) const { return ScanFunctor(item.parent, m_filter)(item.path); }

private:
    // The functor's own copy, so a change of the manager's filter does not touch a level that is
    // already running.
    QStringList m_filter;
};
} // namespace

// Runs on a pool thread. A missing path, or a file whose suffix is not in the filter, comes back
// without a node; otherwise the new node belongs to whoever takes the result.
BatchScanResult ScanFunctor::operator()(const QString& path) const
{
    BatchScanResult result;
    result.parent = m_parent;
    result.path = path;
    const QFileInfo info(path);
    if (!info.exists())
        return result;
    BatchNodeData data;
    data.fileName = info.absoluteFilePath();
    data.enabled = true;
    if (info.isDir()) {
        // A trailing slash would leave the name empty: "/photos/" is cleaned to "/photos" and
        // shown as "photos". A root such as "/" still has no name and is shown as its whole path.
        const QFileInfo clean(QDir::cleanPath(info.absoluteFilePath()));
        data.inputText = clean.fileName().isEmpty() ? clean.absoluteFilePath() : clean.fileName();
        data.inputInfo = QCoreApplication::translate(kAddToBatchContext, "Folder");
        data.lastModification = info.lastModified().toString(Qt::TextDate);
        data.type = BatchNodeData::FolderNode;
        // Starts at zero and grows in Take as files arrive below the folder.
        data.filesCount = 0;
        // Links are resolved here, so two routes to one folder give the same key in
        // m_visitedFolders.
        result.canonicalPath = info.canonicalFilePath();
        result.files = Files(path, m_filter);
        result.folders = Folders(path);
    } else {
        // The suffix is lowered to match the patterns: "PHOTO.JPG" is looked up as "*.jpg".
        if (!m_filter.contains(QStringLiteral("*.") + info.suffix().toLower()))
            return result;
        data.inputText = info.fileName();
        data.inputInfo = info.suffix();
        data.type = BatchNodeData::FileNode;
        data.filesCount = 1;
    }
    result.node = new BatchTreeNode(data);
    return result;
}

QStringList ScanFunctor::Files(const QString& folder, const QStringList& filter)
{
    QStringList paths;
    // QDir reads an empty name filter as "every file", so the empty case must end here to mean "no
    // file".
    if (filter.isEmpty())
        return paths;
    for (const QFileInfo& each : QDir(folder).entryInfoList(filter, QDir::Files, QDir::Unsorted))
        paths << each.absoluteFilePath();
    return paths;
}

QStringList ScanFunctor::Folders(const QString& folder)
{
    QStringList paths;
    // Without NoDotAndDotDot the parent folder would be listed as a child and the scan would climb
    // upwards.
    for (const QFileInfo& each : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted))
        paths << each.absoluteFilePath();
    return paths;
}

KTAddToBatchManager::KTAddToBatchManager(QObject* parent) : QObject(parent)
{
    m_filter = BuildFilter();
    if (VLImageFileManager* files = VLImageFileManager::GetInstance())
        connect(files, &VLImageFileManager::SupportedGroupsChanged, this, &KTAddToBatchManager::OnSupportedGroupChanged);
    connect(&m_watcher, &QFutureWatcherBase::resultReadyAt, this, &KTAddToBatchManager::OnScanReadyAt);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &KTAddToBatchManager::OnScanFinished);
    connect(&m_watcher, &QFutureWatcherBase::progressRangeChanged, this, &KTAddToBatchManager::ProgressChanged);
    connect(&m_watcher, &QFutureWatcherBase::progressValueChanged, this, &KTAddToBatchManager::Progress);
}

KTAddToBatchManager::~KTAddToBatchManager()
{
    // Disconnected first, so no slot runs on a half-destroyed manager. Nodes of the running pass
    // and roots nobody collected are then freed separately.
    m_watcher.disconnect(this);
    m_pending.clear();
    DiscardRunningPass();
    qDeleteAll(m_results);
}

QStringList KTAddToBatchManager::BuildFilter()
{
    QStringList filter;
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    // With no file manager the filter stays empty and the scan yields folders alone.
    if (!files)
        return filter;
    for (const QString& format : files->GetSupportedWriteFormats()) {
        if (format != QLatin1String("velx") && format != QLatin1String("psd"))
            filter << QStringLiteral("*.%1").arg(format);
    }
    filter << QStringLiteral("*.heic");
    return filter;
}

QList<BatchTreeNode*> KTAddToBatchManager::TakeResults()
{
    // The swap empties m_results, so the caller becomes the owner and the destructor will not
    // delete the nodes again.
    QList<BatchTreeNode*> results;
    results.swap(m_results);
    return results;
}

void KTAddToBatchManager::EnterFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty())
        m_visitedFolders.insert(canonical);
    // Makes Take reject visited folders at the top level as well, where they are otherwise
    // accepted. Lasts until the scan ends or is cancelled.
    m_checkTopLevel = true;
}

void KTAddToBatchManager::ScanFolders(const QStringList& folders)
{
    ScanFiles(folders);
}

void KTAddToBatchManager::ScanFiles(const QStringList& files)
{
    m_pending.append(Pass{nullptr, files});
    // While a level runs the new pass just waits and joins the next one. Otherwise OnScanFinished
    // serves as the starter.
    if (m_watcher.isRunning())
        return;
    OnScanFinished();
}

void KTAddToBatchManager::Cancel()
{
    m_watcher.disconnect(this);
    emit ReadyAt(tr("Cancelled"));
    emit NewFolder(tr("Cancelled"));
    m_pending.clear();
    DiscardRunningPass();
    qDeleteAll(m_results);
    m_results.clear();
    m_visitedFolders.clear();
    m_checkTopLevel = false;
}

void KTAddToBatchManager::DiscardRunningPass()
{
    // Waits for the running level to end, so the number of results is final before the untaken
    // ones are freed.
    m_watcher.waitForFinished();
    const QFuture<BatchScanResult> future = m_watcher.future();
    const int count = future.resultCount();
    for (int i = 0; i < count; ++i) {
        // Taken nodes already belong to the tree or were deleted as duplicates; deleting them here
        // would free them twice.
        if (!m_taken.contains(i))
            delete future.resultAt(i).node;
    }
    m_taken.clear();
    m_watcher.setFuture(QFuture<BatchScanResult>());
}

void KTAddToBatchManager::OnScanReadyAt(int index)
{
    if (m_taken.contains(index))
        return;
    // Both the watcher's signal and the sweep in OnScanFinished can report one index; the mark
    // lets just the first through.
    m_taken.insert(index);
    Take(m_watcher.resultAt(index));
}

void KTAddToBatchManager::Take(const BatchScanResult& result)
{
    BatchTreeNode* node = result.node;
    if (!node)
        return;
    if (!result.canonicalPath.isEmpty()) {
        const bool seen = m_visitedFolders.contains(result.canonicalPath);
        // A folder met again below another one is dropped, which ends cycles of links. One named
        // directly by the caller is kept unless EnterFolder was called.
        if (seen && (result.parent || m_checkTopLevel)) {
            delete node;
            return;
        }
        m_visitedFolders.insert(result.canonicalPath);
    }
    if (result.parent) {
        // The whole chain is raised. For A holding B with two files, B arrives adding 0, then each
        // file adds 1 to B and to A, so both end at 2.
        for (BatchTreeNode* above = result.parent; above; above = above->parent)
            above->data.filesCount += node->data.filesCount;
        AddChild(result.parent, node);
    } else {
        m_results.append(node);
    }
    if (!result.files.isEmpty() || !result.folders.isEmpty())
        m_pending.append(Pass{node, result.folders + result.files});
    const bool file = node->data.type == BatchNodeData::FileNode;
    emit ReadyAt((file ? tr("File:") : tr("Folder:")) + node->data.fileName);
}

void KTAddToBatchManager::OnScanFinished()
{
    // Results the watcher did not report one by one are taken now, in order.
    if (m_watcher.future().isFinished()) {
        const QFuture<BatchScanResult> future = m_watcher.future();
        for (int i = 0; i < future.resultCount(); ++i)
            OnScanReadyAt(i);
    }
    // The tree is complete; the visited set is emptied so that the next scan can enter the same
    // folders again.
    if (m_pending.isEmpty()) {
        m_visitedFolders.clear();
        m_checkTopLevel = false;
        emit ScanFinished();
        return;
    }
    // Every pass pending now is one level of the tree: they run as one
    // mapping, in their order, so a level costs one start and one wait of
    // the pool however many folders it holds.
    const BatchTreeNode* first = m_pending.first().parent;
    QVector<ScanItem> items;
    while (!m_pending.isEmpty()) {
        const Pass pass = m_pending.takeFirst();
        for (const QString& path : pass.paths)
            items.append(ScanItem{pass.parent, path});
    }
    m_watcher.waitForFinished();
    // Indexes start at 0 again with each future. Marks left from the last level would make the new
    // results look taken.
    m_taken.clear();
    // One label stands for the whole level: it names the folder of the first pass, or none at the
    // top level.
    emit NewFolder(first ? tr("Folder: %1").arg(first->data.fileName) : tr("Folder:"));
    emit ReadyAt(QString());
    m_watcher.setFuture(QtConcurrent::mapped(items, ScanLevelFunctor(m_filter)));
}

void KTAddToBatchManager::OnSupportedGroupChanged()
{
    // A running level keeps its copy of the old filter; the next level started uses this one.
    m_filter = BuildFilter();
}
