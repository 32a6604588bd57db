// The image style panel (KTImageStyleWidgetPrivate): its form, the bound
// document window and its preview, the preset list's selection and the
// preset actions. The effect area, the groups and the unsaved style
// questions have files of their own.

#include "KTImageStyleWidget_p.h"

#include "KTDocumentManager.h"
#include "KTImageStyleWidget.h"
#include "KTImageStyleWidgetSupport_p.h"
#include "KTNewStyleDialog.h"
#include "KTStyleDelegate.h"
#include "KTStyleItemModel.h"
#include "KTStyleProxyDelegate.h"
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
#include <KTStyleManager.h>
#include <KTStyleProxy.h>
#include <KestUndoStack.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>
#include <VLApplication.h>
#include <VLCMSManager.h>
#include <VLStringHelper.h>
#include <VLUID.h>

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

// The default preview, built once when the first panel is made.
struct DefaultPreview
{
    // Empty until BuildDefaultPreview has run. A set pointer means "built", even if the image it
    // points to is null because the picture could not be loaded.
    QSharedPointer<QImage> image;
    // Size of the picture before scaling, so the model gets the original dimensions and not those
    // of the icon.
    QSize referenceSize;
};

// A function-local static, so the panels of the process share one preview that is made on first
// use and lives until exit.
DefaultPreview& SharedDefaultPreview()
{
    static DefaultPreview preview;
    return preview;
}

// Scales the theme picture to the icon size of the list it is given. The first panel decides the
// size: later calls return early, even if their list sits on a screen with another pixel ratio or
// the first load gave a null image.
void BuildDefaultPreview(const QListView* list)
{
    DefaultPreview& preview = SharedDefaultPreview();
    if (preview.image)
        return;
    const QImage original(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:defaultbatchpreview.png")));
    // The icon size is in logical pixels and the image needs device pixels. A 96 x 96 icon at
    // ratio 1.5 gives a box of 144 x 144, in which a 3:2 picture becomes 144 x 96 because the
    // aspect ratio is kept.
    const qreal ratio = list->devicePixelRatioF();
    const QSize size(qRound(list->iconSize().width() * ratio), qRound(list->iconSize().height() * ratio));
    preview.referenceSize = original.size();
    preview.image = QSharedPointer<QImage>::create(
        original.isNull() ? original : original.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation));
}

// Builds the conversion from the document's own ICC profile to the RGB profile at the given index.
// Without a colour manager or a document the result is a default-constructed transform and the
// index is not looked at.
KTRGBA32ColorProfileTransform TransformTo(const KTDocumentInterface* document, int rgbIndex)
{
    VLCMSManager* cms = VLCMSManager::GetInstance();
    if (!cms || !document)
        return KTRGBA32ColorProfileTransform();
    return KTRGBA32ColorProfileTransform(document->GetICCProfile(), cms->GetRGBProfile(rgbIndex));
}

// The name becomes the object name and is not translated, while the tool tip is looked up in the
// panel's translation context. Equal minimum and maximum sizes keep the button at 24 x 24 whatever
// the layout does.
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

} // namespace

// ---------------------------------------------------------------------------
// Construction and release

KTImageStyleWidgetPrivate::KTImageStyleWidgetPrivate(KTImageStyleWidget* panel) : QObject(panel), q(panel)
{
    setObjectName(QStringLiteral("KTImageStyleWidgetPrivate"));
}

KTImageStyleWidgetPrivate::~KTImageStyleWidgetPrivate() = default;

// Has to run before the other methods, which use the widgets and the model without checking that
// they exist. The order inside matters too: widgets first, then the preview and the model, then
// the groups, and the first selection last, as it needs the preset rows and the connected slots.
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
    // This bold font is used again for the "Effects" label further down.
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

    // Holds three panes in this order: presets, effects, effect settings. The sizes and stretch
    // factors set below address them by that position.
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

    // A view does not take ownership of its delegate, so the list is given as its parent to have
    // it deleted along with the list.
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
    // Only the third pane stretches: extra height goes to the effect settings while presets and
    // effects keep theirs.
    m_pVrtSplitter->setStretchFactor(0, 0);
    m_pVrtSplitter->setStretchFactor(1, 0);
    m_pVrtSplitter->setStretchFactor(2, 1);

    // Nothing is selected and no document is bound yet, so there is nothing to save, remove or
    // edit. m_pAddStyle is left out on purpose of the list, since a preset can be created without
    // a document.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_pSaveStyleAs), static_cast<QAbstractButton*>(m_pSaveStyle),
                                    static_cast<QAbstractButton*>(m_pRemoveStyle), static_cast<QAbstractButton*>(m_pAddEffect),
                                    static_cast<QAbstractButton*>(m_pRemoveEffect)})
        button->setEnabled(false);

    // Reads the list's icon size, so it comes after setIconSize, and it fills the preview that
    // SetDefaultSource hands to the model below.
    BuildDefaultPreview(m_pStyles);

    m_model = new KTStyleItemModel(m_pStyles);
    m_model->AddExcludedEffect(VLUID::ADJ_COLOR_REPLACEMENT);
    connect(m_model, &KTStyleItemModel::PreviewChanged, this, &KTImageStyleWidgetPrivate::OnPreviewChanged);
    m_pStyles->setModel(m_model);
    // The selection model comes with setModel, so this connection can be made only after it.
    // Setting another model later would bring a new selection model and leave this connection
    // behind.
    connect(m_pStyles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KTImageStyleWidgetPrivate::OnStyleSelectionChanged);

    // Without a manager the panel is still built; it then just does not follow presets and groups
    // that come and go.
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
    // Read after the groups are filled in, because a combo box without entries has the index -1.
    m_lastGroupIndex = m_pGroups->currentIndex();

    SetDefaultSource();

    if (MdiArea* area = KTDocumentManager::GetDocumentArea())
        connect(area, &MdiArea::DocumentActivated, this, &KTImageStyleWidgetPrivate::OnDocumentActivated);

    // No window is bound at this point, so the selection takes the branch of
    // OnStyleSelectionChanged that shows a preset's own effects and leaves the editing buttons
    // off.
    SelectAndApplyStyle(NormalUID());
}

// Takes the effects and the settings widget out of the panel. The cast gives null for a missing
// model as well as for one of another type, so the list is detached only while it really shows a
// style.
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
    // Both are needed: OnCurrentDocumentDestroyed clears just m_window, and from then on this
    // returns null, as does DocumentProxy, which is built on it.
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

// The row hands out its proxy as a void pointer, so the cast back is unchecked and the role must
// hold a KTStyleProxy pointer and nothing else. An invalid index or a row without that value gives
// null, which callers have to test for.
KTStyleProxy* KTImageStyleWidgetPrivate::RowProxy(const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    return static_cast<KTStyleProxy*>(index.data(kStyleProxyRole).value<void*>());
}

// Before the list has a model there is no selection model either; callers then get an empty list,
// the same as for no selection.
QModelIndexList KTImageStyleWidgetPrivate::SelectedPresets() const
{
    return m_pStyles->selectionModel() ? m_pStyles->selectionModel()->selectedIndexes() : QModelIndexList();
}

// With no current entry the data is invalid and the result is an empty string. The entry for all
// groups is told apart by comparing with kAllGroups, as OnAddStyle does.
QString KTImageStyleWidgetPrivate::CurrentGroupUID() const
{
    return m_pGroups->currentData(kGroupRole).toString();
}

// Compares effects row by row: UID, enabled state and session data. Order counts, so effects X, Y
// differ from Y, X, but style names and style UIDs play no part. Two null proxies are the same,
// one null proxy differs from any style.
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

// Differs from the overload for two proxies in its null rule: with either side missing, or both,
// the answer is false, so a document without a stored preset counts as changed.
bool KTImageStyleWidgetPrivate::IsSameEffects(const KTStyleProxy* a, const KTStyle* b)
{
    if (!a || !b)
        return false;
    // A stored effect that no registered layer effect runs (its plug-in is
    // missing) never reaches a document's style: it is no change.
    VLAdjustmentManager* effects = VLAdjustmentManager::GetInstance();
    // Positions in the stored style of the effects that can run, in stored order. With three
    // stored effects of which the middle one has no plug-in this is {0, 2}: a document of two rows
    // has the right count, and its row 1 is compared with stored effect 2. Without an effect
    // manager the list stays empty, and only a document without effects matches.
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

// Without a document the previous source stays in place; going back to the default picture is left
// to SetDefaultSource.
void KTImageStyleWidgetPrivate::UpdateSourceImage()
{
    KTDocumentInterface* document = Document();
    if (!m_boundModel || !document)
        return;
    const QImage thumbnail = m_boundModel->GetRawDocumentThumbnail();
    VLCMSManager* cms = VLCMSManager::GetInstance();
    // The model gets the size of the document, not that of the thumbnail. The index -1 is passed
    // only when there is no colour manager, and TransformTo then returns before using it.
    m_model->SetSourceImage(QSharedPointer<QImage>::create(thumbnail),
                            TransformTo(document, cms ? cms->GetWorkingRGBIndex() : -1), document->GetDocumentSize());
}

// Runs when the thumbnail of the bound document changes: first the preset previews get the new
// picture, then the view is told through its own signal.
void KTImageStyleWidgetPrivate::OnCurrentDocumentPreviewChanged()
{
    UpdateSourceImage();
    if (m_window && m_window->GetView())
        emit m_window->GetView()->StyleChanged();
}

// Only the colour conversion is replaced and the source image stays. With no document bound,
// TransformTo ignores the index and gives the default transform.
void KTImageStyleWidgetPrivate::OnWorkingRGBIndexChanged(int index)
{
    m_model->SetColorTransform(TransformTo(Document(), index));
}

// Makes the list lay out its items again. Setting the size it already has would do nothing, so the
// size goes from 96 to 97 and back to 96. The layout concerns the whole list, so the changed index
// is not needed.
void KTImageStyleWidgetPrivate::OnPreviewChanged(const QModelIndex&)
{
    const QSize size = m_pStyles->iconSize();
    m_pStyles->setIconSize(size + QSize(1, 1));
    m_pStyles->setIconSize(size);
}

// Moves the panel from one document window to another: cuts the connections to the old one, then
// binds model, history, style proxy and document of the new one and marks its preset without
// applying it. A null widget or one that is not a document window ends in the branch without a
// document.
void KTImageStyleWidgetPrivate::OnDocumentActivated(QWidget* widget)
{
    auto* window = qobject_cast<VLDocumentWidget*>(widget);
    // Activating the bound window again changes nothing. The test for null matters: going from no
    // window to no window still runs through the reset below.
    if (window && window == m_window)
        return;
    // Kept because m_boundProxy is cleared before the effect list is checked. It is only compared
    // as an address and not followed, so it does no harm if the proxy is already gone.
    const QObject* leftProxy = m_boundProxy.data();
    if (m_window || m_boundModel || m_boundHistory || m_boundProxy || m_boundDocument) {
        m_pending = NothingPending;
        // Cuts every signal from these sources to this object, so a document in the background no
        // longer moves the selection or locks the panel. Entries can be null, for instance when
        // the view had no history.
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
    // The window left behind may have been locked, which disables the whole panel. The lock state
    // of the new document is looked at on its own at the end.
    q->setEnabled(true);

    VLDocumentView* view = window ? window->GetView() : nullptr;
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    // A document window whose view or model is missing is treated like no window at all, so
    // m_window is cleared again for Document and History to return null.
    if (!window || !model) {
        m_window = nullptr;
        SetDefaultSource();
        // Another window in front (the batch view) has no document: the
        // list lets go of the effects of the photo left behind it.
        if (leftProxy && m_pStyleDetails->model() == leftProxy)
            DetachEffectList();
        // The view does not delete a delegate it stops using, so that is done here. The new one is
        // set first, and deleteLater puts off the deletion until control is back in the event
        // loop, in case the old one is still being called.
        QAbstractItemDelegate* old = m_pStyleDetails->itemDelegate();
        m_pStyleDetails->setItemDelegate(new QStyledItemDelegate(m_pStyleDetails));
        if (old)
            old->deleteLater();
        SetEffectDragDrop(false);
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_pSaveStyle), static_cast<QAbstractButton*>(m_pSaveStyleAs),
                                        static_cast<QAbstractButton*>(m_pAddEffect), static_cast<QAbstractButton*>(m_pRemoveEffect)})
            button->setEnabled(false);
        // A preset that is selected stays selected; Normal is chosen only if the list would
        // otherwise have no selection.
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
    // Without a thumbnail the presets get an empty image, not the default picture or the previous
    // photo. Once the model reports a thumbnail, OnCurrentDocumentPreviewChanged supplies the real
    // source.
    if (model->GetRawDocumentThumbnail().isNull() || !document)
        m_model->SetSourceImage(QSharedPointer<QImage>::create(), KTRGBA32ColorProfileTransform(), QSize());
    else
        UpdateSourceImage();

    // Clearing the selection with the slot attached would be taken for a user's choice: it would
    // disable the buttons and detach the effect list. The count is raised and lowered in pairs,
    // not set as a flag, so that calls which do the same can be nested.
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

    // Marks the row that fits the document. SelectStyle is used and not SelectAndApplyStyle,
    // because the document already carries its effects, perhaps with unsaved edits that applying
    // the preset would replace.
    if (proxy) {
        const QString uid = proxy->GetStyleUID();
        KTStyleManager* manager = KTStyleManager::Instance();
        if (uid != NormalUID()) {
            KTStyle* stored = manager ? manager->GetStyle(uid) : nullptr;
            // The UID alone is not enough: if the stored preset has another name than the
            // document's style, no row is selected. The same holds for a UID that is set but not
            // registered. An empty UID without a stored style means a document that took no
            // preset, and selects Normal.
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
        // A document that was locked before the connections were made sends no further signal for
        // it, so the slot is called directly.
        if (document->GetLockState())
            OnDocumentLocked();
    }
}

// With m_window cleared, the helpers report no document and a later activation is not taken for
// the window already bound. The other bindings are reset by the next OnDocumentActivated.
void KTImageStyleWidgetPrivate::OnCurrentDocumentDestroyed()
{
    m_window = nullptr;
}

void KTImageStyleWidgetPrivate::OnDocumentLocked()
{
    // Disabling the panel and not its buttons keeps the state of each button: those that were off
    // before the lock are still off after the unlock.
    q->setEnabled(false);
}

void KTImageStyleWidgetPrivate::OnDocumentUnlocked()
{
    q->setEnabled(true);
}

// Follows a change of the document's style made outside the list, such as by undo, by marking the
// matching row. While m_proxySlotsDetached is raised, OnSaveStyleAs is setting the UID itself and
// selects the row on its own.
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
    // Sets both the selection and the current index, so that keyboard movement starts from the
    // same row. The selection slot runs as usual here; callers that want silence raise
    // m_selectionSlotDetached first.
    QItemSelectionModel* selection = m_pStyles->selectionModel();
    selection->select(index, QItemSelectionModel::SelectCurrent);
    selection->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
    if (scroll)
        m_pStyles->scrollTo(index, QAbstractItemView::EnsureVisible);
}

// Marks the first row with this UID without applying it, as the slot is detached meanwhile. If no
// row has it, the selection stays as it was and just the buttons are brought up to date.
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

// Selects the first row with this UID and then applies it, unlike SelectStyle. An unknown UID
// leaves selection and document alone.
void KTImageStyleWidgetPrivate::SelectAndApplyStyle(const QString& uid)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (index.data(kStyleUIDRole).toString() != uid)
            continue;
        QItemSelectionModel* selection = m_pStyles->selectionModel();
        // With a selection present, clearing it runs the slot, which stores the old row in
        // m_rememberedSelection and empties the effect area; the new row is then set silently, so
        // the slot asks nothing about it. Without a selection the new row goes through the slot
        // like a click, unless the caller has detached it.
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

// Used when the selected row is already the document's style or has just been restored. The list
// gets the effects of the document, not those of the row, so unsaved edits stay visible.
void KTImageStyleWidgetPrivate::EnableEditing()
{
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_pSaveStyle), static_cast<QAbstractButton*>(m_pSaveStyleAs),
                                    static_cast<QAbstractButton*>(m_pAddEffect), static_cast<QAbstractButton*>(m_pRemoveEffect),
                                    static_cast<QAbstractButton*>(m_pRemoveStyle)})
        button->setEnabled(true);
    SetEffectModel(DocumentProxy());
}

// Runs for selection changes that were not made silently. With one row and a document window it
// asks about unsaved changes, then applies the preset or puts the old selection back; without a
// window it just shows the preset's effects. With no row or several it empties the effect area.
void KTImageStyleWidgetPrivate::OnStyleSelectionChanged(const QItemSelection&, const QItemSelection& deselected)
{
    if (m_selectionSlotDetached)
        return;
    const QModelIndexList rows = SelectedPresets();
    if (rows.size() != 1) {
        // Kept for a choice made in two steps. If A is deselected by a click on empty space and B
        // is picked afterwards, the second change has no deselected row; when the question is then
        // cancelled, the way back to A is found here.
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
            // The document has this style already, so nothing is asked or applied. This also
            // covers picking the same row again after the selection was emptied, and keeps edits
            // made since.
            if (document->GetStyleUID() == preset->GetStyleUID()) {
                EnableEditing();
                return;
            }
            const QModelIndexList previous = deselected.indexes();
            // The question can lead to a save or let other events in, and rows may move or vanish
            // meanwhile. A persistent index follows its row or turns invalid, where a plain one
            // would go stale.
            const QPersistentModelIndex picked(row);
            if (previous.size() == 1) {
                const QPersistentModelIndex back(previous.first());
                // False means the user cancelled or a chosen save did not come about. The old row
                // is then restored with the slot detached, since restoring it would otherwise
                // raise the same question again.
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
                // The earlier, empty selection had switched the buttons off and detached the
                // effects, so both are brought back. The branch above does not need this, as its
                // selection went straight from one row to the other.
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
            // Normal is built in and is not overwritten: its changes can only be stored as a new
            // preset, so just "Save As" is offered.
            m_pSaveStyle->setEnabled(rowUID != NormalUID());
            VLApplication::SendStatisticsEvent(QStringLiteral("image_style_preset_change"), 93,
                                               std::map<QString, QString> {{QStringLiteral("name"), preset->GetStyleName()}});
        }
    } else if (preset) {
        // Without a document the list shows the effects of the preset itself, for viewing:
        // dragging and the editing and saving buttons are off.
        SetSettingsWidget(nullptr);
        SetEffectModel(preset);
        SetEffectDragDrop(false);
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_pAddEffect), static_cast<QAbstractButton*>(m_pRemoveEffect),
                                        static_cast<QAbstractButton*>(m_pSaveStyle), static_cast<QAbstractButton*>(m_pSaveStyleAs)})
            button->setEnabled(false);
    }
    m_pRemoveStyle->setEnabled(rowUID != NormalUID());
}

// Brings the buttons in line with the selection and the bound window, without touching the effect
// list. Unless exactly one row is selected, the five listed below go off. With one row, the two
// effect buttons are left as they are.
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
    // Creates a preset from a name and group. Unlike OnSaveStyleAs it copies no effects from the
    // document into it, and it works without a document too.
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
    // The new preset must be among the rows before it can be selected, so the shown group changes
    // only if it would hide it. With "All" shown nothing changes; with group A shown and the
    // preset made in B the panel goes to B; a preset without a group leads to "All".
    const QString current = CurrentGroupUID();
    if (current != kAllGroups && current != groupUID)
        SelectGroup(groupUID.isEmpty() ? kAllGroups : groupUID);
    SelectAndApplyStyle(style->GetUID());
    Event("image_style_preset_new", 97);
}

void KTImageStyleWidgetPrivate::OnRemoveStyle()
{
    // Sent for the click itself, before the answer is known; a second event then tells whether the
    // removal was cancelled or confirmed. Closing the box without choosing "Yes" counts as
    // cancelled.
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
    // Read after the question has been answered, because the selection may have changed while the
    // box was open. Unless exactly one row is selected, nothing is removed.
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
    // The target is the preset of the selected row, not the one whose UID the document carries. A
    // row without a stored style ends here.
    KTStyle* stored = manager->GetStyle(rows.first().data(kStyleUIDRole).toString());
    if (!stored)
        return;
    KTStyleProxy* document = DocumentProxy();
    if (document && RowProxy(rows.first())) {
        document->SaveToStyle(*stored);
        // Sent by hand once the effects are written, so that listeners see the finished style; the
        // saves made from the questions do the same.
        emit stored->StyleChanged();
        Event("image_style_preset_save", 98);
    }
    Event("image_style_preset_save", 98);
}

// Stores the document's effects as a new preset and makes that preset the document's style. The
// name is proposed from the current style, except for Normal or an empty UID, where the manager's
// template is used.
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
    // Setting the UID would otherwise run OnDocumentStyleUIDChanged, which selects a row by
    // itself, before the name is set and the selection below is made.
    ++m_proxySlotsDetached;
    document->SetStyleUID(style->GetUID());
    --m_proxySlotsDetached;
    // UID and name belong together: OnDocumentActivated selects a stored preset only when both
    // match, so with the old name left in place the document would later show no selected row.
    document->SetStyleName(name);
    // The effects have just been saved, so there is nothing to ask about. The count stays raised
    // across the call because SelectAndApplyStyle, finding no selection, does not detach the slot
    // itself.
    ++m_selectionSlotDetached;
    m_pStyles->selectionModel()->clearSelection();
    SelectAndApplyStyle(style->GetUID());
    --m_selectionSlotDetached;
    Event("image_style_preset_save_as_new", 99);
}
