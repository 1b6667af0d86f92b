// A display file (a pipe-coded .ASC file: the list file, a header, a footer)
// read the way the BBS shows it to a caller: what its bytes do on the
// caller's screen, one event at a time. Every form that shows such a file
// (the terminal of --view, the HTML page) draws from these events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace drvn {

// A caller's screen starts in light grey on black.
inline constexpr std::uint8_t CallerAttribute = 0x07;

// One thing the file does on the caller's screen.
struct DisplayEvent {
  enum class Kind : std::uint8_t {
    Character,       // ch is shown in attribute
    CarriageReturn,  // CR
    LineFeed,        // LF
    Pause,           // %PA: the BBS waits for a key with its prompt
    End,             // the bytes' end or a 1Ah; every later event is End too
  };
  Kind kind = Kind::End;
  std::uint8_t ch = 0;                       // a Character's code page 437 byte
  std::uint8_t attribute = CallerAttribute;  // the attribute in force (PC colours)
};

// The events of a display file's bytes, in order. A bar and the two
// characters after it (whatever they are) are a pipe code: the colour it
// names becomes the attribute (as ApplyPipeCode obeys it), and the three
// bytes are not shown. The attribute carries on from line to line. 1Ah ends
// the file; every other byte is a character of code page 437. The reader
// only looks at the bytes: they must outlive it.
class DisplayFileReader {
 public:
  // From the given attribute: text shown in the middle of a file (the pause
  // prompt) goes on from the file's colour.
  explicit DisplayFileReader(std::string_view bytes, std::uint8_t attribute = CallerAttribute)
      : bytes_(bytes), attribute_(attribute) {}

  DisplayEvent Next();

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::uint8_t attribute_;
};

}  // namespace drvn
