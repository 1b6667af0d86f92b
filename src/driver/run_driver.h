// The run driver: start-up, the help test, the whole main sequence and the
// help screen.
#pragma once

#include "driver/switches.h"
#include "platform/dos_name.h"
#include "platform/keyboard.h"

namespace drvn {

// Runs the main sequence over the command line, with every file reached
// through files and every key read from the keyboard. Returns on the normal end; every other end throws
// platform::RunEnd.
void RunDriver(const CommandLine& commandLine, const platform::DosFiles& files, platform::Keyboard& keyboard);
[[noreturn]] void ShowHelp();

}  // namespace drvn
