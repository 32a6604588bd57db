#pragma once

// The colour labels of layers and groups. The dialog that asks for a new
// group's name, mode, label and opacity is built on this class; for now it
// holds the label table that the layers list's "Color" menu shows.

#include <QColor>
#include <QObject>
#include <QPair>
#include <QString>

class VLGroupDialog : public QObject
{
    Q_OBJECT
public:
    enum Color {
        NoColor = 0,
        Red = 1,
        Orange = 2,
        Yellow = 3,
        Green = 4,
        Blue = 5,
        Violet = 6,
        Magenta = 7,
    };
    Q_ENUM(Color)

    // The translated name and the theme colour of a label; any other value
    // gives an empty name and Qt::transparent.
    static QPair<QString, QColor> GetGroupColor(Color color);
};
