#pragma once

// The one place the document calls adjustment objects (sessions, attached
// images, session data, change notices, triggers). Everything else in the
// library goes through these calls, so the adjustment plug-in interface is
// met in one file. A null adjustment answers the neutral value.

#include "KTSharedImage.h"

#include <VLImage.h>

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>

class QObject;
class VLAdjustment;

class KTAdjustmentBridge
{
public:
    // Bit of GetFlags: the adjustment may be an adjustment layer.
    static constexpr int MayBeLayer = 2;

    static int GetFlags(const VLAdjustment* adjustment);
    static QString GetID(const VLAdjustment* adjustment);
    static QString CreateSession(VLAdjustment* adjustment);
    static void ReleaseSession(VLAdjustment* adjustment, const QString& session);
    // The tiled-RGBA attachment: the image, and the mask with its offset and
    // reveal flag (mask and offset may be null). The handles stay owned by
    // the caller until it detaches.
    static void AttachImage(VLAdjustment* adjustment, const QString& session, KTSharedImage<VLImageRGBA32>* image,
                            KTSharedImage<VLImageRGBA32>* mask, const QPoint* maskOffset, bool maskReveal);
    static void AttachMask(VLAdjustment* adjustment, const QString& session, KTSharedImage<VLImageRGBA32>* mask,
                           const QPoint* maskOffset, bool maskReveal);
    static void DetachImage(VLAdjustment* adjustment, const QString& session);
    static void DetachMask(VLAdjustment* adjustment, const QString& session);
    static QByteArray GetSessionBlob(const VLAdjustment* adjustment, const QString& session);
    static void SetSessionBlob(VLAdjustment* adjustment, const QString& session, const QByteArray& blob);
    static void AttachedImageChanged(VLAdjustment* adjustment, const QString& session, const QRect& area);
    // Makes the objects that relay the session's changes to the document and
    // registers them with the session; they live in the document's thread
    // and go when the document goes.
    static void WireTriggers(QObject* document, VLAdjustment* adjustment, const QString& session,
                             const QString& layerUID);
};
