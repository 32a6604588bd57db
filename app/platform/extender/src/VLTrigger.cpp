/*
 * Turns a call of Trigger into the Triggered signal; directly connected slots run before it
 * returns.
 */
#include "VLTrigger.h"

VLTrigger::VLTrigger(QObject* parent) : QObject(parent) {}

VLTrigger::~VLTrigger() = default;

void VLTrigger::Trigger()
{
    emit Triggered();
}
