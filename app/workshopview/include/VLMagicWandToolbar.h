#pragma once

// The option bar of the magic wand: the four combine modes with the overlay
// of the held modifier keys (as on the selection bar: flags 1 unite, 2
// subtract, 3 intersect; 0 and every value with Control show the chosen
// mode), the tolerance (0 to 255), "Sample all layers", "Contiguous", soft
// edges and the refine-selection command. Soft edges has no signal: the tool
// reads it when the wand runs.

#include <QFlags>
#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QToolButton;
class VLCombineModeButtons;
class VLSpinBoxWithSlider;

class VLMagicWandToolbar : public QWidget
{
    Q_OBJECT

public:
    enum State { None = 0, Replace = 1, Unite = 2, Subtract = 3, Intersect = 4 };
    enum KeyModifier { Shift = 1, Alt = 2, Control = 4 };
    Q_DECLARE_FLAGS(KeyModifiers, KeyModifier)

    explicit VLMagicWandToolbar(QWidget* parent = nullptr);
    ~VLMagicWandToolbar() override;

    State GetState() const;
    State GetClearState() const;
    int GetTolerance() const;
    bool IsSampleAllLayers() const;
    bool IsContiguous() const;
    bool GetSoftEdges() const;
    void SetSoftEdges(bool on);
    void SetIcon(const QString& name);
    void SetModifiers(QFlags<KeyModifier> modifiers);

signals:
    void StateChanged(int state);
    void ToleranceChanged(int value);
    void AllLayersChanged(bool on);
    void ContiguousChanged(bool on);

public slots:
    void SetState(int state);
    void SetTolerance(int value);
    void SetSampleAllLayers(bool on);
    void SetContiguous(bool on);

private slots:
    void OnReplace(bool on);
    void OnUnite(bool on);
    void OnSubract(bool on);
    void OnIntersect(bool on);
    void OnRefineRegistered(QAction* pAction);

private:
    void BuildForm();

    QLabel* m_pPicture = nullptr;
    QToolButton* m_pReplace = nullptr;
    QToolButton* m_pUnite = nullptr;
    QToolButton* m_pSubtract = nullptr;
    QToolButton* m_pIntersect = nullptr;
    QLabel* m_pToleranceLabel = nullptr;
    VLSpinBoxWithSlider* m_pTolerance = nullptr;
    QCheckBox* m_pAllLayers = nullptr;
    QCheckBox* m_pContiguous = nullptr;
    QCheckBox* m_pSoftEdgesCB = nullptr;
    QLabel* m_pSoftEdges = nullptr;
    QToolButton* m_pRefineSelection = nullptr;
    std::unique_ptr<VLCombineModeButtons> m_modes;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VLMagicWandToolbar::KeyModifiers)
