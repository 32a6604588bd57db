/*
 * Keeps the state of a document apart from its layer pixels: selection, guides, resolution, colour
 * profile, EXIF data, change state and close request. Several setters store a value and then emit
 * the matching Qt signal, while the Emit and External methods raise a signal without storing
 * anything. Methods that replace or move the selection take m_selectionLock for writing, and
 * m_profileLock covers the profile together with the EXIF list. Direct edits of the mask run from
 * BeginEditSelection to EndEditSelection, which take no lock themselves.
 */
#include "KTDocumentInterface.h"

#include "KTDocumentModelsBridge.h"

#include <VLDiagnostics.h>
#include <VLTransformImage.h>

#include <QDateTime>
#include <QMetaType>
#include <QReadLocker>
#include <QWriteLocker>

namespace {

// Whether some pixel of the mask has an alpha above the threshold, in row
// order, stopping at the first; tiled and flat masks are read alike (an
// absent tile is empty).
bool AnyAlphaAbove(const VLImageRGBA32& mask, int threshold)
{
    for (int y = 0; y < mask.Height(); ++y) {
        int x = 0;
        while (x < mask.Width()) {
            int run = 0;
            if (const KTRGBA32i* pixels = mask.ConstRow(x, y, &run)) {
                for (int i = 0; i < run; ++i)
                    if (pixels[i].a() > threshold)
                        return true;
            }
            // The step relies on ConstRow reporting a positive run even where it returns null for
            // an absent tile. A run of 0 would leave x in place and the loop would not end.
            x += run;
        }
    }
    return false;
}

// Qt can copy an argument into a queued call only when its type is known to the metatype system,
// and signals such as LayersSequenceChanged carry a QList<uint>.
void RegisterMetaTypes()
{
    if (!QMetaType::isRegistered(qMetaTypeId<QList<uint>>()))
        qRegisterMetaType<QList<uint>>("QList<uint>");
}

} // namespace

// ---- construction ---------------------------------------------------------

KTDocumentInterface::KTDocumentInterface()
    : m_identifier(MakeIdentifier(QStringLiteral("ddMMyyyyhhmmsszzz")))
{
    RegisterMetaTypes();
    m_selectionMask.SetDPI(96);
    m_pathsModel = KTDocumentModelsBridge::CreatePathsModel(this);
    m_colorSamples = KTDocumentModelsBridge::CreateColorSampleModel(this);
}

// Copies guides, resolution, paths, colour profile and EXIF data. The copy starts with an empty
// selection, a new colour sample model and its own identifier; name, file, change state and layers
// model are not taken over. QObject cannot be copied, so the base is built afresh without a
// parent.
KTDocumentInterface::KTDocumentInterface(const KTDocumentInterface& source)
    : QObject(nullptr)
    , m_identifier(MakeIdentifier(QStringLiteral("ddmmyyyhhmmsszzz")))
{
    RegisterMetaTypes();
    m_selectionMask.SetDPI(96);
    m_guides = KTDocumentModelsBridge::CopyGuides(source.m_guides);
    // The pointer is shared, not the map: source and copy look at the same guides here, whereas
    // m_guides above gets items of its own.
    m_guidesRef = source.m_guidesRef;
    m_dpi = source.m_dpi;
    // Unlike the plain constructor, this one creates no paths model when the source has none.
    if (source.m_pathsModel)
        m_pathsModel = KTDocumentModelsBridge::CopyPathsModel(source.m_pathsModel, source.GetDocumentSize(), this);
    m_colorSamples = KTDocumentModelsBridge::CreateColorSampleModel(this);
    // The lock belongs to the source, whose setters may run on another thread. It is held to the
    // end of the constructor, so profile and EXIF list are read as one consistent pair.
    QReadLocker profile(&source.m_profileLock);
    m_profile = source.m_profile;
    m_exif = source.m_exif;
}

KTDocumentInterface::~KTDocumentInterface()
{
    m_model = nullptr;
    KTDocumentModelsBridge::DeletePathsModel(m_pathsModel);
    m_pathsModel = nullptr;
    // The guides in m_guides belong to the document and are deleted with it. The map behind
    // m_guidesRef belongs elsewhere, so that pointer is just dropped.
    ReleaseGuides();
    m_guidesRef = nullptr;
}

QString KTDocumentInterface::MakeIdentifier(const QString& format)
{
    return QDateTime::currentDateTime().toString(format);
}

// ---- selection ------------------------------------------------------------

VLImageRGBA32& KTDocumentInterface::BeginEditSelection()
{
    // This is the live mask, not a copy. Until EndEditSelection runs, the selection flag and the
    // bounding rectangle still describe the pixels as they were before the edit.
    return m_selectionMask;
}

const VLImageRGBA32& KTDocumentInterface::GetSelectionMask() const
{
    return m_selectionMask;
}

// Ends an edit made through the reference from BeginEditSelection by working out flag and bounds
// from the new pixels before listeners hear of the change.
void KTDocumentInterface::EndEditSelection()
{
    // A tiled mask is read like a flat one: SetSelectionMask accepts either,
    // and the flag must not depend on how the same pixels are stored.
    m_hasSelection = AnyAlphaAbove(m_selectionMask, 0);
    m_selectionBoundingRect = KTDocumentModelsBridge::SelectionBoundRect(m_selectionMask);
    emit SelectionChanged();
}

void KTDocumentInterface::ClearSelection()
{
    {
        // The screens read the mask on pool threads under the read lock.
        QWriteLocker locker(&m_selectionLock);
        m_hasSelection = false;
        m_selectionBoundingRect = QRect();
        m_selectionMask = VLImageRGBA32();
        m_selectionMask.SetDPI(96);
    }
    // Emitted after the block has released the write lock. A slot that runs directly and locks the
    // mask for reading would otherwise wait for its own thread.
    emit SelectionChanged();
}

void KTDocumentInterface::SetSelectionMask(const VLImageRGBA32& mask, const QPoint& offset)
{
    {
        QWriteLocker locker(&m_selectionLock);
        m_selectionMask = mask;
        m_selectionMaskOffset = offset;
        m_selectionBoundingRect = KTDocumentModelsBridge::SelectionBoundRect(m_selectionMask);
        // The flag follows the mask it describes: a replaced mask with no
        // selected pixel must not leave an old "has selection" behind.
        m_hasSelection = !m_selectionBoundingRect.isNull();
    }
    emit SelectionChanged();
}

void KTDocumentInterface::TranslateSelection(const QPoint& delta)
{
    if (delta.isNull())
        return;
    // Announced while the old offset is still in place, so that a directly connected slot can read
    // where the selection was. A zero delta returns earlier and sends neither signal.
    emit AboutSelectionMove();
    QPoint old;
    QPoint now;
    {
        // The screens read the offset with the mask on pool threads.
        QWriteLocker locker(&m_selectionLock);
        old = m_selectionMaskOffset;
        m_selectionMaskOffset += delta;
        // Both ends of the move are copied under the lock and emitted after it: an offset of (10,
        // 10) with a delta of (5, 0) is reported as (10, 10) to (15, 10).
        now = m_selectionMaskOffset;
    }
    emit SelectionMovedTo(old, now);
}

void KTDocumentInterface::MoveToSelection(const QPoint& offset)
{
    // Takes an absolute position, where TranslateSelection takes a difference. Pointer moves that
    // end on the same offset send no signals.
    if (offset == m_selectionMaskOffset)
        return;
    emit AboutSelectionMove();
    QPoint old;
    {
        // The move gesture calls this at every pointer move while the
        // screens read the offset on pool threads.
        QWriteLocker locker(&m_selectionLock);
        old = m_selectionMaskOffset;
        m_selectionMaskOffset = offset;
    }
    emit SelectionMovedTo(old, offset);
}

bool KTDocumentInterface::HasSelection() const
{
    return m_hasSelection;
}

bool KTDocumentInterface::HasAboveSelected(uchar threshold)
{
    // The alpha has to exceed the threshold: with 127, a pixel of alpha 127 does not count and one
    // of 128 does.
    return AnyAlphaAbove(m_selectionMask, threshold);
}

QRect KTDocumentInterface::GetSelectionBoundingRect() const
{
    // The stored bounds are in mask coordinates and the offset is added on reading, so a move need
    // not rescan the mask. Bounds at (2, 3) with an offset of (100, 50) are returned at (102, 53),
    // size unchanged.
    return m_selectionBoundingRect.translated(m_selectionMaskOffset);
}

QRect KTDocumentInterface::GetSelectionGeometry() const
{
    // Covers the whole mask, selected or not; GetSelectionBoundingRect gives the tighter area.
    return QRect(m_selectionMaskOffset, m_selectionMask.Size());
}

const QPoint& KTDocumentInterface::GetSelectionMaskOffset() const
{
    return m_selectionMaskOffset;
}

QImage KTDocumentInterface::GetTransformedSelection(const QTransform& transform, const QSize& size) const
{
    QImage image(size, QImage::Format_ARGB32);
    // A QImage created by size has uninitialised pixels, so it is cleared before drawing. The mask
    // offset is not applied below: a caller that wants the selection in place has to include it in
    // the transform.
    image.fill(0);
    TransformImage(m_selectionMask, transform, image, QRect());
    return image;
}

void KTDocumentInterface::LockSelectionMaskForRead() const
{
    m_selectionLock.lockForRead();
}

// Each successful lock, for reading or writing, needs one UnlockSelectionMask. SetSelectionMask,
// ClearSelection, TranslateSelection and MoveToSelection take the write lock themselves, so
// calling one of them with the lock already held blocks the thread.
void KTDocumentInterface::LockSelectionMaskForWrite()
{
    m_selectionLock.lockForWrite();
}

void KTDocumentInterface::UnlockSelectionMask() const
{
    m_selectionLock.unlock();
}

// ---- guides ---------------------------------------------------------------

void KTDocumentInterface::CreateGuide(const QColor& color, const QLineF& line, Qt::Orientation orientation)
{
    // A null result from the bridge is not stored, so the list holds real items only.
    if (GuideItem* guide = KTDocumentModelsBridge::CreateGuide(color, line, orientation))
        m_guides.append(guide);
}

const QList<GuideItem*> KTDocumentInterface::GetGuides() const
{
    return m_guides;
}

bool KTDocumentInterface::HasGuides() const
{
    return !m_guides.isEmpty();
}

void KTDocumentInterface::ReleaseGuides()
{
    KTDocumentModelsBridge::DeleteGuides(m_guides);
    // The items have just been deleted; clearing the list keeps HasGuides and GetGuides from
    // reporting dangling pointers.
    m_guides.clear();
}

void KTDocumentInterface::SetGuidesRef(QMap<int, GuideItem*>* map)
{
    m_guidesRef = map;
}

const QMap<int, GuideItem*>* KTDocumentInterface::GetGuidesRef() const
{
    return m_guidesRef;
}

bool KTDocumentInterface::HasGuidesRef() const
{
    // A map that was never set and a map without entries both count as no guides.
    return m_guidesRef && !m_guidesRef->isEmpty();
}

// ---- identity and file ----------------------------------------------------

QString KTDocumentInterface::GetDocumentName() const
{
    return m_name;
}

void KTDocumentInterface::SetDocumentName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit DocumentNameChanged(name);
}

QFileInfo KTDocumentInterface::GetDocumentFile() const
{
    return m_file;
}

void KTDocumentInterface::SetDocumentFile(const QFileInfo& file)
{
    m_file = file;
}

const QString& KTDocumentInterface::GetDocumentIdentifier() const
{
    return m_identifier;
}

void KTDocumentInterface::SetDocumentIdentifier(const QString& identifier)
{
    m_identifier = identifier;
}

int KTDocumentInterface::GetDPI() const
{
    return m_dpi;
}

void KTDocumentInterface::SetDPI(int dpi)
{
    if (dpi == m_dpi)
        return;
    m_dpi = dpi;
    emit DPIChanged(dpi);
}

QList<VLEXIFElement> KTDocumentInterface::GetExif() const
{
    // The list is returned by value and copied while the lock is held, so the caller can go on
    // reading it after a later SetExif.
    QReadLocker locker(&m_profileLock);
    return m_exif;
}

void KTDocumentInterface::SetExif(const QList<VLEXIFElement>& exif)
{
    QWriteLocker locker(&m_profileLock);
    // isSharedWith tests whether both lists use the same storage, not whether they are equal. A
    // separate list with the same elements is therefore assigned again, which costs little.
    if (m_exif.isSharedWith(exif))
        return;
    m_exif = exif;
}

VLCMSProfile KTDocumentInterface::GetICCProfile() const
{
    QReadLocker locker(&m_profileLock);
    return m_profile;
}

void KTDocumentInterface::SetICCProfile(const VLCMSProfile& profile)
{
    QWriteLocker locker(&m_profileLock);
    m_profile = profile;
}

// ---- models ---------------------------------------------------------------

KTDocumentModel* KTDocumentInterface::GetModel() const
{
    return m_model;
}

void KTDocumentInterface::SetModel(KTDocumentModel* model)
{
    m_model = model;
}

KTPathsListModel* KTDocumentInterface::GetPathListModel() const
{
    return m_pathsModel;
}

KTColorSampleModel* KTDocumentInterface::GetColorSamples() const
{
    return m_colorSamples;
}

// ---- state counters, lock flag, close request -----------------------------

void KTDocumentInterface::SetDocumentState(int state)
{
    if (state == m_documentState)
        return;
    m_documentState = state;
    // Coming back to state 0 also resets the backup state, but leaves m_directChange alone. After
    // state 3, MarkDirectChange and a return to 0, IsDocumentChanged is still true.
    if (state == 0)
        m_backupDocumentState = 0;
    emit DocumentStateChanged(state);
}

int KTDocumentInterface::GetDocumentState() const
{
    return m_documentState;
}

// Records a change that the state number does not express. The signal repeats the current number,
// possibly 0, so a listener has to ask IsDocumentChanged rather than compare the value with 0.
void KTDocumentInterface::MarkDirectChange()
{
    m_directChange = true;
    emit DocumentStateChanged(m_documentState);
}

bool KTDocumentInterface::HasDirectChange() const
{
    return m_directChange;
}

bool KTDocumentInterface::IsDocumentChanged() const
{
    return m_documentState != 0 || m_directChange;
}

void KTDocumentInterface::SetDocumentSaved()
{
    // Read before the fields are reset, because afterwards the answer would be false and listeners
    // would not learn of the save.
    const bool changed = IsDocumentChanged();
    m_directChange = false;
    // Written directly: SetDocumentState(0) would return early when the state is 0 already and
    // m_directChange was the sole change, and no signal would be sent.
    m_documentState = 0;
    m_backupDocumentState = 0;
    if (changed)
        emit DocumentStateChanged(0);
}

void KTDocumentInterface::SetBackupDocumentState(int state)
{
    m_backupDocumentState = state;
}

int KTDocumentInterface::GetBackupDocumentState() const
{
    return m_backupDocumentState;
}

bool KTDocumentInterface::Lock()
{
    // This is a flag and not a mutex: a second Lock returns false at once instead of waiting.
    // Calls do not nest, so a single Unlock clears it.
    if (m_lock)
        return false;
    m_lock = true;
    VL_LOG(QStringLiteral("Document lock state: %1").arg(1));
    emit Locked();
    return true;
}

bool KTDocumentInterface::Unlock()
{
    if (!m_lock)
        return false;
    m_lock = false;
    VL_LOG(QStringLiteral("Document lock state: %1").arg(0));
    emit Unlocked();
    return true;
}

bool KTDocumentInterface::GetLockState() const
{
    return m_lock;
}

void KTDocumentInterface::NotifyAboutWantToClose()
{
    emit WantToClose(this);
    m_wantToClose = true;
}

bool KTDocumentInterface::IsWantToClose() const
{
    return m_wantToClose;
}

void KTDocumentInterface::CancelWantToClose()
{
    m_wantToClose = false;
}

// ---- hooks ----------------------------------------------------------------

void KTDocumentInterface::ChannelChangedExternal(uint channel)
{
    emit ChannelChanged(channel);
}

void KTDocumentInterface::AdditionalLayerDataChangedExternal(uint index, QRect rect)
{
    emit AdditionalLayerDataChanged(index, rect);
}

void KTDocumentInterface::AdditionalLayerSizeChangedExternally(uint index, const QSize& size)
{
    emit AdditionalLayerSizeChanged(index, size);
}

void KTDocumentInterface::MarkRectAsChanged(uint index, const QRect& rect)
{
    emit DataChanged(index, rect);
}

void KTDocumentInterface::EmitAboutRequesAdditionalLayer(uint layerID)
{
    emit AboutRequesAdditionalLayer(layerID);
}

void KTDocumentInterface::EmitAboutRequesAdditionalMask(uint layerID)
{
    emit AboutRequesAdditionalMask(layerID);
}

bool KTDocumentInterface::CheckResourceRequest(const QList<QRect>&, const QList<QRect>&) const
{
    return true;
}

void KTDocumentInterface::LayerDataChangedExternal(uint index)
{
    emit LayerDataChanged(index);
}

void KTDocumentInterface::LayerMaskChangedExternal(uint index)
{
    emit LayerMaskChanged(index);
}

void KTDocumentInterface::BlockStylization(bool) {}

// ---- protected emitters ---------------------------------------------------

void KTDocumentInterface::EmitAboutToClose(KTDocumentInterface* document) { emit AboutToClose(document); }
// From here on the wrappers just pass their arguments to the signal; the caller has to have made
// the change already if slots are to read the new state.
void KTDocumentInterface::EmitAdditionalLayerCreated(uint i, bool fit) { emit AdditionalLayerCreated(i, fit); }
void KTDocumentInterface::EmitAdditionalLayerRemoved(uint i) { emit AdditionalLayerRemoved(i); }
void KTDocumentInterface::EmitAdditionalLayerSizeChanged(uint i, const QSize& s) { emit AdditionalLayerSizeChanged(i, s); }
void KTDocumentInterface::EmitBlendModeChanged(uint i, uint mode) { emit BlendModeChanged(i, mode); }
void KTDocumentInterface::EmitChannelDeleted(uint c) { emit ChannelDeleted(c); }
void KTDocumentInterface::EmitChannelInserted(uint c) { emit ChannelInserted(c); }
void KTDocumentInterface::EmitChannelNameChanged(uint c, const QString& n) { emit ChannelNameChanged(c, n); }
// s and r are passed on by reference, so that a directly connected slot can fill them in before
// this call returns.
void KTDocumentInterface::EmitCheckGroup(const QList<uint>& l, QList<uint>& s, QList<int>& r) { emit CheckedGroup(l, s, r); }
void KTDocumentInterface::EmitClippingMaskCreated(uint i) { emit ClippingMaskCreated(i); }
void KTDocumentInterface::EmitClippingMaskReleased(uint i) { emit ClippingMaskReleased(i); }
void KTDocumentInterface::EmitColorChanged(uint i, const QColor& c) { emit ColorChanged(i, c); }
void KTDocumentInterface::EmitCompositionChanged(const QRect& r) { emit CompositionChanged(r); }
// Reports the text through a signal; no C++ exception is thrown and the caller continues.
void KTDocumentInterface::EmitException(const QString& t) { emit Exception(t); }
void KTDocumentInterface::EmitGroupChanged(uint i, uint g) { emit GroupChanged(i, g); }
void KTDocumentInterface::EmitGroupCollapsed(uint i, bool s) { emit GroupCollapsed(i, s); }
void KTDocumentInterface::EmitGroupFromLayersCreated(const QList<uint>& l, int p, const QColor& c) { emit GroupFromLayersCreated(l, p, c); }
void KTDocumentInterface::EmitLayerBrushChanged(uint i) { emit LayerBrushChanged(i); }
void KTDocumentInterface::EmitLayerCreated(uint i) { emit LayerCreated(i); }
void KTDocumentInterface::EmitLayerDeleted(uint i) { emit LayerDeleted(i); }
void KTDocumentInterface::EmitLayerDuplicated(uint i) { emit LayerDuplicated(i); }
void KTDocumentInterface::EmitLayerFontChanged(uint i) { emit LayerFontChanged(i); }
void KTDocumentInterface::EmitLayerImageSet(uint i) { emit LayerImageSet(i); }
// The qualified name bypasses an override in a derived class, so this does nothing but emit
// LayerMaskChanged.
void KTDocumentInterface::EmitLayerMaskChanged(uint i) { KTDocumentInterface::LayerMaskChangedExternal(i); }
void KTDocumentInterface::EmitLayerMaskCreated(uint i, bool t) { emit LayerMaskCreated(i, t); }
void KTDocumentInterface::EmitLayerMaskDeleted(uint i) { emit LayerMaskDeleted(i); }
void KTDocumentInterface::EmitLayerMaskTypeChanged(uint i, bool t) { emit LayerMaskTypeChanged(i, t); }
void KTDocumentInterface::EmitLayerPositionChanged(uint i, const QPoint& p) { emit LayerPositionChanged(i, p); }
void KTDocumentInterface::EmitLayerTextChanged(uint i) { emit LayerTextChanged(i); }
void KTDocumentInterface::EmitLayersSequenceChanged(const QList<uint>& s) { emit LayersSequenceChanged(s); }
void KTDocumentInterface::EmitLocksChanged(uint i, uint l) { emit LocksChanged(i, l); }
void KTDocumentInterface::EmitMaskEnabled(uint i, bool e) { emit MaskEnabled(i, e); }
void KTDocumentInterface::EmitMaskLinkedChanged(uint i, bool l) { emit MaskLinkedChanged(i, l); }
void KTDocumentInterface::EmitMaskPositionChanged(uint i, const QPoint& p) { emit MaskPositionChanged(i, p); }
void KTDocumentInterface::EmitNameChanged(uint i, const QString& o, const QString& n) { emit LayerNameChanged(i, o, n); }
void KTDocumentInterface::EmitOpacityChanged(uint i, double o) { emit OpacityChanged(i, o); }
void KTDocumentInterface::EmitSizeChanged(const QSize& s) { emit SizeChanged(s); }
void KTDocumentInterface::EmitStyleStateChanged(bool e) { emit StyleStateChanged(e); }
void KTDocumentInterface::EmitStyledCompositionChanged(const QRect& r) { emit StyledCompositionChanged(r); }
void KTDocumentInterface::EmitUngrouped(uint i) { emit Ungrouped(i); }
void KTDocumentInterface::EmitVisibilityChanged(uint i, bool v) { emit VisibilityChanged(i, v); }
