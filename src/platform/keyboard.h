// The PC keyboard and mouse driver as the console kit sees them, fed by the
// terminal's bytes (or by standard input's bytes when it is not a terminal,
// the end of input reading as Esc). Keys come as the PC's character / scan
// code pairs; the mouse is a virtual pointer moved by the reported motion.
#pragma once

#include <cstdint>
#include <string_view>

namespace drvn::platform {

// True when a key is waiting; never waits. Decodes whatever input is there.
bool KeyWaiting();
// The next key character, waiting for it: an ordinary key as its character,
// an extended key as 0 and then, at the next call, its scan code.
std::uint8_t ReadKeyChar();
// Waits up to the given time for input (a key or mouse report) to arrive, so
// that a polling loop does not spin the processor.
void WaitForInput(int milliseconds);

// Whether the terminal reports the mouse (an interactive terminal).
bool MouseReportingAvailable();
// Turns the terminal's mouse reporting on or off (any motion, SGR form).
void SetMouseReporting(bool on);
// Sends the mouse mode again when it is on (the terminal forgot it while
// the process was stopped).
void ReapplyMouseReporting();
// The virtual pointer in mouse-driver units (8 per cell, 640 x 200) and the
// buttons held (bit 0 left, bit 1 right). A press is seen by at least one
// read even when its release has already arrived.
void GetMouseDriverState(int& buttons, int& x, int& y);
void SetMouseDriverPosition(int x, int y);
// Presses of the button (0 left, 1 right) since the last query; the query
// clears the count.
int TakeButtonPresses(int button);

// For tests: input bytes as if the terminal had sent them, and a fresh state
// that reads only such bytes. Injected input behaves like a script: when it
// has run dry and a read would wait, it has ended and reads as Esc.
void FeedInputForTest(std::string_view bytes);
void ResetKeyboardForTest();
// For tests: a fresh state that reads the descriptor as it reads standard
// input (a pipe stands in for a script or a terminal).
void ReadFromDescriptorForTest(int fd);

}  // namespace drvn::platform
