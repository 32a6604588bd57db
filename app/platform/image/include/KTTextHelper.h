#pragma once

// The text engine of text layers: lays a text out in paragraphs (font,
// letter spacing from the font, line spacing, paragraph alignment, indents
// and spacing, a text area that wraps the lines), stretches it, deforms it
// (arc, bulge, wave, with two distortions) and draws it into an RGBA image.
// It also answers the questions of the text tool: lines, wrapped positions,
// caret and selection outlines.
//
// Text space: the top-left of the text box is (0, 0); y grows downward. A
// transformation set with SetTransform maps text space onto the canvas when
// paths and images are made.
//
// Values of the deformation: the bend and the two distortions are fractions
// of the text's size from -1 to 1 (values outside are clamped). Styles: 0
// none, 1 arc, 2 bulge, 3 wave; the orientation true bends along the vertical
// axis instead. Render mode 1 draws without antialiasing, every other mode
// with it.
//
// One object per thread; it keeps no shared state.

#include "KTRGBA32i.h"
#include "VLImage.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMatrix4x4>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QTransform>
#include <QVector>

class KTTextHelper
{
public:
    // One paragraph's settings, as the text layers keep them (alignment 1
    // left, 2 centre, 3 right; indents and spacing in pixels).
    struct Paragraph
    {
        int alignment = 1;
        int leftIndent = 0;
        int rightIndent = 0;
        int firstLineLeftIndent = 0;
        int spaceBefore = 0;
        int spaceAfter = 0;
    };

    // scale: the precision of deformed outlines (curves are followed in
    // steps of 1 / scale pixel); values below 1 count as 1.
    explicit KTTextHelper(float scale = 2.0f);

    void SetText(const QString& text);
    void SetFont(const QFont& font);
    void SetColor(const QColor& color);
    void SetStyle(int style);
    void SetOrientation(bool vertical);
    void SetBend(double bend);
    void SetHDistortion(double distortion);
    void SetVDistortion(double distortion);
    void SetParagraphParameters(const QList<Paragraph>& paragraphs);
    // A null or empty area lays each paragraph out on one line.
    void SetTextArea(const QRect& area);
    void SetTransform(const QMatrix4x4& transform);
    QMatrix4x4 GetTransform() const;
    void SetRenderMode(int mode);

    // Set directly by the text layers: extra pixels between lines, and the
    // stretch of the glyphs in percent.
    int lineSpacing = 0;
    int horizontalStretch = 100;
    int verticalStretch = 100;
    // The text tool's selection, positions in the text.
    int selectionStart = 0;
    int selectionEnd = 0;
    // Read by the text tool.
    int style = 0;
    // Set by the layout: some text did not fit the text area.
    mutable bool textOutsideArea = false;

    // ---- lines and positions ------------------------------------------------

    int GetLinesCount() const;
    // The line that holds a position of the text (wrapped: a position of the
    // wrapped text); the last line for positions past the end.
    int GetLineByPosition(int position, bool wrapped) const;
    // The wrapped text: the text with a line break wherever the area wraps.
    QString MakeWrappedText(const QString& text);
    QString GetWrappedText() const;
    int GetPositionWithWrap(int position) const;
    int GetPositionWithoutWrap(int position, const QString& wrappedText) const;
    // The position in the text of the character at a position of a wrapped
    // text (a wrap break maps to the character after it).
    int GetSelectedCharFromWrappedText(const QString& wrappedText, int position) const;
    // The lines the selection touches.
    QSet<int> GetSelectedLines() const;
    // The box of the laid-out text, text space, before stretch and warp.
    QRectF GetTextRect() const;

    // ---- outlines in text space, moved by point --------------------------------

    QPainterPath GetCenteringMark(const QPoint& point) const;
    QPainterPath GetSelectionRect(const QPoint& point, int start, int end) const;
    QPainterPath GetTextArea(const QPoint& point, const QRect& area) const;
    QPainterPath GetUnderLine(const QPoint& point) const;
    // The caret before a position, width pixels wide.
    QPainterPath GetVerticalLine(const QPoint& point, int position, int width) const;
    // One element per caret position (0 to the text's length), each at the
    // middle of its line (a move, then lines); empty for an empty text.
    QPainterPath GetCharPath(const QPoint& point) const;
    QPainterPath CreateSelectionAndDeformationPath(const QPointF& point, int start, int end) const;

    // ---- paths and images -------------------------------------------------------

    // The stretched and deformed outline of the text under the current
    // transformation; rect: the box of the laid-out text, second: the box of
    // the outline, offset: the top-left of the outline.
    void CreatePathByTextWithDeformationWithRect(QPainterPath& path, QRectF& rect, QRectF& second,
                                                 QPointF& offset) const;
    // Fills the path, mapped by the current transformation, in the text's
    // colour into a new tiled image covering it; origin: where the image's
    // (0, 0) lies in the mapped coordinates.
    VLImage<KTRGBA32i, 128, 128> TransformAndCreateImage(const QPainterPath& path, const QRectF& rect,
                                                         QPointF& origin) const;
    // The path through the current transformation; mappedRect: the mapped
    // rectangle, topLeft: its corner. toOrigin moves the result so that the
    // mapped rectangle starts at (0, 0).
    QPainterPath TransformPathWithRect(const QPainterPath& path, const QRectF& rect, QRectF& mappedRect,
                                       QPointF& topLeft, bool toOrigin) const;
    // Drops the translation of a transformation.
    void UnsetTransformOffset(QTransform& transform) const;

private:
    struct Line
    {
        int start = 0;  // position in the text
        int length = 0; // characters, without the paragraph break
        double x = 0;   // left of the line's text
        double top = 0;
        double height = 0;
        double ascent = 0;
        double width = 0;
        QVector<double> carets; // x of each caret position, start to start + length
        QPainterPath glyphs;    // the line's outlines at its place
    };

    void Layout() const;
    QPainterPath RawTextPath() const;
    QPointF Deform(const QPointF& point, const QRectF& box) const;
    QPainterPath DeformPath(const QPainterPath& path, const QRectF& box) const;
    QPointF Stretch(const QPointF& point) const;
    int LineOf(int position) const;

    float m_scale;
    QString m_text;
    QFont m_font;
    QColor m_color = Qt::black;
    bool m_vertical = false;
    double m_bend = 0.0;
    double m_hDistortion = 0.0;
    double m_vDistortion = 0.0;
    QList<Paragraph> m_paragraphs;
    QRect m_area;
    QMatrix4x4 m_transform;
    int m_renderMode = 0;
    QString m_wrappedText;

    mutable bool m_dirty = true;
    mutable QVector<Line> m_lines;
    mutable QRectF m_textRect;
    mutable int m_layoutLineSpacing = 0;
};
