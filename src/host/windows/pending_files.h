// Temporary files not yet renamed into place, kept where the console control
// handler (which Windows runs on a thread of its own when the console window
// is closed) can remove them, so that such an end leaves no stray file.
#pragma once

#include <string>

namespace drvn::platform::windows {

// A slot for the path, or -1 when none is free (the file is then only
// removed by the normal ends).
int RegisterPendingFile(const std::wstring& path);
void ReleasePendingFile(int slot);

// Removes every registered file; safe on any thread.
void DiscardPendingFiles();

}  // namespace drvn::platform::windows
