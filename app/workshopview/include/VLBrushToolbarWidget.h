#pragma once

// The common base of the brush-driven tools' option bars (brush, eraser,
// dodge and burn, clone stamp and the retouch bars after them). A bar is made
// once by its tool, without a parent, and lives as long as the tool. It
// owns its compact brush settings popup (VLSmallBrushSettings, a window of
// its own) and, while its tool is active, its keys and its links to the one
// brush settings panel (VLBrushSettingsWidget::GetInstance()->GetBrushes()).
//
// What the owning tool calls, in this order:
//   activating: CreateShortcuts(); refill the panel (Clear, AddBrush for
//     each preset) and the popup's list; EnableDynamicProperties() (which
//     ends with ConnectSignals()); the preset at GetCurrentBrushIndex() made
//     the panel's current brush when the index lies inside the preset list;
//     UpdateSmallBrushSettings();
//   leaving: ReleaseShortcuts(); DisconnectSignals();
//   whenever the panel's current brush changes: SetCurrentBrushIndex(i).
// Every link and key that activation makes goes again when the tool is
// left, so activating and leaving any number of times multiplies nothing.
//
// Keys while the shortcuts exist: 0 sets the opacity to 100 %, 1 to 9 to
// 10 ... 90 %; Shift+Minus and Shift+Plus step the blend mode back and
// forth (round the list); Shift+Alt with N M S O E X G K F H D B picks modes
// 0 to 11. Mode 12 ("Addition") has no key. A bar without an opacity field
// or a blend list ignores the keys of what it lacks.
//
// Blend modes are indexes with one meaning for every bar, key and stored
// setting: 0 "Normal" ... 12 "Addition" (BlendModeName).
//
// Decisions recorded here:
// - ReleaseShortcuts deletes the shortcut objects, never only disables
//   them: the key hook fires a disabled shortcut along with an enabled one of
//   the same key, so a second bar that kept its keys would act too.
// - CreateShortcuts and ConnectSignals first remove what they made before:
//   a repeated call never leaves two sets of keys or links.
// - While its shortcuts exist a bar claims the layers panel's blend keys
//   (LayersWidget::ClaimBlendKeys), as every option bar with those keys does.
// - Bad stored values (the user values are a file the user may edit) load
//   clamped to their field or as the default, with a log line
//   (ReadStoredInt); a blend mode outside 0 to 12 selects "Normal".

#include <QList>
#include <QMetaObject>
#include <QWidget>

#include <functional>

class IBrush;
class KTShortcut;
class QCheckBox;
class QComboBox;
class QKeySequence;
class QSpinBox;
class QToolButton;
class VLBrushSettings;
class VLSmallBrushSettings;

class VLBrushToolbarWidget : public QWidget
{
    Q_OBJECT

public:
    // The flag has no effect.
    VLBrushToolbarWidget(QWidget* parent, bool);
    ~VLBrushToolbarWidget() override;

    // Hooks (the base's answers in brackets).
    // Sets the panel up for the tool, then ConnectSignals() [nothing but
    // ConnectSignals()].
    virtual void EnableDynamicProperties();
    // The base links, then a bar's own [the base links].
    virtual void ConnectSignals();
    // Removes exactly what ConnectSignals made.
    virtual void DisconnectSignals();
    // Shows a brush's antialiasing state without writing it back [nothing].
    virtual void UpdateAntialiasing(IBrush* brush);
    virtual void UpdateAntialiasing();
    // The stroke smoothing the tool gives its painter [false, 0].
    virtual bool IsSmoothingEnabled() const;
    virtual int GetSmoothingValue() const;

    // The one brush settings panel (null before the main window made it).
    VLBrushSettings* GetBrushes() const;
    VLSmallBrushSettings* GetSmallBrushSettings() const;
    int GetCurrentBrushIndex() const;
    void SetCurrentBrushIndex(int index);

    void CreateShortcuts();
    void ReleaseShortcuts();
    // Whether the shortcut objects exist (between the two calls above).
    bool HasShortcuts() const;
    // Puts the panel's current brush into the popup (nothing without one).
    void UpdateSmallBrushSettings();
    void NextBlendMode();
    void PreviousBlendMode();

    // The popup's filter: hides it when it loses the activation to
    // anything but its own button, unless a modal window blocks it.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The standard fields' values (SetStandardFields; 0 for a field the bar
    // lacks): the blend mode is the list's index, "Normal" while none is
    // picked; the spacing is the stored one.
    int GetSize() const;
    int GetHardness() const;
    int GetOpacity() const;
    int GetBlendMode() const;
    int GetSpacing() const { return m_spacing; }

    static constexpr int kBlendModeCount = 13;
    // The untranslated entry of a blend mode (context "BrushToolbarWidget").
    static const char* BlendModeName(int mode);
    // An int user value: the default when absent or not a number, clamped
    // to minimum..maximum; both cases with a log line naming the key.
    static int ReadStoredInt(const QString& key, int def, int minimum, int maximum);

signals:
    void HardnessChanged(int hardness);
    void OpacityChanged(int opacity);
    void FlowChanged(int flow);
    void SizeChanged(int size);
    void SpacingChanged(int spacing);

public slots:
    void SetHardness(int hardness);
    void SetOpacity(int opacity);
    void SetSize(int size);
    void SetSpacing(int spacing);
    void SetBlendMode(int mode);

protected slots:
    // The brush buttons and the dock (connected by SetBrushButtons).
    void OnShowSettingsMenu(bool checked);
    void OnVisibilityPanelChanged(bool visible);
    void OnShowSmallSettingsMenu(bool checked);
    // The panel's current brush or its parameters changed: the popup
    // button's icon and the hardness field's enabled state; bars with an
    // antialiasing box add theirs.
    virtual void OnCurrentBrushChanged(IBrush* brush);

protected:
    void SetBrushIconByTheme(QToolButton* button, IBrush* brush);

    // How a bar's brush buttons differ from the common form.
    enum BrushButtonOption {
        StandardButtons = 0,
        // The dock button is hidden and connected to nothing (the bar
        // reaches the brush settings only through its popup).
        DockButtonHidden = 1,
        // Both buttons keep the names their form gave them.
        KeepButtonNames = 2,
    };
    // The parts every bar repeats, given the bar's own controls: the popup
    // and dock buttons (object names "BRUSHSETTINGS", the dock button's
    // icon; a null dock button is a bar without one) and the hardness field
    // (null: none). Connects the buttons and the dock's visibility.
    void SetBrushButtons(QToolButton* popupButton, QToolButton* dockButton, QSpinBox* hardness,
                         int options = StandardButtons);

    // What a bar's EnableDynamicProperties does to the panel.
    enum Visibility { Unchanged, Shown, Hidden };
    struct PanelSetup
    {
        bool pages[8];        // 1 to 7 used; page 0 is never switched off
        Visibility flow;
        Visibility opacity;
        Visibility hardness;
        const char* opacityLabel; // null: unchanged
        // Runs once the pages are switched (the brush bar's dual brush).
        std::function<void(VLBrushSettings*)> afterPages = {};
    };
    // The panel steps (pages, controls, label, the remembered page back when
    // still on, else Brush Tip Shape), then the dock button. Returns the
    // panel, null when there is none (the steps are skipped).
    VLBrushSettings* SetUpPanel(const PanelSetup& setup);
    // The set-up of the spot healing and liquify bars: every dynamics page
    // off, the panel's opacity and hardness hidden, flow and label kept.
    static PanelSetup PanelWithoutDynamics() { return {{}, Unchanged, Hidden, Hidden, nullptr}; }
    // The links every bar adds after the base's: the popup's list follows the
    // panel and back, the current brush reaches OnCurrentBrushChanged, and
    // hardness both ways when the bar has a field.
    void ConnectBarLinks();
    // A bar's own link, removed by DisconnectSignals.
    void AddLink(const QMetaObject::Connection& link);
    // The antialiasing box of the bars that have one: ConnectBarLinks links
    // its toggles to the panel, OnCurrentBrushChanged enables it by the
    // brush and calls the UpdateAntialiasing hook.
    void SetAntialiasingBox(QCheckBox* box) { m_antialiasingBox = box; }
    // The box shows the brush's state with its link to the panel cut, so
    // showing is never written back (nothing without a panel or brush).
    void ShowAntialiasing(IBrush* brush);
    // The same for the panel's current brush.
    void ShowCurrentAntialiasing();

    // The fields the standard hooks act on (null: that hook keeps the
    // base's answer, nothing): SetSizeValue, SetHardnessValue and
    // SetOpacityValue set their field, the blend hooks step or pick in the
    // list, and with keepsSpacing SetSpacingValue stores and announces the
    // spacing. Each given field's valueChanged is relayed as the base
    // signal of its value. A bar with hooks of its own overrides them.
    struct StandardFields
    {
        QSpinBox* size = nullptr;
        QSpinBox* hardness = nullptr;
        QSpinBox* opacity = nullptr;
        QComboBox* blendModes = nullptr;
        bool keepsSpacing = true;
    };
    void SetStandardFields(const StandardFields& fields);

    // The standard hooks' helpers.
    int StoredSpacing() const { return m_spacing; }
    // Stores and announces a changed spacing.
    void StoreSpacing(int spacing);
    static void StepBlendList(QComboBox* list, int step);
    static void SelectBlendMode(QComboBox* list, int mode);

    QToolButton* PopupButton() const { return m_popupButton; }
    QToolButton* DockButton() const { return m_dockButton; }

private slots:
    void OnShortcutActivated(const QKeySequence& key, int id);
    void OnOpacityShortcut();

private:
    virtual void SetHardnessValue(int);
    virtual void SetOpacityValue(int);
    virtual void SetSizeValue(int);
    virtual void SetSpacingValue(int);
    virtual void SetNextBlendMode();
    virtual void SetPreviousBlendMode();
    virtual void SetBlendModeValue(int);

    static void RemoveLinks(QList<QMetaObject::Connection>& links);
    void LinkAntialiasing();

    int m_currentBrushIndex = 0;
    VLSmallBrushSettings* m_popup = nullptr;
    // Previous, next, then the twelve direct modes.
    KTShortcut* m_modeShortcuts[14] = {};
    QList<KTShortcut*> m_opacityShortcuts;
    QList<QMetaObject::Connection> m_baseLinks;
    QList<QMetaObject::Connection> m_barLinks;
    QToolButton* m_popupButton = nullptr;
    QToolButton* m_dockButton = nullptr;
    QSpinBox* m_hardness = nullptr;
    QCheckBox* m_antialiasingBox = nullptr;
    QMetaObject::Connection m_antialiasingLink;
    StandardFields m_fields;
    bool m_hasStandardFields = false;
    bool m_popupBlocked = false;
    int m_spacing = 10;
};
