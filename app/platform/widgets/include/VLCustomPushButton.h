#pragma once

// The picture push buttons of the batch view: a push button without text of
// its own whose face (VLButtonFace) is a picture over a title and an
// optional subtitle. The four numbers of the constructor are the face's
// margins (left, top, right, bottom); SetMargins changes them later. The run
// button renames its title label "TitleLabelRunBatch".

#include "VLButtonFace.h"

#include <QPushButton>

class VLCustomPushButton : public QPushButton, public VLButtonFace
{
    Q_OBJECT

public:
    explicit VLCustomPushButton(QWidget* parent = nullptr, int left = 5, int top = 8, int right = 5, int bottom = 8);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
};
