// The ruler: ticks and labels from zoom and offset, values that would make
// the tick loops endless, the picture a task paints, and the one-task-at-a-
// time rendering with one merged follow-up.

#include "ScaleSlider.h"
#include "KTRenderTaskHook.h"

#include <QApplication>
#include <QAtomicInt>
#include <QLocale>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Runs the ruler's tasks (and their follow-ups) to their end and delivers
// their results.
void Settle()
{
    for (int i = 0; i < 4; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

std::unique_ptr<ScaleSlider> NewRuler(Qt::Orientation orientation, QSize size)
{
    auto ruler = std::make_unique<ScaleSlider>();
    ruler->setOrientation(orientation);
    ruler->resize(size);
    ruler->show();
    Settle();
    return ruler;
}

// Counts the render tasks that start (of one widget, when given) and holds
// the first one at a gate.
class TaskGate
{
public:
    explicit TaskGate(const QWidget* only = nullptr)
    {
        KTRenderTaskHook::Set([this, only](const QWidget* widget) {
            if (only && widget != only)
                return;
            if (started.fetchAndAddOrdered(1) == 0) {
                m_entered.release();
                m_open.acquire();
            }
        });
    }
    ~TaskGate()
    {
        Open();
        KTRenderTaskHook::Set(nullptr);
    }
    void WaitEntered() { m_entered.acquire(); }
    void Open()
    {
        if (!m_opened) {
            m_opened = true;
            m_open.release();
        }
    }
    QAtomicInt started{0};

private:
    QSemaphore m_entered;
    QSemaphore m_open;
    bool m_opened = false;
};

TEST(ScaleSliderTest, ZoomGivesTickStepAndLabelPeriod)
{
    auto ruler = NewRuler(Qt::Horizontal, QSize(300, 20));
    struct Case
    {
        double zoom;
        double step;
        double period;
        double perPixel;
    };
    const Case cases[] = {
        {1, 10, 100, 1}, {0.5, 5, 50, 2}, {0.25, 12.5, 125, 4}, {8, 8, 80, 0.125}, {2, 20, 200, 0.5}, {40, 40, 400, 0.025},
    };
    for (const Case& c : cases) {
        ruler->scale(c.zoom);
        // Worked out in single precision.
        ASSERT_EQ(ruler->dashPattern().size(), 1);
        EXPECT_NEAR(ruler->dashPattern().first(), c.step, c.step * 1e-6) << c.zoom;
        EXPECT_NEAR(ruler->labelPeriod(), c.period, c.period * 1e-6) << c.zoom;
        EXPECT_NEAR(ruler->valuePerPixel(), c.perPixel, c.perPixel * 1e-6) << c.zoom;
    }
}

TEST(ScaleSliderTest, TicksAreAnchoredToTheOffsetAndLabelledInDocumentUnits)
{
    ScaleSlider::TaskData data;
    data.offset = 35;
    data.length = 200;
    const QVector<ScaleSlider::Tick> ticks = ScaleSlider::Ticks(data);
    ASSERT_FALSE(ticks.isEmpty());
    EXPECT_DOUBLE_EQ(ticks.first().position, -65);
    EXPECT_LE(ticks.last().position, 200);
    QMap<double, QString> labels;
    QMap<double, double> lengths;
    for (const ScaleSlider::Tick& tick : ticks) {
        lengths[tick.position] = tick.length;
        if (tick.labelled)
            labels[tick.position] = tick.label;
    }
    const QMap<double, QString> expected{{-65, "-100"}, {35, "0"}, {135, "100"}};
    EXPECT_EQ(labels, expected);
    EXPECT_DOUBLE_EQ(lengths[85], 5) << "half way between labels";
    EXPECT_DOUBLE_EQ(lengths[45], 10.0 / 3) << "a minor tick";

    // A base and half units round away from zero.
    struct Case
    {
        double base;
        QString label;
    };
    for (const Case& c : {Case{-0.5, "-1"}, Case{0.5, "1"}, Case{-0.4, "0"}, Case{1000, QLocale().toString(1000)}}) {
        data.offset = 0;
        data.base = c.base;
        const QVector<ScaleSlider::Tick> at = ScaleSlider::Ticks(data);
        ASSERT_TRUE(at.first().labelled);
        EXPECT_EQ(at.first().label, c.label) << c.base;
    }
}

TEST(ScaleSliderTest, ValuesThatWouldNeverEndTheTicksAreIgnored)
{
    auto ruler = NewRuler(Qt::Horizontal, QSize(300, 20));
    ruler->scale(0.5);
    for (double zoom : {0.0, -1.0, std::nan(""), double(INFINITY)})
        ruler->scale(zoom);
    ruler->setDashPattern({});
    ruler->setDashPattern({10, 0});
    ruler->setDashPattern({-5});
    ruler->setLabelPeriod(0);
    ruler->setLabelPeriod(-100);
    EXPECT_EQ(ruler->dashPattern(), QVector<double>({5}));
    EXPECT_DOUBLE_EQ(ruler->labelPeriod(), 50);
    ruler->setDashPattern({3, 7});
    EXPECT_EQ(ruler->dashPattern(), QVector<double>({3, 7}));

    // A snapshot made elsewhere with such values gives no ticks at all.
    ScaleSlider::TaskData data;
    data.dashPattern = {0};
    EXPECT_TRUE(ScaleSlider::Ticks(data).isEmpty());
    data.dashPattern = {10};
    data.labelPeriod = 0;
    EXPECT_TRUE(ScaleSlider::Ticks(data).isEmpty());
    data.labelPeriod = 100;
    data.offset = std::nan("");
    EXPECT_TRUE(ScaleSlider::Ticks(data).isEmpty());
}

TEST(ScaleSliderTest, ThePictureHasTicksBaseLineAndLabels)
{
    ScaleSlider::TaskData data;
    data.size = QSize(200, 20);
    data.palette.setColor(QPalette::Window, Qt::white);
    data.palette.setColor(QPalette::Text, Qt::black);
    const QRgb ink = qRgb(0, 0, 0), paper = qRgb(255, 255, 255);

    const QImage horizontal = *ScaleSlider::CreateContent(data);
    ASSERT_EQ(horizontal.size(), QSize(200, 20));
    struct Probe
    {
        QPoint at;
        QRgb colour;
    };
    // The full tick at 0 is a column at x 1 from y 18 up to 8; the minor tick
    // at 30 reaches up to about 14.7; the base line is row 19.
    for (const Probe& p : {Probe{{1, 17}, ink}, Probe{{1, 9}, ink}, Probe{{1, 6}, paper}, Probe{{31, 16}, ink},
                           Probe{{31, 12}, paper}, Probe{{60, 19}, ink}, Probe{{6, 18}, paper}})
        EXPECT_EQ(horizontal.pixel(p.at), p.colour) << p.at.x() << "," << p.at.y();
    int labelInk = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 3; x < 30; ++x)
            labelInk += horizontal.pixel(x, y) != paper ? 1 : 0;
    EXPECT_GT(labelInk, 0) << "the label 0 right of its tick";

    data.orientation = Qt::Vertical;
    data.size = QSize(20, 200);
    const QImage vertical = *ScaleSlider::CreateContent(data);
    // The same strokes with x and y swapped.
    for (const Probe& p : {Probe{{17, 1}, ink}, Probe{{9, 1}, ink}, Probe{{6, 1}, paper}, Probe{{16, 31}, ink},
                           Probe{{12, 31}, paper}, Probe{{19, 60}, ink}})
        EXPECT_EQ(vertical.pixel(p.at), p.colour) << p.at.x() << "," << p.at.y();

    data.size = QSize(0, 20);
    EXPECT_TRUE(ScaleSlider::CreateContent(data).isNull());
}

TEST(ScaleSliderTest, OneTaskAtATimeWithOneMergedFollowUp)
{
    auto ruler = NewRuler(Qt::Horizontal, QSize(300, 20));
    TaskGate gate(ruler.get());
    ruler->setOffset(10);
    gate.WaitEntered();
    ruler->setOffset(20);
    ruler->setOffset(30);
    ruler->move(5.0);
    EXPECT_EQ(gate.started.loadAcquire(), 1);
    gate.Open();
    Settle();
    EXPECT_EQ(gate.started.loadAcquire(), 2);
    EXPECT_DOUBLE_EQ(ruler->getOffset(), -35);

    // The picture is the last state's: a second ruler drawn straight there
    // shows the same.
    auto twin = NewRuler(Qt::Horizontal, QSize(300, 20));
    twin->setOffset(35);
    Settle();
    EXPECT_EQ(ruler->content().toImage(), twin->content().toImage());

    // Base and value per pixel wait for the next change.
    const int before = gate.started.loadAcquire();
    ruler->setBase(7);
    ruler->setValuePerPixel(3);
    Settle();
    EXPECT_EQ(gate.started.loadAcquire(), before);
}

TEST(ScaleSliderTest, HiddenRulerRendersWhenShownAndEmptyRulerPaintsNothing)
{
    TaskGate gate;
    gate.Open();
    ScaleSlider hidden;
    hidden.resize(100, 20);
    hidden.setOffset(3);
    Settle();
    EXPECT_EQ(gate.started.loadAcquire(), 0);
    hidden.show();
    Settle();
    EXPECT_EQ(gate.started.loadAcquire(), 1);
    EXPECT_FALSE(hidden.content().isNull());

    auto empty = NewRuler(Qt::Horizontal, QSize(0, 20));
    EXPECT_TRUE(empty->content().isNull());

    // With nothing rendered, not even the position line is drawn.
    ScaleSlider blank;
    blank.resize(100, 20);
    QPalette palette = blank.palette();
    palette.setColor(QPalette::HighlightedText, Qt::red);
    blank.setPalette(palette);
    blank.setRulerPos(10);
    const QImage shot = blank.grab().toImage();
    EXPECT_NE(shot.pixelColor(10, 5), QColor(Qt::red));
}

TEST(ScaleSliderTest, PositionLineFollowsThePointer)
{
    auto ruler = NewRuler(Qt::Vertical, QSize(20, 120));
    QPalette palette = ruler->palette();
    palette.setColor(QPalette::HighlightedText, Qt::red);
    ruler->setPalette(palette);
    ruler->setRulerPos(40);
    EXPECT_EQ(ruler->rulerPos(), 40);
    QImage shot = ruler->grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 40), QColor(Qt::red));
    ruler->showRuler(false);
    shot = ruler->grab().toImage();
    EXPECT_NE(shot.pixelColor(5, 40), QColor(Qt::red));
}

} // namespace
