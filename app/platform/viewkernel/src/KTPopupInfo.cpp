#include "KTPopupInfo.h"

#include "KTTitleBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimerEvent>

KTPopupInfo::KTPopupInfo(const QString& text, const QPixmap& pixmap, QWidget* parent)
    : KTWidget(parent, Qt::ToolTip | Qt::WindowStaysOnTopHint, true)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    TitleBar()->hide();
    IgnoreResize(true);
    IgnoreTitleMove(true);
    Content()->setObjectName(QStringLiteral("KTPopupInfoContent"));
    auto* row = new QHBoxLayout(Content());
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    m_picture = new QLabel(Content());
    m_picture->setPixmap(pixmap);
    m_picture->setVisible(!pixmap.isNull());
    row->addWidget(m_picture);
    m_text = new QLabel(text, Content());
    m_text->setObjectName(QStringLiteral("KTPopupInfoText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    row->addWidget(m_text, 1);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

KTPopupInfo::~KTPopupInfo() = default;

KTPopupInfo* KTPopupInfo::ShowTextPopup(const QString& text, const QPixmap& pixmap, int alignment,
                                        QWidget* parent, int shownTime, int fadeInTime, int fadeOutTime)
{
    auto* popup = new KTPopupInfo(text, pixmap, parent);
    popup->SetIntensifyTime(fadeInTime);
    popup->SetFadeTime(fadeOutTime);
    popup->adjustSize();
    QRect area;
    if (parent)
        area = parent->window()->frameGeometry();
    else if (QScreen* s = popup->screen())
        area = s->availableGeometry();
    popup->move(Place(area, popup->size(), alignment));
    popup->show();
    popup->m_timer = popup->startTimer(qMax(0, fadeInTime) + qMax(0, shownTime));
    return popup;
}

QString KTPopupInfo::GetText() const
{
    return m_text->text();
}

QPoint KTPopupInfo::Place(const QRect& area, const QSize& size, int alignment)
{
    int x = area.left() + (area.width() - size.width()) / 2;
    int y = area.top() + (area.height() - size.height()) / 2;
    if (alignment & Qt::AlignLeft)
        x = area.left();
    else if (alignment & Qt::AlignRight)
        x = area.left() + area.width() - size.width();
    if (alignment & Qt::AlignTop)
        y = area.top();
    else if (alignment & Qt::AlignBottom)
        y = area.top() + area.height() - size.height();
    return QPoint(x, y);
}

void KTPopupInfo::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer) {
        killTimer(m_timer);
        m_timer = 0;
        close();
        return;
    }
    KTWidget::timerEvent(event);
}
