/*
 * Asks for the dimensions, size limit and file format of an export. The dialog builds the widgets
 * and leaves their behaviour to a VLExportChoice, to which its slots forward. Results come in two
 * forms: GetData gives the values behind the shown entries, while GetIndexes gives the remembered
 * rows that RestoreIndexes takes back.
 */
#include "VLExportSettingsDialog.h"

#include "VLExportChoice.h"

#include "KTCommonComboBox.h"
#include "VLApplication.h"
#include "VLSpecialStyle.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

namespace {

const char kDialogContext[] = "ExportSettingsDialog";
constexpr qint64 kMb = 1024 * 1024;

QLabel* FormLabel(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(QCoreApplication::translate(kDialogContext, text), parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

KTCommonComboBox* FormList(QWidget* parent, const char* name)
{
    auto* list = new KTCommonComboBox(parent);
    list->setObjectName(QLatin1String(name));
    // Never narrower than its longest entry, custom ones added later
    // included: the dialog's first size is smaller than its lists want, and
    // the toolkit's own least width does not follow new entries.
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const auto fit = [list] { list->setMinimumWidth(list->sizeHint().width()); };
    // The list is the context object too, so these connections end with it. dataChanged covers a
    // preset whose text is replaced in place.
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list, fit);
    QObject::connect(list->model(), &QAbstractItemModel::rowsRemoved, list, fit);
    QObject::connect(list->model(), &QAbstractItemModel::dataChanged, list, fit);
    return list;
}

} // namespace

QString VLExportSettingsDialog::FormatSizeOnDisk(qint64 bytes)
{
    // kMb is a power of two, so the mask keeps the remainder: 5242880 gives "5 Mb", and 1572864,
    // one and a half megabytes, gives "1536 Kb". Bytes beyond a whole Kb are dropped.
    if (bytes & (kMb - 1))
        return QCoreApplication::translate("ExportSettings", "%1 Kb").arg(bytes / 1024);
    return QCoreApplication::translate("ExportSettings", "%1 Mb").arg(bytes / kMb);
}

VLExportSettingsDialog::VLExportSettingsDialog(QWidget* parent)
    : KTDialog(parent)
    , d(new VLExportChoice(this, VLExportChoice::DialogTwin))
{
    setWindowTitle(QCoreApplication::translate(kDialogContext, "Export Settings"));
    QWidget* content = Content();
    content->resize(263, 134);
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* rows = new QGridLayout;
    rows->addWidget(FormLabel(content, "label", "Dimentions:"), 0, 0);
    d->m_pExportResolution = FormList(content, "m_pExportResolution");
    rows->addWidget(d->m_pExportResolution, 0, 1);
    rows->addWidget(FormLabel(content, "label_2", "Size on Disk:"), 1, 0);
    d->m_pExportSize = FormList(content, "m_pExportSize");
    rows->addWidget(d->m_pExportSize, 1, 1);
    QLabel* formatLabel = FormLabel(content, "label_3", "Format:");
    formatLabel->setMinimumWidth(65);
    rows->addWidget(formatLabel, 2, 0);
    d->m_pExportFileFormat = FormList(content, "m_pExportFileFormat");
    rows->addWidget(d->m_pExportFileFormat, 2, 1);
    grid->addLayout(rows, 0, 0);
    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, content);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 1, 0);

    d->FillSizes();
    d->FillResolutions();
    d->FillFormats();
    // Comes after the lists are filled. While a list has a single entry, row 0 is also its last
    // row, which the selection handlers would take for "Custom" and answer with an input dialog.
    d->ConnectTo(this);
    d->indexesChanged = [this] { emit IndexesChanged(); };
    d->customAdded = [this] { emit CustomAdded(); };
    connect(buttonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("VLExportSettingsDialog"),
                                     QStringLiteral("EXPORTSETTINGSDIALOG"), VLApplication::GetTheme());
}

VLExportSettingsDialog::~VLExportSettingsDialog()
{
    // The callbacks stored in d capture this dialog, so d must not outlive it.
    delete d;
}

// Reads what the lists show. With PNG or BMP chosen, the size list stands on "No limits", so the
// limit is -1 whatever size was picked before; "No limits" for dimensions gives an invalid QSize.
VLExportSettingsDialog::ExportData VLExportSettingsDialog::GetData() const
{
    ExportData data;
    data.exportSize = d->CurrentSize();
    data.exportFileLimit = d->CurrentLimit();
    data.exportFileFormat = d->CurrentFormat();
    return data;
}

// Takes the remembered rows, which can differ from the shown ones: under a lossless format
// sizeIndex still holds the earlier choice. These are list rows, with 0 for "No limits", not
// preset indexes.
VLExportSettingsDialog::ExportIndexes VLExportSettingsDialog::GetIndexes() const
{
    ExportIndexes indexes;
    indexes.resolutionIndex = d->resolutionRow;
    indexes.sizeIndex = d->sizeRow;
    indexes.formatIndex = d->formatRow;
    return indexes;
}

void VLExportSettingsDialog::RestoreIndexes(const ExportIndexes& indexes)
{
    d->Restore(indexes.resolutionIndex, indexes.sizeIndex, indexes.formatIndex);
}

// Gives a row that fits ExportIndexes directly, or -1 if no preset matches.
int VLExportSettingsDialog::FindResolutionIndex(const QSize& size) const
{
    return d->FindResolution(size);
}

int VLExportSettingsDialog::FindSizeIndex(qint64 bytes) const
{
    return d->FindSize(bytes);
}

QString VLExportSettingsDialog::GetExportFileFormat() const
{
    return d->CurrentFormat();
}

void VLExportSettingsDialog::OnFormatChanged(int row) { d->FormatChosen(row); }
void VLExportSettingsDialog::OnResolutionIndexChanged(int row) { d->ResolutionChosen(row); }
void VLExportSettingsDialog::OnSizeIndexChanged(int row) { d->SizeChosen(row); }
// From here on the argument is a position in the shared presets, one less than the list row; the
// three slots above receive rows.
void VLExportSettingsDialog::OnResolutionInserted(int index) { d->ResolutionInserted(index); }
void VLExportSettingsDialog::OnResolutionChanged(int index) { d->ResolutionChanged(index); }
void VLExportSettingsDialog::OnResolutionRemoved(int index) { d->ResolutionRemoved(index); }
void VLExportSettingsDialog::OnSizeInserted(int index) { d->SizeInserted(index); }
void VLExportSettingsDialog::OnSizeChanged(int index) { d->SizeChanged(index); }
void VLExportSettingsDialog::OnSizeRemoved(int index) { d->SizeRemoved(index); }
