#include "KTColorManagementSettings.h"

KTColorManagementSettings::KTColorManagementSettings(QWidget* parent) : QWidget(parent)
{
}

KTColorManagementSettings::~KTColorManagementSettings() = default;

void KTColorManagementSettings::Accept()
{
}

void KTColorManagementSettings::Reject()
{
}
