#pragma once

// The option bar of the paint bucket: fill with a colour or a pattern, the
// pattern picker (opened under its button), tolerance (32 at first), opacity
// (100 %), thirteen blend modes and the switches "Ignore transparency",
// "Anti-aliasing", "Contiguous" and "All layers". It holds no fill logic:
// the tool sets and reads the controls. Every signal relays its control's own
// change notification, so it comes once per real change, from the user, a
// key or a setter alike, and never for an unchanged value. Choosing a pattern
// only renews the pattern button's icon.
//
// While the tool works on a document it creates the bar's keys
// (CreateShortcuts) and releases them when it leaves (ReleaseShortcuts):
// Shift+Minus and Shift+Plus step through the blend modes while the list is
// enabled, Shift+Alt with N M S O E X G K F H D B chooses modes 0 to 11
// whether the list is enabled or not, and the digits 1 to 9 set the opacity
// to 10 ... 90 %, 0 to 100 %.
//
// Decisions recorded here:
// - The Shift+Alt keys are those of the layers panel's blend keys; while the
//   bar's keys exist they win: the bar claims them from the panel.
// - CreateShortcuts releases a set it made before, so it may be called any
//   number of times; two calls never leave two sets acting on one key.

#include <QList>
#include <QWidget>

class KTCommonComboBox;
class KTShortcut;
class PatternSelectWidget;
class QCheckBox;
class QKeySequence;
class QLabel;
class QToolButton;
class VLSpinBoxWithSlider;

class VLFillCanToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit VLFillCanToolbar(QWidget* parent = nullptr);
    ~VLFillCanToolbar() override;

    int GetBlendMode() const;
    int GetFillMode() const;
    int GetOpacity() const;
    int GetTolerance() const;
    bool IsAllLayers() const;
    bool IsAntialiasing() const;
    bool IsContiguous() const;
    bool IsIgnoreTransparency() const;
    PatternSelectWidget* GetPatterns() const;

    void CreateShortcuts();
    void ReleaseShortcuts();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void AllLayersChanged(bool on);
    void AntialiasingChanged(bool on);
    void ContiguousChanged(bool on);
    void BlendModeChanged(int mode);
    void FillModeChanged(int mode);
    void IgnoreTransparencyChanged(bool on);
    void OpacityChanged(int value);
    void ToleranceChanged(int value);

public slots:
    void SetBlendMode(int mode);
    void SetFillMode(int mode);
    void SetTolerance(int value);
    void SetOpacity(int value);
    void SetAntialiasing(bool on);
    void SetAllLayers(bool on);
    void SetContiguous(bool on);
    void SetIgnoreTransparency(bool on);

private slots:
    void OnShortcutActivated(const QKeySequence& key, int id);
    void OnOpacityShortcut();
    void OnShowPatterns(bool checked);
    void OnPatternChanged(int index);

private:
    void BuildForm();
    void NextBlendMode();
    void PreviousBlendMode();

    QLabel* m_pPicture = nullptr;
    VLSpinBoxWithSlider* m_pTolerance = nullptr;
    VLSpinBoxWithSlider* m_pOpacity = nullptr;
    QToolButton* m_pSelectPattern = nullptr;
    KTCommonComboBox* m_pFillMode = nullptr;
    KTCommonComboBox* m_pBlendMode = nullptr;
    QCheckBox* m_pIgnore = nullptr;
    QCheckBox* m_pAntialiasing = nullptr;
    QCheckBox* m_pContiguous = nullptr;
    QCheckBox* m_pAllLayers = nullptr;
    PatternSelectWidget* m_pPatterns = nullptr;
    KTShortcut* m_pPreviousMode = nullptr;
    KTShortcut* m_pNextMode = nullptr;
    KTShortcut* m_pModeShortcuts[12] = {};
    QList<KTShortcut*> m_opacityShortcuts;
};
