#pragma once

// The part the two preset input dialogs share: a group box "Image conforms
// to:" with its grid, and OK and Cancel right-aligned below it, built on the
// dialog's content widget, which cannot be resized.

#include <QCoreApplication>

class KTDialog;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QSize;
class QSpinBox;

struct KTExportInputForm
{
    QGroupBox* groupBox = nullptr;
    QGridLayout* gridLayout = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;

    // Texts are translated in the form's context. Build makes the group box;
    // AddButtons, called once the fields are in, makes OK and Cancel, so
    // that Tab reaches them after the fields.
    void Build(KTDialog* dialog, const char* context, const QSize& size);
    void AddButtons(KTDialog* dialog, const char* context);
    // A number field of the form: no arrows, corrected to its range.
    static QSpinBox* NumberField(QWidget* parent, const char* objectName, int minimum, int maximum);
};
