#pragma once

// The large picture buttons of the start page: a checkable tool button whose
// face (VLButtonFace) is a picture over a title over a subtitle. The four
// numbers of the constructor are the face's margins (left, top, right,
// bottom). The main buttons rename the title label "TitleLabelMainButton"
// through SetTitleObjectName.

#include "VLButtonFace.h"

#include <QToolButton>

class VLCustomToolButton : public QToolButton, public VLButtonFace
{
    Q_OBJECT

public:
    explicit VLCustomToolButton(QWidget* parent = nullptr, int left = 6, int top = 6, int right = 6, int bottom = 6);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
};
