#pragma once

// The font family list of the text bar: every installed family as a row of
// its name (in the interface font at 10 points), a sample text in that
// family at 12 points and a small icon telling smoothly scalable families
// from others, rows separated by a line and painted in other colours under
// the mouse.
//
// The settings are shared by the whole library (one family list per
// program): the bar sets them once, in this order, then fills its box:
//   SetFontListSampleText("Lorem Ipsum");   measures every family once
//   SetFontListTypeIcons(scalable, other);
//   SetFontListColors(...);
//   FillFontFamilyCombo(box);
// Every row then has one size, widest name + widest sample + 35 by 23
// (16 narrower without icons), so the list measures nothing per row.
// Private families of the system are measured but not listed.

#include <QColor>
#include <QImage>
#include <QString>
#include <QStyledItemDelegate>

class QComboBox;

void SetFontListSampleText(const QString& sample);
void SetFontListTypeIcons(const QImage& scalable, const QImage& other);
void SetFontListColors(const QColor& background, const QColor& text, const QColor& hoveredBackground,
                       const QColor& hoveredText, const QColor& line);
void FillFontFamilyCombo(QComboBox* box);

// For tests: the settings as at the program's start (no sample, no widths,
// no colours, no icons).
void ResetFontListSettingsForTesting();

class CustomFontDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CustomFontDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
