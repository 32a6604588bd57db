/*
 * Runs the settings page for list sizes, the temporary folder, backups and dynamic resolution
 * scaling. The constructor builds the widgets and then fills them from the stored user values and
 * the recent manager. Edits stay in the widgets until Accept, which stores them and signals the
 * backup and scaling values that differ from the last known ones. Those last known values live in
 * the private object and are set by Read and Accept.
 */
#include "KTMiscellaneousSettings.h"

#include "KTMiscellaneousSettings_p.h"

#include "VLApplication.h"
#include "VLFileDialog.h"
#include "VLRecentManager.h"
#include "VLSpinBoxWithSlider.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Read and Accept share these keys. A value saved under a key that is later renamed is no longer
// found, and Read falls back to its default.
const char kTempPathKey[] = "ApplicationTemporaryPath";
const char kBackupEnabledKey[] = "CreateBackupEnabled";
const char kBackupDurationKey[] = "CreateBackupDuration";
const char kScalingEnabledKey[] = "DynamicResolutionScalingEnabled";
const char kScalingValueKey[] = "DynamicResolutionScalingValue";

QVariant Stored(const char* key, const QVariant& def)
{
    return VLApplication::GetUserValue(QLatin1String(key), def);
}

void Store(const char* key, const QVariant& value)
{
    VLApplication::SetUserValue(QLatin1String(key), value);
}

} // namespace

KTMiscellaneousSettings::Private::Private(KTMiscellaneousSettings* owner)
    : q(owner)
    , form(owner, "MiscellaneousSettings", "Miscellaneous")
{
}

void KTMiscellaneousSettings::Private::BuildForm()
{
    auto* column = new QVBoxLayout(q);
    column->setObjectName(QStringLiteral("verticalLayout"));
    // A row of widgets side by side; what is left of the width goes to the
    // widget at wide, or after the row when wide is -1.
    const auto addRow = [column](const char* name, std::initializer_list<QWidget*> widgets, int wide) {
        auto* row = new QHBoxLayout;
        row->setObjectName(QLatin1String(name));
        // count gives the index of the widget about to be added. With wide 0, the first widget
        // gets stretch 1 and the others 0; -1 matches no index, so the spare width goes to the
        // stretch added after the loop.
        for (QWidget* widget : widgets)
            row->addWidget(widget, row->count() == wide ? 1 : 0);
        if (wide < 0)
            row->addStretch(1);
        column->addLayout(row);
    };
    const auto addSeparator = [this, column](const char* name) {
        auto* separator = KTPreferenceForm::Make<QFrame>(q, name);
        separator->setFrameShape(QFrame::HLine);
        separator->setFrameShadow(QFrame::Sunken);
        column->addWidget(separator);
        return separator;
    };

    auto* lists = new QGridLayout;
    lists->setObjectName(QStringLiteral("gridLayout"));
    label_2 = form.Make<QLabel>(q, "label_2", "Number of favorites:");
    label = form.Make<QLabel>(q, "label", "Number of recents:");
    m_pFavoritesNumber = KTPreferenceForm::Make<QSpinBox>(q, "m_pFavoritesNumber");
    m_pRecentsNumber = KTPreferenceForm::Make<QSpinBox>(q, "m_pRecentsNumber");
    for (QLabel* caption : {label_2, label})
        caption->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    lists->addWidget(label_2, 0, 0);
    lists->addWidget(m_pFavoritesNumber, 0, 1);
    lists->addWidget(label, 1, 0);
    lists->addWidget(m_pRecentsNumber, 1, 1);
    // The empty third column takes the spare width and keeps the captions next to their spin
    // boxes.
    lists->setColumnStretch(2, 1);
    column->addLayout(lists);
    line_2 = addSeparator("line_2");

    label_3 = form.Make<QLabel>(q, "label_3", "Temporary folder:");
    column->addWidget(label_3);
    m_pTempPath = KTPreferenceForm::Make<QLineEdit>(q, "m_pTempPath");
    // The field can't be typed in, so the path changes only through the two buttons and their
    // handlers.
    m_pTempPath->setReadOnly(true);
    m_pSelectTempPath = KTPreferenceForm::Make<QPushButton>(q, "m_pSelectTempPath");
    m_pSelectTempPath->setIcon(QIcon(QStringLiteral("theme:top-menu-folder.png")));
    m_pSelectTempPath->setToolTip(form.Tr("Select a temporary folder"));
    m_pRestoreDefaultTempPath = form.Make<QPushButton>(q, "m_pRestoreDefaultTempPath", "Restore to default");
    addRow("horizontalLayout", {m_pTempPath, m_pSelectTempPath, m_pRestoreDefaultTempPath}, 0);
    line = addSeparator("line");

    m_pBackupEnabled = form.Make<QCheckBox>(q, "m_pBackupEnabled", "Create backup files every:");
    m_pBackupDuration = KTPreferenceForm::Make<QSpinBox>(q, "m_pBackupDuration");
    // The spin box pulls a value into this range. A stored 90 is shown as 60 while backupDuration
    // keeps 90, so the next Accept stores 60 and signals the change.
    m_pBackupDuration->setRange(1, 60);
    m_pBackupDuration->setSuffix(form.Tr(" minutes"));
    addRow("horizontalLayout_2", {m_pBackupEnabled, m_pBackupDuration}, -1);
    line_3 = addSeparator("line_3");

    m_pDRSCheckBox = form.Make<QCheckBox>(q, "m_pDRSCheckBox", "Dynamic Resolution Scaling:");
    m_pDRSSlider = KTPreferenceForm::Make<VLSpinBoxWithSlider>(q, "m_pDRSSlider");
    m_pDRSSlider->setRange(10, 50);
    m_pDRSSlider->setSingleStep(10);
    m_pDRSSlider->setSuffix(form.Tr("%"));
    addRow("horizontalLayout_3", {m_pDRSCheckBox, m_pDRSSlider}, -1);
    column->addStretch(1);
}

void KTMiscellaneousSettings::Private::Read()
{
    // The ranges must be set before the values, since setValue cuts a value to the range in force.
    // Without a recent manager both boxes stay at 1.
    m_pFavoritesNumber->setRange(1, VLRecentManager::GetFavoriteMaximumNumber());
    m_pRecentsNumber->setRange(1, VLRecentManager::GetRecentMaximumNumber());
    if (const VLRecentManager* recent = VLRecentManager::GetInstance()) {
        m_pFavoritesNumber->setValue(recent->GetFavoritesNumber());
        m_pRecentsNumber->setValue(recent->GetRecentsNumber());
    }

    // These copies are what Accept compares against to decide whether to signal a change.
    backupEnabled = Stored(kBackupEnabledKey, true).toBool();
    backupDuration = Stored(kBackupDurationKey, 5).toInt();
    m_pBackupEnabled->setChecked(backupEnabled);
    m_pBackupDuration->setValue(backupDuration);
    // Read must run only once for each page, because it makes connections: a second run would
    // connect the folder buttons again, and one click would then start SelectTempPath twice.
    QObject::connect(m_pBackupEnabled, &QCheckBox::clicked, m_pBackupDuration, &QWidget::setEnabled);
    // clicked is not emitted by setChecked, so the state of the spin box at the start has to be
    // set by hand.
    m_pBackupDuration->setEnabled(m_pBackupEnabled->isChecked());

    ShowTempPath(Stored(kTempPathKey, QDir::tempPath()).toString());
    QObject::connect(m_pSelectTempPath, &QPushButton::clicked, q, [this] { SelectTempPath(); });
    QObject::connect(m_pRestoreDefaultTempPath, &QPushButton::clicked, q, [this] { RestoreDefaultTempPath(); });

    m_pDRSSlider->SetSliderStep(10);
    QObject::connect(m_pDRSCheckBox, &QCheckBox::toggled, m_pDRSSlider, &QWidget::setEnabled);
    scalingEnabled = Stored(kScalingEnabledKey, true).toBool();
    scalingValue = Stored(kScalingValueKey, 50).toInt();
    m_pDRSCheckBox->setChecked(scalingEnabled);
    // toggled is emitted only when the state changes. A new check box is unchecked, so a stored
    // false emits nothing, and this line is what disables the slider.
    m_pDRSSlider->setEnabled(m_pDRSCheckBox->isChecked());
    m_pDRSSlider->setValue(scalingValue);
}

void KTMiscellaneousSettings::Private::SelectTempPath()
{
    const QString current = m_pTempPath->text();
    const QString chosen = VLFileDialog::GetExistingDirectory(q->tr("Select a temporary folder"), current);
    // An empty result or the folder already shown changes nothing, so no notice is given either.
    if (!chosen.isEmpty() && chosen != current)
        ChangeTempPath(chosen);
}

void KTMiscellaneousSettings::Private::RestoreDefaultTempPath()
{
    if (m_pTempPath->text() != QDir::tempPath())
        ChangeTempPath(QDir::tempPath());
}

// Read calls this directly to show the stored path without a notice; changes made by the user go
// through ChangeTempPath, which adds one.
void KTMiscellaneousSettings::Private::ShowTempPath(const QString& path)
{
    m_pTempPath->setText(path);
    // A long path shows where it begins; the whole path is the tip.
    m_pTempPath->setCursorPosition(0);
    m_pTempPath->setToolTip(path);
}

void KTMiscellaneousSettings::Private::ChangeTempPath(const QString& path)
{
    // This changes only what is shown. The path is stored in Accept, which takes it from the text
    // of the field.
    ShowTempPath(path);
    tempPathNotice.Give(q, q->tr("Velmora"), q->tr("New temporary folder will be applied after Velmora restarted."));
}

KTMiscellaneousSettings::KTMiscellaneousSettings(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new Private(this))
{
    // Read fills and connects widgets that BuildForm creates, so the form has to be built first.
    d->BuildForm();
    d->Read();
}

KTMiscellaneousSettings::~KTMiscellaneousSettings()
{
    delete d;
}

void KTMiscellaneousSettings::Accept()
{
    const bool backupEnabled = d->m_pBackupEnabled->isChecked();
    const int backupDuration = d->m_pBackupDuration->value();
    const bool scalingEnabled = d->m_pDRSCheckBox->isChecked();
    const int scalingValue = d->m_pDRSSlider->value();
    // The values are stored before any signal goes out, so a receiver that reads the settings
    // finds the new ones.
    Store(kBackupEnabledKey, backupEnabled);
    Store(kBackupDurationKey, backupDuration);
    Store(kTempPathKey, d->m_pTempPath->text());
    Store(kScalingEnabledKey, scalingEnabled);
    Store(kScalingValueKey, scalingValue);

    // Without a recent manager the two list sizes are dropped, while the other values are still
    // stored.
    if (VLRecentManager* recent = VLRecentManager::GetInstance()) {
        recent->SetRecentsNumber(d->m_pRecentsNumber->value());
        recent->SetFavoritesNumber(d->m_pFavoritesNumber->value());
    }

    VLApplication* app = VLApplication::GetInstance();
    // The known value is updated before the signal and even without an application object. A
    // second Accept with the same state therefore signals nothing.
    if (backupEnabled != d->backupEnabled) {
        d->backupEnabled = backupEnabled;
        if (app)
            emit app->BackupEnabledChanged(backupEnabled);
    }
    // Going from 5 to 10 minutes emits BackupDurationChanged(10) once; with 5 left as it was,
    // nothing is emitted.
    if (backupDuration != d->backupDuration) {
        d->backupDuration = backupDuration;
        if (app)
            emit app->BackupDurationChanged(backupDuration);
    }
    // One signal carries both scaling values, so a change of the switch and the percentage
    // together is announced once.
    if (scalingEnabled != d->scalingEnabled || scalingValue != d->scalingValue) {
        d->scalingEnabled = scalingEnabled;
        d->scalingValue = scalingValue;
        if (app)
            emit app->DynamicResolutionScalingChanged(scalingEnabled, scalingValue);
    }
    // This comes last, when the values are stored and the changes have been announced.
    emit Accepted();
}

void KTMiscellaneousSettings::Reject()
{
    // The page writes no setting before Accept, so there is nothing stored to take back here.
    emit Rejected();
}
