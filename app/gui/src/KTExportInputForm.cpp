/*
 * Builds the frame shared by the dialogs that ask for a number: a titled group box with an empty
 * grid, and OK and Cancel below it. Build has to come first, since it creates the layout
 * AddButtons extends; the caller puts its fields into gridLayout in between. Connecting the two
 * buttons is left to the caller.
 */
#include "KTExportInputForm.h"

#include "KTDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

void KTExportInputForm::Build(KTDialog* dialog, const char* context, const QSize& size)
{
    QWidget* content = dialog->Content();
    content->setWindowTitle(QCoreApplication::translate(context, "Form"));
    content->setMinimumSize(size);
    auto* column = new QVBoxLayout(content);

    groupBox = new QGroupBox(QCoreApplication::translate(context, "Image conforms to:"), content);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    gridLayout = new QGridLayout(groupBox);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    QMargins margins = gridLayout->contentsMargins();
    margins.setTop(12);
    gridLayout->setContentsMargins(margins);
    column->addWidget(groupBox);
}

void KTExportInputForm::AddButtons(KTDialog* dialog, const char* context)
{
    QWidget* content = dialog->Content();
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 6, 0, 0);
    buttons->addStretch(1);
    m_pOk = new QPushButton(QCoreApplication::translate(context, "OK"), content);
    m_pOk->setObjectName(QStringLiteral("m_pOk"));
    m_pOk->setFixedWidth(90);
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(QCoreApplication::translate(context, "Cancel"), content);
    m_pCancel->setObjectName(QStringLiteral("m_pCancel"));
    m_pCancel->setFixedWidth(90);
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    // The cast relies on Build having installed a QVBoxLayout on the same content widget.
    static_cast<QVBoxLayout*>(content->layout())->addLayout(buttons);

    // SetFixedSize ties the dialog to its size hint, so it follows its content and the user cannot
    // resize it.
    if (dialog->layout())
        dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// The range also limits values set from code: with 1 to 10000, setValue(20000) leaves 10000 in the
// field.
QSpinBox* KTExportInputForm::NumberField(QWidget* parent, const char* objectName, int minimum, int maximum)
{
    auto* field = new QSpinBox(parent);
    field->setObjectName(QLatin1String(objectName));
    field->setRange(minimum, maximum);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return field;
}
