// The batch view (KTBatchView, KTBatchViewPrivate): its set-up, the batch
// document and the input lists. The styles, saving and loading, the run
// and the questions have files of their own.

#include "KTBatchView.h"

#include "KTBatchView_p.h"

#include "KTBatchInputDelegate.h"
#include "KTBatchPreview.h"
#include "KTBatchThumbnailManager.h"
#include "KTStyleItemModel.h"
#include "KTStyleProxyDelegate.h"
#include "VLBatchFSSettings.h"
#include "VLBatchInputTableDelegate.h"

#include <KTBatchDocument.h>
#include <KTBatchInputModel.h>
#include <KTBatchManager.h>
#include <KTStyle.h>
#include <KTStyleManager.h>
#include <KTStyleProxy.h>
#include <VLApplication.h>
#include <VLBatchInputTableModel.h>
#include <VLCustomPushButton.h>
#include <VLIconHelper.h>
#include <VLUID.h>

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

std::function<QDateTime()> KTBatchViewPrivate::clock;
// When set, this and killTimer take the place of the QObject timer calls behind the delayed
// thumbnail repaint; left empty, the real timers are used.
std::function<int(QObject*, int)> KTBatchViewPrivate::startTimer;
std::function<void(QObject*, int)> KTBatchViewPrivate::killTimer;

namespace {

QWidget* Panel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    // Several panels share this name, so one style sheet rule can reach them; Init gives the image
    // style panel a name of its own afterwards.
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
    // A picture that cannot be loaded is returned as the null pixmap it is. Otherwise side is the
    // longer edge: 64 x 32 with a side of 32 becomes 32 x 16.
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
    // The picture goes to one of two setters; in Init the Save button alone, which starts
    // disabled, asks for the disabled variant.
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
        // A selected row yields one index per selected column; the first column stands for the
        // row.
        if (index.column() != 0)
            continue;
        // Walks up through the parents. With a folder and a file inside it both selected, the
        // folder alone is kept, since its removal takes the file along.
        bool covered = false;
        for (QModelIndex up = index.parent(); up.isValid() && !covered; up = up.parent())
            covered = selected.contains(up);
        if (!covered && !rows.contains(index))
            rows.append(index);
    }
    // Rows are grouped by parent and, within one parent, sorted from the highest number down: 1, 3
    // and 4 become 4, 3, 1.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) {
        if (a.parent() != b.parent())
            return a.parent() < b.parent();
        return a.row() > b.row();
    });
    // Persistent indexes follow their rows. Removing row 2 of the top level moves a folder from
    // row 5 to row 4, and the entries to be removed inside that folder must still be found.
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
    // Called from the body, when d is already set, because signals raised during Init reach slots
    // of this view.
    d->Init();
}

void KTBatchViewPrivate::Init()
{
    // The grid has one cell in use, which holds the page being shown.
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
    // Enabled by SetDocument or OnDocumentStateChanged once the document's modification state is
    // not 0.
    save->setEnabled(false);
    saveAs = InputButton(KTBatchView::tr("Save the batch as a new one"), KTBatchView::tr("Save As"),
                         QStringLiteral("theme:batch_save_as.png"), menu);
    refresh = InputButton(KTBatchView::tr("Refresh the input list"), KTBatchView::tr("Refresh Input"),
                          QStringLiteral("theme:batch_refresh.png"), menu);
    // Object names are what style sheet rules and findChild look for, so a changed name can break
    // such a link without any message from the compiler.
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
    // As wide as the two 25 pixel mode buttons at the other end of the row, which keeps the title
    // about centred.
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
    // Needs the two mode buttons, which therefore come first.
    InitViewModeIcons();
    inputView = new VLBatchInputView(list);
    inputView->setObjectName(QStringLiteral("BATCHINPUTVIEW"));
    // The list's icon box: half a thumbnail.
    inputView->Tree()->setIconSize(
        QSize(KTBatchThumbnailManager::kThumbnailWidth / 2, KTBatchThumbnailManager::kThumbnailHeight / 2));
    inputView->SetTreeDelegate(new KTBatchInputDelegate(view));
    inputView->SetTableDelegate(new VLBatchInputTableDelegate(inputView->SourceModel(), view));
    // The manager is shared by the whole program, so the view also hears of thumbnails made for
    // other batch views; ShowsInput sorts out the nodes it does not display.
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
    // Replaces the name that Panel gave.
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
    // Balances the two 25 pixel buttons at the right of the title.
    effectsTitle->addSpacing(50);
    effectsTitle->addWidget(Title(KTBatchView::tr("Effects"), effectsPanel), 1);
    addEffect = new QPushButton(effectsPanel);
    removeEffect = new QPushButton(effectsPanel);
    addEffect->setObjectName(QStringLiteral("m_pAddEffect"));
    removeEffect->setObjectName(QStringLiteral("m_pRemoveEffect"));
    // Both buttons get the same set-up; only the picture differs.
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
    // Stays disabled until UpdateRunButton finds at least one file in the input list.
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
    // The layout sits on the preview itself, so the name is drawn over the lower edge of the
    // picture.
    auto* previewGrid = new QGridLayout(processingPreview);
    processingName = new QLabel(processingPreview);
    processingName->setObjectName(QStringLiteral("m_pPreviewLabel"));
    QFont nameFont = processingName->font();
    nameFont.setPointSize(10);
    nameFont.setBold(true);
    processingName->setFont(nameFont);
    // A label detects rich text by itself; a file name with tags in it would otherwise be shown as
    // formatted text.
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
    // The log takes no focus, so key presses stay with the buttons of the page.
    console->setFocusPolicy(Qt::NoFocus);
    console->setContextMenuPolicy(Qt::NoContextMenu);
    console->setFrameShape(QFrame::NoFrame);
    // Long lines run past the edge and can be scrolled to, so one line of the log stays one line
    // on the screen.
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
    // skip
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
