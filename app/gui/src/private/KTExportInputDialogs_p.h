/*
 * Holds the fields of two input dialogs, one for a width and a height, one for a number with a
 * unit. Both keep the shared form by value and add their own labels and fields, whose pointers
 * start out null.
 */
#pragma once

#include "KTExportInputForm.h"

class KTCommonComboBox;
class KTExportResolutionInputDialog;
class KTExportSizeInputDialog;
class QLabel;
class QSpinBox;

class KTExportResolutionInputDialogPrivate
{
public:
    explicit KTExportResolutionInputDialogPrivate(KTExportResolutionInputDialog* owner);

    KTExportResolutionInputDialog* q;
    KTExportInputForm form;
    QLabel* label = nullptr;
    QSpinBox* m_pWidth = nullptr;
    QLabel* label_2 = nullptr;
    QSpinBox* m_pHeight = nullptr;
};

class KTExportSizeInputDialogPrivate
{
public:
    explicit KTExportSizeInputDialogPrivate(KTExportSizeInputDialog* owner);

    // The number times the chosen unit.
    qint64 Bytes() const;

    KTExportSizeInputDialog* q;
    KTExportInputForm form;
    QLabel* label = nullptr;
    QSpinBox* m_pSize = nullptr;
    KTCommonComboBox* m_pSizeType = nullptr;
};
