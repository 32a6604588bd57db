#pragma once

// The dialog in which the user edits a text warp: the style list ("None",
// "Flag"), horizontal or vertical, and bend and the two distortions, each a
// slider (-10000 to 10000, hundredths) paired with a number box (-100 to
// 100). Every change of a control, typed or dragged, ends in exactly one
// DeformationChanged(); the slider then stands at the number times 100,
// truncated toward zero.
//
// Decision recorded here: "truncated toward zero" is taken of the number as
// the box shows it (two decimals), so -12.34 puts the slider at -1234 and
// not at the -1233 that the binary product -1233.9999... would give.
//
// GetDeformation always carries the identity matrix.

#include "VLTextDeformation.h"

#include <KTDialog.h>

class KTCommonComboBox;
class QDialogButtonBox;
class QRadioButton;
class VLDoubleSpinBox;
class VLSlider;

class VLWarpTextDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit VLWarpTextDialog(QWidget* parent = nullptr);
    ~VLWarpTextDialog() override;

    VLTextDeformation GetDeformation() const;
    void SetDeformation(const VLTextDeformation& deformation);

signals:
    void DeformationChanged();

private slots:
    void OnStyle(int index);
    void OnVertical(bool checked);
    void OnBend(double value);
    void OnBend(int position);
    void OnHorizontalDistortion(double value);
    void OnHorizontalDistortion(int position);
    void OnVerticalDistortion(double value);
    void OnVerticalDistortion(int position);

private:
    struct Pair
    {
        VLSlider* slider = nullptr;
        VLDoubleSpinBox* box = nullptr;
        void (VLWarpTextDialog::*sliderSlot)(int) = nullptr;
        QMetaObject::Connection sliderLink;
    };
    void BoxChanged(Pair& pair, double value);

    KTCommonComboBox* m_pStyle = nullptr;
    QRadioButton* m_pHorizontal = nullptr;
    QRadioButton* m_pVertical = nullptr;
    Pair m_bend;
    Pair m_hDistortion;
    Pair m_vDistortion;
    QDialogButtonBox* m_pButtonBox = nullptr;
};
