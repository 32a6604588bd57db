#pragma once

// What one editing pass over a text layer recorded: every text setting
// before the pass (the undo values, given by the caller) and after it (the
// redo values, read from the document at the commit), and the layer's index
// in the flat layer table. Letter spacing lives in the font.
//
// Without a payload the getters answer an empty text, a default font and
// brush, (0, 0), empty paragraph lists, a null area, the identity, 0 for the
// numbers and false, 100 for the stretches and all bits set for the layer.
// A new payload holds the same values, the layer 0.

#include "KestCommandData.h"

#include <TextParagraphParams.h>

#include <QBrush>
#include <QFont>
#include <QList>
#include <QMatrix4x4>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

class TextLayerChangeCommandData : public KestCommandData
{
public:
    TextLayerChangeCommandData();
    ~TextLayerChangeCommandData() override;

    void SetText(const QString& value);
    void SetUndoText(const QString& value);
    QString GetText() const;
    QString GetUndoText() const;
    void SetFont(const QFont& value);
    void SetUndoFont(const QFont& value);
    QFont GetFont() const;
    QFont GetUndoFont() const;
    void SetBrush(const QBrush& value);
    void SetUndoBrush(const QBrush& value);
    QBrush GetBrush() const;
    QBrush GetUndoBrush() const;
    void SetPosition(const QPoint& value);
    void SetUndoPosition(const QPoint& value);
    QPoint GetPosition() const;
    QPoint GetUndoPosition() const;
    void SetStyle(int value);
    void SetUndoStyle(int value);
    int GetStyle() const;
    int GetUndoStyle() const;
    void SetRenderMode(int value);
    void SetUndoRenderMode(int value);
    int GetRenderMode() const;
    int GetUndoRenderMode() const;
    void SetLineSpacing(int value);
    void SetUndoLineSpacing(int value);
    int GetLineSpacing() const;
    int GetUndoLineSpacing() const;
    void SetHorizontalStretch(int value);
    void SetUndoHorizontalStretch(int value);
    int GetHorizontalStretch() const;
    int GetUndoHorizontalStretch() const;
    void SetVerticalStretch(int value);
    void SetUndoVerticalStretch(int value);
    int GetVerticalStretch() const;
    int GetUndoVerticalStretch() const;
    void SetParagraphParams(QList<TextParagraphParams> value);
    void SetUndoParagraphParams(QList<TextParagraphParams> value);
    QList<TextParagraphParams> GetParagraphParams() const;
    QList<TextParagraphParams> GetUndoParagraphParams() const;
    void SetTextArea(QRect value);
    void SetUndoTextArea(QRect value);
    QRect GetTextArea() const;
    QRect GetUndoTextArea() const;
    void SetBend(double value);
    void SetUndoBend(double value);
    double GetBend() const;
    double GetUndoBend() const;
    void SetHDistortion(double value);
    void SetUndoHDistortion(double value);
    double GetHDistortion() const;
    double GetUndoHDistortion() const;
    void SetVDistortion(double value);
    void SetUndoVDistortion(double value);
    double GetVDistortion() const;
    double GetUndoVDistortion() const;
    void SetTransformation(const QMatrix4x4& value);
    void SetUndoTransformation(const QMatrix4x4& value);
    QMatrix4x4 GetTransformation() const;
    QMatrix4x4 GetUndoTransformation() const;
    void SetOrientation(bool value);
    void SetUndoOrientation(bool value);
    bool GetOrientation() const;
    bool GetUndoOrientation() const;
    void SetLayerID(unsigned int value);
    unsigned int GetLayerID() const;

    bool Serialize(IWriter* writer) override;
    // Stops at the first value that cannot be read; what was read before
    // stays in the payload.
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

    // One side of the record: every setting a text layer renders by.
    struct Settings
    {
        QString text;
        QFont font;
        QBrush brush;
        QPoint position;
        int style = 0;
        int renderMode = 0;
        int lineSpacing = 0;
        int horizontalStretch = 100;
        int verticalStretch = 100;
        QList<TextParagraphParams> paragraphs;
        QRect textArea;
        double bend = 0.0;
        double hDistortion = 0.0;
        double vDistortion = 0.0;
        QMatrix4x4 transformation;
        bool orientation = false;
    };

private:
    struct Payload;
    const Settings& Side(bool redo) const;

    std::unique_ptr<Payload> m_payload;
};
