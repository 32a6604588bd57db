#pragma once

// Widths that show a widget's texts whole in the font and padding the theme
// gives it: measured from the texts and the style, never a fixed number
// that fits one font only.

#include <QString>

class QComboBox;
class QLineEdit;

namespace VLTextFit {

// The width at which the combo's field shows its longest item whole.
int ComboWidth(const QComboBox* combo);
// Keeps the combo's minimum width at ComboWidth: again when its items,
// font or style change.
void KeepComboItemsWhole(QComboBox* combo);
// The width at which the field shows the sample text whole, with its
// frame, margins and the style's padding.
int LineEditWidth(const QLineEdit* edit, const QString& sample);
// Keeps the field exactly as wide as LineEditWidth of the sample: again
// when its font or style change.
void KeepTextWhole(QLineEdit* edit, const QString& sample);

} // namespace VLTextFit
