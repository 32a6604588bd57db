/*
 * Edits cyan, magenta, yellow and black shifts for a set of colour ranges, one range at a time,
 * plus a relative or absolute mode. The combo's index selects the entry of m_params.list that the
 * four spin boxes show and change: ShowRange copies that entry to the boxes, and OnValueChanged
 * copies the boxes back. m_silent separates the two directions, so that showing a range is not
 * taken for an edit. MakeJob and ConvertImage build their transformation from the same m_params.
 */
#include "VLSelectiveColorsWidget.h"

#include "private/KTTuningForms.h"

#include <KTCommonComboBox.h>
#include <VLDiagnostics.h>
#include <VLSelectiveColorsTransformation.h>
#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr const char* kSelectiveContext = "SelectiveColorsWidget";

struct TargetColor
{
    const char* text;
    int r, g, b;
};

// The order is part of the data: a row's position becomes its combo index, which is used directly
// as the index into m_params.list. Cyans, for example, is row 3 and edits list entry 3. Moving a
// row would tie its name to another range's values.
constexpr TargetColor kTargetColors[SelectiveParamsList::RangeCount] = {
    {QT_TRANSLATE_NOOP("VLSelectiveColorsWidget", "Reds"), 197, 32, 83},
    {QT_TRANSLATE_NOOP("VLSelectiveColorsWidget", "Yellows"), 247, 205, 88},
    {QT_TRANSLATE_NOOP("VLSelectiveColorsWidget", "Greens"), 0, 152, 87},
    {QT_TRANSLATE_NOOP("VLSelectiveColorsWidget", "Cyans"), 78, 169, 222},
    {QT_TRANSLATE_NOOP("VLSelectiveColorsWidget", "Blues"), 36, 108, 188},
    {QT_TRANSLATE_NOOP("VLSelectiveColorsWidget", "Magentas"), 158, 58, 178},
    {QT_TRANSLATE_NOOP("VLSelectiveColorsWidget", "Whites"), 255, 255, 255},
    {QT_TRANSLATE_NOOP("VLSelectiveColorsWidget", "Neutrals"), 148, 148, 148},
    {QT_TRANSLATE_NOOP("VLSelectiveColorsWidget", "Blacks"), 0, 0, 0},
};

// Maps a control's index to its field, in the same order as the inks table in the constructor and
// the m_spins array: 1 is magenta, and whatever is not 0, 1 or 2 is black. It returns a reference,
// so the same call serves for reading and for writing.
qint32& Ink(SelectiveParams& p, int ink)
{
    return ink == 0 ? p.cyan : ink == 1 ? p.magenta : ink == 2 ? p.yellow : p.black;
}

} // namespace

QDataStream& operator<<(QDataStream& stream, const SelectiveParamsList& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write selective colors data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, SelectiveParamsList& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read selective colors data error."));
        // A failed read may leave some ranges filled, so the list is replaced as a whole by the
        // default one.
        params = SelectiveParamsList();
    }
    return stream;
}

VLSelectiveColorsWidget::VLSelectiveColorsWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kSelectiveContext, 357, 303, "Selective Color");
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setVerticalSpacing(3);
    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout_5"));
    column->setSpacing(6);
    grid->addLayout(column, 0, 0);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    auto* colorsRow = new QHBoxLayout;
    colorsRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    colorsRow->setSpacing(6);
    auto* colorsLabel = new QLabel(QCoreApplication::translate(kSelectiveContext, "Colors:"), content);
    colorsLabel->setObjectName(QStringLiteral("label"));
    colorsRow->addWidget(colorsLabel);
    m_colors = new KTCommonComboBox(content);
    m_colors->setObjectName(QStringLiteral("m_pColors"));
    m_colors->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    colorsRow->addWidget(m_colors);
    column->addLayout(colorsRow);

    struct InkNames
    {
        const char* block;
        const char* row;
        const char* label;
        const char* text;
        const char* spin;
        const char* slider;
    };
    const InkNames inks[4] = {
        {"verticalLayout", "horizontalLayout", "label_2", "Cyan:", "m_pCyan", "m_pCyanSlider"},
        {"verticalLayout_2", "horizontalLayout_3", "label_3", "Magenta:", "m_pMagenta", "m_pMagentaSlider"},
        {"verticalLayout_3", "horizontalLayout_4", "label_4", "Yellow:", "m_pYellow", "m_pYellowSlider"},
        {"verticalLayout_4", "horizontalLayout_5", "label_5", "Black:", "m_pBlack", "m_pBlackSlider"},
    };
    for (int i = 0; i < 4; ++i) {
        auto* block = new QVBoxLayout;
        block->setObjectName(QLatin1String(inks[i].block));
        block->setSpacing(3);
        auto* row = new QHBoxLayout;
        row->setObjectName(QLatin1String(inks[i].row));
        auto* label = new QLabel(QCoreApplication::translate(kSelectiveContext, inks[i].text), content);
        label->setObjectName(QLatin1String(inks[i].label));
        row->addWidget(label);
        row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        m_spins[i] = new VLSpinBox(content);
        m_spins[i]->setObjectName(QLatin1String(inks[i].spin));
        // Box and slider share the same limits, so neither cuts off a value that the other passes
        // on.
        m_spins[i]->setRange(-SelectiveParamsList::Limit, SelectiveParamsList::Limit);
        m_spins[i]->setSuffix(QStringLiteral("%"));
        row->addWidget(m_spins[i]);
        block->addLayout(row);
        m_sliders[i] = new VLSlider(Qt::Horizontal, content);
        m_sliders[i]->setObjectName(QLatin1String(inks[i].slider));
        m_sliders[i]->setRange(-SelectiveParamsList::Limit, SelectiveParamsList::Limit);
        block->addWidget(m_sliders[i]);
        column->addLayout(block);
        // The links run both ways and settle at once, since setting an equal value emits no
        // signal. A drag of the slider therefore reaches OnValueChanged through the box, and needs
        // no connection of its own.
        connect(m_sliders[i], &QSlider::valueChanged, m_spins[i], &QSpinBox::setValue);
        connect(m_spins[i], QOverload<int>::of(&QSpinBox::valueChanged), m_sliders[i], &VLSlider::setValue);
        connect(m_spins[i], QOverload<int>::of(&QSpinBox::valueChanged), this, &VLSelectiveColorsWidget::OnValueChanged);
    }

    auto* modeRow = new QHBoxLayout;
    modeRow->setObjectName(QStringLiteral("horizontalLayout_6"));
    modeRow->setSpacing(6);
    modeRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_relative = new QRadioButton(QCoreApplication::translate(kSelectiveContext, "Relative"), content);
    m_relative->setObjectName(QStringLiteral("m_pRelative"));
    m_relative->setChecked(true);
    m_absolute = new QRadioButton(QCoreApplication::translate(kSelectiveContext, "Absolute"), content);
    m_absolute->setObjectName(QStringLiteral("m_pAbsolute"));
    modeRow->addWidget(m_relative);
    modeRow->addWidget(m_absolute);
    modeRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(modeRow);

    // The combo is filled before its signal is connected, because adding the first item moves the
    // index from -1 to 0 and would already call OnTargetColorsChanged.
    InsertTargetColors();
    connect(m_colors, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VLSelectiveColorsWidget::OnTargetColorsChanged);
    // The clicked signal is used rather than toggled: the setChecked call in SetValue does not
    // emit it, so loading a value does not look like a change of mode.
    connect(m_relative, &QRadioButton::clicked, this, &VLSelectiveColorsWidget::OnModeChanged);
    connect(m_absolute, &QRadioButton::clicked, this, &VLSelectiveColorsWidget::OnModeChanged);
    SetValue(SelectiveParamsList());
}

VLSelectiveColorsWidget::~VLSelectiveColorsWidget() = default;

void VLSelectiveColorsWidget::InsertTargetColors()
{
    for (const TargetColor& color : kTargetColors) {
        QPixmap icon(16, 16);
        icon.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixmap is handed to the icon. The
            // default pen adds an outline, which keeps the white swatch visible, and a 15 by 15
            // rectangle with that one-pixel line covers the full 16 by 16 icon.
            QPainter painter(&icon);
            painter.setBrush(QColor(color.r, color.g, color.b));
            painter.drawRect(0, 0, 15, 15);
        }
        m_colors->addItem(QIcon(icon), QCoreApplication::translate("VLSelectiveColorsWidget", color.text));
    }
}

SelectiveParamsList VLSelectiveColorsWidget::GetValue() const
{
    return m_params;
}

void VLSelectiveColorsWidget::ShowRange()
{
    // The old flag is saved and put back instead of being cleared, because Reset gets here through
    // the combo's signal while it holds m_silent itself.
    const bool silent = m_silent;
    // Without the flag, setting the first box would run OnValueChanged, which reads all four
    // boxes. The three not yet updated still hold the previous range's values, and those would be
    // written into the newly selected range.
    m_silent = true;
    // A copy, since Ink needs a modifiable object and showing must not touch m_params. The lower
    // bound of 0 covers a combo without a selection, whose index is -1.
    SelectiveParams range = m_params.list.at(std::max(0, m_colors->currentIndex()));
    for (int i = 0; i < 4; ++i)
        m_spins[i]->setValue(Ink(range, i));
    m_silent = silent;
}

// Keeps the normalized form of the list, so GetValue returns that rather than the argument as
// passed. The selected range stays as it is and no change signal is emitted; Reset sends its own.
void VLSelectiveColorsWidget::SetValue(const SelectiveParamsList& params)
{
    m_params = params.Normalized();
    ShowRange();
    (m_params.mode == SelectiveParamsList::Absolute ? m_absolute : m_relative)->setChecked(true);
}

void VLSelectiveColorsWidget::OnValueChanged()
{
    if (m_silent)
        return;
    SelectiveParams& range = m_params.list[std::max(0, m_colors->currentIndex())];
    for (int i = 0; i < 4; ++i)
        Ink(range, i) = m_spins[i]->value();
    emit AboutUserParamsChanged();
    emit DataChanged();
    emit ValueChanged();
}

void VLSelectiveColorsWidget::OnTargetColorsChanged()
{
    ShowRange();
}

void VLSelectiveColorsWidget::OnModeChanged()
{
    const int mode = m_relative->isChecked() ? SelectiveParamsList::Relative : SelectiveParamsList::Absolute;
    // Clicking the button that is already checked emits clicked too, and ends here without a
    // signal.
    if (mode == m_params.mode)
        return;
    m_params.mode = mode;
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void VLSelectiveColorsWidget::Reset()
{
    // Going back to the first range calls ShowRange while the old values are still in m_params.
    // That is harmless to the data because SetValue replaces them right after and fills the boxes
    // again. The signals below go out even if everything was at its default.
    m_silent = true;
    m_colors->setCurrentIndex(0);
    m_silent = false;
    SetValue(SelectiveParamsList());
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

KTPreviewEngine::Kernel VLSelectiveColorsWidget::MakeJob() const
{
    // The job carries its own transformation, built from the ranges now.
    return MakeTransformationJob(VLSelectiveColorsTransformation(m_params));
}

void VLSelectiveColorsWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                           const QRect& rect)
{
    ApplyTransformation(VLSelectiveColorsTransformation(m_params), image, selection, offset, rect);
}
