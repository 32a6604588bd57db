/*
 * A document window inside an MDI area, with its own title bar, state changes and drop handling.
 * Title bar clicks go through ShowMinimized, ShowMaximized and ShowNormal into ChangeState, which
 * saves the normal geometry, sets the state and emits a signal. A program-wide event filter marks
 * a sub-window active when the mouse is pressed inside it. The resulting state event reaches
 * changeEvent, which recolours the caption.
 */
#include "KTMdiSubWindow.h"

#include "KTKernelTheme.h"
#include "KTTitleBar.h"
#include "KTWidget_p.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

class KTMdiSubWindowPrivate
{
public:
    // Becomes null by itself if the widget is destroyed elsewhere, so GetWidget does not return a
    // dangling pointer.
    QPointer<QWidget> widget;
    bool ignoreActions = false;
};

namespace {

// One filter for the whole program: a press anywhere inside a sub-window
// activates it, also when a child (the document view) takes the press.
class KTSubWindowActivator : public QObject
{
public:
    using QObject::QObject;

    static void Install()
    {
        // The filter belongs to the application and dies with it. The guarded pointer then turns
        // null, so a later application object gets a filter of its own.
        static QPointer<KTSubWindowActivator> instance;
        if (!instance && qApp) {
            instance = new KTSubWindowActivator(qApp);
            qApp->installEventFilter(instance);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Application filters see events for plain objects too, so the widget check must precede
        // the cast.
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            // Walks up from the pressed widget to the innermost enclosing sub-window, so nested
            // content activates its nearest host.
            for (QWidget* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
                if (auto* sub = qobject_cast<KTMdiSubWindow*>(w)) {
                    // An already active window is left alone, which avoids a state event on every
                    // press.
                    if (!(sub->windowState() & Qt::WindowActive))
                        sub->setWindowState(sub->windowState() | Qt::WindowActive);
                    break;
                }
                // Stops at a top-level window, so a press in a dialog or popup owned by a
                // sub-window does not activate it.
                if (w->isWindow())
                    break;
            }
        }
        // Never consumes the press; the widget under the mouse still handles it.
        return false;
    }
};

} // namespace

KTMdiSubWindow::KTMdiSubWindow(QWidget* parent)
    : KTWidget(parent, Qt::SubWindow, false)
    , d(new KTMdiSubWindowPrivate)
{
    KTSubWindowActivator::Install();
    setObjectName(QStringLiteral("KTMdiSubWindow"));
    auto* box = new QVBoxLayout(Content());
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    KTTitleBar* bar = TitleBar();
    QAbstractButton* min = bar->AddButton(KTTitleBar::MinimizeButtonKind);
    QAbstractButton* max = bar->AddButton(KTTitleBar::MaximizeButtonKind);
    QAbstractButton* restore = bar->AddButton(KTTitleBar::RestoreButtonKind);
    QAbstractButton* close = bar->Button(KTTitleBar::CloseButtonKind);
    // Cuts the links from the close button to the title bar, so that the bar does not act on the
    // click past the ignoreActions check below.
    disconnect(close, nullptr, bar, nullptr);
    connect(min, &QAbstractButton::clicked, this, [this] {
        if (!d->ignoreActions)
            ShowMinimized();
    });
    connect(max, &QAbstractButton::clicked, this, [this] {
        if (!d->ignoreActions)
            ShowMaximized();
    });
    connect(restore, &QAbstractButton::clicked, this, [this] {
        if (!d->ignoreActions)
            ShowNormal();
    });
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (!d->ignoreActions)
            this->close();
    });
    // A left double click toggles: a maximised or minimised window goes back to normal, any other
    // is maximised.
    connect(bar, &KTTitleBar::DoubleClicked, this, [this](Qt::MouseButton button) {
        if (d->ignoreActions || button != Qt::LeftButton)
            return;
        if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
            ShowNormal();
        else
            ShowMaximized();
    });
    restore->hide();
    UpdateTitleColour();
}

KTMdiSubWindow::~KTMdiSubWindow()
{
    delete d;
}

// Takes ownership of the widget and deletes the one held before. Passing null just empties the
// window; to keep the old widget alive, call ReturnWidget first.
void KTMdiSubWindow::SetWidget(QWidget* widget)
{
    // Setting the same widget again must stop here, or the next step would delete it.
    if (widget == d->widget)
        return;
    delete d->widget.data();
    d->widget = widget;
    if (widget) {
        widget->setParent(Content());
        Content()->layout()->addWidget(widget);
        // Changing the parent hides a widget, so it has to be shown again.
        widget->show();
    }
}

QWidget* KTMdiSubWindow::GetWidget() const
{
    return d->widget;
}

// Hands the widget back to the caller, who then owns it: it has no parent, and this window will no
// longer delete it. Gives null when there is none.
QWidget* KTMdiSubWindow::ReturnWidget()
{
    QWidget* widget = d->widget;
    if (!widget)
        return nullptr;
    Content()->layout()->removeWidget(widget);
    widget->setParent(nullptr);
    d->widget = nullptr;
    return widget;
}

void KTMdiSubWindow::ChangeState(Qt::WindowStates newState)
{
    const Qt::WindowStates old = windowState();
    // Activation alone is no change here: going from minimised and active to merely minimised
    // returns without a signal.
    if ((old & ~Qt::WindowActive) == (newState & ~Qt::WindowActive))
        return;
    // Saved only when leaving the normal state. Going from maximised to minimised must not
    // overwrite it with the maximised geometry.
    if (!(old & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        KTWidgetPrivate::Get(this)->normalGeometry = geometry();
    // Handlers run during the state change and may delete this window, so the signal is sent only
    // if it still exists.
    QPointer<KTMdiSubWindow> guard(this);
    setWindowState(newState);
    if (guard)
        emit StateChanged(old, windowState());
}

void KTMdiSubWindow::ShowMaximized()
{
    const Qt::WindowStates s = windowState();
    // Only the minimised and full-screen flags are dropped, so activation is preserved.
    ChangeState((s & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) | Qt::WindowMaximized);
}

void KTMdiSubWindow::ShowNormal()
{
    ChangeState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void KTMdiSubWindow::ShowMinimized()
{
    // Keeps the maximised flag, so a window can be both; ShowNormal clears the two together.
    ChangeState(windowState() | Qt::WindowMinimized);
}

bool KTMdiSubWindow::IsMinimized() const
{
    return windowState() & Qt::WindowMinimized;
}

// Blocks only the title bar's buttons and double click. Direct calls to the Show methods, and
// drops, still work.
void KTMdiSubWindow::IgnoreAllActions(bool ignore)
{
    d->ignoreActions = ignore;
}

bool KTMdiSubWindow::IsIgnoringActions() const
{
    return d->ignoreActions;
}

void KTMdiSubWindow::changeEvent(QEvent* event)
{
    KTWidget::changeEvent(event);
    // Activation is part of the window state, so gaining or losing it arrives here as well.
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ThemeChange) {
        UpdateTitleColour();
        update();
    }
}

void KTMdiSubWindow::paintEvent(QPaintEvent* event)
{
    // The base paints first, otherwise it could cover the one-pixel border.
    KTWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(KTKernelTheme::Current().MdiWindowTitleColor);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void KTMdiSubWindow::UpdateTitleColour()
{
    const KTKernelTheme& theme = KTKernelTheme::Current();
    const QColor colour = (windowState() & Qt::WindowActive) ? theme.MdiKeyWindowTitleTextColor
                                                             : theme.MdiNotKeyWindowTitleTextColor;
    // The caption's own rule, so the key window stands out whatever the
    // theme's general title bar rule says.
    TitleBar()->Caption()->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
}

void KTMdiSubWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepts by kind of data only; whether the URLs are local files is sorted out in dropEvent.
    if (event->mimeData()->hasUrls() || event->mimeData()->hasImage())
        event->acceptProposedAction();
}

void KTMdiSubWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls() || event->mimeData()->hasImage())
        event->acceptProposedAction();
}

void KTMdiSubWindow::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void KTMdiSubWindow::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    const int buttons = int(event->mouseButtons());
    // URLs win over image data: a drag that carries both is delivered as files.
    if (data->hasUrls()) {
        QStringList files;
        const auto urls = data->urls();
        for (const QUrl& url : urls) {
            // Remote URLs are skipped. If no local file is left, no signal is sent, though the
            // drop still counts as accepted.
            if (url.isLocalFile())
                files.append(url.toLocalFile());
        }
        if (!files.isEmpty())
            emit DropFiles(files, buttons);
        event->acceptProposedAction();
        return;
    }
    if (data->hasImage()) {
        const QVariant v = data->imageData();
        QImage image = v.value<QImage>();
        // Some sources supply a pixmap instead of an image, so that is converted when the first
        // attempt gives nothing.
        if (image.isNull() && v.canConvert<QPixmap>())
            image = v.value<QPixmap>().toImage();
        emit DropImage(image, buttons);
        event->acceptProposedAction();
    }
}
