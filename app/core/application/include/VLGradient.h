#pragma once

// A colour gradient preset: its stops in the editors' order, the preset
// folder it is shown in and whether it belongs to the built-in set. The
// gradient preset files carry arrays of the JSON form given here.

#include "VLGradientStop.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

struct VLGradient
{
    VLGradient(bool custom = false);
    VLGradient(const VLGradient& other) = default;
    VLGradient(VLGradient&& other) = default;
    VLGradient& operator=(const VLGradient& other) = default;
    VLGradient& operator=(VLGradient&& other) = default;
    ~VLGradient() = default;

    const QString& GetFolderName() const { return folderName; }
    void SetFolderName(const QString& name) { folderName = name; }
    bool IsDefault() const { return isDefault; }
    void SetDefault(bool value) { isDefault = value; }

    // Only the stops are compared.
    bool operator==(const VLGradient& other) const { return stops == other.stops; }
    bool operator!=(const VLGradient& other) const { return !(*this == other); }

    // With asDefault the object is written as a built-in gradient.
    QJsonObject gradientToJson(bool asDefault) const;
    // Appends the stops of the object and takes its default flag; the folder
    // follows the flag, whatever the object names.
    VLGradient jsonToGradient(const QJsonObject& object);

    QList<VLGradientStop> stops;
    QString folderName;
    bool isDefault = true;
};

// A built-in gradient with one plain stop per pair.
VLGradient FromGradientStops(const QVector<QPair<double, QColor>>& stops);
// The stops to draw with, working colours resolved.
QVector<QPair<double, QColor>> ToGradientStops(const VLGradient& gradient);
// The same, mirrored: last stop first, each at 1.0 minus its position.
QVector<QPair<double, QColor>> ToReversedStops(const VLGradient& gradient);
