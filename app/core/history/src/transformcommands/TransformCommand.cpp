#include "TransformCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"
#include "TransformCommandData.h"

#include <KTDocumentLayerLockerForRead.h>
#include <VLTransformImage.h>

#include <QMatrix4x4>

#include <limits>
#include <utility>

namespace {

TransformCommandData* TransformData(KestCommandData* data)
{
    if (!data || data->GetDataType() != KestDataType_TransformCommandData)
        return nullptr;
    return static_cast<TransformCommandData*>(data);
}

// A layer (or its mask) as it was before this execution changed it.
struct Before
{
    uint index = 0;
    VLImageRGBA32 image;
    QPoint position;
    QMatrix4x4 textTransformation;
};

class Changes
{
public:
    Changes(KTDocumentInterface* document, bool mask)
        : m_document(document)
        , m_mask(mask)
    {
    }

    // Records the layer before it changes.
    void Record(uint index)
    {
        Before before;
        before.index = index;
        if (m_mask) {
            m_document->CopyLayerMask(index, before.image);
            before.position = m_document->GetMaskRect(index).topLeft();
        } else {
            before.position = m_document->GetLayerRect(index).topLeft();
            before.textTransformation = m_document->GetTextTransformation(index);
            KTDocumentLayerLockerForRead locker(m_document, index);
            if (const VLImageRGBA32* image = m_document->GetLayerImageForRead(index))
                before.image = *image;
        }
        m_changed.append(before);
    }

    // Puts every recorded layer back, the last changed first.
    void PutBack()
    {
        for (int n = m_changed.size() - 1; n >= 0; --n) {
            const Before& before = m_changed[n];
            if (m_mask) {
                m_document->SetLayerMask(before.index, before.image);
                m_document->SetMaskPosition(before.index, before.position);
            } else {
                m_document->SetLayerImage(before.index, before.image);
                m_document->SetLayerPosition(before.index, before.position);
                m_document->SetTextTransformation(before.index, before.textTransformation);
            }
            m_document->LayerDataChangedExternal(before.index);
        }
        m_changed.clear();
    }

private:
    KTDocumentInterface* m_document;
    bool m_mask;
    QList<Before> m_changed;
};

// One execution: data of the command's type with a payload, the wait
// cursor, blending held back and the whole canvas composed anew on every
// way out. A standard exception from `work` is logged, the layers changed
// so far are put back, the state is not stepped and `rolledBack` is set;
// any other is logged, put back and passed on. An execution that finds
// `rolledBack` set only clears it: the failed one left nothing to take back.
template <class Work>
void Execute(KTDocumentInterface* document, bool mask, bool& rolledBack, KestCommandData* data, int step, Work&& work)
{
    TransformCommandData* transform = TransformData(data);
    if (!transform || !document || std::exchange(rolledBack, false))
        return;
    // Data that could not be read back changes nothing.
    if (!transform->HasPayload())
        return;
    KestWaitCursor cursor;
    KestBlendingSuspension suspension(document);
    Changes changes(document, mask);
    try {
        work(*transform, changes);
    } catch (const std::exception& error) {
        KEST_LOG_EXCEPTION(error);
        changes.PutBack();
        rolledBack = true;
        return;
    } catch (...) {
        KEST_LOG_UNKNOWN_EXCEPTION();
        changes.PutBack();
        throw;
    }
    KestStepDocumentState(document, step);
}

} // namespace

TransformCommand::TransformCommand(KTDocumentInterface* document, bool maskFlag)
    : m_document(document)
    , m_maskFlag(maskFlag)
{
}

TransformCommand::~TransformCommand() = default;

void TransformCommand::RedoExecute(KestCommandData* data)
{
    Execute(m_document, m_maskFlag, m_rolledBack, data, +1, [this](TransformCommandData& transform, Changes& changes) {
        const QTransform T = *transform.GetTransform();
        const QTransform O = *transform.GetOldTransform();
        for (uint i : transform.GetIndexList()) {
            VLImageRGBA32 S;
            QPoint recorded;
            if (!transform.GetUndoLayerImage(i, S, recorded))
                continue;
            const int kind = m_document->GetLayerType(i);
            if (m_maskFlag || kind == KTDocumentInterface::RasterLayer) {
                const QRectF R = T.mapRect(QRectF(0, 0, S.Width(), S.Height()));
                const double epsilon = std::numeric_limits<double>::epsilon();
                bool maskType = false;
                if (m_maskFlag)
                    m_document->GetMaskType(i, maskType);
                changes.Record(i);
                VLImageRGBA32 N(int(R.width() + epsilon), int(R.height() + epsilon), S.IsTiled());
                if (maskType)
                    N.Fill(KTRGBA32i(0xFFFFFFFFu));
                BicubicTransformImage(S, T * QTransform::fromTranslate(-R.left(), -R.top()), N, QRect());
                const QPoint P = R.topLeft().toPoint();
                if (m_maskFlag) {
                    m_document->SetLayerMask(i, N);
                    m_document->SetMaskPosition(i, P);
                } else {
                    m_document->SetLayerImage(i, N);
                    m_document->SetLayerPosition(i, P);
                }
                m_document->LayerDataChangedExternal(i);
            } else if (kind == KTDocumentInterface::TextLayer) {
                changes.Record(i);
                const QTransform rendered = KestRenderTextLayer(m_document, i, T);
                m_document->SetTextTransformation(i, QMatrix4x4(O.isIdentity() ? T : rendered));
            }
        }
    });
}

void TransformCommand::UndoExecute(KestCommandData* data)
{
    Execute(m_document, m_maskFlag, m_rolledBack, data, -1, [this](TransformCommandData& transform, Changes& changes) {
        const QMatrix4x4 O(*transform.GetOldTransform());
        for (uint i : transform.GetIndexList()) {
            VLImageRGBA32 S;
            QPoint Q;
            if (!transform.GetUndoLayerImage(i, S, Q))
                continue;
            changes.Record(i);
            if (m_maskFlag) {
                m_document->SetLayerMask(i, S);
                m_document->SetMaskPosition(i, Q);
            } else {
                m_document->SetLayerImage(i, S);
                m_document->SetLayerPosition(i, Q);
                // Ignored by layers other than text layers.
                m_document->SetTextTransformation(i, O);
            }
            m_document->LayerDataChangedExternal(i);
        }
    });
}
