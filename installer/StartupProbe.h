// Start-up checkpoints for the start benchmark.
#pragma once

namespace StartupProbe {

// Quiet unless the environment holds VEXMORA_START_PROBE: then writes one line "<checkpoint>
// <milliseconds since the process was created>" to the standard output the benchmark handed over.
// Any thread may call it. The wizard's checkpoints, in order: entry (wWinMain), native-window (its
// WM_CREATE), skin (the tree built and attached), window (created, centred and shown), first-paint,
// addresses (the address query ended).
void Mark(const char* pszCheckpoint);

}  // namespace StartupProbe
