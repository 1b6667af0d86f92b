// The names of the temporary files that a replaced file is written to
// before it is renamed over its target: beside the target, made by one
// process, and never guessable, so that no other user can plant a file or a
// link under the name ahead of the run. A run killed before its rename
// leaves its file behind; the name tells the target and the process, so a
// later run that replaces the same target can tell such a file from one
// still being written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace drvn::platform {

// The most bytes a file name (one path component) may have on the hosts
// that the program runs on.
constexpr std::size_t MaxNameBytes = 255;
// How many unpredictable characters a temporary name ends with.
constexpr std::size_t UnpredictablePartLength = 8;

// The temporary name for a target's name: the name, cut (at a character's
// start) so that the whole stays within MaxNameBytes, then ".~tmp", the
// process's number, "." and the unpredictable part (UnpredictablePartLength
// letters and digits).
std::string TemporaryName(std::string_view targetName, std::uint32_t processId,
                          std::string_view unpredictable);

// Whether a name in the target's directory is a temporary name for that
// target, made by any process; processId gets the process's number.
bool IsTemporaryNameFor(std::string_view name, std::string_view targetName, std::uint32_t& processId);

// Whether a temporary file found beside its target is left over from a run
// that ended without removing it: the process that made it no longer runs,
// or the file is more than a day old (the number may since have gone to
// another process).
bool IsLeftOverTemporary(bool processRuns, std::int64_t ageSeconds);

// The unpredictable part made from random bytes: each byte picks one of 62
// letters and digits (so at least UnpredictablePartLength bytes are given).
std::string UnpredictablePart(const std::uint8_t* randomBytes);

}  // namespace drvn::platform
