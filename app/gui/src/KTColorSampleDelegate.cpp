/*
 * Draws the rows of a colour sample list by using one widget, never shown itself, as a stamp. The
 * constructor lays out its labels once; each paint then has Setup fill them from the model,
 * renders the widget into a pixmap and draws that at the item's place. All rows share m_row, so
 * its labels hold whatever index was set up last, and Setup must run before each rendering.
 * SetWidth fixes the size that sizeHint reports and paint uses.
 */
#include "KTColorSampleDelegate.h"

#include <KTColorSampleModel.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>

namespace {

// Places one label in the grid. A zero minimum width or maximum height means that no such limit is
// set.
struct SampleLabelSpec
{
    // Becomes the label's object name, by which Label finds it again.
    const char* name;
    int row;
    int column;
    int minimumWidth;
    int maximumHeight;
};

// The caption row 0 and the value row 1 of the row widget.
const SampleLabelSpec kSampleLabels[] = {
    {"m_pXLbl", 0, 0, 0, 16},      {"m_pXPosLbl", 1, 0, 30, 0},    {"m_pDelimXYLbl", 1, 1, 0, 0},
    {"m_pYLbl", 0, 2, 0, 16},      {"m_pYPosLbl", 1, 2, 30, 0},    {"m_pComp1Lbl", 0, 4, 0, 0},
    {"m_pCom1Lbl", 1, 4, 20, 0},   {"m_pDelim12Lbl", 1, 5, 0, 0},  {"m_pComp2Lbl", 0, 6, 0, 16},
    {"m_pCom2Lbl", 1, 6, 20, 0},   {"m_pDelim23Lbl", 1, 7, 0, 0},  {"m_pComp3Lbl", 0, 8, 0, 16},
    {"m_pCom3Lbl", 1, 8, 20, 0},   {"m_pDelim34Lbl", 1, 9, 0, 0},  {"m_pComp4Lbl", 0, 10, 0, 16},
    {"m_pCom4Lbl", 1, 10, 20, 0},
};

} // namespace

// The row widget has no parent, because a delegate is not a widget and cannot be one; m_row owns
// it instead.
KTColorSampleDelegate::KTColorSampleDelegate(QObject* parent) : QStyledItemDelegate(parent), m_row(new QWidget)
{
    m_row->setObjectName(QStringLiteral("KTColorSampleDelegate"));
    m_row->setAutoFillBackground(false);
    m_row->setWindowTitle(QStringLiteral("Form"));
    m_row->resize(176, 28);
    auto* outer = new QGridLayout(m_row.get());
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* line = new QHBoxLayout;
    line->setObjectName(QStringLiteral("horizontalLayout"));
    line->setSpacing(0);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    QFont small = m_row->font();
    small.setPointSize(7);
    const QString comma = QCoreApplication::translate("KTColorSampleDelegate", ",");
    for (const SampleLabelSpec& spec : kSampleLabels) {
        auto* label = new QLabel(m_row.get());
        label->setObjectName(QLatin1String(spec.name));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(small);
        if (spec.minimumWidth)
            label->setMinimumWidth(spec.minimumWidth);
        if (spec.maximumHeight)
            label->setMaximumHeight(spec.maximumHeight);
        // The commas get their text once here, while the other labels are filled for each row in
        // Setup.
        if (QByteArray(spec.name).startsWith("m_pDelim"))
            label->setText(comma);
        grid->addWidget(label, spec.row, spec.column);
    }
    // Column 3 is left free by the table; the spacer spans both rows there and parts the position
    // from the colour components.
    grid->addItem(new QSpacerItem(17, 17), 0, 3, 2, 1);
    line->addLayout(grid);
    auto* swatch = new QLabel(m_row.get());
    swatch->setObjectName(QStringLiteral("m_pColorLbl"));
    swatch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    swatch->setMinimumSize(16, 16);
    swatch->setMaximumSize(16, 16);
    line->addWidget(swatch);
    outer->addLayout(line, 0, 0);
}

KTColorSampleDelegate::~KTColorSampleDelegate() = default;

// Looks a label up by object name and gives null for an unknown one. Callers use the result
// directly, so their names must match those set in the constructor.
QLabel* KTColorSampleDelegate::Label(const char* name) const
{
    return m_row->findChild<QLabel*>(QLatin1String(name));
}

// The cap is one pixel below the requested width, and resize respects it: a width of 200 gives
// 199, unless the layout's minimum is larger.
void KTColorSampleDelegate::SetWidth(int width)
{
    m_row->setMaximumWidth(width - 1);
    m_row->resize(width, m_row->sizeHint().height());
}

QSize KTColorSampleDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return m_row->size();
}

void KTColorSampleDelegate::Setup(const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    // The cast gives null for any other model, a proxy included; the row then shows position 0, 0
    // and no colour.
    auto* model = const_cast<KTColorSampleModel*>(qobject_cast<const KTColorSampleModel*>(index.model()));
    QPoint point;
    QColor color(0, 0, 0, 0);
    if (model) {
        model->GetPoint(index.row(), point);
        // Resets the colour so that a failed read cannot leave a partly written one. Alpha 0
        // stands for "no colour" from here on.
        if (!model->GetColor(index.row(), color))
            color = QColor(0, 0, 0, 0);
    }
    // The display role carries the number of the sample format, not a text.
    const int format = index.data(Qt::DisplayRole).toInt();
    Label("m_pXLbl")->setText(QStringLiteral("X"));
    Label("m_pYLbl")->setText(QStringLiteral("Y"));
    Label("m_pXPosLbl")->setText(QString::number(point.x()));
    Label("m_pYPosLbl")->setText(QString::number(point.y()));
    const bool shown = color.alpha() != 0;
    // Handles one caption and value pair: n = 2 gives m_pComp2Lbl for the caption and m_pCom2Lbl
    // for the number. Hidden labels keep their old text.
    const auto component = [this](int n, bool visible, const QString& caption, int value) {
        QLabel* captionLabel = Label(QStringLiteral("m_pComp%1Lbl").arg(n).toLatin1().constData());
        QLabel* valueLabel = Label(QStringLiteral("m_pCom%1Lbl").arg(n).toLatin1().constData());
        if (visible) {
            captionLabel->setText(caption);
            valueLabel->setText(QString::number(value));
        }
        captionLabel->setVisible(visible);
        valueLabel->setVisible(visible);
    };
    if (format == KTColorSampleModel::SampleRGB) {
        component(1, shown, QStringLiteral("R"), color.red());
        component(2, shown, QStringLiteral("G"), color.green());
        component(3, shown, QStringLiteral("B"), color.blue());
        component(4, false, QString(), 0);
        Label("m_pDelim34Lbl")->setVisible(false);
    } else if (format == KTColorSampleModel::SampleCMYK) {
        // An RGB row painted before may have hidden this comma on the shared widget, so it has to
        // be shown again.
        Label("m_pDelim34Lbl")->setVisible(true);
        // QColor gives these components in the range 0 to 255, not as percentages.
        component(1, shown, QStringLiteral("C"), color.cyan());
        component(2, shown, QStringLiteral("M"), color.magenta());
        component(3, shown, QStringLiteral("Y"), color.yellow());
        component(4, shown, QStringLiteral("K"), color.black());
    }
    QLabel* swatch = Label("m_pColorLbl");
    QPixmap fill(swatch->size());
    QColor opaque = color;
    // A half-transparent sample is shown in its full colour; alpha 0 stays, which leaves the
    // swatch empty.
    if (opaque.alpha() != 0)
        opaque.setAlpha(255);
    fill.fill(opaque);
    swatch->setPixmap(fill);
    // Showing or hiding labels only schedules a new layout. Running it now makes the rendering use
    // this row's arrangement.
    m_row->layout()->activate();
}

void KTColorSampleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    painter->save();
    painter->translate(option.rect.topLeft());
    Setup(index);
    QPixmap picture(m_row->size());
    picture.fill(Qt::transparent);
    if (option.state & QStyle::State_Selected) {
        QPainter selection(&picture);
        selection.fillRect(m_row->rect(), QColor(0, 140, 255));
    }
    // Only the children are drawn, without the widget's own background, so the selection fill or
    // the transparent ground stays visible behind the labels.
    m_row->render(&picture, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
    painter->drawPixmap(0, 0, picture);
    painter->restore();
}
