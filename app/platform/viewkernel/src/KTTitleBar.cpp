#include "KTTitleBar.h"

#include "KTKernelTheme.h"
#include "KTTitleBarButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

KTTitleBar::KTTitleBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KTTitleBar"));
    setFixedHeight(Height);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(KTKernelTheme::Current().TitleBarMargins);
    m_layout->setSpacing(0);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("TITLEICON"));
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->hide();
    m_layout->addWidget(m_icon);

    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("TITLECONTENT"));
    m_caption->setMouseTracking(true);
    m_caption->setIndent(4);
    m_caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_caption->setMinimumWidth(24);
    m_layout->addWidget(m_caption, 1);

    auto* close = new KTTitleBarButton(KTTitleBarButton::CloseGlyph, this);
    m_buttons[CloseButtonKind] = close;
    m_layout->addWidget(close);
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (QWidget* w = parentWidget())
            w->close();
    });
    ApplyThemeColour();
}

KTTitleBar::~KTTitleBar() = default;

void KTTitleBar::SetMenuBar(QMenuBar* menuBar)
{
    if (m_menuBar == menuBar)
        return;
    if (m_menuBar) {
        m_layout->removeWidget(m_menuBar);
        m_menuBar->setParent(nullptr);
    }
    m_menuBar = menuBar;
    if (m_menuBar) {
        m_menuBar->setParent(this);
        m_menuBar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        m_layout->insertWidget(m_layout->indexOf(m_caption), m_menuBar);
        m_menuBar->show();
    }
}

QMenuBar* KTTitleBar::MenuBar() const
{
    return m_menuBar;
}

void KTTitleBar::SetIcon(const QPixmap& icon)
{
    m_icon->setPixmap(icon);
    m_icon->setVisible(!icon.isNull());
}

QPixmap KTTitleBar::Icon() const
{
    return m_icon->pixmap(Qt::ReturnByValue);
}

void KTTitleBar::SetText(const QString& text)
{
    m_caption->setText(text);
}

QString KTTitleBar::Text() const
{
    return m_caption->text();
}

QLabel* KTTitleBar::Caption() const
{
    return m_caption;
}

QAbstractButton* KTTitleBar::AddButton(ButtonKind kind)
{
    if (m_buttons[kind])
        return m_buttons[kind];
    auto* b = new KTTitleBarButton(static_cast<KTTitleBarButton::Glyph>(kind), this);
    m_buttons[kind] = b;
    m_layout->insertWidget(m_layout->indexOf(m_buttons[CloseButtonKind]), b);
    return b;
}

QAbstractButton* KTTitleBar::Button(ButtonKind kind) const
{
    return m_buttons[kind];
}

void KTTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit DoubleClicked(event->button());
    // Let the window (or a dock) see it too.
    event->ignore();
}

void KTTitleBar::paintEvent(QPaintEvent*)
{
    QStyleOption opt;
    opt.initFrom(this);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
}

void KTTitleBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::ThemeChange) {
        if (event->type() == QEvent::ThemeChange)
            m_layout->setContentsMargins(KTKernelTheme::Current().TitleBarMargins);
        ApplyThemeColour();
    }
    QWidget::changeEvent(event);
}

void KTTitleBar::ApplyThemeColour()
{
    // The style sheet wins where it sets a colour; without one the caption
    // and the glyphs take the theme's title colour.
    QPalette pal = palette();
    const QColor c = KTKernelTheme::Current().TitleTextColor;
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::ButtonText, c);
    setPalette(pal);
}
