#include "KTMiscellaneousSettings.h"

KTMiscellaneousSettings::KTMiscellaneousSettings(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
}

KTMiscellaneousSettings::~KTMiscellaneousSettings() = default;

void KTMiscellaneousSettings::Accept()
{
}

void KTMiscellaneousSettings::Reject()
{
}
