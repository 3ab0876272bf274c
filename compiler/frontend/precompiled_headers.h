// Precompiled system headers. Each source document's reader records the tokens it scans, and the
// registry keeps the list of files that took part in the last full build. A recording stays
// valid until its document is modified or the cache is cleared; the compile command clears the
// cache before every compile, so every compile scans every file afresh and records it again.
// The list is saved after each full build and emptied before the next; it is not reused.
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
