/*
 * Lets the user pick a temporary folder and tells whether the space there covers a required
 * amount. The form builds the widgets inside the dialog's content area, and the constructor ties
 * their signals to the handlers. UpdateText does the space check: it keeps the root of the current
 * path in m_root and compares the free space with m_requiredSpace. OnPath reads m_root back, so
 * typing within one root does not repeat the check. The line edit itself holds the chosen path.
 */
#include "VLTemporaryFolderSelection.h"

#include "VLFileDialog.h"
#include "VLTemporaryFolder.h"
#include "VLTemporaryFolderSelectionForm.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void VLTemporaryFolderSelectionForm::SetupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("TemporaryFolderSelection"));
    form->resize(434, 101);
    auto* grid = new QGridLayout(form);
    // With this constraint the layout holds the form at its size hint, so the form follows the
    // texts and cannot be resized by hand.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    grid->addWidget(label, 0, 0);

    m_pPath = new QLineEdit(form);
    m_pPath->setObjectName(QStringLiteral("m_pPath"));
    m_pPath->setMinimumWidth(350);
    grid->addWidget(m_pPath, 0, 1);

    m_pSelectPath = new QPushButton(form);
    m_pSelectPath->setObjectName(QStringLiteral("m_pSelectPath"));
    m_pSelectPath->setIcon(QIcon(QStringLiteral("theme:top-menu-folder.png")));
    grid->addWidget(m_pSelectPath, 0, 2);

    m_pDiskInformation = new QLabel(form);
    m_pDiskInformation->setObjectName(QStringLiteral("m_pDiskInformation"));
    grid->addWidget(m_pDiskInformation, 1, 0, 1, 2);

    m_pRefreshInfo = new QPushButton(form);
    m_pRefreshInfo->setObjectName(QStringLiteral("m_pRefreshInfo"));
    m_pRefreshInfo->setIcon(QIcon(QStringLiteral("theme:refresh-button.png")));
    grid->addWidget(m_pRefreshInfo, 1, 2);

    m_pButtonBox = new QDialogButtonBox(form);
    m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    m_pButtonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_pButtonBox->setCenterButtons(false);
    grid->addWidget(m_pButtonBox, 2, 0, 1, 3);

    // Comes last because it writes to the label, which has to exist by then.
    RetranslateUi(form);
}

void VLTemporaryFolderSelectionForm::RetranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate("TemporaryFolderSelection", "Select a temporary folder"));
    label->setText(QCoreApplication::translate("TemporaryFolderSelection", "Path:"));
}

VLTemporaryFolderSelection::VLTemporaryFolderSelection(QWidget* parent)
    : KTDialog(parent), m_pForm(new VLTemporaryFolderSelectionForm())
{
    m_pForm->SetupUi(Content());
    // SetupUi left the title on the content widget, so it is copied to the dialog, and only after
    // SetupUi has run.
    setWindowTitle(Content()->windowTitle());
    connect(m_pForm->m_pButtonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(m_pForm->m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    connect(m_pForm->m_pPath, &QLineEdit::editingFinished, this, &VLTemporaryFolderSelection::UpdateText);
    connect(m_pForm->m_pPath, &QLineEdit::textChanged, this, &VLTemporaryFolderSelection::OnPath);
    connect(m_pForm->m_pSelectPath, &QPushButton::clicked, this, &VLTemporaryFolderSelection::OnSelectPath);
    connect(m_pForm->m_pRefreshInfo, &QPushButton::clicked, this, &VLTemporaryFolderSelection::UpdateText);
}

VLTemporaryFolderSelection::~VLTemporaryFolderSelection()
{
    // Frees the form object with its pointers; the widgets have the content widget as parent and
    // go with it.
    delete m_pForm;
}

void VLTemporaryFolderSelection::SetPath(const QString& path)
{
    m_pForm->m_pPath->setText(path);
    // Needed beside setText: an unchanged text emits no textChanged, and OnPath skips a path under
    // the same root.
    UpdateText();
}

void VLTemporaryFolderSelection::SetRequiredSpace(quint64 bytes)
{
    m_requiredSpace = bytes;
    UpdateText();
}

QString VLTemporaryFolderSelection::GetPath() const
{
    return m_pForm->m_pPath->text();
}

QString VLTemporaryFolderSelection::DiskInformation() const
{
    return m_pForm->m_pDiskInformation->text();
}

void VLTemporaryFolderSelection::UpdateText()
{
    const QString path = m_pForm->m_pPath->text();
    m_root = GetRootPath(path);
    // A path without a root leaves the last message standing, but m_root is already empty, so the
    // next path with a root is checked again.
    if (m_root.isEmpty())
        return;
    // Exactly the required amount is enough: 500 bytes free for 500 required passes, 499 does not.
    const bool enough = AvailableSpaceOf(path) >= m_requiredSpace;
    m_pForm->m_pDiskInformation->setText(enough ? tr("Disk space is enough to continue.")
                                                : tr("Disk space is not enough to continue."));
}

void VLTemporaryFolderSelection::OnPath(QString text)
{
    if (GetRootPath(text) != m_root)
        UpdateText();
}

void VLTemporaryFolderSelection::OnSelectPath()
{
    const QString folder = VLFileDialog::GetExistingDirectory(tr("Select a temporary folder"), m_pForm->m_pPath->text());
    // An empty result keeps the old path. A new one reaches the check through textChanged and
    // OnPath.
    if (!folder.isEmpty())
        m_pForm->m_pPath->setText(folder);
}
