// Test helpers for the console kit: a fixture that starts every case on a
// fresh console, and readers for the text page's characters and attributes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "terminal/text_console.h"
#include "terminal/text_page.h"

namespace drvn::testing_console {

class ConsolePageTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ResetConsole(); }

  static platform::TextPage& Page() { return platform::Page(); }
  static const platform::Cell& CellAt(int column, int row) { return platform::Page().At(column, row); }

  // Fills every cell with one character and attribute, so a cell that a case
  // does not write is easy to tell from one it does.
  static void FillPage(platform::Cell cell) { platform::Page().cells.fill(cell); }

  // The characters of columns first..last of a row.
  static std::string CharsOf(int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) {
      text.push_back(static_cast<char>(CellAt(column, row).ch));
    }
    return text;
  }

  // True when every cell of columns first..last of a row has the attribute.
  static bool AllAttr(int row, int first, int last, std::uint8_t attr) {
    for (int column = first; column <= last; ++column) {
      if (CellAt(column, row).attr != attr) {
        return false;
      }
    }
    return true;
  }
};

}  // namespace drvn::testing_console
