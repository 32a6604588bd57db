#pragma once

// The custom crop of a batch output: the width and height kept, in pixels,
// and where that area lies in the picture. SetCrop shows a record (one
// DataChanged however many controls change); GetCrop reads the controls and
// always answers type 5. The batch output panel follows DataChanged for its
// live preview while the dialog runs.

#include "KTBatchOutput.h"
#include "KTDialog.h"

class KTCommonComboBox;
class QSpinBox;

class KTBatchOutputCropDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit KTBatchOutputCropDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTBatchOutputCropDialog() override;

    KTBatchOutputSettings::Crop GetCrop() const;
    void SetCrop(const KTBatchOutputSettings::Crop& crop);

signals:
    void DataChanged();

public slots:
    void OnResetAll();

private slots:
    void OnHorizontalAlignmentChanged(int index);
    void OnVerticalAlignmentChanged(int index);
    void OnWidthChanged(int value);
    void OnHeightChanged(int value);

private:
    void FillHorizontalAlignments();
    void FillVerticalAlignments();
    void Connect(bool on);

    KTBatchOutputSettings::Crop m_crop;
    QSpinBox* m_pWidth = nullptr;
    QSpinBox* m_pHeight = nullptr;
    KTCommonComboBox* m_pHorizontalAlignment = nullptr;
    KTCommonComboBox* m_pVerticalAlignment = nullptr;
};
