#include "KTInputLine.h"

#include "KTDialog.h"
#include "KTKernelLog.h"

#include <QAction>
#include <QApplication>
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
#include <QThread>
#include <QToolTip>
#include <QWidget>
#include <QWidgetAction>

#include <QtGui/private/qkeymapper_p.h>

#include <algorithm>
#include <exception>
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

// A key that can stand for a shortcut: neither a repeat nor a modifier alone.
bool IsStroke(const QKeyEvent* event)
{
    const int key = event->key();
    const bool modifierOnly = key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
                              key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_unknown || key == 0;
    return !event->isAutoRepeat() && !modifierOnly;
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

// A typed stroke as the line keeps it: what it stands for, and the key
// itself for the widget that has the keyboard of its window at its turn.
struct KeptStroke
{
    QList<QKeySequence> sequences;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    quint32 scanCode = 0;
    quint32 virtualKey = 0;
    quint32 nativeModifiers = 0;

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
        return QKeyEvent(type, key, modifiers, scanCode, virtualKey, nativeModifiers, text);
    }
};

struct KTInputLine::Private
{
    struct Command
    {
        QPointer<QObject> context;
        std::function<void()> run;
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
    // Due: nothing holds the line and commands wait for their turn.
    bool Due() const { return holds == 0 && !running && !commands.isEmpty(); }

    void Append(QObject* context, std::function<void()> command)
    {
        commands.append(Command{context, std::move(command)});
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

    // Carries out the commands in order while nothing holds the line. True
    // when a command brought up a window that took the input after it.
    bool Run()
    {
        scheduled = false;
        if (running)
            return false;
        bool took = false;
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
                return false;
            }
            Command command = commands.takeFirst();
            if (!command.context)
                continue;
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
                took = took || tookMeanwhile;
            }
            // What the command posted (a document switch, the commands'
            // states) is in before the next one is carried out.
            if (!commands.isEmpty())
                QCoreApplication::sendPostedEvents();
        }
        return took;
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

    bool OnPress(QObject* watched)
    {
        if (!Due())
            return false;
        const QPointer<QObject> target(watched);
        const bool took = Run();
        return took || target.isNull();
    }

    // The key press that follows a shortcut override the line kept is that
    // stroke's own: it reaches no widget (an item view would select all on
    // Ctrl+A at once, and the command run again at its turn).
    bool OnKeptPress(const QKeyEvent* key)
    {
        if (!keptPress || delivering)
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

    // A stroke the line takes: one with Control or one that a shortcut of
    // the program names, typed for a window of the program, that the widget
    // with the keyboard does not take itself (a field's Ctrl+A, a letter
    // typed into it). Carried out at once or kept, as the line is. What no
    // shortcut names and has no Control (Escape, a progress window's Cancel
    // by Space) is handled at once where it was typed.
    bool TakeStroke(QObject* watched, QKeyEvent* key)
    {
        if (!IsStroke(key))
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
        const KeptStroke stroke = KeptStroke::Of(key, std::move(sequences));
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
        if (QApplication::activeWindow() || delivering)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isVisible())
            return false;
        return TakeStroke(watched, key);
    }

    bool OnOverride(QObject* watched, QKeyEvent* key)
    {
        keptPress = false;
        if (Due()) {
            const QPointer<QObject> target(watched);
            if (Run()) {
                // Taken by the window a command brought up: no shortcut
                // answers it too.
                key->accept();
                return true;
            }
            if (!target)
                return true;
        }
        if (!MustWait() || delivering || !TakeStroke(watched, key))
            return false;
        NoteKept(key);
        // Taken: no shortcut answers it now.
        key->accept();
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
            // nothing.
            bool named = false;
            for (const QKeySequence& sequence : stroke.sequences)
                OwnersOf(sequence, target, target->focusWidget(), &named);
            if (named)
                Refuse(stroke.sequences.first().toString(QKeySequence::NativeText));
        });
    }

    // As typed into the window: the widget that has its keyboard (it keeps
    // it while the window is not in front) gets a key it takes itself, the
    // shortcuts the rest.
    bool CarryOutStroke(QWidget* window, const KeptStroke& stroke)
    {
        QWidget* focus = window->focusWidget();
        if (focus && focus->isVisible() && focus->isEnabled() && stroke.key != 0) {
            QKeyEvent press = stroke.Event(QEvent::KeyPress);
            if (TakenByWidget(focus, &press)) {
                const QScopedValueRollback<bool> own(delivering, true);
                QCoreApplication::sendEvent(focus, &press);
                QKeyEvent release = stroke.Event(QEvent::KeyRelease);
                QCoreApplication::sendEvent(focus, &release);
                return true;
            }
        }
        return KTInputLine::CarryOut(window, stroke.sequences);
    }

    // An entry of the program's menus clicked while the line is busy joins
    // it; the menus close as after any click.
    bool OnMenuRelease(QObject* watched, QMouseEvent* mouse)
    {
        if (!MustWait() || mouse->button() != Qt::LeftButton)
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
    // While a command is carried out: whether a window that takes the keys
    // came up meanwhile.
    bool tookMeanwhile = false;
    // While a kept stroke is handed to the widget with the keyboard.
    bool delivering = false;
    // The last stroke kept at its shortcut override, until its press.
    bool keptPress = false;
    int keptKey = 0;
    Qt::KeyboardModifiers keptModifiers;
    ulong keptTime = 0;
};

KTInputLine::KTInputLine(QObject* parent) : QObject(parent), d(new Private(this))
{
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
    const KeptStroke stroke = KeptStroke::Of(sequences);
    if (!line) {
        CarryOut(window, sequences);
        return;
    }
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
    line->d->ShowBusyCursor(false);
    line->d->Settle();
}

bool KTInputLine::CatchUp()
{
    KTInputLine* line = Instance();
    if (!line)
        return true;
    return !line->d->Due() || !line->d->Run();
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
    if (!window)
        return false;
    // The window's own focus widget: it keeps it while it is not in front.
    const QWidget* focus = window->focusWidget();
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

bool KTInputLine::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowBlocked:
        // A modal window of the toolkit's own (not one of our dialogs, which
        // say when they come) brought up by a command; a progress window
        // keeps the keys for the window behind it instead.
        if (!KeepingDialog(QApplication::activeModalWidget()))
            d->KeyTakingWindowCame();
        break;
    case QEvent::WindowUnblocked:
        if (d->waitingForModal) {
            d->waitingForModal = false;
            if (d->holds == 0)
                d->Schedule();
        }
        break;
    case QEvent::ShortcutOverride:
        return d->OnOverride(watched, static_cast<QKeyEvent*>(event));
    case QEvent::KeyPress:
        return d->OnKeptPress(static_cast<QKeyEvent*>(event)) || d->OnPress(watched) ||
               d->OnKeyWithoutKeyboard(watched, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
        return d->OnPress(watched);
    case QEvent::MouseButtonRelease:
        return d->OnMenuRelease(watched, static_cast<QMouseEvent*>(event));
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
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
