/*
 * Builds the main tool bar and keeps a copy of the current export settings. VLMainToolBarForm
 * creates the widgets and their layout; VLMainToolBar owns the form, connects the export button
 * itself and hands out the other buttons through getters. Export values flow from the dialog
 * through TakeExportSettings() into members, at construction, on the dialog's change signals and
 * when it is accepted. One shared bar can be kept behind InitInstance(), Instance() and
 * ReleaseInstance().
 */
#include "VLMainToolBar.h"

#include "VLMainToolBarForm.h"

#include "KTDocumentsComboBox.h"
#include "KTExportResolutions.h"
#include "KTExportSizes.h"
#include "VLIconHelper.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char kToolBarContext[] = "MainToolBar";

QToolButton* BigButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(48, 48);
    button->setMaximumSize(48, 48);
    return button;
}

// The preset a row of a list ("No limits", the presets, "Custom") names.
template <class T>
std::optional<T> PresetOfRow(const QList<T>& presets, int row)
{
    // With three presets, rows 1 to 3 name list entries 0 to 2, while row 0 (No limits) and row 4
    // (Custom) name none.
    if (row < 1 || row > presets.size())
        return std::nullopt;
    return presets.at(row - 1);
}

// The row that names preset now; row itself when it named none or the
// preset is gone.
template <class T>
int RowOfPreset(const QList<T>& presets, const std::optional<T>& preset, int row)
{
    // If the chosen preset was in row 2 and another was inserted ahead of it, indexOf() gives 2
    // and the result is row 3.
    const int index = preset ? presets.indexOf(*preset) : -1;
    return index < 0 ? row : index + 1;
}

} // namespace

void VLMainToolBarForm::Build(QWidget* content)
{
    if (content->objectName().isEmpty())
        content->setObjectName(QStringLiteral("MainToolBar"));
    content->resize(396, 56);
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    content->setWindowTitle(QCoreApplication::translate(kToolBarContext, "Form"));
    horizontalLayout = new QHBoxLayout(content);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // Stays an empty holder until SetDocumentList() puts a combo box in it.
    m_pDocumentListWidget = new QWidget(content);
    m_pDocumentListWidget->setObjectName(QStringLiteral("m_pDocumentListWidget"));
    m_pDocumentListWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    horizontalLayout->addWidget(m_pDocumentListWidget);
    m_pCreateFileButton = BigButton(content, "m_pCreateFileButton");
    m_pOpenFileButton = BigButton(content, "m_pOpenFileButton");
    m_pSaveFileButton = BigButton(content, "m_pSaveFileButton");
    m_pBatchProcessingButton = BigButton(content, "m_pBatchProcessingButton");
    m_pImageStylesButton = BigButton(content, "m_pImageStylesButton");
    m_pImageStylesButton->setIconSize(QSize(32, 32));
    m_pImageStylesButton->setCheckable(true);
    m_pImageStylesButton->setChecked(true);
    // The buttons join the layout here and not when they are created, so this order decides their
    // place in the bar.
    for (QToolButton* button : {m_pCreateFileButton, m_pOpenFileButton, m_pSaveFileButton, m_pBatchProcessingButton,
                                m_pImageStylesButton})
        horizontalLayout->addWidget(button);
    m_pExportSettingsButton = new QPushButton(content);
    m_pExportSettingsButton->setObjectName(QStringLiteral("m_pExportSettingsButton"));
    m_pExportSettingsButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pExportSettingsButton->setMinimumSize(48, 48);
    m_pExportSettingsButton->setMaximumSize(48, 48);
    m_pExportSettingsButton->setIconSize(QSize(32, 32));
    m_pExportSettingsButton->setToolTip(QCoreApplication::translate(kToolBarContext, "Export"));
    horizontalLayout->addWidget(m_pExportSettingsButton);
    horizontalSpacer = new QSpacerItem(60, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
}

VLMainToolBar* VLMainToolBar::m_pInstance = nullptr;

void VLMainToolBar::InitInstance(const QString& title, QWidget* parent)
{
    // While a bar exists a further call changes nothing, and its title and parent are ignored.
    if (m_pInstance)
        return;
    m_pInstance = new VLMainToolBar(title, parent);
    m_pInstance->setObjectName(QStringLiteral("KTMAINTOOLBARMANAGER"));
}

VLMainToolBar* VLMainToolBar::Instance()
{
    return m_pInstance;
}

void VLMainToolBar::ReleaseInstance()
{
    // Without a bar this does nothing; afterwards InitInstance() can create a new one.
    delete m_pInstance;
    m_pInstance = nullptr;
}

VLMainToolBar::VLMainToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent)
{
    Build();
}

VLMainToolBar::VLMainToolBar(QWidget* parent) : QToolBar(parent)
{
    Build();
}

VLMainToolBar::~VLMainToolBar()
{
    // The main window deletes its child bar without ReleaseInstance.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    // The widgets the form points to are children of m_pContent and go with it, after this
    // destructor body.
    delete m_pForm;
}

void VLMainToolBar::Build()
{
    m_pForm = new VLMainToolBarForm();
    setAllowedAreas(Qt::TopToolBarArea);
    setAttribute(Qt::WA_TranslucentBackground);
    setMovable(true);
    if (layout())
        layout()->setContentsMargins(0, 0, 0, 0);
    m_pContent = new QWidget(this);
    m_pForm->Build(m_pContent);
    addWidget(m_pContent);
    m_pForm->m_pExportSettingsButton->setIcon(VLIconHelper::DisabledIcon(QStringLiteral("theme:export_disk.png")));

    connect(m_pForm->m_pExportSettingsButton, &QPushButton::clicked, this, &VLMainToolBar::OnExportSettings);
    connect(this, &QToolBar::topLevelChanged, this, &VLMainToolBar::OnTopLevelChanged);
    // Loads the starting values, so the export getters have the dialog's data even if it is never
    // opened.
    TakeExportSettings();
    connect(&m_exportSettingsDialog, &VLExportSettingsDialog::IndexesChanged, this,
            &VLMainToolBar::OnExportSettingsChanged);
    connect(&m_exportSettingsDialog, &VLExportSettingsDialog::CustomAdded, this,
            &VLMainToolBar::OnExportSettingsChanged);
}

void VLMainToolBar::TakeExportSettings()
{
    const VLExportSettingsDialog::ExportData data = m_exportSettingsDialog.GetData();
    m_exportSize = data.exportSize;
    m_exportFileLimit = data.exportFileLimit;
    m_exportFileFormat = data.exportFileFormat;
    m_exportIndexes = m_exportSettingsDialog.GetIndexes();
    // Without a limit the size list shows "No limits", though the dialog may
    // remember a size chosen before a lossless format came and went.
    if (m_exportFileLimit == -1)
        m_exportIndexes.sizeIndex = 0;
    // The presets are remembered by value besides the rows, because adding a preset can shift the
    // row numbers that OnExportSettings() restores after a cancel.
    m_exportResolutionPreset = PresetOfRow(KTExportResolutions::GetList(), m_exportIndexes.resolutionIndex);
    m_exportSizePreset = PresetOfRow(KTExportSizes::GetList(), m_exportIndexes.sizeIndex);
}

QToolButton* VLMainToolBar::GetNewFileButton() const { return m_pForm->m_pCreateFileButton; }
QToolButton* VLMainToolBar::GetOpenFileButton() const { return m_pForm->m_pOpenFileButton; }
QToolButton* VLMainToolBar::GetSaveFileButton() const { return m_pForm->m_pSaveFileButton; }
QToolButton* VLMainToolBar::GetNewBatchButton() const { return m_pForm->m_pBatchProcessingButton; }
QToolButton* VLMainToolBar::GetImageStylesButton() const { return m_pForm->m_pImageStylesButton; }
QPushButton* VLMainToolBar::GetExportSettingsButton() const { return m_pForm->m_pExportSettingsButton; }
QWidget* VLMainToolBar::GetContent() const { return m_pContent; }

KTDocumentsComboBox* VLMainToolBar::GetDocumentList() const
{
    return m_pDocumentList;
}

void VLMainToolBar::SetDocumentList(KTDocumentsComboBox* list)
{
    // Without this check, setting the same list again would schedule it for deletion and then put
    // it back.
    if (list == m_pDocumentList)
        return;
    QWidget* holder = m_pForm->m_pDocumentListWidget;
    auto* box = qobject_cast<QBoxLayout*>(holder->layout());
    if (!box) {
        box = new QVBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    if (m_pDocumentList) {
        box->removeWidget(m_pDocumentList);
        m_pDocumentList->hide();
        // Deletion waits for the event loop, so a list can be replaced even from one of its own
        // signals.
        m_pDocumentList->deleteLater();
    }
    m_pDocumentList = list;
    // addWidget() makes the holder the parent, so the list is deleted along with the bar; null
    // leaves the holder empty.
    if (list)
        box->addWidget(list, 0, Qt::AlignVCenter);
}

void VLMainToolBar::SetupShortcutBar(QWidget* bar)
{
    if (!bar)
        return;
    // The stretch takes up the free space and pushes the added bar to the far end.
    m_pForm->horizontalLayout->addStretch();
    bar->setParent(m_pContent);
    m_pForm->horizontalLayout->addWidget(bar, 0);
    m_pForm->horizontalLayout->addSpacing(2);
    // setParent() hides a widget, so it has to be shown again.
    bar->show();
}

void VLMainToolBar::AdjustToolBar()
{
}

QSize VLMainToolBar::GetExportSize() const { return m_exportSize; }
int VLMainToolBar::GetExportFileLimit() const { return m_exportFileLimit; }
QString VLMainToolBar::GetExportFileFormat() const { return m_exportFileFormat; }

VLExportSettingsDialog* VLMainToolBar::GetExportSettingsDialog()
{
    return &m_exportSettingsDialog;
}

void VLMainToolBar::OnExportSettings()
{
    // While the dialog is open, CustomAdded must not run TakeExportSettings(), which would
    // overwrite the rows and presets that a cancel goes back to.
    disconnect(&m_exportSettingsDialog, &VLExportSettingsDialog::CustomAdded, this,
               &VLMainToolBar::OnExportSettingsChanged);
    if (m_exportSettingsDialog.Exec(true) == 1) {
        TakeExportSettings();
        emit ExportSettingsAccepted();
    } else {
        // The preset lists may have changed while the dialog was open, so after a cancel the
        // remembered presets are looked up again for their present rows before the dialog is set
        // back. A row that named no preset is passed on unchanged.
        m_exportIndexes.resolutionIndex = RowOfPreset(KTExportResolutions::GetList(), m_exportResolutionPreset,
                                                      m_exportIndexes.resolutionIndex);
        m_exportIndexes.sizeIndex = RowOfPreset(KTExportSizes::GetList(), m_exportSizePreset, m_exportIndexes.sizeIndex);
        m_exportSettingsDialog.RestoreIndexes(m_exportIndexes);
    }
    // Runs after both outcomes and pairs with the disconnect above, so that the slot is not
    // connected twice.
    connect(&m_exportSettingsDialog, &VLExportSettingsDialog::CustomAdded, this,
            &VLMainToolBar::OnExportSettingsChanged);
}

void VLMainToolBar::OnTopLevelChanged(bool floating)
{
    // A floating bar is fixed to its size hint; a docked one may be resized between the layout's
    // minimum and maximum.
    if (QLayout* own = layout())
        own->setSizeConstraint(floating ? QLayout::SetFixedSize : QLayout::SetMinAndMaxSize);
}

void VLMainToolBar::OnExportSettingsChanged()
{
    TakeExportSettings();
}
