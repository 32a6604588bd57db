#include "KTDialog.h"

#include "KTKernelLog.h"
#include "KTKernelTesting.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

class KTDialogPrivate
{
public:
    int result = 0;
    bool running = false;
    bool ending = false;
    QEventLoop* loop = nullptr;
    int* execResult = nullptr;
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

void KTDialog::showEvent(QShowEvent* event)
{
    if (!event->spontaneous() && isWindow() && !testAttribute(Qt::WA_Moved)) {
        QWidget* over = parentWidget() ? parentWidget()->window() : TopLevelWidget();
        QRect area;
        if (over && over != this && over->isVisible())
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
    KTWidget::showEvent(event);
}

void KTDialog::timerEvent(QTimerEvent* event)
{
    KTWidget::timerEvent(event);
}
