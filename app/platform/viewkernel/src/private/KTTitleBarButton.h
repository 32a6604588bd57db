#pragma once

// A window button of the title bar. With no icon from the style sheet it
// draws its own glyph in the button text colour, so every theme gets clean
// buttons even before its pictures are loaded.

#include <QAbstractButton>

class KTTitleBarButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum Glyph { MinimizeGlyph, MaximizeGlyph, RestoreGlyph, CloseGlyph };

    KTTitleBarButton(Glyph glyph, QWidget* parent);
    Glyph GetGlyph() const { return m_glyph; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph m_glyph;
};
