#pragma once

// The title bar of the kernel's windows: an icon, an optional menu bar, the
// caption and the window buttons. The caption is the label named
// "TITLECONTENT": a press there moves the window, while the buttons and the
// menu bar keep their presses. The bar is 22 pixels high; theme style sheets
// select it as "KTTitleBar" and its caption as "KTTitleBar QLabel".

#include <QPixmap>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QMenuBar;

class KTTitleBar : public QWidget
{
    Q_OBJECT
public:
    enum ButtonKind { MinimizeButtonKind, MaximizeButtonKind, RestoreButtonKind, CloseButtonKind };

    static constexpr int Height = 22;

    explicit KTTitleBar(QWidget* parent = nullptr);
    ~KTTitleBar() override;

    // Puts the menu bar after the icon; the bar takes the menu bar as child.
    // A null pointer takes the current one out (it is not deleted).
    void SetMenuBar(QMenuBar* menuBar);
    QMenuBar* MenuBar() const;

    void SetIcon(const QPixmap& icon);
    QPixmap Icon() const;

    void SetText(const QString& text);
    QString Text() const;

    // The caption label, object name "TITLECONTENT".
    QLabel* Caption() const;

    // Window buttons stand in the order they were added, before the close
    // button, which every bar has (callers hide it where it makes no sense).
    QAbstractButton* AddButton(ButtonKind kind);
    QAbstractButton* Button(ButtonKind kind) const;

signals:
    void DoubleClicked(Qt::MouseButton button);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyThemeColour();

    QHBoxLayout* m_layout = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_caption = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QAbstractButton* m_buttons[4] = {nullptr, nullptr, nullptr, nullptr};
};
