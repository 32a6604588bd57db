#pragma once

// A short notice over a window that appears, stays a while and goes away by
// itself; it takes no input and never takes the focus.
//
// Decision: the three times of ShowTextPopup are the time it stays fully
// shown, the fade-in and the fade-out, in milliseconds. The alignment places
// the notice inside the parent's window (the screen without a parent).

#include "KTWidget.h"

#include <QPixmap>

class QLabel;

class KTPopupInfo : public KTWidget
{
    Q_OBJECT
public:
    KTPopupInfo(const QString& text, const QPixmap& pixmap, QWidget* parent = nullptr);
    ~KTPopupInfo() override;

    // Shows a notice and returns it; it deletes itself when it has gone.
    static KTPopupInfo* ShowTextPopup(const QString& text, const QPixmap& pixmap, int alignment,
                                      QWidget* parent, int shownTime, int fadeInTime, int fadeOutTime);

    QString GetText() const;
    // Where a notice of this size goes inside an area.
    static QPoint Place(const QRect& area, const QSize& size, int alignment);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QLabel* m_text;
    QLabel* m_picture;
    int m_timer = 0;
};
