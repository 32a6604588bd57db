#pragma once

// "Select color range": the sample colours the colour range tool selects
// from (up to 256 pairs of shown and source colour, no pair twice), the
// tolerance, soft edges, how the result combines with the selection, and
// the preview picture the tool renders. It computes no selection itself;
// the tool shows it without blocking and keeps it between showings.

#include <KTDialog.h>

#include <QColor>
#include <QList>
#include <QPair>

class KTCommonComboBox;
class QCheckBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class VLSlider;
class VLSpinBox;

class VLSelectColorRangeDialog : public KTDialog
{
    Q_OBJECT

public:
    explicit VLSelectColorRangeDialog(QWidget* parent = nullptr);
    ~VLSelectColorRangeDialog() override;

    QList<QColor> GetSourceColors() const;
    int GetCurrentIndex() const;
    int GetTolerance() const;
    // 0 create new, 1 add, 2 subtract, 3 intersect.
    int GetMode() const;
    bool GetSoftEdges() const;
    void SetSoftEdges(bool on);
    QSize GetPreviewSize() const;

public slots:
    void SetTolerance(int tolerance);
    void SetMode(int mode);
    void AddColor(const QColor& shown, const QColor& source);
    void SetPreview(const QPixmap& preview);
    void SelectColor(int index);

signals:
    void ToleranceChanged(int tolerance);
    void ColorSelected(int index);
    void ColorListChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnRemove();
    void OnRemoveAll();
    void OnChooseColor();

private:
    QScrollArea* m_pColorArea = nullptr;
    QGridLayout* m_strip = nullptr;
    QLabel* m_pRed = nullptr;
    QLabel* m_pGreen = nullptr;
    QLabel* m_pBlue = nullptr;
    QPushButton* m_pChooseColor = nullptr;
    QPushButton* m_pRemove = nullptr;
    QPushButton* m_pRemoveAll = nullptr;
    VLSlider* m_pToleranceSlider = nullptr;
    VLSpinBox* m_pTolerance = nullptr;
    QCheckBox* m_pSoftEdgesCB = nullptr;
    QLabel* m_pPreview = nullptr;
    KTCommonComboBox* m_pMode = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
    QList<QPair<QColor, QColor>> m_colors;
    QList<QLabel*> m_cells;
    int m_current = -1;
};
