#pragma once

// The RAW read job: one camera RAW file opened, unpacked and developed by
// the camera RAW layer (crudoClass) with the settings of the RAW processor
// interface, its thumbnail read, its white-balance presets built from the
// decoder's colour tables. The decoder keeps the unpacked file between
// runs, so the converter dialog's previews develop again without reading.
//
// Decisions recorded here:
// - The memory (4 bytes a pixel, 12 when the file becomes a document) and
//   the sides (at most 30000) are checked before the decoder develops, from
//   the sizes known after unpacking; the decoder would otherwise build the
//   whole image first.
// - Settings are clamped to the interface's ranges when they are handed to
//   the decoder (a restored gamma of 0 would divide by zero).
// - Embedded thumbnails are decoded as JPEG only, whatever their bytes
//   claim; a bitmap thumbnail shorter than its sides is refused (128).

#include <VLRAWProcessor.h>

#include <KTOperationProgress.h>
#include <VLCMSProfile.h>
#include <VLEXIFElement.h>

#include <QMap>
#include <QReadWriteLock>
#include <QSize>

#include <array>
#include <memory>

class QObject;
class VLProgressProxy;
class crudoClass;

class VLCodecsRAWReadProcessor : public VLRAWProcessor
{
public:
    // reader receives the progress signals (a VLImageFileReader); null makes
    // Run and ReadThumbnail do nothing.
    VLCodecsRAWReadProcessor(const QString& fileName, QObject* reader);
    ~VLCodecsRAWReadProcessor() override;

    // Counts 12 bytes a pixel instead of 4 in the memory check (the file
    // becomes a document).
    void SetMemoryEstimate(bool document);

    void SetMode(int flags) override;
    void Run() override;
    void ReadThumbnail() override;
    void Cancel() override;
    VLImage<KTRGBA32i, 128, 128>& GetImage() override;
    QImage& GetThumbnail() override;
    int GetStatus() override;
    bool IsCanceled() override;
    QString GetVendor() override;
    QString GetModel() override;
    double GetISO() override;
    double GetAperture() override;
    double GetShutter() override;
    double GetFocalLength() override;
    void SetWhiteBalanceMode(int mode) override;
    void SetGreyCardRect(const QRect& rect) override;
    void SetMultipliers(double red, double green, double blue) override;
    void SetBrightness(double brightness) override;
    void SetGamma(double gamma) override;
    void SetSlope(double slope) override;
    void SetNoiseReduction(bool on) override;
    void SetNoiseThreshold(double threshold) override;
    void SetAberrationRM(double factor) override;
    void SetAberrationBM(double factor) override;
    int GetFullWidth() override;
    int GetOutputWidth() override;
    int GetFullHeight() override;
    int GetOutputHeight() override;
    int GetScaleFactor() override;
    bool GetCameraMultipliers(double& red, double& green, double& blue) override;
    bool GetPreMultipliers(double& red, double& green, double& blue) override;
    bool GetAppliedMultipliers(double& red, double& green, double& blue) override;
    int GetBlackLevel() override;
    void ResetStatus() override;
    void Clear() override;
    QByteArray SerializeSettings() override;
    void RestoreSettings(const QByteArray& settings) override;
    QString GetFileName() override;
    void SetProfile(const VLCMSProfile& profile) override;
    void SetExif(const QList<VLEXIFElement>& exif) override;
    int GetPresetCount() override;
    QString GetPresetName(int key) override;
    bool GetPresetMultipliers(int key, double& red, double& green, double& blue) override;

    // The grey box the decoder takes for a grey card given in displayed
    // full-size pixels: x, y, width, height in unrotated pixels of a
    // full-size image of width x height before rotation; false for a
    // rotation it does not know.
    static bool GreyBox(const QRect& card, int rotation, int width, int height, unsigned box[4]);
    static QString LightSourceName(int code);

    // The file's EXIF texts, from its JPEG thumbnail (none for others).
    static QList<VLEXIFElement> ReadRawExif(const QString& fileName);
    // The size the decoder reports after opening; invalid when it cannot.
    static QSize ReadRawImageSize(const QString& fileName);

private:
    void Install(VLProgressProxy& proxy);
    void Uninstall();
    void OpenAndUnpack();
    void BuildPresets();
    void SetupParameters();
    // false (with the status set) when the developed image would be too
    // large or not fit in memory.
    bool CheckSize(int width, int height);
    void ProcessExtended();
    void ProcessSimple();
    QImage DecodeJpegThumbnail();
    bool Rotated() const;

    std::unique_ptr<crudoClass> m_decoder;
    QObject* m_reader;
    VLImage<KTRGBA32i, 128, 128> m_image;
    QImage m_thumbnail;
    QString m_fileName;
    int m_status = StatusOk;
    mutable QReadWriteLock m_lock;
    bool m_cancelled = false;
    QString m_vendor;
    QString m_model;
    double m_iso = 0;
    double m_aperture = 0;
    double m_shutter = 0;
    double m_focalLength = 0;
    // Full size, unrotated, as unpacked.
    int m_rawWidth = 0, m_rawHeight = 0;
    double m_red = 1.0, m_green = 1.0, m_blue = 1.0;
    double m_brightness = 1.0;
    double m_gamma = 2.222;
    double m_slope = 4.5;
    int m_whiteBalance = WhiteBalanceAsShot;
    QRect m_greyCard;
    int m_mode = StepRead | StepDevelop;
    bool m_noiseReduction = false;
    double m_noiseThreshold = 100.0;
    double m_aberrationRed = 1.0;
    double m_aberrationBlue = 1.0;
    QMap<int, QString> m_presetNames;
    QMap<int, std::array<double, 3>> m_presetMultipliers;
    bool m_documentEstimate = false;
};

// The progress dialog that runs the RAW read job's steps.
class VLCodecsRAWReadPrompt : public KTOperationProgress
{
    Q_OBJECT
public:
    VLCodecsRAWReadPrompt(VLRAWProcessor* processor, QWidget* parent);
    ~VLCodecsRAWReadPrompt() override;

protected:
    void Run() override;

private:
    VLRAWProcessor* m_processor;
};
