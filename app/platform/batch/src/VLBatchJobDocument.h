#pragma once

// The program's own reading of a "batch" text: the input files in tree order
// (with the folders to mirror below the output folder) and the output
// settings it applies. A streaming reader: no depth of nesting costs stack.

#include <QByteArray>
#include <QColor>
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

struct VLBatchInputItem
{
    QString path;
    // Folder names from the top-level folder of the entry down to the
    // file's folder; empty for a loose file.
    QStringList folders;
};

struct VLBatchNamingPart
{
    int type = 5; // Empty
    QString custom;
    int start = 0;
    int digits = 1;
};

// One effect of the batch's style as the text stores it: the identifier of
// an adjustment or filter, that object's data block and its enabled flag.
// Data that is not clean hexadecimal is kept as refused: the run fails every
// picture with it rather than guess.
struct VLBatchEffect
{
    QString uid;
    QByteArray data;
    bool enabled = true;
    bool dataValid = true;
};

struct VLBatchJobSettings
{
    enum Restriction { OriginalSize = 0, Maximum = 1, Minimum = 2, Exactly = 3 };
    enum Side { Horizontal = 0, Vertical = 1, LongerSide = 2, ShorterSide = 3, AnySide = 4 };
    enum Unit { Pixels = 0, Centimeters = 1, Millimeters = 2, Inches = 3 };
    enum NamingType { OriginalName = 0, Number = 1, Date = 2, Time = 3, Custom = 4, Empty = 5 };

    int restriction = OriginalSize;
    int side = LongerSide;
    int unit = Pixels;
    double size = 800.0;
    int resolution = 300;
    QString format = QStringLiteral("Original");
    QString outputPath;
    int folderStructure = 0; // 0: mirror the input folders, 1: one folder
    VLBatchNamingPart parts[3];
    QString prefixSeparator;
    QString suffixSeparator;
    int cropType = 0;
    int cropAlignment = int(Qt::AlignHCenter | Qt::AlignVCenter);
    QSize cropSize { 800, 600 };
    // The style's effects in the order stored; a text without any reads as
    // no style.
    QVector<VLBatchEffect> effects;
    // The output profile's bytes; empty for none.
    QByteArray iccProfile;

    // The output transformation as the text gives it.
    struct Transformation
    {
        bool state = false;
        int angle = 0;
        QMargins margins { 0, 0, 0, 0 };
        int blending = 0;
        double opacity = 1.0;
        bool shadowEnabled = false;
        int shadowMode = 0;
        double shadowOpacity = 1.0;
        int shadowAngle = 0;
        int shadowDistance = 5;
        int shadowSize = 5;
        QColor shadowColor = Qt::black;
        int backgroundType = 0;
        QColor backgroundColor = Qt::black;
        int backgroundPattern = 0;
        QPoint backgroundPatternOffset { 0, 0 };
        QString backgroundImage;
        double backgroundOpacity = 1.0;
        bool customOutput = false;
        QSize customSize { 800, 600 };
    } transformation;

    // The crop and transformation held to the ranges their dialogs offer: a
    // damaged or hand-made text never runs a crop of no pixels, a canvas of
    // a billion or a blur past its largest radius.
    void ClampToRanges();

    VLBatchJobSettings();
};

struct VLBatchJobDocument
{
    VLBatchJobSettings settings;
    QVector<VLBatchInputItem> items;

    // False, with a reason, for text that is not a well-formed "batch"
    // document.
    bool Read(const QString& text, QString* why);
};
