#pragma once

// The recovery record, section "Lastplayed" of set.ini: written every second while the program
// runs, marked closed at a normal exit.
namespace RecoveryRecord {
void LastplayedWriteini();
void markRunning(); // "Unload" = "1"
void markClosed(); // "Unload" = "0"
bool lastRunEndedAbnormally(); // "Unload" reads exactly 1
} // namespace RecoveryRecord
