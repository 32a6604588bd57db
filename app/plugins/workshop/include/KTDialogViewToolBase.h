#pragma once

// The base of view tools that work through a dialog of their own over the
// document (the fill tool): a view tool that keeps the document locked while
// its dialog runs, through LockDocument and UnlockDocument.

#include "KTViewToolBase.h"

class KTDialogViewToolBase : public KTViewToolBase
{
    Q_OBJECT

public:
    using KTViewToolBase::KTViewToolBase;
    ~KTDialogViewToolBase() override;
};
