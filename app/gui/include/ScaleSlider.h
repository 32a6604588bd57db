#pragma once

// The ruler of a document window: a strip along the top or left edge of the
// document view with ticks and numbered labels in document pixels for the
// current zoom and scroll position, and a thin position line that follows
// the pointer over the view.
//
// The picture (background, ticks, labels, base line) is rendered on the
// global thread pool, at most one task at a time; changes that arrive while
// a task runs are merged into one follow-up task. Painting blits the last
// picture and draws the position line.
//
// Decisions recorded here:
// - A task paints a QImage and the interface thread turns it into the
//   pixmap: pool threads may not make pixmaps on every platform.
// - A hidden ruler renders nothing; it catches up when it is shown.
// - The picture has the screen's density, fractional ones included (a
//   whole ratio drew it at 1 and stretched it blurred at 1.25 and 1.5).
// - A zoom that is not a positive finite number, a dash pattern that is
//   empty or has a gap that is not positive, and a label period that is not
//   positive are ignored: they would give no ticks or no end to them.
//
// Widget state is touched on the interface thread only; a task reads its
// own copy of it (TaskData).

#include <QFont>
#include <QFutureWatcher>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QSharedPointer>
#include <QVector>
#include <QWidget>

class ScaleSlider : public QWidget
{
    Q_OBJECT

public:
    // What a task renders from, copied by value into the task.
    struct TaskData
    {
        QSize size;
        QFont font;
        int orientation = Qt::Horizontal;
        QPalette palette;
        double offset = 0;
        double alignPeriod = 100; // the label period that aligns the first tick
        double dashSum = 10;
        double length = 100;
        QVector<double> dashPattern{10};
        double tickLength = 10;
        double labelPeriod = 100; // the label period that classifies ticks
        double base = 0;
        double valuePerPixel = 1;
        double ratio = 1;
    };

    // One tick of the ruler, in pixels along it.
    struct Tick
    {
        double position = 0;
        double length = 0;
        bool labelled = false;
        QString label;
    };

    explicit ScaleSlider(QWidget* parent = nullptr);
    ~ScaleSlider() override;

    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return Qt::Orientation(m_data.orientation); }
    // Where ruler value 0 lies along the ruler (pixels).
    double getOffset() const { return m_data.offset; }
    void setBase(double base);
    double base() const { return m_data.base; }
    // Document pixels per unit of the view the ruler measures (its pixel
    // ratio), which scale() divides by the zoom; not positive (the default)
    // takes the widget's whole device pixel ratio.
    void setSceneRatio(double ratio);
    void setValuePerPixel(double value);
    double valuePerPixel() const { return m_data.valuePerPixel; }
    void setLabelPeriod(double period);
    double labelPeriod() const { return m_data.labelPeriod; }
    void setDashPattern(const QVector<double>& pattern);
    QVector<double> dashPattern() const { return m_data.dashPattern; }
    bool isRulerShown() const { return m_showRuler; }
    double rulerPos() const { return m_rulerPos; }
    // The last rendered picture; null before the first and for an empty
    // ruler.
    QPixmap content() const { return m_content; }

    // The ticks of a snapshot, in order along the ruler.
    static QVector<Tick> Ticks(const TaskData& data);
    // Renders a snapshot; null for an empty size.
    static QSharedPointer<QImage> CreateContent(const TaskData& data);

public slots:
    void move(double dx);
    void move(int dx);
    void setOffset(double offset);
    void setOffset(int offset);
    void scale(double zoom);
    void scale(int zoom);
    void showRuler(bool show);
    void setRulerPos(double position);

signals:
    void offsetChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void OnContentReady(int index);
    void OnContentFinished();

private:
    TaskData Snapshot() const;
    void Rerender();
    void StartNewTask();
    void UpdateContent();

    TaskData m_data;
    double m_sceneRatio = 0;
    bool m_showRuler = true;
    double m_rulerPos = 0;
    QFutureWatcher<QSharedPointer<QImage>>* m_watcher = nullptr;
    QPixmap m_content;
    bool m_contentOutdated = false;
    bool m_taskRunning = false;
};
