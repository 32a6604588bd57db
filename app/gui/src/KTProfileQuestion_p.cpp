/*
 * Builds the content that profile question dialogs have in common: a message, a grid of radio
 * choices, an optional profile list and a bottom row of buttons. The constructor makes the frame,
 * AddChoice and AddConvert add grid rows, FillProfiles then fills the list and puts profile names
 * into the choices, and Finish lays out the bottom row and connects the buttons. SetFileName works
 * on the text that Finish sets, so it comes last.
 */
#include "KTProfileQuestion_p.h"

#include <KTCommonComboBox.h>
#include <KTDialog.h>
#include <VLCMSManager.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Stands in the choice texts and is replaced by FillProfiles; a translation has to keep it
// unchanged or no name appears.
const char* const ProfileNameMark = "[profileName]";

} // namespace

// The form name serves both as the object name of the content and as the context under which Tr
// looks up translations.
KTProfileQuestionPrivate::KTProfileQuestionPrivate(KTDialog* owner, const char* formName)
    : dialog(owner), context(formName)
{
    QWidget* content = dialog->Content();
    content->setObjectName(QString::fromLatin1(formName));
    auto* column = new QVBoxLayout(content);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 6, 0, 6);
    auto* icon = new QLabel(content);
    icon->setObjectName(QStringLiteral("label"));
    icon->setFixedSize(32, 32);
    icon->setPixmap(QPixmap(QStringLiteral("theme:criticalicon.png")));
    icon->setScaledContents(true);
    top->addWidget(icon);
    m_pMainMessage = new QLabel(content);
    m_pMainMessage->setObjectName(QStringLiteral("m_pMainMessage"));
    top->addWidget(m_pMainMessage, 1);
    column->addLayout(top);

    auto* group = new QGroupBox(Tr("What would you like to do?"), content);
    group->setObjectName(QStringLiteral("groupBox"));
    choices = new QGridLayout(group);
    choices->setHorizontalSpacing(6);
    choices->setVerticalSpacing(9);
    choices->setContentsMargins(9, 15, 9, 9);
    column->addWidget(group);

    // The bottom row is made here but laid out by Finish, after the choices,
    // so that the focus starts on the choices and Tab reaches the row last.
    bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 9, 0, 6);
    m_pDontAsk = new QCheckBox(Tr("Don't ask again"));
    m_pDontAsk->setObjectName(QStringLiteral("m_pDontAsk"));
    m_pOk = new QPushButton(Tr("Open"));
    m_pOk->setObjectName(QStringLiteral("m_pOk"));
    m_pOk->setFixedWidth(100);
    m_pOk->setAutoDefault(true);
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(Tr("Don't open"));
    m_pCancel->setObjectName(QStringLiteral("m_pCancel"));
    m_pCancel->setMinimumWidth(100);
    column->addLayout(bottom);
}

QString KTProfileQuestionPrivate::Tr(const char* text) const
{
    return QCoreApplication::translate(context, text);
}

QRadioButton* KTProfileQuestionPrivate::AddChoice(const char* objectName, const char* text, bool withList)
{
    auto* radio = new QRadioButton(Tr(text));
    radio->setObjectName(QString::fromLatin1(objectName));
    radio->setMinimumHeight(20);
    // The layout gives the radios one parent, the group box, which makes them exclude one another.
    choices->addWidget(radio, rows, 0);
    if (withList) {
        m_pProfileList = new KTCommonComboBox;
        m_pProfileList->setObjectName(QStringLiteral("m_pProfileList"));
        m_pProfileList->setMinimumHeight(20);
        m_pProfileList->setEnabled(false);
        choices->addWidget(m_pProfileList, rows, 1);
        // The list starts disabled and follows toggled, so the radio has to be checked after this
        // call to enable it.
        QObject::connect(radio, &QRadioButton::toggled, m_pProfileList, &QWidget::setEnabled);
    }
    ++rows;
    return radio;
}

void KTProfileQuestionPrivate::AddConvert(int indentWidth, int indentHeight)
{
    auto* row = new QHBoxLayout;
    row->addItem(new QSpacerItem(indentWidth, indentHeight, QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_pConvertIntoAssigned = new QCheckBox(Tr("Convert after assignment"));
    m_pConvertIntoAssigned->setObjectName(QStringLiteral("m_pConvertIntoAssigned"));
    m_pConvertIntoAssigned->setEnabled(false);
    row->addWidget(m_pConvertIntoAssigned);
    row->addStretch(1);
    // Spans both grid columns, so this row doesn't have to fit into the radio column.
    choices->addLayout(row, rows++, 0, 1, 2);
}

// Lists the manager's RGB profiles except the image's own and, without withWorking, the working
// one. Since profiles are skipped, each item carries its manager index: with four profiles,
// working 0 left out and the image's equal to 2, rows 0 and 1 hold 1 and 3.
void KTProfileQuestionPrivate::FillProfiles(const VLCMSProfile* image, QRadioButton* imageChoice,
                                            const QList<QRadioButton*>& workingChoices, bool withWorking)
{
    if (image)
        imageProfile = *image;
    const QString imageInfo = image ? image->GetInfo() : QString();
    QString workingInfo;
    int current = 0;
    if (VLCMSManager* manager = VLCMSManager::GetInstance()) {
        const int working = manager->GetWorkingRGBIndex();
        workingInfo = manager->GetRGBProfile(working).GetInfo();
        for (int i = 0; i < manager->GetRGBProfileCount(); ++i) {
            // The count before adding is the row the working profile is about to get.
            if (i == working && withWorking && m_pProfileList)
                current = m_pProfileList->count();
            else if (i == working)
                continue;
            const QString info = manager->GetRGBProfile(i).GetInfo();
            // Profiles are compared by their info text, so one with the same text as the image's
            // counts as the same.
            if (image && info == imageInfo)
                continue;
            if (m_pProfileList)
                m_pProfileList->addItem(info, i);
        }
    }
    if (m_pProfileList && m_pProfileList->count() > 0)
        m_pProfileList->setCurrentIndex(current);
    const QString mark = QString::fromLatin1(ProfileNameMark);
    if (imageChoice)
        imageChoice->setText(imageChoice->text().replace(mark, imageInfo));
    for (QRadioButton* choice : workingChoices)
        choice->setText(choice->text().replace(mark, workingInfo));
}

void KTProfileQuestionPrivate::Finish(const char* title, const char* message)
{
    dialog->setWindowTitle(Tr(title));
    m_pMainMessage->setText(Tr(message));
    bottom->addWidget(m_pDontAsk);
    bottom->addStretch(1);
    bottom->addWidget(m_pOk);
    bottom->addWidget(m_pCancel);
    QObject::connect(m_pOk, &QPushButton::clicked, dialog, &KTDialog::Accept);
    QObject::connect(m_pCancel, &QPushButton::clicked, dialog, &KTDialog::Reject);
    // A fixed size constraint makes the dialog follow its size hint, so it grows when SetFileName
    // puts in a long name.
    if (dialog->Content()->layout())
        dialog->Content()->layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (dialog->layout())
        dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void KTProfileQuestionPrivate::SetFileName(const QString& fileName)
{
    m_pMainMessage->setText(m_pMainMessage->text().replace(QStringLiteral("[fileName]"), fileName));
}

// Gives the manager's profile index, not the row, and -1 without a list or a current item. Whether
// the list's radio is checked is not looked at.
int KTProfileQuestionPrivate::ChosenProfile() const
{
    if (!m_pProfileList || m_pProfileList->currentIndex() < 0)
        return -1;
    return m_pProfileList->currentData(Qt::UserRole).toInt();
}
