#pragma once

// The "Output" panel of a batch view: eight rows summing up the output
// settings of the batch document being edited, each opening its dialog. The
// panel keeps no settings of its own: it reads them from the attached
// KTBatchOutputSettings, writes every change back through its setters and
// renders again on its change signals. While the crop or transformation
// dialog is open the getters answer that dialog's unconfirmed values, so
// the view's preview follows the dialog live.

#include "KTBatchOutput.h"

#include <QWidget>

class KTBatchOutputCropDialog;
class KTOutputTransformationDialog;
class QAbstractButton;
class QToolButton;
class VLBatchFSSettingsPrivate;

class VLBatchFSSettings : public QWidget
{
    Q_OBJECT

public:
    explicit VLBatchFSSettings(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~VLBatchFSSettings() override;

    // Attaches settings (null detaches), or re-reads crop and format into
    // the toggles when `settings` is the object already attached.
    void SetSettings(KTBatchOutputSettings* settings);
    // Forbids or allows the original format; needs attached settings.
    void DisableOriginalFormat(bool disable);

    KTBatchOutputSettings::Crop GetCropSettings() const;
    KTBatchOutputSettings::ImageSize GetImageSizeSettings() const;
    KTBatchOutputSettings::Transformation GetTransformationSettings() const;

signals:
    void TransformationSettingsChanged();
    void CropSettingsChanged();
    void ImageSizeSettingsChanged();

private slots:
    void OnImageSize();
    void OnImageCrop();
    void OnCropPresetChanged(QToolButton* pBtn, KTBatchOutputSettings::CropType cropType);
    void OnOutputTransformation();
    void OnImageFormatChanged(QToolButton* pBtn, QString format);
    void OnImageFormat();
    void OnOutputFolder();
    void OnFolderStructure();
    void OnNaming();
    void OnAdvanced();
    void OnSettingsDestroyed();
    void SyncSettings();

private:
    void SetControlsEnabled(bool enabled);
    void UpdateCustomCropText();
    // Connects (or cuts) the ten change signals of the settings.
    void ConnectSettings(bool on);

    KTBatchOutputSettings* m_pSettings = nullptr;
    KTOutputTransformationDialog* m_pTransformationDialog = nullptr;
    KTBatchOutputCropDialog* m_pCropDialog = nullptr;
    QString m_customFormat;
    QByteArray m_customFormatSettings;
    QString m_customCropText;
    bool m_bOriginalFormatAllowed = true;
    QAbstractButton* m_pCurrentFormatButton = nullptr;
    VLBatchFSSettingsPrivate* d;
};
