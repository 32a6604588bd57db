// Adding layers and user channels.

#include "KTDocumentRGBA32i.h"

#include "KTAdjustmentBridge.h"
#include "KTDocumentGuard.h"
#include "KTFillRenderer.h"
#include "GradientFillLayerData.h"
#include "SolidColorFillLayerData.h"

#include <VLConvertImage.h>

#include <QReadLocker>
#include <QWriteLocker>

uint KTDocumentRGBA32i::InsertEntry(const KTLayerEntry& entry, uint index)
{
    // An index past the end is cut to the end: with 5 entries, 9 becomes 5 and the entry is
    // appended. The caller must hold the layer edit, since the table is changed here without
    // locking, and should announce the returned index.
    const int at = std::min(int(index), int(m_container.layers.size()));
    m_container.layers.insert(at, entry);
    return uint(at);
}

// Creation announces the index where the entry landed, which for an index
// past the end is the last one, not the one asked for.
bool KTDocumentRGBA32i::FinishLayerCreation(uint landedAt, bool blend)
{
    // Callers that edit the table themselves close the edit before coming here, so a slot can lock
    // the table. The result is true in every case, which lets them return it directly.
    EmitLayerCreated(landedAt);
    if (blend)
        RequestBlend();
    return true;
}

// The four converting methods bring their image to RGBA32 first, while AddLayerFromImage passes
// its own as it is. The container picks the place and reports it through landedAt.
bool KTDocumentRGBA32i::AddConvertedLayer(const QString& name, const VLImageRGBA32& image)
{
    uint landedAt = 0;
    m_container.AppendRasterLayer(name, image, &landedAt);
    return FinishLayerCreation(landedAt, true);
}

bool KTDocumentRGBA32i::AddLayerFromHSLAImage(const QString& name, const VLImage<KTHSLA, 128, 64>& image)
{
    KT_DOC_TRY
    VLImageRGBA32 converted;
    // Converting comes before the table is touched, so an exception here leaves the layers as they
    // were.
    ConvertImage(image, converted);
    return AddConvertedLayer(name, converted);
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::AddLayerFromCMYKAImage(const QString& name, const VLImage<KTCMYKA, 128, 64>& image)
{
    KT_DOC_TRY
    VLImageRGBA32 converted;
    ConvertImage(image, converted);
    return AddConvertedLayer(name, converted);
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::AddLayerFromRGBA64fImage(const QString& name, const VLImage<KTRGBA64f, 128, 64>& image)
{
    KT_DOC_TRY
    VLImageRGBA32 converted;
    ConvertImage(image, converted);
    return AddConvertedLayer(name, converted);
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::AddLayerFromRGBA64iImage(const QString& name, const VLImage<KTRGBA64i, 128, 64>& image)
{
    KT_DOC_TRY
    VLImageRGBA32 converted;
    ConvertImage(image, converted);
    return AddConvertedLayer(name, converted);
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::AddLayerFromImage(const QString& name, const VLImageRGBA32& image)
{
    KT_DOC_TRY
    return AddConvertedLayer(name, image);
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::InsertLayerWithImage(const QString& name, const VLImageRGBA32& image, const QPoint& offset,
                                             uint blendMode, double opacity, uint index)
{
    KT_DOC_TRY
    // Index 0 is the cache layer's place: a user layer there would push the
    // cache layer into the stack.
    if (index == 0)
        return false;
    uint landedAt = 0;
    m_container.InsertRasterLayer(name, image, offset, int(blendMode), opacity, index, &landedAt);
    return FinishLayerCreation(landedAt, true);
    KT_DOC_CATCH(false)
}

// The new layer starts without pixels, so the composite stays as it was and no blend is requested.
// Its scaled cache buffer is still created from the canvas size while the edit is held.
bool KTDocumentRGBA32i::InsertLayer(const QString& name, uint index)
{
    KT_DOC_TRY
    uint landedAt;
    {
        const KTTableEdit edit = m_container.EditLayers();
        auto* layer = new KTRasterLayer;
        layer->name = name;
        layer->uid = m_container.NewLayerID();
        layer->scaledContentCache = m_container.CreateScaledCacheBuffer(m_container.width, m_container.height);
        landedAt = InsertEntry({KTLayerKindRaster, layer}, index);
    }
    return FinishLayerCreation(landedAt, false);
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::InsertTextLayer(const QString& name, uint index)
{
    KT_DOC_TRY
    uint landedAt;
    {
        const KTTableEdit edit = m_container.EditLayers();
        auto* layer = new KTTextLayer;
        layer->name = name;
        layer->uid = m_container.NewLayerID();
        layer->scaledContentCache = m_container.CreateScaledCacheBuffer(m_container.width, m_container.height);
        landedAt = InsertEntry({KTLayerKindText, layer}, index);
    }
    return FinishLayerCreation(landedAt, false);
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::CreateBackgroundLayer(const VLImageRGBA32& image)
{
    KT_DOC_TRY
    uint landedAt = 0;
    // A refused image ends here, before the document's ICC profile and EXIF data are replaced. On
    // success both are set before the layer is announced, so listeners already see them.
    if (!m_container.AppendRasterLayer(QObject::tr("Background layer"), image, &landedAt))
        return false;
    SetICCProfile(image.GetProfile());
    SetExif(image.GetEXIF());
    return FinishLayerCreation(landedAt, true);
    KT_DOC_CATCH(false)
}

// A null adjustment, or one without the MayBeLayer flag, still produces a layer, only with no
// adjustment attached. A refused adjustment is neither stored nor wired.
bool KTDocumentRGBA32i::InsertAdjustmentLayer(const QString& name, uint index, VLAdjustment* adjustment)
{
    KT_DOC_TRY
    uint landedAt;
    QString session;
    QString uid;
    {
        const KTTableEdit edit = m_container.EditLayers();
        auto* layer = new KTAdjustmentLayer;
        if (adjustment && (KTAdjustmentBridge::GetFlags(adjustment) & KTAdjustmentBridge::MayBeLayer)) {
            layer->adjustment = adjustment;
            layer->session = KTAdjustmentBridge::CreateSession(adjustment);
        }
        layer->name = name;
        layer->image = VLImageRGBA32(m_container.width, m_container.height, false);
        if (layer->adjustment) {
            // Static because its address is handed over: it stays valid after this call however
            // long the bridge keeps it.
            static const QPoint origin(0, 0);
            KTAdjustmentBridge::AttachImage(layer->adjustment, layer->session, &layer->imageHandle, nullptr, &origin,
                                            true);
        }
        layer->uid = m_container.NewLayerID();
        // Copied out while the edit is held: past this block the layer belongs to the table, where
        // another thread may change or remove it.
        session = layer->session;
        uid = layer->uid;
        landedAt = InsertEntry({KTLayerKindAdjustment, layer}, index);
        // Clears the parameter for an adjustment that the layer did not take, so that WireTriggers
        // is skipped below.
        if (!layer->adjustment)
            adjustment = nullptr;
    }
    // Wiring waits until the layer is in the table, so that a trigger reporting this uid finds its
    // layer.
    if (adjustment)
        KTAdjustmentBridge::WireTriggers(this, adjustment, session, uid);
    return FinishLayerCreation(landedAt, true);
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::InsertFillLayer(const QString& name, uint index, int fillType, FillLayerDataBase* data)
{
    // The document owns the data from here on, whatever happens below.
    std::shared_ptr<FillLayerDataBase> fillData(data);
    KT_DOC_TRY
    uint landedAt;
    {
        const KTTableEdit edit = m_container.EditLayers();
        const QSize canvas(m_container.width, m_container.height);
        auto* layer = new KTColorFillLayer;
        layer->fillData = fillData;
        layer->fillType = fillType;
        layer->name = name;
        // The picture follows the dynamic type of the data and not fillType, which is only stored.
        // Gradient data is rendered as a gradient and gets a scaled cache, solid data fills the
        // canvas with its colour, and null or another type gives a transparent layer.
        if (auto* gradient = dynamic_cast<GradientFillLayerData*>(data)) {
            layer->image = KTFillRenderer::RenderGradient(canvas, *gradient);
            layer->scaledContentCache = m_container.CreateScaledCacheBuffer(canvas.width(), canvas.height());
        } else {
            auto* solid = dynamic_cast<SolidColorFillLayerData*>(data);
            layer->image = KTFillRenderer::RenderSolid(canvas, solid ? solid->color : QColor(Qt::transparent));
        }
        layer->uid = m_container.NewLayerID();
        landedAt = InsertEntry({KTLayerKindColorFill, layer}, index);
    }
    return FinishLayerCreation(landedAt, true);
    KT_DOC_CATCH(false)
}

// ---- channels -------------------------------------------------------------

bool KTDocumentRGBA32i::InsertChannel(const QString& name, uint index)
{
    // The channel starts with an empty image; the cut of the index and the signal are those of
    // InsertChannelWithImage.
    return InsertChannelWithImage(name, VLImageRGBA32(), index);
}

bool KTDocumentRGBA32i::InsertChannelWithImage(const QString& name, const VLImageRGBA32& image, uint index)
{
    KT_DOC_TRY
    int at;
    {
        // Unlike AddChannel, this can shift the rows behind the new one, so the edit is not
        // limited to the list alone.
        const KTTableEdit edit = m_container.EditChannels();
        auto* channel = new KTChannelEntry;
        channel->name = name;
        channel->image = image;
        // Compared unsigned: a number past the end, however large, appends.
        at = int(std::min(index, uint(m_container.channels.size())));
        // With 3 channels, index 1 moves the old rows 1 and 2 to 2 and 3, while index 7 has become
        // 3 and appends.
        m_container.channels.insert(at, channel);
    }
    // As for layers: the row that exists, not the one asked for.
    EmitChannelInserted(uint(at));
    return true;
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::AddChannel(const QString& name, const VLImageRGBA32& image)
{
    KT_DOC_TRY
    {
        // Appending moves no index: the list alone.
        const KTTableEdit list = m_container.EditChannels(false);
        auto* channel = new KTChannelEntry;
        channel->name = name;
        channel->image = image;
        m_container.channels.append(channel);
    }
    // Appending puts the channel last: with 2 channels before, the count is now 3 and row 2 is
    // announced.
    EmitChannelInserted(GetChannelCount() - 1);
    return true;
    KT_DOC_CATCH(false)
}
