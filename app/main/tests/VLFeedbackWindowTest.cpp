// The feedback window: when "Send" is enabled, what sending stores and
// emits, the stored address in a new window, plain text only, and dragging.

#include "VLApplication.h"
#include "VLFeedbackWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives a VLFeedbackWindow through its child widgets and checks when "Send" is enabled, what
// sending emits and stores, how the themes draw the close button, and the keyboard, pasting and
// dragging. The stored address lives in the application's user values and outlasts a window, so
// the fixture empties it before and after each test. Results are read from signal spies, the
// widgets' state and that stored value.
const QString kEmailKey = QStringLiteral("Email");

class Feedback : public ::testing::Test
{
protected:
    // A new window fills its address field from this value, so one left by an earlier test would
    // show up in the next.
    void SetUp() override { VLApplication::SetUserValue(kEmailKey, QString()); }
    void TearDown() override { VLApplication::SetUserValue(kEmailKey, QString()); }

    // The finders go by object name and class: if either changes in the window they return null,
    // which the tests dereference.
    static QTextEdit* Text(VLFeedbackWindow& window) { return window.findChild<QTextEdit*>(QStringLiteral("m_pText")); }
    static QLineEdit* Email(VLFeedbackWindow& window)
    {
        return window.findChild<QLineEdit*>(QStringLiteral("m_pEmail"));
    }
    static QPushButton* SendButton(VLFeedbackWindow& window)
    {
        return window.findChild<QPushButton*>(QStringLiteral("m_pSend"));
    }
};

} // namespace

TEST_F(Feedback, SendIsEnabledForRealTextAndAnEmptyOrWellFormedAddress)
{
    const QString label63(63, QLatin1Char('a'));
    // One character past the longest label a domain name may have: 63 is accepted below, 64
    // refused.
    const QString label64(64, QLatin1Char('a'));
    struct Case
    {
        QString text;
        QString email;
        bool enabled;
    };
    // White space alone counts as no text, and a good address does not make up for it. The last
    // case matters because a pattern that ends in "$" also matches before a closing line break.
    const Case cases[] = {
        {QString(), QString(), false},
        {QStringLiteral("  \n\t \n"), QString(), false},
        {QStringLiteral("  \n"), QStringLiteral("a@b.c"), false},
        {QStringLiteral("Nice"), QString(), true},
        {QStringLiteral("Nice"), QStringLiteral("a@b.c"), true},
        {QStringLiteral("Nice"), QStringLiteral("A.B@EXAMPLE.COM"), true},
        {QStringLiteral("Nice"), QStringLiteral("o'neil+tag@sub.example.org"), true},
        {QStringLiteral("Nice"), QStringLiteral("ab.c"), false},
        {QStringLiteral("Nice"), QStringLiteral("a b@c.d"), false},
        {QStringLiteral("Nice"), QStringLiteral("a@") + label63 + ".com", true},
        {QStringLiteral("Nice"), QStringLiteral("a@") + label64 + ".com", false},
        {QStringLiteral("Nice"), QStringLiteral("a@-b.com"), false},
        {QStringLiteral("Nice"), QStringLiteral("a@b-.com"), false},
        {QStringLiteral("Nice"), QStringLiteral("a@b.com\n"), false},
    };
    for (const Case& c : cases) {
        VLFeedbackWindow window(nullptr);
        Text(window)->setPlainText(c.text);
        Email(window)->setText(c.email);
        EXPECT_EQ(SendButton(window)->isEnabled(), c.enabled)
            << c.text.toStdString() << " / " << c.email.toStdString();
    }
}

// The window has no frame: its close button is the only way to put it away
// unsent, so each theme must draw it.
TEST_F(Feedback, EachThemeDrawsTheCloseButton)
{
    VLApplication* app = VLApplication::GetInstance();
    ASSERT_NE(app, nullptr);
    const VLTheme kept = VLApplication::GetApplicationTheme();
    for (const VLTheme theme : {Dark, Light, Medium}) {
        VLApplication::SetApplicationTheme(theme);
        ASSERT_TRUE(app->LoadTheme());
        VLFeedbackWindow window(nullptr);
        window.show();
        const QImage picture = window.grab().toImage();
        auto* close = window.findChild<QToolButton*>(QStringLiteral("m_pClose"));
        ASSERT_NE(close, nullptr);
        // The picture covers the whole window, so the button's corner is mapped into the window's
        // coordinates before its pixels are read.
        const QRect button(close->mapTo(&window, QPoint(0, 0)), close->size());
        // The background just left of the button, against the button's pixels.
        const QRgb background = picture.pixel(button.left() - 2, button.center().y());
        int drawn = 0;
        for (int y = button.top(); y <= button.bottom(); ++y) {
            for (int x = button.left(); x <= button.right(); ++x)
                drawn += picture.pixel(x, y) != background;
        }
        // More than a tenth of the button's area must differ from the background: a button of 20
        // by 20 pixels needs at least 41.
        EXPECT_GT(drawn, button.width() * button.height() / 10) << qPrintable(VLApplication::GetName(theme));
    }
    // The theme and the style sheet belong to the whole application: the theme goes back to what
    // it was, and the sheet is left empty for the tests that follow.
    VLApplication::SetApplicationTheme(kept);
    app->setStyleSheet(QString());
}

TEST_F(Feedback, SendStoresTheAddressEmitsOnceAndCloses)
{
    // On the heap, because WA_DeleteOnClose makes the window delete itself; the QPointer turns
    // null when it does.
    auto* window = new VLFeedbackWindow(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<VLFeedbackWindow> guard(window);
    window->show();
    QSignalSpy sent(window, &VLFeedbackWindow::Send);
    QSignalSpy closed(window, &VLFeedbackWindow::Close);
    Text(*window)->setPlainText(QStringLiteral("More brushes\nplease"));
    Email(*window)->setText(QStringLiteral("me@example.com"));
    SendButton(*window)->click();

    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent[0][0].toString(), QStringLiteral("More brushes\nplease"));
    EXPECT_EQ(sent[0][1].toString(), QStringLiteral("me@example.com"));
    // Sending closes the window too, but only Send reports it: the Close signal stays silent.
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(VLApplication::GetUserValue(kEmailKey, QString()).toString(), QStringLiteral("me@example.com"));
    // Closing merely posts the deletion. No event loop runs here, so it is delivered by hand;
    // without this the guard would still point to the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());

    // A new window starts empty with the stored address; sending without an
    // address keeps the stored one.
    VLFeedbackWindow next(nullptr);
    EXPECT_TRUE(Text(next)->toPlainText().isEmpty());
    EXPECT_EQ(Email(next)->text(), QStringLiteral("me@example.com"));
    Email(next)->clear();
    Text(next)->setPlainText(QStringLiteral("Thanks"));
    QSignalSpy nextSent(&next, &VLFeedbackWindow::Send);
    SendButton(next)->click();
    ASSERT_EQ(nextSent.count(), 1);
    EXPECT_EQ(nextSent[0][1].toString(), QString());
    EXPECT_EQ(VLApplication::GetUserValue(kEmailKey, QString()).toString(), QStringLiteral("me@example.com"));
}

// Without the mouse: Return in the text types a line, and Tab from the
// address reaches "Send", which Space presses. A click on "Send" still
// leaves the keyboard where it was.
TEST_F(Feedback, TheKeyboardReachesSend)
{
    VLFeedbackWindow window(nullptr);
    window.show();
    // QApplication::focusWidget() names a widget of the active window only, so the window is made
    // active before the focus is moved and checked.
    QApplication::setActiveWindow(&window);
    QSignalSpy sent(&window, &VLFeedbackWindow::Send);
    Text(window)->setFocus();
    QTest::keyClicks(Text(window), QStringLiteral("More"));
    QTest::keyClick(Text(window), Qt::Key_Return);
    QTest::keyClicks(Text(window), QStringLiteral("brushes"));
    EXPECT_EQ(Text(window)->toPlainText(), QStringLiteral("More\nbrushes"));
    Email(window)->setFocus();
    QTest::keyClick(Email(window), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), SendButton(window));
    QTest::keyClick(SendButton(window), Qt::Key_Space);
    EXPECT_EQ(sent.count(), 1);
    // The bit is tested rather than the whole policy, since Qt::StrongFocus and Qt::WheelFocus
    // contain ClickFocus as well.
    EXPECT_FALSE(SendButton(window)->focusPolicy() & Qt::ClickFocus);
}

TEST_F(Feedback, PastedRichTextArrivesAsPlainText)
{
    VLFeedbackWindow window(nullptr);
    // The clipboard takes ownership of the data, so the test does not delete it.
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b>Bold</b> <i>idea</i>"));
    data->setText(QStringLiteral("Bold idea"));
    QApplication::clipboard()->setMimeData(data);
    Text(window)->paste();
    EXPECT_EQ(Text(window)->toPlainText(), QStringLiteral("Bold idea"));
    // The plain text would be the same had the formatting been kept, so the character format is
    // looked at as well.
    EXPECT_FALSE(Text(window)->document()->find(QStringLiteral("Bold")).charFormat().font().bold());
}

TEST_F(Feedback, TheWindowFollowsTheMouseFromWhereItWasPressed)
{
    VLFeedbackWindow window(nullptr);
    window.move(100, 100);
    const QPoint pressed(30, 40);
    QMouseEvent press(QEvent::MouseButtonPress, pressed, window.mapToGlobal(pressed), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    const QPoint global(500, 420);
    // A move has no button that caused it; the one held down is given only in the set of pressed
    // buttons.
    QMouseEvent drag(QEvent::MouseMove, window.mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&window, &drag);
    // The pressed point stays under the mouse: (500, 420) less (30, 40) puts the window at (470,
    // 380).
    EXPECT_EQ(window.pos(), global - pressed);
}
