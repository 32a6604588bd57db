// The style of a batch (KTBatchView, KTBatchViewPrivate): the preset buttons,
// the edited copy of the chosen style and its effects.

#include "KTBatchView.h"

#include "KTBatchView_p.h"

#include "KTAddEffectDialog.h"
#include "KTBatchPreview.h"
#include "KTStyleItemModel.h"

#include <KTBatchDocument.h>
#include <KTStyle.h>
#include <KTStyleManager.h>
#include <KTStyleProxy.h>
#include <VLDiagnostics.h>
#include <VLFlowLayout.h>
#include <VLRecentButton.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// --- style and effects ------------------------------------------------------

void KTBatchView::SyncStyle()
{
    if (!d->document || !d->document->GetStyle())
        return;
    // The document keeps its KTStyle object and only the content is replaced. Clearing first
    // removes effects that the edit proxy no longer has.
    KTStyle* style = d->document->GetStyle();
    style->Clear();
    d->editProxy->SaveToStyle(*style);
}

// The opposite direction of SyncStyle: the document's style replaces what the edit proxy holds.
// Afterwards the two agree, so the modified flag is dropped.
void KTBatchView::UpdateStyle()
{
    if (!d->document || !d->document->GetStyle())
        return;
    // Loading is no edit of the user's.
    d->LoadIntoEditProxy(d->document->GetStyle());
    d->currentStyleModified = false;
}

// Runs when the edit proxy changes outside LoadIntoEditProxy. The first edit after a load moves
// the check to "Current Style", because the effects no longer match the chosen preset. Later edits
// find the flag set and just mark the batch modified.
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

// UID under which row 0 of the style model is updated when the user's own effects change.
const char* const kCurrentStyleUid = "Current style";
// Item role that yields a row's style UID; Qt leaves roles from 256 upwards to applications.
const int kStyleUidRole = 258;

} // namespace

// Fills the model and the buttons in one fixed order: row 0 is the current style, row 1 is Normal,
// presets start at row 2. Other methods rely on these numbers, and on styleButtons having the
// button of row i at position i. When there is no manager or no style yet, styleGroup stays null,
// and OnNewStyleRegistered uses that to try again.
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
    // The cast is unchecked, so imageStyle must already have a QVBoxLayout with at least one item
    // above the scroll area.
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
        // The row has to be appended before its button is made, since the button stores its index.
        // With one preset in, rowCount() is 3 and the index is row 2.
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
    // The group holds the inner tool button, not the VLRecentButton around it, so removal must
    // name the tool button too.
    styleGroup->addButton(button->GetToolButton());
    styleButtons.append(button);
    styleLayout->addWidget(button);
    // The index is read from the button at click time, because OnStyleUnregistered renumbers the
    // buttons. A click on the button already checked is ignored, so it does not reload the style
    // over the effects shown.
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
    // The handlers below keep the UID and not the row, since rows move up when an earlier preset
    // is removed.
    const QString uid = index.data(kStyleUidRole).toString();
    KTStyle* style = manager && index.row() > 1 ? manager->GetStyle(uid) : nullptr;
    if (!style)
        return;
    // The button is the context object of both connections, so they end when the button is
    // deleted.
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

// Linear search by UID; an unknown UID gives an invalid index, which callers have to test.
QModelIndex KTBatchViewPrivate::FindStyleRow(const QString& uid) const
{
    for (int row = 0; row < styleModel->rowCount(); ++row) {
        const QModelIndex index = styleModel->index(row, 0);
        if (index.data(kStyleUidRole).toString() == uid)
            return index;
    }
    return QModelIndex();
}

// Keeps the visible check and checkedStyleButton in step. The click and StyleChanged handlers
// compare against that pointer, so a check set elsewhere would mislead them.
void KTBatchViewPrivate::CheckStyleButton(VLRecentButton* button)
{
    button->setChecked(true);
    checkedStyleButton = button;
}

// Replaces the effects in the edit proxy without this looking like a user's edit.
// OnCurrentStyleChanged is disconnected during the load; connecting again without that would also
// add a second connection, and each edit would be handled twice. The preview is detached as well
// and is refreshed once at the end.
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
        // This must come before LoadIntoEditProxy below, which overwrites the only copy of the
        // edits.
        currentStyle->Clear();
        editProxy->SaveToStyle(*currentStyle);
        styleModel->AssignStyle(currentStyle, QLatin1String(kCurrentStyleUid));
        currentStyleModified = false;
    }
    // Row 0 takes the stored current style, row 1 keeps this local Normal style, and row 4, for
    // example, asks the manager for the UID found in that row.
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
        // Building walks all registered styles, including this one, so appending it afterwards
        // would show it twice.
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
    // Rows 0 and 1 are fixed entries and cannot be unregistered. The upper bound protects the at()
    // call below.
    if (!row.isValid() || row.row() < 2 || row.row() >= d->styleButtons.size())
        return;
    VLRecentButton* button = d->styleButtons.at(row.row());
    // Only the check moves to "Current Style"; the effects of the vanished preset stay in the edit
    // proxy.
    if (button == d->checkedStyleButton)
        d->CheckStyleButton(d->styleButtons.first());
    // The model row and the list entry are removed in the same call to keep rows and buttons
    // parallel. The button is hidden at once because deleteLater() waits for the event loop.
    d->styleModel->removeRow(row.row());
    d->styleGroup->removeButton(button->GetToolButton());
    d->styleLayout->removeWidget(button);
    d->styleButtons.removeOne(button);
    button->hide();
    button->deleteLater();
    // Rows behind the removed one moved up: after row 2 goes, the button of row 3 must point at
    // row 2.
    for (int i = 0; i < d->styleButtons.size(); ++i)
        d->styleButtons.at(i)->SetIndex(d->styleModel->index(i, 0));
}

void KTBatchView::OnPreviewHasLoaded(const QImage& image)
{
    d->previewImage.SetImage(image);
    d->editProxy->AttachedImageChanged(image.rect());
    // A temporary style carries the unsaved edits to row 0, so its thumbnail shows them while
    // currentStyle stays as it was.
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
    // The size passed on is that of the scaled copy, not the 114 by 90 box: an input of 2000 by
    // 1000 gives 114 by 57.
    d->styleModel->SetSourceImage(picture, KTRGBA32ColorProfileTransform(), picture->size());
    d->styleModel->UpdatePreviews();
}

void KTBatchView::UpdateCurrentStyleButton(QSharedPointer<QImage> image)
{
    // Takes the picture only while "Current Style" is checked; UpdateDefaultCurrentStyleButton
    // sets it whichever button is checked.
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
        // The index is taken after AddEffect, so the last row is the new effect and can be
        // selected and scrolled into view.
        const QModelIndex last = d->editProxy->index(d->editProxy->rowCount() - 1, 0);
        d->effects->selectionModel()->select(last, QItemSelectionModel::ClearAndSelect);
        d->effects->scrollTo(last);
    }
    UpdateStyleListHeight();
}

void KTBatchView::OnRemoveEffect()
{
    // Exactly one selected row is required; with none or several, nothing is removed.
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
    // Cleared before a new attachment is made, so at most the one selected effect stays attached.
    d->editProxy->ClearAttachments();
    if (rows.size() != 1) {
        d->ShowEffectWidget(nullptr);
        return;
    }
    const QModelIndex row = rows.first();
    d->editProxy->AddAttachment(row);
    // Settings widgets are created on first selection: a missing one is built and then fetched
    // again. If that fails, null is passed on and the panel stays empty.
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
        // Without a parent the widget is not deleted along with effectDetails, which would take it
        // from the proxy that owns it.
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

// An empty effect list collapses to height 0; with rows it may take between 30 and 105 pixels.
void KTBatchView::UpdateStyleListHeight()
{
    const bool rows = d->editProxy->rowCount() > 0;
    d->effects->setMaximumHeight(rows ? 105 : 0);
    d->effects->setMinimumHeight(rows ? 30 : 0);
}
