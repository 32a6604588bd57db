#pragma once

// "Fill options": what to fill with (the foreground, background or a custom
// colour, or a texture pattern), a blend mode, an opacity and, where the
// caller shows them, the rendering options. It fills nothing itself: the
// caller runs it with Exec and, after 1, reads the brush, the composition
// mode and the opacity. The last accepted choice is kept in the user values
// "FillOptionsDialog/..." and comes back at the next use; values that were
// edited by hand into the wrong type or range come back held to their range.
//
// The pattern picker is a window of its own that opens under the pattern
// button and closes when it loses the activation (unless the click that
// took it went to the button itself, which then closes it by its toggle).
// Picking a pattern moves the application's texture pattern index at once,
// accepted or not.

#include <KTDialog.h>

#include <QBrush>
#include <QColor>

#include <VLCompositionMode.h>

class KTCommonComboBox;
class PatternSelectWidget;
class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QToolButton;
class VLSlider;

class KTFillOptionsDialog : public KTDialog
{
    Q_OBJECT

public:
    // The index of the checked radio button of the contents group.
    enum ContentType { Foreground = 0, Background = 1, CustomColor = 2, Pattern = 3 };

    explicit KTFillOptionsDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTFillOptionsDialog() override;

    // A solid brush of the chosen colour or a texture brush of the chosen
    // pattern (at its own size, shifted by the picker's offset); an empty
    // brush when nothing is checked or no pattern is chosen.
    QBrush GetContentsBrush() const;
    // The same for a mask: the foreground and background entries give the
    // mask colours.
    QBrush GetContentsMaskBrush() const;
    VLCompositionMode GetCompositionMode() const;
    int GetOpacity() const;
    int GetFeather() const;
    bool IsAntialiased() const;
    void SetRenderOptionsVisible(bool visible);

    ContentType GetContentType() const;
    PatternSelectWidget* GetPatternPicker() const { return m_picker; }

    // Offers every file of the folder (files only, in name order) to the
    // picker under the name the picker gives its own patterns; the picker
    // leaves out what is not a readable image and what it lists already.
    static void OfferTextureFolder(PatternSelectWidget* picker, const QString& folder);

public slots:
    void OnPatternChanged(int index);
    void OnGlobalPatternIndexChanged(int index);
    void OnPatternDoubleClicked(int index);
    void OnShowPatternSelectMenu(bool shown);
    void OnColorLabel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void RestoreState();
    void SaveState();
    void ShowCustomColor();
    void ShowPatternIcon(int index);
    QBrush ContentsBrush(const QColor& foreground, const QColor& background) const;

    QColor m_customColor = QColor(Qt::black);
    PatternSelectWidget* m_picker = nullptr;

    QRadioButton* m_pForeground = nullptr;
    QRadioButton* m_pBackground = nullptr;
    QRadioButton* m_pCustom = nullptr;
    QRadioButton* m_pPattern = nullptr;
    QToolButton* m_pColorLbl = nullptr;
    QToolButton* m_pPatternSelectBtn = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
    KTCommonComboBox* m_pBlendCombo = nullptr;
    VLSlider* m_pOpacitySlider = nullptr;
    QSpinBox* m_pOpacitySpn = nullptr;
    QGroupBox* m_pRenderingGroup = nullptr;
    QSpinBox* m_pFeatherSpn = nullptr;
    QCheckBox* m_pAntialiasedChb = nullptr;
};
