/*
 * Shows a small frameless window that collects a feedback text and an optional reply address, and
 * passes both on through the Send signal. The form object builds the widgets inside a content
 * widget, and the window connects them. Each edit of either field runs Validate, which alone
 * decides whether the Send button is enabled after construction; a click on it stores the address,
 * emits the signal and closes the window. With no title bar to hold, the window is moved by its
 * own mouse handlers.
 */
#include "VLFeedbackWindow.h"

#include "VLApplication.h"
#include "VLFeedbackWindowForm.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char kFeedbackContext[] = "FeedbackWindow";
// The user value under which the last address sent is kept; the constructor reads it and OnSend
// writes it.
const char kEmailKey[] = "Email";

} // namespace

void VLFeedbackWindowForm::SetupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("FeedbackWindow"));
    form->resize(334, 450);
    // Equal minimum and maximum fix the height at 450, while the width stays free.
    form->setMinimumHeight(450);
    form->setMaximumHeight(450);
    auto* outer = new QGridLayout(form);
    outer->setContentsMargins(0, 6, 0, 0);

    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 6, 0);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pClose = new QToolButton(form);
    m_pClose->setObjectName(QStringLiteral("m_pClose"));
    m_pClose->setFixedSize(12, 12);
    m_pClose->setIconSize(QSize(12, 12));
    m_pClose->setFocusPolicy(Qt::NoFocus);
    top->addWidget(m_pClose);
    outer->addLayout(top, 0, 0);

    auto* inner = new QGridLayout();
    // The top margin stays at the layout's default; the other three sides are set explicitly.
    const QMargins defaults = inner->contentsMargins();
    inner->setContentsMargins(20, defaults.top(), 20, 20);
    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    inner->addWidget(label, 0, 0, 1, 3);
    m_pText = new QTextEdit(form);
    m_pText->setObjectName(QStringLiteral("m_pText"));
    m_pText->setAcceptRichText(false);
    inner->addWidget(m_pText, 1, 0, 1, 3);

    auto* email = new QVBoxLayout();
    label_2 = new QLabel(form);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setWordWrap(false);
    email->addWidget(label_2);
    m_pEmail = new QLineEdit(form);
    m_pEmail->setObjectName(QStringLiteral("m_pEmail"));
    email->addWidget(m_pEmail);
    inner->addLayout(email, 2, 0);
    // The expanding spacer takes up spare width in the middle column, which keeps the address at
    // the left and the button at the right.
    inner->addItem(new QSpacerItem(228, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 1);
    m_pSend = new QPushButton(form);
    m_pSend->setObjectName(QStringLiteral("m_pSend"));
    // Tab reaches it from the address; a click leaves the keyboard where it
    // was.
    m_pSend->setFocusPolicy(Qt::TabFocus);
    inner->addWidget(m_pSend, 2, 2, Qt::AlignBottom);
    outer->addLayout(inner, 1, 0);

    RetranslateUi(form);
}

// Sets every visible text in one place. It needs the widgets to exist, so SetupUi calls it last.
void VLFeedbackWindowForm::RetranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate(kFeedbackContext, "Give us your feedback"));
    label->setText(QCoreApplication::translate(kFeedbackContext, "What could we do to improve your experience?"));
    m_pText->setPlaceholderText(QCoreApplication::translate(
        kFeedbackContext, "Your suggestions, ideas and complaints will help us to make the application better for you."));
    label_2->setText(QCoreApplication::translate(kFeedbackContext, "Email for receiving a response"));
    m_pSend->setText(QCoreApplication::translate(kFeedbackContext, "Send"));
}

VLFeedbackWindow::VLFeedbackWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint)
    , m_pForm(new VLFeedbackWindowForm())
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* host = new QGridLayout(this);
    host->setContentsMargins(0, 0, 0, 0);
    host->setSpacing(0);
    auto* content = new QWidget(this);
    host->addWidget(content);
    m_pForm->SetupUi(content);
    // The title was set on the content widget, which is a child here, so it is copied to the real
    // window.
    setWindowTitle(content->windowTitle());
    // The window opens at the form's size; its hint alone would be wider.
    resize(content->size());

    // Filled in before the connections below are made, so this change does not run Validate.
    const QString email = VLApplication::GetUserValue(QLatin1String(kEmailKey), QString()).toString();
    if (!email.isEmpty())
        m_pForm->m_pEmail->setText(email);

    // Slots run in the order they were connected: OnSend reads the fields and emits before the
    // window closes.
    connect(m_pForm->m_pSend, &QPushButton::clicked, this, &VLFeedbackWindow::OnSend);
    connect(m_pForm->m_pSend, &QPushButton::clicked, this, &QWidget::close);
    connect(m_pForm->m_pClose, &QToolButton::clicked, this, &QWidget::close);
    connect(m_pForm->m_pText, &QTextEdit::textChanged, this, &VLFeedbackWindow::Validate);
    connect(m_pForm->m_pEmail, &QLineEdit::textChanged, this, &VLFeedbackWindow::Validate);
    // The text starts out empty, which Validate would reject, so the button starts disabled to
    // match.
    m_pForm->m_pSend->setEnabled(false);
}

VLFeedbackWindow::~VLFeedbackWindow()
{
    // Frees the form object; the widgets it points to have Qt parents and are deleted with the
    // window.
    delete m_pForm;
}

// Checks the form of the address, not whether it exists. Each domain label has 1 to 63 characters
// (1 + 61 + 1) and neither starts nor ends with a hyphen. A dot is not required: "a@b" passes,
// while "a@-b" and "a@" fail.
bool VLFeedbackWindow::IsValidEmail(const QString& email)
{
    // Anchored as a whole: "$" alone would also match before a final line
    // break.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
        "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$")));
    return pattern.match(email).hasMatch();
}

// Sending needs at least one non-blank character in the text, and an address that is either empty
// or valid. A text of spaces and line breaks keeps the button disabled, and so does "Hello" with
// the address "a@".
void VLFeedbackWindow::Validate()
{
    static const QRegularExpression nonBlank(QStringLiteral("\\S"));
    const QString email = m_pForm->m_pEmail->text();
    m_pForm->m_pSend->setEnabled(m_pForm->m_pText->toPlainText().contains(nonBlank)
                                 && (email.isEmpty() || IsValidEmail(email)));
}

void VLFeedbackWindow::OnSend()
{
    const QString email = m_pForm->m_pEmail->text();
    // An empty address leaves the stored one alone, so sending without one does not erase what the
    // next window offers.
    if (!email.isEmpty())
        VLApplication::SetUserValue(QLatin1String(kEmailKey), email);
    // The text goes out as typed, with its leading and trailing blanks.
    emit Send(m_pForm->m_pText->toPlainText(), email);
}

void VLFeedbackWindow::mousePressEvent(QMouseEvent* event)
{
    // Remembers where inside the window it was grabbed; mouseMoveEvent depends on this value.
    m_dragOffset = event->pos();
    QWidget::mousePressEvent(event);
}

void VLFeedbackWindow::mouseMoveEvent(QMouseEvent* event)
{
    // Keeps the grabbed point under the cursor: grabbed at (50, 10) with the cursor now at (400,
    // 300) on the screen, the window moves to (350, 290). This works without a correction because
    // the window has no frame.
    move(event->globalPos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}
