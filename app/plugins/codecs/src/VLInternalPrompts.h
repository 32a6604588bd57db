#pragma once

// What the velx reader and writer show the user: the progress dialog a job
// step runs behind, the colour-profile decision after a read, and the notice
// about a damaged meta block. Called on the GUI thread only.

#include <QString>

#include <functional>

class QObject;
class QWidget;
class VLCMSProfile;
class VLInternalReadProcessor;

namespace VLInternalPrompts {

// Runs step behind a progress dialog fed by the emitter's progress signals;
// cancel is called when the user cancels, and the call returns only after
// the step has ended.
void Run(QObject* emitter, const std::function<void()>& step, QWidget* parent, const std::function<void()>& cancel);

// The colour-management policies, asking the user where a policy says so;
// false when a question was declined.
bool AskColorProfile(const VLCMSProfile& fileProfile, VLCMSProfile& target, bool& convert, const QString& fileName,
                     QWidget* parent);

// A meta block that could not be applied whole: the document is marked
// modified, and the user is told when dialogs may be shown.
void ReportDamagedMeta(VLInternalReadProcessor& job, bool dialogs, QWidget* parent);

} // namespace VLInternalPrompts
