#pragma once

// The pieces the brush tools' option bars are built from, on top of the
// common option bar pieces: the two brush buttons, the value fields with
// their captions and the blend-mode list.

#include "VLBrushToolbarWidget.h"
#include "VLOptionBarForm.h"

#include <KTCommonComboBox.h>
#include <VLSpinBoxWithSlider.h>

namespace VLBrushBarForm {

// The bar's grid with its one row (spacing 2, no margins).
inline QHBoxLayout* Begin(QWidget* bar, const char* formName, const char* context, const char* title,
                          const QSize& size)
{
    QGridLayout* grid = VLOptionBarForm::BeginBar(bar, formName, context, title, size);
    QHBoxLayout* row = VLOptionBarForm::InnerRow(grid);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

inline QLabel* ToolPicture(QWidget* bar, const char* image)
{
    QLabel* label = VLOptionBarForm::Picture(bar, QLatin1String(image));
    label->setObjectName(QStringLiteral("m_pPictureLabelMain"));
    label->setLineWidth(1);
    return label;
}

// The popup button: checkable, 24 x 24, "...", no keyboard focus.
inline QToolButton* PopupButton(QWidget* bar)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("m_pSelectSmallBrushSettingsBtn"));
    button->setFixedSize(24, 24);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(true);
    button->setText(QStringLiteral("..."));
    return button;
}

// The dock button: checkable, 24 x 24, empty text, with its tool tip.
inline QToolButton* DockButton(QWidget* bar, const char* context, const char* toolTip)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("m_pSelectBrushBtn"));
    button->setFixedSize(24, 24);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(true);
    button->setToolTip(QCoreApplication::translate(context, toolTip));
    return button;
}

// A value caption: 24 high, aligned right and vertically centred.
inline QLabel* Caption(QWidget* bar, const char* name, const char* context, const char* text)
{
    QLabel* label = VLOptionBarForm::Caption(bar, name, context, text);
    label->setFixedHeight(24);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A field of minimum..maximum at value with its suffix; a negative minimum
// keeps the spin box's own.
inline VLSpinBoxWithSlider* Field(QWidget* bar, const char* name, int minimum, int maximum, int value,
                                  const char* suffix)
{
    auto* field = new VLSpinBoxWithSlider(bar);
    field->setObjectName(QLatin1String(name));
    if (minimum >= 0)
        field->setMinimum(minimum);
    field->setMaximum(maximum);
    field->setValue(value);
    field->setSuffix(QLatin1String(suffix));
    return field;
}

// The brush size field: 1 to 2500 px, brush-size slider steps, no wheel.
inline VLSpinBoxWithSlider* SizeField(QWidget* bar, const char* name)
{
    VLSpinBoxWithSlider* field = Field(bar, name, 1, 2500, 1, " px");
    field->SetBrushFlagForSlider(true);
    field->SetIgnoreWheelEvent(true);
    return field;
}

inline VLSpinBoxWithSlider* HardnessField(QWidget* bar)
{
    return Field(bar, "m_pHardnessSpn", 0, 100, 100, "%");
}

// The thirteen blend modes, "Normal" current.
inline KTCommonComboBox* BlendList(QWidget* bar, const char* context, int minimumWidth, const char* toolTip)
{
    auto* list = new KTCommonComboBox(bar);
    list->setObjectName(QStringLiteral("m_pBlendCombo"));
    list->setMinimumWidth(minimumWidth);
    list->setMaxVisibleItems(30);
    list->setToolTip(QCoreApplication::translate(context, toolTip));
    for (int mode = 0; mode < VLBrushToolbarWidget::kBlendModeCount; ++mode)
        list->addItem(QCoreApplication::translate(context, VLBrushToolbarWidget::BlendModeName(mode)));
    list->setCurrentIndex(0);
    return list;
}

} // namespace VLBrushBarForm
