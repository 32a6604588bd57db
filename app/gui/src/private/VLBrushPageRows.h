#pragma once

// The rows the brush settings pages are built of: a value row (a label on
// the right, a spin box of 60 px, its slider on the line below, the two
// linked both ways), a "Control:" row with the three dynamic controls, and a
// sunken separator line. Texts are translated under the page's context.

class KTCommonComboBox;
class QBoxLayout;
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
