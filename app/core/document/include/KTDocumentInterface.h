#pragma once

// The abstract document: what every tool, panel, command, reader and writer
// holds. It keeps the document-wide state that does not depend on the pixel
// format (selection mask, staged guides, name, file, identifier, resolution,
// EXIF list, colour profile, save-state counters, lock and close-request
// flags, the paths and colour-sample models) and announces every change with
// its signals. The layers, masks, channels, technical layers, composition and
// caches are reached only through the virtual operations below.
//
// Layers are addressed by their index in one flat table: index 0 is the
// cache layer that stands for the composite, index 1 the top of the stack, a
// higher index lies lower, a group's members follow the group, and a layers
// panel row is the index minus 1. Each layer also carries a unique string.
//
// The virtual operations keep their order: code in other shared libraries
// reaches them through the virtual table. New operations go at the end.
//
// Signals are emitted after the document's locks are released, on the thread
// that called the operation.

#include <KTRGBA32i.h>
#include <VLCMSProfile.h>
#include <VLEXIFElement.h>
#include <VLImage.h>

#include <KTCMYKA.h>
#include <KTHSLA.h>
#include <KTRGBA64f.h>
#include <KTRGBA64i.h>

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QReadWriteLock>
#include <QRect>
#include <QSize>
#include <QString>

#include <atomic>

#include "TextParagraphParams.h"

class FillLayerDataBase;
class QBrush;
class QFont;
class QMatrix4x4;
class QTransform;
class GuideItem;
class KTChannelModel;
class KTColorSampleModel;
class KTColorTransformBase;
class KTDocumentModel;
class KTPathsListModel;
class KTStyleProxy;
class QGraphicsSceneMouseEvent;
class QUndoStack;
class VLAdjustment;

namespace KTBlend {
class GenericRGBABlendFunction;
}

class KTDocumentInterface : public QObject
{
    Q_OBJECT

public:
    // Kinds stored with every layer-table entry (GetLayerType).
    enum LayerKind : int
    {
        RasterLayer = 0, // also the cache layer at index 0
        TextLayer = 1,
        AdjustmentLayer = 2,
        GroupLayer = 3,
        ColorFillLayer = 4
    };

    enum NativeFormat : int
    {
        RGBA32i = 0 // 8 bits a channel; the only format
    };

    // The largest canvas width or height; readers refuse larger images.
    static constexpr uint MAX_DOC_DIMENSION = 30000;

    // The layer flags word.
    enum LayerFlag : uint
    {
        FlagLockTransparentPixels = 0x1,
        FlagLockImagePixels = 0x2,
        FlagLockPosition = 0x4,
        FlagLockAll = 0x8,
        FlagLockBits = 0xF,
        FlagVisible = 0x10,
        FlagHasMask = 0x20,
        FlagMaskLinked = 0x40,
        FlagMaskEnabled = 0x80,
        FlagClippingMask = 0x100,
        FlagInGroup = 0x200
    };

    // The blend mode that makes a group pass-through.
    static constexpr int PassThroughBlendMode = 100;

    ~KTDocumentInterface() override;

    // ---- selection ------------------------------------------------------

    // The mask itself; a caller that changes it calls EndEditSelection.
    VLImageRGBA32& BeginEditSelection();
    const VLImageRGBA32& GetSelectionMask() const;
    // Rescans the mask, stores its bounding rectangle, emits SelectionChanged.
    void EndEditSelection();
    void ClearSelection();
    // Under the selection lock for writing; the mask shares the image's tiles.
    void SetSelectionMask(const VLImageRGBA32& mask, const QPoint& offset);
    void TranslateSelection(const QPoint& delta);
    void MoveToSelection(const QPoint& offset);
    bool HasSelection() const;
    bool HasAboveSelected(uchar threshold);
    // Canvas coordinates.
    QRect GetSelectionBoundingRect() const;
    QRect GetSelectionGeometry() const;
    const QPoint& GetSelectionMaskOffset() const;
    QImage GetTransformedSelection(const QTransform& transform, const QSize& size) const;
    void LockSelectionMaskForRead() const;
    void LockSelectionMaskForWrite();
    void UnlockSelectionMask() const;

    // ---- guides ---------------------------------------------------------

    // Guides staged by a file reader until a view takes them over.
    void CreateGuide(const QColor& color, const QLineF& line, Qt::Orientation orientation);
    const QList<GuideItem*> GetGuides() const;
    bool HasGuides() const;
    void ReleaseGuides();
    // The guide map of the view that shows the document (not owned).
    void SetGuidesRef(QMap<int, GuideItem*>* map);
    const QMap<int, GuideItem*>* GetGuidesRef() const;
    bool HasGuidesRef() const;

    // ---- identity and file ----------------------------------------------

    QString GetDocumentName() const;
    void SetDocumentName(const QString& name);
    QFileInfo GetDocumentFile() const;
    void SetDocumentFile(const QFileInfo& file);
    const QString& GetDocumentIdentifier() const;
    void SetDocumentIdentifier(const QString& identifier);
    int GetDPI() const;
    void SetDPI(int dpi);
    QList<VLEXIFElement> GetExif() const;
    void SetExif(const QList<VLEXIFElement>& exif);
    VLCMSProfile GetICCProfile() const;
    void SetICCProfile(const VLCMSProfile& profile);

    // ---- models ---------------------------------------------------------

    KTDocumentModel* GetModel() const;
    // Set by the layers model when it binds to the document and cleared when
    // it lets go; the document does not own it.
    void SetModel(KTDocumentModel* model);
    KTPathsListModel* GetPathListModel() const;
    KTColorSampleModel* GetColorSamples() const;

    // ---- state counters, lock flag, close request -----------------------

    // The undo history's count: 0 at the saved point, each step +1 as it is
    // done and -1 as it is undone. Whether anything is left to save is
    // IsDocumentChanged, never this count alone.
    void SetDocumentState(int state);
    int GetDocumentState() const;
    // A change the file keeps that the undo history does not record (a
    // layer hidden or locked, a mask linked, a group collapsed, a path or a
    // channel renamed in the panels): it stays unsaved whatever undo and
    // redo do to the count, until the document is saved. Announced as a
    // state change (DocumentStateChanged with the count as it stands), each
    // time, so a backup made before it is made again.
    void MarkDirectChange();
    bool HasDirectChange() const;
    // What Save, the close and quit questions and the backups ask: the count
    // away from the saved point, or a direct change since the last save.
    bool IsDocumentChanged() const;
    // The document as it stands is in its file: the count back at 0 and no
    // direct change left; announced when either was set.
    void SetDocumentSaved();
    void SetBackupDocumentState(int state);
    int GetBackupDocumentState() const;
    bool Lock();
    bool Unlock();
    bool GetLockState() const;
    void NotifyAboutWantToClose();
    bool IsWantToClose() const;
    void CancelWantToClose();

    // ---- hooks for changes made outside the document --------------------

    void ChannelChangedExternal(uint channel);
    void AdditionalLayerDataChangedExternal(uint index, QRect rect);
    void AdditionalLayerSizeChangedExternally(uint index, const QSize& size);
    void MarkRectAsChanged(uint index, const QRect& rect);
    void EmitAboutRequesAdditionalLayer(uint layerID);
    void EmitAboutRequesAdditionalMask(uint layerID);

    // ---- the operations, in virtual-table order -------------------------

    virtual bool ReservedQuery1() const = 0;
    virtual bool ReservedQuery2() const = 0;
    virtual bool AddLayerFromHSLAImage(const QString& name, const VLImage<KTHSLA, 128, 64>& image) = 0;
    virtual bool AddLayerFromCMYKAImage(const QString& name, const VLImage<KTCMYKA, 128, 64>& image) = 0;
    virtual bool AddLayerFromRGBA64fImage(const QString& name, const VLImage<KTRGBA64f, 128, 64>& image) = 0;
    virtual bool AddLayerFromRGBA64iImage(const QString& name, const VLImage<KTRGBA64i, 128, 64>& image) = 0;
    virtual bool AddLayerFromImage(const QString& name, const VLImageRGBA32& image) = 0;
    virtual bool InsertLayerWithImage(const QString& name, const VLImageRGBA32& image, const QPoint& offset, uint blendMode, double opacity, uint index) = 0;
    virtual bool InsertLayer(const QString& name, uint index) = 0;
    virtual bool CreateBackgroundLayer(const VLImageRGBA32& image) = 0;
    virtual bool InsertChannel(const QString& name, uint index) = 0;
    virtual bool InsertChannelWithImage(const QString& name, const VLImageRGBA32& image, uint index) = 0;
    virtual bool AddChannel(const QString& name, const VLImageRGBA32& image) = 0;
    virtual bool InsertTextLayer(const QString& name, uint index) = 0;
    virtual bool InsertAdjustmentLayer(const QString& name, uint index, VLAdjustment* adjustment) = 0;
    virtual bool InsertFillLayer(const QString& name, uint index, int fillType, FillLayerDataBase* data) = 0;
    virtual bool DeleteLayer(uint index) = 0;
    virtual bool DeleteChannel(uint channel) = 0;
    virtual bool DuplicateLayer(uint index, const QString& name) = 0;
    virtual bool CreateLayerMask(uint index, const VLImageRGBA32& mask, bool maskType) = 0;
    virtual bool DeleteLayerMask(uint index) = 0;
    virtual bool CreateClippingMasks(const QList<uint>& indexes) = 0;
    virtual QList<uint> ReleaseClippingMasks(const QList<uint>& indexes) = 0;
    virtual void UpdateClippingMasks(const QList<uint>& indexes) = 0;
    virtual QList<uint> GetClippingMaskLayers() const = 0;
    virtual bool CreateGroupFromLayers(const QString& name, int blendMode, const QColor& color, double opacity, const QList<uint>& layers, uint index) = 0;
    virtual void Ungroup(uint groupIndex) = 0;
    virtual void SetLayerColor(uint index, const QColor& color) = 0;
    virtual QColor GetLayerColor(uint index) const = 0;
    virtual bool GetFillColor(uint index, QColor& color) const = 0;
    virtual void SetFillColor(uint index, const QColor& color) = 0;
    virtual void UpdateGradientFill(uint index) = 0;
    virtual bool GetFillType(uint index, int& fillType) const = 0;
    virtual bool GetFillData(uint index, FillLayerDataBase*& data) const = 0;
    virtual uint GetGroupLayerCount(uint groupIndex) const = 0;
    virtual bool IsGroup(uint index) const = 0;
    virtual void SetLayerGroup(uint index, uint groupIndex, bool quiet) = 0;
    virtual uint GetLayerGroup(uint index) const = 0;
    virtual void SetGroupCollapsed(uint groupIndex, bool collapsed) = 0;
    virtual bool IsGroupCollapsed(uint groupIndex) const = 0;
    virtual bool IsInCollapsedGroup(uint index) const = 0;
    virtual bool IsGroupChainVisible(uint index) const = 0;
    virtual QList<uint> GetGroupMembers(uint groupIndex) const = 0;
    virtual void CheckGroup(const QList<uint>& layers, QList<uint>& newSeq, QList<int>& rows) = 0;
    virtual bool IsPassThroughGroup(uint row) const = 0;
    virtual QRect MergeLayersToImage(VLImageRGBA32& out, const QList<uint>& layers, bool scaled) = 0;
    virtual bool RequestAdditionalLayer(uint index, bool fitToCanvas) = 0;
    virtual bool RequestAdditionalMask(uint index, bool fitToCanvas) = 0;
    virtual bool RemoveAdditionalLayer(uint index) = 0;
    virtual bool RemoveAdditionalMask(uint index) = 0;
    virtual bool SetAdditionalLayerComposeMode(uint index, int mode) = 0;
    virtual bool SetAdditionalMaskComposeMode(uint index, int mode) = 0;
    virtual bool SetAdditionalLayerOpacity(uint index, double opacity) = 0;
    virtual bool SetAdditionalMaskOpacity(uint index, double opacity) = 0;
    virtual bool SetAdditionalLayerClipOffset(uint index, const QPoint& offset) = 0;
    virtual bool SetAdditionalLayerClipMode(uint index, int mode) = 0;
    virtual bool SetAdditionalLayerClipEnabled(uint index, int enabled) = 0;
    virtual bool SetAdditionalMaskClipEnabled(uint index, int enabled) = 0;
    virtual bool MoveLayersBefore(uint target, const QList<uint>& layers) = 0;
    virtual bool MoveLayersAfter(uint target, const QList<uint>& layers) = 0;
    virtual bool SetLayersSequence(const QList<uint>& sequence) = 0;
    virtual void SetLayerPosition(uint index, const QPoint& offset) = 0;
    virtual void SetLayerPositions(const QList<QPair<uint, QPoint>>& positions) = 0;
    virtual void SetMaskPosition(uint index, const QPoint& offset) = 0;
    virtual void SetLayerAndMaskPosition(uint index, const QPoint& layerOffset, const QPoint& maskOffset) = 0;
    virtual void SetChannelPosition(uint channel, const QPoint& offset) = 0;
    virtual void SetAdditionalLayerPosition(uint index, const QPoint& position) = 0;
    virtual void SetAdditionalMaskPosition(uint index, const QPoint& position) = 0;
    virtual void TranslateLayer(uint index, const QPoint& delta) = 0;
    virtual void TranslateMask(uint index, const QPoint& delta) = 0;
    virtual void TranslateLayerAndMask(uint index, const QPoint& delta, const QPoint& maskDelta) = 0;
    virtual bool SetDocumentSize(const QSize& size) = 0;
    virtual bool SetLayerOpacity(uint index, double opacity) = 0;
    virtual bool SetLayerBlendMode(uint index, int mode) = 0;
    virtual bool SetLayerLocks(uint index, uint bits) = 0;
    virtual bool SetAdditionalLayerLocks(uint index, int bits) = 0;
    virtual bool SetLayerVisible(uint index, bool visible) = 0;
    virtual bool SetLayerVisibleQuiet(uint index, bool visible) = 0;
    virtual bool SetLayerName(uint index, const QString& name) = 0;
    virtual bool SetChannelName(uint channel, const QString& name) = 0;
    virtual bool SetMaskLinked(uint index, bool linked) = 0;
    virtual bool SetMaskEnabled(uint index, bool enabled) = 0;
    virtual bool SetLayerMask(uint index, const VLImageRGBA32& mask) = 0;
    virtual bool SetMaskType(uint index, bool maskType) = 0;
    virtual bool GetMaskType(uint index, bool& maskType) const = 0;
    virtual NativeFormat GetNativeFormat() const = 0;
    virtual uint GetLayerCount() const = 0;
    virtual uint GetChannelCount() const = 0;
    virtual double GetLayerOpacity(uint index) const = 0;
    virtual bool IsLayerVisible(uint index) const = 0;
    virtual uint GetLayerLocks(uint index) const = 0;
    virtual int GetLayerBlendMode(uint index) const = 0;
    virtual bool HasLayerMask(uint index) const = 0;
    virtual bool IsMaskLinked(uint index) const = 0;
    virtual bool IsMaskEnabled(uint index) const = 0;
    virtual bool IsClippingMask(uint index) const = 0;
    virtual QList<uint> GetClippingMasks(uint index) const = 0;
    virtual QImage GetLayerQImage(uint index, const QRect& region) const = 0;
    virtual QImage GetLayerTransformedImage(uint index, const QTransform& transform, const QSize& size) const = 0;
    virtual QImage GetAdditionalLayerPreview(uint index, const QPointF& offset, double scale, const QSize& size) const = 0;
    virtual QImage GetLayerPreviewColorManaged(uint index, const QPointF& offset, double scale, const QSize& size, const KTColorTransformBase& transform) const = 0;
    virtual QImage GetLayerPreview(uint index, const QPointF& offset, double scale, const QSize& size) const = 0;
    virtual QImage GetLayerThumbnailByUID(const QString& uid, const QSize& size, bool keepAspect) const = 0;
    virtual QImage GetLayerThumbnail(uint index, const QSize& size, bool keepAspect) const = 0;
    virtual QImage GetChannelThumbnail(uint channel, const QSize& size) const = 0;
    virtual VLImageRGBA32 GetLayerScaledImage(uint index, const QSize& size) const = 0;
    virtual QImage GetMaskThumbnailByUID(const QString& uid, const QSize& size) const = 0;
    virtual QImage GetMaskThumbnail(uint index, const QSize& size) const = 0;
    virtual QImage GetTransformedMaskImage(const QTransform& transform, const QSize& size, uint index) const = 0;
    virtual QImage GetScaledMaskPreviewByUID(const QString& uid, double scale, QRect* rect) const = 0;
    virtual QImage GetMaskPreview(uint index, const QPointF& offset, double scale, const QSize& size) const = 0;
    virtual QSize GetDocumentSize() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual QString GetLayerName(uint index) const = 0;
    virtual QString GetChannelName(uint channel) const = 0;
    virtual QRect GetLayerRectByUID(const QString& uid) const = 0;
    virtual QRect GetLayerRect(uint index) const = 0;
    virtual QRect GetMaskRectByUID(const QString& uid) const = 0;
    virtual QRect GetMaskRect(uint index) const = 0;
    virtual QRect GetChannelRect(uint channel) const = 0;
    virtual int GetAdditionalLayerComposeMode(uint index) const = 0;
    virtual QRect GetAdditionalLayerRect(uint index) const = 0;
    virtual QRect GetAdditionalMaskRect(uint index) const = 0;
    virtual const VLImageRGBA32* GetLayerImageForRead(uint index) const = 0;
    virtual VLImageRGBA32* GetLayerImage(uint index) = 0;
    virtual VLImageRGBA32* GetAdjustmentLayerImage(uint index) = 0;
    virtual const VLImageRGBA32* GetAdjustmentLayerCacheImage(uint index) const = 0;
    virtual bool SetLayerImage(uint index, const VLImageRGBA32& image) = 0;
    virtual VLImageRGBA32* GetAdditionalLayerImage(uint index) = 0;
    virtual VLImageRGBA32 CopyAdditionalLayerBackdrop(uint index) const = 0;
    virtual VLImageRGBA32 GetAdditionalLayerBackdrop(uint index) const = 0;
    virtual QRect GetAdditionalLayerBackdropRect(uint index) const = 0;
    virtual VLImageRGBA32 MakeEmptyImage() const = 0;
    virtual VLImageRGBA32 GetAdditionalLayerComposite(uint index, const QRect& rect) const = 0;
    virtual VLImageRGBA32* GetAdditionalMaskImage(uint index) = 0;
    virtual VLImageRGBA32 CopyAdditionalMaskBackdrop(uint index) const = 0;
    virtual VLImageRGBA32 GetAdditionalMaskBackdrop(uint index) const = 0;
    virtual QRect GetAdditionalMaskBackdropRect(uint index) const = 0;
    virtual VLImageRGBA32 GetAdditionalMaskComposite(uint index, const QRect& rect) const = 0;
    virtual VLImageRGBA32 GetMaskedLayerComposite(uint index, const QRect& rect) const = 0;
    virtual VLImageRGBA32* GetAdditionalLayerClipImage(uint index) = 0;
    virtual VLImageRGBA32* GetAdditionalMaskClipImage(uint index) = 0;
    virtual const VLImageRGBA32* GetLayerMaskForRead(uint index) const = 0;
    virtual VLImageRGBA32* GetLayerMask(uint index) = 0;
    virtual const VLImageRGBA32* GetChannelImageForRead(uint channel) const = 0;
    virtual VLImageRGBA32* GetChannelImage(uint channel) = 0;
    virtual bool CopyLayerMask(uint index, VLImageRGBA32& out) const = 0;
    virtual bool GetAdjustmentForRead(uint index, VLAdjustment*& out) const = 0;
    virtual bool GetAdjustment(uint index, VLAdjustment*& out) = 0;
    virtual bool GetAdjustmentID(uint index, QString& out) const = 0;
    virtual void LockLayerForRead(uint index) const = 0;
    virtual void LockLayerForWrite(uint index) = 0;
    virtual void UnlockLayer(uint index) const = 0;
    virtual void SuspendBlending(bool suspend, bool force) = 0;
    virtual void LockChannelForRead(uint channel) const = 0;
    virtual void LockChannelForWrite(uint channel) = 0;
    virtual void UnlockChannel(uint channel) const = 0;
    virtual void LockAdditionalLayerForRead(uint index) const = 0;
    virtual void LockAdditionalMaskForRead(uint index) const = 0;
    virtual void LockAdditionalLayerForWrite(uint index) = 0;
    virtual void LockAdditionalMaskForWrite(uint index) = 0;
    virtual void UnlockAdditionalLayer(uint index) const = 0;
    virtual void UnlockAdditionalMask(uint index) const = 0;
    virtual void CommitAdditionalLayer(uint index, const QRect& rect) = 0;
    virtual void FinishAdditionalLayerCommit() = 0;
    virtual void CommitAdditionalMask(uint index, const QRect& rect) = 0;
    virtual void FinishAdditionalMaskCommit() = 0;
    virtual void CommitAdditionalLayerToSelection(uint index, const QRect& rect) = 0;
    virtual void CommitImageToSelection(uint index, const QRect& rect, const VLImageRGBA32& image) = 0;
    virtual void CommitAdditionalMaskToSelection(uint index, const QRect& rect) = 0;
    virtual void BlendAll() = 0;
    virtual void BlendRect(const QRect& rect) = 0;
    // Composes the whole document on the calling thread; another thread may
    // set the flag to stop it.
    virtual void RebuildComposition(std::atomic<bool>& cancelled) = 0;
    virtual bool GetLayerPixel(uint index, const QPoint& point, KTRGBA32i& out) const = 0;
    // The layer's pixels of rect, row by row, into out (rect.width() x
    // rect.height() words, rows of rect.width()), all read under one lock;
    // the part of rect that lies on the layer's image is written and
    // returned (empty when none does or the index is not a layer's).
    virtual QRect GetLayerPixels(uint index, const QRect& rect, quint32* out) const = 0;
    virtual bool CheckResourceRequest(const QList<QRect>&, const QList<QRect>&) const;
    virtual KTChannelModel* GetChannelModel() const = 0;
    virtual void LayerDataChangedExternal(uint index);
    virtual void LayerMaskChangedExternal(uint index);
    virtual int GetLayerTypeByUID(const QString& uid) const = 0;
    virtual int GetLayerType(uint index) const = 0;
    virtual void SetLayerText(uint index, const QString& value) = 0;
    virtual QString GetLayerText(uint index) const = 0;
    virtual void SetLayerFont(uint index, const QFont& value) = 0;
    virtual QFont GetLayerFont(uint index) const = 0;
    virtual void SetLayerTextBrush(uint index, const QBrush& value) = 0;
    virtual QBrush GetLayerTextBrush(uint index) const = 0;
    virtual void SetLineSpacing(uint index, int value) = 0;
    virtual int GetLineSpacing(uint index) const = 0;
    virtual void SetLetterSpacing(uint index, int value) = 0;
    virtual int GetLetterSpacing(uint index) const = 0;
    virtual void SetHorizontalStretch(uint index, int value) = 0;
    virtual int GetHorizontalStretch(uint index) const = 0;
    virtual void SetVerticalStretch(uint index, int value) = 0;
    virtual int GetVerticalStretch(uint index) const = 0;
    virtual void SetParagraphParams(uint index, const QList<TextParagraphParams>& value) = 0;
    virtual void SetSelectedParagraphParams(uint index, const QList<int>& paragraphs, const TextParagraphParams& params) = 0;
    virtual QList<TextParagraphParams> GetParagraphParams(uint index) const = 0;
    virtual void SetParagraphAlignment(uint index, const QList<int>& paragraphs, int value) = 0;
    virtual void SetLeftIndent(uint index, const QList<int>& paragraphs, int value) = 0;
    virtual void SetRightIndent(uint index, const QList<int>& paragraphs, int value) = 0;
    virtual void SetFirstLineLeftIndent(uint index, const QList<int>& paragraphs, int value) = 0;
    virtual void SetSpaceBeforeParagraph(uint index, const QList<int>& paragraphs, int value) = 0;
    virtual void SetSpaceAfterParagraph(uint index, const QList<int>& paragraphs, int value) = 0;
    virtual void SetTextPosition(uint index, const QPoint& position) = 0;
    virtual void SetDeformationStyle(uint index, int value) = 0;
    virtual void SetDeformationOrientation(uint index, bool value) = 0;
    virtual void SetDeformationBend(uint index, double value) = 0;
    virtual void SetDeformationHDistortion(uint index, double value) = 0;
    virtual void SetDeformationVDistortion(uint index, double value) = 0;
    virtual void SetTextTransformation(uint index, const QMatrix4x4& value) = 0;
    virtual void SetTextRenderMode(uint index, int value) = 0;
    virtual void SetTextArea(uint index, const QRect& value) = 0;
    virtual QPoint GetTextPosition(uint index) const = 0;
    virtual int GetDeformationStyle(uint index) const = 0;
    virtual bool GetDeformationOrientation(uint index) const = 0;
    virtual double GetDeformationBend(uint index) const = 0;
    virtual double GetDeformationHDistortion(uint index) const = 0;
    virtual double GetDeformationVDistortion(uint index) const = 0;
    virtual QMatrix4x4 GetTextTransformation(uint index) const = 0;
    virtual QUndoStack* GetTextLayout(uint index) const = 0;
    virtual int GetTextRenderMode(uint index) const = 0;
    virtual bool ConvertTextLayerToRaster(uint index) = 0;
    virtual QRect GetTextArea(uint index) const = 0;
    virtual QString GetLayerUID(uint index) const = 0;
    virtual int FindLayerByUID(const QString& uid) const = 0;
    virtual QImage GetScaledLayerPreviewByUID(const QString& uid, double scale, QRect* rect) const = 0;
    virtual KTStyleProxy* GetStyleProxy() const = 0;
    virtual bool IsStyleEnabled() const = 0;
    virtual void SetStyleEnabled(bool enabled) = 0;
    virtual void BlockStylization(bool block);
    virtual VLImageRGBA32 GetStyledComposition() const = 0;
    virtual QImage GetStyledCompositionPreviewColorManaged(const QPointF& offset, double scale, const QSize& size, const KTColorTransformBase& transform) const = 0;
    virtual QImage GetStyledCompositionPreview(const QPointF& offset, double scale, const QSize& size) const = 0;
    virtual QImage GetStyledCompositionThumbnail(const QSize& size, bool keepAspect) const = 0;
    virtual VLImageRGBA32 GetFlattenedImage() const = 0;
    virtual void BeginInteractiveEdit() = 0;
    virtual bool IsInteractiveEdit() const = 0;
    virtual void EndInteractiveEdit() = 0;
    virtual bool IsInBlending() const = 0;
    virtual bool IsStylizing() const = 0;
    virtual void StopUpdateThread() = 0;
    virtual void StopBlending() = 0;
    virtual void StyleAttachmentChanged(const QRect& rect) = 0;
    virtual bool SetAdditionalLayerProcessor(uint index, const KTBlend::GenericRGBABlendFunction* processor) = 0;
    virtual void SetDynamicResolutionScalingEnabled(bool enabled) = 0;
    virtual void SetDynamicResolutionScalingFactor(float factor) = 0;
    virtual void SetDynamicResolutionScalingActive(bool active) = 0;
    virtual bool IsDynamicResolutionScalingActive() const = 0;
    virtual bool IsDynamicResolutionScalingEnabled() const = 0;
    virtual float GetDynamicResolutionScalingFactor() const = 0;
    virtual void SetDynamicResolutionScalingValue(int percent) = 0;
    virtual int GetDynamicResolutionScalingValue() const = 0;
    virtual void SetDynamicResolutionScalingHold(bool hold) = 0;
    virtual bool GetDynamicResolutionScalingHold() const = 0;
    virtual void RebuildScaledCaches() = 0;
    virtual VLImageRGBA32* GetLayerScaledCache(uint index) = 0;
    virtual void SetDynamicResolutionScalingMark(bool mark) = 0;
    // Counts the edits of the layer table (inserting, moving, grouping,
    // converting and deleting layers), of the channel list and of the canvas
    // size. A reader on another thread that walks the layers by index (a
    // backup being saved) compares it before and after: equal counts mean it
    // saw one arrangement of the layers throughout.
    virtual quint64 GetStructureGeneration() const = 0;

signals:
    void Locked();
    void Unlocked();
    void AdjustmentChanged(QString layerUID);
    void AdjustmentAboutChanged(QString layerUID);
    void CompositionChanged(QRect rect);
    void StyledCompositionChanged(QRect rect);
    void DataChanged(uint layerIndex, QRect rect);
    void SelectionChanged();
    void SelectionMovedTo(QPoint oldPos, QPoint newPos);
    void AboutSelectionMove();
    void OpacityChanged(uint layerIndex, double val);
    void VisibilityChanged(uint layerIndex, bool val);
    void BlendModeChanged(uint layerIndex, uint blendMode);
    void LocksChanged(uint layerIndex, uint lockFlags);
    void LayerNameChanged(uint layerIndex, QString oldName, QString newName);
    void LayerPositionChanged(uint layerIndex, QPoint newPos);
    void MaskPositionChanged(uint layerIndex, QPoint newPos);
    void MaskLinkedChanged(uint layerIndex, bool linked);
    void MaskEnabled(uint layerIndex, bool enabled);
    void LayersSequenceChanged(QList<uint> srcIDs);
    void LayerCreated(uint layerIndex);
    void LayerDeleted(uint layerIndex);
    void LayerAboutDelete(uint layerIndex);
    void LayerImageSet(uint layerIndex);
    void LayerDuplicated(uint layerIndex);
    void LayerMaskChanged(uint layerIndex);
    void LayerMaskCreated(uint layerIndex, bool maskType);
    void LayerMaskDeleted(uint layerIndex);
    void LayerMaskTypeChanged(uint layerIndex, bool maskType);
    void ClippingMaskCreated(uint layerIndex);
    void ClippingMaskReleased(uint layerIndex);
    void GroupFromLayersCreated(QList<uint> layerIndexes, int position, QColor color);
    void GroupChanged(uint layerIndex, uint groupIndex);
    void Ungrouped(uint layerIndex);
    void ColorChanged(uint layerIndex, QColor color);
    // Receivers connected directly fill the two out-lists before the emit returns.
    void CheckedGroup(QList<uint> dstLayerIndexes, QList<uint>& newSeq, QList<int>& rows);
    void GroupCollapsed(uint layerIndex, bool state);
    void LayerDataChanged(uint layerIndex);
    void AdditionalLayerCreated(uint layerIndex, bool fitToCanvas);
    void AdditionalLayerSizeChanged(uint layerIndex, QSize newSize);
    void AdditionalLayerDataChanged(uint layerIndex, QRect rect);
    void AdditionalLayerRemoved(uint layerIndex);
    void SizeChanged(QSize);
    void DPIChanged(int);
    void DocumentStateChanged(int);
    void LayerTextChanged(uint layerIndex);
    void LayerFontChanged(uint layerIndex);
    void LayerBrushChanged(uint layerIndex);
    void LayerTextDeformationChanged(uint layerIndex);
    void ChannelInserted(uint channelIndex);
    void ChannelDeleted(uint channelIndex);
    void ChannelChanged(uint channelIndex);
    void ChannelNameChanged(uint channelIndex, QString name);
    void DocumentNameChanged(QString);
    void AboutRequesAdditionalLayer(uint layerID);
    void AboutRequesAdditionalMask(uint layerID);
    void Exception(QString);
    void WantToClose(KTDocumentInterface*);
    void AboutToClose(KTDocumentInterface*);
    void StyleStateChanged(bool);
    void InBlending(bool);
    void Stylizing(bool);
    void StylizingProgressRangeChanged(int, int);
    void StylizingProgressChanged(int);
    void StylizationBlocked(bool);
    void FreeTransformForPathActivate(QGraphicsSceneMouseEvent*);
    void FreeTransformForPoints(bool);
    void BackupFinished();
    void BackupProcessing();
    void BlendingLayersCountChanged(int);
    void EmitClearGuides(QList<int>);
    void EmitInsertGuides(QMap<int, GuideItem>&);
    void EmitMoveGuides(QList<int>, QList<QLineF>);
    void EmitLockGuides();
    void EmitUnlockGuides();
    void UseDocumentSizeForUpdateContent(bool);

protected:
    KTDocumentInterface();
    // Used only by the concrete document's copy (through the factory).
    explicit KTDocumentInterface(const KTDocumentInterface& source);

    // Each emits the signal of the same meaning with the same arguments.
    void EmitAboutToClose(KTDocumentInterface* document);
    void EmitAdditionalLayerCreated(uint layerIndex, bool fitToCanvas);
    void EmitAdditionalLayerRemoved(uint layerIndex);
    void EmitAdditionalLayerSizeChanged(uint layerIndex, const QSize& size);
    void EmitBlendModeChanged(uint layerIndex, uint blendMode);
    void EmitChannelDeleted(uint channelIndex);
    void EmitChannelInserted(uint channelIndex);
    void EmitChannelNameChanged(uint channelIndex, const QString& name);
    void EmitCheckGroup(const QList<uint>& layers, QList<uint>& newSeq, QList<int>& rows);
    void EmitClippingMaskCreated(uint layerIndex);
    void EmitClippingMaskReleased(uint layerIndex);
    void EmitColorChanged(uint layerIndex, const QColor& color);
    void EmitCompositionChanged(const QRect& rect);
    void EmitException(const QString& text);
    void EmitGroupChanged(uint layerIndex, uint groupIndex);
    void EmitGroupCollapsed(uint layerIndex, bool state);
    void EmitGroupFromLayersCreated(const QList<uint>& layers, int position, const QColor& color);
    void EmitLayerBrushChanged(uint layerIndex);
    void EmitLayerCreated(uint layerIndex);
    void EmitLayerDeleted(uint layerIndex);
    void EmitLayerDuplicated(uint layerIndex);
    void EmitLayerFontChanged(uint layerIndex);
    void EmitLayerImageSet(uint layerIndex);
    void EmitLayerMaskChanged(uint layerIndex);
    void EmitLayerMaskCreated(uint layerIndex, bool maskType);
    void EmitLayerMaskDeleted(uint layerIndex);
    void EmitLayerMaskTypeChanged(uint layerIndex, bool maskType);
    void EmitLayerPositionChanged(uint layerIndex, const QPoint& position);
    void EmitLayerTextChanged(uint layerIndex);
    void EmitLayersSequenceChanged(const QList<uint>& sequence);
    void EmitLocksChanged(uint layerIndex, uint locks);
    void EmitMaskEnabled(uint layerIndex, bool enabled);
    void EmitMaskLinkedChanged(uint layerIndex, bool linked);
    void EmitMaskPositionChanged(uint layerIndex, const QPoint& position);
    void EmitNameChanged(uint layerIndex, const QString& oldName, const QString& newName);
    void EmitOpacityChanged(uint layerIndex, double opacity);
    void EmitSizeChanged(const QSize& size);
    void EmitStyleStateChanged(bool enabled);
    void EmitStyledCompositionChanged(const QRect& rect);
    void EmitUngrouped(uint layerIndex);
    void EmitVisibilityChanged(uint layerIndex, bool visible);

private:
    KTDocumentInterface& operator=(const KTDocumentInterface&) = delete;

    static QString MakeIdentifier(const QString& format);

    VLImageRGBA32 m_selectionMask;
    QPoint m_selectionMaskOffset;
    QRect m_selectionBoundingRect;
    KTPathsListModel* m_pathsModel = nullptr;
    KTColorSampleModel* m_colorSamples = nullptr;
    bool m_lock = false;
    // Read by the screens' passes on pool threads.
    std::atomic<bool> m_hasSelection{false};
    int m_documentState = 0;
    bool m_directChange = false;
    int m_backupDocumentState = 0;
    QString m_name;
    QFileInfo m_file;
    mutable QReadWriteLock m_selectionLock;
    int m_dpi = 72;
    KTDocumentModel* m_model = nullptr;
    mutable QReadWriteLock m_profileLock;
    VLCMSProfile m_profile;
    QList<VLEXIFElement> m_exif;
    QString m_identifier;
    QList<GuideItem*> m_guides;
    QMap<int, GuideItem*>* m_guidesRef = nullptr;
    bool m_wantToClose = false;
};
