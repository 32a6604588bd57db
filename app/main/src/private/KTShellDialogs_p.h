#pragma once

// What the shell's small dialogs share: the support address of the
// installation, the filling of the built-in page templates, the theme's link
// colour and the mail link to the support address.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace KTShellDialogs {

// The key of the installation's "app.ini" (in the resource folder) that holds
// the support team's mail address.
extern const char* const SupportAddressKey;

// The support address; empty when the installation names none.
QString SupportAddress();

// The theme's link colour as a CSS colour text.
QString LinkColour();

// The template with every "%N" (N from 1 to the number of values, one or two
// digits) replaced by value N in one pass: text that a value brings in is
// never read for placeholders again. Point sizes are then written as pixel sizes, as the
// dialogs' pages want them.
QString FillPage(const QString& page, const QStringList& values);

// Longest mail link handed to the desktop, in characters: mail programs
// refuse or cut longer ones.
constexpr int MailLinkLimit = 32 * 1024;

// "mailto:<address>?subject=<subject>&body=<body>" with the subject and the
// body percent-encoded (a line break "\r\n" becomes %0D%0A), so no character
// of theirs can end a field or start another.
QByteArray MailLink(const QString& address, const QString& subject, const QString& body);

// Hands the link to the desktop; when no mail program takes it, shows the
// information box with the caller's title and text (which tell the user to
// copy the report instead) and answers false.
bool SendMail(QWidget* parent, const QByteArray& link, const QString& title, const QString& text);

// The top row of the diagnostic and report dialogs: a picture of 64 x 64
// pixels (the theme's image, scaled to fit), a fixed gap, and a bold heading
// above a word-wrapped message. The labels are children of the form.
QHBoxLayout* NoticeRow(QWidget* form, const QString& picture, QLabel** pictureLabel, QLabel** header,
                       QLabel** message);

// The button row of the same dialogs in a row of their grid: "Send to
// support", "Copy to clipboard", an expanding gap and "Close" (texts are the
// caller's).
void ReportButtons(QWidget* form, QGridLayout* grid, int row, QPushButton** send, QPushButton** copy,
                   QPushButton** close);

// Puts the text on the system clipboard; nothing without one.
void CopyToClipboard(const QString& text);

} // namespace KTShellDialogs
