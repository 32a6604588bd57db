#pragma once

// The output half of a batch document: how every processed input file is
// written (format and writer options, folder and folder structure, the file
// name made of three naming parts and two separators, the size restriction,
// crop, output transformation and ICC profile). Setters emit their signal
// only on a real change; SetICCProfile emits on every call. The enumeration
// values are fixed: batch files and the batch program use them as numbers.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTransform>

#include <VLOutputRendering.h>

#include <cmath>
#include <memory>

class KTBatchOutputSettingsPrivate;

class KTBatchOutputSettings : public QObject
{
    Q_OBJECT

public:
    // The values read from a batch text are numbers that files and the batch
    // program may hold beyond those named here; the enumerations are ints
    // underneath, so such a number is held (and written back) as it is.
    enum NamingPart { Prefix = 0, Middle = 1, Suffix = 2 };
    enum NamingTemplate : int { OriginalName = 0, Number = 1, Date = 2, Time = 3, Custom = 4, Empty = 5 };
    enum FolderStructure : int { UseFromInput = 0, OneFolder = 1 };
    enum Restriction : int { OriginalSize = 0, Maximum = 1, Minimum = 2, Exactly = 3 };
    enum Side : int { Horizontal = 0, Vertical = 1, LongerSide = 2, ShorterSide = 3, AnySide = 4 };
    enum Unit : int { Pixels = 0, Centimeters = 1, Millimeters = 2, Inches = 3 };
    enum CropType : int { NoCrop = 0, Ratio16x9 = 1, Ratio5x7 = 2, Ratio4x3 = 3, Ratio1x1 = 4, CustomCrop = 5 };
    enum BackgroundType : int { Color = 0, Pattern = 1, Image = 2 };

    struct Crop
    {
        int alignment = int(Qt::AlignHCenter | Qt::AlignVCenter);
        QSize size { 800, 600 };
        int type = NoCrop;

        bool operator==(const Crop& other) const;
        bool operator!=(const Crop& other) const { return !(*this == other); }
    };

    struct ImageSize
    {
        Restriction restriction = OriginalSize;
        Unit unit = Pixels;
        Side side = LongerSide;
        double size = 800.0;
        int resolution = 300;

        bool operator==(const ImageSize& other) const;
        bool operator!=(const ImageSize& other) const { return !(*this == other); }
    };

    struct Transformation
    {
        int angle = 0;
        QMargins margins { 5, 5, 5, 5 };
        unsigned blending = 0;
        double opacity = 1.0;
        bool shadowEnabled = true;
        QColor shadowColor = Qt::black;
        unsigned shadowMode = 0;
        double shadowOpacity = 0.75;
        int shadowAngle = 0;
        int shadowDistance = 5;
        int shadowSize = 5;
        int backgroundType = Color;
        double backgroundOpacity = 1.0;
        int backgroundPattern = 0;
        QPoint backgroundPatternOffset { 0, 0 };
        QString backgroundImage;
        QColor backgroundColor = Qt::black;
        QImage imageData; // carried by copies only: not compared, not saved
        bool customOutput = false;
        QSize customSize { 800, 600 };
        bool state = false;

        bool operator==(const Transformation& other) const;
        bool operator!=(const Transformation& other) const { return !(*this == other); }
    };

    explicit KTBatchOutputSettings(QObject* parent = nullptr);
    ~KTBatchOutputSettings() override;

    void GetFormat(QString& format, QByteArray& options) const;
    void SetFormat(const QString& format, const QByteArray& options);

    QString GetPath() const;
    void SetPath(const QString& path);
    // Renews the bookmark of the output folder.
    void RefreshPath();

    FolderStructure GetFolderStructure() const;
    void SetFolderStructure(FolderStructure structure);

    NamingTemplate GetNamingTemplate(NamingPart part) const;
    void SetNamingTemplate(NamingPart part, NamingTemplate value);
    QString GetCustomTemplate(NamingPart part) const;
    void SetCustomTemplate(NamingPart part, const QString& text);
    int GetDigitsCount(NamingPart part) const;
    void SetDigitsCount(NamingPart part, int count);
    int GetStartNumber(NamingPart part) const;
    void SetStartNumber(NamingPart part, int number);

    QString GetPrefixSeparator() const;
    void SetPrefixSeparator(const QString& separator);
    QString GetSuffixSeparator() const;
    void SetSuffixSeparator(const QString& separator);

    ImageSize GetImageSizeSettings() const;
    void SetImageSizeSettings(const ImageSize& settings);
    Transformation GetTransformationSettings() const;
    void SetTransformationSettings(const Transformation& settings);
    Crop GetCropSettings() const;
    void SetCropSettings(const Crop& settings);

    QByteArray GetICCProfile() const;
    void SetICCProfile(const QByteArray& profile);

    // Format, folder structure, naming parts and path back to their
    // defaults; separators, transformation, crop, size and profile stay.
    void RestoreDefault();

    static QString GetOriginalFormat();
    static QString GetOriginalFormatName();

    // The transform that turns an image of `size` by `angle` degrees about
    // its centre and scales it into the canvas of the same size less
    // `margins`; `outputSize` (may be null) receives the scaled size before
    // turning, (-1, -1) when the margins leave no room.
    static QTransform CalculateOutputTransformation(const QSize& size, int angle, const QMargins& margins,
                                                    QSize* outputSize);

    // A size given as text in unit `from` as text in unit `to`, at
    // `resolution` dots per inch (2.54 cm to the inch): pixels as whole
    // numbers (30000 for a result below 0 or past a 32-bit int), cm and in
    // with 3 decimals, mm with 2. The same unit, or a unit outside the four,
    // gives the text unchanged; so does a conversion between pixels and a
    // physical unit without a positive resolution.
    static inline QString ConvertSize(const QString& size, double resolution, Unit from, Unit to);

    // The settings as the image library's rendering takes them.
    static KTOutputImageSize ToOutput(const ImageSize& settings);
    static KTOutputCrop ToOutput(const Crop& settings);
    static KTOutputTransformation ToOutput(const Transformation& settings);

signals:
    void FormatChanged();
    void RestrictionChanged();
    void PathChanged();
    void FolderStructureChanged();
    void NamingChanged();
    void PrefixSeparatorChanged();
    void SuffixSeparatorChanged();
    void TransformationChanged();
    void CropChanged();
    void AdvancedSettingsChanged();

private:
    std::unique_ptr<KTBatchOutputSettingsPrivate> d;
};

inline QString KTBatchOutputSettings::ConvertSize(const QString& size, double resolution, Unit from, Unit to)
{
    const auto valid = [](Unit unit) { return unit >= Pixels && unit <= Inches; };
    if (!valid(from) || !valid(to) || (from == to && from != Pixels))
        return size;
    // R(x): the whole part of x + 0.5.
    const auto pixels = [](double x) {
        const double r = std::trunc(x + 0.5);
        if (!(r >= 0) || r > 2147483647.0)
            return QString::number(30000);
        return QString::number(qint64(r));
    };
    const auto fixed = [](double x, double scale, int decimals) {
        const double r = std::trunc(x + 0.5);
        const qint64 whole = std::isfinite(r) && std::fabs(r) < 9.2e18 ? qint64(r) : 0;
        return QString::number(double(whole) * scale, 'f', decimals);
    };
    const double v = size.toDouble();
    if (from == Pixels && to == Pixels)
        return pixels(v);
    if ((from == Pixels || to == Pixels) && !(resolution > 0))
        return size;
    switch (from) {
    case Pixels:
        if (to == Centimeters)
            return fixed(v / resolution * 2540, 0.001, 3);
        if (to == Millimeters)
            return fixed(v / resolution * 2540, 0.01, 2);
        return fixed(v / resolution * 1000, 0.001, 3);
    case Centimeters:
        if (to == Pixels)
            return pixels(v * resolution * 0.39370078740157477);
        if (to == Millimeters)
            return fixed(v * 1000, 0.01, 2);
        return fixed(v * 393.70078740157476, 0.001, 3);
    case Millimeters:
        if (to == Pixels)
            return pixels(v * resolution * 0.03937007874015748);
        if (to == Centimeters)
            return fixed(v * 100, 0.001, 3);
        return fixed(v * 39.37007874015748, 0.001, 3);
    case Inches:
        if (to == Pixels)
            return pixels(v * resolution);
        if (to == Centimeters)
            return fixed(v * 2540, 0.001, 3);
        return fixed(v * 2540, 0.01, 2);
    }
    return size;
}
