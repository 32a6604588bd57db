#pragma once

// One stop of a colour gradient: a position with a colour, or with a
// reference to a working colour that is looked up only when the gradient is
// drawn.

#include <QColor>
#include <QJsonObject>

class QDataStream;

class VLGradientStop
{
public:
    VLGradientStop();
    VLGradientStop(double position, const QColor& color, bool background, bool foreground, bool userColor);
    VLGradientStop(const VLGradientStop& other) = default;
    VLGradientStop& operator=(const VLGradientStop& other) = default;

    double GetPosition() const { return position; }
    void SetPosition(double value) { position = value; }
    // The colour to draw with: the current background or foreground colour
    // for such stops, black for a user-colour stop, else the stored colour.
    QColor GetColor() const;
    void SetColor(const QColor& value) { color = value; }
    bool IsBackground() const { return background; }
    void SetBackground(bool value) { background = value; }
    bool IsForeground() const { return foreground; }
    void SetForeground(bool value) { foreground = value; }
    bool IsUserColor() const { return userColor; }
    void SetUserColor(bool value) { userColor = value; }

    bool operator==(const VLGradientStop& other) const;
    bool operator!=(const VLGradientStop& other) const { return !(*this == other); }

    // Stream form: position (64-bit float), colour, then the three flags as
    // one byte each.
    void Write(QDataStream& stream) const;
    void Read(QDataStream& stream);

    QJsonObject gradientStopToJson() const;
    VLGradientStop jsonToGradientStop(const QJsonObject& object);

private:
    double position = 0.0;
    QColor color = Qt::black;
    bool background = false;
    bool foreground = false;
    bool userColor = false;
};

QDataStream& operator<<(QDataStream& stream, const VLGradientStop& stop);
QDataStream& operator>>(QDataStream& stream, VLGradientStop& stop);
