#pragma once

// Widths that show a widget's texts whole in the font and padding the theme
// gives it: measured from the texts and the style, never a fixed number
// that fits one font only.

#include <QString>

class QAbstractSpinBox;
class QComboBox;
class QSpinBox;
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
// The width at which the spin box shows the sample text whole beside its
// buttons, with its frame and the style's padding.
int SpinBoxWidth(const QAbstractSpinBox* spin, const QString& sample);
// Keeps the spin box exactly as wide as SpinBoxWidth of its widest value
// (its minimum or maximum with prefix and suffix): again when its font or
// style change.
void KeepValuesWhole(QSpinBox* spin);

} // namespace VLTextFit
