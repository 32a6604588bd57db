/*
 * Asks for a width and a height in pixels and returns them as a QSize. The private class builds
 * the frame, fills its grid with the two fields and then adds the buttons. The caller may preset
 * the fields with SetResolution, runs the dialog and reads GetResolution if it was accepted.
 */
#include "KTExportResolutionInputDialog.h"

#include "KTExportInputDialogs_p.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {
const char kResolutionContext[] = "ExportResolution";
// Upper limit for width and height alike; the lower limit is 1, so the result is never an empty
// size.
constexpr int kLargest = 10000;
} // namespace

KTExportResolutionInputDialogPrivate::KTExportResolutionInputDialogPrivate(KTExportResolutionInputDialog* owner)
    : q(owner)
{
    form.Build(owner, kResolutionContext, QSize(212, 136));
    QGroupBox* box = form.groupBox;
    label = new QLabel(QCoreApplication::translate(kResolutionContext, "Width:"), box);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pWidth = KTExportInputForm::NumberField(box, "m_pWidth", 1, kLargest);
    m_pWidth->setSuffix(QCoreApplication::translate(kResolutionContext, " px"));
    label_2 = new QLabel(QCoreApplication::translate(kResolutionContext, "Height:"), box);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pHeight = KTExportInputForm::NumberField(box, "m_pHeight", 1, kLargest);
    m_pHeight->setSuffix(QCoreApplication::translate(kResolutionContext, " px"));
    form.gridLayout->addWidget(label, 0, 0);
    form.gridLayout->addWidget(m_pWidth, 0, 1);
    form.gridLayout->addWidget(label_2, 1, 0);
    form.gridLayout->addWidget(m_pHeight, 1, 1);
    form.AddButtons(owner, kResolutionContext);
}

KTExportResolutionInputDialog::KTExportResolutionInputDialog(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags)
    , d(new KTExportResolutionInputDialogPrivate(this))
{
    // OK needs no check of its own because the spin boxes keep their values within range.
    connect(d->form.m_pOk, &QPushButton::clicked, this, &KTDialog::Accept);
    connect(d->form.m_pCancel, &QPushButton::clicked, this, &KTDialog::Reject);
}

KTExportResolutionInputDialog::~KTExportResolutionInputDialog()
{
    delete d;
}

QSize KTExportResolutionInputDialog::GetResolution() const
{
    return QSize(d->m_pWidth->value(), d->m_pHeight->value());
}

// Values outside the range are clamped by the fields: 12000 x 500 is shown, and later returned, as
// 10000 x 500.
void KTExportResolutionInputDialog::SetResolution(const QSize& size)
{
    d->m_pWidth->setValue(size.width());
    d->m_pHeight->setValue(size.height());
}
