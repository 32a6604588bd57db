/*
 * Shows a dialog that collects a list of colours and lets the user set a tolerance, soft edges and
 * a combine mode. Two lists run in parallel: m_colors holds pairs of a shown and a source colour,
 * and m_cells holds the swatch label for each pair, so one index serves both lists and the grid
 * column. Adding, removing and clicking a swatch all end in SelectColor(), which owns m_current,
 * the frame around the chosen swatch and the RGB readout. The dialog computes no preview itself:
 * it emits signals on changes, and the owner supplies a pixmap through SetPreview().
 */
#include "VLSelectColorRangeDialog.h"

#include <KTCommonComboBox.h>
#include <VLApplication.h>
#include <VLColorDialog.h>
#include <VLSlider.h>
#include <VLSpecialStyle.h>
#include <VLSpinBox.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Serves as both the limit on the number of colours and the index of the stretch column behind the
// last possible swatch.
constexpr int kRangeMaxColors = 256;
constexpr int kRangeCellSize = 16;

// The context has to match the one in the QT_TRANSLATE_NOOP marks below, or the marked texts would
// not be found in the translations.
QString RangeTr(const char* text)
{
    return QCoreApplication::translate("SelectColorRange", text);
}

QFrame* RangeLine(const char* name, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

VLSelectColorRangeDialog::VLSelectColorRangeDialog(QWidget* parent) : KTDialog(parent)
{
    setObjectName(QStringLiteral("VLSelectColorRangeDialog"));
    QWidget* form = Content();
    form->setObjectName(QStringLiteral("SelectColorRange"));
    form->setFixedSize(480, 485);
    auto* layout = new QVBoxLayout(form);
    layout->setSpacing(9);

    m_pColorArea = new QScrollArea(form);
    m_pColorArea->setObjectName(QStringLiteral("m_pColorArea"));
    m_pColorArea->setMaximumHeight(50);
    m_pColorArea->setWidgetResizable(true);
    m_pColorArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always present keeps the viewport height constant while swatches are added and
    // removed.
    m_pColorArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto* strip = new QFrame;
    m_strip = new QGridLayout(strip);
    // Swatches use columns 0 to 255 at most, so column 256 stays empty and takes the spare width,
    // which packs the swatches to the left.
    m_strip->setColumnStretch(kRangeMaxColors, 10);
    m_pColorArea->setWidget(strip);
    layout->addWidget(m_pColorArea);

    auto* readOut = new QHBoxLayout;
    readOut->setSpacing(4);
    // The value parameter is a reference to a member pointer, so each call both builds a caption
    // and value pair and fills in m_pRed, m_pGreen or m_pBlue.
    const auto channel = [&](const char* labelName, const char* text, QLabel*& value, const char* valueName) {
        auto* label = new QLabel(RangeTr(text), form);
        label->setObjectName(QLatin1String(labelName));
        label->setMinimumWidth(16);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value = new QLabel(QStringLiteral("255"), form);
        value->setObjectName(QLatin1String(valueName));
        value->setMinimumWidth(20);
        readOut->addWidget(label);
        readOut->addWidget(value);
    };
    channel("label_3", QT_TRANSLATE_NOOP("SelectColorRange", "R:"), m_pRed, "m_pRed");
    channel("label_4", QT_TRANSLATE_NOOP("SelectColorRange", "G:"), m_pGreen, "m_pGreen");
    channel("label_5", QT_TRANSLATE_NOOP("SelectColorRange", "B:"), m_pBlue, "m_pBlue");
    readOut->addStretch();
    m_pChooseColor = new QPushButton(RangeTr("Choose a color"), form);
    m_pChooseColor->setObjectName(QStringLiteral("m_pChooseColor"));
    m_pChooseColor->setMinimumWidth(90);
    m_pRemove = new QPushButton(RangeTr("Remove"), form);
    m_pRemove->setObjectName(QStringLiteral("m_pRemove"));
    m_pRemove->setMinimumSize(90, 24);
    m_pRemove->setToolTip(RangeTr("Remove the selected color"));
    m_pRemoveAll = new QPushButton(RangeTr("Remove all"), form);
    m_pRemoveAll->setObjectName(QStringLiteral("m_pRemoveAll"));
    m_pRemoveAll->setMinimumSize(90, 24);
    m_pRemoveAll->setToolTip(RangeTr("Remove all colors"));
    readOut->addWidget(m_pChooseColor);
    readOut->addWidget(m_pRemove);
    readOut->addWidget(m_pRemoveAll);
    layout->addLayout(readOut);
    layout->addWidget(RangeLine("line_5", form));

    auto* toleranceRow = new QHBoxLayout;
    auto* toleranceLabel = new QLabel(RangeTr("Tolerance:"), form);
    toleranceLabel->setObjectName(QStringLiteral("label"));
    toleranceLabel->setTextFormat(Qt::RichText);
    m_pToleranceSlider = new VLSlider(form);
    m_pToleranceSlider->setObjectName(QStringLiteral("m_pToleranceSlider"));
    m_pToleranceSlider->setOrientation(Qt::Horizontal);
    m_pToleranceSlider->setTickPosition(QSlider::NoTicks);
    m_pToleranceSlider->setMinimumWidth(50);
    // The slider and the spin box need the same range, since they copy their values to each other
    // and a narrower one would clamp the other.
    m_pToleranceSlider->setRange(0, 255);
    m_pTolerance = new VLSpinBox(form);
    m_pTolerance->setObjectName(QStringLiteral("m_pTolerance"));
    m_pTolerance->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_pTolerance->setRange(0, 255);
    toleranceRow->addWidget(toleranceLabel);
    toleranceRow->addWidget(m_pToleranceSlider, 1);
    toleranceRow->addWidget(m_pTolerance);
    layout->addLayout(toleranceRow);
    m_pSoftEdgesCB = new QCheckBox(RangeTr("Soft edges"), form);
    m_pSoftEdgesCB->setObjectName(QStringLiteral("m_pSoftEdgesCB"));
    m_pSoftEdgesCB->setChecked(true);
    layout->addWidget(m_pSoftEdgesCB);
    m_pPreview = new QLabel(form);
    m_pPreview->setObjectName(QStringLiteral("m_pPreview"));
    m_pPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pPreview->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pPreview, 1);
    layout->addWidget(RangeLine("line", form));

    auto* modeRow = new QHBoxLayout;
    auto* modeLabel = new QLabel(RangeTr("Mode: "), form);
    modeLabel->setObjectName(QStringLiteral("m_pModeLabel"));
    modeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pMode = new KTCommonComboBox(form);
    m_pMode->setObjectName(QStringLiteral("m_pMode"));
    m_pMode->setFixedWidth(130);
    m_pMode->setMinimumHeight(24);
    // The order matters: GetMode() and SetMode() use the plain item index, so 0 is "create new", 1
    // "add", 2 "subtract" and 3 "intersect".
    for (const char* mode : {QT_TRANSLATE_NOOP("SelectColorRange", "create new"),
                             QT_TRANSLATE_NOOP("SelectColorRange", "add"),
                             QT_TRANSLATE_NOOP("SelectColorRange", "subtract"),
                             QT_TRANSLATE_NOOP("SelectColorRange", "intersect")})
        m_pMode->addItem(RangeTr(mode));
    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, form);
    m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    m_pButtonBox->setMinimumSize(80, 24);
    modeRow->addWidget(modeLabel);
    modeRow->addWidget(m_pMode);
    modeRow->addStretch();
    modeRow->addWidget(m_pButtonBox);
    layout->addLayout(modeRow);

    form->setWindowTitle(RangeTr("Select color range"));
    setWindowTitle(form->windowTitle());
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    connect(m_pRemove, &QPushButton::clicked, this, &VLSelectColorRangeDialog::OnRemove);
    connect(m_pRemoveAll, &QPushButton::clicked, this, &VLSelectColorRangeDialog::OnRemoveAll);
    connect(m_pChooseColor, &QPushButton::clicked, this, &VLSelectColorRangeDialog::OnChooseColor);
    // The two-way link cannot loop, as valueChanged fires only on a real change. Dragging the
    // slider to 40 sets the spin box to 40, which sets the slider to the 40 it already has, and
    // there it stops. ToleranceChanged hangs on the spin box alone, so it is sent once per change
    // from either control.
    connect(m_pToleranceSlider, &QSlider::valueChanged, m_pTolerance, &QSpinBox::setValue);
    connect(m_pTolerance, QOverload<int>::of(&QSpinBox::valueChanged), m_pToleranceSlider, &QSlider::setValue);
    connect(m_pTolerance, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &VLSelectColorRangeDialog::ToleranceChanged);
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("VLSelectColorRangeDialog"),
                                     QStringLiteral("COLORRANGESTYLE"), VLApplication::GetTheme());
}

VLSelectColorRangeDialog::~VLSelectColorRangeDialog() = default;

// Returns the second colour of each pair, in swatch order, so GetCurrentIndex() can be used as an
// index into the result when it is not -1.
QList<QColor> VLSelectColorRangeDialog::GetSourceColors() const
{
    QList<QColor> sources;
    for (const auto& pair : m_colors)
        sources << pair.second;
    return sources;
}

int VLSelectColorRangeDialog::GetCurrentIndex() const
{
    return m_current;
}

int VLSelectColorRangeDialog::GetTolerance() const
{
    return m_pTolerance->value();
}

void VLSelectColorRangeDialog::SetTolerance(int tolerance)
{
    m_pTolerance->setValue(tolerance);
}

int VLSelectColorRangeDialog::GetMode() const
{
    return m_pMode->currentIndex();
}

void VLSelectColorRangeDialog::SetMode(int mode)
{
    m_pMode->setCurrentIndex(mode);
}

bool VLSelectColorRangeDialog::GetSoftEdges() const
{
    return m_pSoftEdgesCB->isChecked();
}

void VLSelectColorRangeDialog::SetSoftEdges(bool on)
{
    m_pSoftEdgesCB->setChecked(on);
}

// The preview label does not scale its pixmap, so a caller can use this size to prepare an image
// that fits.
QSize VLSelectColorRangeDialog::GetPreviewSize() const
{
    return m_pPreview->size();
}

void VLSelectColorRangeDialog::SetPreview(const QPixmap& preview)
{
    m_pPreview->setPixmap(preview);
}

void VLSelectColorRangeDialog::AddColor(const QColor& shown, const QColor& source)
{
    // A full list ignores further colours silently: no signal is sent and the selection stays as
    // it was.
    if (m_colors.size() >= kRangeMaxColors)
        return;
    // A fully transparent colour would give an invisible swatch, so white is painted instead.
    const QColor display = shown.alpha() == 0 ? QColor(Qt::white) : shown;
    // Both halves have to match for a colour to be refused: the same displayed colour with a
    // different source still gets a swatch of its own.
    for (const auto& pair : qAsConst(m_colors)) {
        if (pair.first == display && pair.second == source)
            return;
    }
    QPixmap swatch(kRangeCellSize, kRangeCellSize);
    swatch.fill(display);
    auto* cell = new QLabel(m_pColorArea->widget());
    cell->setFixedSize(kRangeCellSize, kRangeCellSize);
    cell->setPixmap(swatch);
    // The cell is not in m_cells yet, so the size is its future index: with two swatches present,
    // the third goes into column 2.
    m_strip->addWidget(cell, 0, m_cells.size());
    cell->show();
    // A plain QLabel has no click signal, so presses are caught in eventFilter().
    cell->installEventFilter(this);
    m_cells << cell;
    m_colors << qMakePair(shown, source);
    // Both lists must already hold the new entry, because SelectColor() checks the index against
    // m_cells and reads the colour from m_colors.
    SelectColor(m_cells.size() - 1);
    m_pRemoveAll->setEnabled(true);
    emit ColorListChanged();
}

// Makes one swatch current, or none for -1. Any index out of range counts as -1. Choosing the
// current index again sends no signal and only refreshes the state of the Remove button.
void VLSelectColorRangeDialog::SelectColor(int index)
{
    if (index < -1 || index >= m_cells.size())
        index = -1;
    if (index != m_current) {
        // The old index may no longer name a swatch: OnRemove() sets it to -2, and OnRemoveAll()
        // empties the list before calling here.
        if (m_current >= 0 && m_current < m_cells.size())
            m_cells.at(m_current)->setFrameStyle(QFrame::NoFrame);
        m_current = index;
        if (index == -1) {
            for (QLabel* value : {m_pRed, m_pGreen, m_pBlue})
                value->clear();
        } else {
            QLabel* cell = m_cells.at(index);
            // The new cell's place and the scroll range, before the
            // deferred layout pass would give them.
            m_strip->activate();
            QCoreApplication::sendPostedEvents(m_pColorArea->widget(), QEvent::LayoutRequest);
            QCoreApplication::sendPostedEvents(m_pColorArea->viewport(), QEvent::LayoutRequest);
            QCoreApplication::sendPostedEvents(m_pColorArea, QEvent::LayoutRequest);
            QScrollBar* bar = m_pColorArea->horizontalScrollBar();
            const int viewport = m_pColorArea->viewport()->width();
            // Scrolls only if this edge, the swatch's right side plus 32 pixels, is out of view.
            // With a viewport 400 wide at position 0 and a swatch ending at 500, the edge is 532
            // and the bar moves to 132. When jumping back to an early swatch the difference can be
            // negative, and the scroll bar clamps it to its minimum.
            const int edge = m_strip->cellRect(0, index).right() + 32;
            if (edge > bar->value() + viewport || edge < bar->value())
                bar->setValue(edge - viewport);
            cell->setFrameStyle(QFrame::Box);
            const QColor& colour = m_colors.at(index).first;
            m_pRed->setText(QString::number(colour.red()));
            m_pGreen->setText(QString::number(colour.green()));
            m_pBlue->setText(QString::number(colour.blue()));
        }
        // Sent after m_current and the readout are updated, so a receiver that calls
        // GetCurrentIndex() sees the new index.
        emit ColorSelected(index);
    }
    m_pRemove->setEnabled(m_current != -1);
}

void VLSelectColorRangeDialog::OnRemove()
{
    if (m_current >= 0 && m_current < m_cells.size()) {
        const int removed = m_current;
        QLabel* cell = m_cells.takeAt(removed);
        m_strip->removeWidget(cell);
        // Deletion is left to the event loop; the label is already out of m_cells and the grid, so
        // nothing here uses it again.
        cell->deleteLater();
        m_colors.removeAt(removed);
        // The later swatches move one column left so that column and list index stay equal. After
        // removing index 1 of four, the old 2 and 3 sit in columns 1 and 2.
        for (int i = removed; i < m_cells.size(); ++i) {
            m_strip->removeWidget(m_cells.at(i));
            m_strip->addWidget(m_cells.at(i), 0, i);
        }
        // The removed cell was the current one: no index is current now,
        // not even "none", so the selection below runs in full.
        m_current = -2;
        // The right-hand neighbour, which has taken over the index, becomes current; if the last
        // swatch was removed, the new last one does. Removing index 2 of three gives qMin(2, 1),
        // so index 1.
        SelectColor(m_cells.isEmpty() ? -1 : qMin(removed, m_cells.size() - 1));
        emit ColorListChanged();
    }
    m_pRemoveAll->setEnabled(!m_colors.isEmpty());
}

void VLSelectColorRangeDialog::OnRemoveAll()
{
    for (QLabel* cell : qAsConst(m_cells)) {
        m_strip->removeWidget(cell);
        cell->deleteLater();
    }
    m_cells.clear();
    m_colors.clear();
    // The lists are already empty here, so m_current may still hold an old index; SelectColor()
    // tolerates that and emits ColorSelected(-1) if a swatch had been current.
    SelectColor(-1);
    m_pRemoveAll->setEnabled(false);
    m_pRemove->setEnabled(false);
    emit ColorListChanged();
}

void VLSelectColorRangeDialog::OnChooseColor()
{
    VLColorDialog dialog(this);
    dialog.setWindowTitle(tr("Choose a color"));
    // A colour picked by hand has no separate origin, so it serves as both the shown and the
    // source colour.
    if (dialog.Exec() == 1)
        AddColor(dialog.GetColor(), dialog.GetColor());
}

bool VLSelectColorRangeDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The index is looked up by label pointer at the moment of the press, so it stays right after
    // removals have shifted the swatches. The press is not swallowed: the base class still decides
    // what the filter returns.
    if (auto* label = qobject_cast<QLabel*>(watched); label && event->type() == QEvent::MouseButtonPress &&
                                                      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        SelectColor(m_cells.indexOf(label));
    return KTDialog::eventFilter(watched, event);
}
