#pragma once

// The contract between the RAW converter dialog, the camera RAW reader and
// the RAW development engine of the codecs plug-in: one processor stands for
// one RAW file. It opens and unpacks the file, develops it with a set of
// settings, and holds the developed image, the embedded thumbnail, the
// camera information and the white-balance presets read from the file.
//
// Step flags (SetMode): StepRead, StepDevelop, StepHalfSize. Status flags:
// 0 success, 1 cancelled, 16 damaged data or failed read, 32 not a
// supported RAW file, 64 not enough memory, 128 no thumbnail, 256 any other
// decoder error. White-balance modes: 0 as shot, 1 auto, 2 grey card,
// 3 custom. Multiplier triples come normalised so that the smallest is 1.0.

#include <KTRGBA32i.h>
#include <VLImage.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class VLCMSProfile;
#include <VLEXIFElement.h>

class VLRAWProcessor
{
public:
    enum Step
    {
        StepRead = 1,
        StepDevelop = 2,
        StepHalfSize = 4,
    };

    enum Status
    {
        StatusOk = 0,
        StatusCancelled = 1,
        StatusBroken = 16,
        StatusUnsupported = 32,
        StatusOutOfMemory = 64,
        StatusNoThumbnail = 128,
        StatusDecoderError = 256,
    };

    enum WhiteBalance
    {
        WhiteBalanceAsShot = 0,
        WhiteBalanceAuto = 1,
        WhiteBalanceGreyCard = 2,
        WhiteBalanceCustom = 3,
    };

    VLRAWProcessor();
    VLRAWProcessor& operator=(const VLRAWProcessor&);
    virtual ~VLRAWProcessor();

    virtual void SetMode(int flags) = 0;
    virtual void Run() = 0;
    virtual void ReadThumbnail() = 0;
    virtual void Cancel() = 0;
    virtual VLImage<KTRGBA32i, 128, 128>& GetImage() = 0;
    virtual QImage& GetThumbnail() = 0;
    virtual int GetStatus() = 0;
    virtual bool IsCanceled() = 0;
    virtual QString GetVendor() = 0;
    virtual QString GetModel() = 0;
    virtual double GetISO() = 0;
    virtual double GetAperture() = 0;
    virtual double GetShutter() = 0;
    virtual double GetFocalLength() = 0;
    virtual void SetWhiteBalanceMode(int mode) = 0;
    virtual void SetGreyCardRect(const QRect& rect) = 0;
    virtual void SetMultipliers(double red, double green, double blue) = 0;
    virtual void SetBrightness(double brightness) = 0;
    virtual void SetGamma(double gamma) = 0;
    virtual void SetSlope(double slope) = 0;
    virtual void SetNoiseReduction(bool on) = 0;
    virtual void SetNoiseThreshold(double threshold) = 0;
    virtual void SetAberrationRM(double factor) = 0;
    virtual void SetAberrationBM(double factor) = 0;
    virtual int GetFullWidth() = 0;
    virtual int GetOutputWidth() = 0;
    virtual int GetFullHeight() = 0;
    virtual int GetOutputHeight() = 0;
    virtual int GetScaleFactor() = 0;
    virtual bool GetCameraMultipliers(double& red, double& green, double& blue) = 0;
    virtual bool GetPreMultipliers(double& red, double& green, double& blue) = 0;
    virtual bool GetAppliedMultipliers(double& red, double& green, double& blue) = 0;
    virtual int GetBlackLevel() = 0;
    virtual void ResetStatus() = 0;
    virtual void Clear() = 0;
    virtual QByteArray SerializeSettings() = 0;
    virtual void RestoreSettings(const QByteArray& settings) = 0;
    virtual QString GetFileName() = 0;
    virtual void SetProfile(const VLCMSProfile& profile) = 0;
    virtual void SetExif(const QList<VLEXIFElement>& exif) = 0;
    virtual int GetPresetCount() = 0;
    virtual QString GetPresetName(int key) = 0;
    virtual bool GetPresetMultipliers(int key, double& red, double& green, double& blue) = 0;

    // Divides the three by their smallest; true when each then lies within
    // 1.0 to 5.0. A smallest value of 0 (or below) changes nothing and
    // answers false.
    static bool NormalizeMultipliers(double& red, double& green, double& blue);
};
