/*
 * Holds the histogram's counted tables, the image sources they are counted from and the current
 * readout, and decides which tables a channel choice shows.
 */
#pragma once

#include "HistogramWidget.h"

#include <QFutureWatcher>
#include <QMutex>
#include <QPixmap>

class HistogramWidgetPrivate
{
public:
    QPixmap pixmap;
    HistogramWidget::ColorChannel channel = HistogramWidget::ShowRGB;
    int pixels = 0;
    int counts[4][256] = {};
    int ranges[4][2] = {};
    QFutureWatcher<HistogramWidget::ProcessResult>* watcher = nullptr;
    bool idle = true;
    bool rebuildPending = false;
    // Guards the three source pointers against the counting task.
    QMutex mutex;
    KTDocumentInterface* document = nullptr;
    KTSharedImage<VLImage<KTRGBA32i, 128, 128>>* tiledImage = nullptr;
    KTSharedImage<QImage>* flatImage = nullptr;
    int currentLevel = 0;
    int currentCount = 0;
    int currentMin = 0;
    int currentMax = 0;

    // Whether the table (HistogrammChannel) is shown under the channel value.
    static bool Shows(int channel, int table)
    {
        // Luminance is tested first, so that its value is not read as a bit mask.
        if (channel == HistogramWidget::ShowLuminance)
            return table == HistogramWidget::LuminanceChannel;
        // Bit n stands for table n: a channel value of 5 selects tables 0 and 2, as far as they
        // lie below LuminanceChannel.
        return table < HistogramWidget::LuminanceChannel && (channel & (1 << table)) != 0;
    }
};

