// Temporary files not yet renamed into place, kept where a fatal-signal
// handler can reach them without allocating, so that a killed run leaves no
// stray file behind.
#pragma once

#include <string>

namespace drvn::platform::posix {

// A slot for the path, or -1 when none is free (the file is then only
// removed by the normal ends).
int RegisterPendingFile(const std::string& path);
void ReleasePendingFile(int slot);

// Removes every registered file. Async-signal-safe.
void DiscardPendingFiles();

}  // namespace drvn::platform::posix
