/*
 * Groups plain structs of widget pointers, one for each form. The pointers stay null until setupUi
 * has been called on the container widget; the other method, retranslateUi, works on a form that
 * is already set up. The structs declare no destructors, so they delete nothing.
 */
#pragma once

// The forms of the option widgets and dialogs, built the way generated forms
// are: object names are set when the container has none, and texts are
// translated in the form's own context (the form's name).

#include <QtGlobal>

class QButtonGroup;
class QCheckBox;
class QDialogButtonBox;
class QFrame;
class QGridLayout;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;
class QWidget;

namespace VLWriterForms {

struct WriterJPEGBasic
{
    QGridLayout* gridLayout = nullptr;
    QLabel* label = nullptr;
    QSlider* m_pQualitySlider = nullptr;
    QSpinBox* m_pQualitySpinBox = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QCheckBox* m_pProgressiveJPEGCheckBox = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

struct WriterJPEGAdvanced
{
    QFrame* line_2 = nullptr;
    QCheckBox* m_pOptimizeHuffmanCheckBox = nullptr;
    QRadioButton* m_pIntDCTRadioButton = nullptr;
    // Also stands for a record without a known method: 3 or 8 checks it, yet the widget reads back
    // 3 until the user clicks a button.
    QRadioButton* m_pFastDCTRadioButton = nullptr;
    QRadioButton* m_pFloatDCTRadioButton = nullptr;
    QButtonGroup* m_pDCTGroup = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

struct WriterPNGBasic
{
    QGridLayout* gridLayout = nullptr;
    QLabel* label = nullptr;
    QSlider* m_pCompressionSlider = nullptr;
    QSpinBox* m_pCompressionSpinBox = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

struct WriterPNGAdvanced
{
    QFrame* line_4 = nullptr;
    QFrame* frame = nullptr;
    // Hidden in the widget but still checked for colour type 0; the widget then reads back 3.
    QRadioButton* m_pGrayscale = nullptr;
    QRadioButton* m_pRGB8bit = nullptr;
    QRadioButton* m_pRGBA8bit = nullptr;
    QCheckBox* m_pICCProfile = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

struct WriterTIFFBasic
{
    QFrame* frame = nullptr;
    QRadioButton* m_pGrayScale = nullptr;
    QRadioButton* m_pRGB8Bit = nullptr;
    // Hidden too: colour space 2 checks it, and the widget reads back 1.
    QRadioButton* m_pCMYK = nullptr;
    QFrame* line = nullptr;
    QFrame* frame_2 = nullptr;
    QRadioButton* m_pUncompressed = nullptr;
    QRadioButton* m_pPackBits = nullptr;
    QRadioButton* m_pLZW = nullptr;
    QFrame* line_3 = nullptr;
    QFrame* frame_4 = nullptr;
    QCheckBox* m_pICCProfile = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

struct WriterFooter
{
    QGridLayout* gridLayout = nullptr;
    QFrame* line_4 = nullptr;
    // The first toggle in either direction brings up the dialog's notice, so setting its state in
    // code counts as well.
    QCheckBox* m_pDontShow = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

struct WriterSettingsMain
{
    QGridLayout* m_pLayout = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

// Links a slider and a spin box both ways.
void Link(QSlider* slider, QSpinBox* spinBox);

} // namespace VLWriterForms
