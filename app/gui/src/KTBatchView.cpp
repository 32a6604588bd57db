#include "KTBatchView.h"

#include "KTBatchView_p.h"

#include "KTAddEffectDialog.h"
#include "KTBatchInputDelegate.h"
#include "VLBatchInputTableDelegate.h"
#include "KTBatchThumbnailManager.h"
#include "KTBatchConflictQuestionDialog.h"
#include "KTBatchPreview.h"
#include "KTStyleItemModel.h"
#include "KTStyleProxyDelegate.h"
#include "VLBatchFSSettings.h"

#include <KTBatchDocument.h>
#include <KTBatchInputModel.h>
#include <VLBatchInputTableModel.h>
#include <KTBatchManager.h>
#include <KTBatchMessage.h>
#include <KTBatchOutput.h>
#include <KTBatchSession.h>
#include <KTMessageBox.h>
#include <KTStyle.h>
#include <KTStyleManager.h>
#include <KTStyleProxy.h>
#include <VLApplication.h>
#include <VLCustomPushButton.h>
#include <VLDiagnostics.h>
#include <VLFileDialog.h>
#include <VLFlowLayout.h>
#include <VLRecentButton.h>
#include <VLIconHelper.h>
#include <VLStringHelper.h>
#include <VLUID.h>

#include <QAction>
#include <QButtonGroup>
#include <QScrollArea>
#include <QToolButton>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>

std::function<QDateTime()> KTBatchViewPrivate::clock;
std::function<int(QObject*, int)> KTBatchViewPrivate::startTimer;
std::function<void(QObject*, int)> KTBatchViewPrivate::killTimer;

namespace {

const char* const kLogFolder = "BatchProcessingLogs";
const char* const kLogStampFormat = "dd.MM.yyyy, hh:mm:ss.zzz";
const char* const kSummaryTimeFormat = "dd.MM.yyyy hh:mm:ss.zzz";

QWidget* Panel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("InputBatchWidget"));
    panel->setAttribute(Qt::WA_StyledBackground);
    return panel;
}

QLabel* Title(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("BatchTitleLabel"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPixmap Scaled(const QString& picture, int side)
{
    const QPixmap pixmap(picture);
    return pixmap.isNull() ? pixmap : pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

VLCustomPushButton* InputButton(const QString& tip, const QString& title, const QString& picture, QWidget* parent,
                                bool disabledPicture = false)
{
    auto* button = new VLCustomPushButton(parent, 5, 8, 5, 8);
    button->setFixedSize(100, 64);
    button->setToolTip(tip);
    button->SetSpacingAfterIcon(5);
    button->SetSubtitleVisible(false);
    button->SetTitle(title);
    // One line under the picture: the fixed face has no room for two, so the
    // title is set a little smaller than the theme's button titles.
    button->GetTitleLabel()->setWordWrap(false);
    button->setStyleSheet(QStringLiteral("QLabel#TitleLabel { font-size: 11px; }"));
    const QPixmap pixmap = Scaled(picture, 32);
    if (disabledPicture)
        button->SetDisabledPicture(pixmap);
    else
        button->SetPicture(pixmap);
    return button;
}

// The rows to remove: no row under another selected row, rows of one parent
// bottom-up, so removing one never moves the next.
QList<QPersistentModelIndex> RowsToRemove(const QModelIndexList& selected)
{
    QList<QModelIndex> rows;
    for (const QModelIndex& index : selected) {
        if (index.column() != 0)
            continue;
        bool covered = false;
        for (QModelIndex up = index.parent(); up.isValid() && !covered; up = up.parent())
            covered = selected.contains(up);
        if (!covered && !rows.contains(index))
            rows.append(index);
    }
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) {
        if (a.parent() != b.parent())
            return a.parent() < b.parent();
        return a.row() > b.row();
    });
    QList<QPersistentModelIndex> result;
    for (const QModelIndex& index : rows)
        result.append(QPersistentModelIndex(index));
    return result;
}

} // namespace

// --- set-up ---------------------------------------------------------------

KTBatchView::KTBatchView(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(std::make_unique<KTBatchViewPrivate>(this))
{
    d->Init();
}

void KTBatchViewPrivate::Init()
{
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    editing = new QWidget(view);
    editing->setAttribute(Qt::WA_StyledBackground);
    editing->setObjectName(QStringLiteral("WelcomeScreenWidgetContainer"));
    auto* row = new QHBoxLayout(editing);
    row->setSpacing(20);

    // Column 1: the input buttons and the input list.
    auto* column1 = new QVBoxLayout;
    QWidget* menu = Panel(editing);
    menu->setFixedSize(368, 239);
    auto* menuGrid = new QGridLayout(menu);
    menuGrid->setContentsMargins(24, 24, 24, 24);
    menuGrid->setHorizontalSpacing(12);
    menuGrid->setVerticalSpacing(12);
    QLabel* inputLabel = Title(KTBatchView::tr("Menu"), menu);
    inputLabel->setObjectName(QStringLiteral("BatchTitleLabel"));
    menuGrid->addWidget(inputLabel, 0, 0, 1, 3);
    loadImage = InputButton(KTBatchView::tr("Add a file to the input list"), KTBatchView::tr("Load Image"),
                            QStringLiteral("theme:batch_add_file.png"), menu);
    loadFolder = InputButton(KTBatchView::tr("Add a folder to the input list"), KTBatchView::tr("Load Folder"),
                             QStringLiteral("theme:batch_add_folder.png"), menu);
    loadBatch = InputButton(KTBatchView::tr("Load a batch"), KTBatchView::tr("Load Batch"),
                            QStringLiteral("theme:batch_load.png"), menu);
    save = InputButton(KTBatchView::tr("Save the batch"), KTBatchView::tr("Save"),
                       QStringLiteral("theme:batch_save.png"), menu, true);
    save->setEnabled(false);
    saveAs = InputButton(KTBatchView::tr("Save the batch as a new one"), KTBatchView::tr("Save As"),
                         QStringLiteral("theme:batch_save_as.png"), menu);
    refresh = InputButton(KTBatchView::tr("Refresh the input list"), KTBatchView::tr("Refresh Input"),
                          QStringLiteral("theme:batch_refresh.png"), menu);
    loadImage->setObjectName(QStringLiteral("m_pLoadImage"));
    loadFolder->setObjectName(QStringLiteral("m_pLoadFolder"));
    loadBatch->setObjectName(QStringLiteral("m_pLoadBatch"));
    save->setObjectName(QStringLiteral("m_pSave"));
    saveAs->setObjectName(QStringLiteral("m_pSaveAs"));
    refresh->setObjectName(QStringLiteral("m_pRefresh"));
    menuGrid->addWidget(loadImage, 1, 0);
    menuGrid->addWidget(loadFolder, 1, 1);
    menuGrid->addWidget(loadBatch, 1, 2);
    menuGrid->addWidget(save, 2, 0);
    menuGrid->addWidget(saveAs, 2, 1);
    menuGrid->addWidget(refresh, 2, 2);
    column1->addWidget(menu);

    QWidget* list = Panel(editing);
    list->setFixedWidth(368);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(24, 24, 24, 24);
    listLayout->setSpacing(10);
    auto* galleryTitle = new QHBoxLayout;
    galleryTitle->setSpacing(2);
    galleryTitle->addSpacerItem(new QSpacerItem(50, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    galleryLabel = Title(KTBatchView::tr("Gallery"), list);
    galleryLabel->setMaximumHeight(22);
    galleryTitle->addWidget(galleryLabel, 1);
    tableViewButton = new QToolButton(list);
    listViewButton = new QToolButton(list);
    tableViewButton->setObjectName(QStringLiteral("m_pTableViewBtn"));
    listViewButton->setObjectName(QStringLiteral("m_pListViewBtn"));
    tableViewButton->setToolTip(KTBatchView::tr("Display as a gallery"));
    listViewButton->setToolTip(KTBatchView::tr("Display as a list"));
    auto* viewModes = new QButtonGroup(list);
    viewModes->setExclusive(true);
    for (QToolButton* button : {tableViewButton, listViewButton}) {
        button->setAutoRaise(true);
        button->setFixedSize(25, 25);
        button->setIconSize(QSize(22, 22));
        viewModes->addButton(button);
        galleryTitle->addWidget(button);
    }
    listLayout->addLayout(galleryTitle);
    InitViewModeIcons();
    inputView = new VLBatchInputView(list);
    inputView->setObjectName(QStringLiteral("BATCHINPUTVIEW"));
    // The list's icon box: half a thumbnail.
    inputView->Tree()->setIconSize(
        QSize(KTBatchThumbnailManager::kThumbnailWidth / 2, KTBatchThumbnailManager::kThumbnailHeight / 2));
    inputView->SetTreeDelegate(new KTBatchInputDelegate(view));
    inputView->SetTableDelegate(new VLBatchInputTableDelegate(inputView->SourceModel(), view));
    QObject::connect(KTBatchThumbnailManager::Instance(), &KTBatchThumbnailManager::ThumbnailReady, view,
                     &KTBatchView::OnInputThumbnailReady);
    listLayout->addWidget(inputView);
    column1->addWidget(list, 1);
    row->addLayout(column1);

    // Column 2: the preview.
    QWidget* previewPanel = Panel(editing);
    auto* previewLayout = new QVBoxLayout(previewPanel);
    previewLayout->setContentsMargins(2, 24, 2, 2);
    previewLayout->addWidget(Title(KTBatchView::tr("Preview"), previewPanel));
    preview = new KTBatchPreview(previewPanel);
    preview->setObjectName(QStringLiteral("m_pPreview"));
    preview->setMinimumSize(150, 150);
    preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    previewLayout->addWidget(preview, 1);
    auto* column2 = new QVBoxLayout;
    column2->addWidget(previewPanel, 1);
    imageStyle = Panel(editing);
    imageStyle->setObjectName(QStringLiteral("m_pWidgetImageStyle"));
    imageStyle->setFixedHeight(345);
    auto* styleColumn = new QVBoxLayout(imageStyle);
    styleColumn->setContentsMargins(24, 24, 24, 20);
    styleColumn->setSpacing(19);
    styleColumn->addWidget(Title(KTBatchView::tr("Image Style"), imageStyle));
    column2->addWidget(imageStyle);
    row->addLayout(column2, 1);

    // Column 3: effects and output.
    auto* column3 = new QVBoxLayout;
    QWidget* effectsPanel = Panel(editing);
    effectsPanel->setFixedWidth(386);
    auto* effectsLayout = new QVBoxLayout(effectsPanel);
    effectsLayout->setContentsMargins(24, 24, 24, 24);
    effectsLayout->setSpacing(13);
    auto* effectsTitle = new QHBoxLayout;
    effectsTitle->addSpacing(50);
    effectsTitle->addWidget(Title(KTBatchView::tr("Effects"), effectsPanel), 1);
    addEffect = new QPushButton(effectsPanel);
    removeEffect = new QPushButton(effectsPanel);
    addEffect->setObjectName(QStringLiteral("m_pAddEffect"));
    removeEffect->setObjectName(QStringLiteral("m_pRemoveEffect"));
    for (auto [button, picture] : {std::make_pair(addEffect, "theme:icon-plus.png"),
                                   std::make_pair(removeEffect, "theme:icon-minus.png")}) {
        button->setFixedSize(25, 25);
        button->setIcon(VLIconHelper::DisabledIcon(QString::fromLatin1(picture)));
        button->setIconSize(QSize(34, 34));
        effectsTitle->addWidget(button);
    }
    effectsLayout->addLayout(effectsTitle);
    effects = new QListView(effectsPanel);
    effects->setObjectName(QStringLiteral("m_pStyleDetails"));
    effects->setFixedWidth(330);
    effectsLayout->addWidget(effects);
    auto* line = new QFrame(effectsPanel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMaximumHeight(3);
    effectsLayout->addWidget(line);
    effectDetails = new QWidget(effectsPanel);
    effectDetails->setObjectName(QStringLiteral("m_pEffectDetails"));
    effectsLayout->addWidget(effectDetails, 1);
    column3->addWidget(effectsPanel, 1);

    QWidget* output = Panel(editing);
    output->setFixedWidth(386);
    output->setMinimumHeight(445);
    auto* outputLayout = new QVBoxLayout(output);
    outputLayout->setContentsMargins(24, 24, 24, 24);
    outputLayout->addWidget(Title(KTBatchView::tr("Output"), output));
    outputLayout->addSpacing(10);
    settings = new VLBatchFSSettings(output);
    settings->setObjectName(QStringLiteral("m_pSettingsContent"));
    settings->setMinimumWidth(340);
    outputLayout->addWidget(settings);
    outputLayout->addStretch();
    run = new VLCustomPushButton(output, 5, 8, 5, 8);
    run->setObjectName(QStringLiteral("m_pRunBatch"));
    run->SetMargins(6, 20, 6, 20);
    run->SetSpacingAfterIcon(5);
    run->SetSubtitleVisible(false);
    run->setFixedSize(338, 117);
    run->SetDisabledPicture(Scaled(QStringLiteral("theme:batch_run.png"), 64));
    run->SetTitleObjectName(QStringLiteral("TitleLabelRunBatch"));
    run->SetTitle(KTBatchView::tr("Run Batch"));
    run->setEnabled(false);
    outputLayout->addWidget(run, 0, Qt::AlignHCenter);
    column3->addWidget(output);
    row->addLayout(column3);

    // The processing page.
    processing = new QWidget;
    processing->setObjectName(QStringLiteral("BatchProcessinContent"));
    auto* page = new QGridLayout(processing);
    page->setContentsMargins(12, 12, 12, 12);
    page->setVerticalSpacing(12);
    progressLabel = new QLabel(KTBatchView::tr("Processing file:"), processing);
    progressLabel->setObjectName(QStringLiteral("m_pProgressLabel"));
    progressLabel->setAlignment(Qt::AlignCenter);
    page->addWidget(progressLabel, 0, 0);
    processingPreview = new KTBatchPreview(processing);
    processingPreview->setObjectName(QStringLiteral("m_pPreviewWidget"));
    processingPreview->setFixedSize(184, 122);
    auto* previewGrid = new QGridLayout(processingPreview);
    processingName = new QLabel(processingPreview);
    processingName->setObjectName(QStringLiteral("m_pPreviewLabel"));
    QFont nameFont = processingName->font();
    nameFont.setPointSize(10);
    nameFont.setBold(true);
    processingName->setFont(nameFont);
    processingName->setTextFormat(Qt::PlainText);
    processingName->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    previewGrid->addWidget(processingName, 0, 0);
    page->addWidget(processingPreview, 1, 0, Qt::AlignHCenter);
    progressBar = new QProgressBar(processing);
    progressBar->setObjectName(QStringLiteral("m_pProgressBar"));
    progressBar->setMinimumSize(606, 20);
    progressBar->setMaximumHeight(20);
    progressBar->setTextVisible(false);
    page->addWidget(progressBar, 2, 0);
    console = new QTextBrowser(processing);
    console->setObjectName(QStringLiteral("m_pConsole"));
    console->setMinimumWidth(606);
    QFont consoleFont = console->font();
    consoleFont.setPointSize(14);
    console->setFont(consoleFont);
    console->setFocusPolicy(Qt::NoFocus);
    console->setContextMenuPolicy(Qt::NoContextMenu);
    console->setFrameShape(QFrame::NoFrame);
    console->setLineWrapMode(QTextEdit::NoWrap);
    console->setAcceptRichText(false);
    page->addWidget(console, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch();
    pause = new QPushButton(KTBatchView::tr("Pause"), processing);
    resume = new QPushButton(KTBatchView::tr("Resume"), processing);
    close = new QPushButton(KTBatchView::tr("Close"), processing);
    stop = new QPushButton(KTBatchView::tr("Stop"), processing);
    pause->setObjectName(QStringLiteral("m_pPause"));
    resume->setObjectName(QStringLiteral("m_pResume"));
    close->setObjectName(QStringLiteral("m_pClose"));
    stop->setObjectName(QStringLiteral("m_pStop"));
    pause->setDefault(true);
    for (QPushButton* button : {pause, resume, close, stop}) {
        button->setMinimumSize(162, 32);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    page->addLayout(buttons, 4, 0);
    processing->hide();
    grid->addWidget(editing, 0, 0);

    if (KTBatchManager* manager = KTBatchManager::Instance()) {
        QObject::connect(manager, &KTBatchManager::ConnectionEstablished, view, &KTBatchView::OnConnected);
        QObject::connect(manager, &KTBatchManager::ConnectionFailed, view, &KTBatchView::OnDisconnected);
        // The input actions are looked up when pressed, so a tool that
        // registers them later is found too.
        auto trigger = [](const QString& text) {
            if (KTBatchManager* batch = KTBatchManager::Instance()) {
                for (QAction* action : batch->GetInputActions()) {
                    if (action->text() == text) {
                        action->trigger();
                        return;
                    }
                }
            }
        };
        QObject::connect(loadImage, &QPushButton::clicked, view, [trigger] { trigger(QStringLiteral("AddFile")); });
        QObject::connect(loadFolder, &QPushButton::clicked, view,
                         [trigger] { trigger(QStringLiteral("AddFolder")); });
    }
    // The Delete key reaches the form shown first: the filter watches both.
    for (QWidget* watched : {static_cast<QWidget*>(inputView), static_cast<QWidget*>(inputView->Tree()),
                             static_cast<QWidget*>(inputView->Table())})
        watched->installEventFilter(view);
    QObject::connect(tableViewButton, &QToolButton::clicked, view, [this] { ShowViewMode(VLBatchInputView::GalleryMode); });
    QObject::connect(listViewButton, &QToolButton::clicked, view, [this] { ShowViewMode(VLBatchInputView::ListMode); });

    QObject::connect(preview, &KTBatchPreview::ContentUpdated, view, &KTBatchView::UpdateCurrentStyleButton);
    QObject::connect(preview, &KTBatchPreview::DefaultContentUpdated, view,
                     &KTBatchView::UpdateDefaultCurrentStyleButton);
    styleModel = new KTStyleItemModel(view);
    // A replacement of colours picked on a document means nothing on the
    // buttons' stand-in picture.
    styleModel->AddExcludedEffect(VLUID::ADJ_COLOR_REPLACEMENT);
    QObject::connect(styleModel, &KTStyleItemModel::PreviewChanged, view, &KTBatchView::SetPreviewForStyleButton);
    currentStyle = new KTStyle(KTBatchView::tr("<Current style>"), QStringLiteral("Current style"), nullptr, view);
    editProxy = new KTStyleProxy(currentStyle, view);
    processingProxy = new KTStyleProxy(currentStyle, view);
    editProxy->AttachImage(&previewImage);
    effects->setModel(editProxy);
    effects->setItemDelegate(new KTStyleProxyDelegate(effects));
    effects->setDragEnabled(true);
    effects->setAcceptDrops(true);
    effects->setDropIndicatorShown(true);
    effects->setDragDropMode(QAbstractItemView::InternalMove);
    QObject::connect(editProxy, &QAbstractItemModel::rowsInserted, view, &KTBatchView::UpdateStyleListHeight);
    QObject::connect(editProxy, &QAbstractItemModel::rowsRemoved, view, &KTBatchView::UpdateStyleListHeight);
    QObject::connect(editProxy, &QAbstractItemModel::modelReset, view, &KTBatchView::UpdateStyleListHeight);
    QObject::connect(editProxy, &KTStyleProxy::ModelChanged, view, &KTBatchView::OnCurrentStyleChanged);
    preview->SetStyleProxy(editProxy);
    QObject::connect(addEffect, &QPushButton::clicked, view, &KTBatchView::OnAddEffect);
    QObject::connect(removeEffect, &QPushButton::clicked, view, &KTBatchView::OnRemoveEffect);
    QObject::connect(effects->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     &KTBatchView::OnEffectSelectionChanged);

    if (KTStyleManager* styles = KTStyleManager::Instance()) {
        QObject::connect(styles, &KTStyleManager::StyleRegistered, view, &KTBatchView::OnNewStyleRegistered);
        QObject::connect(styles, &KTStyleManager::StyleUnregistered, view, &KTBatchView::OnStyleUnregistered);
    }
    BuildStyleButtons();

    QObject::connect(save, &QPushButton::clicked, view, &KTBatchView::OnBatchSave);
    QObject::connect(saveAs, &QPushButton::clicked, view, &KTBatchView::OnBatchSaveAs);
    QObject::connect(loadBatch, &QPushButton::clicked, view, &KTBatchView::OnBatchLoad);
    QObject::connect(refresh, &QPushButton::clicked, view, &KTBatchView::OnInputRefresh);
    QObject::connect(run, &QPushButton::clicked, view, &KTBatchView::OnRun);

    processingPreview->SetStyleProxy(processingProxy);
    processingPreview->SetInputFile(QString());
    QObject::connect(close, &QPushButton::clicked, view, &KTBatchView::OnProcessingClose);
    QObject::connect(pause, &QPushButton::clicked, view, &KTBatchView::OnProcessingPause);
    QObject::connect(resume, &QPushButton::clicked, view, &KTBatchView::OnProcessingResume);
    QObject::connect(stop, &QPushButton::clicked, view, &KTBatchView::OnProcessingStop);

    QObject::connect(preview, &KTBatchPreview::PreviewHasLoaded, view, &KTBatchView::OnPreviewHasLoaded);
    QObject::connect(settings, &VLBatchFSSettings::TransformationSettingsChanged, view,
                     [this] { preview->SetTransformation(settings->GetTransformationSettings()); });
    QObject::connect(settings, &VLBatchFSSettings::CropSettingsChanged, view,
                     [this] { preview->SetCrop(settings->GetCropSettings()); });
    QObject::connect(settings, &VLBatchFSSettings::ImageSizeSettingsChanged, view,
                     [this] { preview->SetImageSize(settings->GetImageSizeSettings()); });
    preview->ShowDefaultPreview();
    VLApplication::SendStatisticsEvent(QStringLiteral("batch_open"), 107);
    view->UpdateStyleListHeight();
    // Effects are edited on a chosen style; without presets there is no
    // button to choose one, and effects are added to the batch's own.
    addEffect->setEnabled(styleButtons.isEmpty());
    removeEffect->setEnabled(false);
}

KTBatchView::~KTBatchView()
{
    // The input view goes with its page below and sends events on its way
    // out: its filters go first, while it is still whole.
    if (d->inputView) {
        for (QObject* watched : {static_cast<QObject*>(d->inputView), static_cast<QObject*>(d->inputView->Tree()),
                                 static_cast<QObject*>(d->inputView->Table())})
            watched->removeEventFilter(this);
    }
    // Thumbnails no one will look at are not made.
    KTBatchThumbnailManager::Instance()->CancelPending();
    // A log of a run still going is closed without a summary.
    d->logFile.close();
    delete d->session.data();
    // The proxy outlives the picture it was shown.
    d->editProxy->DetachImage();
    d->ShowEffectWidget(nullptr);
    // The page not shown has no parent.
    for (QWidget* page : { d->processing, d->editing }) {
        if (!page->parent())
            delete page;
    }
    delete d->document.data();
}

KTBatchView::BatchState KTBatchView::GetCurrentState() const
{
    return d->processing->isVisibleTo(this) && d->session ? Processing : Editing;
}

KTBatchDocument* KTBatchView::GetDocument() const
{
    return d->document;
}

// --- the document -----------------------------------------------------------

void KTBatchView::SetDocument(KTBatchDocument* document)
{
    if (document == d->document)
        return;
    if (d->document) {
        disconnect(d->document, nullptr, this, nullptr);
        if (KTBatchOutputSettings* old = d->document->GetOutputSettings())
            disconnect(old, nullptr, this, nullptr);
        if (KTBatchInputModel* old = d->document->GetInputModel())
            disconnect(old, nullptr, this, nullptr);
    }
    // The next model brings new selection models.
    for (QItemSelectionModel* old : {d->inputView->TreeSelectionModel(), d->inputView->TableSelectionModel()}) {
        if (old)
            old->deleteLater();
    }
    d->document = document;
    if (!document) {
        d->inputView->SetInputModel(nullptr);
        d->settings->SetSettings(nullptr);
        d->save->setEnabled(false);
        d->UpdateRunButton();
        return;
    }
    // Taking a document changes nothing the user would be asked to save; a
    // batch read from a file keeps its format ("Original" too), which the
    // panel would otherwise move to JPEG as for a new batch.
    const int state = document->ModificationState();
    KTBatchOutputSettings* settings = document->GetOutputSettings();
    QString format;
    QByteArray options;
    settings->GetFormat(format, options);
    d->settings->SetSettings(settings);
    if (!document->GetFileName().isEmpty()) {
        settings->SetFormat(format, options);
        d->settings->SetSettings(settings);
    }
    document->SetModificationState(state);
    OnDocumentNameChanged(document->GetDocumentName());
    connect(document, &KTBatchDocument::DocumentNameChanged, this, &KTBatchView::OnDocumentNameChanged);
    connect(document, &KTBatchDocument::ModificationStateChanged, this, &KTBatchView::OnDocumentStateChanged);
    // A batch read into the document shows its style, crop and format, and
    // keeps its format as read.
    connect(document, &KTBatchDocument::DocumentRead, this, [this, settings] {
        UpdateStyle();
        d->settings->SetSettings(settings);
        // A batch read brings a style of its own to edit.
        d->addEffect->setEnabled(true);
        d->removeEffect->setEnabled(true);
    });
    connect(settings, &KTBatchOutputSettings::PathChanged, this, &KTBatchView::OnOutputPathChanged);
    connect(settings, &KTBatchOutputSettings::TransformationChanged, this,
            &KTBatchView::OnOutputTransformationChanged);
    connect(settings, &KTBatchOutputSettings::CropChanged, this, &KTBatchView::OnOutputCropChanged);
    d->preview->SetTransformation(settings->GetTransformationSettings());
    d->preview->SetCrop(settings->GetCropSettings());
    KTBatchInputModel* input = document->GetInputModel();
    d->inputView->SetInputModel(input);
    connect(input, &QAbstractItemModel::dataChanged, this, &KTBatchView::OnInputChanged);
    connect(input, &QAbstractItemModel::rowsInserted, this, &KTBatchView::OnInputChanged);
    connect(input, &QAbstractItemModel::rowsRemoved, this, &KTBatchView::OnInputChanged);
    connect(input, &QAbstractItemModel::modelReset, this, &KTBatchView::OnInputChanged);
    for (QItemSelectionModel* selection : {d->inputView->TreeSelectionModel(), d->inputView->TableSelectionModel()})
        connect(selection, &QItemSelectionModel::selectionChanged, this, &KTBatchView::OnInputSelectionChanged);
    UpdateStyle();
    d->save->setEnabled(document->ModificationState() != 0);
    d->UpdateRunButton();
}

void KTBatchView::OnDocumentNameChanged(const QString& name)
{
    setWindowTitle(name);
    emit TitleUpdated(name);
}

void KTBatchView::OnDocumentStateChanged(int state)
{
    d->save->setEnabled(state != 0);
}

void KTBatchViewPrivate::UpdateRunButton()
{
    KTBatchInputModel* input = document ? document->GetInputModel() : nullptr;
    run->setEnabled(input && input->GetFileNodesCount() > 0);
}

void KTBatchViewPrivate::MarkModified()
{
    if (document && document->ModificationState() == 0)
        document->SetModificationState(1);
}

void KTBatchView::OnInputChanged()
{
    d->UpdateRunButton();
    if (d->document && d->document->GetInputModel())
        d->settings->DisableOriginalFormat(d->document->GetInputModel()->IsHeicFormatExisting());
}

void KTBatchView::OnOutputPathChanged()
{
    d->UpdateRunButton();
}

void KTBatchView::OnOutputTransformationChanged()
{
    KTBatchOutputSettings* settings = d->document ? d->document->GetOutputSettings() : nullptr;
    d->preview->SetTransformation(settings ? settings->GetTransformationSettings()
                                           : KTBatchOutputSettings::Transformation());
}

void KTBatchView::OnOutputCropChanged()
{
    KTBatchOutputSettings* settings = d->document ? d->document->GetOutputSettings() : nullptr;
    d->preview->SetCrop(settings ? settings->GetCropSettings() : KTBatchOutputSettings::Crop());
}

QString KTBatchViewPrivate::InputPath(const QModelIndex& index) const
{
    KTBatchInputModel* input = document ? document->GetInputModel() : nullptr;
    const BatchNodeData* node = input && index.isValid() && index.model() == input ? input->getNodeData(index) : nullptr;
    return node && node->type != BatchNodeData::FolderNode ? node->fileName : QString();
}

// The selection model that changed is the one of the form the user acted
// in (the other is written with its signals blocked).
void KTBatchView::OnInputSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    auto* selection = qobject_cast<QItemSelectionModel*>(sender());
    if (!selection)
        selection = d->inputView->TreeSelectionModel();
    const QModelIndexList indexes = selection ? selection->selectedIndexes() : QModelIndexList();
    if (!indexes.isEmpty()) {
        // A gallery cell leads to its entry; an index of the list is one.
        QModelIndex index = indexes.first();
        VLBatchInputTableModel* table = d->inputView->TableModel();
        if (table && index.model() == table)
            index = table->mapToSource(index);
        d->preview->SetInputFile(d->InputPath(index));
        return;
    }
    d->preview->SetInputFile(QString());
    for (QItemSelectionModel* each : {d->inputView->TreeSelectionModel(), d->inputView->TableSelectionModel()}) {
        if (each) {
            const QSignalBlocker blocker(each);
            each->clearSelection();
        }
    }
}

void KTBatchViewPrivate::UpdateCurrentSelection(const QModelIndex& index)
{
    preview->SetInputFile(InputPath(index));
    if (QItemSelectionModel* list = inputView->TreeSelectionModel())
        list->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (VLBatchInputTableModel* table = inputView->TableModel())
        table->UpdateSelection(true);
}

bool KTBatchView::eventFilter(QObject* watched, QEvent* event)
{
    const bool input = watched == d->inputView || watched == d->inputView->Tree() || watched == d->inputView->Table();
    if (input && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Delete)) {
        OnInputRemove();
        // Taken: an ignored key would travel on to the input view and
        // remove the next selection too.
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void KTBatchView::OnInputRemove()
{
    QItemSelectionModel* selection = d->inputView->TreeSelectionModel();
    KTBatchInputModel* input = d->document ? d->document->GetInputModel() : nullptr;
    if (!selection || !input)
        return;
    const QList<QPersistentModelIndex> rows = RowsToRemove(selection->selectedIndexes());
    {
        const QSignalBlocker blocker(selection);
        for (const QPersistentModelIndex& row : rows) {
            if (row.isValid())
                input->removeRows(row.row(), 1, row.parent());
        }
    }
    d->UpdateCurrentSelection(selection->currentIndex());
    emit input->ModelUpdated();
}

void KTBatchView::OnInputRefresh()
{
    d->RefreshInputs(true);
}

void KTBatchViewPrivate::RefreshInputs(bool ignoreModificationTime)
{
    KTBatchManager* manager = KTBatchManager::Instance();
    KTBatchInputModel* input = inputView->SourceModel();
    KTBatchManager::KTInputUpdateHandler* handler = manager ? manager->InputUpdateHandler() : nullptr;
    if (!input || !handler)
        return;
    QList<QPersistentModelIndex> rows;
    for (int row = 0; row < input->rowCount(); ++row)
        rows.append(QPersistentModelIndex(input->index(row, 0)));
    for (const QPersistentModelIndex& row : rows) {
        if (row.isValid())
            handler->Update(input, row, ignoreModificationTime);
    }
}

// The mode buttons: the button of the form shown in full colour, the other
// dimmed but for the mouse over it.
void KTBatchViewPrivate::InitViewModeIcons()
{
    const auto icons = [](const QString& picture, QIcon& plain, QIcon& dimmed) {
        const QPixmap pixmap(picture);
        plain = QIcon(pixmap);
        dimmed = QIcon();
        dimmed.addPixmap(VLIconHelper::DisabledPixmap(pixmap), QIcon::Normal);
        dimmed.addPixmap(pixmap, QIcon::Active);
        dimmed.addPixmap(pixmap, QIcon::Selected);
    };
    icons(QStringLiteral("theme:batch_gallery.png"), galleryIcon, galleryIconDimmed);
    icons(QStringLiteral("theme:batch_list.png"), listIcon, listIconDimmed);
    tableViewButton->setIcon(galleryIcon);
    listViewButton->setIcon(listIconDimmed);
}

void KTBatchViewPrivate::ShowViewMode(int mode)
{
    if (inputView->GetViewMode() == mode)
        return;
    const bool gallery = mode == VLBatchInputView::GalleryMode;
    tableViewButton->setIcon(gallery ? galleryIcon : galleryIconDimmed);
    listViewButton->setIcon(gallery ? listIconDimmed : listIcon);
    inputView->SetViewMode(mode);
}

// Whether the form shown paints the node's item now: the rows of the list
// from the top of its viewport down, the cells of the gallery's rows.
bool KTBatchViewPrivate::ShowsInput(void* node) const
{
    QAbstractItemView* shown = inputView->CurrentView();
    const QRect area = shown->viewport()->rect();
    if (shown == inputView->Tree()) {
        QTreeView* list = inputView->Tree();
        for (QModelIndex row = list->indexAt(QPoint(0, 0)); row.isValid();
             row = list->indexAt(QPoint(0, list->visualRect(row).bottom() + 1))) {
            if (row.internalPointer() == node)
                return true;
            if (list->visualRect(row).bottom() + 1 > area.bottom())
                break;
        }
        return false;
    }
    QTableView* gallery = inputView->Table();
    VLBatchInputTableModel* table = inputView->TableModel();
    if (!table)
        return false;
    const int first = gallery->rowAt(area.top());
    const int last = gallery->rowAt(area.bottom());
    if (first < 0)
        return false;
    for (int row = first; row <= (last < 0 ? table->rowCount() - 1 : last); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            if (table->mapToSource(table->index(row, column)).internalPointer() == node)
                return true;
        }
    }
    return false;
}

// Many thumbnails arriving together cost one repaint.
void KTBatchView::OnInputThumbnailReady(void* key)
{
    if (!d->document || !d->document->GetInputModel() || d->thumbnailTimer != -1 || !d->ShowsInput(key))
        return;
    d->thumbnailTimer = KTBatchViewPrivate::startTimer ? KTBatchViewPrivate::startTimer(this, 100)
                                                      : startTimer(100, Qt::CoarseTimer);
}

void KTBatchView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != d->thumbnailTimer || d->thumbnailTimer == -1) {
        QWidget::timerEvent(event);
        return;
    }
    d->inputView->CurrentView()->viewport()->update();
    if (KTBatchViewPrivate::killTimer)
        KTBatchViewPrivate::killTimer(this, d->thumbnailTimer);
    else
        killTimer(d->thumbnailTimer);
    d->thumbnailTimer = -1;
}

// --- style and effects ------------------------------------------------------

void KTBatchView::SyncStyle()
{
    if (!d->document || !d->document->GetStyle())
        return;
    KTStyle* style = d->document->GetStyle();
    style->Clear();
    d->editProxy->SaveToStyle(*style);
}

void KTBatchView::UpdateStyle()
{
    if (!d->document || !d->document->GetStyle())
        return;
    // Loading is no edit of the user's.
    d->LoadIntoEditProxy(d->document->GetStyle());
    d->currentStyleModified = false;
}

void KTBatchView::OnCurrentStyleChanged()
{
    if (!d->currentStyleModified) {
        d->currentStyleModified = true;
        if (!d->styleButtons.isEmpty())
            d->CheckStyleButton(d->styleButtons.first());
    }
    d->MarkModified();
}

namespace {

const char* const kCurrentStyleUid = "Current style";
const int kStyleUidRole = 258;

} // namespace

void KTBatchViewPrivate::BuildStyleButtons()
{
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!manager) {
        VL_LOG(QStringLiteral("Style manager is not created."));
        return;
    }
    if (manager->GetStyles().isEmpty()) {
        VL_LOG(QStringLiteral("Empty styles"));
        return;
    }
    auto* area = new QScrollArea(imageStyle);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(area);
    styleLayout = new VLFlowLayout(content, 0, 18, 20);
    area->setWidget(content);
    static_cast<QVBoxLayout*>(imageStyle->layout())->insertWidget(1, area, 1);
    styleGroup = new QButtonGroup(view);
    styleGroup->setExclusive(true);
    styleModel->AppendStyle(currentStyle);
    AddStyleButton(KTBatchView::tr("Current Style"), styleModel->index(0, 0));
    styleModel->AppendNormalStyle();
    AddStyleButton(KTBatchView::tr("Normal"), styleModel->index(1, 0));
    for (KTStyle* style : manager->GetStyles()) {
        if (!manager->IsStyleRegistered(style->GetUID()))
            continue;
        styleModel->AppendStyle(style->GetUID());
        AddStyleButton(style->GetName(), styleModel->index(styleModel->rowCount() - 1, 0));
    }
}

void KTBatchViewPrivate::AddStyleButton(const QString& name, const QModelIndex& index)
{
    auto* button = new VLRecentButton(QImage(), name, QSize(114, 90), 12);
    button->setCheckable(true);
    button->SetIndex(index);
    button->setObjectName(QStringLiteral("BatchRecentButton"));
    button->GetToolButton()->setObjectName(QStringLiteral("BatchRecentButton"));
    styleGroup->addButton(button->GetToolButton());
    styleButtons.append(button);
    styleLayout->addWidget(button);
    QObject::connect(button, &VLRecentButton::buttonClicked, view, [this, button] {
        if (button == checkedStyleButton)
            return;
        CheckStyleButton(button);
        SelectStyle(button->GetIndex());
    });
    // A preset's button follows its renames, and the effects shown follow
    // the preset's changes while its button is checked (the user's own
    // edits live under "Current Style" and stay). Presets registered after
    // the view opened are followed as well.
    KTStyleManager* manager = KTStyleManager::Instance();
    const QString uid = index.data(kStyleUidRole).toString();
    KTStyle* style = manager && index.row() > 1 ? manager->GetStyle(uid) : nullptr;
    if (!style)
        return;
    QObject::connect(style, &KTStyle::NameChanged, button, [this, button, uid](const QString& caption) {
        const QModelIndex row = FindStyleRow(uid);
        if (row.isValid())
            styleModel->setData(row, caption, Qt::DisplayRole);
        button->SetFileName(caption);
    });
    QObject::connect(style, &KTStyle::StyleChanged, button, [this, button, style, uid] {
        styleModel->UpdateStyle(uid);
        if (button == checkedStyleButton)
            LoadIntoEditProxy(style);
    });
}

QModelIndex KTBatchViewPrivate::FindStyleRow(const QString& uid) const
{
    for (int row = 0; row < styleModel->rowCount(); ++row) {
        const QModelIndex index = styleModel->index(row, 0);
        if (index.data(kStyleUidRole).toString() == uid)
            return index;
    }
    return QModelIndex();
}

void KTBatchViewPrivate::CheckStyleButton(VLRecentButton* button)
{
    button->setChecked(true);
    checkedStyleButton = button;
}

void KTBatchViewPrivate::LoadIntoEditProxy(const KTStyle* style)
{
    QObject::disconnect(editProxy, &KTStyleProxy::ModelChanged, view, &KTBatchView::OnCurrentStyleChanged);
    preview->DisconnectStyleProxy();
    editProxy->LoadFromStyle(style);
    preview->ConnectStyleProxy();
    preview->UpdatePreview();
    QObject::connect(editProxy, &KTStyleProxy::ModelChanged, view, &KTBatchView::OnCurrentStyleChanged);
    view->UpdateStyleListHeight();
}

void KTBatchViewPrivate::SelectStyle(const QModelIndex& index)
{
    addEffect->setEnabled(true);
    removeEffect->setEnabled(true);
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!manager) {
        VL_LOG(QStringLiteral("Style manager is not created."));
        return;
    }
    if (!index.isValid())
        return;
    // The user's own edits are kept under "Current Style" while presets are
    // tried, and its button shows them.
    if (currentStyleModified) {
        currentStyle->Clear();
        editProxy->SaveToStyle(*currentStyle);
        styleModel->AssignStyle(currentStyle, QLatin1String(kCurrentStyleUid));
        currentStyleModified = false;
    }
    KTStyle normal(KTStyleItemModel::GetNormalStyleName(), KTStyleItemModel::GetNormalStyleUID());
    const KTStyle* style = &normal;
    if (index.row() == 0)
        style = currentStyle;
    else if (index.row() > 1)
        style = manager->GetStyle(index.data(kStyleUidRole).toString());
    if (!style)
        return;
    LoadIntoEditProxy(style);
    MarkModified();
}

void KTBatchView::OnNewStyleRegistered(const QString& uid)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    KTStyle* style = manager ? manager->GetStyle(uid) : nullptr;
    if (!style)
        return;
    if (!d->styleGroup) {
        d->BuildStyleButtons();
        return;
    }
    d->styleModel->AppendStyle(uid);
    d->AddStyleButton(style->GetName(), d->styleModel->index(d->styleModel->rowCount() - 1, 0));
}

void KTBatchView::OnStyleUnregistered(const QString& uid)
{
    if (!d->styleModel)
        return;
    const QModelIndex row = d->FindStyleRow(uid);
    if (!row.isValid() || row.row() < 2 || row.row() >= d->styleButtons.size())
        return;
    VLRecentButton* button = d->styleButtons.at(row.row());
    if (button == d->checkedStyleButton)
        d->CheckStyleButton(d->styleButtons.first());
    d->styleModel->removeRow(row.row());
    d->styleGroup->removeButton(button->GetToolButton());
    d->styleLayout->removeWidget(button);
    d->styleButtons.removeOne(button);
    button->hide();
    button->deleteLater();
    for (int i = 0; i < d->styleButtons.size(); ++i)
        d->styleButtons.at(i)->SetIndex(d->styleModel->index(i, 0));
}

void KTBatchView::OnPreviewHasLoaded(const QImage& image)
{
    d->previewImage.SetImage(image);
    d->editProxy->AttachedImageChanged(image.rect());
    if (d->currentStyleModified) {
        KTStyle edited;
        d->editProxy->SaveToStyle(edited);
        d->styleModel->AssignStyle(&edited, QLatin1String(kCurrentStyleUid));
    }
    if (image.isNull()) {
        d->styleModel->SetSourceImage(QSharedPointer<QImage>(), KTRGBA32ColorProfileTransform(), QSize());
        for (VLRecentButton* button : d->styleButtons)
            button->SetImage(QImage());
        return;
    }
    // Every row styles one small copy, not the input.
    const auto picture = QSharedPointer<QImage>::create(
        image.scaled(QSize(114, 90), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    d->styleModel->SetSourceImage(picture, KTRGBA32ColorProfileTransform(), picture->size());
    d->styleModel->UpdatePreviews();
}

void KTBatchView::UpdateCurrentStyleButton(QSharedPointer<QImage> image)
{
    if (image && !d->styleButtons.isEmpty() && d->styleButtons.first()->isChecked())
        d->styleButtons.first()->SetImage(*image);
}

void KTBatchView::UpdateDefaultCurrentStyleButton(QSharedPointer<QImage> image)
{
    if (image && !d->styleButtons.isEmpty())
        d->styleButtons.first()->SetImage(*image);
}

void KTBatchView::SetPreviewForStyleButton(const QModelIndex& index)
{
    for (VLRecentButton* button : d->styleButtons) {
        if (button->GetIndex() == index) {
            button->SetImage(d->styleModel->GetPreviewImage(index));
            return;
        }
    }
}

void KTBatchView::OnAddEffect()
{
    KTAddEffectDialog dialog(this);
    if (dialog.Exec() == QDialog::Accepted && !dialog.GetEffectUID().isEmpty()) {
        d->editProxy->AddEffect(dialog.GetEffectUID(), QByteArray(), true);
        d->MarkModified();
        const QModelIndex last = d->editProxy->index(d->editProxy->rowCount() - 1, 0);
        d->effects->selectionModel()->select(last, QItemSelectionModel::ClearAndSelect);
        d->effects->scrollTo(last);
    }
    UpdateStyleListHeight();
}

void KTBatchView::OnRemoveEffect()
{
    const QModelIndexList rows = d->effects->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return;
    d->editProxy->removeRows(rows.first().row(), 1);
    d->MarkModified();
}

void KTBatchView::OnEffectSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    const QModelIndexList rows = d->effects->selectionModel()->selectedRows();
    d->removeEffect->setEnabled(rows.size() == 1);
    d->editProxy->ClearAttachments();
    if (rows.size() != 1) {
        d->ShowEffectWidget(nullptr);
        return;
    }
    const QModelIndex row = rows.first();
    d->editProxy->AddAttachment(row);
    QWidget* widget = d->editProxy->GetSessionWidget(row);
    if (!widget && d->editProxy->CreateSessionWidget(row))
        widget = d->editProxy->GetSessionWidget(row);
    d->ShowEffectWidget(widget);
}

void KTBatchViewPrivate::ShowEffectWidget(QWidget* widget)
{
    auto* grid = qobject_cast<QGridLayout*>(effectDetails->layout());
    if (!grid) {
        grid = new QGridLayout(effectDetails);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
    }
    // The proxy owns its settings widgets: the host only borrows them.
    if (shownEffectWidget && shownEffectWidget != widget) {
        shownEffectWidget->hide();
        grid->removeWidget(shownEffectWidget);
        shownEffectWidget->setParent(nullptr);
    }
    shownEffectWidget = widget;
    if (widget) {
        widget->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(widget, 0, 0);
        widget->show();
        widget->setFixedWidth(336);
    }
}

void KTBatchView::UpdateStyleListHeight()
{
    const bool rows = d->editProxy->rowCount() > 0;
    d->effects->setMaximumHeight(rows ? 105 : 0);
    d->effects->setMinimumHeight(rows ? 30 : 0);
}

// --- saving and loading -------------------------------------------------------

bool KTBatchViewPrivate::WriteTo(const QString& path)
{
    view->SyncStyle();
    const QString text = document->Serialize(nullptr);
    // Through a temporary file: a write that fails leaves the old file whole.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (written) {
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        stream << text;
        stream.flush();
        written = stream.status() == QTextStream::Ok && file.commit();
    }
    if (!written) {
        VL_LOG(QStringLiteral("Batch file \"%1\" cannot be written: %2").arg(path, file.errorString()));
        KTMessageBox::Warning(view, KTBatchView::tr("Warning"),
                              KTBatchView::tr("Batch file \"%1\" cannot be saved.")
                                  .arg(QDir::toNativeSeparators(path)));
    }
    return written;
}

bool KTBatchView::Save()
{
    if (!d->document)
        return false;
    if (d->document->GetFileName().isEmpty())
        return d->SaveAs();
    if (!d->WriteTo(d->document->GetFileName()))
        return false;
    d->document->SetModificationState(0);
    return true;
}

void KTBatchView::OnBatchSave()
{
    Save();
}

bool KTBatchViewPrivate::SaveAs()
{
    if (!document)
        return false;
    QString path = VLFileDialog::GetSaveFileName(KTBatchView::tr("Batch save as"), VLApplication::GetBatchPathOpen(),
                                                 KTBatchView::tr("Batches (*.batch)"),
                                                 QFileInfo(document->GetDocumentName()).completeBaseName());
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QLatin1String(".batch"), Qt::CaseInsensitive))
        path += QLatin1String(".batch");
    VLApplication::SetBatchPathOpen(QFileInfo(path).absolutePath());
    if (!WriteTo(path))
        return false;
    document->SetFileName(path);
    document->SetDocumentName(QFileInfo(path).fileName());
    document->SetModificationState(0);
    return true;
}

void KTBatchView::OnBatchSaveAs()
{
    d->SaveAs();
}

void KTBatchView::OnBatchLoad()
{
    if (!d->document)
        return;
    const QString path = VLFileDialog::GetOpenFileName(tr("Batch open"), VLApplication::GetBatchPathOpen(),
                                                       tr("Batches (*.batch)"));
    if (path.isEmpty())
        return;
    VLApplication::SetBatchPathOpen(QFileInfo(path).absolutePath());
    QFile file(path);
    bool read = file.open(QIODevice::ReadOnly | QIODevice::Text);
    if (read) {
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        // The document announces the read; its answer loads the style and
        // the output panel.
        read = d->document->Deserialize(stream.readAll());
    }
    if (!read) {
        // The document keeps its name, file and state: a later Save must not
        // write it over the file that could not be read.
        KTMessageBox::Warning(this, tr("Warning"),
                              tr("Batch file \"%1\" cannot be opened.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    d->document->SetFileName(path);
    d->document->SetDocumentName(QFileInfo(path).fileName());
    d->RefreshInputs(false);
    d->document->SetModificationState(0);
    if (!d->styleButtons.isEmpty())
        d->CheckStyleButton(d->styleButtons.first());
    d->addEffect->setEnabled(true);
    d->removeEffect->setEnabled(true);
    d->preview->SetInputFile(QString());
}

void KTBatchView::OnBatchClear()
{
    if (!d->document)
        return;
    const int state = d->document->ModificationState();
    KTBatchInputModel* input = d->document->GetInputModel();
    if (input && input->rowCount() > 0)
        input->removeRows(0, input->rowCount());
    KTStyle empty;
    if (KTStyle* style = d->document->GetStyle())
        style->Clear();
    UpdateStyle();
    d->processingProxy->LoadFromStyle(empty);
    d->document->GetOutputSettings()->RestoreDefault();
    d->document->SetModificationState(state);
}

// --- the run ------------------------------------------------------------------

void KTBatchView::OnRun()
{
    if (!d->document)
        return;
    KTBatchOutputSettings* settings = d->document->GetOutputSettings();
    if (!settings || settings->GetPath().isEmpty()) {
        KTMessageBox::Warning(this, tr("Warning"), tr("Select output folder"), KTMessageBox::Ok);
        return;
    }
    KTMessageBox box(this);
    box.setWindowTitle(tr("Warning"));
    box.SetIcon(KTMessageBox::WarningIcon);
    const bool modified = d->document->ModificationState() != 0;
    if (modified) {
        box.SetText(tr("Batch will be saved before running. Do you want to proceed?"));
        box.AddButton(tr("Yes, save and run"), KTMessageBox::Yes);
        box.AddButton(tr("No, return back"), KTMessageBox::No);
    } else {
        box.SetText(tr("Do you want to run the batch?"));
        box.AddButton(KTMessageBox::Yes);
        box.AddButton(KTMessageBox::No);
    }
    box.SetDefaultButton(KTMessageBox::Yes);
    if (box.Exec() != KTMessageBox::Yes)
        return;
    if (modified && !Save())
        return;
    d->BeginRun();
}

void KTBatchViewPrivate::ShowProcessingPage(bool show)
{
    auto* grid = static_cast<QGridLayout*>(view->layout());
    QWidget* from = show ? editing : processing;
    QWidget* to = show ? processing : editing;
    from->hide();
    grid->removeWidget(from);
    from->setParent(nullptr);
    to->setParent(view);
    grid->addWidget(to, 0, 0);
    to->show();
    view->update();
}

void KTBatchViewPrivate::Console(const QString& line)
{
    console->append(line);
}

void KTBatchViewPrivate::BeginRun()
{
    awaitingConnection = false;
    reconnectAfterFailure = false;
    KTBatchManager* manager = KTBatchManager::Instance();
    if (!manager || !manager->IsAllowToCreateSession()) {
        KTMessageBox::Warning(view, KTBatchView::tr("Warning"),
                              KTBatchView::tr("Cannot run several batch processes at the same time."),
                              KTMessageBox::Ok);
        return;
    }
    KTBatchOutputSettings* settings = document->GetOutputSettings();
    processingPreview->SetInputFile(QString());
    processingPreview->SetTransformation(settings->GetTransformationSettings());
    processingPreview->SetCrop(settings->GetCropSettings());
    processingName->clear();
    console->clear();
    pause->show();
    pause->setEnabled(false);
    resume->hide();
    stop->hide();
    close->show();
    close->setEnabled(true);
    progressBar->setValue(progressBar->minimum());

    KTStyle style;
    editProxy->SaveToStyle(style);
    processingProxy->LoadFromStyle(style);
    ShowProcessingPage(true);
    if (manager->IsStarted()) {
        OpenBatchSession();
        return;
    }
    Console(KTBatchView::tr("Attempt to start processing..."));
    awaitingConnection = true;
    startedProgram = true;
    manager->Start();
}

void KTBatchView::OnConnected()
{
    if (!d->awaitingConnection)
        return;
    d->awaitingConnection = false;
    d->OpenBatchSession();
}

void KTBatchView::OnDisconnected()
{
    if (d->awaitingConnection) {
        d->awaitingConnection = false;
        d->Console(tr("Connection to batch server failed."));
    } else if (d->reconnectAfterFailure) {
        d->reconnectAfterFailure = false;
        d->Console(tr("Trying reconnect to batch server."));
        d->awaitingConnection = true;
        if (KTBatchManager* manager = KTBatchManager::Instance())
            manager->Start();
    }
}

void KTBatchViewPrivate::OpenBatchSession()
{
    KTBatchManager* manager = KTBatchManager::Instance();
    KTBatchManager::KTBatchSession* created = manager ? manager->CreateBatchSession() : nullptr;
    if (!created) {
        Console(KTBatchView::tr("No response from batch server."));
        reconnectAfterFailure = true;
        if (manager)
            manager->Stop();
        return;
    }
    startedProgram = false;
    session = created;
    using S = KTBatchManager::KTBatchSession;
    using V = KTBatchView;
    QObject::connect(created, &S::Finished, view, &V::OnFinished);
    QObject::connect(created, &S::Paused, view, &V::OnPaused);
    QObject::connect(created, &S::Resumed, view, &V::OnResumed);
    QObject::connect(created, &S::Cancelled, view, &V::OnCancelled);
    QObject::connect(created, &S::Aborted, view, &V::OnAborted);
    QObject::connect(created, &S::ProgressRange, view, &V::OnProgressRangeChanged);
    QObject::connect(created, &S::Progress, view, &V::OnProgress);
    QObject::connect(created, &S::FileInProgress, view, &V::OnFileInProgress);
    QObject::connect(created, &S::FileProcessed, view, &V::OnFileProcessed);
    QObject::connect(created, &S::LogMessage, view, &V::OnLogMessage);
    QObject::connect(created, &S::ProcessError, view, &V::OnProcessError);
    QObject::connect(created, &S::InputQuestion, view, &V::OnInputQuestion);
    QObject::connect(created, &S::OutputQuestion, view, &V::OnOutputQuestion);
    QObject::connect(created, &S::ProcessingQuestion, view, &V::OnProcessingQuestion);
    QObject::connect(created, &S::NamingQuestion, view, &V::OnNamingQuestion);
    QObject::connect(created, &S::WriteToFormatQuestion, view, &V::OnWriteToFormatQuestion);
    view->SyncStyle();

    logFile.close();
    logFile.setFileName(MakeLogFileName());
    if (!logFile.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        VL_LOG(QStringLiteral("Error to open batch log file \"%1\"").arg(logFile.fileName()));
    pendingErrors = failedFiles = processedFiles = 0;
    logRecords = 0;
    const QString text = document->Serialize(console);
    if (!created->Process(text))
        Console(KTBatchView::tr("Connection to batch server failed."));
    pause->show();
    pause->setEnabled(true);
    resume->hide();
    stop->show();
    stop->setEnabled(true);
    close->hide();
    progressBar->setValue(progressBar->minimum());
    VLApplication::SendStatisticsEvent(QStringLiteral("batch_run"), 108);
}

void KTBatchView::OnProgressRangeChanged(int minimum, int maximum)
{
    d->progressBar->setRange(minimum, maximum);
    d->progressLabel->setText(tr("Processing file: %1 of %2").arg(0).arg(maximum));
}

void KTBatchView::OnProgress(int value)
{
    d->progressBar->setValue(value);
    d->progressLabel->setText(tr("Processing file: %1 of %2").arg(value).arg(d->progressBar->maximum()));
}

void KTBatchView::OnFileInProgress(const QString& path)
{
    d->processingName->setText(QFileInfo(path).fileName());
    d->processingPreview->SetInputFile(path);
}

void KTBatchView::OnFileProcessed(const QString& input, const QString& output)
{
    const QString in = QDir::toNativeSeparators(input);
    const QString out = QDir::toNativeSeparators(output);
    d->Console(tr("\"%1\" -> \"%2\"...OK").arg(in, out));
    d->WriteLogRecord({ in, out, tr("OK") });
    ++d->processedFiles;
}

void KTBatchView::OnLogMessage(const QString& text)
{
    d->Console(text);
    d->WriteLogRecord({ text });
}

void KTBatchView::OnProcessError(const QString& input, const QString& output, int action, int code)
{
    d->lastErrorInput = QDir::toNativeSeparators(input);
    d->lastErrorOutput = QDir::toNativeSeparators(output);
    d->lastErrorCode = code;
    const QString description = KTBatchMessage::ErrorDescription(static_cast<KTBatchMessage::Error>(code));
    if (action != 1 && code == 8) {
        d->Console(tr("\"%1\"...Error").arg(d->lastErrorInput));
        d->WriteLogRecord({ d->lastErrorInput, QString(), tr("Error"), description });
    } else {
        d->Console(tr("\"%1\" -> \"%2\"...Error").arg(d->lastErrorInput, d->lastErrorOutput));
        d->WriteLogRecord({ d->lastErrorInput, d->lastErrorOutput, tr("Error"), description });
    }
    if (action == 1)
        ++d->failedFiles;
    else
        ++d->pendingErrors;
}

void KTBatchViewPrivate::EndRun(bool terminated)
{
    pause->show();
    pause->setEnabled(false);
    resume->hide();
    stop->hide();
    close->show();
    close->setEnabled(true);
    if (session)
        session->deleteLater();
    session = nullptr;
    if (logFile.isOpen()) {
        finishTime = Now();
        WriteLogSummary(terminated);
    }
}

void KTBatchView::OnFinished()
{
    d->EndRun(false);
    VLApplication::SendStatisticsEvent(QStringLiteral("batch_finished"), 111);
}

void KTBatchView::OnCancelled()
{
    d->EndRun(true);
    VLApplication::SendStatisticsEvent(QStringLiteral("batch_stop"), 110);
}

void KTBatchView::OnAborted()
{
    const bool logged = d->logFile.isOpen();
    const QString name = QDir::toNativeSeparators(d->logFile.fileName());
    d->EndRun(true);
    if (logged) {
        d->Console(tr("Abnormal termination of batch processing.\nSee log file: \"%1\"").arg(name));
        KTMessageBox::Warning(this, tr("Warning"),
                              tr("Abnormal termination of batch processing.\nSee log file: \"%1\"").arg(name));
    }
}

void KTBatchView::OnPaused()
{
    d->pause->hide();
    d->resume->show();
    d->resume->setEnabled(true);
    d->stop->show();
    d->stop->setEnabled(true);
    d->close->hide();
    VLApplication::SendStatisticsEvent(QStringLiteral("batch_pause"), 109);
}

void KTBatchView::OnResumed()
{
    d->pause->show();
    d->pause->setEnabled(true);
    d->stop->show();
    d->stop->setEnabled(true);
    d->resume->hide();
    d->close->hide();
}

void KTBatchView::OnProcessingPause()
{
    if (d->session)
        d->session->Pause();
    d->pause->setEnabled(false);
    d->stop->setEnabled(false);
}

void KTBatchView::OnProcessingResume()
{
    if (d->session)
        d->session->Resume();
    d->stop->setEnabled(false);
    d->resume->setEnabled(false);
}

void KTBatchView::OnProcessingStop()
{
    if (d->session)
        d->session->Cancel();
    d->pause->setEnabled(false);
    d->stop->setEnabled(false);
    d->resume->setEnabled(false);
}

void KTBatchView::StopProcessing()
{
    if (d->processing->isVisibleTo(this) && d->session && d->stop->isVisibleTo(this))
        OnProcessingStop();
}

void KTBatchView::OnProcessingClose()
{
    // Closing while the batch program is still awaited ends the wait, so no
    // run starts behind the editing page.
    if (d->awaitingConnection || d->reconnectAfterFailure) {
        d->awaitingConnection = false;
        d->reconnectAfterFailure = false;
        if (d->startedProgram) {
            if (KTBatchManager* manager = KTBatchManager::Instance())
                manager->Stop();
        }
    }
    d->startedProgram = false;
    d->processingPreview->SetInputFile(QString());
    d->ShowProcessingPage(false);
}

// --- questions ------------------------------------------------------------------

bool KTBatchViewPrivate::Question(const QString& title, const QString& text,
                                  const QList<QPair<QString, int>>& buttons, int closedAnswer, int* answer,
                                  bool* apply)
{
    // A pause, resume or stop waits for its confirmation: no question then.
    if (!stop->isEnabled())
        return false;
    KTBatchConflictQuestionDialog dialog(view);
    dialog.setWindowTitle(title);
    dialog.SetText(text);
    QList<int> ids;
    for (const auto& button : buttons) {
        dialog.AddButton(button.first, button.second);
        ids.append(button.second);
    }
    int result = dialog.Exec();
    // Closed without a button.
    if (result == 0 && !ids.contains(0))
        result = closedAnswer;
    if (!ids.contains(result) || !session)
        return false;
    *answer = result;
    *apply = dialog.IsApplyToAll();
    return true;
}

namespace {

enum QuestionButton { RetryButton = 0, OverwriteButton = 1, SkipButton = 2, StopButton = 3 };

QList<QPair<QString, int>> QuestionButtons(bool retry, bool overwrite)
{
    QList<QPair<QString, int>> buttons;
    if (retry)
        buttons.append({ KTBatchView::tr("Retry"), RetryButton });
    if (overwrite)
        buttons.append({ KTBatchView::tr("Overwrite"), OverwriteButton });
    buttons.append({ KTBatchView::tr("Skip"), SkipButton });
    buttons.append({ KTBatchView::tr("Stop"), StopButton });
    return buttons;
}

} // namespace

void KTBatchView::OnInputQuestion()
{
    int answer = 0;
    bool apply = false;
    if (!d->Question(tr("Input error"), VLStringHelper::CutToPieces(tr("System can't read \"%1\"").arg(d->lastErrorInput), 120),
                     QuestionButtons(true, false), RetryButton, &answer, &apply))
        return;
    using M = KTBatchManager;
    const M::InputPolicy policy = answer == RetryButton ? M::InputAsk : answer == SkipButton ? M::InputSkip : M::InputStop;
    d->session->InputRespond(policy, apply);
    if (answer != StopButton)
        --d->pendingErrors;
    if (answer == SkipButton)
        ++d->failedFiles;
}

void KTBatchView::OnOutputQuestion()
{
    int answer = 0;
    bool apply = false;
    if (!d->Question(tr("Output error"), VLStringHelper::CutToPieces(tr("System can't save \"%1\"").arg(d->lastErrorOutput), 120),
                     QuestionButtons(true, false), RetryButton, &answer, &apply))
        return;
    using M = KTBatchManager;
    const M::OutputPolicy policy = answer == RetryButton ? M::OutputAsk : answer == SkipButton ? M::OutputSkip : M::OutputStop;
    d->session->OutputRespond(policy, apply);
    if (answer != StopButton)
        --d->pendingErrors;
    if (answer == SkipButton)
        ++d->failedFiles;
}

void KTBatchView::OnNamingQuestion()
{
    int answer = 0;
    bool apply = false;
    if (!d->Question(tr("Naming error"), VLStringHelper::CutToPieces(tr("\"%1\" is already exists.").arg(d->lastErrorOutput), 120),
                     QuestionButtons(true, true), RetryButton, &answer, &apply))
        return;
    using M = KTBatchManager;
    M::NamingPolicy policy = M::NamingStop;
    if (answer == RetryButton)
        policy = M::NamingAsk;
    else if (answer == OverwriteButton)
        policy = M::NamingOverwrite;
    else if (answer == SkipButton)
        policy = M::NamingSkip;
    d->session->NamingRespond(policy, apply);
    if (answer != StopButton)
        --d->pendingErrors;
    if (answer == SkipButton)
        ++d->failedFiles;
}

void KTBatchView::OnProcessingQuestion()
{
    const QString text = d->lastErrorCode == 10
                             ? tr("Output image is too large. Do you want to proceed?")
                             : VLStringHelper::CutToPieces(tr("Effect \"%1\" cannot be applied to \"%2\"")
                                                               .arg(d->lastErrorOutput, d->lastErrorInput),
                                                           120);
    int answer = 0;
    bool apply = false;
    if (!d->Question(tr("Processing error"), text, QuestionButtons(false, false), StopButton, &answer, &apply))
        return;
    using M = KTBatchManager;
    d->session->ProcessingRespond(answer == SkipButton ? M::ProcessingSkip : M::ProcessingStop, apply);
    if (answer == SkipButton) {
        --d->pendingErrors;
        ++d->failedFiles;
    }
}

void KTBatchView::OnWriteToFormatQuestion()
{
    int answer = 0;
    bool apply = false;
    if (!d->Question(tr("Output format error"),
                     VLStringHelper::CutToPieces(tr("System cannot save \"%1\" to the original format.").arg(d->lastErrorOutput), 120),
                     QuestionButtons(false, false), StopButton, &answer, &apply))
        return;
    using M = KTBatchManager;
    d->session->WriteToFormatRespond(answer == SkipButton ? M::WriteToFormatSkip : M::WriteToFormatStop, apply);
    if (answer == SkipButton) {
        --d->pendingErrors;
        ++d->failedFiles;
    }
}

// --- the log file ------------------------------------------------------------------

QDateTime KTBatchViewPrivate::Now()
{
    return clock ? clock() : QDateTime::currentDateTime();
}

void KTBatchView::SetClockForTesting(std::function<QDateTime()> clock)
{
    KTBatchViewPrivate::clock = std::move(clock);
}

QString KTBatchViewPrivate::MakeLogFileName()
{
    const QString data = VLApplication::GetUserDataFolder();
    QDir(data).mkpath(QLatin1String(kLogFolder));
    startTime = Now();
    const QString prefix = data + QDir::separator() + QLatin1String(kLogFolder) + QDir::separator();
    const QString time = startTime.toString(QStringLiteral("yyyy-MM-dd_hh-mm"));
    QString name;
    if (document) {
        static const QRegularExpression forbidden(QStringLiteral("<|>|\\:|\\\"|\\/|\\\\|\\||\\?|\\*|\\'|\\s"));
        name = document->GetDocumentName();
        name.remove(forbidden);
    }
    QString path = prefix + name + time + QLatin1String(".txt");
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = prefix + name + time + QStringLiteral("(%1)").arg(n) + QLatin1String(".txt");
    return path;
}

void KTBatchViewPrivate::WriteLogRecord(const QStringList& fields)
{
    if (!logFile.isOpen()) {
        VL_LOG(QStringLiteral("Error to add log record. Log file is not open."));
        return;
    }
    QTextStream stream(&logFile);
    stream.setCodec("Windows-1251");
    stream << ++logRecords << ", " << Now().toString(QLatin1String(kLogStampFormat));
    if (!fields.isEmpty())
        stream << ",";
    for (int i = 0; i < fields.size(); ++i) {
        stream << " " << fields.at(i);
        if (i + 1 < fields.size())
            stream << ",";
    }
    stream << "\r\n";
}

void KTBatchViewPrivate::WriteLogSummary(bool terminated)
{
    if (!logFile.isOpen()) {
        VL_LOG(QStringLiteral("Error to add log record. Log file is not open."));
        return;
    }
    {
        QTextStream stream(&logFile);
        stream.setCodec("Windows-1251");
        stream << "\r\n";
        if (document) {
            stream << document->GetDocumentName() << "\r\n";
            stream << document->GetFileName() << "\r\n";
        }
        stream << KTBatchView::tr("Started at: ") << startTime.toString(QLatin1String(kSummaryTimeFormat)) << "\r\n";
        stream << KTBatchView::tr("Finished at: ") << finishTime.toString(QLatin1String(kSummaryTimeFormat))
               << "\r\n";
        stream << (terminated ? KTBatchView::tr("Image processing terminated.")
                              : KTBatchView::tr("Image processing finished OK."))
               << "\r\n";
        stream << KTBatchView::tr("File count: ") << (processedFiles + pendingErrors + failedFiles) << "\r\n";
        stream << KTBatchView::tr("OK: %1, error: %2").arg(processedFiles).arg(pendingErrors + failedFiles);
    }
    logFile.close();
}
