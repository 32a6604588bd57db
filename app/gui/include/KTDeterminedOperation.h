#pragma once

// A progress dialog whose job is a function object given at construction;
// the function gets the dialog (to report progress through its signals).

#include "KTOperationProgress.h"

#include <functional>

class KTDeterminedOperation : public KTOperationProgress
{
    Q_OBJECT

public:
    using Function = std::function<void(KTOperationProgress&)>;

    // The function must not be empty.
    explicit KTDeterminedOperation(Function function, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTDeterminedOperation() override;

protected:
    void Run() override;

private:
    Function m_function;
};
