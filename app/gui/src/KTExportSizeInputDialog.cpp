/*
 * Asks for a file size as a number with a unit, Kb or Mb, and returns it in bytes. SetSize splits
 * a byte count into number and unit, and Bytes joins them again for GetSize and for the check on
 * OK. The dialog closes through OnAccept only if the size lies within the allowed range.
 */
#include "KTExportSizeInputDialog.h"

#include "KTExportInputDialogs_p.h"

#include "KTCommonComboBox.h"
#include "KTMessageBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {
const char kSizeContext[] = "ExportSize";
constexpr qint64 kKb = 1024;
constexpr qint64 kMb = 1024 * 1024;
// The low 20 bits: set for anything that is no whole number of megabytes.
constexpr qint64 kBelowMb = kMb - 1;
// The values are the rows of the unit list and must match the order in which the constructor adds
// Kb and Mb.
enum Unit { KbRow = 0, MbRow = 1 };
} // namespace

KTExportSizeInputDialogPrivate::KTExportSizeInputDialogPrivate(KTExportSizeInputDialog* owner) : q(owner)
{
    form.Build(owner, kSizeContext, QSize(212, 110));
    QGroupBox* box = form.groupBox;
    label = new QLabel(QCoreApplication::translate(kSizeContext, "Size on disk:"), box);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The range applies to the number whatever the unit is, so 51200 can also be entered with Mb;
    // OnAccept checks the real size.
    m_pSize = KTExportInputForm::NumberField(box, "m_pSize", 1, 51200);
    m_pSizeType = new KTCommonComboBox(box);
    m_pSizeType->setObjectName(QStringLiteral("m_pSizeType"));
    m_pSizeType->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // At least 60 wide: the theme's drop-down arrow must leave the unit whole.
    m_pSizeType->setMinimumWidth(60);
    m_pSizeType->addItem(QCoreApplication::translate(kSizeContext, "Kb"));
    m_pSizeType->addItem(QCoreApplication::translate(kSizeContext, "Mb"));
    form.gridLayout->addWidget(label, 0, 0);
    form.gridLayout->addWidget(m_pSize, 0, 1);
    form.gridLayout->addWidget(m_pSizeType, 0, 2);
    form.AddButtons(owner, kSizeContext);
}

// The number is widened before multiplying: 51200 Mb is 53687091200 bytes, which does not fit into
// 32 bits.
qint64 KTExportSizeInputDialogPrivate::Bytes() const
{
    return qint64(m_pSize->value()) * (m_pSizeType->currentIndex() == MbRow ? kMb : kKb);
}

KTExportSizeInputDialog::KTExportSizeInputDialog(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags)
    , d(new KTExportSizeInputDialogPrivate(this))
{
    connect(d->form.m_pOk, &QPushButton::clicked, this, &KTExportSizeInputDialog::OnAccept);
    connect(d->form.m_pCancel, &QPushButton::clicked, this, &KTDialog::Reject);
}

KTExportSizeInputDialog::~KTExportSizeInputDialog()
{
    delete d;
}

qint64 KTExportSizeInputDialog::GetSize() const
{
    return d->Bytes();
}

// Shows whole megabytes as Mb and anything else as Kb. 5242880 has none of the low 20 bits set and
// becomes 5 Mb; 1572864 leaves 524288 and becomes 1536 Kb.
void KTExportSizeInputDialog::SetSize(qint64 bytes)
{
    if (bytes & kBelowMb) {
        d->m_pSizeType->setCurrentIndex(KbRow);
        // qBound keeps the quotient from wrapping in the cast to int; the spin box then clamps it
        // to its own range.
        d->m_pSize->setValue(int(qBound<qint64>(INT_MIN, bytes / kKb, INT_MAX)));
    } else {
        d->m_pSizeType->setCurrentIndex(MbRow);
        d->m_pSize->setValue(int(qBound<qint64>(INT_MIN, bytes / kMb, INT_MAX)));
    }
}

// Both limits are the field's limits read as Kb, that is 1024 to 52428800 bytes. So 50 Mb passes,
// while 51 Mb, 53477376 bytes, brings the warning and leaves the dialog open.
void KTExportSizeInputDialog::OnAccept()
{
    const qint64 bytes = d->Bytes();
    const qint64 lowest = qint64(d->m_pSize->minimum()) * kKb;
    const qint64 highest = qint64(d->m_pSize->maximum()) * kKb;
    if (bytes >= lowest && bytes <= highest) {
        Accept();
        return;
    }
    KTMessageBox::Warning(this, tr("Velmora"),
                          tr("Size value must be in the range between %1 Kb and %2 Mb")
                              .arg(d->m_pSize->minimum())
                              .arg(d->m_pSize->maximum() / 1024),
                          KTMessageBox::Ok, KTMessageBox::Ok);
}
