/*
 * Holds the document's whole state in one object and turns edits into a fresh composite. An edit
 * changes entries in the layer container under its locks, then asks the blending thread for a
 * rectangle. That thread calls back through the client interface to have the layers composed and
 * then the style applied, so work passes from the editing thread to the blending thread and back
 * into this object. Opacity changes take a detour through a proxy thread that gathers them, which
 * is why a rebuild first brings pending values home. The composite lives in the container and is
 * shared with the style effects under one lock.
 */
#pragma once

// The one concrete document: RGBA with 8 bits a channel over tiled images.
// It owns its layer container, its blending thread, its channel model and
// its parameter proxy. Documents are made, copied and released only through
// the document factory (CreateInstance, CreateCopy, ReleaseDocument).
//
// Every operation runs inside the exception convention: a standard
// exception is logged as "Unexpected exception" with its text and the
// operation answers its failure value; any other exception is logged and
// thrown on. Signals follow the release of the locks; the blending request
// (made under the blending mutex) comes last.

#include "KTBlendingClient.h"
#include "KTDocumentInterface.h"
#include "KTLayerContainer.h"
#include "KTSharedImage.h"

#include <mutex>

// The class holds these two by pointer only, so users of this header need not know them. A source
// file that calls or deletes them has to include their headers: deleting through an incomplete
// type would not run the right destructor.
class KTBlendingThread;
class KTDocumentParamProxy;

// The interface stands first because moc expects the QObject branch as the first base. The client
// base lies at another address within the object, so a pointer must be converted between the two
// by the compiler's casts, never reinterpreted.
class KTDocumentRGBA32i : public KTDocumentInterface, public KTBlendingClient
{
    Q_OBJECT

public:
    KTDocumentRGBA32i();
    // Takes a pointer because a QObject has no copy constructor, and the mutex and threads could
    // not be copied either: a copy needs its own. Explicit keeps a document pointer from turning
    // silently into a whole new document.
    explicit KTDocumentRGBA32i(const KTDocumentInterface* source);
    // The raw pointer members free nothing when they go out of existence, and both threads call
    // back into this object. They therefore have to be ended in the destructor's body, while the
    // container and the mutex still exist and virtual calls still reach this class.
    ~KTDocumentRGBA32i() override;

    // The factory's entries for native format 0.
    static KTDocumentInterface* CreateInstance();
    // The source comes as the abstract interface, so the caller needs no knowledge of the concrete
    // class. The result is a separate document that goes back through ReleaseDocument, like one
    // from CreateInstance.
    static KTDocumentInterface* CreateCopy(const KTDocumentInterface* source);
    static bool ReleaseDocument(KTDocumentInterface* document);

    // The container, for the library's own composition and helpers.
    KTLayerContainer& GetContainer() { return m_container; }
    // Neither overload takes a lock; the reference is simply to the member. Whoever reads or
    // changes the container through it takes the container's own locks, and must not keep the
    // reference beyond the document's life.
    const KTLayerContainer& GetContainer() const { return m_container; }
    // Null after the thread was stopped.
    KTBlendingThread* GetBlendingThread() const { return m_blendingThread; }

    bool ReservedQuery1() const override;
    bool ReservedQuery2() const override;
    bool AddLayerFromHSLAImage(const QString& name, const VLImage<KTHSLA, 128, 64>& image) override;
    bool AddLayerFromCMYKAImage(const QString& name, const VLImage<KTCMYKA, 128, 64>& image) override;
    bool AddLayerFromRGBA64fImage(const QString& name, const VLImage<KTRGBA64f, 128, 64>& image) override;
    bool AddLayerFromRGBA64iImage(const QString& name, const VLImage<KTRGBA64i, 128, 64>& image) override;
    bool AddLayerFromImage(const QString& name, const VLImageRGBA32& image) override;
    bool InsertLayerWithImage(const QString& name, const VLImageRGBA32& image, const QPoint& offset, uint blendMode, double opacity, uint index) override;
    // The index is a place in the layer table, where entry 0 is the cache layer and entry 1 the
    // top of the stack, so a smaller index lies higher. Layers from the landing place down move
    // one further: inserting at 2 turns the old 2 into 3.
    bool InsertLayer(const QString& name, uint index) override;
    bool CreateBackgroundLayer(const VLImageRGBA32& image) override;
    bool InsertChannel(const QString& name, uint index) override;
    bool InsertChannelWithImage(const QString& name, const VLImageRGBA32& image, uint index) override;
    bool AddChannel(const QString& name, const VLImageRGBA32& image) override;
    bool InsertTextLayer(const QString& name, uint index) override;
    bool InsertAdjustmentLayer(const QString& name, uint index, VLAdjustment* adjustment) override;
    bool InsertFillLayer(const QString& name, uint index, int fillType, FillLayerDataBase* data) override;
    bool DeleteLayer(uint index) override;
    bool DeleteChannel(uint channel) override;
    bool DuplicateLayer(uint index, const QString& name) override;
    bool CreateLayerMask(uint index, const VLImageRGBA32& mask, bool maskType) override;
    bool DeleteLayerMask(uint index) override;
    bool CreateClippingMasks(const QList<uint>& indexes) override;
    QList<uint> ReleaseClippingMasks(const QList<uint>& indexes) override;
    void UpdateClippingMasks(const QList<uint>& indexes) override;
    QList<uint> GetClippingMaskLayers() const override;
    // Composition relies on members following their group in the table. With a group at 2 and
    // members at 3 and 4, the walk from the end meets 4, then 3, then 2, so the group's buffer is
    // complete when the group is laid down.
    bool CreateGroupFromLayers(const QString& name, int blendMode, const QColor& color, double opacity, const QList<uint>& layers, uint index) override;
    void Ungroup(uint groupIndex) override;
    void SetLayerColor(uint index, const QColor& color) override;
    QColor GetLayerColor(uint index) const override;
    bool GetFillColor(uint index, QColor& color) const override;
    void SetFillColor(uint index, const QColor& color) override;
    void UpdateGradientFill(uint index) override;
    bool GetFillType(uint index, int& fillType) const override;
    // The pointer comes back through the reference and the result tells whether there is one, so
    // test the result before using it. The method being const does not make the data const:
    // changes made through the pointer reach whatever it points to.
    bool GetFillData(uint index, FillLayerDataBase*& data) const override;
    uint GetGroupLayerCount(uint groupIndex) const override;
    bool IsGroup(uint index) const override;
    void SetLayerGroup(uint index, uint groupIndex, bool quiet) override;
    uint GetLayerGroup(uint index) const override;
    void SetGroupCollapsed(uint groupIndex, bool collapsed) override;
    bool IsGroupCollapsed(uint groupIndex) const override;
    bool IsInCollapsedGroup(uint index) const override;
    bool IsGroupChainVisible(uint index) const override;
    QList<uint> GetGroupMembers(uint groupIndex) const override;
    void CheckGroup(const QList<uint>& layers, QList<uint>& newSeq, QList<int>& rows) override;
    // Such a group has no buffer to carry its opacity, so composition multiplies it into the
    // layers inside. A layer at 0.5 in a pass-through group at 0.5 is laid down at 0.25; in a
    // normal group it goes into the buffer at 0.5 and the buffer is faded afterwards.
    bool IsPassThroughGroup(uint row) const override;
    // In a merge, groups that stay around the result keep applying their own opacity, so
    // composition leaves it out of the pixels. A layer at 0.8 in a kept group at 0.5 merges at 0.8
    // and still shows at 0.4; counting the group twice would give 0.2.
    QRect MergeLayersToImage(VLImageRGBA32& out, const QList<uint>& layers, bool scaled) override;
    bool RequestAdditionalLayer(uint index, bool fitToCanvas) override;
    bool RequestAdditionalMask(uint index, bool fitToCanvas) override;
    bool RemoveAdditionalLayer(uint index) override;
    bool RemoveAdditionalMask(uint index) override;
    bool SetAdditionalLayerComposeMode(uint index, int mode) override;
    bool SetAdditionalMaskComposeMode(uint index, int mode) override;
    bool SetAdditionalLayerOpacity(uint index, double opacity) override;
    bool SetAdditionalMaskOpacity(uint index, double opacity) override;
    bool SetAdditionalLayerClipOffset(uint index, const QPoint& offset) override;
    bool SetAdditionalLayerClipMode(uint index, int mode) override;
    bool SetAdditionalLayerClipEnabled(uint index, int enabled) override;
    bool SetAdditionalMaskClipEnabled(uint index, int enabled) override;
    bool MoveLayersBefore(uint target, const QList<uint>& layers) override;
    bool MoveLayersAfter(uint target, const QList<uint>& layers) override;
    // After a reorder an index may mean another layer. Opacities still waiting in the proxy are
    // kept by identifier and so follow their layers, but indexes that callers hold have to be
    // looked up again.
    bool SetLayersSequence(const QList<uint>& sequence) override;
    void SetLayerPosition(uint index, const QPoint& offset) override;
    void SetLayerPositions(const QList<QPair<uint, QPoint>>& positions) override;
    void SetMaskPosition(uint index, const QPoint& offset) override;
    void SetLayerAndMaskPosition(uint index, const QPoint& layerOffset, const QPoint& maskOffset) override;
    void SetChannelPosition(uint channel, const QPoint& offset) override;
    void SetAdditionalLayerPosition(uint index, const QPoint& position) override;
    void SetAdditionalMaskPosition(uint index, const QPoint& position) override;
    void TranslateLayer(uint index, const QPoint& delta) override;
    void TranslateMask(uint index, const QPoint& delta) override;
    void TranslateLayerAndMask(uint index, const QPoint& delta, const QPoint& maskDelta) override;
    bool SetDocumentSize(const QSize& size) override;
    // The value goes to the proxy, so on return the layer itself may still have the old one. Only
    // the latest value per layer is applied: 0.3, 0.5 and 0.7 sent before a batch runs leave 0.7,
    // with the first two never composed.
    bool SetLayerOpacity(uint index, double opacity) override;
    bool SetLayerBlendMode(uint index, int mode) override;
    bool SetLayerLocks(uint index, uint bits) override;
    bool SetAdditionalLayerLocks(uint index, int bits) override;
    bool SetLayerVisible(uint index, bool visible) override;
    bool SetLayerVisibleQuiet(uint index, bool visible) override;
    bool SetLayerName(uint index, const QString& name) override;
    bool SetChannelName(uint channel, const QString& name) override;
    bool SetMaskLinked(uint index, bool linked) override;
    bool SetMaskEnabled(uint index, bool enabled) override;
    bool SetLayerMask(uint index, const VLImageRGBA32& mask) override;
    bool SetMaskType(uint index, bool maskType) override;
    bool GetMaskType(uint index, bool& maskType) const override;
    NativeFormat GetNativeFormat() const override;
    uint GetLayerCount() const override;
    uint GetChannelCount() const override;
    // Also takes values still on their way in the proxy into account, so a caller that has just
    // set 0.7 does not read the old opacity back. That lookup does not wait for a running batch,
    // so it may be made with the table lock held.
    double GetLayerOpacity(uint index) const override;
    bool IsLayerVisible(uint index) const override;
    uint GetLayerLocks(uint index) const override;
    int GetLayerBlendMode(uint index) const override;
    bool HasLayerMask(uint index) const override;
    bool IsMaskLinked(uint index) const override;
    bool IsMaskEnabled(uint index) const override;
    bool IsClippingMask(uint index) const override;
    QList<uint> GetClippingMasks(uint index) const override;
    QImage GetLayerQImage(uint index, const QRect& region) const override;
    QImage GetLayerTransformedImage(uint index, const QTransform& transform, const QSize& size) const override;
    QImage GetAdditionalLayerPreview(uint index, const QPointF& offset, double scale, const QSize& size) const override;
    QImage GetLayerPreviewColorManaged(uint index, const QPointF& offset, double scale, const QSize& size, const KTColorTransformBase& transform) const override;
    QImage GetLayerPreview(uint index, const QPointF& offset, double scale, const QSize& size) const override;
    // Suits views that draw later than they choose the layer: the identifier still finds the same
    // layer after an insertion, deletion or reorder, where a stored index would show another one.
    QImage GetLayerThumbnailByUID(const QString& uid, const QSize& size, bool keepAspect) const override;
    QImage GetLayerThumbnail(uint index, const QSize& size, bool keepAspect) const override;
    QImage GetChannelThumbnail(uint channel, const QSize& size) const override;
    VLImageRGBA32 GetLayerScaledImage(uint index, const QSize& size) const override;
    QImage GetMaskThumbnailByUID(const QString& uid, const QSize& size) const override;
    QImage GetMaskThumbnail(uint index, const QSize& size) const override;
    QImage GetTransformedMaskImage(const QTransform& transform, const QSize& size, uint index) const override;
    QImage GetScaledMaskPreviewByUID(const QString& uid, double scale, QRect* rect) const override;
    QImage GetMaskPreview(uint index, const QPointF& offset, double scale, const QSize& size) const override;
    QSize GetDocumentSize() const override;
    int GetWidth() const override;
    int GetHeight() const override;
    QString GetLayerName(uint index) const override;
    QString GetChannelName(uint channel) const override;
    QRect GetLayerRectByUID(const QString& uid) const override;
    QRect GetLayerRect(uint index) const override;
    QRect GetMaskRectByUID(const QString& uid) const override;
    QRect GetMaskRect(uint index) const override;
    QRect GetChannelRect(uint channel) const override;
    int GetAdditionalLayerComposeMode(uint index) const override;
    QRect GetAdditionalLayerRect(uint index) const override;
    QRect GetAdditionalMaskRect(uint index) const override;
    const VLImageRGBA32* GetLayerImageForRead(uint index) const override;
    VLImageRGBA32* GetLayerImage(uint index) override;
    VLImageRGBA32* GetAdjustmentLayerImage(uint index) override;
    const VLImageRGBA32* GetAdjustmentLayerCacheImage(uint index) const override;
    bool SetLayerImage(uint index, const VLImageRGBA32& image) override;
    VLImageRGBA32* GetAdditionalLayerImage(uint index) override;
    VLImageRGBA32 CopyAdditionalLayerBackdrop(uint index) const override;
    VLImageRGBA32 GetAdditionalLayerBackdrop(uint index) const override;
    QRect GetAdditionalLayerBackdropRect(uint index) const override;
    VLImageRGBA32 MakeEmptyImage() const override;
    VLImageRGBA32 GetAdditionalLayerComposite(uint index, const QRect& rect) const override;
    VLImageRGBA32* GetAdditionalMaskImage(uint index) override;
    VLImageRGBA32 CopyAdditionalMaskBackdrop(uint index) const override;
    VLImageRGBA32 GetAdditionalMaskBackdrop(uint index) const override;
    QRect GetAdditionalMaskBackdropRect(uint index) const override;
    VLImageRGBA32 GetAdditionalMaskComposite(uint index, const QRect& rect) const override;
    VLImageRGBA32 GetMaskedLayerComposite(uint index, const QRect& rect) const override;
    VLImageRGBA32* GetAdditionalLayerClipImage(uint index) override;
    VLImageRGBA32* GetAdditionalMaskClipImage(uint index) override;
    const VLImageRGBA32* GetLayerMaskForRead(uint index) const override;
    VLImageRGBA32* GetLayerMask(uint index) override;
    const VLImageRGBA32* GetChannelImageForRead(uint channel) const override;
    VLImageRGBA32* GetChannelImage(uint channel) override;
    bool CopyLayerMask(uint index, VLImageRGBA32& out) const override;
    bool GetAdjustmentForRead(uint index, VLAdjustment*& out) const override;
    bool GetAdjustment(uint index, VLAdjustment*& out) override;
    bool GetAdjustmentID(uint index, QString& out) const override;
    // The image and mask getters return bare pointers that carry no lock. Take the lock, fetch the
    // pointer, and stop using it before UnlockLayer. Nothing releases the lock on an early return
    // or an exception, so each way out of the caller needs its unlock.
    void LockLayerForRead(uint index) const override;
    void LockLayerForWrite(uint index) override;
    // One call ends both the read and the write lock. The index must still mean the layer that was
    // locked, so the caller must not let its own table changes shift it in between.
    void UnlockLayer(uint index) const override;
    void SuspendBlending(bool suspend, bool force) override;
    void LockChannelForRead(uint channel) const override;
    void LockChannelForWrite(uint channel) override;
    void UnlockChannel(uint channel) const override;
    void LockAdditionalLayerForRead(uint index) const override;
    void LockAdditionalMaskForRead(uint index) const override;
    void LockAdditionalLayerForWrite(uint index) override;
    void LockAdditionalMaskForWrite(uint index) override;
    void UnlockAdditionalLayer(uint index) const override;
    void UnlockAdditionalMask(uint index) const override;
    void CommitAdditionalLayer(uint index, const QRect& rect) override;
    void FinishAdditionalLayerCommit() override;
    void CommitAdditionalMask(uint index, const QRect& rect) override;
    void FinishAdditionalMaskCommit() override;
    void CommitAdditionalLayerToSelection(uint index, const QRect& rect) override;
    void CommitImageToSelection(uint index, const QRect& rect, const VLImageRGBA32& image) override;
    void CommitAdditionalMaskToSelection(uint index, const QRect& rect) override;
    void BlendAll() override;
    void BlendRect(const QRect& rect) override;
    // The flag comes by reference because another thread may set it while the rebuild runs.
    // Composition polls it before each layer, so a layer already begun is finished before the
    // stop. The flag must outlive the call.
    void RebuildComposition(std::atomic<bool>& cancelled) override;
    bool GetLayerPixel(uint index, const QPoint& point, KTRGBA32i& out) const override;
    // The buffer pointer carries no length, so the caller has to provide room for the rectangle
    // beforehand. One quint32 holds a pixel of four 8-bit channels: a rectangle of 10 by 4 needs
    // 40 of them, or 160 bytes.
    QRect GetLayerPixels(uint index, const QRect& rect, quint32* out) const override;
    KTChannelModel* GetChannelModel() const override;
    void LayerDataChangedExternal(uint index) override;
    void LayerMaskChangedExternal(uint index) override;
    int GetLayerTypeByUID(const QString& uid) const override;
    int GetLayerType(uint index) const override;
    void SetLayerText(uint index, const QString& value) override;
    QString GetLayerText(uint index) const override;
    void SetLayerFont(uint index, const QFont& value) override;
    QFont GetLayerFont(uint index) const override;
    void SetLayerTextBrush(uint index, const QBrush& value) override;
    QBrush GetLayerTextBrush(uint index) const override;
    void SetLineSpacing(uint index, int value) override;
    int GetLineSpacing(uint index) const override;
    void SetLetterSpacing(uint index, int value) override;
    int GetLetterSpacing(uint index) const override;
    void SetHorizontalStretch(uint index, int value) override;
    int GetHorizontalStretch(uint index) const override;
    void SetVerticalStretch(uint index, int value) override;
    int GetVerticalStretch(uint index) const override;
    void SetParagraphParams(uint index, const QList<TextParagraphParams>& value) override;
    void SetSelectedParagraphParams(uint index, const QList<int>& paragraphs, const TextParagraphParams& params) override;
    QList<TextParagraphParams> GetParagraphParams(uint index) const override;
    void SetParagraphAlignment(uint index, const QList<int>& paragraphs, int value) override;
    void SetLeftIndent(uint index, const QList<int>& paragraphs, int value) override;
    void SetRightIndent(uint index, const QList<int>& paragraphs, int value) override;
    void SetFirstLineLeftIndent(uint index, const QList<int>& paragraphs, int value) override;
    void SetSpaceBeforeParagraph(uint index, const QList<int>& paragraphs, int value) override;
    void SetSpaceAfterParagraph(uint index, const QList<int>& paragraphs, int value) override;
    void SetTextPosition(uint index, const QPoint& position) override;
    void SetDeformationStyle(uint index, int value) override;
    void SetDeformationOrientation(uint index, bool value) override;
    void SetDeformationBend(uint index, double value) override;
    void SetDeformationHDistortion(uint index, double value) override;
    void SetDeformationVDistortion(uint index, double value) override;
    void SetTextTransformation(uint index, const QMatrix4x4& value) override;
    void SetTextRenderMode(uint index, int value) override;
    void SetTextArea(uint index, const QRect& value) override;
    QPoint GetTextPosition(uint index) const override;
    int GetDeformationStyle(uint index) const override;
    bool GetDeformationOrientation(uint index) const override;
    double GetDeformationBend(uint index) const override;
    double GetDeformationHDistortion(uint index) const override;
    double GetDeformationVDistortion(uint index) const override;
    QMatrix4x4 GetTextTransformation(uint index) const override;
    QUndoStack* GetTextLayout(uint index) const override;
    int GetTextRenderMode(uint index) const override;
    bool ConvertTextLayerToRaster(uint index) override;
    QRect GetTextArea(uint index) const override;
    QString GetLayerUID(uint index) const override;
    // An answer holds only until the table next changes. With A, B and C at 1, 2 and 3, deleting A
    // moves B to 1, and a kept 2 now means C. The result is signed while other methods take uint,
    // so check it first: a negative value would become a huge index.
    int FindLayerByUID(const QString& uid) const override;
    QImage GetScaledLayerPreviewByUID(const QString& uid, double scale, QRect* rect) const override;
    KTStyleProxy* GetStyleProxy() const override;
    bool IsStyleEnabled() const override;
    void SetStyleEnabled(bool enabled) override;
    void BlockStylization(bool block) override;
    VLImageRGBA32 GetStyledComposition() const override;
    QImage GetStyledCompositionPreviewColorManaged(const QPointF& offset, double scale, const QSize& size, const KTColorTransformBase& transform) const override;
    QImage GetStyledCompositionPreview(const QPointF& offset, double scale, const QSize& size) const override;
    QImage GetStyledCompositionThumbnail(const QSize& size, bool keepAspect) const override;
    // Opacities waiting in the proxy are put on their layers first. Otherwise a slider moved from
    // 1.0 to 0.4 just before flattening could still give an image with the layer at 1.0.
    VLImageRGBA32 GetFlattenedImage() const override;
    // Until EndInteractiveEdit, composition does not tell adjustments that their attached image
    // changed, which spares them work on every small step. Each begin needs its end, or they go on
    // without that news.
    void BeginInteractiveEdit() override;
    bool IsInteractiveEdit() const override;
    void EndInteractiveEdit() override;
    bool IsInBlending() const override;
    bool IsStylizing() const override;
    void StopUpdateThread() override;
    void StopBlending() override;
    void StyleAttachmentChanged(const QRect& rect) override;
    bool SetAdditionalLayerProcessor(uint index, const KTBlend::GenericRGBABlendFunction* processor) override;
    void SetDynamicResolutionScalingEnabled(bool enabled) override;
    void SetDynamicResolutionScalingFactor(float factor) override;
    void SetDynamicResolutionScalingActive(bool active) override;
    bool IsDynamicResolutionScalingActive() const override;
    bool IsDynamicResolutionScalingEnabled() const override;
    float GetDynamicResolutionScalingFactor() const override;
    void SetDynamicResolutionScalingValue(int percent) override;
    int GetDynamicResolutionScalingValue() const override;
    void SetDynamicResolutionScalingHold(bool hold) override;
    bool GetDynamicResolutionScalingHold() const override;
    void RebuildScaledCaches() override;
    VLImageRGBA32* GetLayerScaledCache(uint index) override;
    void SetDynamicResolutionScalingMark(bool mark) override;
    quint64 GetStructureGeneration() const override;

    // What the blending thread asks of the document (bodies in
    // KTDocumentRGBA32iComposition.cpp).
    QSize BlendingCanvasSize() const override;
    // The layers are composed in coordinates of the rectangle: for one starting at (100, 50),
    // canvas pixel (130, 70) is computed at (30, 20). The pixels equal those of a full
    // composition, so parts can be renewed without seams.
    QRect ComposeLayersInRect(const QRect& rect) override;
    // Needs the composite that ComposeLayersInRect produced, so it comes after it for the same
    // area.
    QRect StylizeComposite(const QRect& rect) override;
    bool CancelStyleProcessing() override;
    void SnapshotComposition() override;
    void SetStyleEnabledFlag(bool enabled) override;
    QObject* StyleProgressSource() const override;

public slots:
    void OnStyleChanged();
    // Names the layer by identifier because a queued call can arrive after the table has changed,
    // when an index would point elsewhere.
    void OnAdjustmentchanged(QString layerUID);
    void OnInBlendingChanged(bool busy);
    void OnStylizingChanged(bool busy);
    // Carries the text only: an exception cannot travel through a queued signal from one thread to
    // another.
    void BlendException(QString message);
    void BlendByLayerRect(int layerID);

private:
    // Asks the blending thread to recompose the rectangle (null: the whole
    // canvas), under the blending mutex.
    void RequestBlend(const QRect& rect = QRect());
    // EnsureStyleProxy has to come first, since the new thread can ask for styling as soon as it
    // runs.
    void CreateBlendingThread(bool relayProgress);
    // The caller picks how the connection delivers: a direct one runs the slot on the emitting
    // thread, a queued one on the receiver's thread once its event loop gets there.
    void ConnectStyleProxy(Qt::ConnectionType countConnection);
    // The document's style model (bodies in KTDocumentRGBA32iComposition.cpp):
    // made once, before the first blending thread; released at the end.
    void EnsureStyleProxy();
    // Belongs after the blending thread has ended, as that thread reaches the style model through
    // StylizeComposite, and before the composite handle goes, as the effects read through it.
    void ReleaseStyleProxy();
    // The effects of another document's style, with its name and identifier.
    void CopyStyleFrom(const KTDocumentRGBA32i& document);
    // The opacity proxy thread (merges rapid opacity changes).
    void CreateParamProxy();
    // Puts every opacity handed to the proxy so far on its layer, on this
    // thread, before a rebuild or a flattening reads the layers.
    void ApplyPendingOpacities() const;
    // Inserts a new layer entry at index (appends past the end) and answers
    // where it landed. The caller holds the table lock for writing.
    uint InsertEntry(const KTLayerEntry& entry, uint index);
    // The image is already in the document's own pixel format, so callers with other formats
    // convert before they call.
    bool AddConvertedLayer(const QString& name, const VLImageRGBA32& image);
    // Takes the index InsertEntry answered, not the one asked for. With entries 0 to 3, a request
    // for 9 appends at 4, and later steps have to name 4.
    bool FinishLayerCreation(uint landedAt, bool blend);

    // Declared ahead of the composite handle, which stores addresses inside it: members are built
    // in this order and destroyed in reverse, so the handle never outlives its target.
    KTLayerContainer m_container;
    // Null until CreateBlendingThread has run and again after the thread was stopped, so test it
    // before use.
    KTBlendingThread* m_blendingThread = nullptr;
    // The document is its QObject parent, so Qt deletes it at the latest in the base destructor,
    // when the container is already gone.
    KTChannelModel* m_channelModel = nullptr;
    // Its destructor waits for the thread and drops values not yet applied, so values that must
    // last are applied beforehand.
    KTDocumentParamProxy* m_paramProxy = nullptr;
    // The composite as the style model's effects see it, under the lock its
    // passes write it with.
    KTSharedImage<VLImageRGBA32> m_compositeHandle{&m_container.composite.composite,
                                                   &m_container.composite.compositeLock};
    bool m_inBlending = false;
    bool m_stylizing = false;
    // Not recursive: a thread holding it must not call RequestBlend, which locks it. Signals are
    // therefore sent outside it, as a connected slot may edit the document and request blending
    // again.
    std::mutex m_blendingMutex;
};
