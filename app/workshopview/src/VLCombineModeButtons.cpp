/*
 * Runs four mode buttons with a lasting choice, m_state, and a temporary one laid over it while
 * modifier keys are held. Modes 1 to 4 stand for buttons 0 to 3, and 0 means no mode. Init must
 * come first, as the other methods use the buttons and callbacks it stores.
 */
#include "VLCombineModeButtons.h"

void VLCombineModeButtons::Init(QToolButton* const buttons[4], std::function<void(bool)> link,
                                std::function<void(int)> emitState)
{
    for (int i = 0; i < 4; ++i)
        m_buttons[i] = buttons[i];
    m_link = std::move(link);
    m_emit = std::move(emitState);
    // The first checked button gives the start state: if the third is checked, m_state becomes 3.
    // Nothing is emitted for it.
    m_state = 0;
    for (int i = 0; i < 4; ++i) {
        if (m_buttons[i]->isChecked()) {
            m_state = i + 1;
            break;
        }
    }
    m_modifiers = 0;
    m_link(true);
}

int VLCombineModeButtons::ModifierMode(int flags)
{
    switch (flags) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 4;
    default:
        return 0;
    }
}

// With m_state 1 and flags 2 the result is 3; once the flags return to 0 it is 1 again.
int VLCombineModeButtons::Effective() const
{
    const int overlay = ModifierMode(m_modifiers);
    return overlay != 0 ? overlay : m_state;
}

// The button going off is ignored, since the one going on carries the new mode. Under an overlay
// the mode is stored silently, because the effective mode has not changed.
void VLCombineModeButtons::Toggled(int mode, bool on)
{
    if (!on)
        return;
    const int previous = m_state;
    m_state = mode;
    if (ModifierMode(m_modifiers) != 0)
        return;
    if (previous != mode)
        m_emit(mode);
}

void VLCombineModeButtons::Show(int mode)
{
    if (mode == 0) {
        // An auto-exclusive button refuses to be unchecked on its own.
        for (QToolButton* button : m_buttons) {
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    } else if (mode >= 1 && mode <= 4) {
        m_buttons[mode - 1]->setChecked(true);
    }
}

void VLCombineModeButtons::SetState(int state)
{
    if (state == m_state || state < 0 || state > 4)
        return;
    if (state == 0) {
        const int before = Effective();
        m_link(false);
        Show(0);
        m_state = 0;
        // Keep the overlay on screen while the keys are held.
        Show(Effective());
        m_link(true);
        if (before != 0)
            m_emit(Effective());
        return;
    }
    if (m_buttons[state - 1]->isChecked()) {
        // The button already shows a modifier mode: no toggle will come.
        Toggled(state, true);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (i != state - 1) {
            m_buttons[i]->setAutoExclusive(false);
            m_buttons[i]->setChecked(false);
            m_buttons[i]->setAutoExclusive(true);
        }
    }
    m_buttons[state - 1]->setChecked(true);
    if (ModifierMode(m_modifiers) != 0) {
        // Keep the overlay on screen while the keys are held.
        m_link(false);
        Show(Effective());
        m_link(true);
    }
}

void VLCombineModeButtons::SetModifiers(int flags)
{
    if (flags == m_modifiers)
        return;
    const int before = Effective();
    m_modifiers = flags;
    // Unlinked while the overlay is shown; otherwise its toggle would be stored in m_state and the
    // lasting choice lost.
    m_link(false);
    Show(Effective());
    m_link(true);
    const int after = Effective();
    if (after != before)
        m_emit(after);
}

void VLCombineModeButtons::SetRefineAction(QToolButton* button, QAction* action, const QString& idleText)
{
    if (action) {
        button->setDefaultAction(action);
        return;
    }
    // The old default action must go first, or its later changes would overwrite the idle text and
    // the disabled state.
    if (QAction* old = button->defaultAction())
        button->removeAction(old);
    button->setText(idleText);
    button->setEnabled(false);
}
