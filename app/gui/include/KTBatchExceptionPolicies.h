#pragma once

// The preferences page "Batch processing policies" in its first form: the page stands in the
// preferences dialog with an empty form, and OK (Accept) and Cancel (Reject)
// leave the stored settings as they are until its controls are built.

#include <QWidget>

class KTBatchExceptionPolicies : public QWidget
{
    Q_OBJECT

public:
    explicit KTBatchExceptionPolicies(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTBatchExceptionPolicies() override;

public slots:
    void Accept();
    void Reject();
};
