#pragma once
// A combo box of colour swatches: the closed box shows the current colour
// over its label area (faded when disabled), the drop-down a grid of
// swatches. Rows are only added; the colours follow the rows in order.
#include <KTCommonComboBox.h>

#include <QColor>
#include <QList>

class QListView;
class QStandardItemModel;

class KTColorComboBox : public KTCommonComboBox
{
    Q_OBJECT

public:
    // The role of a row's colour.
    static constexpr int kColorRole = Qt::UserRole + 1;

    explicit KTColorComboBox(QWidget* parent = nullptr);
    ~KTColorComboBox() override;

    void AddItem(const QColor& color);
    void AddItems(const QList<QColor>& colors);
    void InsertItem(int row, const QColor& color);
    void InsertItems(int row, const QList<QColor>& colors);
    // The first position of an equal colour, -1 when none.
    int FindColor(const QColor& color) const;
    // Invalid when no row is current.
    QColor GetCurrentColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QColor> m_colors;
    QStandardItemModel* m_model = nullptr;
    QListView* m_view = nullptr;
};
