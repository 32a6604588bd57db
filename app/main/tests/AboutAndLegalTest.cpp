// The About dialog with its end codes, the licence agreement read from the
// resource folder for a language, and the legal notices with their links.

#include "AboutDlg.h"
#include "KTLegalNoticesDlg.h"
#include "KTLicenseDlg.h"
#include "VLApplication.h"
#include "VLDialogTestSupport.h"
#include "VelmoraMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTextStream>

namespace {

using AboutAndLegal = VLDialogTest::DialogTest;

// The answer is registered before Exec because Exec does not return until the dialog ends. While
// the dialog runs, the callback finds the button by its object name and clicks it, so the code
// returned here comes from the button's own handler and not from the callback's -1. The name must
// belong to a QPushButton of the dialog, since the pointer found is used at once.
int RunClicking(KTDialog& dialog, const char* button)
{
    KTKernelTesting::AnswerDialog([button](KTDialog* running) {
        running->findChild<QPushButton*>(QLatin1String(button))->click();
        return -1;
    });
    return dialog.Exec(true);
}

QString Resources()
{
    return VLApplication::GetResourcePath();
}

} // namespace

TEST_F(AboutAndLegal, AboutShowsVersionAndBuildAndEndsWithTheButtonsCode)
{
    const std::pair<const char*, int> buttons[] = {{"m_pLicense", 11}, {"m_pLegalNoteces", 12}, {"m_pClose", 0}};
    for (const auto& button : buttons) {
        // Each turn builds a new dialog, so no end code can be left over from the button clicked
        // before.
        AboutDlg dialog(nullptr);
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("m_pVersion"))->text(), QStringLiteral("3.8.1"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("m_pBuildNumber"))->text(),
                  QStringLiteral("202608041842"));
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        EXPECT_EQ(RunClicking(dialog, button.first), button.second) << button.first;
    }
}

TEST_F(AboutAndLegal, EveryShippedLanguageHasItsAgreement)
{
    // The languages come from the installed translation folders, not from a list kept here, so
    // adding a translation without its agreement fails this test.
    const QStringList languages =
        QDir(Resources() + QStringLiteral("/translations")).entryList({QStringLiteral("*.lproj")}, QDir::Dirs);
    // With no folder found the loop below would check nothing and still pass.
    ASSERT_FALSE(languages.isEmpty());
    for (QString language : languages) {
        // "sv.lproj" less its last six characters leaves "sv". The loop takes each name by value
        // because chop changes it.
        language.chop(int(qstrlen(".lproj")));
        const QString file = KTLicenseDlg::AgreementFile(language);
        EXPECT_EQ(file, QDir::toNativeSeparators(Resources() + "/legal/EULA/license-" + language + ".txt"));
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        EXPECT_FALSE(KTLicenseDlg::AgreementParagraphs(file).isEmpty()) << file.toStdString();
    }
}

TEST_F(AboutAndLegal, EachLineIsAParagraphAndAnEmptyOneKeepsABlank)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString plain = folder.filePath(QStringLiteral("license-en.txt"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes c3 a4 are one UTF-8 letter, and the file has no byte-order mark. The four newlines
    // end three lines of interest: text, an empty line and one with markup. The last newline must
    // not add a further paragraph.
    file.write("First \xc3\xa4\n\n<b>Bold</b>\n");
    file.close();

    const QString paragraphs = KTLicenseDlg::AgreementParagraphs(plain);
    // The capture is lazy, so each match stops at the first closing pair and gives one paragraph
    // instead of running on to the last.
    const QRegularExpression span(QStringLiteral("<span style=\"font-size:12pt;\">(.*?)</span></p>"));
    QStringList lines;
    for (auto it = span.globalMatch(paragraphs); it.hasNext();)
        lines << it.next().captured(1);
    // The empty line comes back as a single blank, and the bold tags come through unescaped:
    // markup in an agreement file stays markup.
    EXPECT_EQ(lines, QStringList({QStringLiteral("First \u00e4"), " ", "<b>Bold</b>"}));

    // A byte-order mark announces another encoding.
    const QString wide = folder.filePath(QStringLiteral("license-sv.txt"));
    QFile utf16(wide);
    ASSERT_TRUE(utf16.open(QIODevice::WriteOnly));
    QTextStream out(&utf16);
    // Codec and mark have to be set before the first write, as the mark goes out ahead of the
    // text.
    out.setCodec("UTF-16LE");
    out.setGenerateByteOrderMark(true);
    out << QStringLiteral("Licensavtal f\u00f6r Velmora\n");
    // The stream has a buffer of its own, which closing the file does not write out. Without the
    // flush the file could be read back empty.
    out.flush();
    utf16.close();
    EXPECT_TRUE(KTLicenseDlg::AgreementParagraphs(wide).contains(QStringLiteral("Licensavtal f\u00f6r Velmora")));

    // No fall-back: a language whose file is missing reads nothing.
    EXPECT_TRUE(KTLicenseDlg::AgreementParagraphs(folder.filePath(QStringLiteral("license-de.txt"))).isEmpty());
}

TEST_F(AboutAndLegal, TheLicenceDialogShowsTheAgreementOfTheLanguageInPixelSizes)
{
    KTLicenseDlg dialog(nullptr);
    auto* browser = dialog.findChild<QTextBrowser*>(QStringLiteral("m_pTextBrowser"));
    ASSERT_TRUE(browser);
    // The expected text is taken from the shipped English file, so a change of its wording needs
    // no change here.
    QFile english(KTLicenseDlg::AgreementFile(QStringLiteral("en")));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    const QString firstLine = QString::fromUtf8(english.readLine()).trimmed();
    const QString text = browser->toPlainText();
    EXPECT_TRUE(text.startsWith(firstLine)) << text.left(80).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("[Note text]")));
    // The paragraphs are marked up as 12pt, but the dialog's document must hold 12 as a pixel
    // size, which does not grow with the screen's resolution.
    EXPECT_EQ(VLDialogTest::PixelSizeAt(browser->document(), firstLine), 12);
    EXPECT_EQ(RunClicking(dialog, "m_pClose"), 0);
}

TEST_F(AboutAndLegal, NoticeLinksOpenTheInstallationsFilesAndOtherLinksGoToTheDesktop)
{
    KTLegalNoticesDlg dialog(nullptr);
    auto* browser = dialog.findChild<QTextBrowser*>(QStringLiteral("m_pTextBrowser"));
    ASSERT_TRUE(browser);
    // With openLinks on, QTextBrowser would follow a clicked link itself and replace the notices
    // page.
    EXPECT_FALSE(browser->openLinks());

    // Every component on the page has its notice file in the installation.
    const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    int links = 0;
    for (auto it = link.globalMatch(browser->toHtml()); it.hasNext(); ++links) {
        const QString target = it.next().captured(1);
        EXPECT_TRUE(QFile::exists(Resources() + "/" + target)) << target.toStdString();
    }
    // The lower bound keeps a page without links from passing the loop above unchecked.
    EXPECT_GE(links, 8);
    // Each outside library the program and its plug-ins are linked with, and
    // the font it ships, is named with its notice.
    for (const char* notice :
         {"Qt", "OpenCV", "ImageMagick", "LibRaw", "lcms2", "LZ4", "zlib", "libpng", "libtiff", "Highway", "Montserrat"})
        EXPECT_TRUE(browser->toHtml().contains(QStringLiteral("href=\"legal/%1_COPYRIGHT.txt\"").arg(notice)))
            << notice;

    // Of these four calls only two may reach the list of opened addresses: the missing file and
    // the empty address are dropped. A relative link becomes a file address below the resource
    // folder, while the web address goes on unchanged.
    dialog.OnLink(QUrl(QStringLiteral("legal/zlib_COPYRIGHT.txt")));
    dialog.OnLink(QUrl(QStringLiteral("legal/missing_COPYRIGHT.txt")));
    dialog.OnLink(QUrl());
    dialog.OnLink(QUrl(QStringLiteral("https://example.com/notice")));
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(Resources() + "/legal/zlib_COPYRIGHT.txt"),
                                   QUrl(QStringLiteral("https://example.com/notice"))}));
}
