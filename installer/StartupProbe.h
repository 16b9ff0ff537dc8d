// Start-up checkpoints for the start benchmark.
#pragma once

namespace StartupProbe {

// Quiet unless the environment holds VEXMORA_START_PROBE: then writes one line "<checkpoint>
// <milliseconds since the process was created>" to the standard output the benchmark handed over.
// Any thread may call it.
void Mark(const char* pszCheckpoint);

}  // namespace StartupProbe
