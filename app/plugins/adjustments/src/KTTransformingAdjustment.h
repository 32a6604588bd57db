#pragma once

// An adjustment whose jobs apply one image-library transformation built
// from the session's roles: both CreateJob kinds read the roles once and
// hand the job its own copy of the transformation.

#include "KTImageAdjustment.h"
#include "KTImageAdjustmentJob.h"

template <class Transformation>
class KTTransformingAdjustment : public KTImageAdjustment
{
public:
    using KTImageAdjustment::KTImageAdjustment;

    // The transformation for the roles of a session.
    virtual Transformation MakeTransformation(const QMap<int, QVariant>& roles) const = 0;

    // The jobs below never read their image to make the transformation.
    bool TransformsPixelsAlone() const override { return true; }

    VLAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize&) override
    {
        return KTMakeAdjustmentJob(image, rect, MakeTransformation(GetSessionRoles(session)));
    }
    VLAdjustmentJob* CreateJob(const QString& session, RGBAImage* image, const QRect& rect, const QSize&) override
    {
        return KTMakeAdjustmentJob(image, rect, MakeTransformation(GetSessionRoles(session)));
    }
};
