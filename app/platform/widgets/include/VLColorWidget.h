#pragma once

// The colour picking widget of the colour panel and the colour dialog: a
// foreground and a background colour control (one of them active), a
// saturation and brightness field with a hue strip, hue, saturation,
// brightness, red, green and blue fields and a hexadecimal field, and a
// comparison of the new colour with the previous one (SetRecentColor; a
// click on the previous colour takes it back).
//
// Decisions the callers rely on:
// - The field and the numbers edit the active colour: the foreground unless
//   the user made the background active (GetBackgroundFlag). A new widget
//   starts with the foreground active, black on white.
// - UseOnlyOneControlColor() leaves a single control, the foreground.
// - ForegroundChanged and BackgroundChanged come whenever the colour
//   changes, by the user or by a setter, Restore or a swap; never when it
//   stays the same.
// - The defaults part brings back black on white unless SetDefaultColors
//   named other colours (the main window's panel names white on black
//   while a mask is edited).
// - Save() writes a tagged, versioned QDataStream block of the colours
//   (foreground, background, previous colour). Restore() takes only such a
//   block, whole and nothing after it, and answers false otherwise without
//   changing anything; which control is active is the widget's own and is
//   not carried over (a dialog restored from the panel edits its
//   foreground, whatever the panel had active).

#include <QColor>
#include <QWidget>

#include <memory>

class VLColorWidgetPrivate;

class VLColorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VLColorWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VLColorWidget() override;

    QColor GetForeground() const;
    void SetForeground(const QColor& color);
    QColor GetBackground() const;
    void SetBackground(const QColor& color);
    void SetDefaultColors(const QColor& foreground, const QColor& background);
    QColor GetRecentColor() const;
    void SetRecentColor(const QColor& color);

    void UseOnlyOneControlColor();
    bool IsOnlyOneControlColor() const;
    bool GetBackgroundFlag() const;
    void SetBackgroundFlag(bool background);

    QByteArray Save() const;
    bool Restore(const QByteArray& state);

signals:
    void ForegroundChanged(const QColor& color);
    void BackgroundChanged(const QColor& color);
    void BackgroundFlagChanged(bool background);

private:
    friend class VLColorWidgetPrivate;
    std::unique_ptr<VLColorWidgetPrivate> d;
};
