// The new-version dialog: the page, the links it opens and announces, and
// the update service's values kept as text and links kept to https.

#include "KTNewVersionInfo.h"
#include "VLDialogTestSupport.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextBrowser>

namespace {

using NewVersion = VLDialogTest::DialogTest;

const QString kDownload = QStringLiteral("https://example.com/download?v=3.9&os=linux");
const QString kNotes = QStringLiteral("https://example.com/notes");

QTextBrowser* Browser(KTNewVersionInfo& dialog)
{
    return dialog.findChild<QTextBrowser*>(QStringLiteral("m_pBrowser"));
}

QStringList Links(KTNewVersionInfo& dialog)
{
    QStringList links;
    const QRegularExpression anchor(QStringLiteral("<a href=\"([^\"]*)\">"));
    for (auto it = anchor.globalMatch(Browser(dialog)->toHtml()); it.hasNext();)
        links << it.next().captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return links;
}

} // namespace

TEST_F(NewVersion, ThePageNamesTheVersionAndOffersItsLinks)
{
    KTNewVersionInfo dialog(nullptr);
    dialog.SetVersionInfo(QStringLiteral("3.9"), kDownload, kNotes);
    const QString text = Browser(dialog)->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("New version is available (3.9).")));
    EXPECT_TRUE(text.contains(QStringLiteral("Download now")));
    EXPECT_TRUE(text.contains(QStringLiteral("What's New")));
    EXPECT_EQ(Links(dialog), QStringList({kDownload, kNotes}));

    // Without release notes the second link has no text; without a download
    // link (the service gave none, or one that is not https) the first has
    // none: no text offers what a click would not open.
    KTNewVersionInfo bare(nullptr);
    bare.SetVersionInfo(QStringLiteral("3.9"), kDownload, QString());
    EXPECT_FALSE(Browser(bare)->toPlainText().contains(QStringLiteral("What's New")));
    KTNewVersionInfo notesOnly(nullptr);
    notesOnly.SetVersionInfo(QStringLiteral("3.9"), QString(), kNotes);
    EXPECT_FALSE(Browser(notesOnly)->toPlainText().contains(QStringLiteral("Download now")));
    EXPECT_TRUE(Browser(notesOnly)->toPlainText().contains(QStringLiteral("What's New")));
}

TEST_F(NewVersion, EveryDownloadClickOpensAndAnnouncesAndTheNotesOnlyOpen)
{
    KTNewVersionInfo dialog(nullptr);
    dialog.SetVersionInfo(QStringLiteral("3.9"), kDownload, kNotes);
    QSignalSpy loaded(&dialog, &KTNewVersionInfo::NewVersionLoaded);
    dialog.OnLink(QUrl(kDownload));
    dialog.OnLink(QUrl(kDownload));
    EXPECT_EQ(loaded.count(), 2);
    dialog.OnLink(QUrl(kNotes));
    EXPECT_EQ(loaded.count(), 2);
    EXPECT_EQ(dialog.GetLink(), kNotes);
    EXPECT_EQ(opened, QList<QUrl>({QUrl(kDownload), QUrl(kDownload), QUrl(kNotes)}));

    // A desktop that cannot open the link changes nothing of the rest.
    desktopWorks = false;
    dialog.OnLink(QUrl(kDownload));
    EXPECT_EQ(loaded.count(), 3);
}

TEST_F(NewVersion, TheServicesValuesStayTextAndOnlyHttpsLinksAreOpened)
{
    KTNewVersionInfo dialog(nullptr);
    const QString plain = QStringLiteral("http://example.com/download");
    dialog.SetVersionInfo(QStringLiteral("<b>3.9</b> %4"), plain, QStringLiteral("\"><a href=\"file:///bin/sh\">x"));
    // Markup stays text, and a placeholder in a value is never filled.
    EXPECT_TRUE(Browser(dialog)->toPlainText().contains(QStringLiteral("New version is available (<b>3.9</b> %4).")));
    EXPECT_EQ(Links(dialog).size(), 2);
    EXPECT_FALSE(Links(dialog).contains(QStringLiteral("file:///bin/sh")));

    QSignalSpy loaded(&dialog, &KTNewVersionInfo::NewVersionLoaded);
    for (const QString& link : {plain, QStringLiteral("file:///bin/sh"), QStringLiteral("javascript:alert(1)"),
                                QStringLiteral("https:relative")})
        dialog.OnLink(QUrl(link));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_TRUE(dialog.GetLink().isEmpty());
}

TEST_F(NewVersion, CloseEndsWithZeroAndRemindMeLaterWithOne)
{
    const std::pair<bool, int> cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        KTNewVersionInfo dialog(nullptr);
        const bool remind = c.first;
        KTKernelTesting::AnswerDialog([remind](KTDialog* running) {
            if (remind)
                running->findChild<QPushButton*>(QStringLiteral("m_pRemindLater"))->click();
            else
                running->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
            return -1;
        });
        EXPECT_EQ(dialog.Exec(true), c.second);
    }
}
