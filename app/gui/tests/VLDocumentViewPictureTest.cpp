// What the document view shows, pixel by pixel, against a picture made
// apart from it: the layer's own pixels taken by the view's rule (each view
// pixel shows the document pixel under it at 100 % and above, the average of
// its box below), the view's background around the canvas. Odd canvas
// sizes, the ends of the scroll range, resizes, edits and undo.

#include "VLDocumentTestSupport.h"

#include <KTDocumentLayerLockerForWrite.h>

#include <QScrollBar>

#include <cmath>

using namespace VLGuiTest;

namespace {

// An opaque pattern in which neighbouring pixels differ in every channel.
KTRGBA32i Pattern(int x, int y, quint32 salt = 0)
{
    return KTRGBA32i(0xFF000000u | (quint32(x * 37 + y * 11 + salt) % 251) << 16 |
                     (quint32(y * 29 + x * 3 + salt) % 241) << 8 | (quint32(x * 13 ^ y * 7) & 0xFF));
}

class DocumentViewPictureTest : public DocumentFixture
{
protected:
    void TearDown() override
    {
        view.reset();
        DocumentFixture::TearDown();
    }

    // A view of the viewport size showing a composed document of the
    // canvas size with one opaque patterned layer.
    void Show(QSize canvas, QSize viewportSize, quint32 salt = 0)
    {
        view = NewView(viewportSize);
        document = NewDocument(canvas, true);
        source = VLImageRGBA32(canvas.width(), canvas.height());
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                source.SetPixel(x, y, Pattern(x, y, salt));
        QSignalSpy composed(document, &KTDocumentInterface::CompositionChanged);
        ASSERT_TRUE(document->AddLayerFromImage(QStringLiteral("pattern"), source));
        view->SetDocument(document);
        ASSERT_TRUE(!composed.isEmpty() || composed.wait(kTimeout));
        Quiet();
    }

    // Runs until the document composes no more, the pool is idle and the
    // screen on show was made for the view's zoom and place.
    void Quiet()
    {
        for (int round = 0; round < 2000; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            bool placed = false;
            const QPoint at = view->GetViewport()->ScreenPosition(&placed);
            if (!document->IsInBlending() && !document->IsStylizing() && placed && at == QPoint() &&
                QThreadPool::globalInstance()->activeThreadCount() == 0)
                break;
            QThread::yieldCurrentThread();
        }
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // The scaled canvas's point at the viewport's corner, as the view's
    // coordinates tell it.
    QPoint Position() const
    {
        const QPointF corner = view->ConvertCoordinates(QPointF(0, 0)) * view->GetScale();
        return QPoint(int(std::lround(corner.x())), int(std::lround(corner.y())));
    }

    // The colour the view should show at a viewport pixel.
    QRgb Expected(int x, int y) const
    {
        const double zoom = view->GetScale();
        const QPoint position = Position();
        const int X = x + position.x(), Y = y + position.y();
        const int w = source.Width(), h = source.Height();
        const int sw = std::max(1, int(w * zoom + 0.5)), sh = std::max(1, int(h * zoom + 0.5));
        if (X < 0 || Y < 0 || X >= sw || Y >= sh)
            return view->viewport()->palette().color(QPalette::Base).rgb();
        if (zoom >= 1.0) {
            const int sx = std::min(w - 1, int(X / zoom)), sy = std::min(h - 1, int(Y / zoom));
            return QRgb(source.GetPixel(sx, sy)) | 0xFF000000u;
        }
        // Below 100 %: the average of the box of whole document pixels.
        const int n = std::max(1, int(1 / zoom));
        const int x0 = std::min(w - 1, int(X / zoom)), y0 = std::min(h - 1, int(Y / zoom));
        const int x1 = std::min(w, x0 + n), y1 = std::min(h, y0 + n);
        double r = 0, g = 0, b = 0;
        for (int sy = y0; sy < y1; ++sy)
            for (int sx = x0; sx < x1; ++sx) {
                const KTRGBA32i p = source.GetPixel(sx, sy);
                r += p.r();
                g += p.g();
                b += p.b();
            }
        const double count = double((x1 - x0) * (y1 - y0));
        return qRgb(int(r / count), int(g / count), int(b / count));
    }

    // Compares every pixel of the painted viewport with the reference; an
    // empty text when they agree, else the first difference.
    QString Difference() const
    {
        const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double zoom = view->GetScale();
        const int tolerance = zoom >= 1.0 ? 0 : 1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb seen = shot.pixel(x, y), wanted = Expected(x, y);
                if (std::abs(qRed(seen) - qRed(wanted)) > tolerance || std::abs(qGreen(seen) - qGreen(wanted)) > tolerance ||
                    std::abs(qBlue(seen) - qBlue(wanted)) > tolerance)
                    return QStringLiteral("at %1,%2 (zoom %3, position %4,%5): shows %6, expected %7")
                        .arg(x)
                        .arg(y)
                        .arg(zoom)
                        .arg(Position().x())
                        .arg(Position().y())
                        .arg(QColor(seen).name(), QColor(wanted).name());
            }
        return QString();
    }

    // Both scroll bars to the same end.
    void ScrollTo(bool end)
    {
        for (QScrollBar* bar : {view->horizontalScrollBar(), view->verticalScrollBar()})
            bar->setValue(end ? bar->maximum() : bar->minimum());
        Quiet();
    }

    std::unique_ptr<VLDocumentView> view;
    KTDocumentInterface* document = nullptr;
    VLImageRGBA32 source;
};

// Every zoom the view renders by its own rule, on canvases of odd sizes,
// at both ends of the scroll range: the right pixels in the right place,
// the canvas edges included, the background beyond them.
TEST_F(DocumentViewPictureTest, EveryZoomShowsThePictureToItsEdges)
{
    struct Case
    {
        QSize canvas;
        QSize viewport;
    };
    const Case cases[] = {
        {{333, 257}, {320, 240}}, {{1, 1}, {64, 48}}, {{1, 900}, {120, 90}}, {{900, 1}, {120, 90}},
        {{3, 2}, {50, 40}},
    };
    for (const Case& c : cases) {
        Show(c.canvas, c.viewport);
        for (double zoom : {1.0, 2.0, 3.0, 40.0, 0.5, 0.25, 0.05}) {
            view->SetFactor(zoom, QPointF(c.canvas.width() / 2.0, c.canvas.height() / 2.0));
            for (bool end : {false, true}) {
                ScrollTo(end);
                const QString difference = Difference();
                EXPECT_TRUE(difference.isEmpty()) << qPrintable(difference) << " " << c.canvas.width() << "x" << c.canvas.height() << (end ? " at the end" : " at the start");
            }
        }
        view.reset();
    }
}

} // namespace
