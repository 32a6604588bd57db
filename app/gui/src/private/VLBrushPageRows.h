#pragma once

// The rows the brush settings pages are built of: a value row (a label on
// the right, a spin box of 60 px, its slider on the line below, the two
// linked both ways), a "Control:" row with the three dynamic controls, and a
// sunken separator line. Texts are translated under the page's context.

class KTCommonComboBox;
class QBoxLayout;
class QCheckBox;
class QGridLayout;
class QFrame;
class QLabel;
class QSpinBox;
class QString;
class QWidget;
class VLSlider;

struct VLBrushValueRow
{
    QLabel* label;
    QSpinBox* spin;
    VLSlider* slider;
};

struct VLBrushControlRow
{
    QLabel* label;
    KTCommonComboBox* combo;
};

struct VLBrushRowSpec
{
    const char* label;
    const char* spinName;
    const char* sliderName;
    int minimum;
    int maximum;
    const char* suffix;
    const char* toolTip;
};

VLBrushValueRow VLAddBrushValueRow(QBoxLayout* column, QWidget* page, const char* context, const VLBrushRowSpec& spec);
VLBrushControlRow VLAddBrushControlRow(QBoxLayout* column, QWidget* page, const char* context, const char* comboName,
                                       const char* toolTip);
QFrame* VLAddBrushSeparator(QBoxLayout* column, QWidget* page);
// The page's outer grid holding one column that ends in a spacer.
QBoxLayout* VLBrushPageColumn(QWidget* page, const char* objectName, int width, int height);
void VLEndBrushPageColumn(QBoxLayout* column);
#include <initializer_list>

class QObject;

// Cuts every connection from the controls to the receiver.
void VLCutBrushHandlers(std::initializer_list<QObject*> controls, QObject* receiver);
QString VLBrushTr(const char* context, const char* text);

// The cells of a grid of tip settings (the tip shape and dual brush pages):
// a label on the right in column 0, a spin box of 60 px in column 1, a
// slider of 164 px in column 2, a flip box in row 0 with its text first.
QLabel* VLBrushGridLabel(QWidget* page, QGridLayout* grid, const char* context, int row, const char* name,
                         const char* text);
QSpinBox* VLBrushGridSpin(QWidget* page, QGridLayout* grid, const char* context, int row, const char* name,
                          int minimum, int maximum, int value, const QString& suffix, const char* toolTip);
VLSlider* VLBrushGridSlider(QWidget* page, QGridLayout* grid, const char* context, int row, const char* name,
                            int minimum, int maximum, int value, const char* toolTip);
QCheckBox* VLBrushGridFlip(QWidget* page, QGridLayout* grid, const char* context, int column, const char* name,
                           const char* text, const char* toolTip);
// A spin box and its slider, each following the other.
void VLLinkBrushRow(QSpinBox* spin, VLSlider* slider);
