/*
 * Asks the user for one line of text. The constructor puts a label, a line edit and a button box
 * into the content area and routes the buttons to Accept and Reject. GetInputText wraps the whole
 * exchange: it fills a dialog on the stack, runs it and reads the field back.
 */
#include "KTInputTextDialog.h"

#include "KTStyleDialogForms.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
const char kInputTextContext[] = "InputTextDialog";
}

KTInputTextDialog::KTInputTextDialog(QWidget* parent) : KTDialog(parent)
{
    QWidget* content = Content();
    content->setObjectName(QString::fromLatin1(kInputTextContext));
    content->resize(400, 88);
    content->setWindowTitle(QCoreApplication::translate(kInputTextContext, "Form"));
    auto* grid = new QGridLayout(content);
    m_pTextLabel = new QLabel(QCoreApplication::translate(kInputTextContext, "Text Label:"), content);
    m_pTextLabel->setObjectName(QStringLiteral("m_pTextLabel"));
    m_pText = new QLineEdit(content);
    m_pText->setObjectName(QStringLiteral("m_pText"));
    grid->addWidget(m_pTextLabel, 0, 0);
    grid->addWidget(m_pText, 1, 0);
    m_pButtonBox = KTStyleDialogForms::AddButtonBox(content, grid, 2, 1);
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
}

KTInputTextDialog::~KTInputTextDialog() = default;

// The parameter text is both the initial content and the output. It is overwritten with the
// field's content whatever Exec returned, also after a cancel, so callers must check the result
// before using it.
int KTInputTextDialog::GetInputText(const QString& title, const QString& label, QString& text, QWidget* parent)
{
    KTInputTextDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.SetTextLabel(label);
    dialog.SetText(text);
    dialog.m_pText->setFocus(Qt::OtherFocusReason);
    const int result = dialog.Exec(true);
    text = dialog.GetText();
    return result;
}

QString KTInputTextDialog::GetText() const
{
    return m_pText->text();
}

void KTInputTextDialog::SetText(const QString& text)
{
    m_pText->setText(text);
}

void KTInputTextDialog::SetTextLabel(const QString& text)
{
    m_pTextLabel->setText(text);
}
