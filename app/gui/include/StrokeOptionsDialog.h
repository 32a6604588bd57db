#pragma once

// The "Stroke path" dialog of the paths panel: which painting tool strokes
// the path. Lists the registered brush plug-ins (but the healing brush, the
// liquify tool and the quick selection brush) once, when built; the brush
// tool manager must exist by then. Run with Exec(true); after 1 the caller
// reads GetCurrentToolID.

#include <KTDialog.h>

#include <QStringList>

class KTCommonComboBox;
class QDialogButtonBox;

class StrokeOptionsDialog : public KTDialog
{
    Q_OBJECT

public:
    // The flags are not passed on: the dialog keeps the kernel's own.
    explicit StrokeOptionsDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The UID of the current tool; empty when none is listed.
    QString GetCurrentToolID() const;

private:
    void FillTools();

    KTCommonComboBox* m_pToolCombo = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QStringList m_toolIds;
};
