#pragma once

// A scene in a real, shown graphics view, with mouse input sent to the view
// the way the window system sends it, and renders of the scene into images
// for pixel checks.

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

// The button argument of the nodes' second press and release signals, as
// signal spies keep it.
Q_DECLARE_METATYPE(Qt::MouseButton)

namespace ShapeMathTest {

class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<Qt::MouseButton>();
        scene.setSceneRect(0, 0, 200, 100);
        view.setScene(&scene);
        view.setFixedSize(260, 160);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    void Send(QEvent::Type type, const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPoint at = view.mapFromScene(scenePos);
        QMouseEvent event(type, QPointF(at), QPointF(view.viewport()->mapToGlobal(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
    void Press(const QPointF& p, Qt::MouseButton b = Qt::LeftButton) { Send(QEvent::MouseButtonPress, p, b, b); }
    void Move(const QPointF& p, Qt::MouseButtons held = Qt::LeftButton)
    {
        Send(QEvent::MouseMove, p, Qt::NoButton, held);
    }
    void Release(const QPointF& p, Qt::MouseButton b = Qt::LeftButton)
    {
        Send(QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }

    // The scene rendered one to one onto a picture of the given colour.
    QImage Render(const QColor& background = Qt::gray, qreal scale = 1.0)
    {
        QImage image(int(200 * scale), int(100 * scale), QImage::Format_RGB32);
        image.fill(background);
        QPainter painter(&image);
        scene.render(&painter, QRectF(image.rect()), QRectF(0, 0, 200, 100));
        return image;
    }

    QGraphicsScene scene;
    QGraphicsView view;
};

} // namespace ShapeMathTest
