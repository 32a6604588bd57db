#pragma once
// The colour samples panel of the colour sampler tool: one row per sampler
// of the document (position, colour numbers, swatch), presses and releases
// on the list reported to the tool.
#include <QWidget>

class QAbstractItemModel;
class QListView;

class VLColorSamplePanel : public QWidget
{
    Q_OBJECT

public:
    explicit VLColorSamplePanel(QWidget* parent = nullptr);
    ~VLColorSamplePanel() override;

    // The row under a global position, -1 when there is none.
    int GetItemAt(const QPoint& globalPos) const;
    QListView* List() const { return m_pSamples; }

public slots:
    void SetModel(QAbstractItemModel* model);
    void SelectRow(int row);
    void ScrollTo(int row);

signals:
    void MousePressed(QPoint globalPos, int button);
    void MouseReleased(QPoint globalPos, int button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListView* m_pSamples = nullptr;
};
