#pragma once

// The "Texture" page: whether the brush's texture is on, its pattern
// (chosen in a pop-up pattern picker under the page's pattern button), the
// "Use color" flag, scale, brightness and contrast. The page also hands the
// brush the full images of its pattern indexes, for its present and its
// default settings.

#include "VLBrushPage.h"

class PatternSelectWidget;
struct VLTextureForm;

class VLTexture : public VLBrushPage
{
    Q_OBJECT

public:
    explicit VLTexture(QWidget* parent = nullptr);
    ~VLTexture() override;

    void ReadBrushData(IBrush* brush) override;
    void SetEnabled(bool enabled) override;

    PatternSelectWidget* GetPatternPicker() const { return m_picker; }

private slots:
    void OnUseColorChanged(bool on);
    void OnScaleChanged(int value);
    void OnBrightnessChanged(int value);
    void OnContrastChanged(int value);
    void OnShowPatternsMenu(bool show);
    void OnHidePatterns(int index);
    void OnPatternChanged(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectData();
    void DisconnectData();
    void ShowPatternIcon(const QImage& image);

    VLTextureForm* m_form;
    PatternSelectWidget* m_picker = nullptr;
};
