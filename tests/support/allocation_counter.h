#pragma once
// Counts the bytes held through operator new, for tests and benchmarks that
// bound the memory a piece of code takes. Linking allocation_counter.cpp into
// a program replaces its global operator new and delete; keep it out of
// programs that do not measure memory.

#include <cstddef>

// Bytes held now: the sizes asked of operator new, less those deleted.
std::size_t bytesHeld();

// The most bytes held at once since the last resetPeakBytesHeld().
std::size_t peakBytesHeld();

// Starts a new peak from what is held now.
void resetPeakBytesHeld();
