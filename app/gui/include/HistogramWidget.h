#pragma once

// The histogram of an image: for every level 0..255 the number of pixels of
// that level in the red, green and blue channels and in the luminance, drawn
// as vertical bars, one channel or a sum of channels at a time. The source
// is a document (its composite, or its styled composite while layer styles
// are on), a shared tiled image or a shared QImage; the host keeps it alive
// while it is set and calls RebuildHistogramm when it changed.
//
// Counting runs on the global thread pool, one task at a time: requests that
// come while a task runs are merged into one further count, and a hidden
// widget counts when it is next shown. Results arrive on the GUI thread
// through a future watcher.
//
// Bars are drawn as count / largest count x height in floating point, so the
// tallest level reaches the top and small counts stay visible in proportion.

#include <KTSharedImage.h>
#include <VLRGBHistogram.h>

#include <QWidget>

#include <memory>

class HistogramWidgetPrivate;
class KTDocumentInterface;

class HistogramWidget : public QWidget
{
    Q_OBJECT

public:
    // The four count tables.
    enum HistogrammChannel {
        RedChannel = 0,
        GreenChannel = 1,
        BlueChannel = 2,
        LuminanceChannel = 3,
    };
    // What is shown and summed: a bit per colour (1 red, 2 green, 4 blue);
    // the luminance only with 0.
    enum ColorChannel {
        ShowLuminance = 0,
        ShowRed = 1,
        ShowGreen = 2,
        ShowRedGreen = 3,
        ShowBlue = 4,
        ShowRedBlue = 5,
        ShowGreenBlue = 6,
        ShowRGB = 7,
    };

    // One count's result, copied by value from the pool to the GUI thread.
    // The count of one pass (the image library's histogram count).
    using ProcessResult = VLRGBHistogram;

    explicit HistogramWidget(QWidget* parent = nullptr);
    ~HistogramWidget() override;

    void SetDocument(KTDocumentInterface* document);
    void SetImage(KTSharedImage<VLImage<KTRGBA32i, 128, 128>>* image);
    void SetImage(KTSharedImage<QImage>* image);
    void RebuildHistogramm();

    void SetChannel(ColorChannel channel);
    ColorChannel GetChannel() const;

    // Summed over the shown channels; 0 outside 0..255.
    int GetCount(int level) const;
    int CalcStats(int level) const;
    // One table; channel and level are the caller's to keep in range.
    int GetCount(HistogrammChannel channel, int level) const;
    // Union of the shown channels' ranges.
    void GetRange(int& min, int& max) const;
    // Union of the ranges of the channels in the value (the luminance's for
    // 0); values above 7 leave both untouched.
    void GetRange(ColorChannel channel, int& min, int& max) const;
    void GetRange(HistogrammChannel channel, int& min, int& max) const;
    // The level under the pointer and its count; (-1, -1) after it left.
    void GetCurrentStats(int& level, int& count) const;
    int GetPixelsCount() const;

signals:
    void StatsChanged(int level, int count);
    void CountChanged(int count);
    void CurrentLevelRangeChanged(int minLevel, int maxLevel);
    void StatsNoInfo();
    void HistogrammComplete();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void ProcessComplete(int index);
    void ProcessFinished();

private:
    void Rebuild();
    void MakeNewHistogram();
    ProcessResult countColors();
    void UpdateHistogram();
    int CalcLevel(int x) const;
    void UpdateStatsAt(int level);
    void UpdateRange();

    std::unique_ptr<HistogramWidgetPrivate> d;
};
