/*
 * Builds the Preferences dialog: a list of page titles beside a stack of pages, with OK and Cancel
 * below. The constructor sets up the form, connects the buttons and then adds the pages one by
 * one, each to the list and the stack alike, so that a row number is also a stack index. Changing
 * the row turns the page. OK and Cancel reach the pages through signal connections, made from the
 * callbacks that come with each page and filtered by a table of rules.
 */
#include "SettingsDialog.h"

#include "SettingsDialogForm.h"
#include "VLApplication.h"
#include "VLSpecialStyle.h"

#include <KTAppearanceWidget.h>
#include <KTBatchExceptionPolicies.h>
#include <KTColorManagementSettings.h>
#include <KTExportAndShareSettingsWidget.h>
#include <KTMessagesAndConfirmationsSettings.h>
#include <KTMiscellaneousSettings.h>
#include <KTStyleWidget.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>

namespace {

// Has to match the context written out in the page table below, or the titles would not be found
// in the translations.
const char kPreferencesContext[] = "SettingsDialog";

// The pages in list order, with the dialog's rules for each.
struct PageRule
{
    const char* title;
    bool expands;  // takes the expanding size policy in both directions
    bool told;     // OK and Cancel reach its Accept() and Reject()
};

// The position is the page's index, shared with the switch in MakePage: moving a row here without
// its case there would put a title and its rules on another page.
const PageRule kPages[SettingsDialog::PageCount] = {
    {QT_TRANSLATE_NOOP("SettingsDialog", "Appearance"), false, true},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Messages and confirmations"), false, true},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Color management settings"), true, true},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Style preset management"), false, false},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Batch processing policies"), false, true},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Export and share"), true, true},
    {QT_TRANSLATE_NOOP("SettingsDialog", "Miscellaneous"), true, true},
};

// Holds the replacement page maker, empty until SetPageMaker is called. As a static inside a
// function it is built on first use, so it is ready even for a call made during static
// initialization.
SettingsDialog::PageMaker& TheMaker()
{
    static SettingsDialog::PageMaker maker;
    return maker;
}

// Wraps a page that has Accept() and Reject() into a Page with both callbacks. They hold a bare
// pointer, so they must not be called after the page is deleted.
template <class T>
SettingsDialog::Page Told(T* page)
{
    return {page, [page] { page->Accept(); }, [page] { page->Reject(); }};
}

} // namespace

void SettingsDialogForm::SetupUi(QWidget* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("SettingsDialog"));
    // The form's size is also its least: the fixed-size dialog would
    // otherwise shrink to the hints of its pages, and change size with them.
    form->resize(856, 622);
    form->setMinimumSize(856, 622);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

    m_pListWidget = new QListWidget(form);
    m_pListWidget->setObjectName(QStringLiteral("m_pListWidget"));
    m_pListWidget->setMinimumSize(260, 0);
    // Without focus the list takes no keyboard input, so rows are changed by mouse or by code.
    m_pListWidget->setFocusPolicy(Qt::NoFocus);
    m_pListWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pListWidget->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    // Stretch 1 here against 4 for the stack shares the width at about one to four, but the list
    // never gets less than its 260 pixels.
    horizontalLayout->addWidget(m_pListWidget, 1);

    m_pStackedWidget = new QStackedWidget(form);
    m_pStackedWidget->setObjectName(QStringLiteral("m_pStackedWidget"));
    horizontalLayout->addWidget(m_pStackedWidget, 4);
    gridLayout->addLayout(horizontalLayout, 0, 0);

    buttonBox = new QDialogButtonBox(form);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    gridLayout->addWidget(buttonBox, 1, 0);

    RetranslateUi(form);
}

void SettingsDialogForm::RetranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate(kPreferencesContext, "Preferences"));
}

SettingsDialog::SettingsDialog(QWidget* parent) : KTDialog(parent), m_pForm(new SettingsDialogForm())
{
    m_pForm->SetupUi(Content());
    // SetupUi puts the title on the content widget, so it is copied to the dialog, whose title bar
    // shows it.
    setWindowTitle(Content()->windowTitle());

    // Qt calls the receivers of one signal in the order of connection: the
    // dialog ends first, then the usage event goes, then the pages follow.
    connect(m_pForm->buttonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(m_pForm->buttonBox, &QDialogButtonBox::accepted, this,
            [] { VLApplication::SendStatisticsEvent(QStringLiteral("preferences_apply")); });
    connect(m_pForm->buttonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    connect(m_pForm->buttonBox, &QDialogButtonBox::rejected, this,
            [] { VLApplication::SendStatisticsEvent(QStringLiteral("preferences_cancel")); });
    connect(m_pForm->m_pListWidget, &QListWidget::currentRowChanged, m_pForm->m_pStackedWidget,
            &QStackedWidget::setCurrentIndex);

    // Runs after the button connections above, because AddPage adds the pages' own receivers,
    // which have to come last.
    for (int index = 0; index < PageCount; ++index)
        AddPage(index);

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    VLApplication::SendStatisticsEvent(QStringLiteral("preferences_open"));
    // Selecting a row needs the items in place, so this follows the loop; on an empty list it
    // would select nothing.
    m_pForm->m_pListWidget->setCurrentRow(0);
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("SettingsDialog"), QStringLiteral("SETTINGSDIALOGSTYLE"),
                                     VLApplication::GetTheme());
}

SettingsDialog::~SettingsDialog()
{
    // The form object was given no Qt parent, so it is deleted by hand. The widgets it created
    // have parents and are deleted with them.
    delete m_pForm;
}

// Makes the built-in page for an index. Page 3 comes without callbacks, in line with its rule in
// the table, and an unknown index gives an empty Page, which AddPage accepts.
SettingsDialog::Page SettingsDialog::MakePage(int index, QWidget* parent)
{
    switch (index) {
    case 0:
        return Told(new KTAppearanceWidget(parent, true, Qt::WindowFlags()));
    case 1:
        return Told(new KTMessagesAndConfirmationsSettings(parent, Qt::WindowFlags()));
    case 2:
        return Told(new KTColorManagementSettings(parent));
    case 3:
        return {new KTStyleWidget(parent, Qt::WindowFlags()), {}, {}};
    case 4:
        return Told(new KTBatchExceptionPolicies(parent, Qt::WindowFlags()));
    case 5:
        return Told(new KTExportAndShareSettingsWidget(parent, Qt::WindowFlags()));
    case 6:
        return Told(new KTMiscellaneousSettings(parent, Qt::WindowFlags()));
    default:
        return {};
    }
}

// The maker is read while a dialog is being constructed, so it has to be set before that and does
// not change a dialog already open. Passing an empty one brings back the built-in pages.
void SettingsDialog::SetPageMaker(PageMaker maker)
{
    TheMaker() = std::move(maker);
}

// The index must lie within the page table, as it is not checked. The container starts without a
// parent and is adopted by the stack at the end.
void SettingsDialog::AddPage(int index)
{
    const PageRule& rule = kPages[index];

    auto* container = new QWidget;
    auto* title = new QLabel(container);
    title->setObjectName(QStringLiteral("SETTINGSPAGETITLE"));
    auto* group = new QGroupBox(container);
    auto* containerLayout = new QGridLayout(container);
    containerLayout->addWidget(title, 0, 0);
    containerLayout->addWidget(group, 1, 0);
    // Spare height goes to the group, so the title keeps its own height at the top.
    containerLayout->setRowStretch(1, 1);
    auto* groupLayout = new QGridLayout(group);

    // The table only marks its titles for translation; the lookup happens here, when the dialog is
    // built.
    const QString text = QCoreApplication::translate(kPreferencesContext, rule.title);
    const Page page = TheMaker() ? TheMaker()(index, group) : MakePage(index, group);
    // Without a widget the title and an empty group are still added, which keeps the later rows in
    // step with the stack.
    if (page.widget) {
        if (rule.expands)
            page.widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The page is the connections' context: they end with it.
        if (rule.told && page.accept)
            connect(m_pForm->buttonBox, &QDialogButtonBox::accepted, page.widget, page.accept);
        if (rule.told && page.reject)
            connect(m_pForm->buttonBox, &QDialogButtonBox::rejected, page.widget, page.reject);
        groupLayout->addWidget(page.widget);
    }
    m_pForm->m_pListWidget->insertItem(m_pForm->m_pListWidget->count(), text);
    title->setText(text);
    m_pForm->m_pStackedWidget->addWidget(container);
}
