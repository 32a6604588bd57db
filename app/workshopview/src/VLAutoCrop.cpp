/*
 * Lets the user choose how an image is auto-cropped: what decides the crop colour, which sides are
 * cut and with what tolerance. The form class builds the widgets once, in the dialog's
 * constructor, and they hold the only copy of the settings. The getters read them and the setters
 * write them, so both work whether or not the dialog has been shown. It opens with Auto, all four
 * sides and a tolerance of 15.
 */
#include "VLAutoCrop.h"

#include "VLApplication.h"
#include "VLSpecialStyle.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const char kAutoCropContext[] = "AutoCrop";

QString AutoCropText(const char* text)
{
    return QCoreApplication::translate(kAutoCropContext, text);
}

// Returns the widget with its own type, so creating, naming and assigning fit in one expression.
template <class Widget>
Widget* AutoCropNamed(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

// Holds pointers into the dialog's widget tree without owning them: the widgets are freed by their
// Qt parents, and this object by the dialog.
class VLAutoCropForm
{
public:
    QGroupBox* groupBox = nullptr;
    QRadioButton* m_pTransparent = nullptr;
    QRadioButton* m_pLeftTop = nullptr;
    QRadioButton* m_pBottomRight = nullptr;
    QRadioButton* m_pAuto = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QCheckBox* m_pLeft = nullptr;
    QCheckBox* m_pTop = nullptr;
    QCheckBox* m_pRight = nullptr;
    QCheckBox* m_pBottom = nullptr;
    QGroupBox* groupBox_3 = nullptr;
    QLabel* label = nullptr;
    QSpinBox* m_pTolerance = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;

    // The side boxes with their flags.
    QList<QPair<QCheckBox*, VLAutoCrop::Area>> Sides() const
    {
        // The one table that ties a box to its flag; Build, GetArea and SetArea all walk it. It
        // reads the members at the time of the call, so the boxes must exist before it is used.
        return {{m_pLeft, VLAutoCrop::Left}, {m_pTop, VLAutoCrop::Top}, {m_pRight, VLAutoCrop::Right},
                {m_pBottom, VLAutoCrop::Bottom}};
    }

    void Build(QWidget* content)
    {
        content->setObjectName(QStringLiteral("AutoCrop"));
        content->resize(307, 356);
        auto* column = new QVBoxLayout(content);
        groupBox = AutoCropNamed(new QGroupBox(AutoCropText("Crop mode"), content), "groupBox");
        auto* modes = new QGridLayout(groupBox);
        modes->setVerticalSpacing(8);
        // A margin of -1 leaves left and right to the style; just top and bottom are fixed at 16.
        modes->setContentsMargins(-1, 16, -1, 16);
        m_pTransparent = AutoCropNamed(new QRadioButton(AutoCropText("Transparent"), groupBox), "m_pTransparent");
        m_pLeftTop = AutoCropNamed(new QRadioButton(AutoCropText("Left top pixel"), groupBox), "m_pLeftTop");
        m_pBottomRight =
            AutoCropNamed(new QRadioButton(AutoCropText("Bottom right pixel"), groupBox), "m_pBottomRight");
        m_pAuto = AutoCropNamed(new QRadioButton(AutoCropText("Auto"), groupBox), "m_pAuto");
        // Radio buttons with one parent exclude each other, so from here on exactly one mode is
        // checked.
        m_pAuto->setChecked(true);
        int row = 0;
        for (QRadioButton* each : {m_pTransparent, m_pLeftTop, m_pBottomRight, m_pAuto})
            modes->addWidget(each, row++, 0);
        column->addWidget(groupBox);

        groupBox_2 = AutoCropNamed(new QGroupBox(AutoCropText("Crop areas"), content), "groupBox_2");
        auto* sides = new QGridLayout(groupBox_2);
        sides->setVerticalSpacing(8);
        sides->setContentsMargins(-1, 16, -1, 16);
        m_pLeft = AutoCropNamed(new QCheckBox(AutoCropText("Left"), groupBox_2), "m_pLeft");
        m_pTop = AutoCropNamed(new QCheckBox(AutoCropText("Top"), groupBox_2), "m_pTop");
        m_pRight = AutoCropNamed(new QCheckBox(AutoCropText("Right"), groupBox_2), "m_pRight");
        m_pBottom = AutoCropNamed(new QCheckBox(AutoCropText("Bottom"), groupBox_2), "m_pBottom");
        sides->addWidget(m_pLeft, 0, 0);
        sides->addWidget(m_pTop, 0, 1);
        sides->addWidget(m_pRight, 1, 0);
        sides->addWidget(m_pBottom, 1, 1);
        // Has to follow the creation of all four boxes, since Sides would otherwise hand out null
        // pointers.
        for (const auto& side : Sides())
            side.first->setChecked(true);
        column->addWidget(groupBox_2);

        groupBox_3 = AutoCropNamed(new QGroupBox(AutoCropText("Options"), content), "groupBox_3");
        auto* options = new QHBoxLayout(groupBox_3);
        options->setContentsMargins(-1, 16, -1, 16);
        label = AutoCropNamed(new QLabel(AutoCropText("Tolerance:"), groupBox_3), "label");
        m_pTolerance = AutoCropNamed(new QSpinBox(groupBox_3), "m_pTolerance");
        // The spin box enforces this range for typed values and for SetTolerance alike.
        m_pTolerance->setRange(0, 255);
        m_pTolerance->setValue(15);
        options->addWidget(label);
        options->addWidget(m_pTolerance);
        options->addStretch();
        column->addWidget(groupBox_3);

        m_pButtonBox = AutoCropNamed(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, content),
                                     "m_pButtonBox");
        column->addWidget(m_pButtonBox);
        // Ties the content to the layout's size hint, so the user can't resize it and the size
        // given at the top does not last.
        column->setSizeConstraint(QLayout::SetFixedSize);

        // The sides are visited down the columns of their grid: Left and Right stand in the first
        // column, Top and Bottom in the second.
        QWidget* order[] = {m_pTransparent, m_pLeftTop, m_pBottomRight, m_pAuto, m_pLeft,
                            m_pRight,       m_pTop,     m_pBottom,      m_pTolerance};
        // Links each widget to the one before it, so nine widgets need eight calls, starting at
        // index 1.
        for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
            QWidget::setTabOrder(order[i - 1], order[i]);
    }
};

VLAutoCrop::VLAutoCrop(QWidget* parent) : KTDialog(parent), m_form(new VLAutoCropForm())
{
    // Comes first, because the form's pointers are null until it has run and the connections below
    // use them.
    m_form->Build(Content());
    setWindowTitle(AutoCropText("Auto-crop image"));
    connect(m_form->m_pButtonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(m_form->m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("VLAutoCrop"), QString(), VLApplication::GetTheme());
}

VLAutoCrop::~VLAutoCrop()
{
    delete m_form;
}

VLAutoCrop::Mode VLAutoCrop::GetMode() const
{
    if (m_form->m_pTransparent->isChecked())
        return Transparent;
    if (m_form->m_pLeftTop->isChecked())
        return LeftTopPixel;
    if (m_form->m_pBottomRight->isChecked())
        return BottomRightPixel;
    // Auto needs no test: it is what remains when none of the other three is checked.
    return Auto;
}

void VLAutoCrop::SetMode(Mode mode)
{
    // A value outside the enum is ignored and the present mode stays. The test relies on
    // Transparent being the lowest value and Auto the highest.
    if (mode < Transparent || mode > Auto)
        return;
    // Qt refuses to uncheck the checked button of an exclusive set, so the order does not matter.
    // From Auto to LeftTopPixel, the second call checks the new button and thereby clears Auto,
    // and the others change nothing.
    m_form->m_pTransparent->setChecked(mode == Transparent);
    m_form->m_pLeftTop->setChecked(mode == LeftTopPixel);
    m_form->m_pBottomRight->setChecked(mode == BottomRightPixel);
    m_form->m_pAuto->setChecked(mode == Auto);
}

VLAutoCrop::Areas VLAutoCrop::GetArea() const
{
    // Starts empty and gathers a flag per checked box: Left and Bottom checked give Left | Bottom,
    // and no box checked gives no flag.
    Areas area;
    for (const auto& side : m_form->Sides()) {
        if (side.first->isChecked())
            area |= side.second;
    }
    return area;
}

void VLAutoCrop::SetArea(Areas area)
{
    // Every box is set, so a side missing from the flags is unchecked and not left as it was.
    for (const auto& side : m_form->Sides())
        side.first->setChecked(area.testFlag(side.second));
}

int VLAutoCrop::GetTolerance() const
{
    return m_form->m_pTolerance->value();
}

void VLAutoCrop::SetTolerance(int tolerance)
{
    // The spin box clamps what it gets: 300 becomes 255 and -5 becomes 0.
    m_form->m_pTolerance->setValue(tolerance);
}
