/*
 * Forwards calls to an adjustment that may be null, and wires its triggers to a document. With a
 * null adjustment the queries return 0 or an empty value and the commands do nothing, so callers
 * need no check of their own. Sessions are named by the string CreateSession returns, and that
 * string is passed back in the later calls. WireTriggers builds three trigger objects per session,
 * and the release trigger deletes the other two when it fires.
 */
#include "KTAdjustmentBridge.h"

#include "KTAboutAdjustmentChanged.h"
#include "KTAdjustmentChanged.h"
#include "KTAdjustmentSessionRelease.h"

#include <VLAdjustment.h>

int KTAdjustmentBridge::GetFlags(const VLAdjustment* adjustment)
{
    return adjustment ? adjustment->GetFlags() : 0;
}

QString KTAdjustmentBridge::GetID(const VLAdjustment* adjustment)
{
    return adjustment ? adjustment->GetID() : QString();
}

// An empty result means there is no session; WireTriggers then does nothing with it.
QString KTAdjustmentBridge::CreateSession(VLAdjustment* adjustment)
{
    return adjustment ? adjustment->CreateSession() : QString();
}

void KTAdjustmentBridge::ReleaseSession(VLAdjustment* adjustment, const QString& session)
{
    if (adjustment)
        adjustment->ReleaseSession(session);
}

void KTAdjustmentBridge::AttachImage(VLAdjustment* adjustment, const QString& session,
                                     KTSharedImage<VLImageRGBA32>* image, KTSharedImage<VLImageRGBA32>* mask,
                                     const QPoint* maskOffset, bool maskReveal)
{
    if (adjustment)
        adjustment->AttachImage(session, image, mask, maskOffset, maskReveal);
}

void KTAdjustmentBridge::AttachMask(VLAdjustment* adjustment, const QString& session,
                                    KTSharedImage<VLImageRGBA32>* mask, const QPoint* maskOffset, bool maskReveal)
{
    if (adjustment)
        adjustment->AttachMask(session, mask, maskOffset, maskReveal);
}

void KTAdjustmentBridge::DetachImage(VLAdjustment* adjustment, const QString& session)
{
    if (adjustment)
        adjustment->DetachImage(session);
}

void KTAdjustmentBridge::DetachMask(VLAdjustment* adjustment, const QString& session)
{
    if (adjustment)
        adjustment->DetachMask(session);
}

QByteArray KTAdjustmentBridge::GetSessionBlob(const VLAdjustment* adjustment, const QString& session)
{
    return adjustment ? adjustment->GetSessionBlob(session) : QByteArray();
}

void KTAdjustmentBridge::SetSessionBlob(VLAdjustment* adjustment, const QString& session, const QByteArray& blob)
{
    if (adjustment)
        adjustment->SetSessionBlob(session, blob);
}

void KTAdjustmentBridge::AttachedImageChanged(VLAdjustment* adjustment, const QString& session, const QRect& area)
{
    if (adjustment)
        adjustment->AttachedImageChanged(session, area);
}

// Call this once per session: each call creates and registers a new set of triggers. With a null
// document the triggers get no parent and no connection to a slot, but are still registered.
void KTAdjustmentBridge::WireTriggers(QObject* document, VLAdjustment* adjustment, const QString& session,
                                      const QString& layerUID)
{
    if (!adjustment || session.isEmpty())
        return;
    // The document owns them at the latest; a released session takes its
    // triggers with it before.
    // A reader fills the document on a pool thread: the triggers are made
    // there without a parent, moved to the document's thread and only then
    // given to it (a parent on another thread is refused, which left them
    // unowned on a thread that ends).
    const auto owned = [document](QObject* trigger) {
        if (document) {
            if (trigger->thread() != document->thread())
                trigger->moveToThread(document->thread());
            trigger->setParent(document);
        }
    };
    const QString id = adjustment->GetID();
    auto* changed = new KTAdjustmentChanged(id, session, layerUID, nullptr);
    auto* about = new KTAboutAdjustmentChanged(id, session, layerUID, nullptr);
    auto* release = new KTAdjustmentSessionRelease(id, session, nullptr);
    owned(changed);
    owned(about);
    owned(release);
    // Attaching both to the release trigger makes its Trigger() delete them, and their destructors
    // then take them off the adjustment.
    release->AddAttachment(changed);
    release->AddAttachment(about);
    // The slot is bound by name, so the document only has to be a QObject here; the name is
    // checked at run time, not by the compiler.
    if (document)
        QObject::connect(changed, SIGNAL(DataChanged(QString)), document, SLOT(OnAdjustmentchanged(QString)));
    // Registration comes last, so a trigger cannot fire before it has its thread, its parent and
    // its connection.
    adjustment->AddChangeTrigger(session, changed);
    adjustment->AddAboutChangeTrigger(session, about);
    adjustment->AddReleaseTrigger(session, release);
}
