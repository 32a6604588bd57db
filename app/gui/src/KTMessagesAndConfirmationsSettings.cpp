#include "KTMessagesAndConfirmationsSettings.h"

KTMessagesAndConfirmationsSettings::KTMessagesAndConfirmationsSettings(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

KTMessagesAndConfirmationsSettings::~KTMessagesAndConfirmationsSettings() = default;

void KTMessagesAndConfirmationsSettings::Accept()
{
}

void KTMessagesAndConfirmationsSettings::Reject()
{
}
