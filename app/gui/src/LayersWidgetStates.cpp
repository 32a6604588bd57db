// The layers panel's selection states, the opacity and blend mode edits and
// the delete key.

#include "LayersWidget.h"

#include "KTChannelsListView.h"
#include "KTLayersListView.h"
#include "PathListView.h"
#include "VLDocumentView.h"
#include "VLGUI.h"

#include <KTWidget.h>
#include <ChangeBlendCommand.h>
#include <ChangeBlendModeCommandData.h>
#include <ChangeOpacityCommand.h>
#include <ChangeOpacityCommandData.h>
#include <KTCommonComboBox.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KTPathsListModel.h>
#include <KestCommandDataType.h>
#include <KestUndoStack.h>
#include <VLAdjustment.h>
#include <VLAdjustmentWidget.h>
#include <VLSpinBoxWithSlider.h>

#include <QLabel>
#include <QAction>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>

namespace {

using Kind = KTDocumentInterface::LayerKind;

} // namespace

// Connects or disconnects the panel's edit controls as a group, so that code filling them in is
// not taken for a user's edit. The flag makes repeated calls harmless: Qt would otherwise add a
// second connection, and each edit would run its slot twice.
void LayersWidget::ConnectLayerWidgetParamethers(bool connectThem)
{
    if (connectThem == m_propertiesConnected)
        return;
    m_propertiesConnected = connectThem;
    if (connectThem) {
        connect(m_pOpacitySpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &LayersWidget::opacityChanged);
        connect(m_pBlendCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &LayersWidget::layerBlendingModeChanged);
        connect(m_pLockAll, &QToolButton::toggled, this, &LayersWidget::LockAll);
        connect(m_pLockImage, &QToolButton::toggled, this, &LayersWidget::LockImagePixels);
        connect(m_pLockTransparent, &QToolButton::toggled, this, &LayersWidget::LockTransparent);
        connect(m_pLockPosition, &QToolButton::toggled, this, &LayersWidget::LockPosition);
    } else {
        disconnect(m_pOpacitySpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &LayersWidget::opacityChanged);
        disconnect(m_pBlendCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                   &LayersWidget::layerBlendingModeChanged);
        disconnect(m_pLockAll, &QToolButton::toggled, this, &LayersWidget::LockAll);
        disconnect(m_pLockImage, &QToolButton::toggled, this, &LayersWidget::LockImagePixels);
        disconnect(m_pLockTransparent, &QToolButton::toggled, this, &LayersWidget::LockTransparent);
        disconnect(m_pLockPosition, &QToolButton::toggled, this, &LayersWidget::LockPosition);
    }
}

// Puts the layer controls in the state shared by no selection and several. Callers disconnect the
// controls first, because the blend combo is reset here without a signal blocker and the change
// would otherwise reach layerBlendingModeChanged.
void LayersWidget::DisableMultiControls()
{
    // Only one adjustment layer has settings to edit.
    if (QAction* edit = m_pLayersListView->RowAction(KTLayersListView::tr("Edit adjustment")))
        edit->setEnabled(false);
    // Only a default: OnSelected2Above decides on this button again after the call.
    m_pDeleteLayer->setEnabled(false);
    m_pCreateMask->setEnabled(false);
    m_pLoadMaskAsSelection->setEnabled(false);
    m_pOpacitySpin->setEnabled(false);
    updateCurrentOpacity(1.0);
    m_pBlendCombo->setCurrentIndex(0);
    for (QWidget* control : std::initializer_list<QWidget*>{m_pBlendCombo, m_pLockAll, m_pLockImage, m_pLockPosition,
                                                            m_pLockTransparent, m_pStrokeWithBrush, m_pFillWithForeground})
        control->setEnabled(false);
    // These two path actions follow the same condition as the stroke and fill buttons. The size
    // check allows for a list that is shorter.
    for (int position : {3, 4}) {
        if (position < m_pathElementActions.size())
            m_pathElementActions.at(position)->setEnabled(false);
    }
}

void LayersWidget::HideAdjustmentPanelForLater()
{
    // A panel that is already hidden leaves the flag alone, so a panel the user did not have open
    // is not marked for reopening.
    if (!m_pAdjustmentPanel->isVisible())
        return;
    m_pAdjustmentPanel->hide();
    ReleaseAdjustmentWidget();
    // OnSelectedOne reads this flag and brings the panel back when an adjustment layer is
    // selected.
    m_bReopenAdjustmentPanel = true;
}

void LayersWidget::OnSelectedZero()
{
    ConnectLayerWidgetParamethers(false);
    m_pDeleteLayer->setToolTip(tr("Remove Layer"));
    DisableMultiControls();
    HideAdjustmentPanelForLater();
    emit LayerFocusChanged(true);
}

// Deleting several layers is allowed only if no lock stands in the way and something worth keeping
// is left. The method collects the numbers a deletion would remove, then searches the rest of the
// document for a survivor.
void LayersWidget::OnSelected2Above()
{
    ConnectLayerWidgetParamethers(false);
    m_pDeleteLayer->setToolTip(tr("Delete Layers"));
    DisableMultiControls();
    HideAdjustmentPanelForLater();
    KTDocumentInterface* document = Document();
    if (document) {
        // The layers a deletion would remove: a group gives its members.
        QSet<uint> removed;
        bool allLocked = false;
        for (const QModelIndex& index : SelectedLayers()) {
            const uint layer = uint(index.row() + 1);
            if (document->GetLayerType(layer) == Kind::GroupLayer) {
                // A group's members are numbered directly after it: a group at 2 with 3 members
                // adds 3, 4 and 5. The group's own number is not added, so the search below judges
                // it by its members.
                const uint members = document->GetGroupLayerCount(layer);
                if (members == 0)
                    continue;
                for (uint member = layer + 1; member <= layer + members; ++member)
                    removed.insert(member);
            } else {
                removed.insert(layer);
            }
            // One layer with the lock-all bit settles the matter: the loop ends, and the search
            // for a survivor is skipped as well.
            if (document->GetLayerLocks(layer) & LockAllBit) {
                allLocked = true;
                break;
            }
        }
        bool remains = false;
        const uint count = document->GetLayerCount();
        // Numbers run from 1 up to, but not including, the layer count. The loop stops at the
        // first survivor.
        for (uint layer = 1; !allLocked && !remains && layer < count; ++layer) {
            if (removed.contains(layer))
                continue;
            const int kind = document->GetLayerType(layer);
            // Adjustment layers do not count as survivors by themselves, so a document cannot be
            // reduced to those alone from here.
            if (kind == Kind::RasterLayer || kind == Kind::TextLayer) {
                remains = true;
            } else if (kind == Kind::GroupLayer) {
                // A group counts if at least one member stays. With members 3 to 5 all removed it
                // does not; with 5 left over it does.
                const uint members = document->GetGroupLayerCount(layer);
                for (uint member = layer + 1; member <= layer + members; ++member) {
                    if (!removed.contains(member)) {
                        remains = true;
                        break;
                    }
                }
            }
        }
        m_pDeleteLayer->setEnabled(!allLocked && remains);
    }
    emit LayerFocusChanged(true);
}

// Finds the settings widget of the row's adjustment session, creating it if the session has none
// yet. The result is null for a row without an adjustment, for a missing session, and for a widget
// of another class.
VLAdjustmentWidget* LayersWidget::AdjustmentWidgetOf(int row) const
{
    KTDocumentInterface* document = Document();
    VLAdjustment* adjustment = nullptr;
    QString session;
    // The order of the tests matters: the row is checked before it is turned into an unsigned
    // number, and the pointer the document fills in is tested before it is used.
    if (!document || row < 0 || !document->GetAdjustment(uint(row + 1), adjustment) || !adjustment
        || !document->GetAdjustmentID(uint(row + 1), session))
        return nullptr;
    QWidget* widget = adjustment->GetSessionWidget(session);
    if (!widget)
        widget = adjustment->CreateWidget(session);
    return qobject_cast<VLAdjustmentWidget*>(widget);
}

// Fills the panel from the single selected layer. The controls are disconnected first, then
// enabled, set and narrowed down by locks and layer kind, and connected again only when they show
// the layer's values; connected earlier, the filling itself would be recorded as edits.
void LayersWidget::OnSelectedOne()
{
    ConnectLayerWidgetParamethers(false);
    // Everything is enabled up front and later steps only take away, so this loop has to stay
    // ahead of the lock checks and of LayerCurrentIndexChanged.
    for (QWidget* control : std::initializer_list<QWidget*>{m_pOpacitySpin, m_pBlendCombo, m_pLockAll, m_pLockImage,
                                                            m_pLockPosition, m_pLockTransparent})
        control->setEnabled(true);
    KTDocumentModel* model = Model();
    KTDocumentInterface* document = Document();
    const QModelIndexList selected = SelectedLayers();
    if (!model || !document || selected.isEmpty()) {
        return;
    }
    const QModelIndex index = selected.first();
    const int row = index.row();
    const uint layer = uint(row + 1);
    const unsigned locks = model->GetLockFlags(row);
    const bool allLocked = locks & LockAllBit;
    updateCurrentOpacity(model->GetOpacity(row));
    updateCurrentBlendingMode(int(model->GetBlendingMode(row)));
    // The blockers last until the method returns. Those nested in LayerCurrentIndexChanged restore
    // the blocked state they found, so they do not end these early.
    const QSignalBlocker b1(m_pLockTransparent), b2(m_pLockImage), b3(m_pLockPosition), b4(m_pLockAll);
    m_pLockTransparent->setChecked(locks & LockTransparentBit);
    m_pLockImage->setChecked(locks & LockImageBit);
    m_pLockPosition->setChecked(locks & LockPositionBit);
    m_pLockAll->setChecked(allLocked);
    // The lock-all button itself stays enabled, as it is the way out of this state.
    if (allLocked) {
        for (QToolButton* button : {m_pLockTransparent, m_pLockImage, m_pLockPosition})
            button->setEnabled(false);
    }
    // Locked image pixels lock the transparent ones too, as the lock-all
    // button's release leaves them.
    if (locks & LockImageBit)
        m_pLockTransparent->setEnabled(false);

    const int kind = document->GetLayerType(layer);
    bool removable = false;
    if (kind == Kind::AdjustmentLayer) {
        removable = !allLocked;
    } else if (kind == Kind::GroupLayer) {
        // Counts the members that are neither adjustments nor groups, the same rule
        // NotAdjustmentCount applies to the whole document.
        int inside = 0;
        const uint members = document->GetGroupLayerCount(layer);
        for (uint member = layer + 1; member <= layer + members; ++member) {
            const int memberKind = document->GetLayerType(member);
            if (memberKind != Kind::AdjustmentLayer && memberKind != Kind::GroupLayer)
                ++inside;
        }
        // A group may go unless it holds all such layers. With 3 in the document, a group with 2
        // of them is removable and one with all 3 is not.
        removable = inside != NotAdjustmentCount();
    } else {
        // The last layer that is neither an adjustment nor a group has to stay, so more than one
        // is needed.
        removable = NotAdjustmentCount() > 1 && !allLocked;
    }
    m_pDeleteLayer->setEnabled(removable);
    m_pDeleteLayer->setToolTip(tr("Remove Layer"));
    const bool hasMask = document->HasLayerMask(layer);
    m_pCreateMask->setEnabled(!allLocked && !hasMask);
    m_pLoadMaskAsSelection->setEnabled(hasMask);
    if (kind == Kind::AdjustmentLayer) {
        m_pLockTransparent->setEnabled(false);
        m_pLockImage->setEnabled(false);
    }
    // Also repeats the blend mode set above, because only this call adds the pass-through entry a
    // group may need to show its mode.
    LayerCurrentIndexChanged(index);
    ConnectLayerWidgetParamethers(true);

    // Fill and stroke need one path and a layer (or mask) that may change.
    QItemSelectionModel* paths = m_pPathList->selectionModel();
    bool pathTarget = paths && paths->selectedRows().size() == 1 && !document->GetLockState();
    // With the mask selected, only the lock-all bit forbids painting. On the layer itself the
    // image lock forbids it too, and the layer must be a raster one.
    if (pathTarget) {
        if (model->GetMaskSelected(row))
            pathTarget = !allLocked;
        else
            pathTarget = kind == Kind::RasterLayer && !(locks & (LockImageBit | LockAllBit));
    }
    m_pStrokeWithBrush->setEnabled(pathTarget);
    m_pFillWithForeground->setEnabled(pathTarget);
    for (int position : {3, 4}) {
        if (position < m_pathElementActions.size())
            m_pathElementActions.at(position)->setEnabled(pathTarget);
    }

    QAction* edit = m_pLayersListView->RowAction(KTLayersListView::tr("Edit adjustment"));
    // The panel was hidden because the selection was empty or had several layers. It returns only
    // for an adjustment layer; for other kinds it stays hidden.
    if (m_bReopenAdjustmentPanel) {
        if (kind == Kind::AdjustmentLayer) {
            VLAdjustment* adjustment = nullptr;
            QString session;
            if (document->GetAdjustment(layer, adjustment) && adjustment && document->GetAdjustmentID(layer, session)) {
                SetAdjustmentWidget(AdjustmentWidgetOf(row));
                // Without a widget the panel would open empty, so it is hidden instead.
                if (m_pAdjustmentWidget) {
                    m_pAdjustmentPanel->show();
                    CenterAdjustmentPanel();
                } else {
                    m_pAdjustmentPanel->hide();
                }
            }
        } else {
            m_pAdjustmentPanel->hide();
        }
    } else if (kind == Kind::AdjustmentLayer) {
        VLAdjustment* adjustment = nullptr;
        QString session;
        if (document->GetAdjustment(layer, adjustment) && adjustment && document->GetAdjustmentID(layer, session)) {
            SetAdjustmentWidget(AdjustmentWidgetOf(row));
            if (edit)
                edit->setEnabled(m_pAdjustmentWidget != nullptr);
        }
    } else if (edit) {
        edit->setEnabled(false);
    }
}

// Shows the blend mode, opacity and locks of the given row. It uses its own blockers, so it does
// not depend on the controls being disconnected.
void LayersWidget::LayerCurrentIndexChanged(const QModelIndex& index)
{
    if (!index.isValid()) {
        updateCurrentOpacity(1.0);
        const QSignalBlocker blocker(m_pBlendCombo);
        m_pBlendCombo->setCurrentIndex(0);
    }
    KTDocumentModel* model = Model();
    KTDocumentInterface* document = Document();
    if (!m_pDocumentView || !index.isValid() || !model || !document)
        return;
    const int row = index.row();
    const int passThrough = m_pBlendCombo->findData(int(VLGUI::BM_PASSTHGROUGH));
    {
        // Inserting at the front or removing an entry can shift the combo's current index, and
        // that signal would look like a choice of blend mode.
        const QSignalBlocker blocker(m_pBlendCombo);
        // Only groups offer pass-through. The entry is added or removed before the mode is set, as
        // a mode missing from the combo cannot be shown.
        if (document->IsGroup(uint(row + 1))) {
            if (passThrough < 0)
                m_pBlendCombo->insertItem(0, QIcon(), VLGUI::GetTranslatedPassThroughMode(), int(VLGUI::BM_PASSTHGROUGH));
        } else if (passThrough >= 0) {
            m_pBlendCombo->removeItem(passThrough);
        }
    }
    updateCurrentBlendingMode(int(model->GetBlendingMode(row)));
    updateCurrentOpacity(model->GetOpacity(row));
    const unsigned locks = model->GetLockFlags(row);
    const struct
    {
        unsigned bit;
        QToolButton* button;
    } bits[] = {{LockTransparentBit, m_pLockTransparent}, {LockImageBit, m_pLockImage}, {LockPositionBit, m_pLockPosition}};
    for (const auto& bit : bits) {
        // Bits are only switched on here. Clearing the buttons is left to OnSelectedOne, which
        // sets both states before calling this.
        if (locks & bit.bit) {
            const QSignalBlocker blocker(bit.button);
            bit.button->setChecked(true);
        }
    }
    if (locks & LockAllBit) {
        {
            const QSignalBlocker blocker(m_pLockAll);
            m_pLockAll->setChecked(true);
        }
        for (QWidget* control : std::initializer_list<QWidget*>{m_pLockImage, m_pLockPosition, m_pLockTransparent,
                                                                m_pOpacitySpin, m_pBlendCombo})
            control->setEnabled(false);
        // An all-locked layer shows the full opacity and the first mode.
        updateCurrentOpacity(1.0);
        // Display only: with the signal blocked, the layer keeps its own mode.
        const QSignalBlocker blocker(m_pBlendCombo);
        m_pBlendCombo->setCurrentIndex(0);
    }
}

// Resets the panel without asking the document for anything, so it also works when there is none.
void LayersWidget::SetToInitState()
{
    ConnectLayerWidgetParamethers(false);
    m_pBlendingState->hide();
    m_pOpacitySpin->setEnabled(false);
    updateCurrentOpacity(1.0);
    {
        const QSignalBlocker blocker(m_pBlendCombo);
        m_pBlendCombo->setCurrentIndex(0);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{m_pBlendCombo, m_pLockAll, m_pLockImage, m_pLockPosition,
                                                            m_pLockTransparent, m_pStrokeWithBrush, m_pFillWithForeground})
        control->setEnabled(false);
    for (int position : {3, 4}) {
        if (position < m_pathElementActions.size())
            m_pathElementActions.at(position)->setEnabled(false);
    }
    HideAdjustmentPanelForLater();
}

// Counts the layers that are neither adjustments nor groups. OnSelectedOne uses it to keep the
// last of them from being deleted.
int LayersWidget::NotAdjustmentCount() const
{
    KTDocumentInterface* document = Document();
    if (!m_pDocumentView || !Model() || !document)
        return 0;
    int count = 0;
    // Layer 0 is no row of the list, so with a layer count of 4 the loop visits 1, 2 and 3.
    for (uint layer = 1; layer < document->GetLayerCount(); ++layer) {
        const int kind = document->GetLayerType(layer);
        if (kind != Kind::AdjustmentLayer && kind != Kind::GroupLayer)
            ++count;
    }
    return count;
}

// Rebuilds the panel's state from the present selection, for changes that alter what is allowed
// without altering the selection, such as choosing the mask or unlocking the document.
void LayersWidget::RerunSelectionState()
{
    if (!m_pLayersListView->selectionModel())
        return;
    const int count = SelectedLayers().size();
    if (count == 0)
        OnSelectedZero();
    else if (count == 1)
        OnSelectedOne();
    else
        OnSelected2Above();
}

// The argument is ignored: both calls read the mask state from the model again.
void LayersWidget::OnMaskSelected(bool)
{
    RerunSelectionState();
    TellMaskEditTarget();
}

// The mask is the target only with exactly one layer selected; with several, a selected mask does
// not count.
bool LayersWidget::IsMaskEditTarget() const
{
    QItemSelectionModel* selection = m_pDocumentView ? m_pDocumentView->GetLayerSelection() : nullptr;
    KTDocumentModel* model = m_pDocumentView ? m_pDocumentView->GetModel() : nullptr;
    if (!selection || !model)
        return false;
    const QModelIndexList rows = selection->selectedRows();
    return rows.size() == 1 && model->GetMaskSelected(rows.first().row());
}

void LayersWidget::TellMaskEditTarget()
{
    const bool mask = IsMaskEditTarget();
    // Listeners hear of changes only. The new state is stored before the signal, so a slot that
    // leads back here finds nothing left to report.
    if (mask == m_maskEditTarget)
        return;
    m_maskEditTarget = mask;
    emit MaskEditTargetChanged(mask);
}

// A layer has room for one mask, so creating another is switched off while one exists;
// OnSelectedOne applies the same rule to the button.
void LayersWidget::OnMaskExist(uint)
{
    emit DisableCreateMaskAction(true);
}

void LayersWidget::OnMaskEmpty(unsigned int)
{
    emit DisableCreateMaskAction(false);
}

void LayersWidget::OnBlockHistoryOperations(bool flag)
{
    emit DisableAllLayerAction(flag);
    emit DisableCreateMaskAction(flag);
}

// Disables the controls without recording their states. OnDocumentUnlocked works the states out
// afresh, since the selection may call for different ones by then.
void LayersWidget::OnDocumentLocked()
{
    emit DisableAllLayerAction(true);
    emit DisableCreateMaskAction(true);
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_pLockAll, m_pLockImage, m_pLockPosition, m_pLockTransparent, m_pOpacitySpin, m_pBlendCombo, m_pNewLayer,
             m_pDeleteLayer, m_pCreateMask, m_pNewAdjustmentLayer, m_pNewGroup, m_pLoadMaskAsSelection,
             m_pFillWithForeground, m_pStrokeWithBrush, m_pLoadAsSelection, m_pMakeNewPath, m_pDeletePath})
        control->setEnabled(false);
    for (QToolButton* button : qAsConst(m_channelButtons))
        button->setEnabled(false);
    for (QAction* action : qAsConst(m_pathElementActions))
        action->setEnabled(false);
}

void LayersWidget::OnDocumentUnlocked()
{
    emit DisableAllLayerAction(false);
    emit DisableCreateMaskAction(false);
    // Empty selections are enough here: the call serves to bring the path controls up to date, not
    // to report a change.
    if (m_pPathList->selectionModel())
        PathSelectionChanged(QItemSelection(), QItemSelection());
    // Restores the layer controls according to selection and locks. Enabling them directly would
    // bypass the rules for locked layers and for the last layer.
    RerunSelectionState();
    for (QToolButton* button : {m_pNewLayer, m_pNewAdjustmentLayer, m_pNewGroup})
        button->setEnabled(true);
    // The order must match that of the channel buttons, which are looked up by position: load,
    // save, new, delete. There are four answers, so the list may not hold more buttons than that.
    const bool allowed[] = {m_pChannelsListView->IsLoadAsSelectionAllow(), m_pChannelsListView->IsSaveAsChannelAllow(),
                            m_pChannelsListView->IsNewLayerAllow(), m_pChannelsListView->IsDeleteAllow()};
    for (int i = 0; i < m_channelButtons.size(); ++i)
        m_channelButtons.at(i)->setEnabled(allowed[i]);
}

// ---------------------------------------------------------------------------
// Opacity and blend mode

void LayersWidget::PushDelayed(KestCommand* command, int type, uint layer)
{
    // The run is noted after the push, so a history signal that arrives during the push and resets
    // the type cannot end the run just begun. The caller must have checked that there is a view
    // and a history.
    m_pDocumentView->GetHistory()->pushDelayed(command);
    m_lastDelayedType = type;
    m_lastDelayedLayer = layer;
}

// A run of edits of one kind on one layer is one step; the next layer's run
// is a step of its own, since the pending step records only its layer.
bool LayersWidget::ContinuesRun(int type, uint layer) const
{
    return m_lastDelayedType == type && m_lastDelayedLayer == layer;
}

// The first edit of a run pushes a delayed command carrying the old value; the following ones only
// update the model. Dragging the slider from 80 to 50 thus makes one undo step instead of thirty.
void LayersWidget::opacityChanged(int value)
{
    auto* model = qobject_cast<KTDocumentModel*>(m_pLayersListView->model());
    const QModelIndexList selected = SelectedLayers();
    if (!model || selected.isEmpty())
        return;
    const int row = selected.first().row();
    // Kept as a double so that the division below gives a fraction: with a maximum of 100, a value
    // of 50 becomes 0.5.
    const double maximum = m_pOpacitySpin->maximum();
    if (!ContinuesRun(KestDataType_ChangeOpacityCommandData, uint(row + 1)) && m_pDocumentView && History()) {
        auto* data = new ChangeOpacityCommandData;
        // The value the user saw: the document's, one still on its way
        // through the opacity thread included. The model's copy follows that
        // thread's queued word and may still hold the value before the last
        // edit.
        data->SetOldOpacity(model->GetDocument()->GetLayerOpacity(uint(row + 1)));
        data->SetLayerNuber(uint(row + 1));
        data->SetNewOpacity(value / maximum);
        auto* command = new ChangeOpacityCommand(model->GetDocument());
        command->SetCommandData(data);
        command->setText(tr("Change opacity"));
        PushDelayed(command, KestDataType_ChangeOpacityCommandData, uint(row + 1));
    }
    // Done for each edit, whether or not it pushed a command, since the value must reach the layer
    // either way.
    model->SetOpacity(row, value / maximum);
    // Without a history the edit is a direct change the file keeps.
    if (!History() && model->GetDocument())
        model->GetDocument()->MarkDirectChange();
}

// Follows the same scheme as opacityChanged. The mode comes from the entry's data and not from its
// index, because the pass-through entry shifts the indexes while a group is shown.
void LayersWidget::layerBlendingModeChanged(int)
{
    auto* model = qobject_cast<KTDocumentModel*>(m_pLayersListView->model());
    const QModelIndexList selected = SelectedLayers();
    if (!model || selected.isEmpty())
        return;
    const int row = selected.first().row();
    const unsigned mode = m_pBlendCombo->currentData().toUInt();
    if (!ContinuesRun(KestDataType_ChangeBlendModeCommandData, uint(row + 1)) && m_pDocumentView && History()) {
        auto* data = new ChangeBlendModeCommandData;
        // Has to be read before the model is given the new mode further down, or undo would return
        // to the new one.
        data->SetOldMode(model->GetBlendingMode(row));
        data->SetLayerNuber(uint(row + 1));
        data->SetNewMode(mode);
        auto* command = new ChangeBlendCommand(model->GetDocument());
        command->SetCommandData(data);
        command->setText(tr("Change blend mode"));
        PushDelayed(command, KestDataType_ChangeBlendModeCommandData, uint(row + 1));
    }
    // The mode is compared afterwards, so choosing the mode the layer already has does not mark
    // the document as changed.
    const unsigned before = model->GetBlendingMode(row);
    model->SetBlendingMode(row, mode);
    if (!History() && model->GetDocument() && model->GetBlendingMode(row) != before)
        model->GetDocument()->MarkDirectChange();
}

// The document's word of a value, whoever set it: the panel shows it. The
// change itself is counted where it was made (the step of the panel's run,
// an undo, a redo), never here: the word of an undo counted once more kept
// the document changed at its saved point and let later undos reach 0 with
// the document changed.
void LayersWidget::OnOpacityChanged(uint layer, qreal opacity)
{
    if (!Document())
        return;
    // Word about another layer, or word that comes while several are selected, is dropped, as the
    // panel shows one layer's values.
    const QModelIndexList selected = SelectedLayers();
    if (selected.size() == 1 && layer == uint(selected.first().row() + 1))
        updateCurrentOpacity(opacity);
}

void LayersWidget::OnBlendModeChanged(uint layer, uint mode)
{
    if (!Document())
        return;
    const QModelIndexList selected = SelectedLayers();
    if (selected.size() == 1 && layer == uint(selected.first().row() + 1))
        updateCurrentBlendingMode(int(mode));
}

// Blocked, because a value shown is not a value edited: opacityChanged would otherwise push a step
// for it. The fraction is rounded to the spin box's scale; with a maximum of 100, 0.504 shows as
// 50.
void LayersWidget::updateCurrentOpacity(double opacity)
{
    const QSignalBlocker blocker(m_pOpacitySpin);
    m_pOpacitySpin->setValue(qRound(m_pOpacitySpin->maximum() * opacity));
}

void LayersWidget::updateCurrentBlendingMode(int mode)
{
    const QSignalBlocker blocker(m_pBlendCombo);
    // A mode the combo does not list gives index -1, which leaves the combo without a current
    // entry.
    m_pBlendCombo->setCurrentIndex(m_pBlendCombo->findData(mode));
}

// Ends the current run: after an undo, a redo or another command, the next edit has to record its
// own old value instead of joining a step that is no longer the latest.
void LayersWidget::OnHistoryIndexChanged(int)
{
    m_lastDelayedType = -1;
}

// ---------------------------------------------------------------------------
// Delete and layer via copy

void LayersWidget::OnDelete()
{
    // The view's delete state uses up one request: it is cleared, and neither pixels nor layers
    // are touched this time.
    if (m_pDocumentView && m_pDocumentView->GetDeleteState()) {
        m_pDocumentView->SetDeleteState(false);
        return;
    }
    // Selected pixels come before layers and paths. True also covers a deletion that changed
    // nothing, such as a selection beside the layer, so the layer is not removed in its place.
    if (DeleteSelection(tr("Delete selection")))
        return;
    // With no pixel deletion to make, the open tab decides what is deleted. On tabs other than
    // layers and paths nothing happens.
    QWidget* page = m_pTabWidget->currentWidget();
    if (page == m_pLayersWidget) {
        m_pLayersListView->OnDeleteLayer();
    } else if (page == m_pPathsWidget) {
        DeleteCurrentPath();
    }
}
