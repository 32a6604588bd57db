/*
 * Asks for the name, blend mode, opacity and label colour of a layer group. The constructor stores
 * the given values in m_data, builds the form, fills both combo boxes and then shows the values in
 * the widgets. Accept() reads the widgets back through SetData(), so GetData() returns the
 * starting values until then, and also after a cancel. Both combo boxes carry the enum value as
 * item data, so choices are found by value and not by row.
 */
#include "VLGroupDialog.h"

#include "VLGUI.h"

#include <KTCommonComboBox.h>
#include <KTResource.h>
#include <VLSpinBoxWithSlider.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPixmap>
#include <QtDebug>

#include <cmath>

namespace {

struct GroupColorEntry
{
    KTResource::ConstRole role;
    const char* name;
    QColor builtIn;
};

// Indexed directly by the Color value in GetGroupColor(), so the rows must stand in the order of
// the enum's values.
const GroupColorEntry kGroupColors[] = {
    {KTResource::LayerColorNoColor, QT_TRANSLATE_NOOP("VLGroupDialog", "No color"), QColor(0, 0, 0, 0)},
    {KTResource::LayerColorRed, QT_TRANSLATE_NOOP("VLGroupDialog", "Red"), QColor(210, 108, 139)},
    {KTResource::LayerColorOrange, QT_TRANSLATE_NOOP("VLGroupDialog", "Orange"), QColor(220, 143, 139)},
    {KTResource::LayerColorYellow, QT_TRANSLATE_NOOP("VLGroupDialog", "Yellow"), QColor(226, 188, 148)},
    {KTResource::LayerColorGreen, QT_TRANSLATE_NOOP("VLGroupDialog", "Green"), QColor(138, 182, 158)},
    {KTResource::LayerColorBlue, QT_TRANSLATE_NOOP("VLGroupDialog", "Blue"), QColor(141, 148, 216)},
    {KTResource::LayerColorViolet, QT_TRANSLATE_NOOP("VLGroupDialog", "Violet"), QColor(138, 116, 212)},
    {KTResource::LayerColorMagenta, QT_TRANSLATE_NOOP("VLGroupDialog", "Magenta"), QColor(194, 113, 208)},
};

} // namespace

QPair<QString, QColor> VLGroupDialog::GetGroupColor(Color color)
{
    const int value = int(color);
    // The table has eight rows, so values 0 to 7 are accepted; 8 or -1 gives an empty name, by
    // which SetData() recognises an unknown colour.
    if (value < 0 || value >= int(sizeof(kGroupColors) / sizeof(kGroupColors[0])))
        return {QString(), QColor(Qt::transparent)};
    const GroupColorEntry& entry = kGroupColors[value];
    const QVariant themed = KTResource::GetData(entry.role);
    QColor colour = themed.isValid() ? themed.value<QColor>() : entry.builtIn;
    // A theme entry may exist and still not convert to a colour, so the built-in one is the
    // fallback here too.
    if (!colour.isValid())
        colour = entry.builtIn;
    return {QCoreApplication::translate("VLGroupDialog", entry.name), colour};
}

namespace {

QString GroupTr(const char* text)
{
    // Callers mark their text with QT_TRANSLATE_NOOP so that the translation tools find it, since
    // this call sees only a variable.
    return QCoreApplication::translate("VLGroupDialog", text);
}

QLabel* GroupFormLabel(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(GroupTr(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

VLGroupDialog::VLGroupDialog(QString name, int mode, Color color, double opacity, QWidget* parent,
                             Qt::WindowFlags flags)
    : KTDialog(parent, flags)
{
    m_data.name = std::move(name);
    m_data.mode = mode;
    m_data.color = color;
    m_data.opacity = opacity;

    setObjectName(QStringLiteral("VLGroupDialogWindow"));
    QWidget* form = Content();
    form->setObjectName(QStringLiteral("VLGroupDialog"));
    form->setWindowTitle(GroupTr("Form"));
    form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* horizontal = new QHBoxLayout(form);
    horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_nameLabel = GroupFormLabel("m_nameLabel", QT_TRANSLATE_NOOP("VLGroupDialog", "Name:"), form);
    m_nameLineEdit = new QLineEdit(form);
    m_nameLineEdit->setObjectName(QStringLiteral("m_nameLineEdit"));
    m_blendModeLabel = GroupFormLabel("m_blendModeLabel", QT_TRANSLATE_NOOP("VLGroupDialog", "Blend mode:"), form);
    m_modeComboBox = new KTCommonComboBox(form);
    m_modeComboBox->setObjectName(QStringLiteral("m_modeComboBox"));
    m_modeComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_opacityLabel = GroupFormLabel("m_opacityLabel", QT_TRANSLATE_NOOP("VLGroupDialog", "Opacity:"), form);
    m_opacitySpinBox = new VLSpinBoxWithSlider(form);
    m_opacitySpinBox->setObjectName(QStringLiteral("m_opacitySpinBox"));
    m_opacitySpinBox->setRange(0, 100);
    m_opacitySpinBox->setValue(100);
    m_opacitySpinBox->setSuffix(QStringLiteral("%"));
    m_colorLabel = GroupFormLabel("m_colorLabel", QT_TRANSLATE_NOOP("VLGroupDialog", "Color:"), form);
    m_colorComboBox = new KTCommonComboBox(form);
    m_colorComboBox->setObjectName(QStringLiteral("m_colorComboBox"));
    grid->addWidget(m_nameLabel, 0, 0);
    // Spans the three remaining columns; the mode and opacity widgets below cover grid rows 1 and
    // 2, so the colour goes to row 3.
    grid->addWidget(m_nameLineEdit, 0, 1, 1, 3);
    grid->addWidget(m_blendModeLabel, 1, 0, 2, 1);
    grid->addWidget(m_modeComboBox, 1, 1, 2, 1);
    grid->addWidget(m_opacityLabel, 1, 2, 2, 1);
    grid->addWidget(m_opacitySpinBox, 1, 3, 2, 1);
    grid->addWidget(m_colorLabel, 3, 0);
    grid->addWidget(m_colorComboBox, 3, 1);
    horizontal->addLayout(grid);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, form);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    horizontal->addWidget(m_buttonBox, 0, Qt::AlignRight | Qt::AlignTop);

    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &VLGroupDialog::Accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &VLGroupDialog::Reject);
    setWindowTitle(GroupTr("New group from layers"));

    // The lists have to be filled before the selection is set, because findData() returns -1 on an
    // empty box.
    FillModes();
    FillColors();
    m_nameLineEdit->setText(m_data.name);
    m_modeComboBox->setCurrentIndex(m_modeComboBox->findData(m_data.mode));
    m_colorComboBox->setCurrentIndex(m_colorComboBox->findData(int(m_data.color)));
    // Truncated towards zero, then held to the spin box's range; the bound
    // first keeps a huge opacity from overflowing the integer.
    const double percent = std::isnan(opacity) ? 0.0 : qBound(-1.0, std::trunc(opacity * 100.0), 101.0);
    // An opacity of 0.5 gives 50, while 2.5 gives 250, is bounded to 101 and ends at 100. NaN,
    // which has no integer value, was replaced by 0.
    m_opacitySpinBox->setValue(int(percent));
}

VLGroupDialog::GroupData VLGroupDialog::GetData() const
{
    return m_data;
}

void VLGroupDialog::Accept()
{
    // The widgets are read before the base class accepts, so that GetData() is up to date for
    // whatever the acceptance sets off.
    SetData();
    KTDialog::Accept();
}

void VLGroupDialog::Reject()
{
    KTDialog::Reject();
}

void VLGroupDialog::FillModes()
{
    // Pass-through comes first and is not in the list of names, so name i lands in row i + 1.
    m_modeComboBox->addItem(VLGUI::GetTranslatedPassThroughMode(), int(VLGUI::BM_PASSTHGROUGH));
    const QMetaEnum modes = QMetaEnum::fromType<VLGUI::BlendingMode>();
    const QStringList names = VLGUI::GetSupportedBlendingModes();
    for (int i = 0; i < names.size(); ++i) {
        // Names and enum keys are paired by position. A name without a key is logged and left out,
        // since there is no mode to store with it.
        if (i >= modes.keyCount()) {
            qDebug("[%s:%d] %s", "src\\VLGroupDialog", 71, "Error to get blending mode.");
            continue;
        }
        m_modeComboBox->addItem(names.at(i), modes.value(i));
    }
}

void VLGroupDialog::FillColors()
{
    const QMetaEnum colors = QMetaEnum::fromType<Color>();
    const QSize iconSize = m_colorComboBox->iconSize();
    for (int i = 0; i < colors.keyCount(); ++i) {
        const Color value = Color(colors.value(i));
        const QPair<QString, QColor> label = GetGroupColor(value);
        QIcon icon;
        // NoColor keeps an empty icon, so its row shows only the text.
        if (value != NoColor) {
            QPixmap swatch(iconSize);
            swatch.fill(label.second);
            icon.addPixmap(swatch, QIcon::Normal, QIcon::Off);
        }
        m_colorComboBox->addItem(icon, label.first, int(value));
    }
}

void VLGroupDialog::SetData()
{
    m_data.name = m_nameLineEdit->text();
    m_data.mode = m_modeComboBox->currentData().toInt();
    bool ok = false;
    const int color = m_colorComboBox->currentData().toInt(&ok);
    // With no row selected, currentData() is invalid and ok is false; that case and a value
    // outside the colour table both store NoColor.
    m_data.color = ok && !GetGroupColor(Color(color)).first.isEmpty() ? Color(color) : NoColor;
    // Turns percent back into a fraction, for example 37 into 0.37.
    m_data.opacity = m_opacitySpinBox->value() * 0.01;
}
