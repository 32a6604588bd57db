/*
 * Shows a compact row of three drop-down lists for the target dimensions, size on disk and format
 * of an export. The widget creates and places the lists, while VLExportChoice holds the pointers
 * to them, fills them and answers for the current choice. The getters and slots mostly pass their
 * calls on to that object, so the logic of choosing is not to be looked for here.
 */
#include "KTExportSettings.h"

#include "VLExportChoice.h"

#include "KTCommonComboBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

namespace {

const char kSettingsContext[] = "ExportAndShareSettings";

// tip is the untranslated source text; it is translated here in this form's own context.
KTCommonComboBox* SettingsCombo(QWidget* parent, const char* name, const char* tip)
{
    auto* list = new KTCommonComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setToolTip(QCoreApplication::translate(kSettingsContext, tip));
    list->setFocusPolicy(Qt::NoFocus);
    return list;
}

QSpacerItem* Gap()
{
    return new QSpacerItem(6, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

} // namespace

KTExportSettings::KTExportSettings(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new VLExportChoice(this, VLExportChoice::ToolBarTwin))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ExportAndShareSettings"));
    setWindowTitle(QCoreApplication::translate(kSettingsContext, "Form"));
    resize(428, 48);
    // Fixes the width to the size hint while keeping the vertical policy the widget already has.
    setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addItem(Gap(), 0, 0);
    auto* label = new QLabel(QCoreApplication::translate(kSettingsContext, "Export and share:"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setMaximumHeight(12);
    // The label spans the three columns that hold the lists in the row below.
    grid->addWidget(label, 0, 1, 1, 3);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);
    grid->addItem(Gap(), 1, 0);
    d->m_pExportResolution = SettingsCombo(this, "m_pExportResolution", "Set target image dimensions");
    d->m_pExportResolution->setMinimumWidth(180);
    d->m_pExportSize = SettingsCombo(this, "m_pExportSize", "Set target image size on disk");
    d->m_pExportSize->setMinimumWidth(150);
    d->m_pExportSize->setMaximumWidth(130);
    d->m_pExportFileFormat = SettingsCombo(this, "m_pExportFileFormat", "Set target image format");
    // At least 60 wide: the theme's drop-down arrow must leave the format whole.
    d->m_pExportFileFormat->setMinimumWidth(60);
    grid->addWidget(d->m_pExportResolution, 1, 1);
    grid->addWidget(d->m_pExportSize, 1, 2);
    grid->addWidget(d->m_pExportFileFormat, 1, 3);
    grid->addItem(Gap(), 1, 4);

    // The fills come after all three lists have been created and handed to d. ConnectTo stays
    // last, when the lists already have their entries.
    d->FillSizes();
    d->FillResolutions();
    d->FillFormats();
    d->ConnectTo(this);
}

// The lists are children of this widget and go with it; d is deleted here.
KTExportSettings::~KTExportSettings()
{
    delete d;
}

QSize KTExportSettings::GetExportSize() const
{
    return d->CurrentSize();
}

int KTExportSettings::GetExportFileLimit() const
{
    return d->CurrentLimit();
}

QString KTExportSettings::GetExportFileFormat() const
{
    return d->CurrentFormat();
}

// Looks for the entry whose visible text is exactly JPG, case included, and returns the data
// stored with it, not the text. If the list has no such entry, findText gives -1 and the result is
// a null string.
QString KTExportSettings::GetDefaultExportFileFormat() const
{
    const int row = d->m_pExportFileFormat->findText(QStringLiteral("JPG"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    return row < 0 ? QString() : d->m_pExportFileFormat->itemData(row).toString();
}

// These handlers keep no state: each passes its row or index unchanged to the method of d that
// does the work.
void KTExportSettings::OnFormatChanged(int row) { d->FormatChosen(row); }
void KTExportSettings::OnResolutionIndexChanged(int row) { d->ResolutionChosen(row); }
void KTExportSettings::OnSizeIndexChanged(int row) { d->SizeChosen(row); }
void KTExportSettings::OnResolutionInserted(int index) { d->ResolutionInserted(index); }
void KTExportSettings::OnResolutionChanged(int index) { d->ResolutionChanged(index); }
void KTExportSettings::OnResolutionRemoved(int index) { d->ResolutionRemoved(index); }
void KTExportSettings::OnSizeInserted(int index) { d->SizeInserted(index); }
void KTExportSettings::OnSizeChanged(int index) { d->SizeChanged(index); }
void KTExportSettings::OnSizeRemoved(int index) { d->SizeRemoved(index); }
