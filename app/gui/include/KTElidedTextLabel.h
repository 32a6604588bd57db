#pragma once

// A label that shortens a text too long for its width with an ellipsis and
// shows it whole again when it gets room. Its size hint is that of the whole
// text, so a layout gives it the full width when it can; its minimum is the
// ellipsis alone, so a narrow row shortens the label before its neighbours.
//
// A new elide mode takes effect at the next resize or setUnelidedText.

#include <QLabel>

class KTElidedTextLabel : public QLabel
{
    Q_OBJECT

public:
    explicit KTElidedTextLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTElidedTextLabel() override;

    void setUnelidedText(const QString& text);
    QString unelidedText() const;
    void SetElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode GetElideMode() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowElided(int width);

    QString m_text;
    Qt::TextElideMode m_mode = Qt::ElideRight;
};
