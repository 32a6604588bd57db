#include "KTImageStyleWidget_p.h"

#include "KTAddEffectDialog.h"
#include "KTImageStyleWidget.h"
#include "KTNewStyleDialog.h"
#include "KTStyleDelegate.h"
#include "KTStyleItemModel.h"
#include "KTStyleProxyDelegate.h"
#include "KTDocumentManager.h"
#include "MdiArea.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"

#include <KTCommonComboBox.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KTMessageBox.h>
#include <KTRGBA32ColorProfileTransform.h>
#include <KTResource.h>
#include <KTStyle.h>
#include <KTStyleChangeModelCommand.h>
#include <KTStyleChangeModelCommandData.h>
#include <KTStyleChangeModelParamsCommand.h>
#include <KTStyleChangeModelParamsCommandData.h>
#include <KTStyleEffectInsertCommand.h>
#include <KTStyleEffectInsertCommandData.h>
#include <KTStyleEffectMoveCommand.h>
#include <KTStyleEffectMoveCommandData.h>
#include <KTStyleEffectRemoveCommand.h>
#include <KTStyleEffectRemoveCommandData.h>
#include <KTStyleGroup.h>
#include <KTStyleManager.h>
#include <KTStyleProxy.h>
#include <KestUndoStack.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>
#include <VLApplication.h>
#include <VLCMSManager.h>
#include <VLCMSProfile.h>
#include <VLStringHelper.h>
#include <VLUID.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace {

const char kImageStyleContext[] = "ImageStyle";
const QString kAllGroups = QStringLiteral("All");
constexpr int kGroupRole = 257;
constexpr int kStyleUIDRole = 258;
constexpr int kStyleProxyRole = 260;

QString PanelText(const char* text)
{
    return QCoreApplication::translate(kImageStyleContext, text);
}

QString QuestionText(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

QString NormalUID()
{
    return KTStyleItemModel::GetNormalStyleUID();
}

void Event(const char* name, int number)
{
    VLApplication::SendStatisticsEvent(QLatin1String(name), number);
}

void LogDebug(int line, const char* text)
{
    qDebug("[%s:%d] %s", __FILE__, line, text);
}

// The default preview, built once when the first panel is made.
struct DefaultPreview
{
    QSharedPointer<QImage> image;
    QSize referenceSize;
};

DefaultPreview& SharedDefaultPreview()
{
    static DefaultPreview preview;
    return preview;
}

void BuildDefaultPreview(const QListView* list)
{
    DefaultPreview& preview = SharedDefaultPreview();
    if (preview.image)
        return;
    const QImage original(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:defaultbatchpreview.png")));
    const qreal ratio = list->devicePixelRatioF();
    const QSize size(qRound(list->iconSize().width() * ratio), qRound(list->iconSize().height() * ratio));
    preview.referenceSize = original.size();
    preview.image = QSharedPointer<QImage>::create(
        original.isNull() ? original : original.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation));
}

KTRGBA32ColorProfileTransform TransformTo(const KTDocumentInterface* document, int rgbIndex)
{
    VLCMSManager* cms = VLCMSManager::GetInstance();
    if (!cms || !document)
        return KTRGBA32ColorProfileTransform();
    return KTRGBA32ColorProfileTransform(document->GetICCProfile(), cms->GetRGBProfile(rgbIndex));
}

QToolButton* SmallButton(QWidget* parent, const char* name, const char* icon, const char* toolTip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(24, 24);
    button->setMaximumSize(24, 24);
    QFont bold = button->font();
    bold.setWeight(75);
    button->setFont(bold);
    button->setIcon(QIcon(VLStringHelper::DPIAdjustImageName(QLatin1String(icon))));
    button->setToolTip(PanelText(toolTip));
    return button;
}

QPushButton* TextButton(QWidget* parent, const char* name, const char* text, const char* toolTip)
{
    auto* button = new QPushButton(PanelText(text), parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(PanelText(toolTip));
    return button;
}

// ---- the questions ----------------------------------------------------------

int AskChangedStyle(QWidget* parent, const QString& name, const QString& uid, const char* cancelText)
{
    KTMessageBox box(parent);
    KTImageStyleWidgetPrivate::FillChangedStyleQuestion(box, name, uid, cancelText);
    return box.Exec(true);
}

int AskMissingStyle(QWidget* parent, const QString& name, const char* yesText)
{
    KTMessageBox box(parent);
    KTImageStyleWidgetPrivate::FillMissingStyleQuestion(box, name, yesText);
    return box.Exec(true);
}

void SendStyleAnswerEvent(int answer)
{
    static const std::map<int, std::pair<const char*, int>> events {
        {KTMessageBox::Yes, {"dialogue_style_modified_save", 104}},
        {KTMessageBox::No, {"dialogue_style_modified_dont_save", 105}},
        {KTMessageBox::Cancel, {"dialogue_style_modified_cancel", 106}},
    };
    const auto found = events.find(answer);
    if (found != events.end())
        Event(found->second.first, found->second.second);
}

// A save the user chose that could not be made keeps the user where they
// were; they are told, so the edits are not lost unseen.
bool SaveFailed(QWidget* parent)
{
    KTMessageBox::Critical(parent, PanelText("Velmora"), PanelText("The style could not be saved."),
                           KTMessageBox::Ok, KTMessageBox::Ok);
    return false;
}

// Writes the document's effects into the stored style of that UID; false
// (reported) when it is no longer registered.
bool SaveIntoStoredStyle(QWidget* parent, const KTStyleProxy* documentStyle, const QString& uid)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    KTStyle* stored = manager ? manager->GetStyle(uid) : nullptr;
    if (!stored)
        return SaveFailed(parent);
    documentStyle->SaveToStyle(*stored);
    emit stored->StyleChanged();
    return true;
}

// Asks for a name and group and stores the document's effects as a new
// preset: false when the dialog is not accepted or nothing could be made.
bool SaveAsNewStyle(QWidget* parent, const KTStyleProxy* documentStyle, const QString& groupUID,
                    const QString& proposal)
{
    KTNewStyleDialog dialog(parent);
    dialog.SetCurrentGroup(groupUID);
    dialog.SetName(proposal);
    dialog.SelectNameText();
    if (dialog.Exec(true) != 1)
        return false;
    KTStyleManager* manager = KTStyleManager::Instance();
    KTStyle* created = manager ? manager->CreateStyle(dialog.GetName(), manager->GetGroup(dialog.GetSelectedGroup()))
                               : nullptr;
    if (!created)
        return SaveFailed(parent);
    documentStyle->SaveToStyle(*created);
    emit created->StyleChanged();
    return true;
}

void AddGroupRow(QComboBox* combo, const QString& name, const QString& uid)
{
    combo->addItem(QIcon(), name);
    combo->setItemData(combo->count() - 1, uid, kGroupRole);
}

QString NameTemplate()
{
    KTStyleManager* manager = KTStyleManager::Instance();
    return manager ? manager->GetStyleNameTemplate() : QString();
}

} // namespace

void KTImageStyleWidgetPrivate::FillChangedStyleQuestion(KTMessageBox& box, const QString& name, const QString& uid,
                                                         const char* cancelText)
{
    box.setWindowTitle(PanelText("Velmora"));
    box.SetIcon(KTMessageBox::QuestionIcon);
    box.SetText(QuestionText("Style %1 has been changed. Would you like to save changes?").arg(name));
    box.AddButton(uid == NormalUID() ? QuestionText("Yes, save as new") : QuestionText("Yes, save"),
                  KTMessageBox::Yes);
    box.AddButton(QuestionText("No, don't save"), KTMessageBox::No);
    box.AddButton(QuestionText(cancelText), KTMessageBox::Cancel);
}

void KTImageStyleWidgetPrivate::FillMissingStyleQuestion(KTMessageBox& box, const QString& name, const char* yesText)
{
    box.setWindowTitle(PanelText("Velmora"));
    box.SetIcon(KTMessageBox::QuestionIcon);
    box.SetText(QuestionText("The document's style \"%1\" doesn't exist. Would you like to save changes?").arg(name));
    box.AddButton(QuestionText(yesText), KTMessageBox::Yes);
    box.AddButton(QuestionText("No, don't save"), KTMessageBox::No);
    box.AddButton(QuestionText("Return back"), KTMessageBox::Cancel);
}

// ---------------------------------------------------------------------------
// Construction and release

KTImageStyleWidgetPrivate::KTImageStyleWidgetPrivate(KTImageStyleWidget* panel) : QObject(panel), q(panel)
{
    setObjectName(QStringLiteral("KTImageStyleWidgetPrivate"));
}

KTImageStyleWidgetPrivate::~KTImageStyleWidgetPrivate() = default;

void KTImageStyleWidgetPrivate::Init()
{
    m_window = nullptr;
    m_pending = NothingPending;

    q->setObjectName(QString::fromLatin1(kImageStyleContext));
    q->setWindowTitle(PanelText("Form"));
    q->resize(452, 438);
    q->setMinimumSize(0, 0);
    auto* grid = new QGridLayout(q);
    grid->setObjectName(QStringLiteral("gridLayout_3"));
    grid->setContentsMargins(8, 4, 8, 4);

    m_pGroups = new KTCommonComboBox(q);
    m_pGroups->setObjectName(QStringLiteral("m_pGroups"));
    m_pGroups->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont bold = m_pGroups->font();
    bold.setWeight(75);
    m_pGroups->setFont(bold);
    m_pGroups->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_pGroups->setMinimumContentsLength(10);
    m_pGroups->setToolTip(PanelText("Style Preset groups"));
    m_pAddStyle = SmallButton(q, "m_pAddStyle", "theme:icon-plus.png", "Create a new style preset");
    m_pRemoveStyle = SmallButton(q, "m_pRemoveStyle", "theme:icon-minus.png", "Remove the selected style preset");
    auto* top = new QHBoxLayout;
    top->addWidget(m_pGroups);
    top->addWidget(m_pAddStyle);
    top->addWidget(m_pRemoveStyle);
    grid->addLayout(top, 0, 0);

    m_pVrtSplitter = new QSplitter(Qt::Vertical, q);
    m_pVrtSplitter->setObjectName(QStringLiteral("m_pVrtSplitter"));
    grid->addWidget(m_pVrtSplitter, 1, 0);

    auto* presets = new QWidget(m_pVrtSplitter);
    presets->setObjectName(QStringLiteral("gridLayoutWidget_2"));
    auto* presetGrid = new QGridLayout(presets);
    presetGrid->setObjectName(QStringLiteral("gridLayout_2"));
    presetGrid->setContentsMargins(0, 3, 0, 6);
    m_pStyles = new QListView(presets);
    m_pStyles->setObjectName(QStringLiteral("m_pStyles"));
    m_pStyles->setMinimumSize(0, 192);
    m_pStyles->setIconSize(QSize(96, 96));
    m_pStyles->setMovement(QListView::Snap);
    m_pStyles->setResizeMode(QListView::Adjust);
    m_pStyles->setViewMode(QListView::IconMode);
    m_pStyles->setUniformItemSizes(false);
    presetGrid->addWidget(m_pStyles, 0, 0);
    m_pVrtSplitter->addWidget(presets);

    auto* effects = new QWidget(m_pVrtSplitter);
    effects->setObjectName(QStringLiteral("layoutWidget"));
    auto* effectLayout = new QVBoxLayout(effects);
    effectLayout->setObjectName(QStringLiteral("verticalLayout"));
    effectLayout->setSpacing(3);
    effectLayout->setContentsMargins(0, 6, 0, 6);
    auto* effectRow = new QHBoxLayout;
    effectRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    auto* label = new QLabel(PanelText("Effects"), effects);
    label->setObjectName(QStringLiteral("label"));
    label->setFont(bold);
    effectRow->addWidget(label);
    effectRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pAddEffect = SmallButton(effects, "m_pAddEffect", "theme:icon-plus.png", "Add an effect to the current style preset");
    m_pRemoveEffect = SmallButton(effects, "m_pRemoveEffect", "theme:icon-minus.png",
                                  "Remove the selected effect from the current style preset");
    effectRow->addWidget(m_pAddEffect);
    effectRow->addItem(new QSpacerItem(3, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    effectRow->addWidget(m_pRemoveEffect);
    effectLayout->addLayout(effectRow);
    m_pStyleDetails = new QListView(effects);
    m_pStyleDetails->setObjectName(QStringLiteral("m_pStyleDetails"));
    m_pStyleDetails->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    effectLayout->addWidget(m_pStyleDetails);
    m_pVrtSplitter->addWidget(effects);

    auto* settings = new QWidget(m_pVrtSplitter);
    settings->setObjectName(QStringLiteral("gridLayoutWidget"));
    auto* settingsGrid = new QGridLayout(settings);
    settingsGrid->setObjectName(QStringLiteral("gridLayout"));
    settingsGrid->setVerticalSpacing(0);
    settingsGrid->setContentsMargins(0, 0, 0, 0);
    m_pEffectDetails = new QWidget(settings);
    m_pEffectDetails->setObjectName(QStringLiteral("m_pEffectDetails"));
    m_pEffectDetails->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    settingsGrid->addWidget(m_pEffectDetails, 0, 0);
    m_pVrtSplitter->addWidget(settings);

    auto* bottom = new QHBoxLayout;
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pSaveStyle = TextButton(q, "m_pSaveStyle", "Save Style", "Save the current style preset");
    m_pSaveStyleAs = TextButton(q, "m_pSaveStyleAs", "Save As a New Style", "Save the current style preset as a new one");
    bottom->addWidget(m_pSaveStyle);
    bottom->addWidget(m_pSaveStyleAs);
    grid->addLayout(bottom, 2, 0);

    m_pStyles->setItemDelegate(new KTStyleDelegate(m_pStyles));

    connect(m_pAddStyle, &QToolButton::clicked, this, &KTImageStyleWidgetPrivate::OnAddStyle);
    connect(m_pRemoveStyle, &QToolButton::clicked, this, &KTImageStyleWidgetPrivate::OnRemoveStyle);
    connect(m_pSaveStyle, &QPushButton::clicked, this, &KTImageStyleWidgetPrivate::OnSaveStyle);
    connect(m_pSaveStyleAs, &QPushButton::clicked, this, &KTImageStyleWidgetPrivate::OnSaveStyleAs);
    connect(m_pAddEffect, &QToolButton::clicked, this, &KTImageStyleWidgetPrivate::OnAddEffect);
    connect(m_pRemoveEffect, &QToolButton::clicked, this, &KTImageStyleWidgetPrivate::OnRemoveEffect);

    const int topHeight = KTResource::GetData(KTResource::PanelTopSectionHeight).toInt();
    const int middleHeight = KTResource::GetData(KTResource::PanelMiddleSectionHeight).toInt();
    m_pVrtSplitter->setSizes({topHeight, middleHeight, middleHeight});
    m_pVrtSplitter->setStretchFactor(0, 0);
    m_pVrtSplitter->setStretchFactor(1, 0);
    m_pVrtSplitter->setStretchFactor(2, 1);

    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_pSaveStyleAs), static_cast<QAbstractButton*>(m_pSaveStyle),
                                    static_cast<QAbstractButton*>(m_pRemoveStyle), static_cast<QAbstractButton*>(m_pAddEffect),
                                    static_cast<QAbstractButton*>(m_pRemoveEffect)})
        button->setEnabled(false);

    BuildDefaultPreview(m_pStyles);

    m_model = new KTStyleItemModel(m_pStyles);
    m_model->AddExcludedEffect(VLUID::ADJ_COLOR_REPLACEMENT);
    connect(m_model, &KTStyleItemModel::PreviewChanged, this, &KTImageStyleWidgetPrivate::OnPreviewChanged);
    m_pStyles->setModel(m_model);
    connect(m_pStyles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KTImageStyleWidgetPrivate::OnStyleSelectionChanged);

    if (KTStyleManager* manager = KTStyleManager::Instance()) {
        connect(manager, &KTStyleManager::StyleGroupRegistered, this, &KTImageStyleWidgetPrivate::OnNewGroupRegistered);
        connect(manager, &KTStyleManager::StyleGroupUnregistered, this, &KTImageStyleWidgetPrivate::OnGroupUnregistered);
        connect(manager, &KTStyleManager::StyleRegistered, this, &KTImageStyleWidgetPrivate::OnNewStyleRegistered);
        connect(manager, &KTStyleManager::StyleUnregistered, this, &KTImageStyleWidgetPrivate::OnStyleUnregistered);
    }
    // Previews follow a working profile chosen in the preferences.
    if (VLCMSManager* cms = VLCMSManager::GetInstance())
        connect(cms, &VLCMSManager::WorkingRGBIndexChanged, this, &KTImageStyleWidgetPrivate::OnWorkingRGBIndexChanged);

    connect(m_pGroups, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KTImageStyleWidgetPrivate::OnGroupIndexChanged);
    FillGroups();
    m_lastGroupIndex = m_pGroups->currentIndex();

    SetDefaultSource();

    if (MdiArea* area = KTDocumentManager::GetDocumentArea())
        connect(area, &MdiArea::DocumentActivated, this, &KTImageStyleWidgetPrivate::OnDocumentActivated);

    SelectAndApplyStyle(NormalUID());
}

void KTImageStyleWidgetPrivate::Release()
{
    if (qobject_cast<KTStyleProxy*>(m_pStyleDetails->model()))
        DetachEffectList();
    SetSettingsWidget(nullptr);
    m_pEffectDetails->setMinimumSize(0, 0);
}

// ---------------------------------------------------------------------------
// Helpers

KTDocumentInterface* KTImageStyleWidgetPrivate::Document() const
{
    if (!m_window || !m_boundModel)
        return nullptr;
    return m_boundModel->GetDocument();
}

KTStyleProxy* KTImageStyleWidgetPrivate::DocumentProxy() const
{
    KTDocumentInterface* document = Document();
    return document ? document->GetStyleProxy() : nullptr;
}

KestUndoStack* KTImageStyleWidgetPrivate::History() const
{
    if (!m_window)
        return nullptr;
    return m_window->GetView() ? m_window->GetView()->GetHistory() : nullptr;
}

KTStyleProxy* KTImageStyleWidgetPrivate::RowProxy(const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    return static_cast<KTStyleProxy*>(index.data(kStyleProxyRole).value<void*>());
}

QModelIndexList KTImageStyleWidgetPrivate::SelectedPresets() const
{
    return m_pStyles->selectionModel() ? m_pStyles->selectionModel()->selectedIndexes() : QModelIndexList();
}

QString KTImageStyleWidgetPrivate::CurrentGroupUID() const
{
    return m_pGroups->currentData(kGroupRole).toString();
}

bool KTImageStyleWidgetPrivate::IsSameEffects(const KTStyleProxy* a, const KTStyleProxy* b)
{
    if (!a || !b)
        return a == b;
    if (a->rowCount() != b->rowCount())
        return false;
    for (int row = 0; row < a->rowCount(); ++row) {
        const QModelIndex x = a->index(row, 0);
        const QModelIndex y = b->index(row, 0);
        if (a->GetEffectUID(x) != b->GetEffectUID(y) || a->IsEnabled(x) != b->IsEnabled(y)
            || a->GetSessionData(x) != b->GetSessionData(y))
            return false;
    }
    return true;
}

bool KTImageStyleWidgetPrivate::IsSameEffects(const KTStyleProxy* a, const KTStyle* b)
{
    if (!a || !b)
        return false;
    // A stored effect that no registered layer effect runs (its plug-in is
    // missing) never reaches a document's style: it is no change.
    VLAdjustmentManager* effects = VLAdjustmentManager::GetInstance();
    QList<int> runnable;
    for (int i = 0; i < b->GetEffectCount(); ++i) {
        VLAdjustment* effect = effects ? effects->GetAdjustment(b->EffectAt(i)) : nullptr;
        if (effect && (effect->GetFlags() & VLAdjustment::MayBeEffect))
            runnable << i;
    }
    if (a->rowCount() != runnable.size())
        return false;
    for (int row = 0; row < a->rowCount(); ++row) {
        const QModelIndex x = a->index(row, 0);
        const int i = runnable.at(row);
        if (a->GetEffectUID(x) != b->EffectAt(i) || a->IsEnabled(x) != b->IsEnabled(i)
            || a->GetSessionData(x) != b->DataAt(i))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Preview source and binding

void KTImageStyleWidgetPrivate::SetDefaultSource()
{
    const DefaultPreview& preview = SharedDefaultPreview();
    m_model->SetSourceImage(preview.image, KTRGBA32ColorProfileTransform(), preview.referenceSize);
}

void KTImageStyleWidgetPrivate::UpdateSourceImage()
{
    KTDocumentInterface* document = Document();
    if (!m_boundModel || !document)
        return;
    const QImage thumbnail = m_boundModel->GetRawDocumentThumbnail();
    VLCMSManager* cms = VLCMSManager::GetInstance();
    m_model->SetSourceImage(QSharedPointer<QImage>::create(thumbnail),
                            TransformTo(document, cms ? cms->GetWorkingRGBIndex() : -1), document->GetDocumentSize());
}

void KTImageStyleWidgetPrivate::OnCurrentDocumentPreviewChanged()
{
    UpdateSourceImage();
    if (m_window && m_window->GetView())
        emit m_window->GetView()->StyleChanged();
}

void KTImageStyleWidgetPrivate::OnWorkingRGBIndexChanged(int index)
{
    m_model->SetColorTransform(TransformTo(Document(), index));
}

void KTImageStyleWidgetPrivate::OnPreviewChanged(const QModelIndex&)
{
    const QSize size = m_pStyles->iconSize();
    m_pStyles->setIconSize(size + QSize(1, 1));
    m_pStyles->setIconSize(size);
}

void KTImageStyleWidgetPrivate::OnDocumentActivated(QWidget* widget)
{
    auto* window = qobject_cast<VLDocumentWidget*>(widget);
    if (window && window == m_window)
        return;
    if (m_window || m_boundModel || m_boundHistory || m_boundProxy || m_boundDocument) {
        m_pending = NothingPending;
        for (QObject* source : {static_cast<QObject*>(m_boundModel.data()), static_cast<QObject*>(m_boundHistory.data()),
                                static_cast<QObject*>(m_boundProxy.data()), m_boundDocument.data()}) {
            if (source)
                disconnect(source, nullptr, this, nullptr);
        }
    }
    m_window = window;
    m_boundModel = nullptr;
    m_boundHistory = nullptr;
    m_boundProxy = nullptr;
    m_boundDocument = nullptr;
    q->setEnabled(true);

    VLDocumentView* view = window ? window->GetView() : nullptr;
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    if (!window || !model) {
        m_window = nullptr;
        SetDefaultSource();
        QAbstractItemDelegate* old = m_pStyleDetails->itemDelegate();
        m_pStyleDetails->setItemDelegate(new QStyledItemDelegate(m_pStyleDetails));
        if (old)
            old->deleteLater();
        SetEffectDragDrop(false);
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_pSaveStyle), static_cast<QAbstractButton*>(m_pSaveStyleAs),
                                        static_cast<QAbstractButton*>(m_pAddEffect), static_cast<QAbstractButton*>(m_pRemoveEffect)})
            button->setEnabled(false);
        if (SelectedPresets().isEmpty())
            SelectAndApplyStyle(NormalUID());
        UpdateButtons();
        return;
    }

    m_boundModel = model;
    connect(model, &QObject::destroyed, this, &KTImageStyleWidgetPrivate::OnCurrentDocumentDestroyed);
    connect(model, &KTDocumentModel::DocumentThumbnailChanged, this,
            &KTImageStyleWidgetPrivate::OnCurrentDocumentPreviewChanged);
    if (KestUndoStack* history = view->GetHistory()) {
        m_boundHistory = history;
        connect(history, &KestUndoStack::indexChanged, this, &KTImageStyleWidgetPrivate::OnUndoIndexChanged);
    }
    KTDocumentInterface* document = model->GetDocument();
    if (model->GetRawDocumentThumbnail().isNull() || !document)
        m_model->SetSourceImage(QSharedPointer<QImage>::create(), KTRGBA32ColorProfileTransform(), QSize());
    else
        UpdateSourceImage();

    ++m_selectionSlotDetached;
    m_pStyles->selectionModel()->clearSelection();
    --m_selectionSlotDetached;

    KTStyleProxy* proxy = document ? document->GetStyleProxy() : nullptr;
    if (proxy) {
        m_boundProxy = proxy;
        connect(proxy, &KTStyleProxy::StyleUIDChanged, this, &KTImageStyleWidgetPrivate::OnDocumentStyleUIDChanged);
        connect(proxy, &KTStyleProxy::IndexMoved, this, &KTImageStyleWidgetPrivate::OnIndexMoved);
    }

    m_pRemoveEffect->setEnabled(false);
    SetEffectModel(proxy);
    SetEffectDragDrop(true);
    m_pSaveStyle->setEnabled(false);
    m_pSaveStyleAs->setEnabled(true);
    m_pAddEffect->setEnabled(true);

    QAbstractItemDelegate* old = m_pStyleDetails->itemDelegate();
    auto* delegate = new KTStyleProxyDelegate(m_pStyleDetails);
    connect(delegate, &KTStyleProxyDelegate::AboutToChange, this, &KTImageStyleWidgetPrivate::OnStyleEffectAboutToChange);
    m_pStyleDetails->setItemDelegate(delegate);
    if (old)
        old->deleteLater();

    if (proxy) {
        const QString uid = proxy->GetStyleUID();
        KTStyleManager* manager = KTStyleManager::Instance();
        if (uid != NormalUID()) {
            KTStyle* stored = manager ? manager->GetStyle(uid) : nullptr;
            if (stored && stored->GetName() == proxy->GetStyleName())
                SelectStyle(uid);
            else if (!stored && uid.isEmpty())
                SelectStyle(NormalUID());
        } else {
            SelectStyle(NormalUID());
        }
    }

    UpdateButtons();
    if (document) {
        m_boundDocument = document;
        connect(document, &KTDocumentInterface::Locked, this, &KTImageStyleWidgetPrivate::OnDocumentLocked);
        connect(document, &KTDocumentInterface::Unlocked, this, &KTImageStyleWidgetPrivate::OnDocumentUnlocked);
        if (document->GetLockState())
            OnDocumentLocked();
    }
}

void KTImageStyleWidgetPrivate::OnCurrentDocumentDestroyed()
{
    m_window = nullptr;
}

void KTImageStyleWidgetPrivate::OnDocumentLocked()
{
    q->setEnabled(false);
}

void KTImageStyleWidgetPrivate::OnDocumentUnlocked()
{
    q->setEnabled(true);
}

void KTImageStyleWidgetPrivate::OnDocumentStyleUIDChanged(const QString& uid)
{
    if (m_proxySlotsDetached)
        return;
    if (!uid.isEmpty()) {
        SelectStyle(uid);
    } else {
        SelectStyle(NormalUID());
        m_pSaveStyle->setEnabled(false);
    }
}

// ---------------------------------------------------------------------------
// Selecting presets

void KTImageStyleWidgetPrivate::SelectRow(const QModelIndex& index, bool scroll)
{
    QItemSelectionModel* selection = m_pStyles->selectionModel();
    selection->select(index, QItemSelectionModel::SelectCurrent);
    selection->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
    if (scroll)
        m_pStyles->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void KTImageStyleWidgetPrivate::SelectStyle(const QString& uid)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (index.data(kStyleUIDRole).toString() != uid)
            continue;
        ++m_selectionSlotDetached;
        if (m_pStyles->selectionModel()->hasSelection())
            m_pStyles->selectionModel()->clearSelection();
        SelectRow(index, true);
        --m_selectionSlotDetached;
        return;
    }
    UpdateButtons();
}

void KTImageStyleWidgetPrivate::SelectAndApplyStyle(const QString& uid)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (index.data(kStyleUIDRole).toString() != uid)
            continue;
        QItemSelectionModel* selection = m_pStyles->selectionModel();
        if (selection->hasSelection()) {
            selection->clearSelection();
            ++m_selectionSlotDetached;
            SelectRow(index, false);
            --m_selectionSlotDetached;
        } else {
            SelectRow(index, false);
        }
        selection->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
        m_pStyles->scrollTo(index, QAbstractItemView::EnsureVisible);
        ApplySelectedPreset();
        return;
    }
    UpdateButtons();
}

void KTImageStyleWidgetPrivate::EnableEditing()
{
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_pSaveStyle), static_cast<QAbstractButton*>(m_pSaveStyleAs),
                                    static_cast<QAbstractButton*>(m_pAddEffect), static_cast<QAbstractButton*>(m_pRemoveEffect),
                                    static_cast<QAbstractButton*>(m_pRemoveStyle)})
        button->setEnabled(true);
    SetEffectModel(DocumentProxy());
}

void KTImageStyleWidgetPrivate::OnStyleSelectionChanged(const QItemSelection&, const QItemSelection& deselected)
{
    if (m_selectionSlotDetached)
        return;
    const QModelIndexList rows = SelectedPresets();
    if (rows.size() != 1) {
        m_rememberedSelection = deselected;
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_pSaveStyle), static_cast<QAbstractButton*>(m_pSaveStyleAs),
                                        static_cast<QAbstractButton*>(m_pAddEffect), static_cast<QAbstractButton*>(m_pRemoveEffect),
                                        static_cast<QAbstractButton*>(m_pRemoveStyle)})
            button->setEnabled(false);
        SetSettingsWidget(nullptr);
        if (qobject_cast<KTStyleProxy*>(m_pStyleDetails->model()))
            DetachEffectList();
        return;
    }
    const QModelIndex row = rows.first();
    KTStyleProxy* preset = RowProxy(row);
    const QString rowUID = row.data(kStyleUIDRole).toString();
    if (m_window) {
        KTStyleProxy* document = DocumentProxy();
        if (document && preset) {
            if (document->GetStyleUID() == preset->GetStyleUID()) {
                EnableEditing();
                return;
            }
            const QModelIndexList previous = deselected.indexes();
            const QPersistentModelIndex picked(row);
            if (previous.size() == 1) {
                const QPersistentModelIndex back(previous.first());
                if (!ConfirmStyleChanges(document, previous.first())) {
                    ++m_selectionSlotDetached;
                    m_pStyles->selectionModel()->clearSelection();
                    if (back.isValid())
                        SelectRow(back, false);
                    --m_selectionSlotDetached;
                    return;
                }
            } else if (document->rowCount() > 0 && !ConfirmStyleChanges(document, QModelIndex())) {
                const QModelIndexList remembered = m_rememberedSelection.indexes();
                ++m_selectionSlotDetached;
                m_pStyles->selectionModel()->clearSelection();
                if (remembered.size() == 1)
                    SelectRow(remembered.first(), false);
                --m_selectionSlotDetached;
                if (remembered.size() == 1)
                    EnableEditing();
                return;
            }
            // The question runs an event loop: the picked row may be gone.
            if (!picked.isValid() || RowProxy(picked) != preset)
                return;
            ApplyPresetToDocument(document, preset);
            SetSettingsWidget(nullptr);
            m_pSaveStyleAs->setEnabled(true);
            m_pAddEffect->setEnabled(true);
            m_pRemoveEffect->setEnabled(false);
            SetEffectModel(document);
            SetEffectDragDrop(true);
            m_pSaveStyle->setEnabled(rowUID != NormalUID());
            VLApplication::SendStatisticsEvent(QStringLiteral("image_style_preset_change"), 93,
                                               std::map<QString, QString> {{QStringLiteral("name"), preset->GetStyleName()}});
        }
    } else if (preset) {
        SetSettingsWidget(nullptr);
        SetEffectModel(preset);
        SetEffectDragDrop(false);
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_pAddEffect), static_cast<QAbstractButton*>(m_pRemoveEffect),
                                        static_cast<QAbstractButton*>(m_pSaveStyle), static_cast<QAbstractButton*>(m_pSaveStyleAs)})
            button->setEnabled(false);
    }
    m_pRemoveStyle->setEnabled(rowUID != NormalUID());
}

void KTImageStyleWidgetPrivate::UpdateButtons()
{
    const QModelIndexList rows = SelectedPresets();
    if (rows.size() == 1) {
        const QString uid = rows.first().data(kStyleUIDRole).toString();
        if (m_window) {
            if (DocumentProxy() && RowProxy(rows.first())) {
                m_pSaveStyle->setEnabled(uid != NormalUID());
                m_pSaveStyleAs->setEnabled(true);
            }
        } else {
            m_pSaveStyle->setEnabled(false);
            m_pSaveStyleAs->setEnabled(false);
        }
        m_pRemoveStyle->setEnabled(uid != NormalUID());
        return;
    }
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_pSaveStyle), static_cast<QAbstractButton*>(m_pSaveStyleAs),
                                    static_cast<QAbstractButton*>(m_pAddEffect), static_cast<QAbstractButton*>(m_pRemoveEffect),
                                    static_cast<QAbstractButton*>(m_pRemoveStyle)})
        button->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Preset actions

void KTImageStyleWidgetPrivate::OnAddStyle()
{
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!manager) {
        LogDebug(__LINE__, "Style manager is not created.");
        return;
    }
    KTNewStyleDialog dialog(q);
    dialog.SetCurrentGroup(CurrentGroupUID());
    dialog.SetName(manager->GetStyleNameTemplate());
    dialog.SelectNameText();
    if (dialog.Exec(true) != 1)
        return;
    const QString groupUID = dialog.GetSelectedGroup();
    KTStyle* style = manager->CreateStyle(dialog.GetName(), manager->GetGroup(groupUID));
    if (!style)
        return;
    const QString current = CurrentGroupUID();
    if (current != kAllGroups && current != groupUID)
        SelectGroup(groupUID.isEmpty() ? kAllGroups : groupUID);
    SelectAndApplyStyle(style->GetUID());
    Event("image_style_preset_new", 97);
}

void KTImageStyleWidgetPrivate::OnRemoveStyle()
{
    Event("image_style_preset_remove", 94);
    KTMessageBox box(q);
    box.setWindowTitle(PanelText("Warning"));
    box.SetIcon(KTMessageBox::WarningIcon);
    box.SetText(PanelText("Do you want to remove the preset?"));
    box.AddButton(PanelText("Yes, remove"), KTMessageBox::Yes);
    box.AddButton(PanelText("No, don't remove"), KTMessageBox::No);
    box.SetDefaultButton(KTMessageBox::Yes);
    if (box.Exec(true) != KTMessageBox::Yes) {
        Event("image_style_preset_remove_cancel", 96);
        return;
    }
    Event("image_style_preset_remove_confirm", 95);
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!manager) {
        LogDebug(__LINE__, "Style manager is not created.");
        return;
    }
    const QModelIndexList rows = SelectedPresets();
    if (rows.size() == 1)
        manager->RemoveStyle(rows.first().data(kStyleUIDRole).toString());
}

void KTImageStyleWidgetPrivate::OnSaveStyle()
{
    const QModelIndexList rows = SelectedPresets();
    KTStyleManager* manager = KTStyleManager::Instance();
    if (rows.size() != 1 || !manager || !m_window)
        return;
    KTStyle* stored = manager->GetStyle(rows.first().data(kStyleUIDRole).toString());
    if (!stored)
        return;
    KTStyleProxy* document = DocumentProxy();
    if (document && RowProxy(rows.first())) {
        document->SaveToStyle(*stored);
        emit stored->StyleChanged();
        Event("image_style_preset_save", 98);
    }
    Event("image_style_preset_save", 98);
}

void KTImageStyleWidgetPrivate::OnSaveStyleAs()
{
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!manager) {
        LogDebug(__LINE__, "Style manager is not created.");
        return;
    }
    if (!m_window)
        return;
    KTStyleProxy* document = DocumentProxy();
    if (!document) {
        LogDebug(__LINE__, "Nothing to save.");
        return;
    }
    KTNewStyleDialog dialog(q);
    dialog.SetCurrentGroup(CurrentGroupUID());
    const QString uid = document->GetStyleUID();
    dialog.SetName(uid == NormalUID() || uid.isEmpty() ? manager->GetStyleNameTemplate() : document->GetStyleName());
    dialog.SelectNameText();
    if (dialog.Exec(true) != 1)
        return;
    const QString name = dialog.GetName();
    KTStyle* style = manager->CreateStyle(name, manager->GetGroup(dialog.GetSelectedGroup()));
    if (!style)
        return;
    document->SaveToStyle(*style);
    emit style->StyleChanged();
    ++m_proxySlotsDetached;
    document->SetStyleUID(style->GetUID());
    --m_proxySlotsDetached;
    document->SetStyleName(name);
    ++m_selectionSlotDetached;
    m_pStyles->selectionModel()->clearSelection();
    SelectAndApplyStyle(style->GetUID());
    --m_selectionSlotDetached;
    Event("image_style_preset_save_as_new", 99);
}

// ---------------------------------------------------------------------------
// The effect area

void KTImageStyleWidgetPrivate::SetEffectDragDrop(bool on)
{
    m_pStyleDetails->setDragEnabled(on);
    m_pStyleDetails->setAcceptDrops(on);
    m_pStyleDetails->setDropIndicatorShown(on);
    m_pStyleDetails->setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
}

void KTImageStyleWidgetPrivate::SetEffectModel(KTStyleProxy* proxy)
{
    if (m_pStyleDetails->model() != proxy) {
        SetSettingsWidget(nullptr);
        if (QItemSelectionModel* old = m_pStyleDetails->selectionModel()) {
            disconnect(old, nullptr, this, nullptr);
            old->deleteLater();
        }
        m_pStyleDetails->setModel(proxy);
        if (QItemSelectionModel* selection = m_pStyleDetails->selectionModel())
            connect(selection, &QItemSelectionModel::selectionChanged, this,
                    &KTImageStyleWidgetPrivate::OnEffectSelectionChanged);
    }
    if (proxy && proxy->rowCount() > 0 && m_pStyleDetails->selectionModel()) {
        const QModelIndex first = proxy->index(0, 0);
        m_pStyleDetails->selectionModel()->select(first, QItemSelectionModel::SelectCurrent);
        m_pStyleDetails->selectionModel()->setCurrentIndex(first, QItemSelectionModel::SelectCurrent);
    }
}

void KTImageStyleWidgetPrivate::DetachEffectList()
{
    SetSettingsWidget(nullptr);
    if (QItemSelectionModel* old = m_pStyleDetails->selectionModel()) {
        disconnect(old, nullptr, this, nullptr);
        old->deleteLater();
    }
    m_pStyleDetails->setModel(nullptr);
    if (QItemSelectionModel* selection = m_pStyleDetails->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                &KTImageStyleWidgetPrivate::OnEffectSelectionChanged);
}

void KTImageStyleWidgetPrivate::SetSettingsWidget(QWidget* widget)
{
    auto* layout = qobject_cast<QGridLayout*>(m_pEffectDetails->layout());
    if (!layout) {
        layout = new QGridLayout(m_pEffectDetails);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    if (QLayoutItem* item = layout->itemAtPosition(0, 0)) {
        if (QWidget* old = item->widget()) {
            layout->removeWidget(old);
            old->hide();
            old->setParent(nullptr);
            // Settings widgets belong to the style proxy's sessions.
            disconnect(old, nullptr, this, nullptr);
        }
    }
    if (!widget) {
        m_pEffectDetails->setMinimumSize(0, 0);
        return;
    }
    layout->addWidget(widget, 0, 0);
    widget->setVisible(true);
    if (widget->metaObject()->indexOfSignal("AboutUserParamsChanged()") >= 0)
        connect(widget, SIGNAL(AboutUserParamsChanged()), this, SLOT(OnStyleEffectAboutToChange()));
    layout->activate();
    m_pEffectDetails->setMinimumSize(layout->minimumSize());
}

void KTImageStyleWidgetPrivate::OnEffectSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    QItemSelectionModel* selection = m_pStyleDetails->selectionModel();
    const QModelIndexList rows = selection ? selection->selectedIndexes() : QModelIndexList();
    auto* proxy = qobject_cast<KTStyleProxy*>(m_pStyleDetails->model());
    if (proxy)
        proxy->ClearAttachments();
    if (rows.size() == 1 && proxy) {
        const QModelIndex row = rows.first();
        proxy->AddAttachment(row);
        if (!proxy->IsSesstionStarted(row))
            proxy->StartSession(row);
        QWidget* widget = proxy->GetSessionWidget(row);
        if (!widget && proxy->CreateSessionWidget(row))
            widget = proxy->GetSessionWidget(row);
        SetSettingsWidget(widget);
        if (m_window) {
            m_pAddEffect->setEnabled(true);
            m_pRemoveEffect->setEnabled(true);
            if (widget)
                widget->setEnabled(true);
        } else if (widget) {
            widget->setEnabled(false);
        }
        return;
    }
    SetSettingsWidget(nullptr);
    m_pAddEffect->setEnabled(m_window != nullptr);
    m_pRemoveEffect->setEnabled(false);
}

void KTImageStyleWidgetPrivate::OnAddEffect()
{
    auto* proxy = qobject_cast<KTStyleProxy*>(m_pStyleDetails->model());
    if (!proxy) {
        LogDebug(__LINE__, "Style details don't exist.");
        return;
    }
    KTAddEffectDialog dialog(q);
    dialog.RemoveEffect(VLUID::ADJ_COLOR_REPLACEMENT);
    if (dialog.Exec(true) != 1)
        return;
    const QString uid = dialog.GetEffectUID();
    KTDocumentInterface* document = Document();
    if (uid.isEmpty() || !m_window || !document)
        return;
    if (KestUndoStack* history = History()) {
        auto* data = new KTStyleEffectInsertCommandData;
        data->SetEffectData(QByteArray());
        data->SetEffectUID(uid);
        data->SetEnabled(true);
        data->SetRow(proxy->rowCount());
        auto* command = new KTStyleEffectInsertCommand(document);
        command->SetCommandData(data);
        command->setText(PanelText("Add effect"));
        history->push(command);
        Event("image_style_add_effect", 102);
    } else {
        proxy->AddEffect(uid, QByteArray(), true);
    }
    if (QItemSelectionModel* selection = m_pStyleDetails->selectionModel()) {
        selection->clearSelection();
        const QModelIndex last = proxy->index(proxy->rowCount() - 1, 0);
        selection->select(last, QItemSelectionModel::SelectCurrent);
        selection->setCurrentIndex(last, QItemSelectionModel::SelectCurrent);
        m_pStyleDetails->scrollTo(last);
    }
    Event("image_style_add_effect", 102);
}

void KTImageStyleWidgetPrivate::OnRemoveEffect()
{
    auto* proxy = qobject_cast<KTStyleProxy*>(m_pStyleDetails->model());
    if (!proxy) {
        LogDebug(__LINE__, "Style details don't exist.");
        return;
    }
    const QModelIndexList rows = m_pStyleDetails->selectionModel() ? m_pStyleDetails->selectionModel()->selectedIndexes()
                                                                   : QModelIndexList();
    KTDocumentInterface* document = Document();
    if (rows.size() != 1 || !m_window || !document)
        return;
    const QModelIndex row = rows.first();
    if (KestUndoStack* history = History()) {
        auto* data = new KTStyleEffectRemoveCommandData;
        data->SetEffectData(proxy->GetSessionData(row));
        data->SetEffectUID(proxy->GetEffectUID(row));
        data->SetEnabled(proxy->IsEnabled(row));
        data->SetRow(row.row());
        auto* command = new KTStyleEffectRemoveCommand(document);
        command->SetCommandData(data);
        command->setText(PanelText("Remove effect"));
        history->push(command);
        Event("image_style_remove_effect", 103);
    } else {
        proxy->removeRow(row.row());
    }
    Event("image_style_remove_effect", 103);
}

void KTImageStyleWidgetPrivate::OnIndexMoved(int source, int destination, const QString& effectUID,
                                             const QByteArray& effectData, bool isEnabled)
{
    if (m_proxySlotsDetached)
        return;
    KestUndoStack* history = History();
    KTDocumentInterface* document = Document();
    if (!history || !document)
        return;
    auto* data = new KTStyleEffectMoveCommandData;
    data->SetSourceRow(source);
    data->SetDestinationRow(destination);
    data->SetEffectUID(effectUID);
    data->SetEffectData(effectData);
    data->SetEnabled(isEnabled);
    auto* command = new KTStyleEffectMoveCommand(document, false);
    command->SetCommandData(data);
    command->setText(PanelText("Move effect"));
    history->push(command);
}

void KTImageStyleWidgetPrivate::OnStyleEffectAboutToChange()
{
    KTDocumentInterface* document = Document();
    KTStyleProxy* proxy = DocumentProxy();
    KestUndoStack* history = History();
    if (!document || !proxy || !history || m_pending == ParamsPending)
        return;
    auto* data = new KTStyleChangeModelParamsCommandData;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        const QModelIndex index = proxy->index(row, 0);
        data->AddUndoEffect(proxy->GetSessionData(index), proxy->IsEnabled(index));
    }
    auto* command = new KTStyleChangeModelParamsCommand(document);
    command->SetCommandData(data);
    command->setText(PanelText("Change style data"));
    history->pushDelayed(command);
    m_pending = ParamsPending;
}

void KTImageStyleWidgetPrivate::OnUndoIndexChanged(int)
{
    m_pending = NothingPending;
}

void KTImageStyleWidgetPrivate::RecordStyleChange(KTStyleProxy* documentStyle)
{
    KestUndoStack* history = History();
    KTDocumentInterface* document = Document();
    if (m_pending == StylePending || !history || !document)
        return;
    auto* data = new KTStyleChangeModelCommandData;
    data->SetUndoStyleName(documentStyle->GetStyleName());
    data->SetUndoStyleUID(documentStyle->GetStyleUID());
    for (int row = 0; row < documentStyle->rowCount(); ++row) {
        const QModelIndex index = documentStyle->index(row, 0);
        data->AddUndoEffect(documentStyle->GetEffectUID(index), documentStyle->GetSessionData(index),
                            documentStyle->IsEnabled(index));
    }
    auto* command = new KTStyleChangeModelCommand(document, true);
    command->SetCommandData(data);
    command->setText(PanelText("Change style"));
    history->pushDelayed(command);
    m_pending = StylePending;
}

// The effects a preset gives a document: the stored preset's own, when it
// is registered. The row's proxy leaves the effects out that its preview
// must not run (Color Replacement), and a document given those rows lost
// the effect, which the next save then wrote away from the preset too.
void KTImageStyleWidgetPrivate::LoadIntoDocument(KTStyleProxy* documentStyle, KTStyleProxy* presetStyle)
{
    KTStyle effects;
    KTStyleManager* manager = KTStyleManager::Instance();
    if (KTStyle* stored = manager ? manager->GetStyle(presetStyle->GetStyleUID()) : nullptr)
        stored->CopyEffects(effects);
    else
        presetStyle->SaveToStyle(effects);
    ++m_proxySlotsDetached;
    documentStyle->LoadFromStyle(&effects);
    documentStyle->SetStyleName(presetStyle->GetStyleName());
    documentStyle->SetStyleUID(presetStyle->GetStyleUID());
    --m_proxySlotsDetached;
}

void KTImageStyleWidgetPrivate::ApplyPresetToDocument(KTStyleProxy* documentStyle, KTStyleProxy* presetStyle)
{
    if (!documentStyle || !presetStyle)
        return;
    if (m_pending != StylePending && History()) {
        RecordStyleChange(documentStyle);
        VLApplication::SendStatisticsEvent(QStringLiteral("image_style_preset_change"), 93,
                                           std::map<QString, QString> {{QStringLiteral("name"), presetStyle->GetStyleName()}});
    }
    LoadIntoDocument(documentStyle, presetStyle);
}

void KTImageStyleWidgetPrivate::ApplySelectedPreset()
{
    if (!m_window) {
        UpdateButtons();
        return;
    }
    KTStyleProxy* document = DocumentProxy();
    const QModelIndexList rows = SelectedPresets();
    KTStyleProxy* preset = rows.size() == 1 ? RowProxy(rows.first()) : nullptr;
    if (document && (preset || rows.size() != 1)) {
        RecordStyleChange(document);
        if (preset) {
            LoadIntoDocument(document, preset);
        } else {
            document->removeRows(0, document->rowCount());
            document->SetStyleName(KTStyleItemModel::GetNormalStyleName());
            ++m_proxySlotsDetached;
            document->SetStyleUID(NormalUID());
            --m_proxySlotsDetached;
        }
        SetSettingsWidget(nullptr);
        m_pAddEffect->setEnabled(true);
        m_pRemoveEffect->setEnabled(false);
        SetEffectModel(document);
        SetEffectDragDrop(true);
    }
    UpdateButtons();
}

// ---------------------------------------------------------------------------
// Unsaved style questions

bool KTImageStyleWidgetPrivate::ConfirmStyleChanges(KTStyleProxy* documentStyle, const QModelIndex& presetRow)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    if (presetRow.isValid()) {
        KTStyleProxy* preset = RowProxy(presetRow);
        const QString uid = presetRow.data(kStyleUIDRole).toString();
        // Against the stored preset where there is one, as the document
        // took its effects from there (the row leaves some out).
        KTStyle* stored = manager ? manager->GetStyle(uid) : nullptr;
        if (stored ? IsSameEffects(documentStyle, stored) : IsSameEffects(documentStyle, preset))
            return true;
        const QString name = preset ? preset->GetStyleName() : presetRow.data(Qt::DisplayRole).toString();
        const int answer = AskChangedStyle(q, name, uid, "Return back");
        SendStyleAnswerEvent(answer);
        if (answer == KTMessageBox::No)
            return true;
        if (answer != KTMessageBox::Yes)
            return false;
        if (!manager)
            return true;
        if (uid != NormalUID())
            return SaveIntoStoredStyle(q, documentStyle, uid);
        return SaveAsNewStyle(q, documentStyle, CurrentGroupUID(), manager->GetStyleNameTemplate());
    }
    if (documentStyle->rowCount() == 0 || !manager)
        return true;
    const QString uid = documentStyle->GetStyleUID();
    KTStyle* stored = manager->GetStyle(uid);
    if (!stored) {
        const int answer = AskMissingStyle(q, documentStyle->GetStyleName(), "Yes, save");
        if (answer == KTMessageBox::No)
            return true;
        if (answer == KTMessageBox::Yes)
            return SaveAsNewStyle(q, documentStyle, CurrentGroupUID(), documentStyle->GetStyleName());
        return false;
    }
    if (IsSameEffects(documentStyle, stored))
        return true;
    const int answer = AskChangedStyle(q, documentStyle->GetStyleName(), uid, "Return back to editing");
    SendStyleAnswerEvent(answer);
    if (answer == KTMessageBox::No)
        return true;
    if (answer != KTMessageBox::Yes)
        return false;
    if (!KTStyleManager::Instance())
        return true;
    if (uid != NormalUID())
        return SaveIntoStoredStyle(q, documentStyle, uid);
    return SaveAsNewStyle(q, documentStyle, CurrentGroupUID(), NameTemplate());
}

bool KTImageStyleWidget::CanCloseDocument(const KTDocumentInterface* document, QWidget* parent)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!manager || !document)
        return true;
    const KTStyleProxy* proxy = document->GetStyleProxy();
    if (!proxy)
        return true;
    const QString uid = proxy->GetStyleUID();
    if (KTStyle* stored = manager->GetStyle(uid)) {
        if (KTImageStyleWidgetPrivate::IsSameEffects(proxy, stored))
            return true;
        const int answer = AskChangedStyle(parent, proxy->GetStyleName(), uid, "Return back");
        SendStyleAnswerEvent(answer);
        if (answer == KTMessageBox::No)
            return true;
        if (answer != KTMessageBox::Yes)
            return false;
        if (uid != NormalUID())
            return SaveIntoStoredStyle(parent, proxy, uid);
        return SaveAsNewStyle(parent, proxy, QString(), NameTemplate());
    }
    if ((uid == NormalUID() || uid.isEmpty()) && proxy->rowCount() == 0)
        return true;
    const int answer = AskMissingStyle(parent, proxy->GetStyleName(), "Yes, save as");
    if (answer == KTMessageBox::Yes)
        return SaveAsNewStyle(parent, proxy, QString(), proxy->GetStyleName());
    return answer == KTMessageBox::No;
}

// ---------------------------------------------------------------------------
// Groups and list upkeep

void KTImageStyleWidgetPrivate::FillGroups()
{
    ++m_groupSlotDetached;
    QString remembered = CurrentGroupUID();
    m_pGroups->clear();
    for (KTStyleGroup* group : qAsConst(m_groups))
        disconnect(group, &KTStyleGroup::StyleInserted, this, &KTImageStyleWidgetPrivate::OnStyleInserted);
    m_groups.clear();
    AddGroupRow(m_pGroups, PanelText("All"), kAllGroups);
    if (KTStyleManager* manager = KTStyleManager::Instance()) {
        for (KTStyleGroup* group : manager->GetGroups()) {
            if (!group)
                continue;
            AddGroupRow(m_pGroups, group->GetName(), group->GetUID());
            m_groups.insert(group->GetUID(), group);
            connect(group, &KTStyleGroup::StyleInserted, this, &KTImageStyleWidgetPrivate::OnStyleInserted);
        }
    }
    m_pGroups->setCurrentIndex(-1);
    --m_groupSlotDetached;
    if (remembered.isEmpty())
        remembered = kAllGroups;
    const int row = m_pGroups->findData(remembered, kGroupRole);
    m_pGroups->setCurrentIndex(row >= 0 ? row : 0);
}

void KTImageStyleWidgetPrivate::SelectGroup(const QString& uid)
{
    const int row = m_pGroups->findData(uid, kGroupRole);
    m_pGroups->setCurrentIndex(row >= 0 ? row : 0);
}

void KTImageStyleWidgetPrivate::PutComboBack()
{
    ++m_groupSlotDetached;
    m_pGroups->setCurrentIndex(m_lastGroupIndex);
    --m_groupSlotDetached;
}

bool KTImageStyleWidgetPrivate::IsDocumentStyleInGroup(const QString& groupUID) const
{
    if (!m_window)
        return false;
    if (groupUID == kAllGroups)
        return true;
    KTStyleManager* manager = KTStyleManager::Instance();
    KTStyleGroup* group = manager ? manager->GetGroup(groupUID) : nullptr;
    KTStyleProxy* proxy = DocumentProxy();
    if (!group || !proxy)
        return false;
    const QString uid = proxy->GetStyleUID();
    for (KTStyle* style : group->GetStyles()) {
        if (style && style->GetUID() == uid)
            return true;
    }
    return false;
}

bool KTImageStyleWidgetPrivate::LeaveDocumentStyle()
{
    KTStyleProxy* document = DocumentProxy();
    if (!m_window || !document)
        return true;
    KTStyleProxy empty;
    empty.SetStyleName(KTStyleItemModel::GetNormalStyleName());
    empty.SetStyleUID(NormalUID());
    KTStyleProxy stored;
    KTStyleProxy* target = &empty;
    const QModelIndexList rows = SelectedPresets();
    if (rows.size() == 1) {
        if (!ConfirmStyleChanges(document, rows.first())) {
            PutComboBack();
            return false;
        }
        if (KTStyleProxy* row = RowProxy(rows.first()))
            target = row;
    } else if (document->rowCount() > 0) {
        if (!ConfirmStyleChanges(document, QModelIndex())) {
            PutComboBack();
            const QModelIndexList remembered = m_rememberedSelection.indexes();
            if (remembered.size() == 1) {
                ++m_selectionSlotDetached;
                SelectRow(remembered.first(), false);
                --m_selectionSlotDetached;
                EnableEditing();
            }
            return false;
        }
        const QString uid = document->GetStyleUID();
        if (KTStyleProxy* row = RowProxy(m_model->FindStyle(uid))) {
            target = row;
        } else if (KTStyleManager* manager = KTStyleManager::Instance(); manager && manager->GetStyle(uid)) {
            // A style of another group: the stored version.
            KTStyle* style = manager->GetStyle(uid);
            stored.LoadFromStyle(style);
            target = &stored;
        }
    }
    ApplyPresetToDocument(document, target);
    return true;
}

void KTImageStyleWidgetPrivate::ConnectStyle(KTStyle* style)
{
    connect(style, &KTStyle::EffectInserted, this, &KTImageStyleWidgetPrivate::OnStyleChanged);
    connect(style, &KTStyle::EffectRemoved, this, &KTImageStyleWidgetPrivate::OnStyleChanged);
    connect(style, &KTStyle::EffectUpdated, this, &KTImageStyleWidgetPrivate::OnStyleChanged);
    connect(style, &KTStyle::NameChanged, this, &KTImageStyleWidgetPrivate::OnStyleChanged);
    connect(style, &KTStyle::GroupChanged, this, &KTImageStyleWidgetPrivate::OnStyleGroupChanged);
}

void KTImageStyleWidgetPrivate::DisconnectStyle(KTStyle* style)
{
    disconnect(style, nullptr, this, nullptr);
}

void KTImageStyleWidgetPrivate::ListStyle(KTStyle* style)
{
    if (!style || m_shownStyles.contains(style->GetUID()))
        return;
    m_model->AppendStyle(style);
    m_shownStyles.insert(style->GetUID(), style);
    ConnectStyle(style);
}

void KTImageStyleWidgetPrivate::OnGroupIndexChanged(int row)
{
    if (m_groupSlotDetached)
        return;
    KTStyleManager* manager = KTStyleManager::Instance();
    bool inGroup = false;
    if (manager) {
        const QString groupUID = m_pGroups->itemData(row, kGroupRole).toString();
        inGroup = IsDocumentStyleInGroup(groupUID);
        if (!inGroup && !LeaveDocumentStyle())
            return;
        m_lastGroupIndex = row;
        for (KTStyle* style : qAsConst(m_shownStyles))
            DisconnectStyle(style);
        m_shownStyles.clear();
        ++m_selectionSlotDetached;
        m_model->removeRows(0, m_model->rowCount());
        m_model->AppendNormalStyle();
        QList<KTStyle*> styles;
        if (groupUID == kAllGroups)
            styles = manager->GetStyles();
        else if (KTStyleGroup* group = manager->GetGroup(groupUID))
            styles = group->GetStyles();
        for (KTStyle* style : qAsConst(styles))
            ListStyle(style);
        --m_selectionSlotDetached;
    }
    if (!m_window) {
        SelectAndApplyStyle(NormalUID());
        return;
    }
    KTStyleProxy* document = DocumentProxy();
    if (!document)
        return;
    SelectStyle(document->GetStyleUID());
    if (inGroup) {
        SetEffectModel(document);
        m_pSaveStyle->setEnabled(true);
        m_pSaveStyleAs->setEnabled(true);
    } else {
        SetSettingsWidget(nullptr);
        if (qobject_cast<KTStyleProxy*>(m_pStyleDetails->model()))
            DetachEffectList();
    }
}

void KTImageStyleWidgetPrivate::OnNewGroupRegistered(const QString& uid)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    KTStyleGroup* group = manager ? manager->GetGroup(uid) : nullptr;
    if (!group || m_groups.contains(uid))
        return;
    ++m_groupSlotDetached;
    AddGroupRow(m_pGroups, group->GetName(), uid);
    --m_groupSlotDetached;
    connect(group, &KTStyleGroup::StyleInserted, this, &KTImageStyleWidgetPrivate::OnStyleInserted);
    m_groups.insert(uid, group);
}

void KTImageStyleWidgetPrivate::OnGroupUnregistered(const QString& uid)
{
    if (m_groups.remove(uid) == 0)
        return;
    const int row = m_pGroups->findData(uid, kGroupRole);
    if (row < 0)
        return;
    const bool wasCurrent = row == m_pGroups->currentIndex();
    if (m_lastGroupIndex > row)
        --m_lastGroupIndex;
    else if (wasCurrent)
        m_lastGroupIndex = 0;
    m_pGroups->removeItem(row);
}

void KTImageStyleWidgetPrivate::OnNewStyleRegistered(const QString& uid)
{
    KTStyleManager* manager = KTStyleManager::Instance();
    KTStyle* style = manager ? manager->GetStyle(uid) : nullptr;
    if (!style)
        return;
    const QString current = CurrentGroupUID();
    const bool listed = style->GetGroup() ? (style->GetGroup()->GetUID() == current || current == kAllGroups)
                                          : current == kAllGroups;
    if (listed)
        ListStyle(style);
}

void KTImageStyleWidgetPrivate::OnStyleInserted(KTStyle* style)
{
    auto* group = qobject_cast<KTStyleGroup*>(sender());
    if (group && style && group->GetUID() == CurrentGroupUID())
        ListStyle(style);
}

void KTImageStyleWidgetPrivate::OnStyleChanged()
{
    auto* style = qobject_cast<KTStyle*>(sender());
    if (style && m_shownStyles.contains(style->GetUID()))
        m_model->UpdateStyle(style->GetUID());
}

void KTImageStyleWidgetPrivate::OnStyleGroupChanged(KTStyleGroup* group)
{
    auto* style = qobject_cast<KTStyle*>(sender());
    if (!style)
        return;
    const QString groupUID = group ? group->GetUID() : kAllGroups;
    const QString current = CurrentGroupUID();
    if (current == kAllGroups || current == groupUID) {
        ListStyle(style);
    } else if (m_shownStyles.contains(style->GetUID())) {
        m_model->RemoveStyle(style->GetUID());
        DisconnectStyle(style);
        m_shownStyles.remove(style->GetUID());
    }
}

void KTImageStyleWidgetPrivate::OnStyleUnregistered(const QString& uid)
{
    if (m_shownStyles.remove(uid) == 0)
        return;
    // Only the document's own preset leaving the list changes the document:
    // another row going must not replace its (maybe unsaved) effects.
    const QModelIndexList rows = SelectedPresets();
    const bool wasSelected = rows.size() == 1 && rows.first().data(kStyleUIDRole).toString() == uid;
    ++m_selectionSlotDetached;
    m_model->RemoveStyle(uid);
    --m_selectionSlotDetached;
    if (wasSelected)
        ApplySelectedPreset();
    else
        UpdateButtons();
}
