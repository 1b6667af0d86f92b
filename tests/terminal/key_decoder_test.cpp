// Terminal bytes to PC keys, mouse reports and breaks.
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drvn::platform {
namespace {

using Inputs = std::vector<DecodedInput>;

DecodedInput Char(std::uint8_t ch) { return {DecodedInput::Kind::Key, PcKey{ch, 0}, {}}; }
DecodedInput Ext(std::uint8_t scan) { return {DecodedInput::Kind::Key, PcKey{0, scan}, {}}; }
DecodedInput Mouse(int button, int column, int row, bool released) {
  return {DecodedInput::Kind::Mouse, {}, MouseReport{button, column, row, released}};
}
DecodedInput Break() { return {DecodedInput::Kind::Break, {}, {}}; }

std::string Show(const Inputs& inputs) {
  std::string text;
  for (const DecodedInput& input : inputs) {
    switch (input.kind) {
      case DecodedInput::Kind::Key:
        text += input.key.character != 0 ? "char " + std::to_string(input.key.character)
                                         : "scan " + std::to_string(input.key.scanCode);
        break;
      case DecodedInput::Kind::Mouse:
        text += "mouse " + std::to_string(input.mouse.buttonCode) + "@" + std::to_string(input.mouse.column) +
                "," + std::to_string(input.mouse.row) + (input.mouse.released ? " up" : "");
        break;
      case DecodedInput::Kind::Break:
        text += "break";
        break;
    }
    text += "; ";
  }
  return text;
}

// Decodes the bytes as one arrival, then as the pause that follows it.
Inputs DecodeThenPause(std::string_view bytes) {
  KeyDecoder decoder;
  Inputs out = decoder.Decode(bytes);
  decoder.NoMoreBytes(out);
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  Inputs expected;
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Inputs got = DecodeThenPause(c.bytes);
    EXPECT_EQ(Show(got), Show(c.expected)) << c.name;
  }
}

TEST(KeyDecoder, SingleBytesAreTheirOwnKeys) {
  ExpectCases({
      {"letter", "a", {Char('a')}},
      {"CR is Enter", "\r", {Char(13)}},
      {"LF is Ctrl-J, not Enter", "\n", {Char(10)}},
      {"CR LF is Enter and Ctrl-J", "\r\n", {Char(13), Char(10)}},
      {"Tab", "\t", {Char(9)}},
      {"DEL is Backspace", "\x7f", {Char(8)}},
      {"BS is Backspace", "\x08", {Char(8)}},
      {"other control byte", "\x01", {Char(1)}},
      {"zero byte is Ctrl-@, never a bare 0", std::string(1, '\0'), {Ext(0x03)}},
      {"Ctrl-C is a break", "\x03", {Break()}},
      {"typed ahead, in order", "ab\r", {Char('a'), Char('b'), Char(13)}},
  });
}

// Each sequence with the PC scan code it stands for, modifiers included.
TEST(KeyDecoder, TerminalSequencesGiveThePcScanCodes) {
  ExpectCases({
      // Function keys: SS3, VT220 tilde, xterm CSI with modifier, Linux console.
      {"F1 SS3", "\x1bOP", {Ext(0x3B)}},
      {"F4 SS3", "\x1bOS", {Ext(0x3E)}},
      {"F1 CSI P", "\x1b[P", {Ext(0x3B)}},
      {"F1 tilde", "\x1b[11~", {Ext(0x3B)}},
      {"F5 tilde", "\x1b[15~", {Ext(0x3F)}},
      {"F6 tilde", "\x1b[17~", {Ext(0x40)}},
      {"F10 tilde", "\x1b[21~", {Ext(0x44)}},
      {"F11", "\x1b[23~", {Ext(0x85)}},
      {"F12", "\x1b[24~", {Ext(0x86)}},
      {"Shift-F1", "\x1b[1;2P", {Ext(0x54)}},
      {"Ctrl-F1", "\x1b[1;5P", {Ext(0x5E)}},
      {"Alt-F1", "\x1b[1;3P", {Ext(0x68)}},
      {"Meta-F1 as Alt", "\x1b[1;9P", {Ext(0x68)}},
      {"Ctrl-Shift-F1: Ctrl wins", "\x1b[1;6P", {Ext(0x5E)}},
      {"Ctrl-Alt-F1: Alt wins", "\x1b[1;7P", {Ext(0x68)}},
      {"Shift-Alt-Ctrl-Meta-Up: Alt wins", "\x1b[1;16A", {Ext(0x98)}},
      {"Shift-F10", "\x1b[21;2~", {Ext(0x5D)}},
      {"Alt-F10", "\x1b[21;3~", {Ext(0x71)}},
      {"Shift-F11", "\x1b[23;2~", {Ext(0x87)}},
      {"Shift-F12", "\x1b[24;2~", {Ext(0x88)}},
      {"Ctrl-F11", "\x1b[23;5~", {Ext(0x89)}},
      {"Ctrl-F12", "\x1b[24;5~", {Ext(0x8A)}},
      {"Alt-F11", "\x1b[23;3~", {Ext(0x8B)}},
      {"Alt-F12", "\x1b[24;3~", {Ext(0x8C)}},
      {"Shift-F2 SS3 with modifier", "\x1bO2Q", {Ext(0x55)}},
      {"Linux console F1", "\x1b[[A", {Ext(0x3B)}},
      {"Linux console F5", "\x1b[[E", {Ext(0x3F)}},
      // Cursor keys.
      {"Up CSI", "\x1b[A", {Ext(0x48)}},
      {"Up SS3", "\x1bOA", {Ext(0x48)}},
      {"Down", "\x1b[B", {Ext(0x50)}},
      {"Right", "\x1b[C", {Ext(0x4D)}},
      {"Left", "\x1bOD", {Ext(0x4B)}},
      {"Shift-Up is Up", "\x1b[1;2A", {Ext(0x48)}},
      {"Ctrl-Up", "\x1b[1;5A", {Ext(0x8D)}},
      {"Alt-Down", "\x1b[1;3B", {Ext(0xA0)}},
      {"Ctrl-Left", "\x1b[1;5D", {Ext(0x73)}},
      {"Ctrl-Right", "\x1b[1;5C", {Ext(0x74)}},
      {"Home CSI H", "\x1b[H", {Ext(0x47)}},
      {"Home SS3 H", "\x1bOH", {Ext(0x47)}},
      {"Home 1~", "\x1b[1~", {Ext(0x47)}},
      {"Home 7~", "\x1b[7~", {Ext(0x47)}},
      {"End CSI F", "\x1b[F", {Ext(0x4F)}},
      {"End SS3 F", "\x1bOF", {Ext(0x4F)}},
      {"End 4~", "\x1b[4~", {Ext(0x4F)}},
      {"End 8~", "\x1b[8~", {Ext(0x4F)}},
      {"Ctrl-Home", "\x1b[1;5H", {Ext(0x77)}},
      {"Ctrl-End", "\x1b[1;5F", {Ext(0x75)}},
      {"PgUp", "\x1b[5~", {Ext(0x49)}},
      {"PgDn", "\x1b[6~", {Ext(0x51)}},
      {"Ctrl-PgUp", "\x1b[5;5~", {Ext(0x84)}},
      {"Ctrl-PgDn", "\x1b[6;5~", {Ext(0x76)}},
      {"Ins", "\x1b[2~", {Ext(0x52)}},
      {"Del", "\x1b[3~", {Ext(0x53)}},
      {"Ctrl-Del", "\x1b[3;5~", {Ext(0x93)}},
      {"keypad centre CSI E", "\x1b[E", {Ext(0x4C)}},
      {"keypad centre Linux console", "\x1b[G", {Ext(0x4C)}},
      {"Ctrl-keypad centre", "\x1b[1;5E", {Ext(0x8F)}},
      {"Shift-Tab", "\x1b[Z", {Ext(0x0F)}},
      // Keys within a burst keep their order.
      {"burst", "\x1b[Aq\x1bOB", {Ext(0x48), Char('q'), Ext(0x50)}},
  });
}

// Characters typed in UTF-8 arrive as one key each, their code page 437 byte,
// or not at all; no byte of them may pass as a key of its own (Cyrillic o is
// D0 BE, and BEh once read as the Down key's scan code).
TEST(KeyDecoder, Utf8CharactersAreOneKeyInCodePage437) {
  ExpectCases({
      {"Cyrillic o: no CP437 glyph", "\xD0\xBE", {}},
      {"Cyrillic r: no CP437 glyph", "\xD1\x80", {}},
      {"Cyrillic o between letters",
       "a\xD0\xBE"
       "b",
       {Char('a'), Char('b')}},
      {"e acute", "\xC3\xA9", {Char(0x82)}},
      {"u diaeresis", "\xC3\xBC", {Char(0x81)}},
      {"C cedilla, lowest byte", "\xC3\x87", {Char(0x80)}},
      {"no-break space is FFh", "\xC2\xA0", {Char(0xFF)}},
      {"light shade, three bytes", "\xE2\x96\x91", {Char(0xB0)}},
      {"Greek alpha", "\xCE\xB1", {Char(0xE0)}},
      {"euro sign: none in CP437", "\xE2\x82\xAC", {}},
      {"emoji, four bytes", "\xF0\x9F\x98\x80", {}},
      {"note glyph of 0Dh is no Enter", "\xE2\x99\xAA", {}},
      {"smiley glyph of 01h is no Ctrl-A", "\xE2\x98\xBA", {}},
      {"house glyph of 7Fh is no Backspace", "\xE2\x8C\x82", {}},
      {"typed ahead", "\xC3\xA9\xE2\x96\x91x", {Char(0x82), Char(0xB0), Char('x')}},
      {"Esc, then e acute", "\x1b\xC3\xA9", {Char(27), Char(0x82)}},
      {"e acute cuts a sequence short", "\x1b[1\xC3\xA9", {Char(0x82)}},
  });
}

TEST(KeyDecoder, BrokenUtf8IsDroppedWithoutEatingTheNextKey) {
  ExpectCases({
      {"lone continuation byte", "\x80", {}},
      {"lone continuation then key",
       "\xBE"
       "a",
       {Char('a')}},
      {"byte FFh",
       "\xFF"
       "a",
       {Char('a')}},
      {"lead C0h of an overlong form",
       "\xC0\xAF"
       "a",
       {Char('a')}},
      {"overlong three-byte form",
       "\xE0\x80\xAF"
       "a",
       {Char('a')}},
      // e acute in forms longer than its two bytes: dropped, not read as 82h.
      {"overlong three-byte e acute",
       "\xE0\x83\xA9"
       "x",
       {Char('x')}},
      {"overlong four-byte e acute",
       "\xF0\x80\x83\xA9"
       "x",
       {Char('x')}},
      {"surrogate half",
       "\xED\xA0\x80"
       "a",
       {Char('a')}},
      {"beyond U+10FFFF",
       "\xF4\x90\x80\x80"
       "a",
       {Char('a')}},
      {"cut two-byte form, then a",
       "\xC3"
       "a",
       {Char('a')}},
      {"cut three-byte form, then a",
       "\xE2\x96"
       "a",
       {Char('a')}},
      {"cut form, then Enter", "\xE2\r", {Char(13)}},
      {"cut form, then Esc sequence", "\xC3\x1b[B", {Ext(0x50)}},
      {"cut form, then Ctrl-C", "\xF0\x9F\x03", {Break()}},
      {"cut form, then a whole one", "\xE2\xC3\xA9", {Char(0x82)}},
  });
}

// A character split across two reads (or a pause) still arrives whole.
TEST(KeyDecoder, Utf8SplitAcrossAPauseStillDecodes) {
  KeyDecoder decoder;
  Inputs out = decoder.Decode("\xE2\x96");
  EXPECT_FALSE(decoder.AwaitsMore());
  decoder.NoMoreBytes(out);
  EXPECT_TRUE(out.empty());
  out = decoder.Decode("\x91");
  EXPECT_EQ(Show(out), Show({Char(0xB0)}));
}

TEST(KeyDecoder, AltAsAnEscPrefix) {
  ExpectCases({
      {"Alt-A",
       "\x1b"
       "a",
       {Ext(0x1E)}},
      {"Alt-Shift-A",
       "\x1b"
       "A",
       {Ext(0x1E)}},
      {"Alt-Q", "\x1bq", {Ext(0x10)}},
      {"Alt-P", "\x1bp", {Ext(0x19)}},
      {"Alt-L", "\x1bl", {Ext(0x26)}},
      {"Alt-Z", "\x1bz", {Ext(0x2C)}},
      {"Alt-M", "\x1bm", {Ext(0x32)}},
      {"Alt-1",
       "\x1b"
       "1",
       {Ext(0x78)}},
      {"Alt-8",
       "\x1b"
       "8",
       {Ext(0x7F)}},
      {"Alt-9",
       "\x1b"
       "9",
       {Ext(0x80)}},
      {"Alt-0",
       "\x1b"
       "0",
       {Ext(0x81)}},
      {"Alt-minus", "\x1b-", {Ext(0x82)}},
      {"Alt-equals", "\x1b=", {Ext(0x83)}},
      // ESC O is also the SS3 prefix: only the pause shows it was Alt-Shift-O.
      {"Alt-Shift-O", "\x1bO", {Ext(0x18)}},
      // Esc and a byte with no Alt key of the PC: both keys, as typed.
      {"Esc then comma", "\x1b,", {Char(27), Char(',')}},
      {"Esc then Enter", "\x1b\r", {Char(27), Char(13)}},
      {"Esc then [ alone", "\x1b[", {Char(27), Char('[')}},
      {"two Escs", "\x1b\x1b", {Char(27), Char(27)}},
      {"Esc then a sequence", "\x1b\x1b[A", {Char(27), Ext(0x48)}},
  });
}

TEST(KeyDecoder, LoneEscIsSettledOnlyByThePause) {
  KeyDecoder decoder;
  Inputs out = decoder.Decode("\x1b");
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(decoder.AwaitsMore());
  decoder.NoMoreBytes(out);
  EXPECT_EQ(Show(out), Show({Char(27)}));
  EXPECT_FALSE(decoder.AwaitsMore());

  // The same Esc with its sequence following closely is one key.
  out = decoder.Decode("\x1b[");
  EXPECT_TRUE(decoder.AwaitsMore());
  decoder.Feed('A', out);
  EXPECT_EQ(Show(out), Show({Ext(0x48)}));
  EXPECT_FALSE(decoder.AwaitsMore());

  // A pause with nothing held back changes nothing.
  decoder.NoMoreBytes(out);
  EXPECT_EQ(out.size(), 1U);
}

// A sequence cut by a pause after its first bytes is completed by the rest
// when it comes, instead of its tail leaking as typed keys.
TEST(KeyDecoder, SequenceSplitAcrossAPauseStillDecodes) {
  KeyDecoder decoder;
  Inputs out = decoder.Decode("\x1b[1;");
  EXPECT_FALSE(decoder.AwaitsMore());
  decoder.NoMoreBytes(out);
  out = decoder.Decode("5A");
  EXPECT_EQ(Show(out), Show({Ext(0x8D)}));
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  // Each is followed by "x": only that x may come out.
  const char* unknown[] = {
      "\x1b[99~",                                                  // no such key
      "\x1b[25~",                                                  // F13
      "\x1b[1;5X",                                                 // unknown final
      "\x1b[5A",                                                   // cursor key with a count, not a modifier
      "\x1b[?1;2c",                                                // device attributes answer
      "\x1b[>0;95;0c",                                             // secondary device attributes
      "\x1b[I",                                                    // focus in
      "\x1b[200~",                                                 // start of a bracketed paste
      "\x1b[1:5A",                                                 // sub-parameters
      "\x1b[1;2;3;4;5;6A",                                         // too many parameters
      "\x1b[1 q",                                                  // intermediate byte
      "\x1b[12345678901234567890123456789012345678901234567890~",  // over-long
      "\x1b[1;99P",                                                // no such modifier
      "\x1b[1;3E",                                                 // Alt-keypad centre: no PC key
      "\x1bOz",                                                    // unknown SS3 final
      "\x1b[[Z",                                                   // unknown Linux console key
      "\x1b[<0;10M",                                               // mouse report short of a field
      "\x1b[<0;0;5M",                                              // mouse report off the screen
  };
  for (const char* bytes : unknown) {
    EXPECT_EQ(Show(DecodeThenPause(std::string(bytes) + "x")), Show({Char('x')}))
        << Show(DecodeThenPause(bytes));
  }
}

TEST(KeyDecoder, ControlByteEndsABrokenSequenceAndCounts) {
  ExpectCases({
      {"CR inside CSI", "\x1b[1;\r", {Char(13)}},
      {"Ctrl-C inside CSI", "\x1b[1\x03", {Break()}},
      {"Esc restarts", "\x1b[1;5\x1b[B", {Ext(0x50)}},
      {"CR inside SS3", "\x1bO\r", {Char(13)}},
      {"Tab inside Linux console form", "\x1b[[\t", {Char(9)}},
  });
}

TEST(KeyDecoder, MouseReports) {
  ExpectCases({
      {"SGR left press", "\x1b[<0;10;5M", {Mouse(0, 10, 5, false)}},
      {"SGR left release", "\x1b[<0;10;5m", {Mouse(0, 10, 5, true)}},
      {"SGR right press at the far corner", "\x1b[<2;80;25M", {Mouse(2, 80, 25, false)}},
      {"SGR motion, no button", "\x1b[<35;41;13M", {Mouse(35, 41, 13, false)}},
      {"SGR wheel up", "\x1b[<64;40;13M", {Mouse(64, 40, 13, false)}},
      {"SGR wheel down", "\x1b[<65;40;13M", {Mouse(65, 40, 13, false)}},
      {"SGR beyond column 223", "\x1b[<35;300;13M", {Mouse(35, 300, 13, false)}},
      {"X10 left press", "\x1b[M !!", {Mouse(0, 1, 1, false)}},
      {"X10 release", "\x1b[M#*%", {Mouse(3, 10, 5, true)}},
      {"X10 motion", "\x1b[MC*%", {Mouse(35, 10, 5, false)}},
      {"report then key", "\x1b[<0;1;1Mk", {Mouse(0, 1, 1, false), Char('k')}},
  });
}

}  // namespace
}  // namespace drvn::platform
