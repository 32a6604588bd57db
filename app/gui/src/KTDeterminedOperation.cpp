#include "KTDeterminedOperation.h"

#include <VLDiagnostics.h>

KTDeterminedOperation::KTDeterminedOperation(Function function, QWidget* parent, Qt::WindowFlags flags)
    : KTOperationProgress(parent, flags), m_function(std::move(function))
{
    VL_ASSERT(m_function);
}

KTDeterminedOperation::~KTDeterminedOperation()
{
    // The job uses this object: it ends before the members go.
    WaitForFinished();
}

void KTDeterminedOperation::Run()
{
    m_function(*this);
}
