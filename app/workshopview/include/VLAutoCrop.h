#pragma once

// Collects the settings of an automatic crop: the kind of border to trim,
// the sides that may be trimmed and a colour tolerance. The dialog neither
// looks at the document nor checks its values; the caller stores them under
// "AutoCropTool/mode", "AutoCropTool/area" and "AutoCropTool/tolerance".

#include "KTDialog.h"

#include <QFlags>

class VLAutoCropForm;

class VLAutoCrop : public KTDialog
{
    Q_OBJECT
public:
    enum Mode { Transparent = 0, LeftTopPixel = 1, BottomRightPixel = 2, Auto = 3 };
    enum Area { Left = 1, Top = 2, Right = 4, Bottom = 8 };
    Q_DECLARE_FLAGS(Areas, Area)

    explicit VLAutoCrop(QWidget* parent = nullptr);
    ~VLAutoCrop() override;

    Mode GetMode() const;
    // A value outside the four modes leaves the choice as it is.
    void SetMode(Mode mode);
    Areas GetArea() const;
    void SetArea(Areas area);
    int GetTolerance() const;
    // Clamped to 0 to 255.
    void SetTolerance(int tolerance);

private:
    VLAutoCropForm* m_form;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VLAutoCrop::Areas)
