#pragma once

// An adjustment or filter object. The document talks to it through sessions:
// each adjustment layer or layer effect opens one, attaches its image, keeps
// the parameters as the session's blob and composes through Process or a
// job. Objects register themselves with the core's adjustment manager under
// GetID.
//
// The defaults answer false, null or empty, so an adjustment overrides only
// what it does.

#include "VLPlugin.h"

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <KTCMYKA.h>
#include <KTSharedImage.h>
#include <VLImage.h>

class BaseTransformation;
class QWidget;
class VLAdjustmentJob;
class VLTrigger;

class VLAdjustment : public VLPlugin
{
    Q_OBJECT

public:
    // Bits of GetFlags.
    enum Flag
    {
        HasDialog = 1,
        MayBeLayer = 2,
        MayBeEffect = 4,
        ReadsNeighbours = 8,
    };

    using RGBAImage = VLImage<KTRGBA32i, 128, 128>;
    using CMYKImage = VLImage<KTCMYKA, 128, 64>;

    explicit VLAdjustment(QObject* parent = nullptr);
    ~VLAdjustment() override;

    virtual QIcon GetIcon() const;
    virtual QString GetName() const = 0;
    virtual QString GetID() const = 0;
    virtual int GetFlags() const;

    // Sessions: a new session identifier; release answers whether one was
    // released. The widget belongs to the session.
    virtual QString CreateSession();
    virtual bool ReleaseSession(const QString& session);
    virtual QWidget* GetSessionWidget(const QString& session) const;
    virtual QWidget* CreateWidget(const QString& session);

    // Attached images (shared images, with their own lock) stay owned by the
    // caller until detached.
    virtual void AttachImage(const QString& session, KTSharedImage<QImage>* image);
    virtual void AttachImage(const QString& session, KTSharedImage<CMYKImage>* image);
    virtual void AttachImage(const QString& session, KTSharedImage<RGBAImage>* image,
                             KTSharedImage<RGBAImage>* mask, const QPoint* maskOffset, bool maskReveal);
    virtual void AttachMask(const QString& session, KTSharedImage<RGBAImage>* mask, const QPoint* maskOffset,
                            bool maskReveal);
    virtual void DetachImage(const QString& session);
    virtual void DetachMask(const QString& session);

    // Change notices about the attached image and mask.
    virtual void AttachedImageChanged(const QString& session, const QRect& changedArea);
    virtual void AttachedMaskPositionChanged(const QString& session, const QPoint& offset);
    virtual void AttachedMaskTypeChanged(const QString& session, bool reveal);
    virtual void AttachedMaskChanged(const QString& session, const QRect& changedArea);

    virtual QByteArray GetSessionBlob(const QString& session) const;
    virtual bool SetSessionBlob(const QString& session, const QByteArray& blob);

    // The rectangle the session needs to process `rect` (the same by default).
    virtual QRect GetProcessingRectangle(const QString& session, const QRect& rect) const;
    // Synchronous processing in place; false when nothing was done.
    virtual bool Process(const QString& session, QImage* image, const QRect& rect, const QSize& size);
    virtual bool Process(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size);
    // The per-pixel transformation of a running job; null by default.
    virtual BaseTransformation* GetCurrentTransformation(VLAdjustmentJob* job) const;
    // Whether a job's transformation is made from the session's settings
    // alone (never from the image the job is started on) and changes each
    // pixel by itself: then the document may start the job before the
    // pixels beneath are composed and apply it tile by tile as they are.
    // False by default.
    virtual bool TransformsPixelsAlone() const;

    // Triggers fired by the session; pointers only, never owned.
    virtual bool AddAboutChangeTrigger(const QString& session, VLTrigger* trigger);
    virtual bool RemoveAboutChangeTrigger(const QString& session, VLTrigger* trigger);
    virtual bool AddChangeTrigger(const QString& session, VLTrigger* trigger);
    virtual bool RemoveChangeTrigger(const QString& session, VLTrigger* trigger);
    virtual bool AddReleaseTrigger(const QString& session, VLTrigger* trigger);
    virtual bool RemoveReleaseTrigger(const QString& session, VLTrigger* trigger);

    // Jobs for asynchronous composition: null when there is none for the
    // image; a started job goes back through ReleaseJob, which answers
    // whether the job was this object's (and is deleted now).
    virtual VLAdjustmentJob* StartJob(const QString& session, QImage* image, const QRect& rect, const QSize& size);
    virtual VLAdjustmentJob* StartJob(const QString& session, RGBAImage* image, const QRect& rect,
                                      const QSize& size);
    virtual bool ReleaseJob(VLAdjustmentJob* job);

    // Parameters in a foreign form (imported files); refused by default.
    virtual bool SetValue(const QString& session, const QByteArray& value);
};
