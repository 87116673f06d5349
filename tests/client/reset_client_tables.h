#pragma once
// The client's tables live for the process; tests that run the client's code in this process
// put them back to their start before and after each test.

void ResetClientTables();
