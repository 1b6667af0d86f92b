// The guard of an uploader's percent signs in a row of the list: which "%"
// could form a code of the BBS's display passes, and how it is written so
// that none does.
#include "listing/mci_guard.h"

#include <optional>

#include "listing/display_file.h"

namespace drvn {
namespace {

constexpr std::string_view NullColour = "|99";  // a colour code that changes nothing
constexpr std::size_t NullColourBytes = NullColour.size();
constexpr char UnseenLastByte = '\x1D';  // as a piece's last byte, dropped by the BBS unseen
constexpr char SchemeColour = '\x13';    // ^S and the byte after it: a colour code
constexpr std::size_t PieceBytes = DisplayLineBytes;
constexpr std::string_view LineEnd = "\r\n";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The length of the colour code at line[at] that the BBS removes for a
// caller without colour ("|" and two digits, "^" and a digit, ^S and the
// byte after it); 0 where none begins.
std::size_t CodeLength(std::string_view line, std::size_t at) {
  const char c = line[at];
  const std::size_t rest = line.size() - at - 1;
  if (c == SchemeColour) return rest >= 1 ? 2 : 1;
  if (c == '^' && rest >= 1 && IsDigit(line[at + 1])) return 2;
  if (c == '|' && rest >= 2 && IsDigit(line[at + 1]) && IsDigit(line[at + 2])) return 3;
  return 0;
}

// Where the next byte a caller without colour sees stands from at on: past
// the colour codes there.
std::size_t SkipCodes(std::string_view line, std::size_t at) {
  while (at < line.size()) {
    const std::size_t length = CodeLength(line, at);
    if (length == 0) break;
    at += length;
  }
  return at;
}

// True where the second pass of a caller without colour acts on the "%" at
// line[at]: on "%PA", "%PE" and "%D" with any byte after it, the colour codes
// between them removed.
bool ActsWithoutColour(std::string_view line, std::size_t at) {
  const std::size_t first = SkipCodes(line, at + 1);
  if (first >= line.size()) return false;
  const std::size_t second = SkipCodes(line, first + 1);
  if (second >= line.size()) return false;
  const char a = UpperCase(line[first]);
  const char b = UpperCase(line[second]);
  return (a == 'P' && (b == 'A' || b == 'E')) || a == 'D';
}

void AppendNullColours(std::string& out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out += NullColour;
}

// How a "%" is made the last byte the BBS looks at in its piece: the null
// colours before it, how many of the colour codes after it stay in the piece
// with it, and what ends the piece.
struct PieceEnd {
  std::size_t nullColours = 0;
  std::size_t codesKept = 0;  // codes after the "%", in order
  bool unseenByte = false;    // a 1Dh ends the piece
  bool visibleByte = false;   // the byte the caller sees next stays too, before the 1Dh
};

// The piece's end for a "%" that would stand at offset at of its piece, with
// the lengths of the colour codes that follow it; none where it cannot be
// done in this piece. The "%" may stand at 254 (the last byte), at 253 with a
// 1Dh after it, or further in with colour codes after it up to the end, or
// with them and the next seen byte before a 1Dh: "|99" moves it in threes.
std::optional<PieceEnd> EndPieceAt(std::size_t at, const std::vector<std::size_t>& codes) {
  const auto fits = [&](std::size_t percentAt, PieceEnd end) -> std::optional<PieceEnd> {
    if (percentAt < at || (percentAt - at) % NullColourBytes != 0) return std::nullopt;
    end.nullColours = (percentAt - at) / NullColourBytes;
    return end;
  };
  std::size_t kept = 0;  // bytes of the codes kept
  for (std::size_t k = 0;; ++k) {
    // The "%" and the first k codes end the piece, or a 1Dh after them does.
    if (kept + 1 <= PieceBytes) {
      if (auto end = fits(PieceBytes - 1 - kept, {.codesKept = k})) return end;
    }
    if (kept + 2 <= PieceBytes) {
      if (auto end = fits(PieceBytes - 2 - kept, {.codesKept = k, .unseenByte = true})) return end;
    }
    if (k == codes.size()) break;
    kept += codes[k];
  }
  // Every code, the seen byte after them and a 1Dh.
  if (kept + 3 <= PieceBytes) {
    if (auto end =
            fits(PieceBytes - 3 - kept, {.codesKept = codes.size(), .unseenByte = true, .visibleByte = true}))
      return end;
  }
  return std::nullopt;
}

}  // namespace

void GuardedRow::Uploaded(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') uploadedPercents_.push_back(bytes_.size() + i);
  }
  bytes_ += text;
}

std::string GuardedRow::Bytes() const {
  if (uploadedPercents_.empty()) return bytes_;
  // The passes read the row with its line end.
  std::string line = bytes_;
  line += LineEnd;
  std::string out;
  out.reserve(line.size() + PieceBytes);
  std::size_t from = 0;  // the next byte of bytes_ to write
  for (const std::size_t percent : uploadedPercents_) {
    if (percent < from) continue;  // taken along with an earlier "%"
    out.append(bytes_, from, percent - from);
    from = percent + 1;
    const std::size_t at = out.size() % PieceBytes;

    if (ActsWithoutColour(line, percent)) {
      std::vector<std::size_t> codes;
      for (std::size_t next = percent + 1, length = 0; (length = CodeLength(line, next)) > 0; next += length)
        codes.push_back(length);
      std::optional<PieceEnd> end = EndPieceAt(at, codes);
      if (!end) {
        // Too far into its piece: the null colours fill it (its offset is a
        // multiple of three then), and the "%" goes in the next one.
        AppendNullColours(out, (PieceBytes - at) / NullColourBytes);
        end = EndPieceAt(0, codes);
      }
      AppendNullColours(out, end->nullColours);
      out += '%';
      for (std::size_t k = 0; k < end->codesKept; ++k) {
        out.append(bytes_, from, codes[k]);
        from += codes[k];
      }
      if (end->visibleByte) out += bytes_[from++];
      if (end->unseenByte) out += UnseenLastByte;
      continue;
    }

    // The first pass sees a code in "%" and the two bytes after it in the
    // piece, whose first is a letter (or, in some release, a digit).
    const bool twoAfterInPiece = at + 2 < PieceBytes;
    if (twoAfterInPiece && IsLetterOrDigit(line[percent + 1])) {
      // The null colour must not be cut by the piece's end.
      if (at + 1 + NullColourBytes > PieceBytes) AppendNullColours(out, 1);
      out += '%';
      out += NullColour;
    } else {
      out += '%';
    }
  }
  out.append(bytes_, from);
  return out;
}

}  // namespace drvn
