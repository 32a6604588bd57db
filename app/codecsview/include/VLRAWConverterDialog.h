#pragma once

// The RAW converter dialog: develops a camera RAW file before it is opened.
// White balance (as shot, auto, grey card picked on the preview, custom with
// the camera's presets), exposure, gamma curve, wavelet noise reduction and
// chromatic aberration, with a live half-size preview, its histogram and the
// camera's data. Every change develops a new preview through the processor
// on the global pool; changes made during a run collapse into one further
// run. "Open " accepts, "Don't open" rejects; a preview that runs out of
// memory rejects the dialog.
//
// Decision recorded here: WaitForFinished hands the controls' final values
// to the processor once the dialog was accepted, so a change whose preview
// never ran still reaches the image that is opened.

#include <KTDialog.h>

#include <QFutureWatcher>
#include <QRect>

class KTDocumentInterface;
class QGraphicsScene;
class QLabel;
class RectangleItem;
class VLRAWConverterForm;
class VLRAWProcessor;

class VLRAWConverterDialog : public KTDialog
{
    Q_OBJECT

public:
    enum GammaPreset
    {
        GammaDefault = 0,
        GammaAdobeRGB = 1,
        GammaProPhotoRGB = 2,
        GammaSRGB = 3,
        GammaBT709 = 4,
        GammaCustom = 5,
    };

    VLRAWConverterDialog(VLRAWProcessor& processor, QWidget* parent = nullptr);
    ~VLRAWConverterDialog() override;

    // Blocks until the running preview ends, without handling it; then, when
    // the dialog was accepted, hands the controls to the processor.
    void WaitForFinished();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // A number with at most decimals places and no trailing zeros.
    static QString NumberToString(double value, int decimals);
    // The brightness factor of an exposure of -100 to 100.
    static double Brightness(int exposure);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void OnWBPreset(int index);
    void OnRedWB(double value);
    void OnRedWBSlider(int value);
    void OnGreenWB(double value);
    void OnGreenWBSlider(int value);
    void OnBlueWB(double value);
    void OnBlueWBSlider(int value);
    void OnBrightness(int value);
    void OnGammaPreset(int index);
    void OnGammaG(double value);
    void OnGammaS(double value);
    void OnGammaGSlider(int value);
    void OnGammaSSlider(int value);
    void OnWavelet(int value);
    void OnAberrations(bool on);
    void OnAberrationRM(int value);
    void OnAberrationBM(int value);
    void OnWhiteBalanceAsShot(bool on);
    void OnWhiteBalanceAuto(bool on);
    void OnWhiteBalanceGreyCard(bool on);
    void OnCustomBalance(bool on);
    void OnProcessingFinished();
    void OnDataChanged();
    void OnCompositionChanged(QRect rect);
    void OnReset();

private:
    static QRect CreateRectangle(const QPointF& a, const QPointF& b);
    void DisableCustomWB();
    void DisableMultipliers();
    void EnableCustomWB();
    void EnableMultipliers();
    void ScenePress(const QPointF& point);
    void SceneMove(const QPointF& point);
    void SceneRelease(const QPointF& point);
    void SetGammaFromPreset(GammaPreset preset);
    void SetWBFromPreset(int index);
    void SetupProcessor();
    void UpdateGreyCardInfo();
    void UpdateView();
    // Waits for the running task without handling its end.
    void WaitForTask();
    // The multiplier's slot, shared by the three channels.
    void OnMultiplier(int channel, double value);
    // The frame over the preview takes a rectangle of preview pixels.
    void PlaceFrame(const QRect& rect);
    void ShowFrame(const QRect& rect);
    void HideFrame();
    QRect ImageRect() const;
    QPointF ToImage(const QPointF& scenePoint) const;

    VLRAWConverterForm* m_form;
    VLRAWProcessor& m_processor;
    QFutureWatcher<void>* m_watcher;
    int m_runState = 0;
    KTDocumentInterface* m_document = nullptr;
    RectangleItem* m_frame;
    QLabel* m_busy = nullptr;
    QGraphicsScene* m_scene = nullptr;
    QRect m_greyCard;
    int m_previewWidth = 0;
    int m_previewHeight = 0;
    int m_lastWhiteBalance = 0;
    int m_blackLevel = 0;
    int m_scaleFactor = 1;
    double m_camera[3] = {1.0, 1.0, 1.0};
    int m_dragState = 0;
    QPointF m_dragStart;
};
