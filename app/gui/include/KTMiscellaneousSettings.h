#pragma once

// The preferences page "Miscellaneous" in its first form: the page stands in the
// preferences dialog with an empty form, and OK (Accept) and Cancel (Reject)
// leave the stored settings as they are until its controls are built.

#include <QWidget>

class KTMiscellaneousSettings : public QWidget
{
    Q_OBJECT

public:
    explicit KTMiscellaneousSettings(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTMiscellaneousSettings() override;

public slots:
    void Accept();
    void Reject();
};
