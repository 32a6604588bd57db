// What the document view shows, pixel by pixel, against a picture made
// apart from it: the layer's own pixels taken by the view's rule (each view
// pixel shows the document pixel under it at 100 % and from 200 %, the four
// around its point weighted between, the average of its box below 50 %),
// the view's background around the canvas. Odd canvas sizes, the ends of
// the scroll range, resizes, edits and their reversal, hidden layers,
// crops, reduced composites and a pixel ratio of 2.

#include "VLDocumentTestSupport.h"
#include "VLTestSupport.h"

#include <KTDocumentLayerLockerForRead.h>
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
        Close();
        DocumentFixture::TearDown();
    }

    // A view of the viewport size showing a composed document of the
    // canvas size with one opaque patterned layer.
    void Show(QSize canvas, QSize viewportSize, quint32 salt = 0)
    {
        Own(NewView(viewportSize));
        document = NewDocument(canvas, true);
        view->SetDocument(document);
        AddLayer(salt);
    }

    // A patterned layer of the canvas size appended to the document, under
    // the layers it has (the table lists layers from the top); waits until
    // the composite shows the picture. The first layer is the picture.
    void AddLayer(quint32 salt, VLImageRGBA32* added = nullptr)
    {
        const QSize canvas = document->GetDocumentSize();
        VLImageRGBA32 image(canvas.width(), canvas.height());
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                image.SetPixel(x, y, Pattern(x, y, salt));
        if (document->GetLayerCount() <= 1)
            source = image;
        ASSERT_TRUE(document->AddLayerFromImage(QStringLiteral("pattern"), image));
        ASSERT_TRUE(WaitForComposite());
        if (added)
            *added = image;
    }

    // Runs events until the document's composite holds the expected
    // picture (the blending thread composes in its own time, and an
    // announcement may belong to an earlier request), then until the view
    // is quiet; false when no composition comes in time.
    bool WaitForComposite(const QSize& reduced = QSize())
    {
        QSignalSpy composed(document, &KTDocumentInterface::CompositionChanged);
        for (int seen = 0;; seen = composed.count()) {
            QCoreApplication::processEvents();
            if (CompositeIsExpected(reduced))
                break;
            if (composed.count() == seen && !composed.wait(VLTest::Scaled(kTimeout)))
                return false;
        }
        Quiet();
        return true;
    }
    // The composite is the expected picture, or has the reduced size.
    bool CompositeIsExpected(const QSize& reduced) const
    {
        KTDocumentLayerLockerForRead lock(document, 0);
        const VLImageRGBA32* composite = document->GetLayerImage(0);
        if (!composite)
            return false;
        if (reduced.isValid())
            return composite->Size() == reduced;
        if (composite->Size() != source.Size())
            return false;
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < source.Width(); ++x)
                if (composite->GetPixel(x, y) != source.GetPixel(x, y))
                    return false;
        return true;
    }

    // Runs until the document composes no more, the pool is idle and the
    // screen on show was made for the view's zoom, place and size.
    void Quiet()
    {
        if (!WaitUntilQuiet(document, [this] { return Settled(); }))
            ADD_FAILURE() << "the view never settled";
    }
    // The screen on show was made for the view's zoom, place and size.
    bool Settled() const
    {
        bool placed = false;
        const QPoint at = view->GetViewport()->ScreenPosition(&placed);
        const QPixmap& screen = view->GetViewport()->Screen();
        return placed && at == QPoint() && !screen.isNull() &&
               (QSizeF(screen.size()) / screen.devicePixelRatio()).toSize() == view->viewport()->size();
    }

    // The scaled canvas's point at the viewport's corner, as the view's
    // coordinates tell it.
    QPoint Position() const
    {
        const QPointF corner = view->ConvertCoordinates(QPointF(0, 0)) * view->GetScale();
        return QPoint(int(std::lround(corner.x())), int(std::lround(corner.y())));
    }

    // The colour the view should show at a device pixel of the viewport,
    // the view's position given in device pixels.
    QRgb Expected(int x, int y, const QPoint& position) const
    {
        const double zoom = view->GetScale();
        const int X = x + position.x(), Y = y + position.y();
        const int w = source.Width(), h = source.Height();
        const int sw = std::max(1, int(w * zoom + 0.5)), sh = std::max(1, int(h * zoom + 0.5));
        if (X < 0 || Y < 0 || X >= sw || Y >= sh)
            return view->viewport()->palette().color(QPalette::Base).rgb();
        if (zoom >= 2.0 || zoom == 1.0) {
            const int sx = std::min(w - 1, int(X / zoom)), sy = std::min(h - 1, int(Y / zoom));
            return QRgb(source.GetPixel(sx, sy)) | 0xFF000000u;
        }
        if (zoom > 0.5) {
            // Between 50 % and 200 %: the four document pixels around the
            // point, weighted by its distance from each.
            const double fx = X / zoom, fy = Y / zoom;
            const int ix = int(fx), iy = int(fy);
            const double ax = fx - ix, ay = fy - iy;
            const KTRGBA32i p00 = source.GetPixel(std::min(ix, w - 1), std::min(iy, h - 1)),
                            p10 = source.GetPixel(std::min(ix + 1, w - 1), std::min(iy, h - 1)),
                            p01 = source.GetPixel(std::min(ix, w - 1), std::min(iy + 1, h - 1)),
                            p11 = source.GetPixel(std::min(ix + 1, w - 1), std::min(iy + 1, h - 1));
            auto mix = [&](int (KTRGBA32i::*channel)() const) {
                return int(std::lround((p00.*channel)() * (1 - ax) * (1 - ay) + (p10.*channel)() * ax * (1 - ay) +
                                       (p01.*channel)() * (1 - ax) * ay + (p11.*channel)() * ax * ay));
            };
            return qRgb(mix(&KTRGBA32i::r), mix(&KTRGBA32i::g), mix(&KTRGBA32i::b));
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
        return qRgb(int(std::lround(r / count)), int(std::lround(g / count)), int(std::lround(b / count)));
    }

    // Compares every pixel of the painted viewport with the reference; an
    // empty text when they agree, else the first difference. Off the pixel
    // grid the reference's sums may round the other way (a level of
    // slack), unless the caller allows none.
    QString Difference(bool exact = false) const
    {
        const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double zoom = view->GetScale();
        const int tolerance = exact || zoom >= 2.0 || zoom == 1.0 ? 0 : 1;
        // At a pixel ratio of 2 the shot holds device pixels, two a way for
        // each of the view's.
        const int ratio = view->GetPixelRatio();
        if (shot.size() != view->viewport()->size() * ratio)
            return QStringLiteral("a shot of %1 x %2").arg(shot.width()).arg(shot.height());
        const QPoint position = Position() * ratio;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb seen = shot.pixel(x, y), wanted = Expected(x, y, position);
                if (std::abs(qRed(seen) - qRed(wanted)) > tolerance ||
                    std::abs(qGreen(seen) - qGreen(wanted)) > tolerance ||
                    std::abs(qBlue(seen) - qBlue(wanted)) > tolerance)
                    return QStringLiteral("at %1,%2 (zoom %3, position %4,%5): shows %6, expected %7")
                        .arg(x)
                        .arg(y)
                        .arg(zoom)
                        .arg(position.x())
                        .arg(position.y())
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

    // The shown window that holds the view (the view itself, or a document
    // window around it).
    void Own(std::unique_ptr<QWidget> shown)
    {
        window = std::move(shown);
        view = qobject_cast<VLDocumentView*>(window.get());
        if (auto* documentWindow = qobject_cast<VLDocumentWidget*>(window.get()))
            view = documentWindow->GetView();
    }
    void Close()
    {
        window.reset();
        view = nullptr;
    }

    std::unique_ptr<QWidget> window;
    VLDocumentView* view = nullptr;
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
        for (double zoom : {1.0, 2.0, 3.0, 40.0, 1.05, 0.7, 0.5, 0.25, 0.05}) {
            view->SetFactor(zoom, QPointF(c.canvas.width() / 2.0, c.canvas.height() / 2.0));
            for (bool end : {false, true}) {
                ScrollTo(end);
                const QString difference = Difference();
                EXPECT_TRUE(difference.isEmpty()) << qPrintable(difference) << " " << c.canvas.width() << "x"
                                                  << c.canvas.height() << (end ? " at the end" : " at the start");
            }
        }
        Close();
    }
}

// A picture of one opaque colour shows that very colour at every zoom:
// the averages and the weights of the sampling add up to the whole pixel,
// so nothing of the checkerboard under the canvas shows through.
TEST_F(DocumentViewPictureTest, AnOpaqueColourShowsAsItselfAtEveryZoom)
{
    Own(NewView(QSize(320, 240)));
    for (const QRgb colour : {qRgb(0, 0, 0), qRgb(10, 200, 255)}) {
        document = NewDocument(QSize(1000, 700), true);
        view->SetDocument(document);
        source = VLImageRGBA32(1000, 700);
        source.Fill(KTRGBA32i(quint32(colour)));
        ASSERT_TRUE(document->AddLayerFromImage(QStringLiteral("flat"), source));
        ASSERT_TRUE(WaitForComposite());
        // Boxes of 7 x 7 and of 3 x 3 pixels, the weights of the zooms
        // between 50 % and 200 %.
        for (double zoom : {0.14, 0.33, 0.2, 0.125, 0.7, 1.05, 1.3, 1.9}) {
            view->SetFactor(zoom, QPointF(250, 175));
            Quiet();
            const QString difference = Difference(true);
            EXPECT_TRUE(difference.isEmpty()) << qPrintable(difference);
        }
    }
}

// Changes while the picture is shown, at zooms in and out: an edit of a
// rectangle, a layer hidden and shown again, a crop of the canvas and a
// resize of the view. Each shows whole, with nothing stale left.
TEST_F(DocumentViewPictureTest, ChangesShowWholeAtEveryZoom)
{
    Show(QSize(333, 257), QSize(320, 240), 5);
    const VLImageRGBA32 top = source;
    VLImageRGBA32 bottom;
    AddLayer(90, &bottom);
    // The first layer is the top one, at index 1.
    const uint index = 1;
    auto check = [&](const char* step, double zoom) {
        Quiet();
        const QString difference = Difference();
        EXPECT_TRUE(difference.isEmpty()) << step << " at " << zoom << ": " << qPrintable(difference);
    };
    for (double zoom : {1.0, 2.0, 0.5, 0.25}) {
        source = top;
        view->SetFactor(zoom, QPointF(150, 120));
        check("zoom", zoom);

        // An edit of a rectangle about the middle of the view, announced
        // as the tools announce theirs.
        const QPoint middle = view->ConvertCoordinates(QPointF(160, 120)).toPoint();
        const QRect edited = QRect(middle - QPoint(20, 11), QSize(41, 23)).intersected(QRect(0, 0, 333, 257));
        {
            KTDocumentLayerLockerForWrite lock(document, index);
            VLImageRGBA32* image = document->GetLayerImage(index);
            ASSERT_NE(image, nullptr);
            for (int y = edited.top(); y <= edited.bottom(); ++y)
                for (int x = edited.left(); x <= edited.right(); ++x) {
                    image->SetPixel(x, y, Pattern(y, x, 7));
                    source.SetPixel(x, y, Pattern(y, x, 7));
                }
        }
        document->BlendRect(edited);
        ASSERT_TRUE(WaitForComposite());
        check("an edit", zoom);

        ASSERT_TRUE(document->SetLayerVisible(index, false));
        const VLImageRGBA32 editedTop = source;
        source = bottom;
        ASSERT_TRUE(WaitForComposite());
        check("the top layer hidden", zoom);
        ASSERT_TRUE(document->SetLayerVisible(index, true));
        source = editedTop;
        ASSERT_TRUE(WaitForComposite());
        check("the top layer shown again", zoom);

        // Back to the pattern for the next zoom.
        {
            KTDocumentLayerLockerForWrite lock(document, index);
            *document->GetLayerImage(index) = top;
        }
        document->BlendRect(edited);
        source = top;
        ASSERT_TRUE(WaitForComposite());
        check("the edit taken back", zoom);
    }

    // The view resized and restored: a canvas that fits comes to the
    // middle, a larger one keeps its place. At 25 % the canvas is 83.25 x
    // 64.25 view pixels: odd sizes leave half pixels to round.
    view->SetFactor(0.25, QPointF(150, 120));
    for (QSize size : {QSize(700, 500), QSize(321, 239), QSize(90, 600), QSize(320, 240)}) {
        view->resize(size);
        check("a resize", view->GetScale());
    }

    // A crop while shown: the layers keep their place, the canvas ends
    // sooner.
    view->SetFactor(1, QPointF());
    ASSERT_TRUE(document->SetDocumentSize(QSize(201, 143)));
    source = VLImageRGBA32(201, 143);
    for (int y = 0; y < 143; ++y)
        for (int x = 0; x < 201; ++x)
            source.SetPixel(x, y, top.GetPixel(x, y));
    ASSERT_TRUE(WaitForComposite());
    check("a crop", 1.0);
    for (double zoom : {3.0, 0.5}) {
        view->SetFactor(zoom, QPointF(100, 70));
        ScrollTo(true);
        check("a crop", zoom);
    }

    // Another document bound to the view at 50 %: it opens at 100 %.
    document = NewDocument(QSize(517, 91), true);
    view->SetDocument(document);
    AddLayer(33);
    check("another document", 1.0);
    view->SetFactor(2, QPointF(500, 80));
    check("another document", 2.0);
}

// In a document window: its resizes, maximised and restored, and the
// rulers shown and hidden (each changes the view's size) keep the picture
// whole and in place, at a zoom that fits the canvas and one that does not.
TEST_F(DocumentViewPictureTest, ADocumentWindowKeepsThePictureThroughItsChanges)
{
    auto* documentWindow = new VLDocumentWidget;
    Own(std::unique_ptr<QWidget>(documentWindow));
    documentWindow->resize(413, 301);
    documentWindow->SetRulersVisibility(true);
    documentWindow->show();
    document = NewDocument(QSize(333, 257), true);
    view->SetDocument(document);
    AddLayer(11);
    auto check = [&](const char* step) {
        Quiet();
        const QString difference = Difference();
        EXPECT_TRUE(difference.isEmpty()) << step << " at " << view->GetScale() << ": " << qPrintable(difference);
    };
    for (double zoom : {0.25, 0.7, 3.0}) {
        view->SetFactor(zoom, QPointF(160, 120));
        check("zoom");
        documentWindow->SetRulersVisibility(false);
        check("rulers hidden");
        documentWindow->showMaximized();
        check("maximised");
        documentWindow->showNormal();
        documentWindow->resize(413, 301);
        check("restored");
        documentWindow->SetRulersVisibility(true);
        check("rulers shown");
        for (QSize size : {QSize(800, 90), QSize(151, 613), QSize(413, 301)}) {
            documentWindow->resize(size);
            check("a resize");
        }
    }
}

// While dynamic resolution scaling is active the document composes its
// layers reduced by its own factor; the view must draw that reduced
// composite over the whole canvas, whatever reduction its own setting
// names.
TEST_F(DocumentViewPictureTest, AReducedCompositeCoversTheWholeCanvas)
{
    Own(NewView(QSize(320, 240)));
    document = NewDocument(QSize(400, 300), true);
    view->SetDocument(document);
    // Blocks of 100 x 100 document pixels, each of its own colour.
    auto block = [](int x, int y) {
        return QRgb(0xFF000000u | quint32(40 + 50 * (x / 100)) << 16 | quint32(60 + 60 * (y / 100)) << 8);
    };
    source = VLImageRGBA32(400, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            source.SetPixel(x, y, KTRGBA32i(quint32(block(x, y))));
    ASSERT_TRUE(document->AddLayerFromImage(QStringLiteral("blocks"), source));
    ASSERT_TRUE(WaitForComposite());
    view->SetFactor(0.5, QPointF(200, 150));
    Quiet();

    for (float factor : {0.1f, 0.5f, 0.25f}) {
        document->SetDynamicResolutionScalingEnabled(true);
        document->SetDynamicResolutionScalingFactor(factor);
        document->SetDynamicResolutionScalingActive(true);
        view->SetDynamicResolutionScalingEnabled(true);
        view->SetDynamicResolutionScalingValue(0.5f);
        view->SetDynamicResolutionScalingActive(true);
        document->BlendRect(QRect(0, 0, 400, 300));
        ASSERT_TRUE(WaitForComposite(QSize(int(std::lround(400 * factor)), int(std::lround(300 * factor)))));
        // Away from the blocks' edges (a reduced pixel may mix two blocks)
        // every pixel of the canvas shows its block.
        const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int ratio = view->GetPixelRatio();
        QString mismatch;
        for (int y = 0; y < shot.height() && mismatch.isEmpty(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QPointF at = view->ConvertCoordinates(QPointF((x + 0.5) / ratio, (y + 0.5) / ratio)) * ratio;
                const int dx = int(std::floor(at.x())), dy = int(std::floor(at.y()));
                if (dx < 0 || dy < 0 || dx >= 400 || dy >= 300 || dx % 100 < 25 || dx % 100 >= 75 || dy % 100 < 25 ||
                    dy % 100 >= 75)
                    continue;
                if (shot.pixel(x, y) != block(dx, dy)) {
                    mismatch = QStringLiteral("at %1,%2 (document %3,%4): shows %5, expected %6")
                                   .arg(x)
                                   .arg(y)
                                   .arg(dx)
                                   .arg(dy)
                                   .arg(QColor(shot.pixel(x, y)).name(), QColor(block(dx, dy)).name());
                    break;
                }
            }
        EXPECT_TRUE(mismatch.isEmpty()) << factor << ": " << qPrintable(mismatch);
    }
    document->SetDynamicResolutionScalingActive(false);
    view->SetDynamicResolutionScalingActive(false);
}

// The same pictures in a program scaled by two (the pixel ratio is fixed
// when the application starts): one document pixel per device pixel at
// 100 %, the view's positions in pixels of half that size.
TEST(DocumentViewPictureHighDensity, ThePicturesAtPixelRatioTwo)
{
    if (VLGuiTest::InScaledChild())
        GTEST_SKIP() << "inside the scaled run";
    const VLGuiTest::ChildRun run = VLGuiTest::RunScaledByTwo(QStringLiteral("DocumentViewPictureTest.*"), 120000);
    ASSERT_TRUE(run.finished);
    const QByteArray& output = run.output;
    EXPECT_EQ(run.exitCode, 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 5 tests")) << output.constData();
    EXPECT_TRUE(output.contains("Device pixel ratio is 2")) << output.constData();
}

} // namespace
