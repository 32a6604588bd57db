#pragma once
// One row of the history panel: icon and text, painted like a push button
// under the theme's row style for its state (selected, enabled, disabled)
// and hover.
#include <QWidget>

class QLabel;

class VLHistoryItem : public QWidget
{
    Q_OBJECT

public:
    // Posted to a new row: hover tracking on, and off again.
    static constexpr int kHoverOnEvent = 1000;
    static constexpr int kHoverOffEvent = 1001;

    explicit VLHistoryItem(QWidget* parent = nullptr);

    void SetText(const QString& text);
    void SetIcon(const QImage& image);
    bool IsSelected() const { return m_selected; }
    bool IsRowEnabled() const { return m_enabled; }
    QString Text() const;
    void ApplyStyle(bool hovered);

public slots:
    void SetEnabled(bool enabled);
    void SetSelected(bool selected);

protected:
    bool event(QEvent* event) override;
    void customEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_pIcon = nullptr;
    QLabel* m_pText = nullptr;
    bool m_enabled = true;
    bool m_selected = false;
};
