#include "KTWidget.h"

#include "KTKernelTheme.h"
#include "KTTitleBar.h"
#include "KTWidget_p.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStyleOption>
#include <QVBoxLayout>

KTWidgetPrivate::KTWidgetPrivate(KTWidget* owner)
    : q(owner)
{
}

void KTWidgetPrivate::StartFadeIn()
{
    if (!q->isWindow() || intensifyTime <= 0)
        return;
    animation->stop();
    fade = FadeIn;
    animation->setDuration(intensifyTime);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    q->setWindowOpacity(0.0);
    animation->start();
}

void KTWidgetPrivate::StartFadeOut()
{
    animation->stop();
    fade = FadeOut;
    animation->setDuration(fadeTime);
    animation->setStartValue(q->windowOpacity());
    animation->setEndValue(0.0);
    animation->start();
}

void KTWidgetPrivate::OnFadeFinished()
{
    const FadeKind kind = fade;
    fade = NoFade;
    if (kind == FadeOut) {
        closingAfterFade = true;
        q->close();
        closingAfterFade = false;
        // A window shown again without a fade-in must not stay invisible.
        if (!q->isVisible())
            q->setWindowOpacity(1.0);
    }
}

void KTWidgetPrivate::UpdateMargins()
{
    const bool bare = (q->isWindow() && (q->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                      || (content && content->isHidden());
    layout->setContentsMargins(bare ? QMargins() : KTKernelTheme::Current().WidgetBorderMargins);
}

void KTWidgetPrivate::UpdateWindowButtons()
{
    if (QAbstractButton* min = titleBar->Button(KTTitleBar::MinimizeButtonKind))
        min->setVisible(!(q->windowState() & Qt::WindowMinimized) || q->isWindow());
    QAbstractButton* max = titleBar->Button(KTTitleBar::MaximizeButtonKind);
    QAbstractButton* restore = titleBar->Button(KTTitleBar::RestoreButtonKind);
    if (!max || !restore)
        return;
    const Qt::WindowStates state = q->windowState();
    max->setVisible(!(state & Qt::WindowMaximized));
    restore->setVisible(state & (Qt::WindowMaximized | Qt::WindowMinimized));
}

void KTWidgetPrivate::UpdateCursor(KTWidget::FrameArea area)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (area) {
    case KTWidget::LeftEdge:
    case KTWidget::RightEdge:
        shape = Qt::SizeHorCursor;
        break;
    case KTWidget::TopEdge:
    case KTWidget::BottomEdge:
        shape = Qt::SizeVerCursor;
        break;
    case KTWidget::TopLeftCorner:
    case KTWidget::BottomRightCorner:
        shape = Qt::SizeFDiagCursor;
        break;
    case KTWidget::TopRightCorner:
    case KTWidget::BottomLeftCorner:
        shape = Qt::SizeBDiagCursor;
        break;
    default:
        if (cursorSet) {
            q->unsetCursor();
            cursorSet = false;
        }
        return;
    }
    q->setCursor(shape);
    cursorSet = true;
}

QRect KTWidgetPrivate::ResizedGeometry(const QPoint& globalPos) const
{
    const QPoint delta = globalPos - pressGlobal;
    QRect r = startGeometry;
    const QSize minSize = q->minimumSize().expandedTo(q->minimumSizeHint().boundedTo(q->maximumSize()));
    const QSize maxSize = q->maximumSize();
    const bool left = dragArea == KTWidget::LeftEdge || dragArea == KTWidget::TopLeftCorner
                      || dragArea == KTWidget::BottomLeftCorner;
    const bool right = dragArea == KTWidget::RightEdge || dragArea == KTWidget::TopRightCorner
                       || dragArea == KTWidget::BottomRightCorner;
    const bool top = dragArea == KTWidget::TopEdge || dragArea == KTWidget::TopLeftCorner
                     || dragArea == KTWidget::TopRightCorner;
    const bool bottom = dragArea == KTWidget::BottomEdge || dragArea == KTWidget::BottomLeftCorner
                        || dragArea == KTWidget::BottomRightCorner;
    if (left) {
        const int w = qBound(minSize.width(), startGeometry.width() - delta.x(), maxSize.width());
        r.setLeft(startGeometry.right() - w + 1);
    } else if (right) {
        r.setWidth(qBound(minSize.width(), startGeometry.width() + delta.x(), maxSize.width()));
    }
    if (top) {
        const int h = qBound(minSize.height(), startGeometry.height() - delta.y(), maxSize.height());
        r.setTop(startGeometry.bottom() - h + 1);
    } else if (bottom) {
        r.setHeight(qBound(minSize.height(), startGeometry.height() + delta.y(), maxSize.height()));
    }
    return r;
}

KTWidget::KTWidget(QWidget* parent, Qt::WindowFlags flags, bool dropShadow)
    : QWidget(parent, flags | Qt::FramelessWindowHint)
    , d(new KTWidgetPrivate(this))
{
    d->dropShadow = dropShadow;
    setMouseTracking(true);

    d->layout = new QVBoxLayout(this);
    d->layout->setSpacing(0);
    d->titleBar = new KTTitleBar(this);
    d->layout->addWidget(d->titleBar);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("KTWIDGETCONTENT"));
    d->content = content;
    d->layout->addWidget(content, 1);
    content->installEventFilter(this);
    d->UpdateMargins();

    d->animation = new QPropertyAnimation(this, "windowOpacity", this);
    connect(d->animation, &QPropertyAnimation::finished, this, [this] { d->OnFadeFinished(); });
}

KTWidget::~KTWidget()
{
    delete d;
}

QWidget* KTWidget::Content() const
{
    return d->content;
}

QWidget* KTWidget::GetContent() const
{
    return d->content;
}

void KTWidget::SetContent(QWidget* content)
{
    if (!content || content == d->content)
        return;
    QWidget* old = d->content;
    content->setParent(this);
    d->layout->addWidget(content, 1);
    content->installEventFilter(this);
    d->content = content;
    content->show();
    delete old;
    d->UpdateMargins();
}

KTTitleBar* KTWidget::TitleBar() const
{
    return d->titleBar;
}

void KTWidget::SetTitleBarText(const QString& text)
{
    d->titleBar->SetText(text);
}

void KTWidget::IgnoreResize(bool ignore)
{
    d->ignoreResize = ignore;
}

bool KTWidget::IsResizeIgnored() const
{
    return d->ignoreResize;
}

void KTWidget::IgnoreTitleMove(bool ignore)
{
    d->ignoreTitleMove = ignore;
}

bool KTWidget::IsTitleMoveIgnored() const
{
    return d->ignoreTitleMove;
}

void KTWidget::SetIntensifyTime(int ms)
{
    d->intensifyTime = qMax(0, ms);
}

int KTWidget::GetIntensifyTime() const
{
    return d->intensifyTime;
}

void KTWidget::SetFadeTime(int ms)
{
    d->fadeTime = qMax(0, ms);
}

int KTWidget::GetFadeTime() const
{
    return d->fadeTime;
}

void KTWidget::CancelFadeAction(bool full)
{
    const KTWidgetPrivate::FadeKind kind = d->fade;
    if (kind == KTWidgetPrivate::NoFade) {
        if (full)
            setWindowOpacity(1.0);
        return;
    }
    d->animation->stop();
    d->fade = KTWidgetPrivate::NoFade;
    if (full) {
        setWindowOpacity(1.0);
    } else if (kind == KTWidgetPrivate::FadeOut) {
        d->fade = KTWidgetPrivate::FadeOut;
        d->OnFadeFinished();
    }
}

bool KTWidget::IsFading() const
{
    return d->fade != KTWidgetPrivate::NoFade;
}

void KTWidget::ShowMaximized()
{
    if (windowState() & Qt::WindowMaximized)
        return;
    if (!(windowState() & Qt::WindowMinimized))
        d->normalGeometry = geometry();
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) | Qt::WindowMaximized);
    if (isWindow()) {
        // A frameless window under a desktop without a window manager is
        // not resized by the state alone.
        QScreen* s = screen();
        if (s)
            setGeometry(s->availableGeometry());
    }
    if (!isVisible())
        show();
}

void KTWidget::ShowNormal()
{
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    if (!isVisible())
        show();
}

void KTWidget::ShowMinimized()
{
    if (isWindow())
        showMinimized();
    else
        setWindowState(windowState() | Qt::WindowMinimized);
}

QRect KTWidget::NormalGeometry() const
{
    return d->normalGeometry.isValid() ? d->normalGeometry : geometry();
}

QAbstractButton* KTWidget::AddMaximizeButton()
{
    QAbstractButton* b = d->titleBar->Button(KTTitleBar::MaximizeButtonKind);
    if (b)
        return b;
    b = d->titleBar->AddButton(KTTitleBar::MaximizeButtonKind);
    connect(b, &QAbstractButton::clicked, this, [this] { ShowMaximized(); });
    d->UpdateWindowButtons();
    return b;
}

QAbstractButton* KTWidget::AddRestoreButton()
{
    QAbstractButton* b = d->titleBar->Button(KTTitleBar::RestoreButtonKind);
    if (b)
        return b;
    b = d->titleBar->AddButton(KTTitleBar::RestoreButtonKind);
    connect(b, &QAbstractButton::clicked, this, [this] { ShowNormal(); });
    d->UpdateWindowButtons();
    return b;
}

QAbstractButton* KTWidget::AddMinimizeButton()
{
    QAbstractButton* b = d->titleBar->Button(KTTitleBar::MinimizeButtonKind);
    if (b)
        return b;
    b = d->titleBar->AddButton(KTTitleBar::MinimizeButtonKind);
    connect(b, &QAbstractButton::clicked, this, [this] { ShowMinimized(); });
    return b;
}

QAbstractButton* KTWidget::MaximizeButton() const
{
    return d->titleBar->Button(KTTitleBar::MaximizeButtonKind);
}

QAbstractButton* KTWidget::RestoreButton() const
{
    return d->titleBar->Button(KTTitleBar::RestoreButtonKind);
}

QAbstractButton* KTWidget::MinimizeButton() const
{
    return d->titleBar->Button(KTTitleBar::MinimizeButtonKind);
}

QAbstractButton* KTWidget::CloseButton() const
{
    return d->titleBar->Button(KTTitleBar::CloseButtonKind);
}

void KTWidget::SetHitTestBorder(int pixels)
{
    d->hitBorder = qMax(0, pixels);
}

int KTWidget::HitTestBorder() const
{
    return d->hitBorder;
}

KTWidget::FrameArea KTWidget::EdgeHitTest(const QRect& rect, const QPoint& pos, int border,
                                          bool horizontal, bool vertical)
{
    const int left = rect.left();
    const int right = rect.left() + rect.width(); // one past the last column
    const int top = rect.top();
    const int bottom = rect.top() + rect.height();
    const bool inLeft = pos.x() >= left && pos.x() < left + border;
    const bool inRight = pos.x() >= right - border && pos.x() < right;
    const bool inTop = pos.y() >= top && pos.y() < top + border;
    const bool inBottom = pos.y() >= bottom - border && pos.y() < bottom;
    FrameArea area = NoArea;
    if (horizontal) {
        if (inLeft)
            area = LeftEdge;
        if (inRight)
            area = RightEdge;
    }
    if (vertical) {
        if (inBottom)
            area = BottomEdge;
        if (inTop)
            area = TopEdge;
    }
    if (horizontal && vertical) {
        if (inLeft && inBottom)
            area = BottomLeftCorner;
        if (inRight && inBottom)
            area = BottomRightCorner;
        if (inLeft && inTop)
            area = TopLeftCorner;
        if (inRight && inTop)
            area = TopRightCorner;
    }
    return area;
}

KTWidget::FrameArea KTWidget::HitTest(const QPoint& pos) const
{
    if (!rect().contains(pos))
        return NoArea;
    const bool maximized = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
    if (!d->ignoreResize && !maximized) {
        const bool horizontal = minimumWidth() != maximumWidth();
        const bool vertical = minimumHeight() != maximumHeight();
        const FrameArea edge = EdgeHitTest(rect(), pos, d->hitBorder, horizontal, vertical);
        if (edge != NoArea)
            return edge;
    }
    if (d->ignoreTitleMove || !d->titleBar->isVisible())
        return NoArea;
    const QPoint inBar = d->titleBar->mapFrom(this, pos);
    if (!d->titleBar->rect().contains(inBar))
        return NoArea;
    QWidget* child = d->titleBar->childAt(inBar);
    if (child && child->objectName() == QLatin1String("TITLECONTENT"))
        return CaptionArea;
    return NoArea;
}

bool KTWidget::HasDropShadow() const
{
    return d->dropShadow;
}

QSize KTWidget::sizeHint() const
{
    if (d->content && d->content->isHidden() && d->titleBar->isVisibleTo(const_cast<KTWidget*>(this)))
        return d->titleBar->sizeHint();
    return QWidget::sizeHint();
}

QSize KTWidget::minimumSizeHint() const
{
    if (d->content && d->content->isHidden() && d->titleBar->isVisibleTo(const_cast<KTWidget*>(this)))
        return d->titleBar->minimumSizeHint();
    return QWidget::minimumSizeHint();
}

void KTWidget::setVisible(bool visible)
{
    if (visible && !d->shownOnce && isWindow() && !testAttribute(Qt::WA_Resized) && d->content
        && d->content->testAttribute(Qt::WA_Resized)
        && (!layout() || layout()->sizeConstraint() != QLayout::SetFixedSize)) {
        // Forms are sized on the content widget; the window takes that size
        // plus its own frame and title bar the first time it is shown.
        const QSize form = d->content->size().expandedTo(d->content->minimumSizeHint());
        const QMargins m = d->layout->contentsMargins();
        int h = form.height() + m.top() + m.bottom();
        if (d->titleBar->isVisibleTo(this))
            h += d->titleBar->sizeHint().height();
        resize(QSize(form.width() + m.left() + m.right(), h).expandedTo(minimumSizeHint()));
    }
    if (visible)
        d->shownOnce = true;
    QWidget::setVisible(visible);
}

bool KTWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->content && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        d->UpdateMargins();
    return QWidget::eventFilter(watched, event);
}

void KTWidget::WindowDeactivated(QEvent*)
{
}

bool KTWidget::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        WindowDeactivated(event);
    else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        // Qt drops the maximised state silently whenever the geometry is
        // set; a maximised kernel window is placed by its host (or by
        // ShowMaximized) and stays maximised until told otherwise.
        if (d->stickyState && (windowState() & d->stickyState) != d->stickyState)
            overrideWindowState(windowState() | d->stickyState);
        if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
            d->normalGeometry = geometry();
    }
    else if (event->type() == QEvent::WindowTitleChange)
        d->titleBar->SetText(windowTitle());
    else if (event->type() == QEvent::WindowIconChange && testAttribute(Qt::WA_SetWindowIcon))
        d->titleBar->SetIcon(windowIcon().pixmap(QSize(16, 16)));
    return QWidget::event(event);
}

void KTWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ThemeChange)
        d->UpdateMargins();
    if (event->type() == QEvent::WindowStateChange) {
        auto* e = static_cast<QWindowStateChangeEvent*>(event);
        d->stickyState = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        const bool wasMax = e->oldState() & Qt::WindowMaximized;
        const bool isMax = windowState() & Qt::WindowMaximized;
        if (isWindow() && wasMax && !isMax && !(windowState() & Qt::WindowMinimized)
            && d->normalGeometry.isValid())
            setGeometry(d->normalGeometry);
        if (!wasMax && isMax && !(e->oldState() & Qt::WindowMinimized) && !d->normalGeometry.isValid())
            d->normalGeometry = geometry();
        d->UpdateMargins();
        d->UpdateWindowButtons();
    }
    QWidget::changeEvent(event);
}

void KTWidget::timerEvent(QTimerEvent* event)
{
    QWidget::timerEvent(event);
}

void KTWidget::closeEvent(QCloseEvent* event)
{
    if (!d->closingAfterFade && d->fadeTime > 0 && isWindow() && isVisible()) {
        if (d->fade != KTWidgetPrivate::FadeOut)
            d->StartFadeOut();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void KTWidget::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        d->StartFadeIn();
    d->UpdateMargins();
    d->UpdateWindowButtons();
    QWidget::showEvent(event);
}

void KTWidget::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous() && d->fade == KTWidgetPrivate::FadeIn) {
        d->animation->stop();
        d->fade = KTWidgetPrivate::NoFade;
    }
    d->drag = KTWidgetPrivate::NoDrag;
    QWidget::hideEvent(event);
}

void KTWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const FrameArea area = HitTest(event->pos());
        // A maximised or minimised window stays where its host put it.
        const bool placed = windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
        if (area != NoArea && !(area == CaptionArea && placed)) {
            d->drag = area == CaptionArea ? KTWidgetPrivate::MoveDrag : KTWidgetPrivate::ResizeDrag;
            d->dragArea = area;
            d->pressGlobal = event->globalPos();
            d->startGeometry = geometry();
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void KTWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (d->drag != KTWidgetPrivate::NoDrag
        && (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        // The state changed under the drag (a double click maximised it).
        d->drag = KTWidgetPrivate::NoDrag;
    }
    if (d->drag == KTWidgetPrivate::MoveDrag) {
        move(d->startGeometry.topLeft() + (event->globalPos() - d->pressGlobal));
        event->accept();
        return;
    }
    if (d->drag == KTWidgetPrivate::ResizeDrag) {
        setGeometry(d->ResizedGeometry(event->globalPos()));
        event->accept();
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        const FrameArea area = HitTest(event->pos());
        d->UpdateCursor(area == CaptionArea ? NoArea : area);
    }
    QWidget::mouseMoveEvent(event);
}

void KTWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (d->drag != KTWidgetPrivate::NoDrag && event->button() == Qt::LeftButton) {
        d->drag = KTWidgetPrivate::NoDrag;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void KTWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is not a second press: it starts no drag. What it
    // means is up to whoever follows KTTitleBar::DoubleClicked.
    event->ignore();
}

void KTWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    if (d->dropShadow && isWindow()) {
        p.setPen(QColor(0, 0, 0, 90));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
