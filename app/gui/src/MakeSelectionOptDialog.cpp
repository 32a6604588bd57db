/*
 * Asks how a new selection is to be combined with the existing one. The constructor builds the
 * whole form in code and fixes its size; after that the widgets themselves hold the state, and the
 * getters and setters work directly on them. The feather and anti-aliasing controls sit in a
 * disabled group, so their values come from the setters and not from the user.
 */
#include "MakeSelectionOptDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Looks texts up under the context "MakeSelectionOptions" instead of the class name. Strings
// marked with another context would not be found and would appear untranslated.
QString SelectionTr(const char* text)
{
    return QCoreApplication::translate("MakeSelectionOptions", text);
}

} // namespace

MakeSelectionOptDialog::MakeSelectionOptDialog(QWidget* parent) : KTDialog(parent)
{
    setObjectName(QStringLiteral("MakeSelectionOptDialog"));
    QWidget* form = Content();
    form->setObjectName(QStringLiteral("MakeSelectionOptions"));
    form->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(form);
    layout->setSpacing(6);

    auto* left = new QVBoxLayout;
    auto* rendering = new QGroupBox(SelectionTr("Rendering"), form);
    rendering->setObjectName(QStringLiteral("groupBox"));
    // Disabling the group disables the spin box and check box inside it as well. Setting their
    // values from code still works.
    rendering->setEnabled(false);
    auto* renderingLayout = new QVBoxLayout(rendering);
    auto* featherRow = new QHBoxLayout;
    featherRow->addWidget(new QLabel(SelectionTr("Feather radius:"), rendering));
    m_pFeatherSpn = new QSpinBox(rendering);
    m_pFeatherSpn->setObjectName(QStringLiteral("m_pFeatherSpn"));
    m_pFeatherSpn->setRange(0, 255);
    m_pFeatherSpn->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_pFeatherSpn->setFrame(true);
    featherRow->addWidget(m_pFeatherSpn);
    featherRow->addWidget(new QLabel(SelectionTr("pixels"), rendering));
    renderingLayout->addLayout(featherRow);
    auto* antialiasRow = new QHBoxLayout;
    m_pAntialiasedChb = new QCheckBox(SelectionTr("Anti-aliased"), rendering);
    m_pAntialiasedChb->setObjectName(QStringLiteral("m_pAntialiasedChb"));
    antialiasRow->addWidget(m_pAntialiasedChb);
    antialiasRow->addStretch();
    renderingLayout->addLayout(antialiasRow);
    left->addWidget(rendering);

    auto* operation = new QGroupBox(SelectionTr("Operation"), form);
    operation->setObjectName(QStringLiteral("groupBox_2"));
    auto* operationLayout = new QVBoxLayout(operation);
    operationLayout->setSpacing(10);
    // The button pointer is passed by reference, so creating the button also fills the member. The
    // text arrives untranslated; QT_TRANSLATE_NOOP only marks it for the translation tools, and
    // the lookup happens here.
    const auto addOption = [&](QRadioButton*& button, const char* name, const char* text) {
        button = new QRadioButton(SelectionTr(text), operation);
        button->setObjectName(QLatin1String(name));
        operationLayout->addWidget(button);
    };
    addOption(m_pNewSel, "m_pNewSel", QT_TRANSLATE_NOOP("MakeSelectionOptions", "New selection"));
    addOption(m_pAddSel, "m_pAddSel", QT_TRANSLATE_NOOP("MakeSelectionOptions", "Add to selection"));
    addOption(m_pSubSel, "m_pSubSel", QT_TRANSLATE_NOOP("MakeSelectionOptions", "Subtract from selection"));
    addOption(m_pIntSel, "m_pIntSel", QT_TRANSLATE_NOOP("MakeSelectionOptions", "Intersect with selection"));
    // Radio buttons under one parent exclude each other, so from here on one of the four stays
    // checked. GetSelectionOption() relies on that.
    m_pNewSel->setChecked(true);
    left->addWidget(operation);
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    m_pOkCancelBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, form);
    m_pOkCancelBox->setObjectName(QStringLiteral("m_pOkCancelBox"));
    right->addWidget(m_pOkCancelBox);
    right->addStretch();
    layout->addLayout(right);

    // The form names the window; the kernel's title bar shows it.
    form->setWindowTitle(SelectionTr("Make selection"));
    setWindowTitle(form->windowTitle());
    connect(m_pOkCancelBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(m_pOkCancelBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);

    form->resize(form->sizeHint());
    // Done once all widgets are in place, as the size hint depends on them. Equal minimum and
    // maximum sizes keep the window from being resized.
    resize(sizeHint());
    setMinimumSize(sizeHint());
    setMaximumSize(sizeHint());
}

// Limits what the user can click but leaves the checked option alone. If Add was set before,
// GetSelectionOption() still returns Add until SetSelectionOption(New) is called.
void MakeSelectionOptDialog::DisableAllExceptNew()
{
    m_pNewSel->setEnabled(true);
    for (QRadioButton* button : {m_pAddSel, m_pSubSel, m_pIntSel})
        button->setEnabled(false);
}

MakeSelectionOptDialog::SelectionOption MakeSelectionOptDialog::GetSelectionOption() const
{
    if (m_pNewSel->isChecked())
        return New;
    if (m_pAddSel->isChecked())
        return Add;
    if (m_pSubSel->isChecked())
        return Subtract;
    // One button is always checked, so if it is none of the first three it is the intersect
    // button.
    return Intersect;
}

void MakeSelectionOptDialog::SetSelectionOption(SelectionOption option)
{
    switch (option) {
    case New:
        m_pNewSel->setChecked(true);
        break;
    case Add:
        m_pAddSel->setChecked(true);
        break;
    case Subtract:
        m_pSubSel->setChecked(true);
        break;
    // Intersect also stands for any value outside the enumeration, which matches the last return
    // of GetSelectionOption().
    default:
        m_pIntSel->setChecked(true);
        break;
    }
}

// The result is a whole number from 0 to 255, so a fraction passed to SetFeather() does not come
// back.
double MakeSelectionOptDialog::GetFeather() const
{
    return m_pFeatherSpn->value();
}

void MakeSelectionOptDialog::SetFeather(double radius)
{
    // Held to the spin box's range before the conversion, so no radius can
    // overflow the integer.
    const double held = std::isnan(radius) ? 0.0 : qBound(-1.0, std::trunc(radius), 256.0);
    // The spin box does the final clamping, as the bounds lie one step outside its range. 300.7 is
    // held to 256 and ends as 255, -5 is held to -1 and ends as 0, and 12.9 is cut to 12.
    m_pFeatherSpn->setValue(int(held));
}

bool MakeSelectionOptDialog::IsAntialiased() const
{
    return m_pAntialiasedChb->isChecked();
}

void MakeSelectionOptDialog::SetAntialiased(bool on)
{
    m_pAntialiasedChb->setChecked(on);
}
