#include "VLTextFit.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <functional>

namespace {

// Measures again whenever what the width depends on changes; a child of
// the widget, so it goes with it.
class TextFitWatcher : public QObject
{
public:
    TextFitWatcher(QWidget* widget, std::function<void()> fit) : QObject(widget), m_fit(std::move(fit))
    {
        widget->installEventFilter(this);
    }
    void Fit() const { m_fit(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            m_fit();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> m_fit;
};

} // namespace

namespace VLTextFit {

int ComboWidth(const QComboBox* combo)
{
    if (!combo)
        return 0;
    int text = 0;
    for (int i = 0; i < combo->count(); ++i)
        text = std::max(text, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
    // What the style takes beside the field (frame, padding, arrow) at any
    // width; the label is drawn a pixel in from each side of the field.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.rect = QRect(0, 0, 1000, std::max(combo->height(), combo->fontMetrics().height()));
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const bool icons = combo->iconSize().width() > 0 && combo->count() > 0 && !combo->itemIcon(0).isNull();
    return text + (option.rect.width() - field.width()) + 2 + (icons ? combo->iconSize().width() + 4 : 0);
}

void KeepComboItemsWhole(QComboBox* combo)
{
    if (!combo)
        return;
    auto* watcher = new TextFitWatcher(combo, [combo] { combo->setMinimumWidth(ComboWidth(combo)); });
    QAbstractItemModel* model = combo->model();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(model, signal, watcher, [watcher] { watcher->Fit(); });
    QObject::connect(model, &QAbstractItemModel::dataChanged, watcher, [watcher] { watcher->Fit(); });
    QObject::connect(model, &QAbstractItemModel::modelReset, watcher, [watcher] { watcher->Fit(); });
    watcher->Fit();
}

int LineEditWidth(const QLineEdit* edit, const QString& sample)
{
    if (!edit)
        return 0;
    // As the field's own size hint adds its margins, frame and padding to a
    // text width (its inner margin is 2 pixels a side).
    const QMargins text = edit->textMargins();
    const QMargins contents = edit->contentsMargins();
    const int width = edit->fontMetrics().horizontalAdvance(sample) + 2 * 2 + text.left() + text.right() +
                      contents.left() + contents.right() + 1;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QSize size(width, std::max(edit->fontMetrics().height(), 14));
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, size, edit).width();
}

void KeepTextWhole(QLineEdit* edit, const QString& sample)
{
    if (!edit)
        return;
    auto* watcher =
        new TextFitWatcher(edit, [edit, sample] { edit->setFixedWidth(LineEditWidth(edit, sample)); });
    watcher->Fit();
}

int SpinBoxWidth(const QAbstractSpinBox* spin, const QString& sample)
{
    if (!spin)
        return 0;
    // The field inside is a line edit: its text sits 2 pixels in from each
    // side, and a pixel more keeps the cursor after the last letter.
    const QLineEdit* edit = spin->findChild<QLineEdit*>();
    const QMargins text = edit ? edit->textMargins() : QMargins();
    const QFontMetrics metrics = edit ? edit->fontMetrics() : spin->fontMetrics();
    const int field = metrics.horizontalAdvance(sample) + 2 * 2 + text.left() + text.right() + 1;
    // What the style takes beside the field (frame, padding, buttons) at
    // any width.
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.frame = spin->hasFrame();
    option.buttonSymbols = spin->buttonSymbols();
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    if (spin->buttonSymbols() != QAbstractSpinBox::NoButtons)
        option.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.rect = QRect(0, 0, 1000, std::max(spin->height(), metrics.height()));
    const QRect edited = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, spin);
    return field + (option.rect.width() - edited.width());
}

void KeepValuesWhole(QSpinBox* spin)
{
    if (!spin)
        return;
    auto* watcher = new TextFitWatcher(spin, [spin] {
        QString widest;
        int width = -1;
        const QFontMetrics metrics = spin->fontMetrics();
        for (int value : {spin->minimum(), spin->maximum()}) {
            const QString text = spin->prefix() + QString::number(value) + spin->suffix();
            if (metrics.horizontalAdvance(text) > width) {
                width = metrics.horizontalAdvance(text);
                widest = text;
            }
        }
        spin->setFixedWidth(SpinBoxWidth(spin, widest));
    });
    watcher->Fit();
}

} // namespace VLTextFit
