#pragma once

// The two dialogs of the crop bar's preset menu.
//
// VLNewCropPreset asks for the name of a new preset; SetDefaultName proposes
// "%0 x %1 px" for a size (type 1) or "%0 : %1" for a proportion.
// VLDeleteCropPreset lists the user presets of the bar's list (records of
// id 7) and, after them, "All Crop Presets"; GetPresetIndex answers the index
// in the list handed to SetPresets, or -1 for all.

#include "VLCropToolbarMain.h"

#include <KTDialog.h>

class KTCommonComboBox;
class QDialogButtonBox;
class QLineEdit;

class VLNewCropPreset : public KTDialog
{
    Q_OBJECT

public:
    explicit VLNewCropPreset(QWidget* parent = nullptr);
    ~VLNewCropPreset() override;

    void SetDefaultName(int type, int w, int h);
    QString GetName() const;

private:
    QLineEdit* m_pNewCropPresetName = nullptr;
};

class VLDeleteCropPreset : public KTDialog
{
    Q_OBJECT

public:
    explicit VLDeleteCropPreset(QWidget* parent = nullptr);
    ~VLDeleteCropPreset() override;

    void SetPresets(const QList<CropResolutionData>& presets);
    int GetPresetIndex() const;

private:
    KTCommonComboBox* m_pDeleteCropPreset = nullptr;
    int m_userCount = 0;
    int m_skipCount = 0;
};
