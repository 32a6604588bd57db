#include "VLParallelRows.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <vector>

namespace VLParallelRows {

void Run(int rows, qint64 pixelsPerRow, const std::function<void(int, int)>& band)
{
    if (rows <= 0)
        return;
    // Below about a quarter of a megapixel the hand-over costs more than it saves.
    const qint64 total = qint64(rows) * std::max<qint64>(pixelsPerRow, 1);
    const int threads = std::max(1, QThread::idealThreadCount());
    if (total < 256 * 1024 || threads == 1 || rows == 1) {
        band(0, rows);
        return;
    }
    const int bands = std::min(rows, threads * 4);
    std::vector<int> starts(bands);
    for (int i = 0; i < bands; ++i)
        starts[i] = int(qint64(rows) * i / bands);
    QtConcurrent::blockingMap(starts, [&](const int& first) {
        const int index = int(&first - starts.data());
        const int last = index + 1 < bands ? starts[index + 1] : rows;
        band(first, last);
    });
}

} // namespace VLParallelRows
