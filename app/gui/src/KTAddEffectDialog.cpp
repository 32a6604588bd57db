/*
 * Lets the user pick one effect by name from a combo box. The constructor fills the box from the
 * registered adjustments whose flags allow use as an effect and stores each identifier in the
 * item's data. A caller can drop entries with RemoveEffect and reads the choice with GetEffectUID.
 */
#include "KTAddEffectDialog.h"

#include "KTStyleDialogForms.h"

#include <KTCommonComboBox.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>
#include <VLApplication.h>
#include <VLSpecialStyle.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

namespace {
const char kAddEffectContext[] = "AddEffectWidget";
}

KTAddEffectDialog::KTAddEffectDialog(QWidget* parent) : KTDialog(parent)
{
    QWidget* content = Content();
    content->setObjectName(QString::fromLatin1(kAddEffectContext));
    content->resize(341, 69);
    content->setWindowTitle(QCoreApplication::translate(kAddEffectContext, "Add effect"));
    // The kernel's title bar shows the dialog's own title.
    setWindowTitle(content->windowTitle());
    auto* grid = new QGridLayout(content);
    m_pEffects = new KTCommonComboBox(content);
    m_pEffects->setObjectName(QStringLiteral("m_pEffects"));
    grid->addWidget(new QLabel(QCoreApplication::translate(kAddEffectContext, "Name:"), content), 0, 0);
    grid->addWidget(m_pEffects, 0, 1);
    grid->setColumnStretch(1, 1);
    m_pButtonBox = KTStyleDialogForms::AddButtonBox(content, grid, 1, 2);
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);

    // Without a manager the box stays empty and GetEffectUID gives an empty string.
    if (VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance()) {
        for (const QString& id : manager->GetRegistered()) {
            VLAdjustment* adjustment = manager->GetAdjustment(id);
            if (!adjustment || !(adjustment->GetFlags() & VLAdjustment::MayBeEffect))
                continue;
            m_pEffects->addItem(adjustment->GetIcon(), adjustment->GetName());
            // The entry just added is the last one, at count() - 1. Its identifier is stored in
            // the item and moves with it when the list is sorted.
            m_pEffects->setItemData(m_pEffects->count() - 1, adjustment->GetID(),
                                    KTStyleDialogForms::IdentifierRole);
        }
        m_pEffects->model()->sort(0, Qt::AscendingOrder);
        // Sorting moves the selection along with its item, so the first entry has to be selected
        // afterwards.
        m_pEffects->setCurrentIndex(0);
    }
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("KTAddEffectDialog"), QStringLiteral("ADDEFFECTDIALOGSTYLE"),
                                     VLApplication::GetTheme());
}

KTAddEffectDialog::~KTAddEffectDialog() = default;

QString KTAddEffectDialog::GetEffectUID() const
{
    return m_pEffects->currentData(KTStyleDialogForms::IdentifierRole).toString();
}

void KTAddEffectDialog::RemoveEffect(const QString& identifier)
{
    // The search goes by identifier, not by the displayed name, and case matters. An unknown
    // identifier gives -1 and nothing is removed.
    const int at = m_pEffects->findData(identifier, KTStyleDialogForms::IdentifierRole,
                                        Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        m_pEffects->removeItem(at);
}
