/*
 * Shows the colour samples as a list whose model comes from outside, and reports mouse presses and
 * releases on it in screen coordinates. An event filter on the list's viewport feeds those signals
 * and keeps the delegate's width in step with the list. A receiver can pass the reported position
 * to GetItemAt to find the row.
 */
#include "VLColorSamplePanel.h"

#include <KTColorSampleDelegate.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QListView>
#include <QMouseEvent>
#include <QResizeEvent>

VLColorSamplePanel::VLColorSamplePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ColorSamplerPanel"));
    resize(303, 200);
    setMinimumHeight(200);
    setWindowTitle(QCoreApplication::translate("ColorSamplerPanel", "Color sampler tool"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(6, 6, 6, 6);
    m_pSamples = new QListView(this);
    m_pSamples->setObjectName(QStringLiteral("m_pSamples"));
    m_pSamples->setFocusPolicy(Qt::NoFocus);
    m_pSamples->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pSamples->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pSamples->setResizeMode(QListView::Fixed);
    m_pSamples->setAttribute(Qt::WA_MacShowFocusRect, false);
    // A view does not own its delegate; making the list its parent gets it deleted with the list.
    m_pSamples->setItemDelegate(new KTColorSampleDelegate(m_pSamples));
    grid->addWidget(m_pSamples, 0, 0);
    // Mouse and resize events of a scrolling view arrive at its viewport, so the filter goes there
    // and not on the list itself.
    m_pSamples->viewport()->installEventFilter(this);
}

VLColorSamplePanel::~VLColorSamplePanel() = default;

void VLColorSamplePanel::SetModel(QAbstractItemModel* model)
{
    m_pSamples->setModel(model);
}

// Replaces the selection but leaves the view's current index alone. Without a model there is no
// selection model either, hence the check.
void VLColorSamplePanel::SelectRow(int row)
{
    if (QAbstractItemModel* model = m_pSamples->model())
        m_pSamples->selectionModel()->select(model->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

void VLColorSamplePanel::ScrollTo(int row)
{
    if (QAbstractItemModel* model = m_pSamples->model())
        m_pSamples->scrollTo(model->index(row, 0), QAbstractItemView::EnsureVisible);
}

// Takes screen coordinates, as sent by MousePressed and MouseReleased. Returns -1 where no item
// lies, because an invalid index has row -1.
int VLColorSamplePanel::GetItemAt(const QPoint& globalPos) const
{
    return m_pSamples->indexAt(m_pSamples->viewport()->mapFromGlobal(globalPos)).row();
}

bool VLColorSamplePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pSamples->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            emit MousePressed(mouse->globalPos(), int(mouse->button()));
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            emit MouseReleased(mouse->globalPos(), int(mouse->button()));
            break;
        }
        // The delegate gets the new viewport width less 2 pixels, so a 200 pixel wide viewport
        // gives 198.
        case QEvent::Resize:
            if (auto* delegate = qobject_cast<KTColorSampleDelegate*>(m_pSamples->itemDelegate()))
                delegate->SetWidth(static_cast<QResizeEvent*>(event)->size().width() - 2);
            break;
        default:
            break;
        }
    }
    // The events are only observed: the base class returns false, so the list still handles them
    // itself.
    return QWidget::eventFilter(watched, event);
}
