/*
 * Builds a small form that asks for the name and group of a new preset. The group list is filled
 * through KTStyleDialogForms, and the widgets themselves hold the entered values, which the
 * getters read back. OK leads to Accept, which compares the name with the styles the manager holds
 * and closes the dialog only if none of them has it.
 */
#include "KTNewStyleDialog.h"

#include "KTStyleDialogForms.h"

#include <KTCommonComboBox.h>
#include <KTMessageBox.h>
#include <KTStyle.h>
#include <KTStyleManager.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Serves both as translation context and as object name of the content, so a changed value would
// lose the translations filed under it.
const char kNewStyleContext[] = "NewStyleWidget";

QLabel* FormLabel(const char* text, QWidget* parent)
{
    // Equal minimum and maximum widths pin the label to 60 pixels, so a longer translation does
    // not widen the column.
    auto* label = new QLabel(QCoreApplication::translate(kNewStyleContext, text), parent);
    label->setMinimumWidth(60);
    label->setMaximumWidth(60);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

KTNewStyleDialog::KTNewStyleDialog(QWidget* parent) : KTDialog(parent)
{
    QWidget* content = Content();
    content->setObjectName(QString::fromLatin1(kNewStyleContext));
    content->resize(400, 95);
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    content->setWindowTitle(QCoreApplication::translate(kNewStyleContext, "New preset"));
    // The kernel's title bar shows the dialog's own title.
    setWindowTitle(content->windowTitle());
    auto* grid = new QGridLayout(content);
    m_pStyleName = new QLineEdit(content);
    m_pStyleName->setObjectName(QStringLiteral("m_pStyleName"));
    m_pGroup = new KTCommonComboBox(content);
    m_pGroup->setObjectName(QStringLiteral("m_pGroup"));
    grid->addWidget(FormLabel("Name:", content), 0, 0);
    grid->addWidget(m_pStyleName, 0, 1);
    grid->addWidget(FormLabel("Group:", content), 1, 0);
    grid->addWidget(m_pGroup, 1, 1);
    m_pButtonBox = KTStyleDialogForms::AddButtonBox(content, grid, 2, 2);
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &KTNewStyleDialog::Accept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    m_pStyleName->setFocus(Qt::OtherFocusReason);
    KTStyleDialogForms::FillGroups(m_pGroup);
}

KTNewStyleDialog::~KTNewStyleDialog() = default;

QString KTNewStyleDialog::GetName() const
{
    return m_pStyleName->text();
}

void KTNewStyleDialog::SetName(const QString& name)
{
    m_pStyleName->setText(name);
}

void KTNewStyleDialog::SelectNameText()
{
    m_pStyleName->selectAll();
}

QString KTNewStyleDialog::GetSelectedGroup() const
{
    // The identifier comes from the item's data, not from the text shown. With no current item the
    // result is an empty string.
    return m_pGroup->currentData(KTStyleDialogForms::IdentifierRole).toString();
}

void KTNewStyleDialog::SetCurrentGroup(const QString& identifier)
{
    KTStyleDialogForms::SelectByIdentifier(m_pGroup, identifier);
}

void KTNewStyleDialog::Accept()
{
    // Without a style manager there is nothing to compare with, and the name is accepted as it is.
    if (KTStyleManager* manager = KTStyleManager::Instance()) {
        const QString name = GetName();
        // The comparison is exact and case-sensitive: "Sepia" is refused if "Sepia" exists, but
        // "sepia" passes.
        for (const KTStyle* style : manager->GetStyles())
            if (style->GetName() == name) {
                KTMessageBox::Critical(this, QCoreApplication::translate(kNewStyleContext, "Wrong style name"),
                                       QCoreApplication::translate(kNewStyleContext, "Style name is already in use"),
                                       KTMessageBox::Close, KTMessageBox::Close);
                // Leaving before the base Accept keeps the dialog open with the typed name, ready
                // to be corrected.
                return;
            }
    }
    KTDialog::Accept();
}
