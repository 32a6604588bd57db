#include "KTBatchAdvancedOutputDialog.h"

#include "KTCommonComboBox.h"
#include "VLApplication.h"
#include "VLCMSManager.h"
#include "VLCMSProfile.h"
#include "VLSpecialStyle.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

namespace {

const char kAdvancedContext[] = "AdvancedOutputSettings";

} // namespace

KTBatchAdvancedOutputDialog::KTBatchAdvancedOutputDialog(const QByteArray& profile, QWidget* parent)
    : KTDialog(parent)
{
    QWidget* form = Content();
    form->setObjectName(QLatin1String(kAdvancedContext));
    const QString title = QCoreApplication::translate(kAdvancedContext, "Advanced output settings");
    form->setWindowTitle(title);
    setWindowTitle(title);
    auto* grid = new QGridLayout(form);
    grid->addWidget(new QLabel(QCoreApplication::translate(kAdvancedContext, "Working ICC profile:"), form), 0, 0);
    m_pICCProfileList = new KTCommonComboBox(form);
    m_pICCProfileList->setObjectName(QStringLiteral("m_pICCProfileList"));
    grid->addWidget(m_pICCProfileList, 0, 1);
    auto* row = new QHBoxLayout;
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, form);
    m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    row->addWidget(m_pButtonBox);
    grid->addLayout(row, 1, 0, 1, 2);

    // A stored profile is found by its description; a later match wins.
    const QString description = VLCMSProfile::FromByteArray(profile).GetInfo();
    const VLCMSManager* cms = VLCMSManager::GetInstance();
    int selected = cms ? cms->GetWorkingRGBIndex() : -1;
    const int count = cms ? cms->GetRGBProfileCount() : 0;
    for (int i = 0; i < count; ++i) {
        const QString info = cms->GetRGBProfile(i).GetInfo();
        m_pICCProfileList->addItem(info, QVariant::fromValue(uint(i)));
        if (!description.isEmpty() && info == description)
            selected = i;
    }
    m_pICCProfileList->setCurrentIndex(selected < count ? selected : -1);

    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("KTBatchAdvancedOutputDialog"),
                                     QStringLiteral("OUTPUTSETTINGSDIALOGSTYLE"),
                                     VLApplication::GetTheme());
}

KTBatchAdvancedOutputDialog::~KTBatchAdvancedOutputDialog() = default;

QByteArray KTBatchAdvancedOutputDialog::GetICCProfile() const
{
    const VLCMSManager* cms = VLCMSManager::GetInstance();
    if (!cms)
        return QByteArray();
    const int index = m_pICCProfileList->currentIndex() < 0 ? 0 : int(m_pICCProfileList->currentData().toUInt());
    return cms->GetRGBProfile(index).ToByteArray();
}

QByteArray KTBatchAdvancedOutputDialog::GetWorkingICCProfile()
{
    const VLCMSManager* cms = VLCMSManager::GetInstance();
    return cms ? cms->GetRGBProfile(cms->GetWorkingRGBIndex()).ToByteArray() : QByteArray();
}
