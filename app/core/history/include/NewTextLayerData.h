#pragma once

// The new-layer record of a text layer: the text with every setting the
// text engine renders it by. Written as text, font, brush, position,
// deformation style, render mode, bend, horizontal and vertical distortion,
// transformation, orientation, line spacing, stretches, text area, the
// paragraphs (a count, then one 24-byte array of six big-endian ints each),
// then the base record. Paragraphs read back have their flag set.

#include "NewLayerData.h"

#include <QtCore/qcontainerfwd.h>

class QBrush;
class QFont;
class QMatrix4x4;
class QRect;
struct TextParagraphParams;

class NewTextLayerData : public NewLayerData
{
public:
    NewTextLayerData();
    ~NewTextLayerData() override;

    // Without payload the getters answer empty text, the default font and
    // brush, (0, 0), 0, stretches of 100, a null text area, the identity and
    // no paragraphs.
    void SetText(const QString& text);
    QString GetText() const;
    void SetFont(const QFont& font);
    QFont GetFont() const;
    void SetBrush(const QBrush& brush);
    QBrush GetBrush() const;
    // The position of the text area.
    void SetPosition(const QPoint& position);
    QPoint GetPosition() const;
    void SetStyle(int style);
    int GetStyle() const;
    void SetRenderMode(int mode);
    int GetRenderMode() const;
    void SetLineSpacing(int spacing);
    int GetLineSpacing() const;
    // Percent.
    void SetHorizontalStretch(int stretch);
    int GetHorizontalStretch() const;
    void SetVerticalStretch(int stretch);
    int GetVerticalStretch() const;
    void SetTextArea(const QRect& area);
    QRect GetTextArea() const;
    void SetBend(double bend);
    double GetBend() const;
    void SetHDistortion(double distortion);
    double GetHDistortion() const;
    void SetVDistortion(double distortion);
    double GetVDistortion() const;
    void SetTransformation(const QMatrix4x4& transformation);
    QMatrix4x4 GetTransformation() const;
    void SetOrientation(bool orientation);
    bool GetOrientation() const;
    void SetParagraphParams(const QList<TextParagraphParams>& paragraphs);
    QList<TextParagraphParams> GetParagraphParams() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_text;
};
