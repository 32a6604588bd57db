#pragma once

// The read job of the general reader: one call's work on one bitmap file.
// The read step checks the file (its coder, its size before decoding, the
// memory it will need) and decodes its first frame; the convert step brings
// the pixels into the target colour profile and copies them, once, into the
// flat 32-bit result with the file's EXIF texts and resolution; the preview
// step makes a picture of at most 256 x 256. Steps may run on a pool thread
// or, behind a progress dialog, on a thread of their own that Cancel leaves
// behind while it is held inside the library; the cancel flag is read once a
// row and in every progress report of the library. Once cancelled, a step
// sends no more progress and starts no further library call, so a step left
// behind touches nothing but its job: the reader holds the job by shared
// pointer for that (and tests watch a job's end through weak_from_this).

#include <QImage>
#include <QList>
#include <QReadWriteLock>
#include <QSize>
#include <QString>

#include <KTRGBA32i.h>
#include <VLCMSProfile.h>
#include <VLEXIFElement.h>
#include <VLImage.h>

#include <memory>

class QObject;
class VLProgressProxy;

namespace Magick {
class Blob;
class Image;
} // namespace Magick

class VLCodecsReadProcessor : public std::enable_shared_from_this<VLCodecsReadProcessor>
{
public:
    enum Status
    {
        StatusOk = 0,
        StatusCancelled = 1,
        StatusTooLarge = 8,
        // The header declares a picture the file's data cannot hold.
        StatusBroken = 16,
        StatusUnsupported = 32,
        StatusOutOfMemory = 64,
        StatusReadError = 256,
    };

    // owner receives the progress signals of a reader (may be null: then no
    // step runs).
    VLCodecsReadProcessor(const QString& fileName, QObject* owner);
    ~VLCodecsReadProcessor();

    // Counts 12 bytes a pixel instead of 4 in the memory check (the file
    // becomes a document).
    void SetMemoryEstimate(bool document);

    void Read();
    void Convert(const VLCMSProfile& target, bool convert);
    void ReadPreview();

    void Cancel();
    bool IsCanceled() const;
    int GetStatus() const { return m_status; }
    QImage& GetPreviewImage() { return m_preview; }
    VLImage<KTRGBA32i, 128, 128>& GetImage() { return m_image; }
    // The decoded image's ICC profile; empty when there is none or it does
    // not load.
    VLCMSProfile GetEmbeddedProfile() const;
    // Whether the decoded image embeds a profile that GetEmbeddedProfile
    // leaves out (it does not load or does not fit the pixels). Before
    // Convert, which drops it.
    bool HasUnreadableProfile() const;

    // The size of the file's first image; invalid when it cannot be read.
    static QSize ReadImageSize(const QString& fileName);

    // A seam for tests: called on the step's thread with "decode" before the
    // file is decoded and "copy" before the pixels are copied.
    using StepHook = void (*)(VLCodecsReadProcessor& job, const char* step);
    static void SetStepHook(StepHook hook);

private:
    // Loads the file and finds its coder; false with the status set.
    bool Load();
    // Pings the first frame; false with the status set. The size is the one
    // the picture is seen at: a camera's turned frame reports it upright.
    bool Ping(QSize* size);
    // Decodes the loaded bytes into the library's image; false with the
    // status set when cancelled, when no image came out or when the file's
    // data ended before its pixels.
    bool Decode();
    // Whether a picture of size may be decoded: the file's data can hold it
    // and the memory check and the library's disk limit allow it, with the
    // result's bytesPerPixel; false with the status set.
    bool Affordable(const QSize& size, quint64 bytesPerPixel);
    // After a step that failed: the library's image, the file's bytes, the
    // result and the kept spare block go back to the system at once, not
    // when the caller is done showing why.
    void ReleaseDecode();
    // Sets the decoded frame on its picture where the picture is larger (a
    // GIF's screen), the rest clear.
    void PlaceOnPicture();
    // Turns the decoded frame the way its orientation tag says a viewer
    // shows it; true when it was turned.
    bool TurnUpright();
    void Connect(VLProgressProxy& proxy) const;
    void Fail(int status);
    // Copies the decoded pixels into target (rows of stride bytes), reporting
    // first .. first + span; stops at the next row once cancelled.
    void CopyPixels(VLProgressProxy& proxy, uchar* target, int stride, int width, int height, int first, int span);

    QObject* m_owner;
    VLImage<KTRGBA32i, 128, 128> m_image;
    QImage m_preview;
    QString m_fileName;
    int m_status = StatusOk;
    mutable QReadWriteLock m_lock;
    bool m_cancelled = false;
    bool m_documentEstimate = false;
    // The orientation tag of the file (the library's numbering; 0 and 1
    // stand upright) and whether the decoded frame has been turned.
    int m_orientation = 0;
    bool m_turned = false;
    QString m_coder;
    std::unique_ptr<Magick::Blob> m_bytes;
    std::unique_ptr<Magick::Image> m_magick;
};

// The EXIF texts the library finds in an image, types 1 to 79 in order;
// empty when the library fails.
QList<VLEXIFElement> ReadExifElements(const Magick::Image& image);
// Sets the orientation texts to 1 (upright): for pixels that already stand
// as the file's tag asked.
void MarkUpright(QList<VLEXIFElement>& elements);
// The library's attribute name of an EXIF type ("EXIF:Make" for 9); empty
// outside 0 to 79.
QString ExifAttributeName(int type);
// The library's progress callback; client is the job's VLProgressProxy.
// False (stop) once the job is cancelled.
bool MagickProgressMonitor(const char* text, qint64 offset, quint64 extent, void* client);
