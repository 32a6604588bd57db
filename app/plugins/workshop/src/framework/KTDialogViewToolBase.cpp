/*
 * Defines the defaulted destructor of the dialog tool base out of line.
 */
#include "KTDialogViewToolBase.h"

KTDialogViewToolBase::~KTDialogViewToolBase() = default;
