/*
 * Stores colour sample points as model rows, with position, radius, display format and a cached
 * colour kept in item roles. Colours are worked out late: edits and document changes raise a
 * recompute flag, and the next GetColor averages pixels of layer 0 and stores the result. Bind
 * ties the model to a document and to one of its two composition signals, styled or plain,
 * according to the style state. The getters come in pairs: one returns false for a row without an
 * item, the other turns that false into std::out_of_range.
 */
#include "KTColorSampleModel.h"

#include "KTColorInfoHelper.h"
#include "KTDocumentInterface.h"

#include <stdexcept>

KTColorSampleModel::KTColorSampleModel(QObject* parent) : QStandardItemModel(parent) {}

KTColorSampleModel::~KTColorSampleModel() = default;

void KTColorSampleModel::InsertPoint(int row, const QPoint& point, const QColor& color)
{
    auto* sample = new QStandardItem;
    sample->setData(point, PointRole);
    sample->setData(color, ColorRole);
    sample->setData(0, RadiusRole);
    // With the flag raised from the start, the colour passed in is a placeholder: the first
    // GetColor with a document bound replaces it. Radius 0 means a single pixel, as the averaged
    // square runs from x - 0 to x + 0.
    sample->setData(true, RecomputeRole);
    sample->setData(int(SampleRGB), FormatRole);
    insertRow(row, sample);
    emit SampleInserted(row);
}

void KTColorSampleModel::RemovePoint(int row)
{
    removeRow(row);
    emit SampleRemoved(row);
}

bool KTColorSampleModel::SetPoint(int row, const QPoint& point)
{
    QStandardItem* sample = item(row);
    if (!sample)
        return false;
    if (sample->data(PointRole).toPoint() != point) {
        sample->setData(point, PointRole);
        sample->setData(true, RecomputeRole);
        emit SamplePosChanged(row);
    }
    return true;
}

bool KTColorSampleModel::SetSampleRadius(int row, int radius)
{
    QStandardItem* sample = item(row);
    if (!sample)
        return false;
    if (sample->data(RadiusRole).toInt() != radius) {
        sample->setData(radius, RadiusRole);
        sample->setData(true, RecomputeRole);
        emit SampleColorChanged(row);
    }
    return true;
}

bool KTColorSampleModel::SetDisplayFormat(int row, SampleFormat format)
{
    QStandardItem* sample = item(row);
    if (!sample)
        return false;
    // The format does not affect the average, so the cached colour stays valid and the recompute
    // flag is left alone.
    sample->setData(int(format), FormatRole);
    return true;
}

QPoint KTColorSampleModel::GetPoint(int row) const
{
    QPoint point;
    if (!GetPoint(row, point))
        throw std::out_of_range("KTColorSampleModel::GetPoint(int index)");
    return point;
}

bool KTColorSampleModel::GetPoint(int row, QPoint& point) const
{
    const QStandardItem* sample = item(row);
    if (!sample)
        return false;
    point = sample->data(PointRole).toPoint();
    return true;
}

int KTColorSampleModel::GetSampleRadius(int row) const
{
    int radius = 0;
    if (!GetSampleRadius(row, radius))
        throw std::out_of_range("KTColorSampleModel::GetSampleRadius(int index)");
    return radius;
}

bool KTColorSampleModel::GetSampleRadius(int row, int& radius) const
{
    const QStandardItem* sample = item(row);
    if (!sample)
        return false;
    radius = sample->data(RadiusRole).toInt();
    return true;
}

KTColorSampleModel::SampleFormat KTColorSampleModel::GetDisplayFormat(int row) const
{
    SampleFormat format = SampleRGB;
    if (!GetDisplayFormat(row, format))
        throw std::out_of_range("KTColorSampleModel::GetDisplayFormat(int index)");
    return format;
}

bool KTColorSampleModel::GetDisplayFormat(int row, SampleFormat& format) const
{
    const QStandardItem* sample = item(row);
    if (!sample)
        return false;
    format = SampleFormat(sample->data(FormatRole).toInt());
    return true;
}

// Not const, because reading may refresh the cached colour in the item. It also throws when no
// document is bound, not just for a missing row.
QColor KTColorSampleModel::GetColor(int row)
{
    QColor color;
    if (!GetColor(row, color))
        throw std::out_of_range("KTColorSampleModel::GetColor(int index)");
    return color;
}

bool KTColorSampleModel::GetColor(int row, QColor& color)
{
    return Recompute(row, color);
}

bool KTColorSampleModel::Recompute(int row, QColor& color)
{
    QStandardItem* sample = item(row);
    if (!sample || !m_document)
        return false;
    if (sample->data(RecomputeRole).toBool()) {
        // The radius reaches to both sides of the point: radius 1 averages a square of 3 by 3
        // pixels, cut to the layer's rectangle.
        const QColor average = KTColorInfoHelper::AverageColor(m_document, 0, sample->data(PointRole).toPoint(),
                                                               sample->data(RadiusRole).toInt());
        sample->setData(average, ColorRole);
        sample->setData(false, RecomputeRole);
    }
    const QVariant stored = sample->data(ColorRole);
    color = stored.canConvert<QColor>() ? stored.value<QColor>() : QColor();
    return true;
}

void KTColorSampleModel::Bind(KTDocumentInterface* document)
{
    if (document == m_document)
        return;
    // The old document must be disconnected before m_document is overwritten, since
    // DisconnectComposition works on that member.
    if (m_document) {
        DisconnectComposition();
        disconnect(m_document, &KTDocumentInterface::StyleStateChanged, this,
                   &KTColorSampleModel::OnStyleStateChanged);
    }
    m_document = document;
    m_styled = false;
    if (!document)
        return;
    m_styled = document->IsStyleEnabled();
    ConnectComposition(m_styled);
    connect(document, &KTDocumentInterface::StyleStateChanged, this, &KTColorSampleModel::OnStyleStateChanged);
}

void KTColorSampleModel::OnCompositionChanged(QRect)
{
    for (int row = 0; row < rowCount(); ++row) {
        QStandardItem* sample = item(row);
        // A row still flagged has not been read since it went stale, so it is not announced again:
        // a burst of changes costs one signal for a row until somebody asks for its colour.
        if (!sample || sample->data(RecomputeRole).toBool())
            continue;
        sample->setData(true, RecomputeRole);
        emit SampleColorChanged(row);
    }
}

void KTColorSampleModel::OnStyleStateChanged(bool styled)
{
    if (styled == m_styled || !m_document)
        return;
    DisconnectComposition();
    ConnectComposition(styled);
    // The styled and plain compositions can differ anywhere, so the cached colours go stale on a
    // switch. The empty rectangle does no harm, as the slot ignores its argument.
    OnCompositionChanged(QRect());
    m_styled = styled;
}

void KTColorSampleModel::ConnectComposition(bool styled)
{
    if (styled)
        connect(m_document, &KTDocumentInterface::StyledCompositionChanged, this,
                &KTColorSampleModel::OnCompositionChanged, Qt::UniqueConnection);
    else
        connect(m_document, &KTDocumentInterface::CompositionChanged, this, &KTColorSampleModel::OnCompositionChanged,
                Qt::UniqueConnection);
}

void KTColorSampleModel::DisconnectComposition()
{
    // Both, whatever the flag says: exactly one composition connection
    // survives every switch.
    disconnect(m_document, &KTDocumentInterface::CompositionChanged, this, &KTColorSampleModel::OnCompositionChanged);
    disconnect(m_document, &KTDocumentInterface::StyledCompositionChanged, this,
               &KTColorSampleModel::OnCompositionChanged);
}
