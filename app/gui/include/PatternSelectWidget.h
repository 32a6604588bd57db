#pragma once

// The picker of texture patterns: a small window with two tabs, "Pattern"
// (every pattern as a thumbnail) and "Offset" (the selected pattern tiled,
// shifted by an offset set with two spin boxes or by dragging). It fills
// itself with the application's patterns and follows the application's
// texture pattern index. Owners show it under a button, may add patterns
// of their own, and read the selection, any pattern's image, the offset or
// the selected pattern with its offset applied.
//
// Images added as patterns are written, each under a name of its own, into
// a private folder of the picker (mode 0700) that goes with the picker.

#include "KTWidget.h"

#include <QImage>
#include <QPoint>

struct PatternSelectWidgetForm;
class QTemporaryDir;

class PatternSelectWidget : public KTWidget
{
    Q_OBJECT

public:
    explicit PatternSelectWidget(QWidget* parent = nullptr);
    ~PatternSelectWidget() override;

    void AddItem(const QString& file, const QString& name);
    void AddItem(const QImage& image, const QString& name);
    void RemoveItem(const QString& file);
    void RemoveItem(int index);
    bool SelectItem(const QString& file);
    int CurrentIndex() const;
    unsigned int ItemsCount() const;
    bool GetItemImage(int index, QImage& image) const;
    QImage GetPattern() const;
    QPoint PatternOffset() const;
    void SetPatternOffset(const QPoint& offset);
    void SetItemSize(const QSize& size);

    // The folder the added images are written to; empty before the first.
    QString ImageFolder() const;

signals:
    void ItemSelected(int index);
    void ItemDoubleClicked(int index);

public slots:
    void SelectItem(int index);

private slots:
    void ItemSelectedSlot(int index);
    void OffsetXChanged(int value);
    void OffsetYChanged(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdatePatternPreview();

    PatternSelectWidgetForm* m_form;
    bool m_formBuilt = false;
    QImage m_currentPattern;
    QPoint m_lastMousePosition;
    QTemporaryDir* m_imageFolder = nullptr;
};
