/*
 * Shows a document's EXIF data on two read-only tabs, one for the description and one for the
 * camera. The private class builds the labels, some of them with bracketed placeholders in their
 * text. Load then walks the EXIF elements, sets the plain fields and replaces the placeholders.
 * After that it clears lines that are still incomplete and takes image size and resolution from
 * the document where the EXIF data has none.
 */
#include "KTFileInfoDialog.h"

#include "KTFileInfoDialog_p.h"

#include <KTDocumentInterface.h>
#include <VLCommonInfo.h>
#include <VLEXIFElement.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const char kInfoContext[] = "FileInfoDialog";

QString InfoTr(const char* text)
{
    return QCoreApplication::translate(kInfoContext, text);
}

// EXIF element types the dialog shows (the image library's numbering).
enum ExifType : int
{
    TitleType = 7,
    DescriptionType = 8,
    MakerType = 9,
    ModelType = 10,
    XResolutionType = 16,
    YResolutionType = 17,
    SoftwareType = 21,
    ModifiedType = 22,
    AuthorType = 23,
    CopyrightType = 37,
    ExposureTimeType = 38,
    StoredFNumberType = 39,
    IsoType = 44,
    CreatedType = 47,
    FNumberType = 52,
    FlashType = 59,
    FocalLengthType = 60,
    WidthType = 68,
    HeightType = 69,
    FileFormatType = 80,
};

// "a/b" with a non-zero integer b: the two parts' quotient (as `quotient`
// makes it); anything else as it stands.
template <class Quotient>
QString Rational(const QString& text, Quotient quotient)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    // Exactly two parts are needed, so "1/2/3" comes back unchanged, as does "8/0", which would
    // otherwise divide by zero.
    if (parts.size() == 2) {
        bool ok = false;
        const qlonglong denominator = parts[1].toLongLong(&ok);
        if (ok && denominator != 0)
            return quotient(parts[0], denominator);
    }
    return text;
}

// Whole-number division, used for the resolution: "300/1" gives 300, and "725/10" gives 72, with
// the fraction cut off. A numerator that is no integer counts as 0.
QString IntegerQuotient(const QString& text)
{
    return Rational(text, [](const QString& numerator, qlonglong denominator) {
        return QString::number(numerator.toLongLong() / denominator);
    });
}

// Keeps up to six significant digits without trailing zeros: "28/10" gives 2.8, "50/1" gives 50
// and "1/3" gives 0.333333.
QString DecimalQuotient(const QString& text)
{
    return Rational(text, [](const QString& numerator, qlonglong denominator) {
        return QString::number(numerator.toDouble() / double(denominator), 'g', 6);
    });
}

// Parses the colon-separated EXIF form and writes the date part with dashes. Text that does not
// parse gives an empty string, so the label stays blank instead of showing raw data.
QString DateText(const QString& text)
{
    const QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd   HH:mm:ss")) : QString();
}

// The placeholder replaced where it still stands (the first element of a
// type wins).
void ReplaceIn(QLabel* label, const QString& placeholder, const QString& text)
{
    // Once the placeholder is gone, indexOf gives -1 and later calls change nothing. An empty text
    // also uses the placeholder up.
    QString current = label->text();
    const int at = current.indexOf(placeholder);
    if (at >= 0)
        label->setText(current.replace(at, placeholder.size(), text));
}

QLabel* InfoRowLabel(const char* text, QWidget* parent, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter)
{
    auto* label = new QLabel(InfoTr(text), parent);
    label->setAlignment(alignment);
    return label;
}

// A minimumWidth of 0 means that no minimum is set. The text can be selected with the mouse, so
// the user can copy a value.
QLabel* InfoValueLabel(const QString& name, const QString& text, QWidget* parent, int minimumWidth)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (minimumWidth > 0)
        label->setMinimumWidth(minimumWidth);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLineEdit* ReadOnlyLine(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

QTextEdit* ReadOnlyText(const QString& name, QWidget* parent)
{
    auto* edit = new QTextEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFixedHeight(64);
    return edit;
}

QFormLayout* InfoForm(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

} // namespace

// Builds both tabs and the OK button. The widgets get the tab page or the content widget as
// parent, so Qt deletes them with the dialog.
KTFileInfoDialogPrivate::KTFileInfoDialogPrivate(KTFileInfoDialog* dialog) : q(dialog)
{
    QWidget* content = q->Content();
    content->setObjectName(QString::fromLatin1(kInfoContext));
    content->resize(590, 349);
    q->setWindowTitle(InfoTr("File Info"));
    auto* layout = new QVBoxLayout(content);
    m_pTabArea = new QTabWidget(content);
    m_pTabArea->setObjectName(QStringLiteral("m_pTabArea"));
    layout->addWidget(m_pTabArea);

    auto* description = new QWidget(m_pTabArea);
    QFormLayout* first = InfoForm(description);
    m_pTitle = ReadOnlyLine(QStringLiteral("m_pTitle"), description);
    m_pAuthor = ReadOnlyLine(QStringLiteral("m_pAuthor"), description);
    m_pDescription = ReadOnlyText(QStringLiteral("m_pDescription"), description);
    m_pCopyright = ReadOnlyText(QStringLiteral("m_pCopyright"), description);
    m_pCreatedDateTime = InfoValueLabel(QStringLiteral("m_pCreatedDateTime"), QString(), description, 100);
    m_pFileFormat = InfoValueLabel(QStringLiteral("m_pFileFormat"), QString(), description, 100);
    m_pModifiedDateTime = InfoValueLabel(QStringLiteral("m_pModifiedDateTime"), QString(), description, 100);
    m_pApplication = InfoValueLabel(QStringLiteral("m_pApplication"), QString(), description, 100);
    const Qt::Alignment top = Qt::AlignRight | Qt::AlignTop;
    first->addRow(InfoRowLabel("Title:", description), m_pTitle);
    first->addRow(InfoRowLabel("Author:", description), m_pAuthor);
    first->addRow(InfoRowLabel("Description:", description, top), m_pDescription);
    first->addRow(InfoRowLabel("Copyright notice:", description, top), m_pCopyright);
    first->addRow(InfoRowLabel("Created:", description), m_pCreatedDateTime);
    first->addRow(InfoRowLabel("Format:", description), m_pFileFormat);
    first->addRow(InfoRowLabel("Modified:", description), m_pModifiedDateTime);
    first->addRow(InfoRowLabel("Application:", description), m_pApplication);
    m_pTabArea->addTab(description, InfoTr("Description"));

    auto* camera = new QWidget(m_pTabArea);
    QFormLayout* second = InfoForm(camera);
    m_pCameraMaker = InfoValueLabel(QStringLiteral("m_pCameraMaker"), QString(), camera, 0);
    m_pModel = InfoValueLabel(QStringLiteral("m_pModel"), QString(), camera, 0);
    // The bracketed parts here and in the exposure and resolution labels are searched for
    // literally by Load. A translation has to keep them exactly as they are, or the values will
    // find no place to go.
    m_pFocalLength = InfoValueLabel(QStringLiteral("m_pFocalLength"), InfoTr("[value] mm"), camera, 0);
    m_pFlash = InfoValueLabel(QStringLiteral("m_pFlash"), QString(), camera, 0);
    m_pExposure = InfoValueLabel(QStringLiteral("m_pExposure"),
                             InfoTr("[Evalue] sec     f / [Fvalue]      ISO [ISOvalue]"), camera, 0);
    m_pImageSize = InfoValueLabel(QStringLiteral("m_pImageSize"), QString(), camera, 0);
    m_pDPI = InfoValueLabel(QStringLiteral("m_pDPI"), InfoTr("[value] dpi"), camera, 0);
    second->addRow(InfoRowLabel("Camera maker:", camera), m_pCameraMaker);
    second->addRow(InfoRowLabel("Model:", camera), m_pModel);
    second->addRow(InfoRowLabel("Focal length:", camera), m_pFocalLength);
    second->addRow(InfoRowLabel("Flash:", camera), m_pFlash);
    second->addRow(InfoRowLabel("Exposure:", camera), m_pExposure);
    second->addRow(InfoRowLabel("Image size:", camera), m_pImageSize);
    second->addRow(InfoRowLabel("Resolution:", camera), m_pDPI);
    m_pTabArea->addTab(camera, InfoTr("Camera data"));
    m_pTabArea->setCurrentIndex(0);

    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok, content);
    m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    layout->addWidget(m_pButtonBox);
    QObject::connect(m_pButtonBox, &QDialogButtonBox::accepted, q, &KTDialog::Accept);
    QObject::connect(m_pButtonBox, &QDialogButtonBox::rejected, q, &KTDialog::Reject);
    // Both the content and the dialog's own layout, if it has one, are tied to their size hints,
    // so the window cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (q->layout())
        q->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

KTFileInfoDialog::KTFileInfoDialog(QWidget* parent) : KTDialog(parent), d(new KTFileInfoDialogPrivate(this)) {}

KTFileInfoDialog::~KTFileInfoDialog()
{
    delete d;
}

// Call it once per dialog: the placeholders are used up by the first load, so a second one could
// not replace those values. Without a document it returns at once and the labels keep their
// initial text.
void KTFileInfoDialog::Load(const KTDocumentInterface* document)
{
    if (!document)
        return;
    const QList<VLEXIFElement> elements = document->GetExif();
    // Set before the loop as a default, so that a software entry in the EXIF data overrides it.
    d->m_pApplication->setText(QStringLiteral("Velmora %1").arg(VLCommonInfo::getAppVersionStr()));
    QString resolution;
    QString width;
    QString height;
    for (const VLEXIFElement& element : elements) {
        const QString text = element.GetValue().toString();
        switch (element.GetType()) {
        case TitleType: d->m_pTitle->setText(text); break;
        case DescriptionType: d->m_pDescription->setPlainText(text); break;
        case MakerType: d->m_pCameraMaker->setText(text); break;
        case ModelType: d->m_pModel->setText(text); break;
        // Horizontal and vertical resolution share one variable, and the last non-empty one in the
        // list is shown.
        case XResolutionType:
        case YResolutionType:
            if (!text.isEmpty())
                resolution = IntegerQuotient(text);
            break;
        case SoftwareType: d->m_pApplication->setText(text); break;
        case ModifiedType: d->m_pModifiedDateTime->setText(DateText(text)); break;
        case AuthorType: d->m_pAuthor->setText(text); break;
        case CopyrightType: d->m_pCopyright->setPlainText(text); break;
        // The exposure time is inserted as it stands, so "1/125" remains a fraction, unlike the
        // F-number and focal length, which are divided out.
        case ExposureTimeType: ReplaceIn(d->m_pExposure, QStringLiteral("[Evalue]"), text); break;
        case IsoType: ReplaceIn(d->m_pExposure, QStringLiteral("[ISOvalue]"), text); break;
        case CreatedType: d->m_pCreatedDateTime->setText(DateText(text)); break;
        // The F-number itself (39) as well as the aperture's type (52): a
        // photo's list holds both, the F-number first, and the aperture's
        // text alone is no F-number.
        case StoredFNumberType:
        case FNumberType:
            // For "28/10" the line reads "f / 2.8". Whichever of the two types comes first uses up
            // the placeholder, and the other then has no effect.
            ReplaceIn(d->m_pExposure, QStringLiteral("[Fvalue]"), text.isEmpty() ? text : DecimalQuotient(text));
            break;
        case FlashType:
            // An empty text leaves the label blank, that is, unknown. Otherwise a non-zero number
            // gives the yes text, and zero or text that is no number gives the no text.
            if (!text.isEmpty()) {
                bool ok = false;
                const qlonglong flash = text.toLongLong(&ok);
                d->m_pFlash->setText(ok && flash != 0 ? InfoTr("+++YES+++") : InfoTr("---NO---"));
            }
            break;
        case FocalLengthType:
            if (!text.isEmpty())
                ReplaceIn(d->m_pFocalLength, QStringLiteral("[value]"), DecimalQuotient(text));
            break;
        case WidthType: width = text; break;
        case HeightType: height = text; break;
        case FileFormatType: d->m_pFileFormat->setText(text); break;
        default: break;
        }
    }
    // Without a focal length the line is blanked rather than showing the raw placeholder.
    if (d->m_pFocalLength->text().contains(QStringLiteral("[value]")))
        d->m_pFocalLength->clear();
    // "value]" is the common ending of all three exposure placeholders, so the whole line is
    // cleared if even one of exposure time, F-number or ISO is missing.
    if (d->m_pExposure->text().contains(QStringLiteral("value]")))
        d->m_pExposure->clear();
    // The EXIF size is used only if both sides are there; otherwise both come from the document,
    // so the two sources are never mixed in one line.
    if (!width.isEmpty() && !height.isEmpty())
        d->m_pImageSize->setText(QStringLiteral("%1 x %2").arg(width, height));
    else
        d->m_pImageSize->setText(QStringLiteral("%1 x %2").arg(document->GetWidth()).arg(document->GetHeight()));
    // Falls back to the document's own DPI when no resolution element had any text.
    ReplaceIn(d->m_pDPI, QStringLiteral("[value]"),
              resolution.isEmpty() ? QString::number(document->GetDPI()) : resolution);
}

// Does nothing, as the text fields are read-only and hold nothing to write back.
void KTFileInfoDialog::Save(KTDocumentInterface*) {}
