/*
 * Runs a scan of files and folders behind a progress dialog and puts the nodes it yields into the
 * batch model. Adding starts the manager and then opens the dialog; the manager's signals feed the
 * labels and the bar, and its end signal reaches the slot held in m_finish, which hands the nodes
 * over and accepts. Refreshing an existing folder first redirects that link, so the nodes land
 * under the folder's entry and not at the root. Cancelling goes through Rejected to the manager,
 * which drops what it has gathered.
 */
#include "KTAddToBatchDialog.h"

#include "KTAddToBatchManager.h"
#include "KTBatchInputModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
const char kAddToBatchDialogContext[] = "AddToBatchDialog";

// The text form keeps whole seconds, so a stored time and a fresh one must both pass through it to
// be comparable.
QString ModificationText(const QString& path)
{
    return QFileInfo(path).lastModified().toString(Qt::TextDate);
}
} // namespace

KTAddToBatchDialog::KTAddToBatchDialog(KTBatchInputModel* model, QWidget* parent)
    : KTDialog(parent)
    , m_model(model)
    , m_manager(new KTAddToBatchManager(this))
{
    QWidget* content = Content();
    content->setObjectName(QStringLiteral("AddToBatchDialog"));
    content->setFixedSize(400, 120);
    auto* grid = new QGridLayout(content);
    const QString placeholder = QCoreApplication::translate(kAddToBatchDialogContext, "Add file: c\\:file.bmp");
    m_pFolder = new QLabel(placeholder, content);
    m_pFolder->setObjectName(QStringLiteral("m_pFolder"));
    m_pProgress = new QProgressBar(content);
    m_pProgress->setObjectName(QStringLiteral("m_pProgress"));
    m_pProgress->setAlignment(Qt::AlignCenter);
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(24);
    m_pFile = new QLabel(placeholder, content);
    m_pFile->setObjectName(QStringLiteral("m_pFile"));
    m_pCancelBtn = new QPushButton(QCoreApplication::translate(kAddToBatchDialogContext, "Cancel"), content);
    m_pCancelBtn->setObjectName(QStringLiteral("m_pCancelBtn"));
    m_pCancelBtn->setMinimumSize(124, 32);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pCancelBtn);
    grid->addWidget(m_pFolder, 0, 0);
    grid->addWidget(m_pProgress, 1, 0);
    grid->addWidget(m_pFile, 2, 0);
    grid->addLayout(buttons, 3, 0);
    setMinimumSize(sizeHint());
    setMaximumSize(sizeHint());

    // Queued, so the slots run from the event loop and not inside the emit: a scan is started
    // before Exec, and an early end signal has to wait its turn.
    connect(m_manager, &KTAddToBatchManager::ReadyAt, m_pFile, &QLabel::setText, Qt::QueuedConnection);
    connect(m_manager, &KTAddToBatchManager::NewFolder, m_pFolder, &QLabel::setText, Qt::QueuedConnection);
    connect(m_manager, &KTAddToBatchManager::ProgressChanged, m_pProgress, &QProgressBar::setRange,
            Qt::QueuedConnection);
    connect(m_manager, &KTAddToBatchManager::Progress, m_pProgress, &QProgressBar::setValue, Qt::QueuedConnection);
    m_finish = connect(m_manager, &KTAddToBatchManager::ScanFinished, this, &KTAddToBatchDialog::OnFinish,
                       Qt::QueuedConnection);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &KTDialog::Reject);
    connect(this, &KTDialog::Rejected, this, &KTAddToBatchDialog::OnRejected);
}

KTAddToBatchDialog::~KTAddToBatchDialog() = default;

void KTAddToBatchDialog::AddFiles(const QStringList& paths)
{
    m_manager->ScanFiles(paths);
    Exec(true);
}

void KTAddToBatchDialog::AddFolders(const QStringList& paths)
{
    m_manager->ScanFolders(paths);
    Exec(true);
}

void KTAddToBatchDialog::Update(const QModelIndex& index, bool force)
{
    // An invalid index, or one of another model, gives no data and ends the call.
    BatchNodeData* data = m_model && index.model() == m_model ? m_model->getNodeData(index) : nullptr;
    if (!data)
        return;
    const QString path = data->fileName;
    const QFileInfo info(path);
    m_model->setEnabled(index, info.exists());
    if (!info.isDir()) {
        m_model->setToolTip(index, info.exists() ? path : tr("%1 (not exists)").arg(path));
        // A folder entry whose path is gone, or is now a plain file, loses its children but stays
        // in the list itself.
        if (data->type == BatchNodeData::FolderNode)
            m_model->removeRows(0, m_model->rowCount(index), index);
        return;
    }
    // Both times are read back from text. A folder changed at 12:00:00.500 and stored as 12:00:00
    // compares equal, so it is not read again unless forced.
    const QDateTime present = QDateTime::fromString(ModificationText(path), Qt::TextDate);
    const QDateTime stored = QDateTime::fromString(data->lastModification, Qt::TextDate);
    if (!(stored < present) && !force)
        return;
    // Just the direct children are listed here; the manager descends from them level by level.
    const QStringList paths =
        ScanFunctor::Files(path, KTAddToBatchManager::BuildFilter()) + ScanFunctor::Folders(path);
    disconnect(m_finish);
    m_finish = connect(m_manager, &KTAddToBatchManager::ScanFinished, this, &KTAddToBatchDialog::OnUpdateFinish,
                       Qt::QueuedConnection);
    m_index = index;
    // Must come before ScanFiles, so that a link below the folder leading back to it is recognised
    // as already visited.
    m_manager->EnterFolder(path);
    m_manager->ScanFiles(paths);
    Exec(true);
}

void KTAddToBatchDialog::OnRejected()
{
    m_manager->Cancel();
}

void KTAddToBatchDialog::OnFinish()
{
    // TakeResults gives up ownership, so without a model the nodes have to be deleted here.
    if (!m_model) {
        qDeleteAll(m_manager->TakeResults());
        Accept();
        return;
    }
    for (BatchTreeNode* node : m_manager->TakeResults())
        m_model->InsertBranch(node, QModelIndex());
    emit m_model->ModelUpdated();
    Accept();
}

void KTAddToBatchDialog::OnUpdateFinish()
{
    BatchNodeData* data = m_index.isValid() ? m_model->getNodeData(m_index) : nullptr;
    if (!data) {
        // The entry went while the folder was read: nothing to put under it.
        qDeleteAll(m_manager->TakeResults());
        return;
    }
    // The old children go first, otherwise the fresh nodes would stand beside them or be removed
    // with them.
    m_model->removeRows(0, m_model->rowCount(m_index), m_index);
    m_model->setLastModification(m_index, ModificationText(data->fileName));
    for (BatchTreeNode* node : m_manager->TakeResults())
        m_model->InsertBranch(node, m_index);
    emit m_model->ModelUpdated();
    Accept();
}
