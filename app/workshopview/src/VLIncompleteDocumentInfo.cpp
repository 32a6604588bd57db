/*
 * Asks how to save a document with several layers into a format that cannot hold them. The
 * constructor lays out icon, message, check box and three buttons, then routes the clicks through
 * one signal mapper that turns each into a number for KTDialog::Done. The check box has no signal
 * attached here; its state is read through IsDontAsk.
 */
#include "VLIncompleteDocumentInfo.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalMapper>
#include <QSpacerItem>

namespace {
const char kIncompleteContext[] = "IncompleteDocumentInfo";
} // namespace

VLIncompleteDocumentInfo::VLIncompleteDocumentInfo(QWidget* parent) : KTDialog(parent)
{
    QWidget* content = Content();
    content->setObjectName(QStringLiteral("IncompleteDocumentInfo"));
    content->resize(417, 86);
    setWindowTitle(QCoreApplication::translate(kIncompleteContext, "Velmora"));
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_pIcon = new QLabel(content);
    m_pIcon->setObjectName(QStringLiteral("m_pIcon"));
    m_pIcon->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_pIcon->setMinimumSize(32, 32);
    m_pIcon->setMaximumSize(32, 32);
    m_pIcon->setPixmap(QPixmap(QStringLiteral("theme:warningicon.png")));
    m_pIcon->setScaledContents(true);
    grid->addWidget(m_pIcon, 0, 0);

    m_pMainMessage = new QLabel(content);
    m_pMainMessage->setObjectName(QStringLiteral("m_pMainMessage"));
    m_pMainMessage->setWordWrap(true);
    m_pMainMessage->setText(QCoreApplication::translate(
        kIncompleteContext, "<html><head/><body></p>The source document consists of more than one layer.<br>The "
                            "existing file format doesn't support information about layers.<br>How do you want to "
                            "proceed?</p></body></html>"));
    grid->addWidget(m_pMainMessage, 0, 1, 1, 3);

    m_pDontAsk = new QCheckBox(QCoreApplication::translate(kIncompleteContext, "Don't ask again"), content);
    m_pDontAsk->setObjectName(QStringLiteral("m_pDontAsk"));
    grid->addWidget(m_pDontAsk, 1, 0, 1, 2);
    // The expanding spacer takes the spare width of the bottom row, which keeps the buttons at the
    // right edge while the check box stays at the left.
    grid->addItem(new QSpacerItem(43, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::SaveAll | QDialogButtonBox::Cancel,
                                        content);
    m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    grid->addWidget(m_pButtonBox, 1, 3);

    m_pMapper = new QSignalMapper(this);
    connect(m_pMapper, &QSignalMapper::mappedInt, this, &KTDialog::Done);
    // Pairs each button with the number the dialog ends with. A click on SaveAll makes the mapper
    // emit 2, which arrives as Done(2); Cancel gives 0. Callers see just these numbers, so
    // changing one changes what they receive.
    const struct
    {
        QDialogButtonBox::StandardButton button;
        int result;
    } mapping[] = {{QDialogButtonBox::Save, 1}, {QDialogButtonBox::SaveAll, 2}, {QDialogButtonBox::Cancel, 0}};
    for (const auto& each : mapping) {
        QPushButton* button = m_pButtonBox->button(each.button);
        m_pMapper->setMapping(button, each.result);
        // map() finds its number by looking up the sender, so it needs the mapping set just above
        // for the same button. The cast picks the overload without arguments.
        connect(button, &QPushButton::clicked, m_pMapper, static_cast<void (QSignalMapper::*)()>(&QSignalMapper::map));
    }
    // Replaces the captions alone. The buttons keep their standard identities, so the one reading
    // "Don't save" still ends the dialog with 0.
    m_pButtonBox->button(QDialogButtonBox::SaveAll)->setText(tr("Save as"));
    m_pButtonBox->button(QDialogButtonBox::Cancel)->setText(tr("Don't save"));
}

VLIncompleteDocumentInfo::~VLIncompleteDocumentInfo() = default;

bool VLIncompleteDocumentInfo::IsDontAsk() const
{
    return m_pDontAsk->isChecked();
}
