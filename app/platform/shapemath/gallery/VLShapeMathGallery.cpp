// The scene items' screenshot gallery: control nodes of every look, each
// geometry kind animated, and stroked paths of each type, over a photo-like
// picture in a graphics view, in the dark, light and medium looks.

#include "ControlNode.h"
#include "EllipseItem.h"
#include "GeometryItem.h"
#include "PathStrokeItem.h"
#include "PolylineItem.h"
#include "RectangleItem.h"
#include "ShapeItem.h"
#include "VLSelectionPainter.h"

#include "VLGallery.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

namespace {

// The picture, the scene rectangle and the fixed size of each view are all derived from these two
// values, and every gallery entry passes the height on. The item coordinates in the builders are
// plain numbers chosen to fit 560 by 340, so a smaller size would cut items off.
constexpr int kWidth = 560;
constexpr int kHeight = 340;

// Sky, a bright sun, dark hills and a light lake, with some grain: dark and
// light areas side by side, as in a photograph.
QImage Landscape()
{
    // Four bytes per pixel in this format; the grain loop below depends on that when it casts a
    // scan line to QRgb.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kHeight * 0.6);
    sky.setColorAt(0, QColor(38, 74, 140));
    sky.setColorAt(1, QColor(236, 180, 120));
    p.fillRect(image.rect(), sky);
    QRadialGradient sun(QPointF(kWidth * 0.72, kHeight * 0.3), 60);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(0.4, QColor(255, 236, 170));
    // The last stop repeats the colour with zero alpha, so the glow fades into the sky. Beyond the
    // radius of 60 the gradient stays at this stop, which is why filling the whole picture leaves
    // the rest of the sky as it was.
    sun.setColorAt(1, QColor(255, 236, 170, 0));
    p.fillRect(image.rect(), sun);
    QPainterPath hills;
    hills.moveTo(0, kHeight * 0.55);
    hills.cubicTo(kWidth * 0.2, kHeight * 0.35, kWidth * 0.35, kHeight * 0.7, kWidth * 0.55, kHeight * 0.5);
    hills.cubicTo(kWidth * 0.7, kHeight * 0.38, kWidth * 0.85, kHeight * 0.6, kWidth, kHeight * 0.45);
    hills.lineTo(kWidth, kHeight);
    hills.lineTo(0, kHeight);
    hills.closeSubpath();
    QLinearGradient green(0, kHeight * 0.4, 0, kHeight);
    green.setColorAt(0, QColor(46, 70, 40));
    green.setColorAt(1, QColor(14, 22, 12));
    p.fillPath(hills, green);
    QLinearGradient water(0, kHeight * 0.78, 0, kHeight);
    water.setColorAt(0, QColor(200, 220, 235));
    water.setColorAt(1, QColor(120, 160, 190));
    p.setPen(Qt::NoPen);
    p.setBrush(water);
    // The ellipse runs from 265.2 to 367.2 in height, past the bottom edge at 340, so only its
    // upper part shows, like a shore.
    p.drawEllipse(QRectF(kWidth * 0.05, kHeight * 0.78, kWidth * 0.6, kHeight * 0.3));
    // Painting has to be finished before the loop writes to the pixels directly.
    p.end();
    // A fixed seed gives the same grain on every run, so screenshots can be compared.
    QRandomGenerator grain(7);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            // bounded(13) yields 0 to 12, so n lies between -6 and 6. One n serves all three
            // channels, which shifts the brightness and hardly the hue.
            const int n = int(grain.bounded(13)) - 6;
            // Without the clamp a bright channel would wrap round: 255 + 6 = 261 keeps only its
            // low byte in qRgb and would come out as 5, a dark speck.
            row[x] = qRgb(qBound(0, qRed(row[x]) + n, 255), qBound(0, qGreen(row[x]) + n, 255),
                          qBound(0, qBlue(row[x]) + n, 255));
        }
    }
    return image;
}

// Builds a view of fixed size with the picture as its backdrop. The caller owns the view, and the
// scene goes with it. Needs a running QApplication, as it makes a widget and a pixmap.
QGraphicsView* MakeView(const QString& title)
{
    auto* scene = new QGraphicsScene(0, 0, kWidth, kHeight);
    // The document view draws the document under every item; here the
    // picture lies under the overlays that sit below zero too.
    scene->addPixmap(QPixmap::fromImage(Landscape()))->setZValue(-100);
    auto* view = new QGraphicsView(scene);
    // A QGraphicsView does not own the scene it shows; the parent link makes the scene die with
    // the view.
    scene->setParent(view);
    view->setWindowTitle(title);
    view->setFixedSize(kWidth + 4, kHeight + 4);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// Places a node in scene coordinates, as it has no parent item. The scene takes ownership; the
// returned pointer is only for setting the look.
ControlNode* AddNode(QGraphicsScene* scene, const QPointF& at)
{
    auto* node = new ControlNode;
    node->setPos(at);
    scene->addItem(node);
    return node;
}

// A circle of radius 5, a unit square at its centre and four ticks reaching out to 7. It is built
// round (0, 0) so that the node's position is the marker's centre.
QPainterPath SampleMarker()
{
    QPainterPath marker;
    marker.addEllipse(QPointF(0, 0), 5, 5);
    marker.addRect(QRectF(-0.5, -0.5, 1, 1));
    for (const QLineF& tick : {QLineF(5, 0, 7, 0), QLineF(-5, 0, -7, 0), QLineF(0, -5, 0, -7), QLineF(0, 5, 0, 7)}) {
        // Starting a new subpath for each tick keeps the ticks from being joined to one another.
        marker.moveTo(tick.p1());
        marker.lineTo(tick.p2());
    }
    return marker;
}

// Two open lines that enclose no area, so the cross shows only when it is stroked, as a node does
// with its own shape.
QPainterPath Cross()
{
    QPainterPath cross;
    cross.moveTo(-5, 0);
    cross.lineTo(5, 0);
    cross.moveTo(0, -5);
    cross.lineTo(0, 5);
    return cross;
}

// Nodes in every look the tools give them, in rows over dark and light
// parts of the picture.
QWidget* BuildNodes()
{
    QGraphicsView* view = MakeView(QStringLiteral("Control nodes"));
    QGraphicsScene* scene = view->scene();
    const QColor blue("#7D85FF");
    for (int row = 0; row < 2; ++row) {
        const qreal y = row == 0 ? 60 : 290; // sky, then dark hills
        qreal x = 40;
        // Advances x first and then returns it: the first node uses 40 itself, the second gets 84,
        // and the twelfth lands on 524. One more would fall at 568, outside the picture.
        const auto next = [&x] { return x += 44; };
        AddNode(scene, QPointF(x, y)); // default
        ControlNode* active = AddNode(scene, QPointF(next(), y));
        active->SetActive(true);
        ControlNode* crop = AddNode(scene, QPointF(next(), y));
        crop->setNodeColors(Qt::white, blue, blue);
        crop->useShapeAsBoundRect(true);
        ControlNode* anchored = AddNode(scene, QPointF(next(), y));
        anchored->setNodeColors(Qt::white, blue, blue);
        anchored->setAnchor(true);
        ControlNode* gradient = AddNode(scene, QPointF(next(), y));
        gradient->setNodeColors(blue, blue, Qt::white);
        ControlNode* sunken = AddNode(scene, QPointF(next(), y));
        // Same colours as the node before it, so the two show the unlit and the lit fill side by
        // side: blue, then white with a blue edge.
        sunken->setNodeColors(blue, blue, Qt::white);
        sunken->setSunken(true);
        ControlNode* transform = AddNode(scene, QPointF(next(), y));
        transform->setNodeColors(QColor("#327BF5"), QColor("#327BF5"), QColor("#327BF5"));
        ControlNode* text = AddNode(scene, QPointF(next(), y));
        text->setNodeColors(Qt::white, Qt::white, Qt::white);
        text->useInverseColor(true);
        // This node's rectangle starts at its origin instead of being centred on it. Raised by 5,
        // it spans y - 5 to y + 6 and so stays level with the row.
        ControlNode* overflow = AddNode(scene, QPointF(next(), y - 5));
        overflow->setRect(QRectF(0, 0, 11, 11));
        overflow->setNodeColors(Qt::white, Qt::white, Qt::white);
        overflow->useInverseColor(true);
        overflow->setOverflowMark(true);
        ControlNode* ruler = AddNode(scene, QPointF(next(), y));
        ruler->setShape(Cross());
        QFont font;
        font.setPointSize(8);
        ruler->setLabel(QStringLiteral("1"), QPointF(3, 11), font);
        ruler->useInverseColor(true);
        ruler->useShapeAsBoundRect(true);
        ControlNode* sample = AddNode(scene, QPointF(next(), y));
        sample->setShape(SampleMarker());
        sample->useInverseColor(true);
        ControlNode* plainSample = AddNode(scene, QPointF(next(), y));
        plainSample->setShape(SampleMarker());
        // Without inversion the marker needs a colour that suits its backdrop: black on the sky,
        // white on the hills.
        plainSample->setColor(row == 0 ? Qt::black : Qt::white, row == 0 ? Qt::darkGray : Qt::lightGray);
    }
    return view;
}

// Each geometry kind, animated as the tools animate them.
QWidget* BuildGeometry()
{
    QGraphicsView* view = MakeView(QStringLiteral("Geometry items"));
    QGraphicsScene* scene = view->scene();
    const QPen outline(QBrush(Qt::black), 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    // Shared setup for the animated items: the scene takes the item, the mouse can neither move
    // nor select it, and pen and animation settings are in place before the animation starts. The
    // flag chooses whether a VLSelectionPainter is supplied.
    const auto animate = [&](GeometryItem* item, bool painter) {
        scene->addItem(item);
        item->setFlag(QGraphicsItem::ItemIsMovable, false);
        item->setFlag(QGraphicsItem::ItemIsSelectable, false);
        item->setPen(outline);
        item->setAnimated(40, 6, painter ? new VLSelectionPainter(item) : nullptr);
        item->startAnimate();
    };
    // The static_casts check nothing at run time, so each factory number must stay paired with its
    // class: 1 and 2 with RectangleItem, 3 with EllipseItem, 4 with PolylineItem, 6 with
    // ShapeItem.
    auto* band = static_cast<RectangleItem*>(GeometryItem::ItemFactory(1));
    // With half-pixel edges a pen of width 1 covers whole pixels: centred on 30.5 it fills 30 to
    // 31, where a line on 30 would be smeared over two columns by antialiasing.
    band->setRect(QRectF(30.5, 30.5, 150, 100));
    animate(band, true);
    auto* marquee = static_cast<RectangleItem*>(GeometryItem::ItemFactory(2));
    marquee->setRect(QRectF(210.5, 40.5, 120, 80));
    animate(marquee, false);
    auto* ellipse = static_cast<EllipseItem*>(GeometryItem::ItemFactory(3));
    ellipse->setRect(QRectF(360.5, 30.5, 170, 110));
    animate(ellipse, true);
    auto* lasso = static_cast<PolylineItem*>(GeometryItem::ItemFactory(4));
    // The last point repeats the first, which closes the outline.
    for (const QPointF& p : {QPointF(40, 200), QPointF(90, 170), QPointF(150, 190), QPointF(170, 250),
                             QPointF(110, 300), QPointF(50, 280), QPointF(40, 200)})
        lasso->addPoint(p);
    animate(lasso, true);
    auto* gradient = static_cast<PolylineItem*>(GeometryItem::ItemFactory(4));
    scene->addItem(gradient);
    // Width 0 makes a cosmetic pen, one pixel wide at any zoom.
    QPen white(QBrush(Qt::white), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    gradient->setPen(white);
    gradient->editActivate(true);
    const QColor blue("#7D85FF");
    for (const QPointF& p : {QPointF(220, 200), QPointF(330, 290)}) {
        // addPoint returns the node for the new point, which is styled here as a gradient end; the
        // lasso above ignores it.
        ControlNode* end = gradient->addPoint(p);
        end->setRect(QRectF(-3.5, -3.5, 7, 7));
        end->setNodeColors(blue, blue, Qt::white);
    }
    auto* blob = static_cast<ShapeItem*>(GeometryItem::ItemFactory(6));
    QPainterPath left;
    left.addEllipse(QRectF(380, 190, 90, 70));
    QPainterPath right;
    right.addEllipse(QRectF(440, 230, 80, 70));
    // The ellipses overlap, and uniting them leaves a single outline with no edges running through
    // the inside.
    blob->setShape(left.united(right));
    animate(blob, true);
    return view;
}

// Stroked paths of each type, in inverse colour and plainly.
QWidget* BuildStrokes()
{
    QGraphicsView* view = MakeView(QStringLiteral("Path strokes"));
    QGraphicsScene* scene = view->scene();
    // Hands the item to the scene and returns it, so that a caller can still change its stacking,
    // position or flags.
    const auto add = [scene](const QPainterPath& path, int type, bool inverse) {
        auto* item = new PathStrokeItem(path);
        item->setType(type);
        item->useInverseColor(inverse);
        scene->addItem(item);
        return item;
    };
    QPainterPath frame;
    frame.addRect(QRectF(40.5, 40.5, 220, 120));
    add(frame, 3, true); // unwarped text frame
    QPainterPath warped;
    warped.moveTo(300, 60);
    warped.cubicTo(360, 20, 440, 100, 520, 60);
    warped.lineTo(520, 160);
    warped.cubicTo(440, 200, 360, 120, 300, 160);
    warped.closeSubpath();
    add(warped, 1, true); // warped frame
    QPainterPath caret;
    caret.moveTo(120.5, 60);
    caret.lineTo(120.5, 100);
    add(caret, 1, true);
    QPainterPath highlight;
    highlight.addRect(QRectF(60, 110, 140, 22));
    add(highlight, 2, true); // selected text
    QPainterPath mark;
    mark.addEllipse(QPointF(150, 250), 4, 4);
    add(mark, 2, true); // centring mark
    QPainterPath ruler;
    ruler.moveTo(200, 300);
    ruler.lineTo(330, 215);
    ruler.lineTo(470, 300);
    // Below the other strokes, which stay at 0, so the corner mark is drawn over the line, yet
    // still above the picture at -100.
    add(ruler, 1, true)->setZValue(-1);
    QPainterPath vertex;
    // Built round the origin and then moved to the ruler's middle point. An item that ignores
    // transformations keeps its size about its own origin, so the mark stays on the corner at any
    // zoom; with the offset inside the path it would drift away.
    vertex.addEllipse(QPointF(0, 0), 3, 3);
    PathStrokeItem* corner = add(vertex, 1, true);
    corner->setPos(330, 215);
    corner->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    QPainterPath outline;
    outline.moveTo(30, 320);
    outline.cubicTo(80, 260, 120, 330, 180, 290);
    add(outline, 1, false); // a path's outline, plain black
    return view;
}

} // namespace

int main(int argc, char** argv)
{
    VLGallery::Folders folders;
    // The folders are checked before the application is created, so a bad set ends the program
    // with code 2 without any window.
    if (!folders.IsValid())
        return 2;
    QApplication app(argc, argv);
    // The entries hold the builder functions, not finished widgets, so nothing is built at this
    // point.
    const QList<VLGallery::Entry> entries = {
        {QStringLiteral("control-nodes"), BuildNodes, nullptr, kHeight},
        {QStringLiteral("geometry-items"), BuildGeometry, nullptr, kHeight},
        {QStringLiteral("path-strokes"), BuildStrokes, nullptr, kHeight},
    };
    return VLGallery::Run(app, argc, argv, QStringLiteral("shapemath"), entries);
}
