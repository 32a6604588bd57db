/*
 * Finds a stack's serializer and its worker, lists the undo files on disk, and makes images whose
 * pixels follow from the arguments alone, so that a test can build an expected image a second
 * time.
 */
#include "HistoryTestSupport.h"

#include "KestTemporaryFolder.h"

#include <KTFileIOManager.h>

#include <QDir>

std::atomic<int> TestData::s_alive{0};

KestCommandDataSerializer* SerializerOf(KestUndoStack& stack)
{
    return stack.findChild<KestCommandDataSerializer*>();
}

KestCommandDataSerializer::WorkObject* WorkOf(KestUndoStack& stack)
{
    return SerializerOf(stack)->GetWorkObject();
}

QStringList UndoFiles()
{
    const QString folder = KestTemporaryFolder::ExistingPrivateFolder(KTFileIOManager::GetTemporaryPath());
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList({QStringLiteral("~velxtmp.*")}, QDir::Files | QDir::Hidden | QDir::System);
}

VLImageRGBA32 PatternImage(int width, int height, quint32 seed, bool tiled)
{
    VLImageRGBA32 image(width, height, tiled);
    quint32 state = seed * 2654435761u + 1;
    for (int y = 0; y < height; y += 3) {
        // The start column changes with the row: row 3 starts at 21 % 11 = 10. Pixels between the
        // steps are not set.
        for (int x = (y * 7) % 11; x < width; x += 5) {
            state = state * 1664525u + 1013904223u;
            image.SetPixel(x, y, KTRGBA32i(state | 0xFF000000u));
        }
    }
    return image;
}

VLImageRGBA32 RampMask(int width, int height)
{
    // For 100 by 100, alpha falls from 255 to 255 - (158 + 89) = 8.
    VLImageRGBA32 mask(width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask.SetPixel(x, y, KTRGBA32i(0, 0, 0, 255 - (x * 160 / width + y * 90 / height)));
    return mask;
}
