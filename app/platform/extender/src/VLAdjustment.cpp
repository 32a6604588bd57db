/*
 * Supplies neutral defaults for an adjustment's sessions, attached images and masks, triggers and
 * jobs, so that a derived adjustment overrides only the calls it supports. The defaults keep no
 * state and touch nothing they are given: results are false, null, zero or empty. Attach, detach
 * and change notices return nothing, so a caller cannot tell from them that they were ignored.
 */
#include "VLAdjustment.h"

VLAdjustment::VLAdjustment(QObject* parent) : VLPlugin(parent) {}

VLAdjustment::~VLAdjustment() = default;

QIcon VLAdjustment::GetIcon() const { return QIcon(); }
int VLAdjustment::GetFlags() const { return 0; }

// No session is opened, which the empty identifier reports; ReleaseSession accordingly answers
// false whatever identifier it gets.
QString VLAdjustment::CreateSession() { return QString(); }
bool VLAdjustment::ReleaseSession(const QString&) { return false; }
QWidget* VLAdjustment::GetSessionWidget(const QString&) const { return nullptr; }
QWidget* VLAdjustment::CreateWidget(const QString&) { return nullptr; }

void VLAdjustment::AttachImage(const QString&, KTSharedImage<QImage>*) {}
void VLAdjustment::AttachImage(const QString&, KTSharedImage<CMYKImage>*) {}
void VLAdjustment::AttachImage(const QString&, KTSharedImage<RGBAImage>*, KTSharedImage<RGBAImage>*, const QPoint*,
                               bool)
{
}
void VLAdjustment::AttachMask(const QString&, KTSharedImage<RGBAImage>*, const QPoint*, bool) {}
void VLAdjustment::DetachImage(const QString&) {}
void VLAdjustment::DetachMask(const QString&) {}

void VLAdjustment::AttachedImageChanged(const QString&, const QRect&) {}
void VLAdjustment::AttachedMaskPositionChanged(const QString&, const QPoint&) {}
void VLAdjustment::AttachedMaskTypeChanged(const QString&, bool) {}
void VLAdjustment::AttachedMaskChanged(const QString&, const QRect&) {}

QByteArray VLAdjustment::GetSessionBlob(const QString&) const { return QByteArray(); }
bool VLAdjustment::SetSessionBlob(const QString&, const QByteArray&) { return false; }

// The rectangle comes back as given, so (10, 10, 50, 50) stays (10, 10, 50, 50): no margin is
// added for an operation that reads neighbouring pixels.
QRect VLAdjustment::GetProcessingRectangle(const QString&, const QRect& rect) const { return rect; }
bool VLAdjustment::Process(const QString&, QImage*, const QRect&, const QSize&) { return false; }
bool VLAdjustment::Process(const QString&, RGBAImage*, const QRect&, const QSize&) { return false; }
BaseTransformation* VLAdjustment::GetCurrentTransformation(VLAdjustmentJob*) const { return nullptr; }
bool VLAdjustment::TransformsPixelsAlone() const { return false; }

// The trigger is neither stored nor fired, so a caller that gets false must not wait for it.
bool VLAdjustment::AddAboutChangeTrigger(const QString&, VLTrigger*) { return false; }
bool VLAdjustment::RemoveAboutChangeTrigger(const QString&, VLTrigger*) { return false; }
bool VLAdjustment::AddChangeTrigger(const QString&, VLTrigger*) { return false; }
bool VLAdjustment::RemoveChangeTrigger(const QString&, VLTrigger*) { return false; }
bool VLAdjustment::AddReleaseTrigger(const QString&, VLTrigger*) { return false; }
bool VLAdjustment::RemoveReleaseTrigger(const QString&, VLTrigger*) { return false; }

// Null means that no job exists and the image is unchanged. ReleaseJob answers false for whatever
// pointer it gets and deletes nothing.
VLAdjustmentJob* VLAdjustment::StartJob(const QString&, QImage*, const QRect&, const QSize&) { return nullptr; }
VLAdjustmentJob* VLAdjustment::StartJob(const QString&, RGBAImage*, const QRect&, const QSize&) { return nullptr; }
bool VLAdjustment::ReleaseJob(VLAdjustmentJob*) { return false; }

bool VLAdjustment::SetValue(const QString&, const QByteArray&) { return false; }
