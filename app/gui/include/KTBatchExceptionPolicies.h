#pragma once

// The preferences page "Batch processing policies": what a batch run does on
// input errors, errors while processing, output errors, errors saving to the
// original format and file naming conflicts (ask, stop, skip, and for
// naming also overwrite). The batch manager holds the policies: the page
// shows them when built, follows changes made anywhere while it exists,
// stores its choices on Accept and shows the stored ones again on Reject.
// Without a batch manager the page shows Ask everywhere and Accept and
// Reject do nothing.

#include <KTBatchManager.h>

#include <QWidget>

class KTBatchExceptionPolicies : public QWidget
{
    Q_OBJECT

public:
    explicit KTBatchExceptionPolicies(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTBatchExceptionPolicies() override;

    class Private;

public slots:
    void Accept();
    void Reject();

private slots:
    // Each checks the button of the value in its group; a value that is no
    // choice of the group changes nothing.
    void OnInputPolicyChanged(KTBatchManager::InputPolicy policy);
    void OnOutputPolicyChanged(KTBatchManager::OutputPolicy policy);
    void OnProcessingPolicyChanged(KTBatchManager::ProcessingPolicy policy);
    void OnNamingPolicyChanged(KTBatchManager::NamingPolicy policy);
    void OnWriteToFormatPolicyChanged(KTBatchManager::WriteToFormatPolicy policy);

private:
    Private* d;
};
