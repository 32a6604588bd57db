/*
 * Lays out text, turns its glyphs into outlines, deforms them and fills them into a tiled image.
 * Setters that affect line breaking raise m_dirty, and the queries call Layout, which rebuilds the
 * lines, carets and text rectangle only when something changed. The text outline is stretched
 * first, then bent inside the stretched text rectangle, and mapped by m_transform last. Selection,
 * caret and underline paths come from the same lines, so they agree with the glyphs. Positions
 * count characters of the original text unless a method deals with the wrapped text.
 */
#include "KTTextHelper.h"

#include "VLParallel.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The side of one tile of a text's fill (the image's tile).
constexpr int kTextTileSize = 128;

constexpr double kPi = 3.14159265358979323846;

double Clamp1(double value)
{
    return std::max(-1.0, std::min(1.0, value));
}

// Qt takes a glyph's outline from the FreeType face that every engine of
// its font file shares on this thread. A glyph drawn at a fraction of a
// pixel (the window's own text: panels, history rows, the font list) leaves
// that fraction set on the face, and loading an outline applies it too: the
// outline came out shifted by a fraction of a font unit and rounded
// otherwise, so the same text drew other edges once the window had
// repainted (an undo gave back edges up to 4 levels apart, some over 20).
// A copy of the font at another size knows no glyph yet; asked for one
// advance it loads a glyph at no fraction, which sets the face back before
// the outlines are taken. Nothing draws on this thread between here and the
// outlines.
void ClearGlyphOffset(const QRawFont& font)
{
    if (!font.isValid())
        return;
    QRawFont fresh = font;
    fresh.setPixelSize(font.pixelSize() + 1.0);
    const quint32 glyph = 0;
    QPointF advance;
    fresh.advancesForGlyphIndexes(&glyph, &advance, 1);
}

} // namespace

// The scale is at least 1, so the step DeformPath derives by dividing by it is never longer than
// one unit.
KTTextHelper::KTTextHelper(float scale) : m_scale(std::max(1.0f, scale)) {}

void KTTextHelper::SetText(const QString& text)
{
    m_text = text;
    m_dirty = true;
}

void KTTextHelper::SetFont(const QFont& font)
{
    m_font = font;
    m_dirty = true;
}

// Colour, style, orientation, bend, distortion and transform are read only after the layout, when
// outlines are built or filled, so their setters leave m_dirty alone.
void KTTextHelper::SetColor(const QColor& color)
{
    m_color = color;
}

void KTTextHelper::SetStyle(int value)
{
    style = value;
}

void KTTextHelper::SetOrientation(bool vertical)
{
    m_vertical = vertical;
}

void KTTextHelper::SetBend(double bend)
{
    m_bend = Clamp1(bend);
}

void KTTextHelper::SetHDistortion(double distortion)
{
    m_hDistortion = Clamp1(distortion);
}

void KTTextHelper::SetVDistortion(double distortion)
{
    m_vDistortion = Clamp1(distortion);
}

void KTTextHelper::SetParagraphParameters(const QList<Paragraph>& paragraphs)
{
    m_paragraphs = paragraphs;
    m_dirty = true;
}

void KTTextHelper::SetTextArea(const QRect& area)
{
    // Layout uses only the width and height of the area. Unless both are above zero the text is
    // not wrapped.
    m_area = area;
    m_dirty = true;
}

void KTTextHelper::SetTransform(const QMatrix4x4& transform)
{
    m_transform = transform;
}

QMatrix4x4 KTTextHelper::GetTransform() const
{
    return m_transform;
}

void KTTextHelper::SetRenderMode(int mode)
{
    m_renderMode = mode;
}

// ---- layout ---------------------------------------------------------------------

void KTTextHelper::Layout() const
{
    // lineSpacing is a plain member that can change without raising m_dirty, so the value used
    // last is compared as well. Const queries may rebuild the lines here, so one object must not
    // be queried from two threads at once.
    if (!m_dirty && m_layoutLineSpacing == lineSpacing)
        return;
    m_dirty = false;
    m_layoutLineSpacing = lineSpacing;
    m_lines.clear();
    textOutsideArea = false;

    const bool wrap = m_area.width() > 0 && m_area.height() > 0;
    // Splitting gives at least one paragraph even for empty text, so there is still a line to
    // place a caret on.
    const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
    // Each QTextLine refers back to its layout, so the layouts live until the glyphs are taken
    // below. Holding them by pointer keeps their addresses while the vector grows.
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    QVector<int> lineParagraph;
    QVector<QTextLine> textLines;
    int offset = 0;
    double top = 0;
    for (int p = 0; p < paragraphs.size(); ++p) {
        // A paragraph beyond the end of the list gets default parameters.
        const Paragraph params = m_paragraphs.value(p);
        top += params.spaceBefore;
        layouts.push_back(std::make_unique<QTextLayout>(paragraphs[p], m_font));
        QTextLayout& layout = *layouts.back();
        QTextOption option;
        option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        // Keeps the shaped text after endLayout, since the second loop still asks for caret
        // positions and glyphs.
        layout.setCacheEnabled(true);
        layout.beginLayout();
        bool first = true;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            const double indent = params.leftIndent + (first ? params.firstLineLeftIndent : 0);
            // Indents wider than the area still leave a width of 1: an area of 100 with indents of
            // 60 and 50 would otherwise give -10.
            const double available = wrap ? std::max(1.0, m_area.width() - indent - params.rightIndent) : 1e7;
            line.setLineWidth(available);
            Line entry;
            entry.start = offset + line.textStart();
            entry.length = line.textLength();
            entry.top = top;
            entry.height = line.height();
            entry.ascent = line.ascent();
            entry.width = line.naturalTextWidth();
            entry.x = indent;
            // The glyph positions read later already contain this top. The x stays 0 because
            // alignment may need the widest line, which is not known yet, so line.x is added
            // separately.
            line.setPosition(QPointF(0, top));
            top += line.height() + lineSpacing;
            m_lines.append(entry);
            lineParagraph.append(p);
            textLines.append(line);
            first = false;
        }
        layout.endLayout();
        top += params.spaceAfter;
        // The extra 1 stands for the line feed the split removed: in "ab\ncd" the second paragraph
        // starts at position 3.
        offset += paragraphs[p].size() + 1;
    }

    // Alignment inside the area, or inside the widest line without one.
    double box = 0;
    if (wrap) {
        box = m_area.width();
    } else {
        for (int i = 0; i < m_lines.size(); ++i)
            box = std::max(box, m_lines[i].x + m_lines[i].width + m_paragraphs.value(lineParagraph[i]).rightIndent);
    }
    m_textRect = QRectF();
    // Each glyph's outline is asked of its font once per layout: a long
    // text repeats few glyphs many times.
    std::vector<std::pair<QRawFont, QHash<quint32, QPainterPath>>> glyphOutlines;
    for (int i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        const Paragraph params = m_paragraphs.value(lineParagraph[i]);
        // Alignment 2 centres between the indents and 3 sets the line against the right one: with
        // a box of 200, no indents and a width of 80, x becomes 60 or 120. Other values keep the
        // left indent.
        if (params.alignment == 2)
            line.x = line.x + (box - params.rightIndent - line.x - line.width) / 2.0;
        else if (params.alignment == 3)
            line.x = box - params.rightIndent - line.width;
        const QTextLine& textLine = textLines[i];
        // One caret more than there are characters, so the end of the line has a place too. The
        // index is the text position minus line.start.
        line.carets.resize(line.length + 1);
        for (int k = 0; k <= line.length; ++k)
            line.carets[k] = line.x + textLine.cursorToX(textLine.textStart() + k);
        for (const QGlyphRun& run : textLine.glyphRuns()) {
            const QRawFont font = run.rawFont();
            const QVector<quint32> glyphs = run.glyphIndexes();
            const QVector<QPointF> positions = run.positions();
            QHash<quint32, QPainterPath>* outlines = nullptr;
            for (auto& known : glyphOutlines)
                outlines = known.first == font ? &known.second : outlines;
            if (!outlines) {
                // This has to happen before the first outline of the font is loaded, since
                // outlines are kept for the rest of the layout.
                ClearGlyphOffset(font);
                glyphOutlines.push_back({font, {}});
                // Taken after the push_back, which may move the earlier entries, and looked up
                // anew for each run.
                outlines = &glyphOutlines.back().second;
            }
            for (int g = 0; g < glyphs.size(); ++g) {
                auto found = outlines->find(glyphs[g]);
                if (found == outlines->end())
                    found = outlines->insert(glyphs[g], font.pathForGlyph(glyphs[g]));
                line.glyphs.addPath(found->translated(positions[g] + QPointF(line.x, 0)));
            }
        }
        line.glyphs.setFillRule(Qt::WindingFill);
        // A blank line counts as 1 wide, so it still adds its height to the rectangle.
        m_textRect |= QRectF(line.x, line.top, std::max(line.width, 1.0), line.height);
        if (wrap && (line.width > m_area.width() + 0.5 || line.top + line.height > m_area.height() + 0.5))
            textOutsideArea = true;
    }
    if (m_text.isEmpty())
        m_textRect = QRectF();
}

// Finds the last line starting at or before the position, so a position on a wrap belongs to the
// line after it, and one on a line feed to the line before it. Positions past the end give the
// last line, negative ones the first.
int KTTextHelper::LineOf(int position) const
{
    Layout();
    int found = 0;
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].start <= position)
            found = i;
    return found;
}

int KTTextHelper::GetLinesCount() const
{
    Layout();
    return m_lines.size();
}

int KTTextHelper::GetLineByPosition(int position, bool wrapped) const
{
    return LineOf(wrapped ? GetPositionWithoutWrap(position, m_wrappedText) : position);
}

QString KTTextHelper::MakeWrappedText(const QString& text)
{
    // The same text keeps the current layout instead of forcing a new one.
    if (text != m_text)
        SetText(text);
    Layout();
    QString wrapped;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            wrapped += QLatin1Char('\n');
        // A line's length leaves out the line feed, so wraps and real breaks are both written as
        // one: "aa bb\ncc" wrapped after the space becomes "aa \nbb\ncc".
        wrapped += m_text.mid(m_lines[i].start, m_lines[i].length);
    }
    m_wrappedText = wrapped;
    return wrapped;
}

QString KTTextHelper::GetWrappedText() const
{
    return m_wrappedText;
}

int KTTextHelper::GetPositionWithWrap(int position) const
{
    Layout();
    int breaks = 0;
    for (int i = 1; i < m_lines.size(); ++i) {
        // After a wrap the next line starts exactly where the previous one ended, whereas a line
        // feed leaves a gap of one. With lines at 0..3, 3..5 and 6..8 only the second follows a
        // wrap, so position 3 becomes 4 and position 6 becomes 7.
        const bool wrapBreak = m_lines[i].start == m_lines[i - 1].start + m_lines[i - 1].length;
        if (wrapBreak && m_lines[i].start <= position)
            ++breaks;
    }
    return position + breaks;
}

int KTTextHelper::GetPositionWithoutWrap(int position, const QString&) const
{
    Layout();
    int breaks = 0;
    for (int i = 1; i < m_lines.size(); ++i) {
        const bool wrapBreak = m_lines[i].start == m_lines[i - 1].start + m_lines[i - 1].length;
        // The start plus the breaks counted so far is where the added line feed stands in the
        // wrapped text. Only positions beyond it lose one, so with a wrap at 3 both 3 and 4 lead
        // back to 3.
        if (wrapBreak && m_lines[i].start + breaks < position)
            ++breaks;
    }
    return std::max(0, position - breaks);
}

int KTTextHelper::GetSelectedCharFromWrappedText(const QString& wrappedText, int position) const
{
    return GetPositionWithoutWrap(position, wrappedText);
}

QSet<int> KTTextHelper::GetSelectedLines() const
{
    const int from = std::min(selectionStart, selectionEnd);
    const int to = std::max(selectionStart, selectionEnd);
    QSet<int> lines;
    const int first = LineOf(from);
    // The end of a selection is exclusive: in "ab\ncd" the range 0 to 3 covers the first line
    // only, although 3 starts the second. An empty selection gives the caret's line.
    const int last = LineOf(to == from ? to : to - 1);
    for (int i = first; i <= last; ++i)
        lines.insert(i);
    return lines;
}

QRectF KTTextHelper::GetTextRect() const
{
    Layout();
    return m_textRect;
}

// ---- outlines ---------------------------------------------------------------------

QPainterPath KTTextHelper::GetCenteringMark(const QPoint& point) const
{
    const QPointF centre = GetTextRect().center() + point;
    QPainterPath mark;
    mark.moveTo(centre - QPointF(5, 0));
    mark.lineTo(centre + QPointF(5, 0));
    mark.moveTo(centre - QPointF(0, 5));
    mark.lineTo(centre + QPointF(0, 5));
    return mark;
}

QPainterPath KTTextHelper::GetSelectionRect(const QPoint& point, int start, int end) const
{
    Layout();
    const int from = std::min(start, end);
    const int to = std::max(start, end);
    QPainterPath selection;
    for (const Line& line : qAsConst(m_lines)) {
        // The range is cut to each line, and a line feed lies in no line, so selecting only that
        // adds no rectangle.
        const int a = std::max(from, line.start);
        const int b = std::min(to, line.start + line.length);
        if (a >= b)
            continue;
        const double left = line.carets[a - line.start];
        const double right = line.carets[b - line.start];
        // In right-to-left text the later caret can lie to the left, hence the minimum and the
        // absolute width.
        selection.addRect(QRectF(std::min(left, right), line.top, std::abs(right - left), line.height));
    }
    return selection.translated(point);
}

QPainterPath KTTextHelper::GetTextArea(const QPoint& point, const QRect& area) const
{
    QPainterPath path;
    path.addRect(QRectF(area).translated(point));
    return path;
}

QPainterPath KTTextHelper::GetUnderLine(const QPoint& point) const
{
    Layout();
    QPainterPath underline;
    // The underline stays at least one unit under the baseline, whatever the font reports.
    const double below = std::max(1.0, double(QFontMetricsF(m_font).underlinePos()));
    for (const Line& line : qAsConst(m_lines)) {
        if (line.length == 0)
            continue;
        const double y = line.top + line.ascent + below;
        underline.moveTo(line.x, y);
        underline.lineTo(line.x + line.width, y);
    }
    return underline.translated(point);
}

QPainterPath KTTextHelper::GetVerticalLine(const QPoint& point, int position, int width) const
{
    Layout();
    QPainterPath caret;
    if (m_lines.isEmpty())
        return caret;
    const Line& line = m_lines[LineOf(position)];
    // A position outside the line, such as one past the end of the text, is drawn at the nearest
    // end of the line.
    const int at = std::max(0, std::min(position - line.start, line.length));
    caret.addRect(QRectF(line.carets.value(at), line.top, std::max(1, width), line.height));
    return caret.translated(point);
}

QPainterPath KTTextHelper::GetCharPath(const QPoint& point) const
{
    Layout();
    QPainterPath positions;
    if (m_text.isEmpty())
        return positions;
    // The end position is included, so "ab" has three caret points to visit: before, between and
    // after the letters.
    for (int p = 0; p <= m_text.size(); ++p) {
        const Line& line = m_lines[LineOf(p)];
        const int at = std::max(0, std::min(p - line.start, line.length));
        // One element each: a move for the first, lines to the others (a
        // path folds consecutive moves into one).
        const QPointF at2 = QPointF(line.carets.value(at), line.top + line.height / 2.0) + point;
        if (p == 0)
            positions.moveTo(at2);
        else
            positions.lineTo(at2);
    }
    return positions;
}

QPainterPath KTTextHelper::CreateSelectionAndDeformationPath(const QPointF& point, int start, int end) const
{
    // Taken at the origin, because the deformation is relative to the text rectangle. Stretching
    // both by the same factors bends the selection just as the text, and the point is added last.
    QPainterPath selection = GetSelectionRect(QPoint(0, 0), start, end);
    selection = QTransform::fromScale(horizontalStretch / 100.0, verticalStretch / 100.0).map(selection);
    const QRectF box = QTransform::fromScale(horizontalStretch / 100.0, verticalStretch / 100.0).mapRect(GetTextRect());
    return DeformPath(selection, box).translated(point);
}

// ---- deformation ---------------------------------------------------------------------

QPointF KTTextHelper::Deform(const QPointF& point, const QRectF& box) const
{
    // A box without width or height would make the divisions below divide by zero.
    if (box.width() <= 0 || box.height() <= 0)
        return point;
    // Along and across: the axis the text runs along and the one it bends in.
    const bool vertical = m_vertical;
    const double along = vertical ? point.y() : point.x();
    double across = vertical ? point.x() : point.y();
    const double alongCentre = vertical ? box.center().y() : box.center().x();
    const double acrossCentre = vertical ? box.center().x() : box.center().y();
    const double alongHalf = (vertical ? box.height() : box.width()) / 2.0;
    const double acrossSize = vertical ? box.width() : box.height();
    // Runs from -1 at the start of the text to 1 at its end, and is held there for outlines that
    // stick out of the box.
    const double u = std::max(-1.0, std::min(1.0, (along - alongCentre) / alongHalf));
    switch (style) {
    case 1: // arc: the middle rises by the bend
        // With y down, subtracting lifts the text: bend 0.5 on a height of 40 raises the middle by
        // 20 and the ends by nothing.
        across -= m_bend * acrossSize * (1.0 - u * u);
        break;
    case 2: // bulge: the middle grows, the ends keep their size
        across = acrossCentre + (across - acrossCentre) * (1.0 + m_bend * (1.0 - u * u));
        break;
    case 3: // wave: one period along the text
        // With bend 0.5 and a height of 40 the text rises by 10 at u = 0.5 and sinks by 10 at u =
        // -0.5.
        across -= m_bend * acrossSize / 2.0 * std::sin(kPi * u);
        break;
    default:
        break;
    }
    QPointF out = vertical ? QPointF(across, along) : QPointF(along, across);
    // Both factors come from the point before bending, so the bend does not alter how strongly a
    // point is distorted. With m_hDistortion at 1 the bottom edge becomes 1.5 times as wide and
    // the top edge half as wide.
    const double v = std::max(-1.0, std::min(1.0, (point.y() - box.center().y()) / (box.height() / 2.0)));
    const double h = std::max(-1.0, std::min(1.0, (point.x() - box.center().x()) / (box.width() / 2.0)));
    out.setX(box.center().x() + (out.x() - box.center().x()) * (1.0 + m_hDistortion * v / 2.0));
    out.setY(box.center().y() + (out.y() - box.center().y()) * (1.0 + m_vDistortion * h / 2.0));
    return out;
}

QPainterPath KTTextHelper::DeformPath(const QPainterPath& path, const QRectF& box) const
{
    // A bend without one of the three styles changes nothing. An unwarped path is returned with
    // its curves intact, while a warped one comes back as closed polygons.
    const bool warped = (style >= 1 && style <= 3 && m_bend != 0.0) || m_hDistortion != 0.0 || m_vDistortion != 0.0;
    if (!warped)
        return path;
    // Straight edges bend too: every edge is followed in small steps.
    const double step = 1.0 / m_scale;
    QPainterPath out;
    out.setFillRule(path.fillRule());
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        QPolygonF bent;
        for (int i = 0; i < polygon.size(); ++i) {
            const QPointF a = polygon[i];
            bent.append(Deform(a, box));
            if (i + 1 < polygon.size()) {
                const QPointF b = polygon[i + 1];
                // An edge 10 long at scale 2 is cut into 20 steps, which adds 19 points, and its
                // end is added as the next corner. The cap bounds the work on very long edges.
                const int steps = std::min(4096, int(std::ceil(QLineF(a, b).length() / step)));
                for (int s = 1; s < steps; ++s)
                    bent.append(Deform(a + (b - a) * (double(s) / steps), box));
            }
        }
        out.addPolygon(bent);
        out.closeSubpath();
    }
    return out;
}

QPointF KTTextHelper::Stretch(const QPointF& point) const
{
    return QPointF(point.x() * horizontalStretch / 100.0, point.y() * verticalStretch / 100.0);
}

QPainterPath KTTextHelper::RawTextPath() const
{
    Layout();
    QPainterPath text;
    // With the winding rule, glyphs that overlap stay filled where they cross instead of cutting
    // holes in each other.
    text.setFillRule(Qt::WindingFill);
    for (const Line& line : qAsConst(m_lines))
        text.addPath(line.glyphs);
    return text;
}

void KTTextHelper::CreatePathByTextWithDeformationWithRect(QPainterPath& path, QRectF& rect, QRectF& second,
                                                           QPointF& offset) const
{
    const QTransform stretch = QTransform::fromScale(horizontalStretch / 100.0, verticalStretch / 100.0);
    const QRectF box = stretch.mapRect(GetTextRect());
    QPainterPath outline = DeformPath(stretch.map(RawTextPath()), box);
    path = m_transform.toTransform().map(outline);
    path.setFillRule(Qt::WindingFill);
    // rect is the stretched layout box before m_transform, while second and offset describe the
    // mapped outline itself, which is not moved to the origin.
    rect = box;
    second = path.boundingRect();
    offset = second.topLeft();
}

VLImage<KTRGBA32i, 128, 128> KTTextHelper::TransformAndCreateImage(const QPainterPath& path, const QRectF&,
                                                                   QPointF& origin) const
{
    // The transform is applied to the path as given, so a path that already carries it is mapped a
    // second time.
    const QPainterPath mapped = m_transform.toTransform().map(path);
    const QRectF bounds = mapped.boundingRect();
    origin = QPointF(0, 0);
    if (mapped.isEmpty() || bounds.isEmpty())
        return VLImage<KTRGBA32i, 128, 128>();
    // Rounding outwards keeps partly covered edge pixels: bounds from 2.3 to 9.1 give corner 2 and
    // width 8. The corner is returned as origin, so the caller can put the image in place.
    const QPoint corner(int(std::floor(bounds.left())), int(std::floor(bounds.top())));
    const QSize size(std::max(1, int(std::ceil(bounds.right())) - corner.x()),
                     std::max(1, int(std::ceil(bounds.bottom())) - corner.y()));
    origin = corner;
    // Filled tile by tile (the image's 128 x 128 tiles), each on a picture
    // of its own and with only the outlines that can touch it: one fill of
    // a long text over the whole picture overflowed the rasterizer's cell
    // pool, which then split the picture into ever smaller bands and went
    // over the whole path once for each. A subpath colours only pixels its
    // control points' box (widened by a pixel) meets, so every tile gets the
    // pixels of the whole fill.
    struct Box
    {
        double left, top, right, bottom;
        double width() const { return right - left; }
    };
    // The indices point into mapped, with end excluded, so they remain valid when the list is
    // sorted.
    struct Subpath
    {
        int first;
        int end;
        Box box;
    };
    std::vector<Subpath> subpaths;
    for (int i = 0; i < mapped.elementCount(); ++i) {
        const QPainterPath::Element e = mapped.elementAt(i);
        if (e.isMoveTo() || subpaths.empty())
            subpaths.push_back({i, i, {e.x, e.y, e.x, e.y}});
        Subpath& last = subpaths.back();
        last.end = i + 1;
        // Control points are included, and a Bezier curve never leaves their hull, so the box
        // surely covers the curve.
        last.box = {std::min(last.box.left, e.x), std::min(last.box.top, e.y), std::max(last.box.right, e.x),
                    std::max(last.box.bottom, e.y)};
    }
    // By left edge, with the widest box, so a tile finds its candidates by
    // a search.
    std::sort(subpaths.begin(), subpaths.end(),
              [](const Subpath& l, const Subpath& r) { return l.box.left < r.box.left; });
    double widest = 0;
    for (const Subpath& sub : subpaths)
        widest = std::max(widest, sub.box.width());
    // Rounded up: a width of 300 takes three columns, the last one 44 pixels wide.
    const int columns = (size.width() + kTextTileSize - 1) / kTextTileSize;
    const int rows = (size.height() + kTextTileSize - 1) / kTextTileSize;
    const QBrush ink = m_color;
    const bool antialias = m_renderMode != 1;
    // Sized before the parallel part, so each tile fills its own entry without a lock.
    std::vector<QImage> pictures(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    VLParallelFor(columns * rows, [&](int tile) {
        const int left = (tile % columns) * kTextTileSize;
        const int top = (tile / columns) * kTextTileSize;
        const QRectF reach(corner.x() + left - 1.0, corner.y() + top - 1.0, kTextTileSize + 2.0, kTextTileSize + 2.0);
        QPainterPath own;
        own.setFillRule(mapped.fillRule());
        // A subpath that reaches the tile cannot start further left than the widest box allows:
        // with the reach at 127 and a widest box of 40, the search begins at 87.
        auto from = std::lower_bound(subpaths.begin(), subpaths.end(), reach.left() - widest,
                                     [](const Subpath& sub, double x) { return sub.box.left < x; });
        for (auto sub = from; sub != subpaths.end() && sub->box.left <= reach.right(); ++sub) {
            if (sub->box.right < reach.left() || sub->box.bottom < reach.top() || sub->box.top > reach.bottom())
                continue;
            for (int i = sub->first; i < sub->end; ++i) {
                const QPainterPath::Element e = mapped.elementAt(i);
                if (e.isMoveTo()) {
                    own.moveTo(e);
                } else if (e.isLineTo()) {
                    own.lineTo(e);
                } else if (e.isCurveTo() && i + 2 < sub->end) {
                    // A cubic curve takes three elements, so the two that follow are used here and
                    // skipped.
                    own.cubicTo(e, mapped.elementAt(i + 1), mapped.elementAt(i + 2));
                    i += 2;
                }
            }
        }
        QImage picture(std::min(kTextTileSize, size.width() - left), std::min(kTextTileSize, size.height() - top),
                       QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        if (!own.isEmpty()) {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing, antialias);
            // Moves the tile's corner to (0, 0) of its picture.
            painter.translate(-corner.x() - left, -corner.y() - top);
            painter.fillPath(own, ink);
        }
        // Painting works on premultiplied colour. The rows are later written as KTRGBA32i without
        // conversion, so they are made straight here.
        pictures[std::size_t(tile)] = picture.convertToFormat(QImage::Format_ARGB32);
    });
    // The image's tiles are written on this thread alone.
    VLImage<KTRGBA32i, 128, 128> image(size.width(), size.height(), true);
    for (int tile = 0; tile < columns * rows; ++tile) {
        const QImage& picture = pictures[std::size_t(tile)];
        const int left = (tile % columns) * kTextTileSize;
        const int top = (tile / columns) * kTextTileSize;
        for (int y = 0; y < picture.height(); ++y)
            image.WriteLine(top + y, left, reinterpret_cast<const KTRGBA32i*>(picture.constScanLine(y)),
                            picture.width() * int(sizeof(KTRGBA32i)));
    }
    return image;
}

QPainterPath KTTextHelper::TransformPathWithRect(const QPainterPath& path, const QRectF& rect, QRectF& mappedRect,
                                                 QPointF& topLeft, bool toOrigin) const
{
    const QTransform transform = m_transform.toTransform();
    // For a rotated rectangle this is the box around it. The shift to the origin uses this box's
    // corner, not that of the outline's own bounds.
    mappedRect = transform.mapRect(rect);
    topLeft = mappedRect.topLeft();
    QPainterPath mapped = transform.map(path);
    return toOrigin ? mapped.translated(-topLeft) : mapped;
}

void KTTextHelper::UnsetTransformOffset(QTransform& transform) const
{
    // Clears only the two translation terms, leaving scale, rotation, shear and perspective.
    transform.setMatrix(transform.m11(), transform.m12(), transform.m13(), transform.m21(), transform.m22(),
                        transform.m23(), 0.0, 0.0, transform.m33());
}
