#include "KTInputLine.h"

#include "KTDialog.h"
#include "KTKernelLog.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSet>
#include <QShortcut>
#include <QShortcutEvent>
#include <QTabletEvent>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWidgetAction>

#include <QtGui/private/qkeymapper_p.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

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

// The owners that take the sequence on the window now; `named` tells
// whether any owner names it at all, enabled or not.
QList<Owner> OwnersOf(const QKeySequence& sequence, const QWidget* window, const QWidget* focus, bool* named)
{
    QList<Owner> owners;
    VisitShortcutOwners(
        [&](QAction* action) {
            if (!action->shortcuts().contains(sequence))
                return;
            *named = true;
            if (action->isEnabled() && action->isVisible() &&
                ActionTakesStroke(action, action->shortcutContext(), window, focus, 0))
                owners.append(Owner{action, 0});
        },
        [&](const QWidget* widget, QShortcut* shortcut) {
            if (shortcut->key() != sequence)
                return;
            *named = true;
            if (shortcut->isEnabled() && TakesStroke(shortcut->context(), widget, window, focus))
                owners.append(Owner{shortcut, shortcut->id()});
        });
    return owners;
}

// A key that can stand for a shortcut: not a modifier alone, and a repeat
// only where asked (a held key's repeats wait as its press does while the
// line is held).
bool IsStroke(const QKeyEvent* event, bool repeats = false)
{
    const int key = event->key();
    const bool modifierOnly = key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
                              key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_unknown || key == 0;
    return (repeats || !event->isAutoRepeat()) && !modifierOnly;
}

// Whether any action or shortcut object of the program has one of the
// sequences, enabled or not (Save is off while the work it waits for runs).
bool NamedByProgram(const QList<QKeySequence>& sequences)
{
    bool named = false;
    VisitShortcutOwners(
        [&](const QAction* action) {
            if (named)
                return;
            const QList<QKeySequence> keys = action->shortcuts();
            for (const QKeySequence& key : keys)
                named = named || sequences.contains(key);
        },
        [&](const QWidget*, const QShortcut* shortcut) { named = named || sequences.contains(shortcut->key()); });
    return named;
}

// A window that keeps what is typed into it for the window behind it (a
// progress window).
const KTDialog* KeepingDialog(const QWidget* window)
{
    const auto* dialog = qobject_cast<const KTDialog*>(window);
    return dialog && dialog->KeepsShortcutsForItsWindow() ? dialog : nullptr;
}

// The menu bar an entry of a menu is reached from, if any.
bool ReachedFromMenuBar(const QMenu* menu, int depth = 0)
{
    if (depth >= kMenuDepth)
        return false;
    const QList<QWidget*> places = menu->menuAction()->associatedWidgets();
    for (const QWidget* place : places) {
        if (qobject_cast<const QMenuBar*>(place))
            return true;
        if (const auto* parent = qobject_cast<const QMenu*>(place); parent && ReachedFromMenuBar(parent, depth + 1))
            return true;
    }
    return false;
}

} // namespace

// A typed key as the line keeps it: what it stands for, the key itself, and
// the widget that had the keyboard of its window when it was typed.
struct KeptStroke
{
    QList<QKeySequence> sequences;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    quint32 scanCode = 0;
    quint32 virtualKey = 0;
    quint32 nativeModifiers = 0;
    bool autoRepeat = false;
    // A key's release, kept behind the commands as its press was.
    bool release = false;
    QPointer<QWidget> focus;
    // Typed while a press waited in the line before it: the keyboard goes
    // where that press leaves it.
    bool afterPress = false;

    static KeptStroke Of(const QKeyEvent* event, QList<QKeySequence> sequences)
    {
        KeptStroke stroke;
        stroke.sequences = std::move(sequences);
        stroke.key = event->key();
        stroke.modifiers = event->modifiers();
        stroke.text = event->text();
        stroke.scanCode = event->nativeScanCode();
        stroke.virtualKey = event->nativeVirtualKey();
        stroke.nativeModifiers = event->nativeModifiers();
        stroke.autoRepeat = event->isAutoRepeat();
        stroke.release = event->type() == QEvent::KeyRelease;
        return stroke;
    }
    // A stroke known by its sequence alone (one that a window the run
    // blocks got, which only the shortcuts see).
    static KeptStroke Of(const QList<QKeySequence>& sequences)
    {
        KeptStroke stroke;
        stroke.sequences = sequences;
        if (sequences.isEmpty())
            return stroke;
        const int combined = sequences.first()[0];
        stroke.key = combined & ~int(Qt::KeyboardModifierMask);
        stroke.modifiers = Qt::KeyboardModifiers(combined & int(Qt::KeyboardModifierMask));
        const bool printable = stroke.key >= Qt::Key_Space && stroke.key <= Qt::Key_AsciiTilde;
        if (printable && !(stroke.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            const QChar character(stroke.key);
            stroke.text = stroke.modifiers & Qt::ShiftModifier ? QString(character) : QString(character.toLower());
        }
        return stroke;
    }
    QKeyEvent Event(QEvent::Type type) const
    {
        return QKeyEvent(type, key, modifiers, scanCode, virtualKey, nativeModifiers, text, autoRepeat);
    }
};

// A press that came while commands waited, with the moves and the release
// that followed it, as the window system gave them.
struct KeptGesture
{
    // The top-level window it was pressed in, and the widget it was given
    // to there.
    QPointer<QWidget> window;
    QPointer<QWidget> pressedOn;
    std::vector<std::unique_ptr<QInputEvent>> events;
};

namespace {

bool IsPointerPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::TabletPress;
}

bool IsPointerRelease(QEvent::Type type)
{
    return type == QEvent::MouseButtonRelease || type == QEvent::TabletRelease;
}

// The buttons down after the event, and the one it is about.
void ButtonsOf(const QEvent* event, Qt::MouseButton* button, Qt::MouseButtons* buttons)
{
    if (const auto* tablet = dynamic_cast<const QTabletEvent*>(event)) {
        *button = tablet->button();
        *buttons = tablet->buttons();
        return;
    }
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    *button = mouse->button();
    *buttons = mouse->buttons();
}

// A tablet event shares its private part with its copies: one is made
// afresh from its values, at a point of the widget it goes to.
std::unique_ptr<QTabletEvent> TabletEventAt(const QTabletEvent& from, const QPointF& at)
{
    auto made = std::make_unique<QTabletEvent>(
        from.type(), at, from.globalPosF(), from.deviceType(), from.pointerType(), from.pressure(), from.xTilt(),
        from.yTilt(), from.tangentialPressure(), from.rotation(), from.z(), from.modifiers(), from.uniqueId(),
        from.button(), from.buttons());
    made->setTimestamp(from.timestamp());
    return made;
}

std::unique_ptr<QInputEvent> CopyOf(const QEvent* event)
{
    if (const auto* tablet = dynamic_cast<const QTabletEvent*>(event))
        return TabletEventAt(*tablet, tablet->posF());
    return std::make_unique<QMouseEvent>(*static_cast<const QMouseEvent*>(event));
}

QEvent::Type MouseTypeOf(QEvent::Type tablet)
{
    switch (tablet) {
    case QEvent::TabletPress:
        return QEvent::MouseButtonPress;
    case QEvent::TabletRelease:
        return QEvent::MouseButtonRelease;
    default:
        return QEvent::MouseMove;
    }
}

// The keyboard goes with a press as the toolkit gives it: to the first
// widget from the one pressed up to its window that takes the keyboard by a
// click.
void GiveFocusForPress(QWidget* pressed)
{
    for (QWidget* widget = pressed; widget; widget = widget->parentWidget()) {
        if (widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus)) {
            widget->setFocus(Qt::MouseFocusReason);
            return;
        }
        if (widget->isWindow())
            return;
    }
}

// The widget a press at this screen point reaches now: the one it was
// given to while that one still stands there, else the one under the point
// in the window it was pressed in (another picture brought to the front
// meanwhile). A window not on the screen has only the one it was given to.
QWidget* PressedNow(QWidget* window, QWidget* pressedOn, const QPointF& global)
{
    if (!window->isVisible())
        return pressedOn;
    if (pressedOn && pressedOn->isVisible() && pressedOn->window() == window &&
        pressedOn->rect().contains(pressedOn->mapFromGlobal(global.toPoint())))
        return pressedOn;
    QWidget* child = window->childAt(window->mapFromGlobal(global.toPoint()));
    return child ? child : window;
}

// A kept event of a gesture as the window system would have handed it on
// at its turn: the press goes to the widget under its screen point in the
// window it was pressed in, the moves and the release follow the press
// there, as the toolkit's own grab of a pressed button has it.
void DeliverAtTurn(QWidget* window, QWidget* pressedOn, const QInputEvent* kept, QPointer<QWidget>* grab)
{
    if (const auto* menu = dynamic_cast<const QContextMenuEvent*>(kept)) {
        if (QWidget* target = *grab) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, target->mapFromGlobal(menu->globalPos()),
                                    menu->globalPos(), menu->modifiers());
            QCoreApplication::sendEvent(target, &event);
        }
        return;
    }
    const auto* tablet = dynamic_cast<const QTabletEvent*>(kept);
    const auto* mouse = tablet ? nullptr : static_cast<const QMouseEvent*>(kept);
    const QPointF global = tablet ? tablet->globalPosF() : mouse->screenPos();
    const QPointF inWindow = global + QPointF(window->mapFromGlobal(QPoint(0, 0)));
    if (IsPointerPress(kept->type()) || !*grab) {
        *grab = PressedNow(window, pressedOn, global);
        if (*grab && IsPointerPress(kept->type()))
            GiveFocusForPress(*grab);
    }
    QWidget* target = *grab;
    if (!target)
        return;
    const QPointF local = global + QPointF(target->mapFromGlobal(QPoint(0, 0)));
    if (tablet) {
        const std::unique_ptr<QTabletEvent> event = TabletEventAt(*tablet, local);
        event->setAccepted(false);
        QCoreApplication::sendEvent(target, event.get());
        // Gone with the pen's event, the widget takes nothing more.
        if (event->isAccepted() || !*grab)
            return;
        // Not taken as a pen's: the toolkit hands it on as the mouse.
        QMouseEvent asMouse(MouseTypeOf(tablet->type()), local, inWindow, global, tablet->button(),
                            tablet->buttons(), tablet->modifiers(), Qt::MouseEventSynthesizedByQt);
        asMouse.setTimestamp(tablet->timestamp());
        QCoreApplication::sendEvent(*grab, &asMouse);
        return;
    }
    QMouseEvent event(mouse->type(), local, inWindow, global, mouse->button(), mouse->buttons(), mouse->modifiers(),
                      mouse->source());
    event.setTimestamp(mouse->timestamp());
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

// What tells one pointer event from another: the toolkit hands the
// parents of a widget that does not take a press a mapped copy of it.
struct PointerKey
{
    QEvent::Type type = QEvent::None;
    ulong time = 0;
    QPointF at;
    int button = 0;
    static PointerKey Of(const QEvent* event)
    {
        PointerKey key;
        key.type = event->type();
        key.time = static_cast<const QInputEvent*>(event)->timestamp();
        if (const auto* tablet = dynamic_cast<const QTabletEvent*>(event)) {
            key.at = tablet->globalPosF();
            key.button = int(tablet->button());
        } else {
            key.at = static_cast<const QMouseEvent*>(event)->screenPos();
            key.button = int(static_cast<const QMouseEvent*>(event)->button());
        }
        return key;
    }
    bool operator==(const PointerKey& other) const
    {
        return type == other.type && time == other.time && at == other.at && button == other.button;
    }
};

struct KTInputLine::Private
{
    struct Command
    {
        QPointer<QObject> context;
        std::function<void()> run;
        // A kept press with its gesture.
        bool press = false;
    };
    // The pointer's state between a press and the release of its last
    // button: passed to the widgets as it comes, or kept in the line.
    enum class Pointer
    {
        Free,
        Live,
        Kept,
    };

    explicit Private(KTInputLine* owner) : q(owner) {}

    // The command being carried out asks for things at once; input that
    // comes inside a loop it runs (a question, a progress window) came after
    // the commands still waiting.
    bool MustWait() const
    {
        return holds > 0 || (!commands.isEmpty() && (!running || QThread::currentThread()->loopLevel() > runLevel));
    }
    bool IsBusy() const { return holds > 0 || !commands.isEmpty() || running; }
    // Commands wait for their turn: whatever comes now comes after them.
    bool Queued() const { return !commands.isEmpty() && MustWait(); }

    void Append(QObject* context, std::function<void()> command, bool press = false)
    {
        commands.append(Command{context, std::move(command), press});
        if (!watched.contains(context)) {
            watched.insert(context);
            QObject::connect(context, &QObject::destroyed, q, [this, context] {
                watched.remove(context);
                DropGone();
            });
        }
        ShowBusyCursor(true);
        Settle();
        if (holds == 0)
            Schedule();
    }

    void Schedule()
    {
        if (scheduled || running)
            return;
        scheduled = true;
        QMetaObject::invokeMethod(q, [this] { Run(); }, Qt::QueuedConnection);
    }

    // Carries out the commands in order while nothing holds the line, from
    // a turn of the event loop of their own: never inside the delivery of
    // an input event, whose receiver a command may close.
    void Run()
    {
        scheduled = false;
        if (running)
            return;
        const auto settle = qScopeGuard([this] {
            if (commands.isEmpty())
                ShowBusyCursor(false);
            Settle();
        });
        while (holds == 0 && !commands.isEmpty()) {
            // A window that takes the keys is up (a message after the
            // work): the commands wait for it, as typed ones would go to it.
            // A toolkit window without a widget (a desktop's file chooser)
            // counts as well.
            if (QGuiApplication::modalWindow() && !KeepingDialog(QApplication::activeModalWidget())) {
                waitingForModal = true;
                return;
            }
            // A menu open (one a press opened runs a loop of its own inside
            // that press): the commands wait for it to close. A press kept
            // behind the one that opened it is the menu's, as the menu takes
            // every press while it is open (the click on its entry).
            if (qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::activePopupWidget() &&
                !commands.first().press) {
                waitingForPopup = true;
                return;
            }
            Command command = commands.takeFirst();
            if (!command.context)
                continue;
            const bool press = command.press;
            {
                const QScopedValueRollback<bool> carrying(running, true);
                const QScopedValueRollback<bool> taking(tookMeanwhile, false);
                runLevel = QThread::currentThread()->loopLevel();
                // One that fails leaves the rest of the line to go on.
                try {
                    command.run();
                } catch (const std::exception& error) {
                    KT_KERNEL_LOG(QStringLiteral("A waiting command failed: %1").arg(QString::fromLocal8Bit(error.what())));
                }
            }
            // What the command posted (a document switch, the commands'
            // states, a closed window's deletion) is in before the next one
            // is carried out; no widget is receiving an event meanwhile.
            if (commands.isEmpty())
                continue;
            // What a press sets going for a turn of the event loop (an item
            // view's editor it opens) comes before the keys typed after it,
            // as the window system hands each event over in a turn of its
            // own.
            if (press && holds == 0) {
                scheduled = true;
                QTimer::singleShot(0, q, [this] { Run(); });
                return;
            }
            QCoreApplication::sendPostedEvents();
        }
    }

    // A window that takes the keys came up while a command of the line was
    // carried out: the commands waiting behind it then would have gone to
    // it. Those given once it has gone are kept.
    void KeyTakingWindowCame()
    {
        if (!running)
            return;
        tookMeanwhile = true;
        if (commands.isEmpty())
            return;
        commands.clear();
        Settle();
    }

    void Settle()
    {
        const bool now = IsBusy();
        if (now == busy)
            return;
        busy = now;
        // First of the application's filters again, ahead of those made
        // since (the key hook's): a key the line keeps reaches none of them.
        if (now)
            QCoreApplication::instance()->installEventFilter(q);
        emit q->busyChanged(now);
    }

    // Commands whose context went leave the line at once, so nothing waits
    // for them (a history cleared, a window closed).
    void DropGone()
    {
        commands.erase(std::remove_if(commands.begin(), commands.end(),
                                      [](const Command& command) { return command.context.isNull(); }),
                       commands.end());
        if (commands.isEmpty())
            ShowBusyCursor(false);
        Settle();
    }

    void ShowBusyCursor(bool show)
    {
        if (show == cursorShown || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        cursorShown = show;
        if (show)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    }

    // The window a stroke typed on `widget` is for, null when the window it
    // was typed into takes its keys itself (a question, a menu).
    static QWidget* WindowOfStroke(QWidget* widget)
    {
        QWidget* window = widget->window();
        if (const KTDialog* dialog = KeepingDialog(window)) {
            QWidget* owner = dialog->OwnerWindow();
            return owner != window ? owner : nullptr;
        }
        if (const QWidget* modal = QApplication::activeModalWidget(); modal && !KeepingDialog(modal))
            return nullptr;
        if (window->windowType() == Qt::Popup)
            return nullptr;
        // A floating panel's keys are its window's, as the toolkit has them.
        if (window->windowType() == Qt::Tool && window->parentWidget())
            return window->parentWidget()->window();
        return window;
    }

    // Whether the widget with the keyboard, or one around it, takes the key
    // for itself, as a text field takes Ctrl+A: then it alone gets it.
    bool TakenByWidget(QWidget* widget, const QKeyEvent* key)
    {
        QKeyEvent probe(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->nativeScanCode(),
                        key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                        ushort(key->count()));
        const DeliveryScope own(this);
        for (QWidget* up = widget; up; up = up->parentWidget()) {
            probe.ignore();
            static_cast<QObject*>(up)->event(&probe);
            if (probe.isAccepted())
                return true;
            if (up->isWindow())
                break;
        }
        return false;
    }

    // While the line hands on what it kept, or asks a widget about a key:
    // those events are its own and pass. Input that comes in a loop the
    // receiver runs meanwhile (a menu it opens) is the user's again.
    struct DeliveryScope
    {
        explicit DeliveryScope(Private* line) : line(line), before(line->deliveringAt)
        {
            line->deliveringAt = QThread::currentThread()->loopLevel();
        }
        ~DeliveryScope() { line->deliveringAt = before; }
        DeliveryScope(const DeliveryScope&) = delete;
        DeliveryScope& operator=(const DeliveryScope&) = delete;
        Private* line;
        int before;
    };
    bool Delivering() const { return deliveringAt >= 0 && deliveringAt == QThread::currentThread()->loopLevel(); }

    // The key press that follows a shortcut override the line kept is that
    // key's own: it reaches no widget (an item view would select all on
    // Ctrl+A at once, and the command run again at its turn).
    bool OnKeptPress(const QKeyEvent* key)
    {
        if (!keptPress || Delivering())
            return false;
        keptPress = false;
        return key->key() == keptKey && key->modifiers() == keptModifiers && key->timestamp() == keptTime;
    }

    void NoteKept(const QKeyEvent* key)
    {
        keptPress = true;
        keptKey = key->key();
        keptModifiers = key->modifiers();
        keptTime = key->timestamp();
    }

    // The window of ours whose keys wait behind the commands waiting: every
    // key typed there then (a letter into a field, a modifier, a repeat, a
    // release) comes after them, as the window system would have kept it.
    // Null for a window that takes its keys itself (a question, a menu) and
    // for a progress window, whose Escape and Space act on the work.
    QWidget* WindowKeptBehind(QWidget* widget, const QKeyEvent* key) const
    {
        if (!Queued() || key->key() == 0 || key->key() == Qt::Key_unknown || KeepingDialog(widget->window()))
            return nullptr;
        QWidget* window = WindowOfStroke(widget);
        return window && window->isVisible() ? window : nullptr;
    }

    // A key typed into a progress window is its window's: the widget that
    // has that window's keyboard gets it.
    KeptStroke Keep(QWidget* typedOn, QWidget* window, const QKeyEvent* key, QList<QKeySequence> sequences) const
    {
        KeptStroke stroke = KeptStroke::Of(key, std::move(sequences));
        stroke.focus = KeepingDialog(typedOn->window()) ? window->focusWidget() : typedOn;
        stroke.afterPress = PressWaits();
        return stroke;
    }

    bool PressWaits() const
    {
        return std::any_of(commands.begin(), commands.end(), [](const Command& command) { return command.press; });
    }

    // A stroke the line takes: one with Control or one that a shortcut of
    // the program names, typed for a window of the program, that the widget
    // with the keyboard does not take itself (a field's Ctrl+A, a letter
    // typed into it). Carried out at once or kept, as the line is. What no
    // shortcut names and has no Control (Escape, a progress window's Cancel
    // by Space) is handled at once where it was typed.
    bool TakeStroke(QObject* watched, QKeyEvent* key)
    {
        if (!IsStroke(key, MustWait()))
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        QWidget* window = WindowOfStroke(widget);
        if (!window || !window->isVisible() || TakenByWidget(widget, key))
            return false;
        QList<QKeySequence> sequences = SequencesOf(key);
        if (!(key->modifiers() & Qt::ControlModifier) && !NamedByProgram(sequences))
            return false;
        const KeptStroke stroke = Keep(widget, window, key, std::move(sequences));
        if (MustWait())
            SubmitStroke(window, stroke);
        else
            CarryOutStroke(window, stroke);
        return true;
    }

    // A stroke that reaches a window of the program while none has the
    // keyboard (a desktop without a window manager hands it to the window
    // under the pointer in the moment after a progress window went, before
    // the window it stood over has it back): the toolkit matches no shortcut
    // then and the widget gets the bare key. It is carried out, or joins the
    // line, as typed into that window.
    bool OnKeyWithoutKeyboard(QObject* watched, QKeyEvent* key)
    {
        if (QApplication::activeWindow() || Delivering())
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isVisible())
            return false;
        return TakeStroke(watched, key);
    }

    bool OnOverride(QObject* watched, QKeyEvent* key)
    {
        keptPress = false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || Delivering())
            return false;
        if (QWidget* window = WindowKeptBehind(widget, key)) {
            SubmitStroke(window, Keep(widget, window, key, SequencesOf(key)));
        } else if (!MustWait() || !TakeStroke(watched, key)) {
            return false;
        }
        NoteKept(key);
        // Taken: no shortcut answers it now.
        key->accept();
        return true;
    }

    // A key's release while commands wait comes after them too (the tools
    // follow the keys held down: the Alt of an Alt+click).
    bool OnRelease(QObject* watched, QKeyEvent* key)
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || Delivering())
            return false;
        QWidget* window = WindowKeptBehind(widget, key);
        if (!window)
            return false;
        SubmitStroke(window, Keep(widget, window, key, {}));
        return true;
    }

    void SubmitStroke(QWidget* window, const KeptStroke& stroke)
    {
        const QPointer<QWidget> target(window);
        KTInputLine::Submit(window, [this, target, stroke] {
            if (!target || CarryOutStroke(target, stroke))
                return;
            // Typed while the program was idle, a stroke whose commands are
            // all off does nothing; one kept while busy says why it did
            // nothing (only a key a shortcut names is refused).
            if (!stroke.sequences.isEmpty())
                Refuse(stroke.sequences.first().toString(QKeySequence::NativeText));
        });
    }

    // As typed into the window: the widget that had its keyboard when the
    // key was typed (the one a press before it left it to) gets a key it
    // takes itself, the shortcuts the rest; a key no shortcut names goes to
    // that widget as it is. False when the shortcuts that name it are off.
    bool CarryOutStroke(QWidget* window, const KeptStroke& stroke)
    {
        QWidget* focus = stroke.afterPress || !stroke.focus ? window->focusWidget() : stroke.focus.data();
        const bool reachable = focus && focus->isVisible() && focus->isEnabled() && stroke.key != 0;
        const DeliveryScope own(this);
        if (stroke.release) {
            if (reachable) {
                QKeyEvent release = stroke.Event(QEvent::KeyRelease);
                QCoreApplication::sendEvent(focus, &release);
            }
            return true;
        }
        QKeyEvent press = stroke.Event(QEvent::KeyPress);
        if (reachable && TakenByWidget(focus, &press)) {
            QCoreApplication::sendEvent(focus, &press);
            return true;
        }
        if (CarryOutFor(window, focus, stroke.sequences))
            return true;
        // No shortcut on takes it: as when typed, the widget with the
        // keyboard gets the key (a letter for the text being edited while the
        // tools' letters are off); one that no widget takes and a shortcut
        // names is refused with a sign.
        if (reachable) {
            press.setAccepted(false);
            QCoreApplication::sendEvent(focus, &press);
            if (press.isAccepted())
                return true;
        }
        bool named = false;
        for (const QKeySequence& sequence : stroke.sequences)
            OwnersOf(sequence, window, focus, &named);
        return !named;
    }

    // The first of the sequences that an enabled action or shortcut object
    // takes on the window whose keyboard `focus` has.
    static bool CarryOutFor(QWidget* window, const QWidget* focus, const QList<QKeySequence>& sequences)
    {
        for (const QKeySequence& sequence : sequences) {
            bool named = false;
            const QList<Owner> owners = OwnersOf(sequence, window, focus, &named);
            if (owners.isEmpty())
                continue;
            QShortcutEvent event(sequence, owners.first().id, owners.size() > 1);
            QCoreApplication::sendEvent(owners.first().object, &event);
            return true;
        }
        return false;
    }

    // A press that comes while commands wait, or while work holds the line,
    // joins it with the moves and the release that follow it; at its turn
    // the whole gesture goes to its window as the window system would have
    // given it then, so the press reaches what is under its point then. One
    // whose widget went meanwhile (its picture's window closed) is dropped
    // with its gesture. What acts on the work or answers a question (a
    // progress window's Cancel, a question's buttons, a menu) is handled at
    // once; so is the rest of a gesture whose press was.
    bool OnPointer(QObject* watched, QEvent* event)
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || Delivering())
            return false;
        // The same event handed on to the parents of a widget that did not
        // take it (the toolkit maps a copy for each): let pass already.
        const PointerKey key = PointerKey::Of(event);
        if (key == lastPassed)
            return false;
        const bool kept = KeepPointer(widget, event);
        if (!kept)
            lastPassed = key;
        return kept;
    }

    bool KeepPointer(QWidget* widget, QEvent* event)
    {
        const QEvent::Type type = event->type();
        Qt::MouseButton button = Qt::NoButton;
        Qt::MouseButtons buttons;
        ButtonsOf(event, &button, &buttons);
        // A press with no other button down begins a gesture: one before it
        // whose release never came is over. One given to the widgets as it
        // came goes on there at once: its receiver ends what the lost
        // release left open (a stroke still painting holds the line).
        const bool initial = IsPointerPress(type) && !(buttons & ~Qt::MouseButtons(button));
        if (initial && pointer == Pointer::Live) {
            restTo = nullptr;
            restWindow = nullptr;
            return false;
        }
        if (initial)
            EndGesture();
        switch (pointer) {
        case Pointer::Live: {
            const bool ends = (IsPointerRelease(type) || !IsPointerPress(type)) && buttons == Qt::NoButton;
            bool handedOn = false;
            if (restTo && restWindow && widget != restTo) {
                const DeliveryScope own(this);
                QPointer<QWidget> grab = restTo;
                DeliverAtTurn(restWindow, restTo, static_cast<const QInputEvent*>(event), &grab);
                event->accept();
                handedOn = true;
            }
            if (ends) {
                pointer = Pointer::Free;
                restTo = nullptr;
                restWindow = nullptr;
            }
            return handedOn;
        }
        case Pointer::Kept:
            // The pointer moved over the window with no button down: the
            // gesture's release went elsewhere.
            if (!IsPointerPress(type) && !IsPointerRelease(type) && buttons == Qt::NoButton) {
                EndGesture();
                return false;
            }
            gesture->events.push_back(CopyOf(event));
            if (IsPointerRelease(type) && buttons == Qt::NoButton)
                EndGesture();
            event->accept();
            return true;
        case Pointer::Free:
            break;
        }
        if (!IsPointerPress(type))
            return false;
        if (!MustWait() || TakesPressesAtOnce(widget)) {
            pointer = Pointer::Live;
            return false;
        }
        auto kept = std::make_shared<KeptGesture>();
        kept->window = widget->window();
        kept->pressedOn = widget;
        kept->events.push_back(CopyOf(event));
        gesture = kept;
        pointer = Pointer::Kept;
        Append(widget, [this, kept] { Replay(kept); }, true);
        event->accept();
        return true;
    }

    static bool TakesPressesAtOnce(const QWidget* widget)
    {
        const QWidget* window = widget->window();
        if (window->windowType() == Qt::Popup || KeepingDialog(window))
            return true;
        // A question up: its buttons answer it, and the windows it blocks
        // take nothing.
        return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
    }

    // The gesture still being given keeps what comes, replayed or dropped
    // with it; the next press begins anew.
    void EndGesture()
    {
        if (gesture)
            lastKept = gesture;
        gesture.reset();
        pointer = Pointer::Free;
    }

    // The context menu the toolkit makes of a kept right press or release
    // is that gesture's: it comes at its turn, after it.
    bool OnContextMenu(QObject* watched, QContextMenuEvent* menu)
    {
        if (menu->reason() != QContextMenuEvent::Mouse || !watched->isWidgetType() || Delivering())
            return false;
        const bool open = pointer == Pointer::Kept;
        std::shared_ptr<KeptGesture> kept = open ? gesture : lastKept.lock();
        // Still in line: the command that replays it holds it too.
        if (!kept || kept.use_count() < (open ? 3 : 2))
            return false;
        kept->events.push_back(std::make_unique<QContextMenuEvent>(QContextMenuEvent::Mouse, menu->pos(),
                                                                   menu->globalPos(), menu->modifiers()));
        menu->accept();
        return true;
    }

    void Replay(const std::shared_ptr<KeptGesture>& kept)
    {
        QWidget* window = kept->window;
        const bool open = gesture == kept;
        if (!window)
            return;
        // A menu open at its turn takes the gesture, wherever it was
        // pressed, as it takes every press while it shows.
        QWidget* popup = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activePopupWidget()
                                                                                  : nullptr;
        {
            const DeliveryScope own(this);
            QPointer<QWidget>& grab = grabbed;
            grab = nullptr;
            // By index: a loop the press runs (a menu it opens) may add the
            // moves that come meanwhile.
            for (size_t i = 0; i < kept->events.size() && kept->window; ++i)
                DeliverAtTurn(popup ? popup : window, popup ? nullptr : kept->pressedOn.data(), kept->events[i].get(),
                              &grab);
            // Released: the pointer rests where it was let go, with no button
            // down, as the next move the window system hands on says. A
            // receiver that missed the release (a stroke left painting)
            // ends what it began there, so nothing stays busy.
            const auto* last = kept->events.empty() ? nullptr : dynamic_cast<const QMouseEvent*>(kept->events.back().get());
            if (!open && grab && last && IsPointerRelease(last->type()) && last->buttons() == Qt::NoButton) {
                const QPointF global = last->screenPos();
                QMouseEvent rest(QEvent::MouseMove, global + QPointF(grab->mapFromGlobal(QPoint(0, 0))),
                                 global + QPointF(window->mapFromGlobal(QPoint(0, 0))), global, Qt::NoButton,
                                 Qt::NoButton, last->modifiers());
                rest.setTimestamp(last->timestamp());
                QCoreApplication::sendEvent(grab, &rest);
            }
        }
        // Its button still held: the rest of the gesture goes on live, to
        // the widget that took the press at its turn (the toolkit's own grab
        // still names the one it was pressed on, another picture's canvas
        // after a Ctrl+Tab before it).
        if (open && gesture == kept) {
            gesture.reset();
            pointer = Pointer::Live;
            restTo = grabbed;
            restWindow = popup ? popup : window;
        }
    }

    // An entry of the program's menus clicked while the line is busy joins
    // it; the menus close as after any click.
    bool OnMenuRelease(QObject* watched, QMouseEvent* mouse)
    {
        if (!MustWait() || mouse->button() != Qt::LeftButton || Delivering())
            return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || !ReachedFromMenuBar(menu))
            return false;
        QAction* action = menu->actionAt(mouse->pos());
        // One the work greys meanwhile joins as well: it is refused at its
        // turn when it is still off then.
        if (!action || action->menu() || action->isSeparator() || !action->isVisible() ||
            qobject_cast<QWidgetAction*>(action))
            return false;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (qobject_cast<QMenu*>(window) && window->isVisible())
                window->hide();
        }
        const QPointer<QMenu> from(menu);
        KTInputLine::Submit(action, [action, from] {
            if (!action->isEnabled()) {
                Instance()->d->Refuse(action->text());
                return;
            }
            action->activate(QAction::Trigger);
            if (from)
                emit from->triggered(action);
        });
        return true;
    }

    void Refuse(const QString& what)
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QString name = what;
            name.remove(QLatin1Char('&'));
            QToolTip::showText(QCursor::pos(), KTInputLine::tr("\"%1\" is not available now.").arg(name));
        }
        emit q->commandRefused();
    }

    // Every event of the process passes here before any filter or receiver
    // sees it; true when the line keeps it.
    bool Filter(QObject* receiver, QEvent* event)
    {
        switch (event->type()) {
        case QEvent::WindowBlocked:
            // A modal window of the toolkit's own (not one of our dialogs,
            // which say when they come) brought up by a command; a progress
            // window keeps the keys for the window behind it instead.
            if (receiver->isWidgetType() && !KeepingDialog(QApplication::activeModalWidget()))
                KeyTakingWindowCame();
            return false;
        case QEvent::WindowUnblocked:
            if (waitingForModal) {
                waitingForModal = false;
                if (holds == 0 && !commands.isEmpty())
                    Schedule();
            }
            return false;
        case QEvent::Hide:
            if (waitingForPopup && receiver->isWidgetType() &&
                static_cast<QWidget*>(receiver)->windowType() == Qt::Popup) {
                waitingForPopup = false;
                if (holds == 0 && !commands.isEmpty())
                    Schedule();
            }
            return false;
        case QEvent::ShortcutOverride:
            return OnOverride(receiver, static_cast<QKeyEvent*>(event));
        case QEvent::KeyPress:
            return OnKeptPress(static_cast<QKeyEvent*>(event)) ||
                   OnKeyWithoutKeyboard(receiver, static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease:
            return OnRelease(receiver, static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonRelease:
            // The press on the menu was the menu's own.
            if (pointer != Pointer::Kept && OnMenuRelease(receiver, static_cast<QMouseEvent*>(event))) {
                if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
                    EndGesture();
                return true;
            }
            return OnPointer(receiver, event);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return OnPointer(receiver, event);
        case QEvent::ContextMenu:
            return OnContextMenu(receiver, static_cast<QContextMenuEvent*>(event));
        default:
            return false;
        }
    }

    KTInputLine* q;
    int holds = 0;
    QList<Command> commands;
    // The contexts whose end is watched (once each).
    QSet<QObject*> watched;
    bool running = false;
    // The event loop level the running command was started at.
    int runLevel = 0;
    bool scheduled = false;
    bool busy = false;
    bool cursorShown = false;
    bool waitingForModal = false;
    bool waitingForPopup = false;
    // While a command is carried out: whether a window that takes the keys
    // came up meanwhile.
    bool tookMeanwhile = false;
    // The loop level at which the line hands on what it kept, -1 while it
    // does not.
    int deliveringAt = -1;
    // The last stroke kept at its shortcut override, until its press.
    bool keptPress = false;
    int keptKey = 0;
    Qt::KeyboardModifiers keptModifiers;
    ulong keptTime = 0;
    Pointer pointer = Pointer::Free;
    // The kept gesture still being given (its button held), and the last
    // one whose release came.
    std::shared_ptr<KeptGesture> gesture;
    std::weak_ptr<KeptGesture> lastKept;
    // Where a replayed gesture's press went, and, while its button is still
    // held, where the rest of it goes.
    QPointer<QWidget> grabbed;
    QPointer<QWidget> restTo;
    QPointer<QWidget> restWindow;
    // The last input event the notify hook looked at and let pass: the
    // application's filters see it next, and the line does not again.
    const QEvent* passed = nullptr;
    PointerKey lastPassed;
    QEvent::Type passedType = QEvent::None;
    ulong passedTime = 0;
};

namespace {

// The events the line looks at; every other passes it untouched (the hook
// and the filter see every event of the process).
bool LooksAt(QEvent::Type type)
{
    switch (type) {
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked:
    case QEvent::Hide:
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// The hook is called on every thread that delivers an event: only the
// thread of the line (the GUI thread, which alone makes and ends it) goes
// further, and only that thread touches the line itself.
std::atomic<QThread*> g_lineThread{nullptr};
KTInputLine* g_line = nullptr;

} // namespace

bool KTInputLine::SeeEvent(void** data)
{
    if (QThread::currentThread() != g_lineThread.load(std::memory_order_acquire))
        return false;
    KTInputLine* line = g_line;
    auto* receiver = static_cast<QObject*>(data[0]);
    auto* event = static_cast<QEvent*>(data[1]);
    if (!line || !receiver || !event || !LooksAt(event->type()))
        return false;
    if (!line->d->Filter(receiver, event)) {
        if (const auto* input = dynamic_cast<const QInputEvent*>(event)) {
            line->d->passed = event;
            line->d->passedType = event->type();
            line->d->passedTime = input->timestamp();
        }
        return false;
    }
    *static_cast<bool*>(data[2]) = true;
    return true;
}

bool KTInputLine::eventFilter(QObject* watched, QEvent* event)
{
    const auto* input = watched && LooksAt(event->type()) ? dynamic_cast<const QInputEvent*>(event) : nullptr;
    if (!input)
        return QObject::eventFilter(watched, event);
    if (event == d->passed && event->type() == d->passedType && input->timestamp() == d->passedTime) {
        d->passed = nullptr;
        // The application sends a key press that is not the window system's
        // its shortcut override only now: the press of a key kept there.
        return event->type() == QEvent::KeyPress && d->OnKeptPress(static_cast<const QKeyEvent*>(event));
    }
    return d->Filter(watched, event);
}

KTInputLine::KTInputLine(QObject* parent) : QObject(parent), d(new Private(this))
{
    g_line = this;
    g_lineThread.store(thread(), std::memory_order_release);
    // Once a process, and never taken back: the toolkit's table of hooks has
    // no lock, and other threads deliver events while the application ends.
    // With no line the hook does nothing.
    static const bool hooked = QInternal::registerCallback(QInternal::EventNotifyCallback, SeeEvent);
    Q_UNUSED(hooked)
    parent->installEventFilter(this);
}

namespace {

// Made with the application: a line made on first use would miss the keys
// typed before it, the first of the process among them.
void MakeLine()
{
    KTInputLine::Instance();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(MakeLine)

KTInputLine::~KTInputLine()
{
    if (g_line == this) {
        g_lineThread.store(nullptr, std::memory_order_release);
        g_line = nullptr;
    }
    d->ShowBusyCursor(false);
    delete d;
}

KTInputLine* KTInputLine::Instance()
{
    static QPointer<KTInputLine> instance;
    if (!instance && QCoreApplication::instance())
        instance = new KTInputLine(QCoreApplication::instance());
    return instance;
}

void KTInputLine::Hold()
{
    if (KTInputLine* line = Instance()) {
        ++line->d->holds;
        line->d->Settle();
    }
}

void KTInputLine::Release()
{
    KTInputLine* line = Instance();
    if (!line || line->d->holds == 0)
        return;
    if (--line->d->holds == 0 && !line->d->commands.isEmpty())
        line->d->Schedule();
    line->d->Settle();
}

bool KTInputLine::MustWait()
{
    const KTInputLine* line = Instance();
    return line && line->d->MustWait();
}

bool KTInputLine::IsBusy()
{
    const KTInputLine* line = Instance();
    return line && line->d->IsBusy();
}

void KTInputLine::Submit(QObject* context, std::function<void()> command)
{
    if (!context || !command)
        return;
    KTInputLine* line = Instance();
    if (!line || !line->d->MustWait()) {
        command();
        return;
    }
    line->d->Append(context, std::move(command));
}

void KTInputLine::SubmitStroke(QWidget* window, const QList<QKeySequence>& sequences)
{
    if (!window || sequences.isEmpty())
        return;
    KTInputLine* line = Instance();
    KeptStroke stroke = KeptStroke::Of(sequences);
    if (!line) {
        CarryOut(window, sequences);
        return;
    }
    stroke.afterPress = line->d->PressWaits();
    if (!line->d->MustWait()) {
        line->d->CarryOutStroke(window, stroke);
        return;
    }
    line->d->SubmitStroke(window, stroke);
}

bool KTInputLine::IsWaiting(const QObject* context)
{
    const KTInputLine* line = Instance();
    if (!line || !context)
        return false;
    const QList<Private::Command>& commands = line->d->commands;
    return std::any_of(commands.begin(), commands.end(),
                       [context](const Private::Command& command) { return command.context == context; });
}

void KTInputLine::KeyTakingWindowCame()
{
    if (KTInputLine* line = Instance())
        line->d->KeyTakingWindowCame();
}

void KTInputLine::DropWaiting()
{
    KTInputLine* line = Instance();
    if (!line)
        return;
    line->d->commands.clear();
    line->d->EndGesture();
    line->d->ShowBusyCursor(false);
    line->d->Settle();
}

QList<QKeySequence> KTInputLine::SequencesOf(QKeyEvent* event)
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

QList<QKeySequence> KTInputLine::ProgramSequences(const QObject* except)
{
    QSet<QKeySequence> sequences;
    const auto add = [&sequences](const QKeySequence& sequence) {
        if (sequence.count() == 1)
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

bool KTInputLine::CarryOut(QWidget* window, const QList<QKeySequence>& sequences)
{
    // The window's own focus widget: it keeps it while it is not in front.
    return window && Private::CarryOutFor(window, window->focusWidget(), sequences);
}

KTInputLineHold::~KTInputLineHold()
{
    Reset();
}

void KTInputLineHold::Take()
{
    if (m_held)
        return;
    m_held = true;
    KTInputLine::Hold();
}

void KTInputLineHold::Reset()
{
    if (!m_held)
        return;
    m_held = false;
    KTInputLine::Release();
}
