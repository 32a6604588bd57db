// The information dialog: the end code of each link, the filled page and the
// stored "Show on start".

#include "KTInfoDlg.h"
#include "KTShellDialogs_p.h"
#include "VLApplication.h"
#include "VLDialogTestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>

namespace {
using Information = VLDialogTest::DialogTest;
} // namespace

// Each pass uses a new dialog. The scripted answer runs while Exec is running and hands the link
// to OnLink; Exec then returns the code of that link, not the -1 of the answer.
TEST_F(Information, EachLinkEndsTheDialogWithItsCode)
{
    const QString address = KTShellDialogs::SupportAddress();
    // With an empty address the two support rows would shrink to a bare "mailto:" and no longer
    // test the comparison with the address.
    ASSERT_FALSE(address.isEmpty());
    // The rows fix how case counts: "PREFERENCES" gives 1 like "preferences", but "Manual" gives 7
    // where "manual" gives 5. Only mail to the support address gives 2; mail to another address
    // gets 7, the same code as a web address.
    const std::pair<QString, int> links[] = {
        {QStringLiteral("preferences"), 1},
        {QStringLiteral("PREFERENCES"), 1},
        {QStringLiteral("mailto:") + address, 2},
        {QStringLiteral("MAILTO:") + address.toUpper(), 2},
        {QStringLiteral("mailto:someone@example.org"), 7},
        {QStringLiteral("manual"), 5},
        {QStringLiteral("Manual"), 7},
        {QStringLiteral("https://example.com/"), 7},
    };
    for (const auto& link : links) {
        KTInfoDlg dialog(nullptr);
        KTKernelTesting::AnswerDialog([&link](KTDialog* running) {
            static_cast<KTInfoDlg*>(running)->OnLink(QUrl(link.first));
            return -1;
        });
        EXPECT_EQ(dialog.Exec(true), link.second) << link.first.toStdString();
        // Compared through QUrl because it writes the scheme in lower case: "MAILTO:" comes back
        // as "mailto:".
        EXPECT_EQ(dialog.GetLink(), QUrl(link.first).toString());
    }
}

TEST_F(Information, ThePageIsFilledInPixelSizesWithTheSupportAddress)
{
    KTInfoDlg dialog(nullptr);
    auto* browser = dialog.findChild<QTextBrowser*>(QStringLiteral("m_pTextBrowser"));
    ASSERT_TRUE(browser);
    // With openLinks on, QTextBrowser would follow a clicked link by itself.
    EXPECT_FALSE(browser->openLinks());
    const QString html = browser->toHtml();
    // A percent sign followed by a digit would be a placeholder that was never filled in.
    EXPECT_FALSE(html.contains(QRegularExpression(QStringLiteral("%\\d"))));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"mailto:") + KTShellDialogs::SupportAddress() + "\""));
    EXPECT_EQ(VLDialogTest::PixelSizeAt(browser->document(), QStringLiteral("Thank you for using Velmora!")), 12);
}

TEST_F(Information, ShowOnStartIsStoredAfterClosingToo)
{
    const QString key = QStringLiteral("InfoDlg/ShowOnStartup");
    // An invalid QVariant stands for "nothing stored"; the same call at the end keeps the value
    // from reaching other tests.
    VLApplication::SetUserValue(key, QVariant());
    KTInfoDlg dialog(nullptr);
    auto* show = dialog.findChild<QCheckBox*>(QStringLiteral("m_pShow"));
    ASSERT_TRUE(show);
    EXPECT_TRUE(show->isChecked()); // as built
    dialog.LoadShowOnStartup();
    EXPECT_FALSE(show->isChecked()); // nothing stored yet

    KTKernelTesting::AnswerDialog([](KTDialog* running) {
        running->findChild<QCheckBox*>(QStringLiteral("m_pShow"))->setChecked(true);
        running->findChild<QPushButton*>(QStringLiteral("m_pClose"))->click();
        return -1;
    });
    EXPECT_EQ(dialog.Exec(true), 0);
    // Saving reads the check box after Exec has returned, so the tick set while the dialog ran
    // must outlive its closing.
    dialog.SaveShowOnStartup();
    EXPECT_TRUE(VLApplication::GetUserValue(key, false).toBool());

    KTInfoDlg next(nullptr);
    // Loading unticks the box when nothing is stored, as seen above, so a tick here comes from the
    // stored value and not from the built state.
    next.LoadShowOnStartup();
    EXPECT_TRUE(next.findChild<QCheckBox*>(QStringLiteral("m_pShow"))->isChecked());
    VLApplication::SetUserValue(key, QVariant());
}
