#pragma once
// The installation with no window at all: the workers' reports come to the calling thread
// through a queue, and nothing of the skin is loaded.
#include <windows.h>

#include "app/run_values.h"

// Prepares and installs; the exit code (exit_codes.h).
int RunSilently(const RunValues& values, HMODULE payloadModule);
