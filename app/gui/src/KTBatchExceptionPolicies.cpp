#include "KTBatchExceptionPolicies.h"

KTBatchExceptionPolicies::KTBatchExceptionPolicies(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
}

KTBatchExceptionPolicies::~KTBatchExceptionPolicies() = default;

void KTBatchExceptionPolicies::Accept()
{
}

void KTBatchExceptionPolicies::Reject()
{
}
