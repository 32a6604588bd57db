#include "KTKeptShortcuts.h"

#include "KTOperationProgressDlg.h"

#include <KTDialog.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSet>
#include <QShortcut>
#include <QShortcutEvent>
#include <QWidget>

#include <QtGui/private/qkeymapper_p.h>

#include <utility>

namespace {

// Menus in menus deeper than this are taken for a loop.
constexpr int kMenuDepth = 16;

// Flags of a stroke that no key sequence of the program names.
constexpr int kLooseModifiers = Qt::KeypadModifier | Qt::GroupSwitchModifier;

// Whether a shortcut of `widget` with this context takes a stroke typed on
// `window`, the window in front, whose keyboard `focus` has.
bool TakesStroke(Qt::ShortcutContext context, const QWidget* widget, const QWidget* window, const QWidget* focus)
{
    if (!widget->isVisible() || !widget->isEnabled())
        return false;
    switch (context) {
    case Qt::ApplicationShortcut:
        return true;
    case Qt::WidgetShortcut:
        return widget == focus;
    case Qt::WidgetWithChildrenShortcut: {
        const QWidget* up = focus;
        while (up && up != widget &&
               (up->windowType() == Qt::Widget || up->windowType() == Qt::Popup || up->windowType() == Qt::SubWindow))
            up = up->parentWidget();
        return up == widget;
    }
    case Qt::WindowShortcut:
        break;
    }
    if (widget->window() != window)
        return false;
    // Inside a document's own sub-window only while that one has the
    // keyboard.
    const QWidget* sub = widget;
    while (sub && sub->windowType() != Qt::SubWindow && !sub->isWindow())
        sub = sub->parentWidget();
    if (!sub || sub->windowType() != Qt::SubWindow)
        return true;
    for (const QWidget* up = focus; up; up = up->parentWidget()) {
        if (up == sub)
            return true;
    }
    return false;
}

// An action takes a stroke through any widget it is on; an entry of a menu
// through the places of the menu's own entry (the menu bar, another menu).
bool ActionTakesStroke(const QAction* action, Qt::ShortcutContext context, const QWidget* window,
                       const QWidget* focus, int depth)
{
    const QList<QWidget*> widgets = action->associatedWidgets();
    for (const QWidget* widget : widgets) {
        if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
            if (depth < kMenuDepth && ActionTakesStroke(menu->menuAction(), context, window, focus, depth + 1))
                return true;
        } else if (TakesStroke(context, widget, window, focus)) {
            return true;
        }
    }
    return false;
}

struct Owner
{
    QObject* object;
    // The shortcut object's own; an action's is the toolkit's secret, and
    // 0 is no registered shortcut's.
    int id;
};

// Every action that stands on a widget, each once, and every shortcut object
// with the widget it belongs to (but those of `except`).
template <class OnAction, class OnShortcut>
void VisitShortcutOwners(const OnAction& onAction, const OnShortcut& onShortcut, const QObject* except = nullptr)
{
    QSet<const QAction*> seen;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        const QList<QAction*> actions = widget->actions();
        for (QAction* action : actions) {
            if (seen.contains(action))
                continue;
            seen.insert(action);
            onAction(action);
        }
        if (widget == except)
            continue;
        for (QObject* child : widget->children()) {
            if (auto* shortcut = qobject_cast<QShortcut*>(child))
                onShortcut(widget, shortcut);
        }
    }
}

QList<Owner> OwnersOf(const QKeySequence& sequence, const QWidget* window, const QWidget* focus)
{
    QList<Owner> owners;
    VisitShortcutOwners(
        [&](QAction* action) {
            if (action->isEnabled() && action->isVisible() && action->shortcuts().contains(sequence) &&
                ActionTakesStroke(action, action->shortcutContext(), window, focus, 0))
                owners.append(Owner{action, 0});
        },
        [&](const QWidget* widget, QShortcut* shortcut) {
            if (shortcut->isEnabled() && shortcut->key() == sequence &&
                TakesStroke(shortcut->context(), widget, window, focus))
                owners.append(Owner{shortcut, shortcut->id()});
        });
    return owners;
}

} // namespace

KTKeptShortcuts::KTKeptShortcuts(QObject* parent) : QObject(parent) {}

KTKeptShortcuts* KTKeptShortcuts::Instance()
{
    // Goes with the application, and strokes still waiting with it.
    static QPointer<KTKeptShortcuts> instance;
    if (!instance)
        instance = new KTKeptShortcuts(QCoreApplication::instance());
    return instance;
}

QList<QKeySequence> KTKeptShortcuts::SequencesOf(QKeyEvent* event)
{
    QList<QKeySequence> sequences;
    const auto add = [&sequences](int combined) {
        const QKeySequence sequence(combined);
        if (!sequence.isEmpty() && !sequences.contains(sequence))
            sequences.append(sequence);
    };
    const QList<int> readings = QKeyMapper::possibleKeys(event);
    for (int reading : readings)
        add(reading);
    for (int reading : readings) {
        if (reading & kLooseModifiers)
            add(reading & ~kLooseModifiers);
    }
    if (event->key() == Qt::Key_Backtab)
        add(int(Qt::Key_Tab) | (int(event->modifiers()) & ~kLooseModifiers) | int(Qt::ShiftModifier));
    return sequences;
}

QList<QKeySequence> KTKeptShortcuts::ProgramSequences(const QObject* except)
{
    QSet<QKeySequence> sequences;
    const auto add = [&sequences](const QKeySequence& sequence) {
        if (sequence.count() == 1 && (sequence[0] & int(Qt::ControlModifier)))
            sequences.insert(sequence);
    };
    VisitShortcutOwners(
        [&](const QAction* action) {
            for (const QKeySequence& sequence : action->shortcuts())
                add(sequence);
        },
        [&](const QWidget*, const QShortcut* shortcut) { add(shortcut->key()); }, except);
    return sequences.values();
}

void KTKeptShortcuts::Hand(QWidget* window, const QList<QList<QKeySequence>>& strokes)
{
    if (!window || strokes.isEmpty() || !QCoreApplication::instance())
        return;
    KTKeptShortcuts* queue = Instance();
    for (const QList<QKeySequence>& sequences : strokes)
        queue->m_strokes.append(Stroke{window, sequences});
    queue->Schedule();
}

bool KTKeptShortcuts::CarryOut(QWidget* window, const QList<QKeySequence>& sequences)
{
    if (!window)
        return false;
    // The window's own focus widget: it keeps it while it is not in front.
    const QWidget* focus = window->focusWidget();
    for (const QKeySequence& sequence : sequences) {
        const QList<Owner> owners = OwnersOf(sequence, window, focus);
        if (owners.isEmpty())
            continue;
        QShortcutEvent event(sequence, owners.first().id, owners.size() > 1);
        QCoreApplication::sendEvent(owners.first().object, &event);
        return true;
    }
    return false;
}

void KTKeptShortcuts::Schedule()
{
    // While strokes are carried out, those handed meanwhile join them.
    if (m_scheduled || m_carrying)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, [this] { CarryOutNext(); }, Qt::QueuedConnection);
}

void KTKeptShortcuts::CarryOutNext()
{
    m_scheduled = false;
    if (m_carrying)
        return;
    const QScopedValueRollback<bool> carrying(m_carrying, true);
    for (;;) {
        while (!m_strokes.isEmpty() && !m_strokes.first().window)
            m_strokes.removeFirst();
        if (m_strokes.isEmpty())
            return;
        if (QGuiApplication::modalWindow()) {
            // Taken up again when the dialog ends: the windows it blocked
            // are told so.
            if (!m_waiting) {
                m_waiting = true;
                qApp->installEventFilter(this);
            }
            return;
        }
        const Stroke stroke = m_strokes.takeFirst();
        const quint64 runs = KTDialog::KeyTakingRuns();
        m_blockedMeanwhile = false;
        m_watchingBlocks = true;
        qApp->installEventFilter(this);
        CarryOut(stroke.window, stroke.sequences);
        m_watchingBlocks = false;
        if (!m_waiting)
            qApp->removeEventFilter(this);
        // The stroke opened a window that takes the keys (a close's
        // question, a file chooser): the strokes typed after it went there,
        // as keys typed while it shows go, not to the window behind.
        if (KTDialog::KeyTakingRuns() != runs || m_blockedMeanwhile) {
            m_strokes.clear();
            return;
        }
        // What the stroke posted (a document switch, the commands' states)
        // is in before the next one is carried out.
        if (!m_strokes.isEmpty())
            QCoreApplication::sendPostedEvents();
    }
}

bool KTKeptShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    // A modal window of the toolkit's own (not one of our dialogs, which
    // count their runs), opened by a stroke; a progress window keeps the
    // keys for the window behind it instead.
    if (m_watchingBlocks && event->type() == QEvent::WindowBlocked &&
        !qobject_cast<KTOperationProgressDlg*>(QApplication::activeModalWidget()))
        m_blockedMeanwhile = true;
    if (m_waiting && event->type() == QEvent::WindowUnblocked) {
        m_waiting = false;
        qApp->removeEventFilter(this);
        Schedule();
    }
    return QObject::eventFilter(watched, event);
}

KTShortcutKeeper::KTShortcutKeeper(QWidget* window, QObject* parent) : QObject(parent), m_window(window)
{
    if (m_window && qApp) {
        qApp->installEventFilter(this);
        m_keeping = true;
    }
}

KTShortcutKeeper::~KTShortcutKeeper()
{
    Hand();
}

void KTShortcutKeeper::Pause()
{
    if (!m_keeping)
        return;
    m_keeping = false;
    qApp->removeEventFilter(this);
}

void KTShortcutKeeper::Hand()
{
    Pause();
    KTKeptShortcuts::Hand(m_window, std::exchange(m_strokes, {}));
}

bool KTShortcutKeeper::IsKeptStroke(const QKeyEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = event->key();
    const bool modifierOnly = key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
                              key == Qt::Key_Meta || key == Qt::Key_unknown;
    return !event->isAutoRepeat() && !modifierOnly && (event->modifiers() & Qt::ControlModifier);
}

bool KTShortcutKeeper::eventFilter(QObject* watched, QEvent* event)
{
    // A modal window up meanwhile takes its keys itself.
    if (event->type() != QEvent::ShortcutOverride || QGuiApplication::modalWindow())
        return QObject::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (!IsKeptStroke(keyEvent))
        return QObject::eventFilter(watched, event);
    m_strokes.append(KTKeptShortcuts::SequencesOf(keyEvent));
    // Taken: no shortcut answers it now.
    keyEvent->accept();
    return true;
}
