#pragma once

#include "VLColorWidget.h"

class QLineEdit;
class QSpinBox;
class VLColorCompare;
class VLColorField;
class VLColorSwatches;
class VLHueStrip;

class VLColorWidgetPrivate
{
public:
    // What changed the active colour: the control that did is not set back
    // from the colour (its own value is finer than the colour's).
    enum Source { FromOutside, FromField, FromHue, FromHsv, FromRgb, FromHex };

    explicit VLColorWidgetPrivate(VLColorWidget* owner);

    void Build();
    QColor Active() const { return backgroundActive ? background : foreground; }
    // Sets one of the two colours, shows it when it is the active one and
    // announces a change.
    void SetColor(bool isBackground, const QColor& color, Source source);
    void ShowActive(Source source);
    void SetBackgroundActive(bool on);

    void OnFieldPicked(int saturation, int value);
    void OnHuePicked(int pickedHue);
    void OnHsvEdited();
    void OnRgbEdited();
    void OnHexEdited();
    void OnSwatchPart(int part);

    VLColorWidget* q;
    QColor foreground = QColor(0, 0, 0);
    QColor background = QColor(255, 255, 255);
    QColor recent;
    // What the defaults part brings back.
    QColor defaultForeground = QColor(0, 0, 0);
    QColor defaultBackground = QColor(255, 255, 255);
    // The hue shown for the active colour: kept while the colour has none
    // (greys), so the field does not jump to red.
    int hue = 0;
    bool backgroundActive = false;
    bool single = false;
    bool showing = false;

    VLColorSwatches* swatches = nullptr;
    VLColorCompare* compare = nullptr;
    VLColorField* field = nullptr;
    VLHueStrip* hueStrip = nullptr;
    QSpinBox* hueBox = nullptr;
    QSpinBox* saturationBox = nullptr;
    QSpinBox* brightnessBox = nullptr;
    QSpinBox* redBox = nullptr;
    QSpinBox* greenBox = nullptr;
    QSpinBox* blueBox = nullptr;
    QLineEdit* hexEdit = nullptr;
};
