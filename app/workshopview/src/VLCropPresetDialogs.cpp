/*
 * Holds two small dialogs for crop presets: one asks for the name of a new preset, the other lets
 * the user pick a preset to delete. Both build their form on the dialog's content widget with the
 * same helpers for grid and buttons. They change no presets themselves; the caller runs the dialog
 * and then reads the name or the index.
 */
#include "VLCropPresetDialogs.h"

#include <KTCommonComboBox.h>
#include <VLApplication.h>
#include <VLSpecialStyle.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

namespace {

// Ok and Cancel end in the dialog's own Accept and Reject, which sets the result the caller
// checks.
QDialogButtonBox* CropPresetButtons(KTDialog* dialog, QWidget* content)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, content);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &KTDialog::Accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &KTDialog::Reject);
    return buttons;
}

QGridLayout* CropPresetGrid(QWidget* content, const char* formName)
{
    // A name the content widget already has is kept.
    if (content->objectName().isEmpty())
        content->setObjectName(QLatin1String(formName));
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    return grid;
}

} // namespace

VLNewCropPreset::VLNewCropPreset(QWidget* parent) : KTDialog(parent)
{
    QWidget* content = Content();
    QGridLayout* grid = CropPresetGrid(content, "NewCropPreset");
    const char context[] = "NewCropPreset";
    setWindowTitle(QCoreApplication::translate(context, "New Crop Preset"));
    content->resize(298, 76);
    auto* label = new QLabel(QCoreApplication::translate(context, "Name:"), content);
    label->setObjectName(QStringLiteral("label"));
    m_pNewCropPresetName = new QLineEdit(content);
    m_pNewCropPresetName->setObjectName(QStringLiteral("m_pNewCropPresetName"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_pNewCropPresetName, 0, 1);
    grid->addItem(new QSpacerItem(20, 21, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 1);
    grid->addWidget(CropPresetButtons(this, content), 2, 0, 1, 2);
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("VLNewCropPreset"), QStringLiteral("NEWCROPPRESET"),
                                     VLApplication::GetTheme());
}

VLNewCropPreset::~VLNewCropPreset() = default;

// Type 1 is a size in pixels, other types are shown as a ratio: 800 and 600 give "800 x 600 px"
// with type 1, 4 and 5 give "4 : 5" with type 0. The first arg() fills %0, the lowest marker, and
// the second fills %1.
void VLNewCropPreset::SetDefaultName(int type, int w, int h)
{
    const QString form = type == 1 ? QStringLiteral("%0 x %1 px") : QStringLiteral("%0 : %1");
    m_pNewCropPresetName->setText(form.arg(w).arg(h));
}

QString VLNewCropPreset::GetName() const
{
    return m_pNewCropPresetName->text();
}

VLDeleteCropPreset::VLDeleteCropPreset(QWidget* parent) : KTDialog(parent)
{
    QWidget* content = Content();
    QGridLayout* grid = CropPresetGrid(content, "DeleteCropPreset");
    const char context[] = "DeleteCropPreset";
    setWindowTitle(QCoreApplication::translate(context, "Delete Crop Preset"));
    content->resize(215, 76);
    auto* label = new QLabel(QCoreApplication::translate(context, "Preset:"), content);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pDeleteCropPreset = new KTCommonComboBox(content);
    m_pDeleteCropPreset->setObjectName(QStringLiteral("m_pDeleteCropPreset"));
    m_pDeleteCropPreset->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_pDeleteCropPreset, 0, 1);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 1);
    grid->addWidget(CropPresetButtons(this, content), 2, 1);
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("VLDeleteCropPreset"), QStringLiteral("DELETECROPPRESET"),
                                     VLApplication::GetTheme());
}

VLDeleteCropPreset::~VLDeleteCropPreset() = default;

// Lists the user presets and counts the others, so that GetPresetIndex can turn a list position
// back into a position in the given list. This works as long as the built-in records stand before
// the user ones. The counts are added up, so call it once for each dialog.
void VLDeleteCropPreset::SetPresets(const QList<CropResolutionData>& presets)
{
    for (const CropResolutionData& record : presets) {
        if (record.id == VLCropToolbarMain::kUserPresetId) {
            m_pDeleteCropPreset->addItem(record.name);
            ++m_userCount;
        } else {
            ++m_skipCount;
        }
    }
    // Offered only if there is something to delete; it stands right behind the last user preset.
    if (m_pDeleteCropPreset->count() > 0)
        m_pDeleteCropPreset->addItem(QCoreApplication::translate("VLDeleteCropPreset", "All Crop Presets"));
}

// With 7 built-in and 2 user presets, entries 0 and 1 give 7 and 8, and entry 2, "All Crop
// Presets", gives -1.
int VLDeleteCropPreset::GetPresetIndex() const
{
    const int i = m_pDeleteCropPreset->currentIndex();
    return i > m_userCount - 1 ? -1 : i + m_skipCount;
}
