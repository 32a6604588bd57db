/*
 * Gives the shell's dialogs their shared parts: the support address, filled HTML pages, mail links
 * and rows of widgets. The functions keep no state between calls. A report is mailed by building a
 * link with MailLink and passing it to SendMail, which shows a message if the link could not be
 * opened. The widget helpers make children of the caller's form and hand them back through
 * pointers that must not be null.
 */
#include "KTShellDialogs_p.h"

#include "KTMessageBox.h"
#include "KTResource.h"
#include "VLApplication.h"
#include "VLStringHelper.h"
#include "VLUrlOpener.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace KTShellDialogs {

const char* const SupportAddressKey = "Support/Address";

QString SupportAddress()
{
    const QString resources = VLApplication::GetResourcePath();
    // Without this check an empty path would make the name "/app.ini", a file at the root of the
    // file system.
    if (resources.isEmpty())
        return QString();
    QSettings settings(resources + QStringLiteral("/app.ini"), QSettings::IniFormat);
    return settings.value(QLatin1String(SupportAddressKey)).toString().trimmed();
}

QString LinkColour()
{
    const QVariant colour = KTResource::GetData(KTResource::LinkRGB);
    return colour.isValid() ? colour.toString() : QStringLiteral("rgb(0,0,255)");
}

// Replaces %1, %2 and so on with the values in one pass over the page. Inserted text is not
// scanned again, so a "%2" inside a value stays as it is, which chained calls of QString::arg
// would not ensure.
QString FillPage(const QString& page, const QStringList& values)
{
    QString filled;
    filled.reserve(page.size());
    int i = 0;
    while (i < page.size()) {
        // A placeholder is "%" and one or two digits, as in Qt's own
        // substitution.
        if (page.at(i) == QLatin1Char('%') && i + 1 < page.size() && page.at(i + 1).isDigit()) {
            int end = i + 1;
            int number = 0;
            while (end < page.size() && end - i <= 2 && page.at(end).isDigit())
                number = number * 10 + page.at(end++).digitValue();
            // Two digits are read as one number: with six values "%12" is not "%1" followed by "2"
            // but number 12, which has no value. Such a placeholder, like "%0", stays in the page
            // as written.
            if (number >= 1 && number <= values.size()) {
                filled += values.at(number - 1);
                i = end;
                continue;
            }
        }
        filled += page.at(i++);
    }
    return VLStringHelper::HtmlReplaceFontSizeToPixels(filled);
}

// Subject and body are percent-encoded because a bare "&" or "#" would end the field early: "a
// b&c" becomes "a%20b%26c". The "@" of the address is kept readable.
QByteArray MailLink(const QString& address, const QString& subject, const QString& body)
{
    QByteArray link("mailto:");
    link += QUrl::toPercentEncoding(address, "@");
    link += "?subject=";
    link += QUrl::toPercentEncoding(subject);
    link += "&body=";
    link += QUrl::toPercentEncoding(body);
    return link;
}

bool SendMail(QWidget* parent, const QByteArray& link, const QString& title, const QString& text)
{
    // The link is already encoded, so it is parsed as encoded bytes; in strict mode a malformed
    // one gives an invalid URL instead of being repaired.
    if (VLUrlOpener::Open(QUrl::fromEncoded(link, QUrl::StrictMode)))
        return true;
    KTMessageBox::Information(parent, title, text, KTMessageBox::Close, KTMessageBox::Close);
    return false;
}

// The row has no parent yet: the caller must add it to a layout of the form. The labels belong to
// the form from the start.
QHBoxLayout* NoticeRow(QWidget* form, const QString& picture, QLabel** pictureLabel, QLabel** header,
                       QLabel** message)
{
    auto* row = new QHBoxLayout();
    auto* image = new QLabel(form);
    image->setObjectName(QStringLiteral("m_pPicture"));
    image->setFixedSize(64, 64);
    image->setPixmap(QPixmap(picture));
    image->setScaledContents(true);
    row->addWidget(image);
    row->addItem(new QSpacerItem(6, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    auto* texts = new QVBoxLayout();
    auto* heading = new QLabel(form);
    heading->setObjectName(QStringLiteral("m_pHeader"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    texts->addWidget(heading);
    texts->addItem(new QSpacerItem(318, 1, QSizePolicy::Minimum, QSizePolicy::Minimum));
    auto* text = new QLabel(form);
    text->setObjectName(QStringLiteral("m_pMessage"));
    text->setWordWrap(true);
    texts->addWidget(text);
    row->addLayout(texts, 1);

    *pictureLabel = image;
    *header = heading;
    *message = text;
    return row;
}

// Fills columns 0 to 3 of the given grid row. The stretching spacer in column 2 keeps the close
// button at the far end. Texts and connections are left to the caller.
void ReportButtons(QWidget* form, QGridLayout* grid, int row, QPushButton** send, QPushButton** copy,
                   QPushButton** close)
{
    auto button = [form, grid, row](const char* name, int column) {
        auto* made = new QPushButton(form);
        made->setObjectName(QLatin1String(name));
        grid->addWidget(made, row, column);
        return made;
    };
    *send = button("m_pSend", 0);
    *copy = button("m_pCopy", 1);
    grid->addItem(new QSpacerItem(73, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), row, 2);
    *close = button("m_pClose", 3);
}

void CopyToClipboard(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace KTShellDialogs
