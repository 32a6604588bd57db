#pragma once

// A brush panel that edits the current brush on one page, as a small tool
// window: a grid of brushes, the tip settings, five switchable groups (size
// dynamics, size jitter, colour dynamics, airbrush, opacity jitter), a
// stroke preview and the buttons New, Import, Save and Delete. It writes
// the tip settings and the on/off state of shape and colour dynamics into
// the brush and reports every edit; saving, deleting, importing and making
// brushes are left to the owner, who owns the brushes. Reading a brush
// never writes it.

#include <KTWidget.h>

#include <QStringList>

class IBrush;
class KTBrushSettingsPrivate;

class KTBrushSettings : public KTWidget
{
    Q_OBJECT

public:
    enum DynamicProperty {
        PropertySizeDynamics = 1,
        PropertyColorDynamics = 2,
        PropertyAirbrush = 3,
        PropertyOpacity = 4,
        PropertyHardness = 5,
        PropertyOpacityJitter = 6,
        PropertySizeJitter = 7
    };

    explicit KTBrushSettings(QWidget* parent = nullptr);
    ~KTBrushSettings() override;

    bool AddBrush(IBrush* brush);
    void Clear();
    void RemoveBrush(IBrush* brush);
    IBrush* GetCurrentBrush() const;
    bool EnableDynamicProperty(DynamicProperty property, bool on);
    void SetOpacityLabelText(const QString& text);

signals:
    void OpacityChanged(int opacity);
    void SizeChanged(int size);
    void SpacingChanged(int spacing);
    void HardnessChanged(int hardness);
    void BrushParameterChanged(IBrush* brush);
    void CurrentBrushChanged(IBrush* brush);
    void NewBrush(const IBrush* brush);
    void SavePreset();
    void DeletePreset();
    void ImportFromDocument();
    void ImportFromClipboard();
    void ImportFromFiles(QStringList files);

public slots:
    void BrushParamsChanged(IBrush* brush);
    void SetOpacity(int opacity);
    void SetSize(int size);
    void SetSpacing(int spacing);
    void SetHardness(int hardness);
    void SetAntialiasing(bool on);
    bool SetCurrentBrush(IBrush* brush);
    void EnableSave(bool on);
    void EnableImportFromDocument(bool on);
    void EnableImportFromClipboard(bool on);
    void EnableImportFromFile(bool on);
    void IncreaseBrush();
    void ShrinkBrush();
    void Increase25Brush();
    void Shrink25Brush();
    void NextBrush();
    void PreviousBrush();
    void FirstBrush();
    void LastBrush();

private slots:
    void OnImportFromFile();
    void OnClipboardDataChanged();
    void OnSizeChanged(int value);
    void OnHardnessChanged(int value);
    void OnRoundnessChanged(int value);
    void OnAngleChanged(int value);
    void OnAirbrushIntesityChanged(int value);
    void OnSpacingChanged(int value);
    void OnFlipXChanged(bool on);
    void OnFlipYChanged(bool on);
    void OnUseRoundness(bool on);
    void OnUseAirbrush(bool on);
    void OnUseSizeDynamics(bool on);
    void OnUseColorDynamics(bool on);
    void OnUseOpacityJitter(bool on);
    void OnUseSizeJitter(bool on);
    void OnSizeDynamicsStepsChanged(int value);
    void OnSizeDynamicsMinSizeChanged(int value);
    void OnColorDynamicsStepsChanged(int value);
    void OnOpacityJitterChanged(int value);
    void OnSizeJitterChanged(int value);
    void OnImport();
    void UpdateBrushPreview(IBrush* brush);
    void OnNewBrush();
    void OnControlAirbrushChanged(int index);
    void OnControlColorDynamicsChanged(int index);
    void OnControlRoundnessChanged(int index);
    void OnControlSizeDynamicsChanged(int index);
    void OnControlOpacityJitterChanged(int index);
    void OnControlSizeJitterChanged(int index);
    void SetSliderValue(int size);
    void SetSpinBoxValue(int position);
    void SetSpinBoxValueFromSliderPress(int step);

private:
    friend class KTBrushSettingsPrivate;
    KTBrushSettingsPrivate* d;
};
