// The effect area of the image style panel (KTImageStyleWidgetPrivate): the
// effects of the selected preset, their settings, and the undo records of
// the document style's edits.

#include "KTImageStyleWidget_p.h"

#include "KTAddEffectDialog.h"
#include "KTImageStyleWidget.h"
#include "KTImageStyleWidgetSupport_p.h"
#include "KTStyleItemModel.h"
#include "VLDocumentWidget.h"

#include <KTDocumentInterface.h>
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
#include <KTStyleManager.h>
#include <KTStyleProxy.h>
#include <KestUndoStack.h>
#include <VLApplication.h>
#include <VLUID.h>

#include <QGridLayout>
#include <QListView>
#include <QToolButton>

#include <map>

// ---------------------------------------------------------------------------
// The effect area

void KTImageStyleWidgetPrivate::SetEffectDragDrop(bool on)
{
    m_pStyleDetails->setDragEnabled(on);
    m_pStyleDetails->setAcceptDrops(on);
    m_pStyleDetails->setDropIndicatorShown(on);
    // InternalMove keeps a drag inside this list and makes it a move, so dragging an effect
    // reorders it and never copies it.
    m_pStyleDetails->setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
}

// Shows the proxy's effects and selects the first one. If that proxy is already shown, the
// selection model and its connection stay, and only the selection goes back to row 0.
void KTImageStyleWidgetPrivate::SetEffectModel(KTStyleProxy* proxy)
{
    if (m_pStyleDetails->model() != proxy) {
        SetSettingsWidget(nullptr);
        // QAbstractItemView::setModel makes a new selection model but does not delete the old one,
        // so that is done here. deleteLater keeps the object valid in case one of its own signals
        // is still being handled.
        if (QItemSelectionModel* old = m_pStyleDetails->selectionModel()) {
            disconnect(old, nullptr, this, nullptr);
            old->deleteLater();
        }
        m_pStyleDetails->setModel(proxy);
        // The connection belongs to the selection model, not to the view, so it has to be made
        // again after each change of model.
        if (QItemSelectionModel* selection = m_pStyleDetails->selectionModel())
            connect(selection, &QItemSelectionModel::selectionChanged, this,
                    &KTImageStyleWidgetPrivate::OnEffectSelectionChanged);
    }
    if (proxy && proxy->rowCount() > 0 && m_pStyleDetails->selectionModel()) {
        const QModelIndex first = proxy->index(0, 0);
        // A change of selection here runs OnEffectSelectionChanged, which starts the effect's
        // session and shows its settings. setCurrentIndex then puts the keyboard position on the
        // same row.
        m_pStyleDetails->selectionModel()->select(first, QItemSelectionModel::SelectCurrent);
        m_pStyleDetails->selectionModel()->setCurrentIndex(first, QItemSelectionModel::SelectCurrent);
    }
}

// Empties the effect list, for a document whose style does not belong to the group on show.
void KTImageStyleWidgetPrivate::DetachEffectList()
{
    SetSettingsWidget(nullptr);
    if (QItemSelectionModel* old = m_pStyleDetails->selectionModel()) {
        disconnect(old, nullptr, this, nullptr);
        old->deleteLater();
    }
    m_pStyleDetails->setModel(nullptr);
    // Even with a null model Qt gives the view a selection model, over an internal empty model, so
    // there is normally one to connect.
    if (QItemSelectionModel* selection = m_pStyleDetails->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                &KTImageStyleWidgetPrivate::OnEffectSelectionChanged);
}

// Swaps the widget in the grid's only used cell, and null just empties the cell. The outgoing
// widget is unparented and not deleted, so its session can hand it out again when the effect is
// next selected.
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
            // Hidden before it loses its parent, because a widget without a parent is a window of
            // its own.
            old->hide();
            old->setParent(nullptr);
            // Settings widgets belong to the style proxy's sessions.
            disconnect(old, nullptr, this, nullptr);
        }
    }
    if (!widget) {
        // Drops the minimum size left by the previous widget, which would otherwise keep the empty
        // area as large as before.
        m_pEffectDetails->setMinimumSize(0, 0);
        return;
    }
    layout->addWidget(widget, 0, 0);
    // Needed for a widget that was shown earlier: it was hidden explicitly when taken out, and Qt
    // does not show such a child along with its parent.
    widget->setVisible(true);
    // The signal is looked up by name because widgets may come without it, and connecting to a
    // missing signal would fail with a runtime warning. It leads to OnStyleEffectAboutToChange,
    // which records the undo state.
    if (widget->metaObject()->indexOfSignal("AboutUserParamsChanged()") >= 0)
        connect(widget, SIGNAL(AboutUserParamsChanged()), this, SLOT(OnStyleEffectAboutToChange()));
    // Lays the widget out now, so that the minimum size read next already includes it.
    layout->activate();
    m_pEffectDetails->setMinimumSize(layout->minimumSize());
}

// Works from the whole present selection and ignores the two differences Qt passes in, so the
// result does not depend on what was selected before.
void KTImageStyleWidgetPrivate::OnEffectSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    QItemSelectionModel* selection = m_pStyleDetails->selectionModel();
    const QModelIndexList rows = selection ? selection->selectedIndexes() : QModelIndexList();
    auto* proxy = qobject_cast<KTStyleProxy*>(m_pStyleDetails->model());
    // Earlier attachments go first, so that at most the one selected row is attached afterwards.
    if (proxy)
        proxy->ClearAttachments();
    if (rows.size() == 1 && proxy) {
        const QModelIndex row = rows.first();
        proxy->AddAttachment(row);
        // The session and its widget are made on demand; when the row is selected again, whatever
        // the proxy still holds is reused.
        if (!proxy->IsSesstionStarted(row))
            proxy->StartSession(row);
        QWidget* widget = proxy->GetSessionWidget(row);
        if (!widget && proxy->CreateSessionWidget(row))
            widget = proxy->GetSessionWidget(row);
        SetSettingsWidget(widget);
        // Without a window the settings can be looked at but not changed, and the Add and Remove
        // buttons keep the state they had.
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
    // With none or several effects selected, adding still makes sense because it appends, while
    // removing needs exactly one row.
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
        // rowCount() is one past the last row, so the effect goes to the end: with rows 0 to 2
        // present, it becomes row 3.
        data->SetRow(proxy->rowCount());
        auto* command = new KTStyleEffectInsertCommand(document);
        command->SetCommandData(data);
        command->setText(PanelText("Add effect"));
        // This branch does not touch the proxy itself; inserting the row is left to the command,
        // and the selection below looks for it at the end of the list.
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

// Removes the one selected effect, through an undo command if there is a history and directly
// otherwise. With none or several selected it does nothing.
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
        // Data, UID, enabled flag and row are read while the effect still exists, since undo needs
        // them to put it back in its place.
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

// Records a reordering for undo. It moves no rows itself and only notes the effect with its source
// and destination rows.
void KTImageStyleWidgetPrivate::OnIndexMoved(int source, int destination, const QString& effectUID,
                                             const QByteArray& effectData, bool isEnabled)
{
    // The counter is above zero while the panel itself loads a style into the proxy; what the
    // proxy reports then is no edit by the user and must stay out of the history.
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

// Takes a snapshot of the document style's effects for undo, before the settings widget's change
// goes in.
void KTImageStyleWidgetPrivate::OnStyleEffectAboutToChange()
{
    KTDocumentInterface* document = Document();
    KTStyleProxy* proxy = DocumentProxy();
    KestUndoStack* history = History();
    // ParamsPending means the snapshot of the current run of edits exists already. A slider may
    // signal many times during one drag, and only the first signal records anything.
    if (!document || !proxy || !history || m_pending == ParamsPending)
        return;
    auto* data = new KTStyleChangeModelParamsCommandData;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        const QModelIndex index = proxy->index(row, 0);
        // An entry carries neither UID nor row, so the order of the calls is its only link to an
        // effect.
        data->AddUndoEffect(proxy->GetSessionData(index), proxy->IsEnabled(index));
    }
    auto* command = new KTStyleChangeModelParamsCommand(document);
    command->SetCommandData(data);
    command->setText(PanelText("Change style data"));
    history->pushDelayed(command);
    // Set after the push: if pushing moves the undo index, OnUndoIndexChanged would clear a value
    // set earlier.
    m_pending = ParamsPending;
}

// Once the history has moved, the pending snapshot is used up, so the next edit has to record a
// new one.
void KTImageStyleWidgetPrivate::OnUndoIndexChanged(int)
{
    m_pending = NothingPending;
}

// Must run before the document style is overwritten, as it saves the old name, UID and effects.
// While StylePending is set nothing more is recorded: picking presets A, B and C in a row, with
// the undo index unmoved, leaves one step back to the style before A.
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
        // The effect's UID is kept here, unlike in a parameter snapshot, because another preset
        // can bring a different set of effects.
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
    // A counter instead of a flag lets such sections nest. Each increment needs its decrement, so
    // no return may come in between, or moves would no longer be recorded.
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
    // The statistics event goes out only along with a new undo record, so running through several
    // presets counts once.
    if (m_pending != StylePending && History()) {
        RecordStyleChange(documentStyle);
        VLApplication::SendStatisticsEvent(QStringLiteral("image_style_preset_change"), 93,
                                           std::map<QString, QString> {{QStringLiteral("name"), presetStyle->GetStyleName()}});
    }
    LoadIntoDocument(documentStyle, presetStyle);
}

// Brings the document in line with the preset list: one selected row loads that preset, none or
// several turn the document into the Normal style, which has no effects.
void KTImageStyleWidgetPrivate::ApplySelectedPreset()
{
    if (!m_window) {
        UpdateButtons();
        return;
    }
    KTStyleProxy* document = DocumentProxy();
    const QModelIndexList rows = SelectedPresets();
    KTStyleProxy* preset = rows.size() == 1 ? RowProxy(rows.first()) : nullptr;
    // A single selected row that has no proxy changes nothing, so a failed lookup does not empty
    // the document. With 0 or 2 rows selected preset is null too, but the Normal branch is meant
    // to run.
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
        // SetEffectModel clears the settings only when the model changes, so they are cleared here
        // for a document proxy that is already on show.
        SetSettingsWidget(nullptr);
        m_pAddEffect->setEnabled(true);
        m_pRemoveEffect->setEnabled(false);
        SetEffectModel(document);
        SetEffectDragDrop(true);
    }
    UpdateButtons();
}
