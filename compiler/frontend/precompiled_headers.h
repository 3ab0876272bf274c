// Precompiled system headers. Each source document's reader records the tokens it scans, and the
// registry keeps the list of files that took part in the last full build (saved at its end). A
// compile that keeps the system symbols of the one before registers the listed system include
// files again instead of reading them (RestorePrecompiledHeaders); any other compile clears the
// cache when it opens its sources, so every file is scanned afresh and recorded again. A recording
// stays valid until its document is modified or the cache is cleared.
#pragma once

// Empties the file list and marks every source document's recording out of date.
void ClearPrecompiledHeaderCache();
// Empties the file list only.
void ClearPrecompiledHeaderList();
// Appends every registered file of kind Main, system or feature include, in registry order.
void SavePrecompiledHeaderList();
// Registers the listed system include files again for a compile that reuses them; false (after a
// Fatal message, with the cache cleared) when a listed document is gone.
bool RestorePrecompiledHeaders();
