// The layers panel's locks, the floating adjustment panel, the image style
// area and the clipboard tab.

#include "LayersWidget.h"

#include "KTElidedTextLabel.h"
#include "KTLayersListView.h"
#include "VLDocumentView.h"

#include <AdjustmentChangeCommand.h>
#include <AdjustmentChangeCommandData.h>
#include <KTCommonComboBox.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KTStyleProxy.h>
#include <KTWidget.h>
#include <KestCommandDataType.h>
#include <KestUndoStack.h>
#include <VLAdjustment.h>
#include <VLAdjustmentWidget.h>
#include <VLApplication.h>
#include <VLSpinBoxWithSlider.h>

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QStandardItemModel>
#include <QToolButton>

// ---------------------------------------------------------------------------
// Locks

void LayersWidget::ApplyLock(unsigned bit, bool checked, const char* type)
{
    // Every early return below leaves the lock flags as they are and sends no statistics event.
    // Locks apply to one valid layer at a time, so an empty or multiple selection ends here.
    RerunSelectionState();
    const QModelIndexList selected = SelectedLayers();
    auto* model = qobject_cast<KTDocumentModel*>(m_pLayersListView->model());
    if (selected.size() != 1 || !selected.first().isValid() || !model)
        return;
    const int row = selected.first().row();
    // Pairs each lock bit with its button, so the complete mask can be rebuilt from the panel
    // instead of changing a single bit in the model.
    const struct
    {
        unsigned bit;
        QToolButton* button;
    } buttons[] = {{LockTransparentBit, m_pLockTransparent},
                   {LockImageBit, m_pLockImage},
                   {LockPositionBit, m_pLockPosition},
                   {LockAllBit, m_pLockAll}};
    unsigned bits = 0;
    for (const auto& entry : buttons) {
        // The lock being changed takes its state from the argument, the other three from their
        // buttons. With the image button down and the position lock just checked, the mask becomes
        // LockImageBit | LockPositionBit.
        if (entry.bit == bit ? checked : entry.button->isChecked())
            bits |= entry.bit;
    }
    // The full lock also drives the opacity and blending controls and the other three lock
    // buttons. Changing one of the other locks skips this block.
    if (bit == LockAllBit) {
        m_pOpacitySpin->setEnabled(!checked);
        m_pBlendCombo->setEnabled(!checked);
        if (checked) {
            for (QToolButton* button : {m_pLockTransparent, m_pLockImage, m_pLockPosition})
                button->setEnabled(false);
            // Under the full lock the controls are given mode 0 and opacity 1.0. The unlocking
            // branch reads the row's values back from the model.
            updateCurrentBlendingMode(0);
            updateCurrentOpacity(1.0);
        } else {
            m_pLockImage->setEnabled(true);
            m_pLockPosition->setEnabled(true);
            // The transparency button depends on the image lock: after the full lock is lifted it
            // becomes usable only if the image button is up.
            m_pLockTransparent->setEnabled(!m_pLockImage->isChecked());
            updateCurrentBlendingMode(int(model->GetBlendingMode(row)));
            updateCurrentOpacity(model->GetOpacity(row));
        }
    }
    // The locks are no undo step, yet the file keeps them: a change counts
    // as unsaved until the next save.
    const unsigned before = model->GetLockFlags(row);
    model->SetLockFlags(row, bits);
    // The flags are read back and compared with the earlier ones, so a write that changes nothing
    // does not mark the document as unsaved.
    if (model->GetLockFlags(row) != before && model->GetDocument())
        model->GetDocument()->MarkDirectChange();
    VLApplication::SendStatisticsEvent(checked ? QStringLiteral("layer_lock") : QStringLiteral("layer_unlock"),
                                       checked ? 162 : 163, {{QStringLiteral("type"), QLatin1String(type)}});
}

// The four lock slots differ just in the bit and in the type string, which goes no further than
// the statistics event.
void LayersWidget::LockAll(bool checked)
{
    ApplyLock(LockAllBit, checked, "All");
}

void LayersWidget::LockImagePixels(bool checked)
{
    ApplyLock(LockImageBit, checked, "Pixels");
}

void LayersWidget::LockPosition(bool checked)
{
    ApplyLock(LockPositionBit, checked, "Position");
}

void LayersWidget::LockTransparent(bool checked)
{
    ApplyLock(LockTransparentBit, checked, "Transparency");
}

// ---------------------------------------------------------------------------
// The adjustment panel

void LayersWidget::EditAdjustment()
{
    KTDocumentInterface* document = Document();
    const QModelIndexList selected = SelectedLayers();
    // Layer numbers are the model row plus one, so the layer in row 0 is asked for as layer 1. The
    // panel opens from here for a single selected adjustment layer and for no other selection.
    if (document && selected.size() == 1 && selected.first().isValid()
        && document->GetLayerType(uint(selected.first().row() + 1)) == KTDocumentInterface::AdjustmentLayer)
        OnEditAdjustment();
}

// The panel's visibility action ("Layers panel", F7) stays as it is: an
// adjustment without a settings page does not take the layers dock's
// toggle away.
void LayersWidget::OnEditAdjustment()
{
    // A panel already on screen keeps its present widget; a repeated request neither swaps it nor
    // moves the panel.
    if (m_pAdjustmentPanel->isVisible())
        return;
    const QModelIndexList selected = SelectedLayers();
    // If the selected layer has no settings widget, the one already held stays in place and is
    // shown. The panel is hidden when no widget is held at all.
    if (!selected.isEmpty()) {
        if (VLAdjustmentWidget* widget = AdjustmentWidgetOf(selected.first().row()))
            SetAdjustmentWidget(widget);
    }
    if (m_pAdjustmentWidget) {
        m_pAdjustmentPanel->show();
        // This flag is set along with the visibility in both branches: true when the panel is
        // shown, false when it is hidden for want of a widget.
        m_bReopenAdjustmentPanel = true;
        CenterAdjustmentPanel();
    } else {
        m_pAdjustmentPanel->hide();
        m_bReopenAdjustmentPanel = false;
    }
}

// Exchanges the widget in the panel. The old one is released first, then the new one is connected,
// lends the panel its title and goes into cell (0, 0). Null just releases. The widget already held
// is ignored, which keeps its signals from being connected a second time.
void LayersWidget::SetAdjustmentWidget(VLAdjustmentWidget* widget)
{
    if (widget == m_pAdjustmentWidget)
        return;
    ReleaseAdjustmentWidget();
    m_pAdjustmentWidget = widget;
    if (!widget)
        return;
    connect(widget, &VLAdjustmentWidget::AboutUserParamsChanged, this, &LayersWidget::OnAdjustmentAboutParamChanged);
    // The widget can be deleted elsewhere while it sits in the panel. Without this connection the
    // pointer would dangle, and the next ReleaseAdjustmentWidget() would call into a dead object.
    connect(widget, &QObject::destroyed, this, &LayersWidget::OnDeleteAdjustmentWidget);
    m_pAdjustmentPanel->setWindowTitle(widget->windowTitle());
    m_pAdjustmentPanelLayout->addWidget(widget, 0, 0);
    // ReleaseAdjustmentWidget() hides a widget explicitly, and a layout does not show such a
    // widget again by itself, so one that comes back needs this call.
    widget->show();
    // Makes the layout compute its geometry now instead of when the posted layout request is
    // handled.
    m_pAdjustmentPanelLayout->invalidate();
    m_pAdjustmentPanelLayout->activate();
}

// Takes back what SetAdjustmentWidget() did and leaves the widget alive but without a parent. If
// it stayed a child of the panel, it would be deleted along with it.
void LayersWidget::ReleaseAdjustmentWidget()
{
    VLAdjustmentWidget* widget = m_pAdjustmentWidget;
    if (!widget)
        return;
    // Both connections are cut before anything else, so a later change or deletion of the widget
    // no longer reaches this object.
    disconnect(widget, &VLAdjustmentWidget::AboutUserParamsChanged, this, &LayersWidget::OnAdjustmentAboutParamChanged);
    disconnect(widget, &QObject::destroyed, this, &LayersWidget::OnDeleteAdjustmentWidget);
    widget->hide();
    m_pAdjustmentPanelLayout->removeWidget(widget);
    // The widget belongs to its adjustment session.
    widget->setParent(nullptr);
    m_pAdjustmentWidget = nullptr;
    m_pAdjustmentPanelLayout->invalidate();
    m_pAdjustmentPanelLayout->activate();
}

// Runs from the destroyed signal, when the derived parts of the widget are already gone, so the
// pointer is cleared and the widget itself is not touched. Qt takes a dying widget out of its
// layout.
void LayersWidget::OnDeleteAdjustmentWidget()
{
    m_pAdjustmentWidget = nullptr;
}

void LayersWidget::CenterAdjustmentPanel()
{
    const QPoint topLeft = m_pAdjustmentPanel->mapToGlobal(QPoint(0, 0));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A panel whose origin lies within the primary screen's available area stays where it is, so a
    // position chosen by the user survives reopening. The exact origin (0, 0) counts as not yet
    // placed.
    if (screen && screen->availableGeometry().contains(topLeft) && topLeft != QPoint(0, 0))
        return;
    if (!m_pDocumentView)
        return;
    const QRect view(m_pDocumentView->mapToGlobal(QPoint(0, 0)), m_pDocumentView->size());
    // For a view at global (100, 50) of 800 by 600, center() is (499, 349), as QRect's right and
    // bottom edges are 899 and 649. A 300 by 200 panel then goes to (349, 249).
    const QPoint target = view.center() - QPoint(m_pAdjustmentPanel->width() / 2, m_pAdjustmentPanel->height() / 2);
    // A tool window is placed in global coordinates.
    m_pAdjustmentPanel->move(target);
}

// Pushes an undo command holding the parameters from before a change. The session blob is read as
// the previous state, so this has to run before the new values reach the adjustment.
void LayersWidget::OnAdjustmentAboutParamChanged()
{
    const QModelIndexList selected = SelectedLayers();
    KTDocumentInterface* document = Document();
    if (selected.isEmpty() || !document)
        return;
    const uint layer = uint(selected.first().row() + 1);
    VLAdjustment* adjustment = nullptr;
    QString session;
    if (!document->GetAdjustment(layer, adjustment) || !adjustment || !document->GetAdjustmentID(layer, session))
        return;
    // When the change continues a run on the same layer, no second command is pushed and the one
    // from the start of the run keeps the older parameters. The history is checked before the
    // allocations, so no command is created that nothing would take.
    if (ContinuesRun(KestDataType_AdjustmentChangeCommandData, layer) || !History())
        return;
    auto* data = new AdjustmentChangeCommandData;
    data->SetLayerID(layer);
    data->SetPrevParams(adjustment->GetSessionBlob(session));
    auto* command = new AdjustmentChangeCommand(document);
    command->SetCommandData(data);
    command->setText(tr("Change adjustment"));
    PushDelayed(command, KestDataType_AdjustmentChangeCommandData, layer);
}

void LayersWidget::OnShowAdjustmentMenu()
{
    // popup() expects global coordinates, so the button's top left corner is mapped to this widget
    // first and then to the screen. mapTo() needs the button to be a descendant of this widget.
    m_pAdjustmentLayerMenu->popup(mapToGlobal(m_pNewAdjustmentLayer->mapTo(this, QPoint(0, 0))));
}

// ---------------------------------------------------------------------------
// The image style

void LayersWidget::HideDocumentStyle()
{
    // The list type is spelled out because the widgets are of different classes, from which a
    // plain braced list could not deduce one element type.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_pStyleEnable, m_pStyledThumbnail, m_pStyleName, m_pStyleTopLabel})
        widget->hide();
}

void LayersWidget::ShowDocumentStyle()
{
    // Starting from the hidden state means that having no document, or one without a style proxy,
    // simply leaves the area hidden.
    HideDocumentStyle();
    KTDocumentInterface* document = Document();
    KTStyleProxy* proxy = document ? document->GetStyleProxy() : nullptr;
    if (!proxy)
        return;
    m_pStyleName->setUnelidedText(proxy->GetStyleName());
    m_pStyleName->show();
    {
        // Filling in the check box is not a choice by the user, so its toggled signal is held back
        // while the state is set.
        const QSignalBlocker blocker(m_pStyleEnable);
        // During a block the style is switched off in the document itself, so IsStyleEnabled() no
        // longer tells what the user chose; m_styleChoice does. Any other document shown meanwhile
        // displays its own state.
        const bool blocked = !m_bStylizationAllowed && m_styleBlockedDocument == document;
        m_pStyleEnable->setChecked(blocked ? m_styleChoice : document->IsStyleEnabled());
    }
    m_pStyleEnable->show();
    m_pStyleTopLabel->show();
    ShowStyledThumbnail();
    m_pStyledThumbnail->show();
}

void LayersWidget::ShowStyledThumbnail()
{
    KTDocumentModel* model = Model();
    const QImage thumbnail = model ? model->GetStyledThumbnail() : QImage();
    // Clearing the label keeps the picture of an earlier document from staying on display.
    if (thumbnail.isNull()) {
        m_pStyledThumbnail->setPixmap(QPixmap());
        return;
    }
    // The image is fitted into the label's maximum size with its proportions kept: 200 by 100 in a
    // maximum of 50 by 50 becomes 50 by 25. Smaller images are enlarged in the same way.
    m_pStyledThumbnail->setPixmap(QPixmap::fromImage(thumbnail, Qt::NoOpaqueDetection)
                                      .scaled(m_pStyledThumbnail->maximumSize(), Qt::KeepAspectRatio, Qt::FastTransformation));
}

void LayersWidget::OnStyledThumbnailChanged()
{
    if (m_pDocumentView && Model())
        ShowStyledThumbnail();
}

void LayersWidget::OnStyleNameChanged(const QString& name)
{
    m_pStyleName->setUnelidedText(name);
}

void LayersWidget::OnStyleToggled(bool on)
{
    KTDocumentInterface* document = Document();
    // Switched while blocked: taken once the block ends.
    if (!m_bStylizationAllowed && document && document == m_styleBlockedDocument)
        m_styleChoice = on;
    // A state the document already has is not written again, so it is not marked as changed for
    // nothing.
    if (!m_bStylizationAllowed || !document || on == document->IsStyleEnabled())
        return;
    document->SetStyleEnabled(on);
    // No undo step; the file keeps the switch.
    document->MarkDirectChange();
    ShowBlendingWarning(on);
}

// Switches the style off for the length of a block and puts the user's choice back afterwards. If
// the box is on when the block starts, m_styleChoice is true; unchecking it meanwhile makes that
// false through OnStyleToggled(), and the style then stays off when the block ends.
void LayersWidget::OnBlockStylization(bool block)
{
    const bool wasBlocked = !m_bStylizationAllowed;
    m_bStylizationAllowed = !block;
    // The block belongs to the document it was taken for, whichever the
    // panel shows when it ends (another window may have come to the front
    // or gone meanwhile).
    if (block) {
        KTDocumentInterface* document = Document();
        // A repeated block keeps the document and choice noted by the first one. They are taken
        // anew only if no document is remembered any more.
        if (!wasBlocked || !m_styleBlockedDocument) {
            m_styleBlockedDocument = document;
            m_styleChoice = document && m_pStyleEnable->isChecked();
        }
        if (!document)
            return;
        document->SetStyleEnabled(false);
        document->BlockStylization(true);
    } else {
        KTDocumentInterface* document = m_styleBlockedDocument ? m_styleBlockedDocument.data() : Document();
        m_styleBlockedDocument = nullptr;
        if (!document)
            return;
        // The reverse order of blocking: the block is lifted first, then the style is switched.
        // Without a block before it, the state comes from the check box.
        document->BlockStylization(false);
        document->SetStyleEnabled(wasBlocked ? m_styleChoice : m_pStyleEnable->isChecked());
    }
    // The indicator follows the document on display, which need not be the one just blocked or
    // released.
    if (KTDocumentInterface* shown = Document())
        m_pBlendingState->setVisible(block ? shown->IsStylizing() : shown->IsInBlending());
}

void LayersWidget::SetStyleVisibilityAction(QAction* action)
{
    if (action == m_pStyleVisibilityAction)
        return;
    // The destroyed connection moves along with the pointer. Otherwise the end of an earlier
    // action would clear the pointer to its successor.
    if (m_pStyleVisibilityAction)
        disconnect(m_pStyleVisibilityAction, &QObject::destroyed, this, &LayersWidget::OnStyleVisibilityActionDestroyed);
    m_pStyleVisibilityAction = action;
    if (action)
        connect(action, &QObject::destroyed, this, &LayersWidget::OnStyleVisibilityActionDestroyed);
}

void LayersWidget::OnStyleVisibilityActionDestroyed()
{
    m_pStyleVisibilityAction = nullptr;
}

// ---------------------------------------------------------------------------
// The clipboard tab

void LayersWidget::SetClipboardModel(QStandardItemModel* model, QItemSelectionModel* selection,
                                     const QList<QAction*>& actions)
{
    // setModel() gives the list a new selection model of its own, so the shared one has to be set
    // after it. Qt accepts it only if it works on the same model.
    m_pClipboardList->setModel(model);
    if (selection)
        m_pClipboardList->setSelectionModel(selection);
    // The order of the actions is fixed: paste to active, paste to new, delete, copy to the system
    // clipboard. With fewer than four the buttons stay as they are.
    if (actions.size() > 3) {
        m_pPasteToActiveBtn->setDefaultAction(actions.at(0));
        // setDefaultAction() copies the action's tool tip to the button, so the button's own text
        // must follow it.
        m_pPasteToActiveBtn->setToolTip(tr("Paste as new layer"));
        m_pPasteToNewBtn->setDefaultAction(actions.at(1));
        m_pDeleteBufferBtn->setDefaultAction(actions.at(2));
        m_pCopyToSystemClipboard->setDefaultAction(actions.at(3));
    }
}
