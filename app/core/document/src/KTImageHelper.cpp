/*
 * Turns text settings into outlines, pixels and layer positions by driving a text engine object.
 * InitHelper loads the engine; CreatePathWithDeformation builds the text outline, takes the
 * engine's offset out of it and keeps that offset in m_offset. The outline getters go through
 * Place, which relies on this offset, while drawImage rebuilds the path, draws it and writes the
 * result to the layer. The engine's current transformation is shared state: the outline methods
 * swap it and put it back, but the drawing methods leave theirs set.
 */
#include "KTImageHelper.h"

#include "KTBlendingSuspension.h"
#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForWrite.h"

#include <KTTextHelper.h>

#include <QVector2D>

#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Copies field by field, keeping the order, since the engine has a paragraph type of its own.
QList<KTTextHelper::Paragraph> ToEngine(const QList<TextParagraphParams>& records)
{
    QList<KTTextHelper::Paragraph> paragraphs;
    for (const TextParagraphParams& record : records) {
        KTTextHelper::Paragraph p;
        p.alignment = record.alignment;
        p.leftIndent = record.leftIndent;
        p.rightIndent = record.rightIndent;
        p.firstLineLeftIndent = record.firstLineLeftIndent;
        p.spaceBefore = record.spaceBefore;
        p.spaceAfter = record.spaceAfter;
        paragraphs.append(p);
    }
    return paragraphs;
}

// The image re-anchored so that its pixel (0, 0) lies at (0, 0) of the
// coordinates it was drawn in: what lies left of or above the origin is cut
// off, a gap before it stays transparent.
VLImage<KTRGBA32i, 128, 128> AnchorAtOrigin(const VLImage<KTRGBA32i, 128, 128>& image, const QPoint& origin)
{
    if (origin == QPoint(0, 0) || image.IsEmpty())
        return image;
    // The far edges in origin coordinates give the new size. A 10 x 4 image at (-3, 5) becomes 7 x
    // 9: its columns 3 to 9 land on columns 0 to 6, and rows 0 to 4 stay transparent.
    const int width = origin.x() + image.Width();
    const int height = origin.y() + image.Height();
    // The image lies wholly left of or above the origin, so nothing of it is left.
    if (width <= 0 || height <= 0)
        return VLImage<KTRGBA32i, 128, 128>();
    VLImage<KTRGBA32i, 128, 128> anchored(width, height, true);
    const int firstX = std::max(0, origin.x());
    QVector<KTRGBA32i> row(width - firstX);
    const int bytes = row.size() * int(sizeof(KTRGBA32i));
    for (int y = std::max(0, origin.y()); y < height; ++y) {
        image.ReadLine(y - origin.y(), firstX - origin.x(), row.data(), bytes);
        anchored.WriteLine(y, firstX, row.constData(), bytes);
    }
    return anchored;
}

} // namespace

// The helper is borrowed: the empty deleter keeps the shared pointer from destroying it, so the
// caller must keep it alive as long as this object uses it.
KTImageHelper::KTImageHelper(KTTextHelper& helper) : m_helper(&helper, [](KTTextHelper*) {}) {}

KTImageHelper::KTImageHelper() : m_helper(std::make_shared<KTTextHelper>(2.0f)) {}

KTImageHelper::~KTImageHelper() = default;

// ---- loading ---------------------------------------------------------------------

void KTImageHelper::InitHelper(const TextHelperData& d)
{
    m_helper->SetText(d.text);
    m_helper->SetFont(d.font);
    m_helper->SetColor(d.brush.color());
    m_helper->SetStyle(d.style);
    m_helper->SetOrientation(d.orientation);
    m_helper->SetBend(d.bend);
    m_helper->SetHDistortion(d.hDistortion);
    m_helper->SetVDistortion(d.vDistortion);
    m_helper->lineSpacing = d.lineSpacing;
    m_helper->horizontalStretch = d.horizontalStretch;
    m_helper->verticalStretch = d.verticalStretch;
    m_helper->SetParagraphParameters(ToEngine(d.paragraphs));
    m_helper->SetTextArea(d.textArea);
    // The transformation in the record is not applied here; the engine starts from identity, and a
    // caller that wants d.transformation sets it afterwards.
    m_helper->SetTransform(QMatrix4x4());
}

void KTImageHelper::InitHelper(KTDocumentInterface* document, unsigned layer)
{
    if (!document)
        return;
    TextHelperData d;
    d.style = document->GetDeformationStyle(layer);
    d.orientation = document->GetDeformationOrientation(layer);
    d.bend = document->GetDeformationBend(layer);
    d.hDistortion = document->GetDeformationHDistortion(layer);
    d.vDistortion = document->GetDeformationVDistortion(layer);
    d.text = document->GetLayerText(layer);
    d.font = document->GetLayerFont(layer);
    d.brush = document->GetLayerTextBrush(layer);
    d.transformation = document->GetTextTransformation(layer);
    d.lineSpacing = document->GetLineSpacing(layer);
    d.horizontalStretch = document->GetHorizontalStretch(layer);
    d.verticalStretch = document->GetVerticalStretch(layer);
    d.paragraphs = document->GetParagraphParams(layer);
    d.textArea = document->GetTextArea(layer);
    InitHelper(d);
    // Must follow InitHelper(d), which resets the transformation to identity and would wipe out
    // one set earlier.
    m_helper->SetTransform(d.transformation);
}

// ---- forwarders --------------------------------------------------------------------

int KTImageHelper::GetLineByPosition(int position, bool wrapped) const { return m_helper->GetLineByPosition(position, wrapped); }
int KTImageHelper::GetLinesCount() const { return m_helper->GetLinesCount(); }
int KTImageHelper::GetPositionWithWrap(int position) const { return m_helper->GetPositionWithWrap(position); }
int KTImageHelper::GetPositionWithoutWrap(int position, const QString& wrappedText) const
{
    return m_helper->GetPositionWithoutWrap(position, wrappedText);
}
int KTImageHelper::GetSelectedCharFromWrappedText(const QString& wrappedText, int position) const
{
    return m_helper->GetSelectedCharFromWrappedText(wrappedText, position);
}
QSet<int> KTImageHelper::GetSelectedLines() const { return m_helper->GetSelectedLines(); }
QRectF KTImageHelper::GetTextRect() const { return m_helper->GetTextRect(); }
QMatrix4x4 KTImageHelper::GetTransform() const { return m_helper->GetTransform(); }
QString KTImageHelper::GetWrappedText() const { return m_helper->GetWrappedText(); }
QString KTImageHelper::MakeWrappedText(const QString& text) { return m_helper->MakeWrappedText(text); }
void KTImageHelper::SetRenderMode(int mode) { m_helper->SetRenderMode(mode); }
void KTImageHelper::SetTextArea(const QRect& area) { m_helper->SetTextArea(area); }
void KTImageHelper::SetTransform(const QMatrix4x4& transform) { m_helper->SetTransform(transform); }
void KTImageHelper::UnsetTransformOffset(QTransform& transform) const { m_helper->UnsetTransformOffset(transform); }
int KTImageHelper::GetStyle() const { return m_helper->style; }
bool KTImageHelper::IsTextOutsideArea() const { return m_helper->textOutsideArea; }
void KTImageHelper::SetStartEndPositions(int start, int end)
{
    m_helper->selectionStart = start;
    m_helper->selectionEnd = end;
}

// ---- own state -------------------------------------------------------------------------

QRect KTImageHelper::GetBaseRect() const
{
    // Reflects the last CreatePathWithDeformation, with the offset already taken out, rounded to
    // whole pixels.
    return m_textPath.boundingRect().toRect();
}

VLImage<KTRGBA32i, 128, 128> KTImageHelper::GetLastImage() const
{
    // Drawn by the last drawImage that was not positionOnly; ImageTextTransformWithoutPosition
    // does not update it.
    return m_lastImage;
}

void KTImageHelper::CreatePathWithDeformation(QRectF& rect, QRectF& second)
{
    // The path is wanted unmapped, so the engine works under identity and gets its transformation
    // back at the end.
    const QMatrix4x4 saved = m_helper->GetTransform();
    m_helper->SetTransform(QMatrix4x4());
    m_helper->CreatePathByTextWithDeformationWithRect(m_textPath, rect, second, m_offset);
    // The path and rect lose the offset that the engine reports in m_offset, while second keeps
    // it. With m_offset (12, 5), a path point (20, 9) becomes (8, 4). Place and drawImage count on
    // m_offset matching this path.
    m_textPath.translate(-m_offset);
    rect.translate(-m_offset);
    m_helper->SetTransform(saved);
}

// ---- outlines --------------------------------------------------------------------------

QPainterPath KTImageHelper::Place(const QPoint& point, QPainterPath path) const
{
    // The method is const but still changes the engine for a moment, so two calls sharing one
    // engine must not overlap.
    const QMatrix4x4 saved = m_helper->GetTransform();
    const QTransform t = saved.toTransform();
    QTransform mapping;
    if (!t.isIdentity()) {
        // With a transformation set, the outline is brought into the coordinates of m_textPath,
        // from which the offset was removed, and then mapped. The point is ignored in this case.
        path.translate(-m_offset);
        mapping = t;
    } else {
        // Without a transformation the outline is only moved to the point: for point (30, 40), an
        // element at (2, 3) goes to (32, 43).
        mapping = QTransform::fromTranslate(point.x(), point.y());
    }
    m_helper->SetTransform(QMatrix4x4(mapping));
    QRectF mapped;
    QPointF corner;
    const QPainterPath placed = m_helper->TransformPathWithRect(path, path.boundingRect(), mapped, corner, false);
    m_helper->SetTransform(saved);
    return placed;
}

QPainterPath KTImageHelper::GetCenteringMark(const QPoint& point) const
{
    // Asked for at (0, 0), as in the getters below, because Place adds the point itself; passing
    // it here as well would move the outline twice.
    return Place(point, m_helper->GetCenteringMark(QPoint(0, 0)));
}

QPainterPath KTImageHelper::GetSelectionRect(const QPoint& point, int start, int end) const
{
    return Place(point, m_helper->GetSelectionRect(QPoint(0, 0), start, end));
}

QPainterPath KTImageHelper::GetTextArea(const QPoint& point, const QRect& area) const
{
    return Place(point, m_helper->GetTextArea(QPoint(0, 0), area));
}

QPainterPath KTImageHelper::GetUnderLine(const QPoint& point) const
{
    return Place(point, m_helper->GetUnderLine(QPoint(0, 0)));
}

QPainterPath KTImageHelper::GetVerticalLine(const QPoint& point, int position, int width) const
{
    return Place(point, m_helper->GetVerticalLine(QPoint(0, 0), position, width));
}

QPainterPath KTImageHelper::GetCharPath(const QPoint& point) const
{
    return Place(point, m_helper->GetCharPath(QPoint(0, 0)));
}

QPainterPath KTImageHelper::CreateSelectionAndDeformationPath(const QPoint& point, int start, int end) const
{
    return Place(point, m_helper->CreateSelectionAndDeformationPath(QPointF(0, 0), start, end));
}

QPainterPath KTImageHelper::Transform(const QPoint& point, const QPainterPath& path) const
{
    return Place(point, path);
}

// The path is changed for the caller too: under a transformation it comes back moved by -m_offset,
// so passing the same object again moves it once more.
QPainterPath KTImageHelper::TransformPath(const QPoint& point, QPainterPath& path) const
{
    if (!m_helper->GetTransform().toTransform().isIdentity())
        path.translate(-m_offset);
    // The caller's path is already moved; Place must not move it again.
    const QPointF saved = m_offset;
    auto* self = const_cast<KTImageHelper*>(this);
    self->m_offset = QPointF();
    const QPainterPath placed = Place(point, path);
    self->m_offset = saved;
    return placed;
}

// Gives the index of the path element nearest to the click, or -1 when the path has no elements.
// With elements at x = 0, 10 and 20 on one line and a click at x = 13, the distances are 13, 3 and
// 7, so the result is 1.
int KTImageHelper::FindSelectedChar(const QPoint& point, const QPoint& click) const
{
    const QPainterPath positions = GetCharPath(point);
    if (positions.elementCount() == 0)
        return -1;
    int nearest = -1;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < positions.elementCount(); ++i) {
        const QPainterPath::Element e = positions.elementAt(i);
        const float distance = QVector2D(float(e.x - click.x()), float(e.y - click.y())).length();
        // The strict comparison keeps the lower index on a tie.
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

// ---- rendering -------------------------------------------------------------------------

void KTImageHelper::ReplaceLayerImage(KTDocumentInterface* document, unsigned layer,
                                      const VLImage<KTRGBA32i, 128, 128>& image, bool noLock) const
{
    // With noLock the caller answers for keeping others away from the layer; a layer without an
    // image is passed over in both branches.
    if (noLock) {
        if (VLImageRGBA32* target = document->GetLayerImage(layer))
            *target = image;
        return;
    }
    KTDocumentLayerLockerForWrite locker(document, layer);
    if (VLImageRGBA32* target = document->GetLayerImage(layer))
        *target = image;
}

void KTImageHelper::drawImage(KTDocumentInterface* document, unsigned layer, const QTransform& t,
                              QTransform& applied, bool noLock, bool positionOnly, bool mappedOffset)
{
    if (!document)
        return;
    QRectF rect, second;
    // Comes first because it refreshes both m_textPath and m_offset, which the base rectangle and
    // the final position below are taken from.
    CreatePathWithDeformation(rect, second);
    const QPoint position = document->GetTextPosition(layer);
    const QTransform own = document->GetTextTransformation(layer).toTransform();
    const QRect base = m_textPath.boundingRect().toRect();
    if (!own.isIdentity()) {
        if (!t.isIdentity()) {
            const QPointF corner = own.mapRect(QRectF(base)).topLeft();
            // The left factor acts first: the layer's own transformation, then a move of the
            // resulting frame's corner to (0, 0), then t. If own doubles the size and base starts
            // at (5, 3), the corner (10, 6) is moved to (0, 0) before t applies. When only one of
            // the two is not identity, that one is used alone.
            applied = own * QTransform::fromTranslate(-corner.x(), -corner.y()) * t;
        } else {
            applied = own;
        }
    } else {
        applied = t;
    }
    QPointF origin;
    if (mappedOffset) {
        // The layer goes to the corner of the transformed frame, the pixels
        // start at the corner of the drawn text. The whole pixels between
        // the two go into the transformation, which the caller records: a
        // drawing from the record places the layer at the text's corner, and
        // draws the same pixels where these are placed.
        m_helper->SetTransform(QMatrix4x4(applied));
        const QRectF drawn = m_helper->GetTransform().toTransform().map(m_textPath).boundingRect();
        // How far the frame's corner travels under the transformation, in whole pixels.
        origin = QPointF((applied.mapRect(QRectF(base)).topLeft() - QPointF(base.topLeft())).toPoint());
        if (!drawn.isEmpty()) {
            // Both terms are whole numbers, so the text keeps its position within a pixel. With
            // the path's corner at (2.25, 3.1) and a scaling by 2, base starts at (2, 3), origin
            // is (2, 3) and the drawn text starts at (4.5, 6.2). The shift is (2, 3) - (4, 6) =
            // (-2, -3), which puts the text at (2.5, 3.2), in the pixel origin names.
            const QPointF shift = origin - QPointF(std::floor(drawn.left()), std::floor(drawn.top()));
            applied *= QTransform::fromTranslate(shift.x(), shift.y());
        }
    }
    // Set again because applied may have gained the shift. It stays on the engine after the
    // return, so later outlines from Place are mapped by it.
    m_helper->SetTransform(QMatrix4x4(applied));
    if (!positionOnly) {
        QPointF corner;
        m_lastImage = m_helper->TransformAndCreateImage(m_textPath, rect, corner);
        // The engine's corner for the drawn image takes over, except when mappedOffset is set and
        // nothing was drawn; then the frame's corner found above stands.
        if (!mappedOffset || !m_lastImage.IsEmpty())
            origin = corner;
    }
    // Untransformed text sits at its text position plus the offset that was taken out of the path:
    // position (100, 50) with m_offset (-3, 4) gives (97, 54).
    const QPointF place = (own.isIdentity() && t.isIdentity()) ? QPointF(position) + m_offset : origin;
    {
        // Lives only for this block, so the suspension has ended before BlendAll is called below.
        const KTBlendingSuspension suspension(document);
        document->SetLayerPosition(layer, place.toPoint());
    }
    // Writes back the value read before the layer was moved, so the text position ends as it
    // began.
    document->SetTextPosition(layer, position);
    if (positionOnly)
        return;
    // The new pixels must be in the layer before BlendAll and the change notice.
    ReplaceLayerImage(document, layer, m_lastImage, noLock);
    document->BlendAll();
    document->LayerDataChangedExternal(layer);
}

void KTImageHelper::ImageTextTransformWithoutPosition(const QTransform& t, KTDocumentInterface* document,
                                                      unsigned layer, const QPoint&, QPointF& offset, bool noLock)
{
    if (!document)
        return;
    m_helper->SetTransform(QMatrix4x4(t));
    QPainterPath path;
    QRectF rect, second;
    // The engine maps the path by t while building it; offset only carries its result out to the
    // caller.
    m_helper->CreatePathByTextWithDeformationWithRect(path, rect, second, offset);
    // The path is already mapped by t: it is drawn as it stands.
    const QMatrix4x4 keep = m_helper->GetTransform();
    // Under t the finished path would be mapped a second time while it is drawn.
    m_helper->SetTransform(QMatrix4x4());
    QPointF origin;
    const VLImage<KTRGBA32i, 128, 128> drawn = m_helper->TransformAndCreateImage(path, rect, origin);
    // The layer's position is not touched here, so the image itself must carry the placement:
    // pixel (0, 0) has to be coordinate (0, 0).
    const VLImage<KTRGBA32i, 128, 128> image = AnchorAtOrigin(drawn, origin.toPoint());
    m_helper->SetTransform(keep);
    ReplaceLayerImage(document, layer, image, noLock);
    document->LayerDataChangedExternal(layer);
}

void KTImageHelper::ImageTextTransformForCommand(const QRectF& rect, const QTransform& t,
                                                 KTDocumentInterface* document, unsigned layer, const QPoint& point,
                                                 QPoint&, bool noLock)
{
    if (!document)
        return;
    const QRectF canvas(QPointF(0, 0), QSizeF(document->GetDocumentSize()));
    // Only the part on the canvas decides the position. On an 800 x 600 canvas, rect (0, 0, 100,
    // 50) moved by (-20, 30) is clipped to (0, 30, 80, 50). With no overlap, clipped is a null
    // rectangle at (0, 0).
    const QRectF clipped = t.mapRect(rect).intersected(canvas);
    // Brings the visible corner to (0, 0). In that example the move becomes (-20, 0), and the
    // anchoring in the call below cuts off the pixels left of zero.
    const QTransform moved = t * QTransform::fromTranslate(-clipped.left(), -clipped.top());
    QPointF origin;
    ImageTextTransformWithoutPosition(moved, document, layer, point, origin, noLock);
    // Puts back what moved subtracted, (0, 30) in the example, so the visible pixels return to
    // their place on the canvas.
    document->SetLayerPosition(layer, clipped.topLeft().toPoint());
}
