/*
 * Adapts a colour-management transform to runs of 32-bit pixels: the constructors only set up
 * m_transform, and Process passes it the caller's own buffer, so no second one is needed.
 */
#include "KTRGBA32ColorProfileTransform.h"

KTRGBA32ColorProfileTransform::KTRGBA32ColorProfileTransform(const VLCMSProfile& source,
                                                             const VLCMSProfile& target, int intent)
    : m_transform(source, target, intent)
{
}

KTRGBA32ColorProfileTransform::KTRGBA32ColorProfileTransform(const VLCMSTransform& transform)
    : m_transform(transform)
{
}

KTRGBA32ColorProfileTransform::~KTRGBA32ColorProfileTransform() = default;

void KTRGBA32ColorProfileTransform::Process(quint32* pixels, int count) const
{
    m_transform.Process(pixels, count);
}
