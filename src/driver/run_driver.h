// The run driver: start-up, the help test, the whole main sequence and the
// help screen.
#pragma once

namespace drvn::platform {
class Keyboard;
}

namespace drvn {

// Runs the main sequence over the parameters set with SetParameters. Returns
// on the normal end; every other end throws platform::RunEnd.
void RunDriver(platform::Keyboard& keyboard);
[[noreturn]] void ShowHelp();

}  // namespace drvn
