#include "KTAdjustmentBridge.h"

// The adjustment plug-in interface is not part of this build yet: until it
// is, no adjustment can be attached, and every call answers the neutral
// value (adjustment layers are made without a session, as for an adjustment
// that may not be a layer).

bool KTAdjustmentBridge::IsAvailable()
{
    return false;
}

int KTAdjustmentBridge::GetFlags(const VLAdjustment*)
{
    return 0;
}

QString KTAdjustmentBridge::GetID(const VLAdjustment*)
{
    return QString();
}

QString KTAdjustmentBridge::CreateSession(VLAdjustment*)
{
    return QString();
}

void KTAdjustmentBridge::ReleaseSession(VLAdjustment*, const QString&) {}

void KTAdjustmentBridge::AttachImage(VLAdjustment*, const QString&, VLImageRGBA32*, VLImageRGBA32*, const QPoint*,
                                     bool)
{
}

void KTAdjustmentBridge::DetachImage(VLAdjustment*, const QString&) {}

void KTAdjustmentBridge::DetachMask(VLAdjustment*, const QString&) {}

QByteArray KTAdjustmentBridge::GetSessionBlob(const VLAdjustment*, const QString&)
{
    return QByteArray();
}

void KTAdjustmentBridge::SetSessionBlob(VLAdjustment*, const QString&, const QByteArray&) {}

void KTAdjustmentBridge::AttachedImageChanged(VLAdjustment*, const QString&, const QRect&) {}

void KTAdjustmentBridge::WireTriggers(QObject*, VLAdjustment*, const QString&, const QString&) {}
