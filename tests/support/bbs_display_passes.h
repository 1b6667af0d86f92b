// The BBS's own display loop, as its sources read a display file to a
// caller, to check what a list does on the callers' screens: the file in
// pieces (a line with its LF, at most 255 bytes; a 1Dh as a piece's last
// byte dropped), the first pass over each piece expanding MCI codes, the
// colour codes removed for a caller with neither ANSI nor Avatar, and the
// second pass acting on "%PA", "%PE", "%DE", "%DF", dropping the "%" of any
// other "%D", and taking the colour codes. Read in the 1.x line's
// COMMON.PAS (pfl, PrintACR, PrintMain, MCI, StripColor) and the 2000
// release's common.pas (the same procedures in lower case).
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace drvn::testing {

// Every two characters after a "%" that MCI() of the 1.x line knows; the
// 2000 release knows a part of them (none of its own). Letters in upper
// case: the BBS compares without regard to case.
inline const std::set<std::string>& KnownMciCodes() {
  static const std::set<std::string> codes = [] {
    std::set<std::string> all;
    const std::string_view list =
        "A1 A2 A3 A4 AB AC AD AO BD BL BM BN BP C+ C- CA CD CL CM CN CR CS CT D1 D2 D3 DA DB DD DH DK "
        "DL DS DT ED ES ET EW EX F# FB FD FK FN FP FS FT GN H1 H2 H3 H4 H5 H6 H7 H8 HM IL IP KD KR LC "
        "LF LN LO M# M1 M2 M3 M4 M5 M6 M7 MB ML MN MO MR MS MT ND NL NM NR O1 O2 O3 O4 O5 O6 O7 O8 O9 "
        "OS P1 P2 P3 P4 P5 P6 P7 PB PC PD PF PL PM PN PO PP PS PT QD QU RN S1 S2 S3 SA SC SD SL SM SN "
        "SP SU SX T1 TA TB TC TD TG TI TK TL TN TO TS TT TU UA UB UC UF UK UL UM UN UU VR ZP";
    for (std::size_t i = 0; i + 2 <= list.size(); i += 3) all.emplace(list.substr(i, 2));
    return all;
  }();
  return codes;
}

enum class CallerKind {
  Ansi,   // ANSI or Avatar: the colour codes reach the second pass
  Plain,  // neither: StripColor runs between the passes
};

// What one caller got: each character sent with the colour in force (the
// PC's attribute; 0x100 + n for the scheme's colour n of ^S, 0x200 + d for
// the caller's own colour ^d), and every code the passes acted on.
struct CallerScreen {
  std::string text;
  std::vector<int> colours;
  std::vector<std::string> acted;
};

namespace passes {

inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline bool Digit(char c) { return c >= '0' && c <= '9'; }

// The bytes the second pass looks at one at a time; the bytes between them
// go out as they are.
inline bool Special(char c) {
  return std::string_view("\x13^|%\x07\x0C\x16\x19\n\x1B").find(c) != std::string_view::npos;
}

inline std::string StripColor(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool digit1 = i + 1 < s.size() && Digit(s[i + 1]);
    const bool digit2 = i + 2 < s.size() && Digit(s[i + 2]);
    if (s[i] == '\x13') {
      ++i;
    } else if (s[i] == '^' && digit1) {
      ++i;
    } else if (s[i] == '|' && digit1 && digit2) {
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The first pass; mci false reads every "%" as a character (the text as
// typed).
inline std::string ExpandMci(std::string_view s, bool mci, std::vector<std::string>& acted) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (mci && s[i] == '%' && i + 2 < s.size()) {
      const std::string code{Upper(s[i + 1]), Upper(s[i + 2])};
      if (KnownMciCodes().count(code) != 0) {
        acted.push_back("MCI %" + code);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// The second pass over one piece.
inline void Show(std::string_view s, bool mci, int& colour, CallerScreen& screen) {
  const auto put = [&](char c) {
    screen.text += c;
    screen.colours.push_back(colour);
  };
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    const bool twoMore = i + 2 < s.size();
    switch (c) {
      case '%':
        if (mci && twoMore) {
          const char a = Upper(s[i + 1]);
          const char b = Upper(s[i + 2]);
          if (a == 'P' && (b == 'A' || b == 'E')) {
            screen.acted.push_back(std::string("%P") + b);
            i += 2;
          } else if (a == 'D') {
            // %DE waits, %DF shows a file (not while a file is shown), and
            // any other %D loses its "%".
            screen.acted.push_back(std::string("%D") + b);
            if (b == 'E') i += 2;
          } else {
            put('%');
          }
        } else {
          put('%');
        }
        break;
      case '\x13':
        if (i + 1 < s.size()) {
          const auto n = static_cast<std::uint8_t>(s[i + 1]);
          if (n <= 200) colour = 0x100 + n;
          ++i;
        } else {
          put(c);
        }
        break;
      case '|':
        if (twoMore && Digit(s[i + 1]) && Digit(s[i + 2])) {
          const int x = (s[i + 1] - '0') * 10 + (s[i + 2] - '0');
          const int now = colour & 0xFF;
          if (x <= 15) colour = now - now % 16 + x;
          if (x >= 16 && x <= 23) colour = (x - 16) * 16 + now % 16;
          i += 2;
        } else {
          put(c);
        }
        break;
      case '\t':
        for (int k = 0; k < 5; ++k) put(' ');
        break;
      case '^':
        if (i + 1 < s.size() && Digit(s[i + 1])) {
          colour = 0x200 + (s[i + 1] - '0');
          ++i;
        } else {
          put(c);
        }
        break;
      default:
        put(c);
    }
    ++i;
    // The plain bytes up to the next special one or the piece's last byte.
    while (i + 1 < s.size() && !Special(s[i])) put(s[i++]);
  }
}

}  // namespace passes

// A display file read to one caller. With mci false the "%" codes are read
// as text: the file as its texts were typed, in their colours.
inline CallerScreen ShowToCaller(std::string_view file, CallerKind caller, bool mci = true) {
  CallerScreen screen;
  int colour = 0x07;
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t length = 0;
    while (at + length < file.size() && length < 255) {
      const char c = file[at + length];
      if (c == '\x1A') break;
      ++length;
      if (c == '\n') break;
    }
    if (length == 0) break;  // 1Ah: the file's end
    std::string_view piece = file.substr(at, length);
    at += length;
    if (piece.back() == '\x1D') piece.remove_suffix(1);
    std::string text = passes::ExpandMci(piece, mci, screen.acted);
    if (caller == CallerKind::Plain) text = passes::StripColor(text);
    passes::Show(text, mci, colour, screen);
  }
  return screen;
}

}  // namespace drvn::testing
