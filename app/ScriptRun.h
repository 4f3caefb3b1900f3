#pragma once
// The end-to-end test script of the process (QUORVANE_TEST_SCRIPT): started once, before the first
// park opens, and run on the event loop until its last step, whichever views come and go.

// Starts the script run when QUORVANE_TEST_SCRIPT names a script and it has not started yet.
void StartTestScriptRun();
