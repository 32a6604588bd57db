// The preference pages of the library, each at about the size the
// preferences dialog gives it: appearance (with its restart notice),
// messages and confirmations, colour management over the installation's
// profiles, and miscellaneous with backups off and the scaling list open.

#include "KTAppearanceWidget.h"
#include "KTColorManagementSettings.h"
#include "KTCommonComboBox.h"
#include "KTMessageBox.h"
#include "KTMessagesAndConfirmationsSettings.h"
#include "KTMiscellaneousSettings.h"
#include "VLApplication.h"
#include "VLCMSManager.h"
#include "VLCMSProfile.h"
#include "VLGallery.h"
#include "VLRecentManager.h"
#include "VLSpinBoxWithSlider.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// The page area of the preferences dialog.
const QSize kPageSize(540, 500);

QWidget* Sized(QWidget* page)
{
    page->resize(kPageSize);
    return page;
}

QWidget* BuildAppearance()
{
    auto* page = new KTAppearanceWidget(nullptr, true);
    // The gallery runs without the program's application object, so the
    // page finds no installed languages: show what the program offers.
    auto* languages = page->findChild<KTCommonComboBox*>(QStringLiteral("m_pLanguageList"));
    const QSignalBlocker quiet(languages);
    for (const char* name : {"English", "German", "Russian", "Swedish", "French", "Portuguese"})
        languages->addItem(QLatin1String(name));
    languages->setCurrentIndex(0);
    return Sized(page);
}

// The notice of the first theme change, over the page.
QPixmap ShootThemeNotice(QWidget* page, const VLGallery::Look& look)
{
    KTMessageBox notice(page);
    notice.setWindowTitle(QStringLiteral("Velmora"));
    notice.SetIcon(KTMessageBox::InformationIcon);
    notice.SetText(QStringLiteral("New theme will be applied after Velmora restarted."));
    notice.AddButton(KTMessageBox::Close);
    notice.SetDefaultButton(KTMessageBox::Close);
    notice.SetIntensifyTime(0);
    notice.Show();
    notice.move(page->pos() + QPoint(60, 90));
    VLGallery::Settle();
    return VLGallery::ComposeWithPopup(page, &notice, look);
}

QWidget* BuildColorManagement()
{
    if (!VLCMSManager::GetInstance()) {
        VLCMSManager::InitInstance(VLApplication::GetResourcePath() + QStringLiteral("/colormanagement"));
        VLCMSManager* manager = VLCMSManager::GetInstance();
        for (int i = 0; i < manager->GetRGBProfileCount(); ++i) {
            if (manager->GetRGBProfile(i).GetInfo().startsWith(QLatin1String("sRGB")))
                manager->SetWorkingRGBIndex(i);
        }
    }
    return Sized(new KTColorManagementSettings);
}

QWidget* BuildMiscellaneous()
{
    if (!VLRecentManager::GetInstance())
        VLRecentManager::InitInstance();
    auto* page = new KTMiscellaneousSettings;
    page->findChild<QCheckBox*>(QStringLiteral("m_pBackupEnabled"))->click();
    auto* folder = page->findChild<QLineEdit*>(QStringLiteral("m_pTempPath"));
    folder->setText(QStringLiteral("/home/photographer/.cache/velmora-temporary-files"));
    folder->setCursorPosition(0);
    return Sized(page);
}

QPixmap ShootScalingOpen(QWidget* page, const VLGallery::Look& look)
{
    auto* scaling = page->findChild<VLSpinBoxWithSlider*>(QStringLiteral("m_pDRSSlider"));
    scaling->ShowSlider();
    VLGallery::Settle();
    const QPixmap shot = VLGallery::ComposeWithPopup(page, scaling->GetSliderPopup(), look);
    scaling->HideSlider();
    return shot;
}

VLGallery::Registrar preferencepagesEntries(QStringLiteral("preferencepages"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("preferences-appearance-page"), BuildAppearance, nullptr, 200},
        {QStringLiteral("preferences-appearance-notice"), BuildAppearance, ShootThemeNotice, 200},
        {QStringLiteral("preferences-messages-page"), [] { return Sized(new KTMessagesAndConfirmationsSettings); },
         nullptr, 200},
        {QStringLiteral("preferences-color-management-page"), BuildColorManagement, nullptr, 300},
        {QStringLiteral("preferences-miscellaneous-page"), BuildMiscellaneous, ShootScalingOpen, 200},
    };
});

} // namespace
