/*
 * Shows four check boxes for the messages that appear on saving images and ties them to the
 * settings held by VLApplication. The constructor builds the form and then reads the settings into
 * it. Ticking a box changes nothing by itself: Accept writes the boxes back, and Reject reads the
 * settings again.
 */
#include "KTMessagesAndConfirmationsSettings.h"

#include "KTMessagesAndConfirmationsSettings_p.h"

#include "VLApplication.h"

#include <QCheckBox>
#include <QVBoxLayout>

KTMessagesAndConfirmationsSettings::Private::Private(KTMessagesAndConfirmationsSettings* owner)
    : q(owner)
    , form(owner, "MessagesAndConfirmationsSettings", "Messages and confirmations settings")
{
}

void KTMessagesAndConfirmationsSettings::Private::BuildForm()
{
    auto* column = new QVBoxLayout(q);
    column->setObjectName(QStringLiteral("verticalLayout"));
    auto* rows = new QVBoxLayout;
    rows->setObjectName(QStringLiteral("verticalLayout_2"));
    // The group comes first because the boxes below are made with it as their parent.
    groupBox = form.Group(q, "groupBox", "Actions on saving images", rows, 15, -1);
    m_pPNGOptions = form.Make<QCheckBox>(groupBox, "m_pPNGOptions", "Show PNG image settings");
    m_pJPGOptions = form.Make<QCheckBox>(groupBox, "m_pJPGOptions", "Show JPEG image settings");
    m_pTIFFOptions = form.Make<QCheckBox>(groupBox, "m_pTIFFOptions", "Show TIFF image settings");
    m_pWanrAboutLayerInfo = form.Make<QCheckBox>(groupBox, "m_pWanrAboutLayerInfo",
                                                 "Warn when file format doesn't support information about layers");
    // The order of this list is the order of the boxes on screen.
    for (QCheckBox* box : {m_pPNGOptions, m_pJPGOptions, m_pTIFFOptions, m_pWanrAboutLayerInfo})
        rows->addWidget(box);
    column->addWidget(groupBox);
    // The stretch takes the spare height, so the group stays at the top of a tall page.
    column->addStretch(1);
}

void KTMessagesAndConfirmationsSettings::Private::Read()
{
    m_pPNGOptions->setChecked(VLApplication::IsPNGCompressionVisible());
    m_pJPGOptions->setChecked(VLApplication::IsJPGCompressionVisible());
    m_pTIFFOptions->setChecked(VLApplication::IsTIFCompressionVisible());
    m_pWanrAboutLayerInfo->setChecked(VLApplication::WarnAboutLayerInfo());
}

KTMessagesAndConfirmationsSettings::KTMessagesAndConfirmationsSettings(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new Private(this))
{
    // Read uses the boxes that BuildForm creates, so the two calls can't be swapped.
    d->BuildForm();
    d->Read();
}

KTMessagesAndConfirmationsSettings::~KTMessagesAndConfirmationsSettings()
{
    delete d;
}

void KTMessagesAndConfirmationsSettings::Accept()
{
    // All four values are written, whether or not they have changed.
    VLApplication::SetPNGCompressionVisible(d->m_pPNGOptions->isChecked());
    VLApplication::SetJPGCompressionVisible(d->m_pJPGOptions->isChecked());
    VLApplication::SetTIFCompressionVisible(d->m_pTIFFOptions->isChecked());
    VLApplication::SetWarnAboutLayerInfo(d->m_pWanrAboutLayerInfo->isChecked());
}

void KTMessagesAndConfirmationsSettings::Reject()
{
    // Nothing was stored while the user was ticking boxes, so reading the settings again is enough
    // to drop the edits.
    d->Read();
}
