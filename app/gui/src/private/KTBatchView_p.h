#pragma once

#include "KTBatchView.h"
#include "VLBatchInputView.h"

#include <KTBatchSession.h>
#include <KTSharedImage.h>

#include <QDateTime>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QReadWriteLock>

class KTBatchDocument;
class KTBatchPreview;
class KTStyle;
class KTStyleItemModel;
class KTStyleProxy;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class VLBatchFSSettings;
class VLCustomPushButton;
class VLFlowLayout;
class VLRecentButton;
class QButtonGroup;
class QToolButton;

class KTBatchViewPrivate
{
public:
    explicit KTBatchViewPrivate(KTBatchView* view) : view(view) {}

    void Init();
    void UpdateRunButton();
    void RefreshInputs(bool ignoreModificationTime);
    void InitViewModeIcons();
    void ShowViewMode(int mode);
    void UpdateCurrentSelection(const QModelIndex& index);
    QString InputPath(const QModelIndex& index) const;
    bool ShowsInput(void* node) const;
    void MarkModified();
    void ShowEffectWidget(QWidget* widget);
    void BuildStyleButtons();
    void AddStyleButton(const QString& name, const QModelIndex& index);
    void SelectStyle(const QModelIndex& index);
    QModelIndex FindStyleRow(const QString& uid) const;
    void CheckStyleButton(VLRecentButton* button);
    void LoadIntoEditProxy(const KTStyle* style);
    void BeginRun();
    void OpenBatchSession();
    void EndRun(bool terminated);
    void ShowProcessingPage(bool show);
    void Console(const QString& line);
    bool WriteTo(const QString& path);
    bool SaveAs();
    bool Question(const QString& title, const QString& text, const QList<QPair<QString, int>>& buttons,
                  int closedAnswer, int* answer, bool* apply);
    QString MakeLogFileName();
    void WriteLogRecord(const QStringList& fields);
    void WriteLogSummary(bool terminated);
    static QDateTime Now();

    KTBatchView* view;
    // Owned; a guarded pointer, since the host may delete a document it
    // took back from the view.
    QPointer<KTBatchDocument> document;

    // The editing page.
    QWidget* editing = nullptr;
    VLCustomPushButton* loadImage = nullptr;
    VLCustomPushButton* loadFolder = nullptr;
    VLCustomPushButton* loadBatch = nullptr;
    VLCustomPushButton* save = nullptr;
    VLCustomPushButton* saveAs = nullptr;
    VLCustomPushButton* refresh = nullptr;
    QLabel* galleryLabel = nullptr;
    QToolButton* tableViewButton = nullptr;
    QToolButton* listViewButton = nullptr;
    QIcon galleryIcon, galleryIconDimmed, listIcon, listIconDimmed;
    VLBatchInputView* inputView = nullptr;
    // Thumbnails of shown inputs arriving within 100 ms repaint the input
    // once: the timer of that repaint, -1 while none is due.
    int thumbnailTimer = -1;
    KTBatchPreview* preview = nullptr;
    QPushButton* addEffect = nullptr;
    QPushButton* removeEffect = nullptr;
    QListView* effects = nullptr;
    QWidget* effectDetails = nullptr;
    QPointer<QWidget> shownEffectWidget;
    VLBatchFSSettings* settings = nullptr;
    VLCustomPushButton* run = nullptr;

    // The processing page.
    QWidget* processing = nullptr;
    QLabel* progressLabel = nullptr;
    KTBatchPreview* processingPreview = nullptr;
    QLabel* processingName = nullptr;
    QProgressBar* progressBar = nullptr;
    QTextBrowser* console = nullptr;
    QPushButton* pause = nullptr;
    QPushButton* resume = nullptr;
    QPushButton* close = nullptr;
    QPushButton* stop = nullptr;

    // The image style area: "Current Style", "Normal", then one button per
    // registered preset. Button i shows row i of the style model and
    // carries that row's index.
    QWidget* imageStyle = nullptr;
    KTStyleItemModel* styleModel = nullptr;
    VLFlowLayout* styleLayout = nullptr;
    QButtonGroup* styleGroup = nullptr;
    QList<VLRecentButton*> styleButtons;
    VLRecentButton* checkedStyleButton = nullptr;

    KTStyle* currentStyle = nullptr;
    KTStyleProxy* editProxy = nullptr;
    KTStyleProxy* processingProxy = nullptr;
    bool currentStyleModified = false;
    // The loaded preview input, which the edit proxy's effects may look at
    // from the pool while the view replaces it under the write lock.
    QImage previewPicture;
    QReadWriteLock previewLock;
    KTSharedImage<QImage> previewImage { &previewPicture, &previewLock };

    QPointer<KTBatchManager::KTBatchSession> session;
    bool awaitingConnection = false;
    bool reconnectAfterFailure = false;
    // The batch program this view started while waiting for it; Close
    // while waiting stops it again.
    bool startedProgram = false;

    QString lastErrorInput;
    QString lastErrorOutput;
    int lastErrorCode = 0;
    QFile logFile;
    int logRecords = 0;
    QDateTime startTime;
    QDateTime finishTime;
    unsigned int pendingErrors = 0;
    unsigned int failedFiles = 0;
    unsigned int processedFiles = 0;

    static std::function<QDateTime()> clock;
    // For tests: how the thumbnail repaint's timer is started and stopped.
    static std::function<int(QObject* owner, int msecs)> startTimer;
    static std::function<void(QObject* owner, int id)> killTimer;
};
