#pragma once

// The bridge between a text layer's properties in the document and the text
// engine: loads a layer into a KTTextHelper, answers the text tool's outlines
// on the canvas, and renders the layer's image and moves the layer to its
// place. Used in this order: construct, InitHelper(document, layer),
// SetRenderMode(the layer's render mode), then the queries or drawImage.
//
// Placing: untransformed text is placed at its text position; transformed
// text by its transformation alone.

#include "TextParagraphParams.h"

#include <KTRGBA32i.h>
#include <VLImage.h>

#include <QBrush>
#include <QFont>
#include <QList>
#include <QMatrix4x4>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSet>
#include <QString>
#include <QTransform>

#include <memory>

class KTDocumentInterface;
class KTTextHelper;

class KTImageHelper
{
public:
    struct TextHelperData
    {
        int style = 0;
        bool orientation = false;
        double bend = 0.0;
        double hDistortion = 0.0;
        double vDistortion = 0.0;
        QString text;
        QFont font;
        QBrush brush;
        QMatrix4x4 transformation;
        int lineSpacing = 0;
        int horizontalStretch = 100;
        int verticalStretch = 100;
        QList<int> unused;
        QList<TextParagraphParams> paragraphs;
        QRect textArea;
    };

    // Uses the given engine and does not own it.
    explicit KTImageHelper(KTTextHelper& helper);
    // Makes its own engine.
    KTImageHelper();
    // Copies share the engine.
    KTImageHelper(const KTImageHelper& other) = default;
    KTImageHelper& operator=(const KTImageHelper& other) = default;
    ~KTImageHelper();

    void InitHelper(const TextHelperData& data);
    void InitHelper(KTDocumentInterface* document, unsigned layer);

    // ---- forwarders to the engine ----------------------------------------------

    int GetLineByPosition(int position, bool wrapped) const;
    int GetLinesCount() const;
    int GetPositionWithWrap(int position) const;
    int GetPositionWithoutWrap(int position, const QString& wrappedText) const;
    int GetSelectedCharFromWrappedText(const QString& wrappedText, int position) const;
    QSet<int> GetSelectedLines() const;
    QRectF GetTextRect() const;
    QMatrix4x4 GetTransform() const;
    QString GetWrappedText() const;
    QString MakeWrappedText(const QString& text);
    void SetRenderMode(int mode);
    void SetTextArea(const QRect& area);
    void SetTransform(const QMatrix4x4& transform);
    void UnsetTransformOffset(QTransform& transform) const;
    int GetStyle() const;
    bool IsTextOutsideArea() const;
    void SetStartEndPositions(int start, int end);

    // ---- own state ------------------------------------------------------------

    QRect GetBaseRect() const;
    VLImage<KTRGBA32i, 128, 128> GetLastImage() const;
    void CreatePathWithDeformation(QRectF& rect, QRectF& second);

    // ---- outlines on the canvas ----------------------------------------------------

    QPainterPath GetCenteringMark(const QPoint& point) const;
    QPainterPath GetSelectionRect(const QPoint& point, int start, int end) const;
    QPainterPath GetTextArea(const QPoint& point, const QRect& area) const;
    QPainterPath GetUnderLine(const QPoint& point) const;
    QPainterPath GetVerticalLine(const QPoint& point, int position, int width) const;
    QPainterPath GetCharPath(const QPoint& point) const;
    QPainterPath CreateSelectionAndDeformationPath(const QPoint& point, int start, int end) const;
    QPainterPath Transform(const QPoint& point, const QPainterPath& path) const;
    QPainterPath TransformPath(const QPoint& point, QPainterPath& path) const;
    // The caret position nearest to a click; -1 for an empty text.
    int FindSelectedChar(const QPoint& point, const QPoint& click) const;

    // ---- rendering -------------------------------------------------------------

    // Draws the text through t and places the layer; applied answers the
    // transformation to record, from which a later drawing with an identity
    // t gives the same pixels at the same place. mappedOffset places the
    // layer at the corner of the transformed frame.
    void drawImage(KTDocumentInterface* document, unsigned layer, const QTransform& t, QTransform& applied,
                   bool noLock, bool positionOnly, bool mappedOffset);
    void ImageTextTransformWithoutPosition(const QTransform& t, KTDocumentInterface* document, unsigned layer,
                                           const QPoint& unused, QPointF& offset, bool noLock);
    void ImageTextTransformForCommand(const QRectF& rect, const QTransform& t, KTDocumentInterface* document,
                                      unsigned layer, const QPoint& unused, QPoint& unusedOut, bool noLock);

private:
    QPainterPath Place(const QPoint& point, QPainterPath path) const;
    void ReplaceLayerImage(KTDocumentInterface* document, unsigned layer, const VLImage<KTRGBA32i, 128, 128>& image,
                           bool noLock) const;

    // An engine the helper made goes with the last helper sharing it, so a
    // copy that outlives the helper it came from still has its engine; a
    // caller's engine is never deleted.
    std::shared_ptr<KTTextHelper> m_helper;
    QPainterPath m_textPath;
    QPointF m_offset;
    VLImage<KTRGBA32i, 128, 128> m_lastImage;
};
