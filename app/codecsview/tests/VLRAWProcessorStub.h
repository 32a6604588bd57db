/*
 * Setters copy their arguments into public fields and getters answer from fields or fixed values,
 * so a test arranges the fields first, drives the dialog, then reads back what arrived. Run
 * changes neither image nor status: it only counts itself and, if asked, waits on the semaphore.
 */
#pragma once

// A RAW processor that develops nothing: a 40 x 30 preview of a 80 x 60
// photo with a gentle gradient, the camera's data, presets on demand. It
// records what the converter dialog hands over; a run may be held at a gate.
// Shared by the dialog's tests and its gallery picture.

#include "VLRAWProcessor.h"

#include <QSemaphore>

#include <atomic>

class VLRAWProcessorStub : public VLRAWProcessor
{
public:
    // Raised on entry to Run, before any wait, so a run still held at the gate is already counted.
    std::atomic<int> runs{0};
    // Read once per run: clearing it later does not wake a run that is already waiting. Each held
    // run takes one permit, so it needs its own gate.release().
    std::atomic<bool> hold{false};
    QSemaphore gate;
    int status = 0;
    int presets = 0;
    double red = 0, green = 0, blue = 0, brightness = 0, gamma = 0, slope = 0, threshold = 0, aberRed = 0,
           aberBlue = 0;
    bool noise = false;
    // Starts at -1 so that a mode of 0 handed over can be told from none at all.
    int mode = -1;
    QRect card;
    // The camera's data as the file gives it; 0 and empty for none.
    QString vendor = QStringLiteral("Maker"), model = QStringLiteral("Model");
    double iso = 200, aperture = 5.6, shutter = 1.0 / 250, focalLength = 35;
    // The preview's size as reported (the image itself stays 40 x 30).
    int outputWidth = 40, outputHeight = 30;
    VLImage<KTRGBA32i, 128, 128> image = Gradient();
    QImage thumbnail;

    static VLImage<KTRGBA32i, 128, 128> Gradient()
    {
        VLImage<KTRGBA32i, 128, 128> gradient(40, 30, false);
        // Rows are packed 40 pixels wide. The x term runs from 60 to 216 and the y term from 90 to
        // 177; both stay below 256, so neither spills into the neighbouring byte.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                gradient.Bits()[y * 40 + x].value = 0xFF000000u | quint32(60 + x * 4) << 16 | quint32(90 + y * 3) << 8 | 140u;
        return gradient;
    }

    void SetMode(int) override {}
    void Run() override
    {
        ++runs;
        if (hold)
            gate.acquire();
    }
    void ReadThumbnail() override {}
    // Does not open the gate: a held run still waits for its permit.
    void Cancel() override {}
    VLImage<KTRGBA32i, 128, 128>& GetImage() override { return image; }
    QImage& GetThumbnail() override { return thumbnail; }
    int GetStatus() override { return status; }
    bool IsCanceled() override { return false; }
    QString GetVendor() override { return vendor; }
    QString GetModel() override { return model; }
    double GetISO() override { return iso; }
    double GetAperture() override { return aperture; }
    double GetShutter() override { return shutter; }
    double GetFocalLength() override { return focalLength; }
    void SetWhiteBalanceMode(int m) override { mode = m; }
    void SetGreyCardRect(const QRect& rect) override { card = rect; }
    void SetMultipliers(double r, double g, double b) override { red = r, green = g, blue = b; }
    void SetBrightness(double v) override { brightness = v; }
    void SetGamma(double v) override { gamma = v; }
    void SetSlope(double v) override { slope = v; }
    void SetNoiseReduction(bool on) override { noise = on; }
    void SetNoiseThreshold(double v) override { threshold = v; }
    void SetAberrationRM(double v) override { aberRed = v; }
    void SetAberrationBM(double v) override { aberBlue = v; }
    int GetFullWidth() override { return 80; }
    int GetOutputWidth() override { return outputWidth; }
    int GetFullHeight() override { return 60; }
    int GetOutputHeight() override { return outputHeight; }
    // Matches 80 / 40 and 60 / 30, and stays 2 when a test changes the reported output size.
    int GetScaleFactor() override { return 2; }
    bool GetCameraMultipliers(double& r, double& g, double& b) override
    {
        r = 2, g = 1, b = 1.5;
        return true;
    }
    bool GetPreMultipliers(double& r, double& g, double& b) override { return GetCameraMultipliers(r, g, b); }
    // Leaves the arguments unwritten, so the caller has to check the result before using them.
    bool GetAppliedMultipliers(double&, double&, double&) override { return false; }
    int GetBlackLevel() override { return 256; }
    void ResetStatus() override {}
    void Clear() override {}
    QByteArray SerializeSettings() override { return QByteArray(); }
    void RestoreSettings(const QByteArray&) override {}
    QString GetFileName() override { return QString(); }
    void SetProfile(const VLCMSProfile&) override {}
    void SetExif(const QList<VLEXIFElement>&) override {}
    int GetPresetCount() override { return presets; }
    QString GetPresetName(int key) override { return QStringLiteral("Preset %1").arg(key); }
    bool GetPresetMultipliers(int key, double& r, double& g, double& b) override
    {
        // With presets at 2, keys 0 and 1 pass and 2 is refused with the arguments untouched.
        if (key >= presets)
            return false;
        // Red tells the presets apart: key 0 gives 1, 1, 2 and key 1 gives 2, 1, 2.
        r = 1 + key, g = 1, b = 2;
        return true;
    }
};
