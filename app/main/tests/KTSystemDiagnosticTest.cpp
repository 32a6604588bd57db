// The system diagnostic and system report dialogs: the report in the table's
// order, the clipboard, and the mail link with its encoding, its bound and a
// desktop without a mail program.

#include "KTMessageBox.h"
#include "KTShellDialogs_p.h"
#include "KTSystemDiagnosticDlg.h"
#include "KTSystemReportDlg.h"
#include "VLDialogTestSupport.h"
#include "VLLogFile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTableView>
#include <QUrlQuery>

namespace {

using Diagnostics = VLDialogTest::DialogTest;

// Fills the two support dialogs with made-up component errors, calls their copy and mail slots
// directly and compares the outcome with BuildReport or GetLogReport. The fixture stands in for
// the desktop: a link that a dialog tries to open lands in opened, and desktopWorks decides
// whether the attempt succeeds. Message boxes and running dialogs are answered from
// KTKernelTesting's queue, so an answer has to be queued before the call that needs it. The
// expected texts end in the live log report, so they hold while the log stays the same between
// building the two sides.
const QString kBreak = QStringLiteral("\r\n");
const QString kHead = QStringLiteral("Some components have not been loaded.\r\n\r\n");

QString Decoded(const QUrl& url, const char* field)
{
    // FullyDecoded turns percent sequences back into characters, so the result can be compared
    // with the plain report text. QUrlQuery leaves a plus sign as it is and does not read it as a
    // space.
    return QUrlQuery(url).queryItemValue(QLatin1String(field), QUrl::FullyDecoded);
}

ComponentErrors TwoComponents()
{
    ComponentErrors components;
    // B goes in before A, so a report that starts with A shows key order and not insertion order.
    // Its empty second text still gets a separator, which gives the row "B, Loading error, " with
    // a trailing space.
    components.insert(QStringLiteral("B"), {QStringLiteral("Loading error"), QString()});
    components.insert(QStringLiteral("A"), {QStringLiteral("Missing file"), QStringLiteral("/opt/a.so")});
    return components;
}

} // namespace

TEST_F(Diagnostics, TheReportFollowsTheTablesOrderAndIsCopiedWithCrLf)
{
    KTSystemDiagnosticDlg dialog(nullptr);
    dialog.SetComponents(TwoComponents());
    const QString log = GetLogReport(kBreak);
    EXPECT_EQ(dialog.BuildReport(kBreak),
              kHead + "A, Missing file, /opt/a.so\r\n" + "B, Loading error, \r\n" + log);

    // Column 1 holds the error text, and "Loading error" sorts before "Missing file", so B moves
    // above A. The report has to follow what the table shows, not the map behind it.
    dialog.findChild<QTableView*>(QStringLiteral("m_pTable"))->sortByColumn(1, Qt::AscendingOrder);
    const QString sorted = kHead + "B, Loading error, \r\n" + "A, Missing file, /opt/a.so\r\n" + log;
    EXPECT_EQ(dialog.BuildReport(kBreak), sorted);
    dialog.OnCopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), sorted);

    // Setting the components again starts over in key order.
    dialog.SetComponents(TwoComponents());
    EXPECT_TRUE(dialog.BuildReport(kBreak).startsWith(kHead + "A, "));
}

TEST_F(Diagnostics, TheMailCarriesTheWholeReportWhateverItsCharacters)
{
    KTSystemDiagnosticDlg dialog(nullptr);
    ComponentErrors components;
    // These characters have a meaning inside a link: a bare & would start a new field, # would
    // start the fragment and % would start an escape. The name and the path both carry some, so
    // each part of a row is tested.
    components.insert(QStringLiteral("Tool & more #2 +100% =x"),
                      {QStringLiteral("Loading error"), QStringLiteral("C:\\a b?c=d&e=f#g")});
    dialog.SetComponents(components);
    dialog.OnSendToSupport();
    ASSERT_EQ(opened.size(), 1);
    const QUrl link = opened.first();
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(link.path(), KTShellDialogs::SupportAddress());
    // Exactly subject and body. An ampersand from the report that was left unescaped would show up
    // here as a third item.
    EXPECT_EQ(QUrlQuery(link).queryItems().size(), 2);
    EXPECT_EQ(Decoded(link, "subject"), QStringLiteral("Velmora diagnostics report"));
    EXPECT_EQ(Decoded(link, "body"), dialog.BuildReport(kBreak));
    EXPECT_TRUE(link.toEncoded().contains("%0D%0A"));
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
}

TEST_F(Diagnostics, ATooLongReportMailsTheListAsFarAsItFitsAndSendsTheUserToTheClipboard)
{
    KTSystemDiagnosticDlg dialog(nullptr);
    ComponentErrors components;
    components.insert(QStringLiteral("A"), {QStringLiteral("Loading error"), QStringLiteral("short")});
    // The 40000 characters of B cannot fit, while the rows before and after it are short. That
    // tells a list that ends at the first row too long from one that skips it and goes on with C.
    components.insert(QStringLiteral("B"), {QStringLiteral("Loading error"), QString(40000, QLatin1Char('x'))});
    components.insert(QStringLiteral("C"), {QStringLiteral("Loading error"), QStringLiteral("short")});
    dialog.SetComponents(components);
    dialog.OnSendToSupport();
    ASSERT_EQ(opened.size(), 1);
    // The bound applies to the encoded link, where a line break takes six characters (%0D%0A)
    // instead of two.
    EXPECT_LE(opened.first().toEncoded().size(), KTShellDialogs::MailLinkLimit);
    const QString body = Decoded(opened.first(), "body");
    // The blank line straight after A's row is where the list ends; C does not follow it although
    // it is short.
    EXPECT_TRUE(body.startsWith(kHead + "A, Loading error, short\r\n\r\n")) << body.left(200).toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("\"Copy to clipboard\""))) << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("xxxx")));
}

TEST_F(Diagnostics, WithoutAMailProgramTheUserIsToldToCopyAndTheDialogStaysOpen)
{
    desktopWorks = false;
    KTSystemDiagnosticDlg diagnostic(nullptr);
    KTSystemReportDlg report(nullptr);
    for (KTDialog* dialog : {static_cast<KTDialog*>(&diagnostic), static_cast<KTDialog*>(&report)}) {
        // Clears the calls recorded for the previous dialog, so the count of one below belongs to
        // this dialog alone.
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        bool stillRunning = false;
        // Runs while Exec has the dialog open. The slot is called by name because the loop sees
        // both dialogs only as KTDialog. Whether the dialog still runs must be read before Reject,
        // which ends it and makes Exec give 0.
        KTKernelTesting::AnswerDialog([&stillRunning](KTDialog* running) {
            QMetaObject::invokeMethod(running, "OnSendToSupport");
            stillRunning = running->IsRunning();
            running->Reject();
            return -1;
        });
        EXPECT_EQ(dialog->Exec(true), 0);
        EXPECT_TRUE(stillRunning);
        const QList<KTKernelTesting::MessageBoxCall> calls = KTKernelTesting::MessageBoxCalls();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].title, QStringLiteral("Velmora"));
        EXPECT_EQ(calls[0].text, QStringLiteral("No mail client configured. Use \"Copy to clipboard\" button."));
        EXPECT_EQ(calls[0].buttons, QList<int>({KTMessageBox::Close}));
        EXPECT_EQ(calls[0].defaultButton, int(KTMessageBox::Close));
    }
    // One attempt per dialog: a link is recorded even when the desktop refuses it, and this list
    // is not cleared by the Reset in the loop.
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(Diagnostics, TheSystemReportMailsAndCopiesTheLogReport)
{
    KTSystemReportDlg dialog(nullptr);
    dialog.OnSendToSupport();
    ASSERT_EQ(opened.size(), 1);
    const QUrl link = opened.first();
    EXPECT_EQ(link.path(), KTShellDialogs::SupportAddress());
    EXPECT_EQ(Decoded(link, "subject"), QStringLiteral("Velmora system report"));
    // The mailed body starts with a line break of its own, ahead of the log. The copied text below
    // has no such break.
    EXPECT_TRUE(link.toEncoded().contains("&body=%0D%0A"));
    EXPECT_EQ(Decoded(link, "body"), kBreak + GetLogReport(kBreak));
    dialog.OnCopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), GetLogReport(kBreak));
}
