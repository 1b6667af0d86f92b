// The program's three stored screens, crunched.
#pragma once

#include <cstdint>
#include <span>

namespace drvn {

std::span<const std::uint8_t> StatusImage();
std::span<const std::uint8_t> HelpImage();
std::span<const std::uint8_t> TaggerImage();

}  // namespace drvn
