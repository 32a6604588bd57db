#pragma once

// The combine-mode part shared by the selection and magic wand bars: four
// auto-exclusive buttons (replace, unite, subtract, intersect), the mode the
// user chose and, drawn over it, the mode the tool's held modifier keys imply
// (flags 1 Shift: unite, 2 Alt: subtract, 3 both: intersect; any other value,
// and every value with Control, shows the chosen mode).
//
// The bar owns the buttons' toggled connections to its own handlers and hands
// in how to make and cut them; while an overlay is drawn the connections are
// cut, so drawing it never changes the chosen mode. Emitting goes through the
// bar's signal.

#include "VLApplication.h"

#include <QAction>
#include <QToolButton>

#include <functional>

class VLCombineModeButtons
{
public:
    // buttons: replace, unite, subtract, intersect.
    void Init(QToolButton* const buttons[4], std::function<void(bool)> link, std::function<void(int)> emitState);

    // The mode the modifier flags imply, 0 without one.
    static int ModifierMode(int flags);
    int Effective() const;
    int Chosen() const { return m_state; }
    int Modifiers() const { return m_modifiers; }

    // A mode button toggled (mode 1 to 4).
    void Toggled(int mode, bool on);
    void SetState(int state);
    void SetModifiers(int flags);

    // The refine button takes the registered action, or waits disabled for
    // one.
    static void SetRefineAction(QToolButton* button, QAction* action, const QString& idleText);

    // How a bar makes and cuts its buttons' links to its four handlers.
    template <class Bar>
    static std::function<void(bool)> Linker(Bar* bar, QToolButton* const buttons[4], void (Bar::*const handlers[4])(bool))
    {
        QToolButton* const held[4] = {buttons[0], buttons[1], buttons[2], buttons[3]};
        return [bar, held, handlers](bool link) {
            for (int i = 0; i < 4; ++i) {
                if (link)
                    QObject::connect(held[i], &QToolButton::toggled, bar, handlers[i]);
                else
                    QObject::disconnect(held[i], &QToolButton::toggled, bar, handlers[i]);
            }
        };
    }

    // Follows the application's refine-selection action: the slot is called
    // now with the current one and again whenever another is registered.
    template <class Bar>
    static void FollowRefineAction(Bar* bar, void (Bar::*slot)(QAction*))
    {
        VLApplication* application = VLApplication::GetInstance();
        if (!application) {
            (bar->*slot)(nullptr);
            return;
        }
        QObject::connect(application, &VLApplication::RefineSelectionRegistered, bar, slot);
        (bar->*slot)(application->GetRefineSelection());
    }

private:
    // Checks the button of the mode (0 unchecks all; other values leave the
    // buttons).
    void Show(int mode);

    QToolButton* m_buttons[4] = {};
    std::function<void(bool)> m_link;
    std::function<void(int)> m_emit;
    int m_state = 0;
    int m_modifiers = 0;
};
