// The program's three stored screens as crunched images: the status screen
// shown during a run, the help screen and the base tagger's screen. Each is
// drawn from the first cell of the page into a freshly cleared screen; the
// blank places they leave are filled with live text by their users.
//
// Codes: 00h-0Fh set the foreground, 10h-17h the background, NewRow goes to
// the next row at the column where drawing began, Blanks n gives n + 1 blanks,
// Run n c gives n + 1 copies of c, Blink toggles blinking; every other byte is
// one cell. The maker's credit and board line are those of console/credits.h.
#include "console/screen_images.h"

namespace drvn {
namespace {

constexpr std::uint8_t NewRow = 0x18;
constexpr std::uint8_t Blanks = 0x19;
constexpr std::uint8_t Run = 0x1A;
constexpr std::uint8_t Blink = 0x1B;

// clang-format off
constexpr std::uint8_t StatusBytes[] = {
    // Row 1: 78 x DCh, light blue.
    0x09, Run, 77, 0xDC, NewRow,
    // Row 2: "DRVN", the title and the maker's credit, light cyan on blue.
    0x11, ' ', 0x0B, 'D', 'R', 'V', 'N', Blanks, 13, 'M', 'o', 's', 't', ' ', 'D', 'o', 'w', 'n', 'l', 'o',
    'a', 'd', 'e', 'd', ' ', 'F', 'i', 'l', 'e', 's', ' ', 'L', 'i', 's', 't', 'e', 'r', Blanks, 11, 'b',
    'y', ' ', 'C', 'o', 'r', 'w', 'i', 'n', ' ', 'H', 'a', 'l', 'l', 'o', 'w', 'a', 'y', ' ', NewRow,
    // Row 3: 78 x DFh, dark grey.
    0x10, 0x08, Run, 77, 0xDF, NewRow,
    // Row 4: files listed, ten-line mark and list name fields, green brackets and yellow labels.
    0x0A, '[', ' ', ' ', ']', ' ', 0x0E, 'F', 'i', 'l', 'e', 's', ' ', 'L', 'i', 's', 't', 'e', 'd', Blanks,
    6, 0x0A, '[', ' ', ']', ' ', 0x0E, '1', '0', ' ', 'l', 'i', 'n', 'e', ' ', 'd', 'e', 's', 'c', 'r', 'i',
    'p', 't', 'i', 'o', 'n', 's', Blanks, 5, 'N', 'a', 'm', 'e', ' ', 'o', 'f', ' ', 'L', 'i', 's', 't',
    ':', ' ', 0x0A, '[', Blanks, 7, ']', NewRow,
    // Row 5: header, footer and configuration file fields.
    0x0E, 'H', 'e', 'a', 'd', 'e', 'r', ':', ' ', 0x0A, '[', Blanks, 11, ']', Blanks, 3, 0x0E, 'F', 'o',
    'o', 't', 'e', 'r', ':', ' ', 0x0A, '[', Blanks, 11, ']', Blanks, 2, 0x0E, 'C', 'o', 'n', 'f', 'i', 'g',
    ' ', 'F', 'i', 'l', 'e', ':', ' ', 0x0A, '[', Blanks, 11, ']', NewRow,
    // Row 6: 78 x C4h, white.
    0x0F, Run, 77, 0xC4, NewRow,
    // Row 7: processing and progress fields, light cyan labels and light blue brackets.
    0x0B, 'P', 'r', 'o', 'c', 'e', 's', 's', 'i', 'n', 'g', ':', ' ', 0x09, '[', Blanks, 7, ']', Blanks, 3,
    0x0B, 'P', 'r', 'o', 'g', 'r', 'e', 's', 's', ':', ' ', 0x09, '[', Blanks, 39, ']', NewRow,
    // Row 8: 78 x DCh, light blue.
    Run, 77, 0xDC, NewRow,
    // Row 9: the maker's board line: board name, telephone number, network addresses.
    0x11, ' ', 0x0B, 'Q', 'u', 'i', 'l', 'l', 'b', 'a', 'c', 'k', ' ', 'H', 'o', 'l', 'l', 'o', 'w', ' ',
    'B', 'B', 'S', ' ', 'o', 'f', ' ', 'M', 'a', 'r', 'r', 'o', 'w', 'f', 'i', 'e', 'l', 'd', Blanks, 3,
    '(', '5', '5', '5', ')', '0', '1', '0', '-', '4', '4', '7', '7', Blanks, 3, '1', ':', '9', '9', '9',
    '9', '/', '4', '2', ' ', '&', ' ', '7', '7', ':', '1', '0', '0', '/', '3', ' ', NewRow,
    // Row 10: 78 x DFh, dark grey.
    0x10, 0x08, Run, 77, 0xDF, NewRow,
};
// clang-format on
static_assert(sizeof(StatusBytes) == 320);

// clang-format off
constexpr std::uint8_t HelpBytes[] = {
    // Row 1: 78 x DCh, light blue.
    0x09, Run, 77, 0xDC, NewRow,
    // Row 2: "DRVN", the title and the maker's credit, light cyan on blue.
    0x11, ' ', 0x0B, 'D', 'R', 'V', 'N', Blanks, 13, 'M', 'o', 's', 't', ' ', 'D', 'o', 'w', 'n', 'l', 'o',
    'a', 'd', 'e', 'd', ' ', 'F', 'i', 'l', 'e', 's', ' ', 'L', 'i', 's', 't', 'e', 'r', Blanks, 11, 'b',
    'y', ' ', 'C', 'o', 'r', 'w', 'i', 'n', ' ', 'H', 'a', 'l', 'l', 'o', 'w', 'a', 'y', ' ', NewRow,
    // Row 3: 78 x DFh, dark grey.
    0x10, 0x08, Run, 77, 0xDF, NewRow,
    // Row 4: "Commandline Parameters -".
    ' ', 0x0B, 'C', 'o', 'm', 'm', 'a', 'n', 'd', 'l', 'i', 'n', 'e', ' ', 'P', 'a', 'r', 'a', 'm', 'e',
    't', 'e', 'r', 's', ' ', '-', NewRow,
    // Row 5: /?.
    Blanks, 2, 0x09, '/', '?', Blanks, 13, 0x0F, '-', ' ', 0x01, 'T', 'h', 'i', 's', ' ', 'h', 'e', 'l',
    'p', ' ', 's', 'c', 'r', 'e', 'e', 'n', '.', NewRow,
    // Row 6: /C<configfile>.
    Blanks, 2, 0x09, '/', 'C', '<', 'c', 'o', 'n', 'f', 'i', 'g', 'f', 'i', 'l', 'e', '>', ' ', ' ', 0x0F,
    '-', ' ', 0x01, 'S', 'p', 'e', 'c', 'i', 'f', 'y', ' ', 'c', 'o', 'n', 'f', 'i', 'g', ' ', 'f', 'i',
    'l', 'e', '.', ' ', ' ', 'I', 'E', ':', ' ', '/', 'C', 'd', 'r', 'v', 'n', '.', 'c', 'f', 'g', NewRow,
    // Row 7: "Options -".
    ' ', 0x0B, 'O', 'p', 't', 'i', 'o', 'n', 's', ' ', '-', NewRow,
    // Row 8: /M.
    Blanks, 2, 0x09, '/', 'M', Blanks, 13, 0x0F, '-', ' ', 0x01, 'M', 'a', 'k', 'e', ' ', 'a', ' ', '.',
    'D', 'I', 'R', ' ', 'l', 'i', 's', 't', 'i', 'n', 'g', '.', NewRow,
    // Row 9: /S.
    Blanks, 2, 0x09, '/', 'S', Blanks, 13, 0x0F, '-', ' ', 0x01, 'S', 't', 'r', 'i', 'p', ' ', 'R', 'G',
    '\'', 's', ' ', 'c', 'o', 'l', 'o', 'r', ' ', 'c', 'o', 'd', 'e', 's', ' ', 'f', 'r', 'o', 'm', ' ',
    'd', 'e', 's', 'c', 'r', 'i', 'p', 't', 'i', 'o', 'n', 's', '.', NewRow,
    // Row 10: /P.
    Blanks, 2, 0x09, '/', 'P', Blanks, 13, 0x0F, '-', ' ', 0x01, 'A', 'd', 'd', ' ', 'a', ' ', '%', 'P',
    'A', ' ', 'c', 'o', 'd', 'e', ' ', 't', 'o', ' ', 't', 'h', 'e', ' ', 'e', 'n', 'd', ' ', 'o', 'f', ' ',
    'l', 'i', 's', 't', '.', NewRow,
    // Row 11: /5 with its blinking stars.
    Blanks, 2, 0x09, '/', '5', Blanks, 13, 0x0F, '-', ' ', Blink, '*', Blink, 0x0C, 'U', 'S', 'E', ' ', 'T',
    'H', 'I', 'S', ' ', 'S', 'W', 'I', 'T', 'C', 'H', ' ', 'I', 'F', ' ', 'Y', 'O', 'U', ' ', 'A', 'R', 'E',
    ' ', 'U', 'S', 'I', 'N', 'G', ' ', 'R', 'G', ' ', '1', '0', '-', '0', '5', ' ', 'o', 'r', ' ', 'O', 'L',
    'D', 'E', 'R', '!', Blink, 0x0F, '*', NewRow,
    // Row 12: "Colors:" and the pipe code note.
    Blanks, 2, Blink, 0x0A, 'C', 'o', 'l', 'o', 'r', 's', ':', ' ', ' ', 0x02, 'x', 'x', ' ', 'd', 'e', 'n',
    'o', 't', 'e', 's', ' ', 'a', ' ', '2', ' ', 'd', 'i', 'g', 'i', 't', ' ', 'n', 'u', 'm', 'b', 'e', 'r',
    ' ', 'w', 'h', 'i', 'c', 'h', ' ', 'c', 'o', 'r', 'r', 'e', 's', 'p', 'o', 'n', 'd', 's', ' ', 'w', 'i',
    't', 'h', ' ', 'R', 'G', '\'', 's', ' ', 'p', 'i', 'p', 'e', NewRow,
    // Row 13: the pipe code note, continued.
    Blanks, 11, 'c', 'o', 'd', 'e', 's', '.', ' ', ' ', 'I', 'E', ':', ' ', '0', '1', ' ', 'w', 'o', 'u',
    'l', 'd', ' ', 'p', 'r', 'o', 'd', 'u', 'c', 'e', ' ', 0x01, 'b', 'l', 'u', 'e', ' ', 0x02, 'w', 'h',
    'i', 'l', 'e', ' ', '1', '5', ' ', 'w', 'o', 'u', 'l', 'd', ' ', 'p', 'r', 'o', 'd', 'u', 'c', 'e', ' ',
    0x0F, 'w', 'h', 'i', 't', 'e', 0x02, '.', NewRow,
    // Row 14: /Fxx, DEFAULT light cyan.
    Blanks, 4, 0x09, '/', 'F', 'x', 'x', ' ', 0x0F, ':', ' ', 0x01, 'C', 'o', 'l', 'o', 'r', ' ', 'o', 'f',
    ' ', 'F', 'I', 'L', 'E', 'N', 'A', 'M', 'E', '.', 'E', 'X', 'E', ' ', 'o', 'f', ' ', 'f', 'i', 'l', 'e',
    '.', Blanks, 25, 0x08, '(', 0x0B, 'D', 'E', 'F', 'A', 'U', 'L', 'T', 0x08, ')', NewRow,
    // Row 15: /Nxx, DEFAULT light red.
    Blanks, 4, 0x09, '/', 'N', 'x', 'x', ' ', 0x0F, ':', ' ', 0x01, 'C', 'o', 'l', 'o', 'r', ' ', 'o', 'f',
    ' ', 'n', 'u', 'm', 'b', 'e', 'r', ' ', 'o', 'f', ' ', 'd', 'o', 'w', 'n', 'l', 'o', 'a', 'd', 's', '.',
    Blanks, 26, 0x08, '(', 0x0C, 'D', 'E', 'F', 'A', 'U', 'L', 'T', 0x08, ')', NewRow,
    // Row 16: /Dxx, DEFAULT light green.
    Blanks, 4, 0x09, '/', 'D', 'x', 'x', ' ', 0x0F, ':', ' ', 0x01, 'C', 'o', 'l', 'o', 'r', ' ', 'o', 'f',
    ' ', 'f', 'i', 'r', 's', 't', ' ', 'l', 'i', 'n', 'e', ' ', 'o', 'f', ' ', 'd', 'e', 's', 'c', 'r', 'i',
    'p', 't', 'i', 'o', 'n', '.', Blanks, 20, 0x08, '(', 0x0A, 'D', 'E', 'F', 'A', 'U', 'L', 'T', 0x08, ')',
    NewRow,
    // Row 17: /Exx, DEFAULT green.
    Blanks, 4, 0x09, '/', 'E', 'x', 'x', ' ', 0x0F, ':', ' ', 0x01, 'C', 'o', 'l', 'o', 'r', ' ', 'o', 'f',
    ' ', 'e', 'x', 't', 'e', 'n', 'd', 'e', 'd', ' ', 'd', 'e', 's', 'c', 'r', 'i', 'p', 't', 'i', 'o', 'n',
    '.', Blanks, 25, 0x08, '(', 0x02, 'D', 'E', 'F', 'A', 'U', 'L', 'T', 0x08, ')', NewRow,
    // Row 19: (after row 18, not written) "Syntax".
    NewRow, ' ', 0x0B, 'S', 'y', 'n', 't', 'a', 'x', ' ', ' ', '-', ' ', 0x09, 'D', 'R', 'V', 'N', ' ', '/',
    'C', '<', 'c', 'o', 'n', 'f', 'i', 'g', 'f', 'i', 'l', 'e', '>', ' ', '[', 'o', 'p', 't', 'i', 'o', 'n',
    's', '.', '.', '.', ']', NewRow,
    // Row 20: "Example".
    ' ', 0x0B, 'E', 'x', 'a', 'm', 'p', 'l', 'e', ' ', '-', ' ', 0x09, 'D', 'R', 'V', 'N', ' ', '/', 'C',
    'c', ':', '\\', 't', 'e', 'm', 'p', '\\', 'd', 'r', 'v', 'n', '.', 'c', 'f', 'g', ' ', '/', 'F', '0',
    '9', ' ', '/', 'N', '1', '3', ' ', '/', 'D', '1', '1', ' ', '/', 'E', '0', '3', NewRow,
    // Row 21: 78 x DCh, light blue.
    Run, 77, 0xDC, NewRow,
    // Row 22: the maker's board line.
    0x11, ' ', 0x0B, 'Q', 'u', 'i', 'l', 'l', 'b', 'a', 'c', 'k', ' ', 'H', 'o', 'l', 'l', 'o', 'w', ' ',
    'B', 'B', 'S', ' ', 'o', 'f', ' ', 'M', 'a', 'r', 'r', 'o', 'w', 'f', 'i', 'e', 'l', 'd', Blanks, 3,
    '(', '5', '5', '5', ')', '0', '1', '0', '-', '4', '4', '7', '7', Blanks, 3, '1', ':', '9', '9', '9',
    '9', '/', '4', '2', ' ', '&', ' ', '7', '7', ':', '1', '0', '0', '/', '3', ' ', NewRow,
    // Row 23: 78 x DFh, dark grey.
    0x10, 0x08, Run, 77, 0xDF, NewRow,
};
// clang-format on
static_assert(sizeof(HelpBytes) == 966);

// clang-format off
constexpr std::uint8_t TaggerBytes[] = {
    // Row 2: (after row 1, not written) 19 x DCh at 30-48.
    NewRow, 0x0F, Blanks, 28, 0x09, Run, 18, 0xDC, NewRow,
    // Row 3: "DRVN .DIR Tagger", light cyan on blue.
    Blanks, 28, 0x11, ' ', 0x0B, 'D', 'R', 'V', 'N', ' ', '.', 'D', 'I', 'R', ' ', 'T', 'a', 'g', 'g', 'e',
    'r', ' ', ' ', NewRow,
    // Row 4: 19 x DFh at 30-48.
    0x10, Blanks, 28, 0x08, Run, 18, 0xDF, NewRow,
    // Row 5: "[SPACE] - Tags base".
    Blanks, 28, 0x0A, '[', 0x0F, 'S', 'P', 'A', 'C', 'E', 0x0A, ']', ' ', 0x0B, '-', ' ', 0x0E, 'T', 'a',
    'g', 's', ' ', 'b', 'a', 's', 'e', NewRow,
    // Row 6: top of the frame with [up-arrow] and [pg/up].
    Blanks, 28, 0x0F, 0xC9, 0xCD, 0x0C, '[', 0x0F, Run, 0, 0x18, 0x0C, ']', 0x0F, Run, 4, 0xCD, 0x0C, '[',
    0x0F, 'p', 'g', '/', 'u', 'p', 0x0C, ']', 0x0F, 0xCD, 0xBB, NewRow,
    // Row 7: frame sides, white on blue inside.
    Blanks, 28, 0xBA, 0x11, Blanks, 16, 0x10, 0xBA, NewRow,
    // Row 8: frame sides, white on blue inside.
    Blanks, 28, 0xBA, 0x11, Blanks, 16, 0x10, 0xBA, NewRow,
    // Row 9: frame sides, white on blue inside.
    Blanks, 28, 0xBA, 0x11, Blanks, 16, 0x10, 0xBA, NewRow,
    // Row 10: frame sides, white on blue inside.
    Blanks, 28, 0xBA, 0x11, Blanks, 16, 0x10, 0xBA, NewRow,
    // Row 11: frame sides, white on blue inside.
    Blanks, 28, 0xBA, 0x11, Blanks, 16, 0x10, 0xBA, NewRow,
    // Row 12: frame sides, white on blue inside.
    Blanks, 28, 0xBA, 0x11, Blanks, 16, 0x10, 0xBA, NewRow,
    // Row 13: frame sides, white on blue inside.
    Blanks, 28, 0xBA, 0x11, Blanks, 16, 0x10, 0xBA, NewRow,
    // Row 14: frame sides, white on blue inside.
    Blanks, 28, 0xBA, 0x11, Blanks, 16, 0x10, 0xBA, NewRow,
    // Row 15: frame sides, white on blue inside.
    Blanks, 28, 0xBA, 0x11, Blanks, 16, 0x10, 0xBA, NewRow,
    // Row 16: frame sides, white on blue inside.
    Blanks, 28, 0xBA, 0x11, Blanks, 16, 0x10, 0xBA, NewRow,
    // Row 17: frame sides, white on blue inside.
    Blanks, 28, 0xBA, 0x11, Blanks, 16, 0x10, 0xBA, NewRow,
    // Row 18: frame sides, white on blue inside.
    Blanks, 28, 0xBA, 0x11, Blanks, 16, 0x10, 0xBA, NewRow,
    // Row 19: bottom of the frame with [down-arrow] and [pg/dn].
    Blanks, 28, 0xC8, 0xCD, 0x0C, '[', 0x0F, Run, 0, 0x19, 0x0C, ']', 0x0F, Run, 4, 0xCD, 0x0C, '[', 0x0F,
    'p', 'g', '/', 'd', 'n', 0x0C, ']', 0x0F, 0xCD, 0xBC, NewRow,
    // Row 20: "[ENTER]/<ESC> - End".
    Blanks, 28, 0x0A, '[', 0x0F, 'E', 'N', 'T', 'E', 'R', 0x0A, ']', 0x0B, '/', 0x0A, '<', 0x0F, 'E', 'S',
    'C', 0x0A, '>', ' ', 0x0B, '-', ' ', 0x0E, 'E', 'n', 'd', NewRow,
};
// clang-format on
static_assert(sizeof(TaggerBytes) == 268);
}  // namespace

std::span<const std::uint8_t> StatusImage() { return StatusBytes; }
std::span<const std::uint8_t> HelpImage() { return HelpBytes; }
std::span<const std::uint8_t> TaggerImage() { return TaggerBytes; }

}  // namespace drvn
