#include "MakeSelectionOptDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

MakeSelectionOptDialog::MakeSelectionOptDialog(QWidget* parent) : KTDialog(parent)
{
    setObjectName(QStringLiteral("MakeSelectionOptDialog"));
    setWindowTitle(tr("Make selection"));
    auto* layout = new QVBoxLayout(Content());
    auto* group = new QGroupBox(tr("Operation"), Content());
    auto* groupLayout = new QVBoxLayout(group);
    for (const char* text : {QT_TR_NOOP("New selection"), QT_TR_NOOP("Add to selection"),
                             QT_TR_NOOP("Subtract from selection"), QT_TR_NOOP("Intersect with selection")}) {
        auto* option = new QRadioButton(tr(text), group);
        groupLayout->addWidget(option);
        m_options << option;
    }
    m_options.first()->setChecked(true);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Content());
    connect(buttons, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    layout->addWidget(buttons);
}

void MakeSelectionOptDialog::DisableAllExceptNew()
{
    m_options.first()->setChecked(true);
    for (int i = 1; i < m_options.size(); ++i)
        m_options.at(i)->setEnabled(false);
}

int MakeSelectionOptDialog::GetSelectionOption() const
{
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options.at(i)->isChecked())
            return i;
    }
    return NewSelection;
}

void MakeSelectionOptDialog::SetSelectionOption(int option)
{
    if (QRadioButton* button = OptionButton(option); button && button->isEnabled())
        button->setChecked(true);
}

QRadioButton* MakeSelectionOptDialog::OptionButton(int option) const
{
    return option >= 0 && option < m_options.size() ? m_options.at(option) : nullptr;
}
