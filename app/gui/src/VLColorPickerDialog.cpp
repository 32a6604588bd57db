/*
 * Shows a colour dialog and lets the user pick a colour from the document by clicking in the view.
 * An event filter on the scene catches the mouse press, reads the pixel of layer 0 beneath it and
 * sets it in the dialog. The dialog's signals are passed on as this object's own.
 */
#include "VLColorPickerDialog.h"

#include "KTMdiArea.h"
#include "VLColorDialog.h"
#include "VLDocumentView.h"

#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KTRGBA32i.h>
#include <VLPixelRatioRound.h>
#include <VLStringHelper.h>

#include <QCursor>
#include <QEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMainWindow>
#include <QPixmap>

VLColorPickerDialog::VLColorPickerDialog(QObject* parent, VLDocumentView* view) : QObject(parent), m_view(view)
{
    m_dialog = new VLColorDialog(KTMdiArea::MainWindow());
    m_dialog->setWindowTitle(tr("Select a color"));
    connect(m_dialog, &VLColorDialog::ColorChanged, this, &VLColorPickerDialog::ColorChanged);
    connect(m_dialog, &KTDialog::Rejected, this, &VLColorPickerDialog::Rejected);
    connect(m_dialog, &KTDialog::Accepted, this, &VLColorPickerDialog::Accepted);
    if (view) {
        m_scene = view->scene();
        view->SetOverrideCursor(
            QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:picker_cursor.png"))), 2, 14));
        // Scene mouse presses are delivered to the scene, so this filter is the one that sees the
        // picks.
        if (m_scene)
            m_scene->installEventFilter(this);
        view->installEventFilter(this);
        m_dialog->installEventFilter(this);
    }
}

VLColorPickerDialog::~VLColorPickerDialog()
{
    delete m_dialog;
}

// Without a dialog the result is an invalid QColor.
QColor VLColorPickerDialog::GetColor() const
{
    return m_dialog ? m_dialog->GetColor() : QColor();
}

void VLColorPickerDialog::SetColor(const QColor& color)
{
    if (m_dialog)
        m_dialog->SetColor(color);
}

void VLColorPickerDialog::SetRecentColor(const QColor& color)
{
    if (m_dialog)
        m_dialog->SetRecentColor(color);
}

void VLColorPickerDialog::UseOnlyOneControlColor()
{
    if (m_dialog)
        m_dialog->UseOnlyOneControlColor();
}

void VLColorPickerDialog::Show()
{
    if (m_dialog)
        m_dialog->Show();
}

// Takes over scene mouse presses and lets all other events through. Returning true swallows the
// press even when nothing is picked, for example outside the layer, so the scene does not act on
// it.
bool VLColorPickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_view || event->type() != QEvent::GraphicsSceneMousePress)
        return QObject::eventFilter(watched, event);
    KTDocumentModel* model = m_view->GetModel();
    KTDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!document)
        return true;
    const QRect area = document->GetLayerRect(0);
    const QPointF scene = static_cast<QGraphicsSceneMouseEvent*>(event)->scenePos();
    // Scene coordinates are scaled to pixels and rounded: with a ratio of 2, (10.4, 20) becomes
    // (21, 40).
    const QPoint point = (scene * VLPixelRatioRound::GetPixelRatio()).toPoint();
    if (!area.contains(point))
        return true;
    KTRGBA32i pixel(0u);
    document->GetLayerPixel(0, point, pixel);
    // fromRgba keeps the pixel's alpha, which the QColor constructor for QRgb would ignore.
    SetColor(QColor::fromRgba(QRgb(pixel.value)));
    return true;
}
