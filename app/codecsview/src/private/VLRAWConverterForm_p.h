/*
 * Holds the widgets of one dialog as plain pointers, null until Build has run, so a reader must
 * call Build before touching a member. The class declares no destructor and frees none of them.
 * The dialog's tests look the widgets up by object names spelled like these members.
 */
#pragma once

// The RAW converter dialog's form: the preview and its histogram, the
// camera's data, and the "General" and "Advanced" tabs, built into the
// dialog's content widget with the object names and couplings of its own.

#include <QObject>

class HistogramWidget;
class KTCommonComboBox;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QWidget;
class VLDocumentView;

class VLRAWConverterForm
{
public:
    // Takes the container that receives the widgets and returns nothing: results are read from the
    // pointers below.
    void Build(QWidget* content);

    QSplitter* m_pSplitter = nullptr;
    VLDocumentView* m_pDocumentView = nullptr;
    HistogramWidget* m_pHistogram = nullptr;
    QLabel* m_pVendor = nullptr;
    QLabel* m_pModel = nullptr;
    QLabel* m_pFocalLength = nullptr;
    QLabel* m_pAperture = nullptr;
    QLabel* m_pShutter = nullptr;
    QLabel* m_pISO = nullptr;
    QLabel* m_pImageWidth = nullptr;
    QLabel* m_pImageHeight = nullptr;
    QTabWidget* m_pGroups = nullptr;
    QGroupBox* m_pBalanceGroup = nullptr;
    QRadioButton* m_pAsShot = nullptr;
    QRadioButton* m_pAuto = nullptr;
    QRadioButton* m_pGreyCard = nullptr;
    QRadioButton* m_pCustomBalance = nullptr;
    // Full-size pixels, two for each preview pixel: preview pixel (10, 5) shows as 20, 10, 2, 2.
    QSpinBox* m_pGreyCardX = nullptr;
    QSpinBox* m_pGreyCardY = nullptr;
    QSpinBox* m_pGreyCardW = nullptr;
    QSpinBox* m_pGreyCardH = nullptr;
    KTCommonComboBox* m_pCustomWBPreset = nullptr;
    // Counts thousandths of its spin box's value: 4.25 stands at 4250.
    QSlider* m_pRedWBSlider = nullptr;
    QSlider* m_pGreenWBSlider = nullptr;
    QSlider* m_pBlueWBSlider = nullptr;
    QDoubleSpinBox* m_pRedWB = nullptr;
    QDoubleSpinBox* m_pGreenWB = nullptr;
    QDoubleSpinBox* m_pBlueWB = nullptr;
    QGroupBox* m_pAdjustmentsGroup = nullptr;
    QSlider* horizontalSlider = nullptr;
    QSpinBox* m_pBrightness = nullptr;
    KTCommonComboBox* m_pGammaPreset = nullptr;
    QSlider* m_pGammaGSlider = nullptr;
    QDoubleSpinBox* m_pGammaG = nullptr;
    QSlider* m_pGammaSSlider = nullptr;
    QDoubleSpinBox* m_pGammaS = nullptr;
    QSlider* m_pNoiseThresholdSlider = nullptr;
    QSpinBox* m_pWaveletNoise = nullptr;
    // Checkable: unchecked, the processor gets factors of 1.0 whatever the boxes inside say.
    QGroupBox* m_pAberations = nullptr;
    QSlider* horizontalSlider_3 = nullptr;
    QSpinBox* m_pAberrationRM = nullptr;
    QSlider* horizontalSlider_4 = nullptr;
    QSpinBox* m_pAberrationBM = nullptr;
    QPushButton* m_pReset = nullptr;
    QPushButton* m_pOpen = nullptr;
    QPushButton* m_pCancel = nullptr;
};
