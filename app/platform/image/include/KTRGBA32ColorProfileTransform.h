#pragma once

// The colour transform between two profiles as a KTColorTransformBase, for
// the transform stacks and everything that takes the base. Default
// constructed it is the identity. Copies share the engine's transform.

#include "KTColorTransformBase.h"
#include "VLCMSTransform.h"

class KTRGBA32ColorProfileTransform : public KTColorTransformBase
{
public:
    KTRGBA32ColorProfileTransform() = default;
    KTRGBA32ColorProfileTransform(const VLCMSProfile& source, const VLCMSProfile& target,
                                  int intent = VLCMSTransform::Perceptual);
    explicit KTRGBA32ColorProfileTransform(const VLCMSTransform& transform);
    KTRGBA32ColorProfileTransform(const KTRGBA32ColorProfileTransform& other) = default;
    KTRGBA32ColorProfileTransform& operator=(const KTRGBA32ColorProfileTransform& other) = default;
    ~KTRGBA32ColorProfileTransform() override;

    void Process(quint32* pixels, int count) const override;
    bool IsIdentity() const override { return m_transform.IsEmpty(); }

    const VLCMSTransform& GetTransform() const { return m_transform; }

    using KTColorTransformBase::operator();

private:
    VLCMSTransform m_transform;
};
