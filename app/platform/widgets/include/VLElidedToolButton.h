#pragma once

// A tool button whose text may be longer than the room the layout gives it
// (a summary of settings, say): the text is drawn elided at its right end
// to the button's width, the whole text goes to the tool tip, and the
// button asks the layout for no more than a short text needs, so that a
// long text never pushes the row past its panel.

#include <QToolButton>

class VLElidedToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit VLElidedToolButton(QWidget* parent = nullptr);

    // Sets the text and the tool tip together.
    void SetFullText(const QString& text);
    // The text as drawn at the button's present width.
    QString ShownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
