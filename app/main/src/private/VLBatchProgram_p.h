#pragma once

// Asks a running batch program to quit; the last-resort paths of the shell
// (an exception in start-up or in an event handler, termination) call it.
void AskBatchProgramToQuit();
