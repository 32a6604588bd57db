/*
 * Carries out the steps that readers share when they turn a decoded image into a document.
 * NewDocumentFromImage makes a document through the factory and adds the file's EXIF elements to
 * the image first, while FillDocument empties an existing document with ResetDocumentContent and
 * leaves the EXIF list as it is. Both set the size, then the background layer, then the resolution
 * if asked. PromptAllowed relies on OnGuiThread to keep dialogs off other threads.
 */
#include "VLCodecsCommon.h"

#include <KTColorSampleModel.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTImageHelper.h>
#include <KTPathsListModel.h>
#include <KTStyle.h>
#include <KTStyleProxy.h>
#include <VLDiagnostics.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QThread>

namespace {

constexpr int ExifDateTimeOriginal = 47;
constexpr int ExifDateTime = 22;

bool HasElement(const QList<VLEXIFElement>& elements, int type)
{
    for (const VLEXIFElement& element : elements) {
        if (element.GetType() == type)
            return true;
    }
    return false;
}

// In Qt's patterns MM is the month and mm the minutes, and HH counts 24 hours. An invalid time
// gives an empty string.
QString ExifTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

} // namespace

void LogDebug(const QString& message, const char* source, int line)
{
    VLDiagnostics::Log(source, line, message);
}

bool OnGuiThread(const QObject* owner)
{
    // Without an application object there is no GUI thread to compare with, so the answer is
    // false.
    QCoreApplication* app = QCoreApplication::instance();
    return app && owner->thread() == app->thread() && QThread::currentThread() == app->thread();
}

bool PromptAllowed(const QObject* owner, bool prompt)
{
    if (!prompt)
        return false;
    if (OnGuiThread(owner))
        return true;
    VL_CODECS_DEBUG(QStringLiteral("Read an image error with prompt."));
    return false;
}

void AddFileExifElements(QList<VLEXIFElement>& elements, const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!HasElement(elements, ExifDateTimeOriginal)) {
        QDateTime created = info.birthTime();
        // Some file systems record no birth time; the time of the last metadata change then stands
        // in for it.
        if (!created.isValid())
            created = info.metadataChangeTime();
        elements.append(VLEXIFElement(ExifDateTimeOriginal, ExifTime(created)));
    }
    if (!HasElement(elements, ExifDateTime))
        elements.append(VLEXIFElement(ExifDateTime, ExifTime(info.lastModified())));
    elements.append(VLEXIFElement(VLEXIFElement::FileFormatType, info.suffix()));
}

void ResetDocumentContent(KTDocumentInterface* document)
{
    if (!document)
        return;
    if (KTPathsListModel* paths = document->GetPathListModel())
        paths->RemoveAll();
    if (KTColorSampleModel* samples = document->GetColorSamples()) {
        while (samples->rowCount() > 0)
            samples->RemovePoint(samples->rowCount() - 1);
    }
    document->ClearSelection();
    // Deleting layer 1 moves the layers above it down, so the index stays the same while n counts:
    // with 4 layers, n runs 4, 3, 2 and three deletions leave layer 0.
    for (uint n = document->GetLayerCount(); n > 1; --n)
        document->DeleteLayer(1);
    if (KTStyleProxy* proxy = document->GetStyleProxy()) {
        KTStyle empty;
        proxy->LoadFromStyle(&empty);
        proxy->SetStyleUID(QStringLiteral("Normal"));
        proxy->SetStyleName(QStringLiteral("Normal"));
    }
}

void RenderText(KTDocumentInterface* document, uint index)
{
    KTImageHelper helper;
    helper.InitHelper(document, index);
    helper.SetRenderMode(document->GetTextRenderMode(index));
    QTransform applied;
    helper.drawImage(document, index, QTransform(), applied, false, false, false);
}

// The image is taken by value because its EXIF list is replaced here; the caller's image keeps its
// own.
KTDocumentInterface* NewDocumentFromImage(VLImage<KTRGBA32i, 128, 128> image, const QString& fileName, bool takeDPI)
{
    if (!KTDocumentFactory::Instance())
        return nullptr;
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    if (!document)
        return nullptr;
    QList<VLEXIFElement> exif = image.GetEXIF();
    AddFileExifElements(exif, fileName);
    image.SetEXIF(exif);
    document->SetDocumentSize(image.Size());
    document->CreateBackgroundLayer(image);
    if (takeDPI)
        document->SetDPI(int(image.GetDPIX()));
    return document;
}

// The document must not be null here, although ResetDocumentContent accepts null.
void FillDocument(KTDocumentInterface* document, const VLImage<KTRGBA32i, 128, 128>& image, bool takeDPI)
{
    ResetDocumentContent(document);
    document->SetDocumentSize(image.Size());
    document->CreateBackgroundLayer(image);
    if (takeDPI)
        document->SetDPI(int(image.GetDPIX()));
}
