/*
 * Builds the dialog that announces a new version and opens the links it offers. The form class
 * lays out a browser, a remind button and a close button; the dialog fills the browser from a page
 * template and then resizes the form to the text. A click on a link comes back to the dialog,
 * which opens it only if it is an https address, and emits a signal when it was the download link.
 * SetVersionInfo must run first, as it supplies both the page and the link that clicks are
 * compared with.
 */
#include "KTNewVersionInfo.h"

#include "KTNewVersionInfoForm.h"
#include "KTResource.h"
#include "KTShellDialogs_p.h"
#include "VLDiagnostics.h"
#include "VLUrlOpener.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtMath>

namespace {

const char kVersionContext[] = "NewVersionInfo";
// The starting size of the form. FitPage goes back to it before each measurement and adds only to
// the height.
constexpr int kFormWidth = 350;
constexpr int kFormHeight = 150;

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

void KTNewVersionInfoForm::SetupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("NewVersionInfo"));
    form->setFixedSize(kFormWidth, kFormHeight);
    auto* grid = new QGridLayout(form);

    m_pBrowser = new QTextBrowser(form);
    m_pBrowser->setObjectName(QStringLiteral("m_pBrowser"));
    m_pBrowser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pBrowser->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The browser must not follow links itself: it only emits anchorClicked, so each click goes
    // through the scheme check in OnLink.
    m_pBrowser->setOpenLinks(false);
    grid->addWidget(m_pBrowser, 0, 0, 1, 2);

    m_pRemindLater = new QPushButton(form);
    m_pRemindLater->setObjectName(QStringLiteral("m_pRemindLater"));
    m_pRemindLater->setFixedWidth(120);
    grid->addWidget(m_pRemindLater, 1, 0);

    m_pButtons = new QDialogButtonBox(form);
    m_pButtons->setObjectName(QStringLiteral("m_pButtons"));
    m_pButtons->setStandardButtons(QDialogButtonBox::Close);
    grid->addWidget(m_pButtons, 1, 1);

    // Comes last because it sets the text of a button that must exist by then.
    RetranslateUi(form);
}

void KTNewVersionInfoForm::RetranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate(kVersionContext, "Check for update"));
    m_pRemindLater->setText(QCoreApplication::translate(kVersionContext, "Remind me later"));
}

KTNewVersionInfo::KTNewVersionInfo(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags), m_pForm(new KTNewVersionInfoForm())
{
    m_pForm->SetupUi(Content());
    // SetupUi puts the translated title on the content widget, so it is copied to the dialog
    // itself here.
    setWindowTitle(Content()->windowTitle());
    connect(m_pForm->m_pButtons, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(m_pForm->m_pButtons, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    connect(m_pForm->m_pBrowser, &QTextBrowser::anchorClicked, this, &KTNewVersionInfo::OnLink);
    connect(m_pForm->m_pRemindLater, &QPushButton::clicked, this, &KTDialog::Accept);
    // Holds the dialog to its layout's size hint, so it follows when FitPage changes the fixed
    // size of the form.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

KTNewVersionInfo::~KTNewVersionInfo()
{
    // Frees only the form object; the widgets were made with the content widget as parent and go
    // with it.
    delete m_pForm;
}

void KTNewVersionInfo::SetVersionInfo(const QString& version, const QString& downloadLink,
                                      const QString& releaseNotesLink)
{
    const QString headline = QCoreApplication::translate(kVersionContext, "New version is available (%1).").arg(version);
    // A link the service did not give (or gave as anything but https) has
    // no text: it would open nothing.
    const QString download =
        downloadLink.isEmpty() ? QString() : QCoreApplication::translate(kVersionContext, "Download now");
    const QString whatsNew =
        releaseNotesLink.isEmpty() ? QString() : QCoreApplication::translate(kVersionContext, "What's New");
    const QString page = KTResource::GetData(KTResource::NewVersionDialogPage).toString();
    // The order of the list is the numbering of the page: %1 is the link colour, %2 the headline,
    // %3 and %4 the download link and its text, %5 and %6 the same for the release notes.
    // Everything handed in by the caller is escaped, so a "<" or a quote cannot break the markup.
    m_pForm->m_pBrowser->setHtml(KTShellDialogs::FillPage(
        page, {KTShellDialogs::LinkColour(), Escaped(headline), Escaped(downloadLink), Escaped(download),
               Escaped(releaseNotesLink), Escaped(whatsNew)}));
    m_downloadLink = downloadLink;
    FitPage();
}

void KTNewVersionInfo::FitPage()
{
    // The page has no scroll bars: the form grows by what the page needs
    // beyond its browser, so no link is ever cut off.
    QWidget* form = Content();
    // Back to the base size first, and the layout applied at once, so that the viewport is
    // measured at that size and not at one left by an earlier page. With a viewport 90 high and a
    // text of 129.5, missing is 130 - 90 = 40 and the form becomes 190 high.
    form->setFixedSize(kFormWidth, kFormHeight);
    form->layout()->activate();
    QWidget* viewport = m_pForm->m_pBrowser->viewport();
    QTextDocument* document = m_pForm->m_pBrowser->document();
    document->setTextWidth(viewport->width());
    const int missing = qCeil(document->size().height()) - viewport->height();
    if (missing > 0)
        form->setFixedSize(kFormWidth, kFormHeight + missing);
}

QString KTNewVersionInfo::GetLink() const
{
    return m_link;
}

void KTNewVersionInfo::SetRemindLaterHidden(bool hidden)
{
    m_pForm->m_pRemindLater->setHidden(hidden);
}

void KTNewVersionInfo::OnLink(QUrl url)
{
    const QString link = url.toString();
    // The links come from the update service: a link of another kind could
    // make the desktop run a local program.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        VL_LOG(QStringLiteral("A link of the update service was not opened: only https links are: %1").arg(link));
        return;
    }
    // Set before the signal below, so a slot that handles it can already read the link through
    // GetLink. A refused link leaves the former value.
    m_link = link;
    VLUrlOpener::Open(url);
    if (m_link == QUrl(m_downloadLink).toString())
        emit NewVersionLoaded();
}
