#include "KTDialog.h"

#include "KTInputLine.h"

#include "KTKernelLog.h"
#include "KTKernelTesting.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>


class KTDialogPrivate
{
public:
    int result = 0;
    bool running = false;
    bool ending = false;
    QEventLoop* loop = nullptr;
    int* execResult = nullptr;
    // The window the dialog stood over when it was last shown.
    QPointer<QWidget> owner;
    bool keepsShortcuts = false;
    // Gone from the screen while the keyboard it asked for may still come
    // to it: the window system hands it over late without a window manager.
    bool handsKeyboardBack = false;

    // Gives the keyboard back to the window the dialog stood over, on the
    // next turn, unless another window of the program has it by then.
    static void GiveBack(KTDialog* dialog, const QPointer<QWidget>& owner)
    {
        const QPointer<QWidget> self(dialog);
        QMetaObject::invokeMethod(
            owner.data(),
            [owner, self] {
                QWidget* active = QApplication::activeWindow();
                if (owner && owner->isVisible() && (!active || active == self || !active->isVisible()))
                    owner->activateWindow();
            },
            Qt::QueuedConnection);
    }
};

namespace {

QPointer<QWidget>& TopLevel()
{
    static QPointer<QWidget> widget;
    return widget;
}

Qt::WindowFlags DialogFlags(Qt::WindowFlags flags)
{
    if ((flags & Qt::WindowType_Mask) == Qt::Widget)
        flags |= Qt::Dialog;
    return flags;
}

// Menus, pop-up lists and tool tips stand for the window they opened from.
QWidget* StandingWindow(QWidget* window)
{
    while (window && (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip))
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window;
}

// Keeps a modal dialog over the windows it belongs to while it runs: when one
// of them is exposed (it came over the dialog, or was shown again), the
// dialog and the dialogs it stands on are raised, innermost last.
class ModalKeeper : public QObject
{
public:
    explicit ModalKeeper(KTDialog* dialog) : m_dialog(dialog) { qApp->installEventFilter(this); }
    ~ModalKeeper() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType() && m_dialog && m_dialog->isVisible())
            RaiseOver(static_cast<QWindow*>(watched));
        return false;
    }

private:
    void RaiseOver(const QWindow* exposed)
    {
        QWindow* own = m_dialog->windowHandle();
        if (!own || exposed == own || QGuiApplication::modalWindow() != own)
            return;
        QList<QWindow*> dialogs{own};
        bool below = false;
        for (QWindow* w = own->transientParent(); w; w = w->transientParent()) {
            below = below || w == exposed;
            if (w->type() == Qt::Dialog && w->isVisible())
                dialogs.prepend(w);
        }
        if (!below)
            return;
        for (QWindow* w : qAsConst(dialogs))
            w->raise();
    }

    QPointer<KTDialog> m_dialog;
};

} // namespace

KTDialog::KTDialog(QWidget* parent, Qt::WindowFlags flags)
    : KTWidget(parent, DialogFlags(flags), false)
    , d(new KTDialogPrivate)
{
}

KTDialog::~KTDialog()
{
    if (d->loop)
        d->loop->exit(0);
    delete d;
}

int KTDialog::Exec(bool applicationModal)
{
    if (d->running) {
        KT_KERNEL_LOG(QStringLiteral("Dialog is already running."));
        return 0;
    }
    QPointer<KTDialog> guard(this);
    int result = 0;
    d->result = 0;
    d->execResult = &result;
    d->running = true;
    if (!d->keepsShortcuts)
        NoteKeyTakingRun();

    int scripted = 0;
    if (TakeScriptedAnswer(&scripted)) {
        if (!guard)
            return result;
        if (d->running)
            Done(scripted);
        if (guard)
            d->execResult = nullptr;
        return result;
    }

    const Qt::WindowModality oldModality = windowModality();
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    setWindowModality(applicationModal ? Qt::ApplicationModal : Qt::WindowModal);
    show();
    raise();
    activateWindow();
    const ModalKeeper keeper(this);

    QEventLoop loop;
    d->loop = &loop;
    if (d->running)
        loop.exec(QEventLoop::DialogExec);
    if (!guard)
        return result;
    d->loop = nullptr;
    d->execResult = nullptr;
    d->running = false;
    if (!isVisible())
        setWindowModality(oldModality);
    return result;
}

void KTDialog::Show()
{
    if (!isVisible() && !d->running)
        setWindowModality(Qt::NonModal);
    show();
    raise();
    activateWindow();
}

int KTDialog::Result() const
{
    return d->result;
}

void KTDialog::SetResult(int result)
{
    d->result = result;
}

bool KTDialog::IsRunning() const
{
    return d->running;
}

void KTDialog::SetTopLevelWidget(QWidget* widget)
{
    TopLevel() = widget;
}

QWidget* KTDialog::TopLevelWidget()
{
    return TopLevel().data();
}

QWidget* KTDialog::ActiveTopLevelWidget()
{
    QWidget* active = StandingWindow(QApplication::activeWindow());
    return active && active->isVisible() ? active : TopLevelWidget();
}

QWidget* KTDialog::OwnerWindow() const
{
    if (QWidget* parent = parentWidget())
        return parent->window();
    QWidget* owner = ActiveTopLevelWidget();
    if (owner == this)
        owner = TopLevelWidget();
    return owner != this ? owner : nullptr;
}

void KTDialog::Accept()
{
    Done(1);
}

void KTDialog::Reject()
{
    Done(0);
}

void KTDialog::Done(int result)
{
    d->result = result;
    if (d->execResult)
        *d->execResult = result;
    if (!d->running && !isVisible())
        return;
    if (d->ending)
        return;
    d->ending = true;
    d->running = false;
    QPointer<KTDialog> guard(this);
    hide();
    if (d->loop)
        d->loop->exit(0);
    if (result == 1)
        emit Accepted();
    else if (result == 0)
        emit Rejected();
    if (!guard)
        return;
    emit Finished(result);
    if (!guard)
        return;
    d->ending = false;
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

void KTDialog::NoteKeyTakingRun()
{
    KTInputLine::KeyTakingWindowCame();
}

bool KTDialog::KeepsShortcutsForItsWindow() const
{
    return d->keepsShortcuts;
}

void KTDialog::SetKeepsShortcutsForItsWindow(bool keeps)
{
    d->keepsShortcuts = keeps;
}

bool KTDialog::TakeScriptedAnswer(int* answer)
{
    return KTKernelTesting::TakeDialogAnswer(this, answer);
}

void KTDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || (event->modifiers() == Qt::KeypadModifier
                                                  && event->key() == Qt::Key_Enter)) {
        if (event->key() == Qt::Key_Escape) {
            Reject();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // The button the keyboard is on answers, as Space would: Tab to
            // "No" and Return must not say "Yes".
            auto* focused = qobject_cast<QPushButton*>(focusWidget());
            if (focused && isAncestorOf(focused) && focused->isVisible() && focused->isEnabled()) {
                focused->click();
                event->accept();
                return;
            }
            const auto buttons = findChildren<QPushButton*>();
            for (QPushButton* b : buttons) {
                if (b->isDefault() && b->isVisible() && b->isEnabled()) {
                    b->click();
                    event->accept();
                    return;
                }
            }
        }
    }
    KTWidget::keyPressEvent(event);
}

void KTDialog::closeEvent(QCloseEvent* event)
{
    // Closing by the title bar (or by the desktop) ends the run with 0.
    if (!d->ending && (d->running || isVisible()))
        Reject();
    event->accept();
}

void KTDialog::hideEvent(QHideEvent* event)
{
    // Going with the keyboard, the dialog hands it back to the window it
    // stood over: a desktop without a window manager gives it to nobody,
    // and the shortcuts typed next were lost.
    // Once the window system has taken the dialog's window away, since it
    // deactivates it only then; unless another window has the keyboard.
    // The toolkit has let go of the dialog as the active window by now; the
    // window system's focus is still its window when it had the keyboard.
    // One hidden before the keyboard it asked for came (a quick progress
    // window) gets it later all the same, and passes it back then.
    if (!event->spontaneous() && isWindow() && windowHandle() && d->owner && d->owner != this) {
        if (QGuiApplication::focusWindow() == windowHandle())
            KTDialogPrivate::GiveBack(this, d->owner);
        else
            d->handsKeyboardBack = true;
    }
    KTWidget::hideEvent(event);
}

void KTDialog::changeEvent(QEvent* event)
{
    KTWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !d->handsKeyboardBack || isVisible())
        return;
    if (isActiveWindow() || QGuiApplication::focusWindow() == windowHandle()) {
        d->handsKeyboardBack = false;
        KTDialogPrivate::GiveBack(this, d->owner);
    }
}

void KTDialog::showEvent(QShowEvent* event)
{
    d->handsKeyboardBack = false;
    if (!event->spontaneous() && isWindow()) {
        QWidget* over = OwnerWindow();
        if (over && !over->isVisible())
            over = nullptr;
        d->owner = over;
        // Shown before it is mapped: the window system takes the dialog as
        // the owner's. One with a parent has it from the toolkit already.
        if (!parentWidget() && windowHandle())
            windowHandle()->setTransientParent(over ? over->windowHandle() : nullptr);
        if (!testAttribute(Qt::WA_Moved)) {
            QRect area;
            if (over)
                area = over->frameGeometry();
            else if (QScreen* s = screen())
                area = s->availableGeometry();
            if (area.isValid()) {
                QRect r(QPoint(0, 0), size());
                r.moveCenter(area.center());
                move(r.topLeft());
                setAttribute(Qt::WA_Moved, false);
            }
        }
    }
    KTWidget::showEvent(event);
}

void KTDialog::timerEvent(QTimerEvent* event)
{
    KTWidget::timerEvent(event);
}
