#include "VLGradientStop.h"

#include "VLApplication.h"

#include <QDataStream>

VLGradientStop::VLGradientStop() = default;

VLGradientStop::VLGradientStop(double position, const QColor& color, bool background, bool foreground, bool userColor)
    : position(position), color(color), background(background), foreground(foreground), userColor(userColor)
{
}

QColor VLGradientStop::GetColor() const
{
    if (background)
        return VLApplication::GetBackground();
    if (foreground)
        return VLApplication::GetForeground();
    if (userColor)
        return QColor(Qt::black);
    return color;
}

bool VLGradientStop::operator==(const VLGradientStop& other) const
{
    return position == other.position && color == other.color && background == other.background
        && foreground == other.foreground && userColor == other.userColor;
}

void VLGradientStop::Write(QDataStream& stream) const
{
    stream << position << color << background << foreground << userColor;
}

void VLGradientStop::Read(QDataStream& stream)
{
    stream >> position >> color >> background >> foreground >> userColor;
}

QJsonObject VLGradientStop::gradientStopToJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("position"), position);
    object.insert(QStringLiteral("color"), color.name(QColor::HexArgb));
    object.insert(QStringLiteral("background"), background);
    object.insert(QStringLiteral("foreground"), foreground);
    object.insert(QStringLiteral("userColor"), userColor);
    return object;
}

VLGradientStop VLGradientStop::jsonToGradientStop(const QJsonObject& object)
{
    position = object.value(QStringLiteral("position")).toDouble(0.0);
    color = QColor(object.value(QStringLiteral("color")).toString());
    background = object.value(QStringLiteral("background")).toBool(false);
    foreground = object.value(QStringLiteral("foreground")).toBool(false);
    userColor = object.value(QStringLiteral("userColor")).toBool(false);
    return *this;
}

QDataStream& operator<<(QDataStream& stream, const VLGradientStop& stop)
{
    stop.Write(stream);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, VLGradientStop& stop)
{
    stop.Read(stream);
    return stream;
}
