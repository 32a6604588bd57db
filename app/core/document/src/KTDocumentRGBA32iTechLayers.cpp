// Technical layers: the temporary layers tools paint into over a layer's
// pixels (the additional layer of raster layers) or over its mask (the mask
// technical layer of every kind); their settings, locks and read-outs, and
// the commits that bring their backdrop up to date.
//
// Long compositions run on a snapshot of the layer (images share their
// tiles), so they hold no layer lock; only the swap of the refreshed
// backdrop into the live technical layer takes the layer's write lock.

#include "KTDocumentRGBA32i.h"

#include "KTDocumentGuard.h"
#include "KTTechLayerComposer.h"
#include <GenericRGBABlendFunction.h>

#include <VLCompose.h>
#include <VLDiagnostics.h>

#include <QReadLocker>
#include <QWriteLocker>

#include <type_traits>

namespace {

using Composer = KTTechLayerComposer;

// The technical layer in a slot, read under the layer's read lock.
KTAdditionalLayer* TechIn(const KTLayerEntry& entry, KTAdditionalLayer** slot)
{
    // The slot is null for a layer kind that has no such technical layer, so callers can pass the
    // result of AdditionalSlot straight in.
    if (!slot)
        return nullptr;
    // Takes the layer's read lock itself, so a caller must not already hold that layer's write
    // lock: QReadWriteLock would make the thread wait for itself.
    QReadLocker locker(entry.layer->GetLock());
    return *slot;
}

// Owns a snapshot entry for the length of a read-out or commit.
struct SnapshotHolder
{
    KTLayerEntry entry;
    // Runs on each way out of the caller, early returns and exceptions included. Callers declare
    // the holder after the table locker, so the snapshot is freed while the table lock is still
    // held.
    ~SnapshotHolder() { DeleteLayerEntry(entry); }
};

// Takes a snapshot of the entry under its read lock.
void TakeSnapshot(const KTLayerEntry& entry, SnapshotHolder& holder)
{
    // The lock ends with this function. Writers of the layer wait just for the snapshot to be
    // made, not for the composition that follows. Callers pass a newly declared holder each time.
    QReadLocker locker(entry.layer->GetLock());
    holder.entry = Composer::Snapshot(entry);
}

// A setter of one technical-layer field; answers whether the layer is of an
// accepted kind and has the technical layer. layerLock: the field is written
// under the layer's write lock (else the table lock alone guards the find).
template <class F>
bool SetTechField(const KTLayerContainer& container, uint index, bool mask, bool rasterOnly, bool layerLock,
                  F&& write)
{
    // Held until the write is done, so the entry found below stays in the table for the whole
    // call.
    QReadLocker table(&container.tableLock);
    const KTLayerEntry* entry = FindEntry(container.layers, index);
    if (!entry)
        return false;
    // Setters of the additional layer pass rasterOnly, so they answer false for group or
    // adjustment layers. The mask setters leave it off and accept any kind.
    if (rasterOnly && !entry->AsRaster())
        return false;
    KTAdditionalLayer** slot = mask ? Composer::MaskTechSlot(*entry) : Composer::AdditionalSlot(*entry);
    if (!slot)
        return false;
    if (layerLock) {
        // The slot is tested and written under one hold of the write lock, so the technical layer
        // cannot be removed between the two. TechIn is not used here because its read lock would
        // block against this write lock.
        QWriteLocker locker(entry->layer->GetLock());
        if (!*slot)
            return false;
        write(**slot);
        return true;
    }
    // The clip offset, clip mode and position setters come this way; the layer's lock is taken
    // just to read the slot.
    KTAdditionalLayer* tech = TechIn(*entry, slot);
    if (!tech)
        return false;
    write(*tech);
    return true;
}

// The rectangle is in canvas coordinates: content of 64x32 at position (10, 20) gives (10, 20,
// 64x32). Takes the technical layer's lock, after the layer's lock that both callers already hold.
QRect TechRect(const KTAdditionalLayer* tech)
{
    if (!tech)
        return QRect();
    QReadLocker locker(tech->GetLock());
    return QRect(tech->position, tech->content.Size());
}

} // namespace

// ---- creation and removal ---------------------------------------------------

bool KTDocumentRGBA32i::RequestAdditionalLayer(uint index, bool fitToCanvas)
{
    // The announcing signal goes out before any lock is taken, so a directly connected handler can
    // call back into the document. It is sent even when the request is then refused, so handlers
    // must not take it as proof that a layer will exist.
    KT_DOC_TRY
    EmitAboutRequesAdditionalLayer(index);
    {
        QReadLocker table(&m_container.tableLock);
        const KTLayerEntry* entry = FindEntry(m_container.layers, index);
        if (!entry)
            return false;
        if (KTRasterLayer* raster = entry->AsRaster()) {
            const QSize canvas(m_container.width, m_container.height);
            // Write lock from the test to the assignment: two simultaneous requests cannot both
            // find the slots empty and each create a layer.
            QWriteLocker locker(raster->GetLock());
            // A raster layer carries at most one technical layer at a time, over its pixels or
            // over its mask. RequestAdditionalMask makes the same test from its side.
            if (raster->additionalLayer || raster->maskTechLayer) {
                VL_LOG(QStringLiteral("additional layer already exists."));
                return false;
            }
            auto* tech = new KTAdditionalLayer;
            // The technical layer starts with the raster layer's own flags as its lock bits;
            // SetAdditionalLayerLocks can replace them later. Bit 0x1 is what
            // GetAdditionalLayerComposite hands to the compose calls.
            tech->lockBits = int(raster->flags);
            // Without fitToCanvas the content stays a default image, and the tool has to give it a
            // size before painting.
            if (fitToCanvas)
                tech->content = VLImageRGBA32(canvas.width(), canvas.height());
            QRect reported;
            // The backdrop is built from the layer's pixels as they are now. BuildBackdrop reports
            // the rectangle it covers, and its top left corner is kept so that ReadBackdrop can
            // place the backdrop on the canvas.
            tech->backdrop = Composer::BuildBackdrop(raster->image, raster->position, canvas, true, false, &reported);
            tech->backdropPosition = reported.topLeft();
            // From here the raster layer owns the object; RemoveAdditionalLayer frees it.
            raster->additionalLayer = tech;
        }
        // Other kinds keep their pixels as they are: the request succeeds
        // and the tool works without a technical layer.
    }
    // Sent after the block above has released the table and layer locks, so handlers can query the
    // new layer. It is also sent for the other kinds, where no technical layer was made.
    EmitAdditionalLayerCreated(index, fitToCanvas);
    return true;
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::RequestAdditionalMask(uint index, bool fitToCanvas)
{
    KT_DOC_TRY
    EmitAboutRequesAdditionalMask(index);
    {
        QReadLocker table(&m_container.tableLock);
        const KTLayerEntry* entry = FindEntry(m_container.layers, index);
        if (!entry)
            return false;
        const QSize canvas(m_container.width, m_container.height);
        // Held until the slot is filled, as in RequestAdditionalLayer, so the test for an existing
        // technical layer stays true while the new one is built.
        QWriteLocker locker(entry->layer->GetLock());
        // Each layer kind has a mask slot, so this pointer is used without a null test. The
        // additional slot can be missing, hence the double test on it below.
        KTAdditionalLayer** slot = Composer::MaskTechSlot(*entry);
        KTAdditionalLayer** additional = Composer::AdditionalSlot(*entry);
        if (*slot || (additional && *additional)) {
            VL_LOG(entry->AsGroup() ? QStringLiteral("mask techlayer already exists.")
                                    : QStringLiteral("additional layer already exists."));
            return false;
        }
        auto* tech = new KTAdditionalLayer;
        // Mask painting starts in the mask compose mode rather than the default one.
        // SetAdditionalMaskComposeMode can change it, and GetMaskedLayerComposite composes with
        // whatever is stored.
        tech->composeMode = Composer::MaskComposeMode;
        bool maskType = true;
        VLImageRGBA32 mask;
        QPoint maskPosition;
        // Adjustment layers need two special steps: their mask image has a lock of its own, and
        // BuildBackdrop gets a different fourth argument for them.
        const bool adjustment = entry->AsAdjustment() != nullptr;
        // The lambda is compiled once per layer kind. The constexpr test keeps GetAdjustmentLock
        // out of the kinds that do not have it; a plain if would not compile for them.
        VisitLayer(*entry, [&](auto& layer) {
            using Layer = std::decay_t<decltype(layer)>;
            maskType = layer.maskType;
            maskPosition = layer.maskPosition;
            if constexpr (std::is_same_v<Layer, KTAdjustmentLayer>) {
                // The adjustment's lock is taken inside the layer's lock and held just for the
                // image copy. Keep that order, since taking the two the other way round elsewhere
                // could deadlock.
                QReadLocker image(layer.GetAdjustmentLock());
                mask = layer.maskImage;
            } else {
                mask = layer.maskImage;
            }
        });
        if (fitToCanvas) {
            // With maskType set, untouched content must read as a blank mask, so the new image is
            // filled with BlankMaskPixel. With maskType off it stays as constructed.
            // GetMaskedLayerComposite prepares its result by the same rule.
            tech->content = VLImageRGBA32(canvas.width(), canvas.height());
            if (maskType)
                tech->content.Fill(KTRGBA32i(Composer::BlankMaskPixel));
        }
        QRect reported;
        // maskType is passed along so that the backdrop is built for the same kind of mask as the
        // content.
        tech->backdrop = Composer::BuildBackdrop(mask, maskPosition, canvas, !adjustment, maskType, &reported);
        tech->backdropPosition = reported.topLeft();
        *slot = tech;
    }
    // The same signal as for an additional layer, with nothing in its arguments to tell the two
    // apart. As there, it is sent after the locks are released.
    EmitAdditionalLayerCreated(index, fitToCanvas);
    return true;
    KT_DOC_CATCH(false)
}

// Answers false, and emits nothing, for a bad index, a kind without an additional slot or an empty
// slot. The slot is tested under the write lock, so two callers cannot both free the same object.
bool KTDocumentRGBA32i::RemoveAdditionalLayer(uint index)
{
    KT_DOC_TRY
    {
        QReadLocker table(&m_container.tableLock);
        const KTLayerEntry* entry = FindEntry(m_container.layers, index);
        if (!entry)
            return false;
        KTAdditionalLayer** slot = Composer::AdditionalSlot(*entry);
        if (!slot)
            return false;
        QWriteLocker locker(entry->layer->GetLock());
        if (!*slot)
            return false;
        KTLayerTechLayers::Free(*slot);
    }
    // The locks are gone by now, so a handler that looks at the layer again does not block on this
    // thread.
    EmitAdditionalLayerRemoved(index);
    return true;
    KT_DOC_CATCH(false)
}

// Works for each layer kind, since all have a mask slot. It emits no signal, so whoever needs to
// know of the removal has to hear it from the caller.
bool KTDocumentRGBA32i::RemoveAdditionalMask(uint index)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    if (!entry)
        return false;
    QWriteLocker locker(entry->layer->GetLock());
    KTAdditionalLayer** slot = Composer::MaskTechSlot(*entry);
    if (!*slot)
        return false;
    KTLayerTechLayers::Free(*slot);
    return true;
    KT_DOC_CATCH(false)
}

// ---- settings ---------------------------------------------------------------

bool KTDocumentRGBA32i::SetAdditionalLayerComposeMode(uint index, int mode)
{
    // The three flags select the additional slot, raster layers alone, and a write under the
    // layer's write lock. The mask setters pass true, false for the first two.
    KT_DOC_TRY
    return SetTechField(m_container, index, false, true, true, [mode](KTAdditionalLayer& t) { t.composeMode = mode; });
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::SetAdditionalMaskComposeMode(uint index, int mode)
{
    KT_DOC_TRY
    return SetTechField(m_container, index, true, false, true, [mode](KTAdditionalLayer& t) { t.composeMode = mode; });
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::SetAdditionalLayerOpacity(uint index, double opacity)
{
    KT_DOC_TRY
    return SetTechField(m_container, index, false, true, true, [opacity](KTAdditionalLayer& t) { t.opacity = opacity; });
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::SetAdditionalMaskOpacity(uint index, double opacity)
{
    KT_DOC_TRY
    return SetTechField(m_container, index, true, false, true, [opacity](KTAdditionalLayer& t) { t.opacity = opacity; });
    KT_DOC_CATCH(false)
}

// The offset is the canvas position of the clip image's top left corner. With offset (5, 5),
// canvas pixel (12, 9) is matched with clip pixel (7, 4); see how GetAdditionalLayerComposite
// shifts the rectangle by it.
bool KTDocumentRGBA32i::SetAdditionalLayerClipOffset(uint index, const QPoint& offset)
{
    KT_DOC_TRY
    return SetTechField(m_container, index, false, true, false, [&offset](KTAdditionalLayer& t) { t.clipOffset = offset; });
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::SetAdditionalLayerClipMode(uint index, int mode)
{
    // Any nonzero mode counts as true, negative values included.
    KT_DOC_TRY
    return SetTechField(m_container, index, false, true, false, [mode](KTAdditionalLayer& t) { t.clipMode = mode != 0; });
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::SetAdditionalLayerClipEnabled(uint index, int enabled)
{
    KT_DOC_TRY
    return SetTechField(m_container, index, false, true, true,
                        [enabled](KTAdditionalLayer& t) { t.clipEnabled = enabled != 0; });
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::SetAdditionalMaskClipEnabled(uint index, int enabled)
{
    KT_DOC_TRY
    return SetTechField(m_container, index, true, false, true,
                        [enabled](KTAdditionalLayer& t) { t.clipEnabled = enabled != 0; });
    KT_DOC_CATCH(false)
}

// Replaces the whole set of bits, including those taken over from the raster layer at creation. To
// change one bit, pass the others along with it.
bool KTDocumentRGBA32i::SetAdditionalLayerLocks(uint index, int bits)
{
    KT_DOC_TRY
    return SetTechField(m_container, index, false, true, true, [bits](KTAdditionalLayer& t) { t.lockBits = bits; });
    KT_DOC_CATCH(false)
}

void KTDocumentRGBA32i::SetAdditionalLayerPosition(uint index, const QPoint& position)
{
    KT_DOC_TRY
    SetTechField(m_container, index, false, true, false, [&position](KTAdditionalLayer& t) {
        // An unchanged position is not written again, so repeated calls with the same point leave
        // the layer untouched.
        if (t.position != position)
            t.position = position;
    });
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::SetAdditionalMaskPosition(uint index, const QPoint& position)
{
    KT_DOC_TRY
    SetTechField(m_container, index, true, false, false, [&position](KTAdditionalLayer& t) {
        if (t.position != position)
            t.position = position;
    });
    KT_DOC_CATCH()
}

// One setter serves both technical layers. On a raster layer the additional layer comes first and
// the mask one is used when there is no additional one; other kinds have just the mask one.
bool KTDocumentRGBA32i::SetAdditionalLayerProcessor(uint index, const KTBlend::GenericRGBABlendFunction* processor)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    if (!entry)
        return false;
    QWriteLocker locker(entry->layer->GetLock());
    KTAdditionalLayer* tech = nullptr;
    if (KTRasterLayer* raster = entry->AsRaster())
        tech = raster->additionalLayer ? raster->additionalLayer : raster->maskTechLayer;
    else
        tech = *Composer::MaskTechSlot(*entry);
    if (!tech)
        return false;
    // Locks are taken in the order table, layer, technical layer. SwapBackdrop uses the same
    // order, and reversing it in one place could make the two wait for each other.
    QWriteLocker techLock(tech->GetLock());
    delete tech->processor;
    // The technical layer owns its clone, which is why the old one is deleted above; the object
    // passed in remains the caller's. A null processor leaves the layer without one.
    tech->processor = processor ? processor->Clone(tech->GetLock(), true) : nullptr;
    return true;
    KT_DOC_CATCH(false)
}

// ---- locks ------------------------------------------------------------------

namespace {

// Hands back the lock without taking it. The table and layer locks are released on return, so a
// caller that then waits for the technical layer's lock does not hold up the rest of the document.
QReadWriteLock* TechLock(const KTLayerContainer& container, uint index, bool mask)
{
    QReadLocker table(&container.tableLock);
    const KTLayerEntry* entry = FindEntry(container.layers, index);
    if (!entry)
        return nullptr;
    KTAdditionalLayer* tech = TechIn(*entry, mask ? Composer::MaskTechSlot(*entry) : Composer::AdditionalSlot(*entry));
    return tech ? tech->GetLock() : nullptr;
}

// The lock of a technical layer that the caller holds, found without the
// layer's lock: a commit holds the layer's write lock while it waits for the
// technical layer's, so asking for the layer's lock to give the technical
// one back would wait for ever. The slot only changes when the technical
// layer is made or removed, which no holder of its lock does meanwhile.
QReadWriteLock* HeldTechLock(const KTLayerContainer& container, uint index, bool mask)
{
    QReadLocker table(&container.tableLock);
    const KTLayerEntry* entry = FindEntry(container.layers, index);
    if (!entry)
        return nullptr;
    // The slot is read directly and not through TechIn, which would ask for the layer's lock.
    KTAdditionalLayer** slot = mask ? Composer::MaskTechSlot(*entry) : Composer::AdditionalSlot(*entry);
    KTAdditionalLayer* tech = slot ? *slot : nullptr;
    return tech ? tech->GetLock() : nullptr;
}

} // namespace

// The lock is still held on return and must be given back by UnlockAdditionalLayer with an index
// that leads to the same layer. When there is no technical layer nothing is locked, and the caller
// is not told.
void KTDocumentRGBA32i::LockAdditionalLayerForRead(uint index) const
{
    KT_DOC_TRY
    if (QReadWriteLock* lock = TechLock(m_container, index, false))
        lock->lockForRead();
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::LockAdditionalMaskForRead(uint index) const
{
    KT_DOC_TRY
    if (QReadWriteLock* lock = TechLock(m_container, index, true))
        lock->lockForRead();
    KT_DOC_CATCH()
}

// The lock is not recursive by this code's doing: a thread that already holds it for reading must
// unlock before asking for it here, or it waits for itself.
void KTDocumentRGBA32i::LockAdditionalLayerForWrite(uint index)
{
    KT_DOC_TRY
    if (QReadWriteLock* lock = TechLock(m_container, index, false))
        lock->lockForWrite();
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::LockAdditionalMaskForWrite(uint index)
{
    KT_DOC_TRY
    if (QReadWriteLock* lock = TechLock(m_container, index, true))
        lock->lockForWrite();
    KT_DOC_CATCH()
}

// Ends a read hold and a write hold alike, as QReadWriteLock::unlock releases whichever the thread
// has. Call it once per successful lock.
void KTDocumentRGBA32i::UnlockAdditionalLayer(uint index) const
{
    KT_DOC_TRY
    if (QReadWriteLock* lock = HeldTechLock(m_container, index, false))
        lock->unlock();
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::UnlockAdditionalMask(uint index) const
{
    KT_DOC_TRY
    if (QReadWriteLock* lock = HeldTechLock(m_container, index, true))
        lock->unlock();
    KT_DOC_CATCH()
}

// ---- read-outs ----------------------------------------------------------------

int KTDocumentRGBA32i::GetAdditionalLayerComposeMode(uint index) const
{
    // Answers 0 for a bad index or a missing technical layer. As the setter accepts any number, 0
    // can also be the stored mode.
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    if (!entry)
        return 0;
    // Held over the whole read, so the slot cannot be emptied between the test and the access to
    // the technical layer.
    QReadLocker locker(entry->layer->GetLock());
    KTAdditionalLayer** slot = Composer::AdditionalSlot(*entry);
    if (!slot || !*slot)
        return 0;
    QReadLocker techLock((*slot)->GetLock());
    return (*slot)->composeMode;
    KT_DOC_CATCH(0)
}

QRect KTDocumentRGBA32i::GetAdditionalLayerRect(uint index) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    if (!entry)
        return QRect();
    QReadLocker locker(entry->layer->GetLock());
    KTAdditionalLayer** slot = Composer::AdditionalSlot(*entry);
    // TechRect also accepts an empty slot, so a missing technical layer gives an empty rectangle
    // here, just like a missing slot.
    return slot ? TechRect(*slot) : QRect();
    KT_DOC_CATCH(QRect())
}

QRect KTDocumentRGBA32i::GetAdditionalMaskRect(uint index) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    if (!entry)
        return QRect();
    QReadLocker locker(entry->layer->GetLock());
    return TechRect(*Composer::MaskTechSlot(*entry));
    KT_DOC_CATCH(QRect())
}

// The result points into the live technical layer and is not a copy; it is valid until that layer
// is removed, and the caller must not delete it. Fetch it before locking the technical layer: this
// call takes the layer's lock, and a commit holding that while waiting for the technical one would
// never finish.
VLImageRGBA32* KTDocumentRGBA32i::GetAdditionalLayerImage(uint index)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    if (!entry)
        return nullptr;
    KTAdditionalLayer* tech = TechIn(*entry, Composer::AdditionalSlot(*entry));
    return tech ? &tech->content : nullptr;
    KT_DOC_CATCH(nullptr)
}

// Same terms as GetAdditionalLayerImage: a pointer into the live object, to be fetched before
// LockAdditionalMaskForRead or LockAdditionalMaskForWrite.
VLImageRGBA32* KTDocumentRGBA32i::GetAdditionalMaskImage(uint index)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    if (!entry)
        return nullptr;
    KTAdditionalLayer* tech = TechIn(*entry, Composer::MaskTechSlot(*entry));
    return tech ? &tech->content : nullptr;
    KT_DOC_CATCH(nullptr)
}

// The clip image takes part in composing when clipEnabled is set; the pointer is handed out
// whether or not it is.
VLImageRGBA32* KTDocumentRGBA32i::GetAdditionalLayerClipImage(uint index)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    if (!entry || !entry->AsRaster())
        return nullptr;
    KTAdditionalLayer* tech = TechIn(*entry, Composer::AdditionalSlot(*entry));
    return tech ? &tech->clip : nullptr;
    KT_DOC_CATCH(nullptr)
}

VLImageRGBA32* KTDocumentRGBA32i::GetAdditionalMaskClipImage(uint index)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    if (!entry)
        return nullptr;
    KTAdditionalLayer* tech = TechIn(*entry, Composer::MaskTechSlot(*entry));
    return tech ? &tech->clip : nullptr;
    KT_DOC_CATCH(nullptr)
}

namespace {

// A copy of a technical layer's backdrop (tiles shared) and its rectangle,
// under the table's and the layer's read locks.
bool ReadBackdrop(const KTLayerContainer& container, uint index, bool mask, bool rasterOnly, VLImageRGBA32* image,
                  QRect* rect)
{
    // On a false answer image and rect are left as they came in. The callers rely on this: they
    // ignore the answer and return their default-constructed value.
    QReadLocker table(&container.tableLock);
    const KTLayerEntry* entry = FindEntry(container.layers, index);
    if (!entry || (rasterOnly && !entry->AsRaster()))
        return false;
    // Holding the layer's lock and then the technical layer's keeps the backdrop and its position
    // consistent with each other, because SwapBackdrop needs both for writing.
    QReadLocker locker(entry->layer->GetLock());
    KTAdditionalLayer** slot = mask ? Composer::MaskTechSlot(*entry) : Composer::AdditionalSlot(*entry);
    if (!slot || !*slot)
        return false;
    QReadLocker techLock((*slot)->GetLock());
    if (image)
        *image = (*slot)->backdrop;
    // The size comes from the image itself, so the rectangle always matches the backdrop that is
    // in place at this moment.
    if (rect)
        *rect = QRect((*slot)->backdropPosition, (*slot)->backdrop.Size());
    return true;
}

} // namespace

VLImageRGBA32 KTDocumentRGBA32i::CopyAdditionalLayerBackdrop(uint index) const
{
    KT_DOC_TRY
    VLImageRGBA32 image;
    ReadBackdrop(m_container, index, false, true, &image, nullptr);
    return image;
    KT_DOC_CATCH(VLImageRGBA32())
}

VLImageRGBA32 KTDocumentRGBA32i::GetAdditionalLayerBackdrop(uint index) const
{
    return CopyAdditionalLayerBackdrop(index);
}

QRect KTDocumentRGBA32i::GetAdditionalLayerBackdropRect(uint index) const
{
    KT_DOC_TRY
    QRect rect;
    ReadBackdrop(m_container, index, false, true, nullptr, &rect);
    return rect;
    KT_DOC_CATCH(QRect())
}

VLImageRGBA32 KTDocumentRGBA32i::CopyAdditionalMaskBackdrop(uint index) const
{
    KT_DOC_TRY
    VLImageRGBA32 image;
    ReadBackdrop(m_container, index, true, false, &image, nullptr);
    return image;
    KT_DOC_CATCH(VLImageRGBA32())
}

VLImageRGBA32 KTDocumentRGBA32i::GetAdditionalMaskBackdrop(uint index) const
{
    return CopyAdditionalMaskBackdrop(index);
}

QRect KTDocumentRGBA32i::GetAdditionalMaskBackdropRect(uint index) const
{
    KT_DOC_TRY
    QRect rect;
    ReadBackdrop(m_container, index, true, false, nullptr, &rect);
    return rect;
    KT_DOC_CATCH(QRect())
}

// Shows the painted content alone, without the backdrop. It uses source-over at full opacity, so
// the layer's stored compose mode and opacity play no part.
VLImageRGBA32 KTDocumentRGBA32i::GetAdditionalLayerComposite(uint index, const QRect& rect) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    if (!entry || !entry->AsRaster())
        return VLImageRGBA32();
    SnapshotHolder snapshot;
    // The table lock stays held for the whole composition, but the layer's lock just for the
    // snapshot, so painting can go on meanwhile.
    TakeSnapshot(*entry, snapshot);
    KTAdditionalLayer* tech = snapshot.entry.AsRaster()->additionalLayer;
    if (!tech || rect.isEmpty())
        return VLImageRGBA32();
    // The result has the size asked for even when part of rect lies off the canvas; that part
    // stays as constructed, so callers can place the image at rect's corner without adjusting it.
    VLImageRGBA32 result(rect.width(), rect.height());
    const QRect r = rect.intersected(QRect(0, 0, m_container.width, m_container.height));
    if (r.isEmpty())
        return result;
    // From canvas to result coordinates. On a 100x100 canvas, rect (-10, 20, 50x50) is cut to (0,
    // 20, 40x50) and lands at (10, 0, 40x50) in the result.
    const QRect target = r.translated(-rect.topLeft());
    QReadLocker techLock(tech->GetLock());
    // Content and clip have separate origins, so the same canvas rectangle is shifted by position
    // for one and by clipOffset for the other.
    if (tech->clipEnabled)
        ComposeMaskOn(tech->content, r.translated(-tech->position), VLCompositionMode_SourceOver, result, target, 1.0,
                      tech->clip, r.translated(-tech->clipOffset), tech->clipMode, (tech->lockBits & 0x1) != 0);
    else
        Compose(tech->content, r.translated(-tech->position), VLCompositionMode_SourceOver, result, target, 1.0,
                (tech->lockBits & 0x1) != 0);
    return result;
    KT_DOC_CATCH(VLImageRGBA32())
}

VLImageRGBA32 KTDocumentRGBA32i::GetMaskedLayerComposite(uint index, const QRect& rect) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    if (!entry)
        return VLImageRGBA32();
    SnapshotHolder snapshot;
    TakeSnapshot(*entry, snapshot);
    // Taken from the snapshot, so it is not the live object and later changes to the live slot do
    // not affect it.
    KTAdditionalLayer* tech = *Composer::MaskTechSlot(snapshot.entry);
    if (!tech || rect.isEmpty())
        return VLImageRGBA32();
    bool maskType = true;
    VisitLayer(snapshot.entry, [&maskType](auto& layer) { maskType = layer.maskType; });
    VLImageRGBA32 result(rect.width(), rect.height());
    // Where the mask content does not reach, the result must read as blank mask. Without the fill
    // those parts would keep the value of a new image.
    if (maskType)
        result.Fill(KTRGBA32i(Composer::BlankMaskPixel));
    const QRect r = rect.intersected(QRect(0, 0, m_container.width, m_container.height));
    if (r.isEmpty())
        return result;
    const QRect target = r.translated(-rect.topLeft());
    QReadLocker techLock(tech->GetLock());
    // Unlike GetAdditionalLayerComposite, this composes with the stored mode, and lock bits are
    // not passed. Opacity is again fixed at 1.0.
    if (tech->clipEnabled)
        ComposeMaskOn(tech->content, r.translated(-tech->position), tech->composeMode, result, target, 1.0, tech->clip,
                      r.translated(-tech->clipOffset), tech->clipMode);
    else
        Compose(tech->content, r.translated(-tech->position), tech->composeMode, result, target, 1.0);
    return result;
    KT_DOC_CATCH(VLImageRGBA32())
}

VLImageRGBA32 KTDocumentRGBA32i::GetAdditionalMaskComposite(uint index, const QRect& rect) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    if (!entry)
        return VLImageRGBA32();
    SnapshotHolder snapshot;
    TakeSnapshot(*entry, snapshot);
    // The same composition as in CommitAdditionalMask, but the result is returned and SwapBackdrop
    // is not called, so the live backdrop is not replaced.
    return Composer::ComposeMaskTechLayer(snapshot.entry, QRect(0, 0, m_container.width, m_container.height), rect);
    KT_DOC_CATCH(VLImageRGBA32())
}

// ---- commits ------------------------------------------------------------------

namespace {

// The refreshed backdrop of the snapshot's technical layer replaces the live
// one, when the live layer still has one.
void SwapBackdrop(const KTLayerEntry& live, const KTLayerEntry& snapshot, bool mask)
{
    // The caller holds the table lock, which keeps the live entry in place, and must not hold the
    // live layer's lock, because it is taken for writing below.
    KTAdditionalLayer** snapshotSlot = mask ? Composer::MaskTechSlot(snapshot) : Composer::AdditionalSlot(snapshot);
    if (!snapshotSlot || !*snapshotSlot)
        return;
    VLImageRGBA32 refreshed;
    {
        // The snapshot's lock is dropped before any live lock is taken, so two technical layers
        // are never locked at once here. The copy shares tiles and is quick.
        QReadLocker locker((*snapshotSlot)->GetLock());
        refreshed = (*snapshotSlot)->backdrop;
    }
    // Writers of the layer were free to run during the composition, so the live slot is looked up
    // afresh; the tool may have removed its technical layer since the snapshot, and then the
    // refreshed backdrop is dropped.
    QWriteLocker locker(live.layer->GetLock());
    KTAdditionalLayer** liveSlot = mask ? Composer::MaskTechSlot(live) : Composer::AdditionalSlot(live);
    if (!liveSlot || !*liveSlot)
        return;
    // Waits for anyone who holds the technical layer through the Lock functions. Just the backdrop
    // is replaced: content, position and settings changed since the snapshot keep their live
    // values.
    QWriteLocker techLock((*liveSlot)->GetLock());
    (*liveSlot)->backdrop = refreshed;
}

} // namespace

void KTDocumentRGBA32i::CommitAdditionalLayer(uint index, const QRect& rect)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    if (!entry || !entry->AsRaster())
        return;
    SnapshotHolder snapshot;
    TakeSnapshot(*entry, snapshot);
    // Works on the snapshot's raster layer and leaves the refreshed backdrop in the snapshot's
    // technical layer, where SwapBackdrop picks it up. rect limits the area asked for.
    Composer::ComposeAdditionalLayer(*snapshot.entry.AsRaster(), QRect(0, 0, m_container.width, m_container.height),
                                     rect);
    SwapBackdrop(*entry, snapshot.entry, false);
    KT_DOC_CATCH()
}

// Nothing is left to do: CommitAdditionalLayer has put the new backdrop in place before it
// returns.
void KTDocumentRGBA32i::FinishAdditionalLayerCommit()
{
}

void KTDocumentRGBA32i::CommitAdditionalLayerToSelection(uint index, const QRect& rect)
{
    KT_DOC_TRY
    const QPoint selectionOffset = GetSelectionMaskOffset();
    // The selection edit stays open: the caller ends it.
    VLImageRGBA32& selection = BeginEditSelection();
    // Taken after the selection edit is opened, so the table is not locked while that call runs.
    // Keep this order in all three commits to the selection.
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    // The edit is already open here, so the caller has to end it even when a bad index or another
    // layer kind makes this return without any change.
    if (!entry || !entry->AsRaster())
        return;
    SnapshotHolder snapshot;
    TakeSnapshot(*entry, snapshot);
    Composer::ComposeAdditionalLayerForSelection(*snapshot.entry.AsRaster(),
                                                 QRect(0, 0, m_container.width, m_container.height), rect, selection,
                                                 selectionOffset);
    // The backdrop is brought up to date as in a plain commit, on top of the change to the
    // selection.
    SwapBackdrop(*entry, snapshot.entry, false);
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::CommitImageToSelection(uint index, const QRect& rect, const VLImageRGBA32& image)
{
    KT_DOC_TRY
    const QPoint selectionOffset = GetSelectionMaskOffset();
    VLImageRGBA32& selection = BeginEditSelection();
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    if (!entry || !entry->AsRaster())
        return;
    KTRasterLayer* raster = entry->AsRaster();
    // No snapshot here: the live raster layer is used, under its write lock for the whole
    // composition, and no backdrop is swapped afterwards. Other users of this layer wait until it
    // is done.
    QWriteLocker locker(raster->GetLock());
    // An empty image is passed on as null, so ComposeImageIntoSelection can tell that no separate
    // image was given.
    Composer::ComposeImageIntoSelection(*raster, QRect(0, 0, m_container.width, m_container.height), rect, selection,
                                        selectionOffset, image.IsEmpty() ? nullptr : &image);
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::CommitAdditionalMask(uint index, const QRect& rect)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    if (!entry)
        return;
    SnapshotHolder snapshot;
    TakeSnapshot(*entry, snapshot);
    // The returned image is not needed; the call is made for the backdrop it refreshes in the
    // snapshot. GetAdditionalMaskComposite uses the same function for the image instead.
    Composer::ComposeMaskTechLayer(snapshot.entry, QRect(0, 0, m_container.width, m_container.height), rect);
    SwapBackdrop(*entry, snapshot.entry, true);
    KT_DOC_CATCH()
}

// Empty for the same reason as FinishAdditionalLayerCommit: the swap is part of
// CommitAdditionalMask.
void KTDocumentRGBA32i::FinishAdditionalMaskCommit()
{
}

void KTDocumentRGBA32i::CommitAdditionalMaskToSelection(uint index, const QRect& rect)
{
    KT_DOC_TRY
    const QPoint selectionOffset = GetSelectionMaskOffset();
    VLImageRGBA32& selection = BeginEditSelection();
    QReadLocker table(&m_container.tableLock);
    const KTLayerEntry* entry = FindEntry(m_container.layers, index);
    // Any layer kind will do, as all have a mask slot. As with the other commits to the selection,
    // the edit stays open on this return too.
    if (!entry)
        return;
    SnapshotHolder snapshot;
    TakeSnapshot(*entry, snapshot);
    Composer::ComposeMaskTechLayerToSelection(snapshot.entry, QRect(0, 0, m_container.width, m_container.height), rect,
                                              selection, selectionOffset);
    // The true selects the mask slot on both sides. If the snapshot had no mask technical layer,
    // SwapBackdrop returns without touching the live layer.
    SwapBackdrop(*entry, snapshot.entry, true);
    KT_DOC_CATCH()
}
