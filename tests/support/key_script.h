// Keys as the bytes a terminal sends, joined into one script, a keyboard that
// reads such a script, and numbered names for lists, for the tests that drive
// the keyboard, the key codes, the pick list and the tagger.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/key_source.h"
#include "terminal/keyboard.h"
#include "terminal/terminal_writer.h"

namespace drvn::testing {

// Key bytes as if the terminal had sent them. A script: every byte fed is
// there at once, and when it has run dry and a key read would wait, the input
// has ended (it reads as Esc). Bytes fed before that are still read.
class KeyScript final : public platform::KeySource {
 public:
  void Feed(std::string_view bytes) { pending_.append(bytes); }

  Read ReadAvailable(char* buffer, std::size_t size) override {
    if (pending_.empty()) return {Read::Kind::Nothing, 0};
    const std::size_t count = std::min(size, pending_.size());
    std::memcpy(buffer, pending_.data(), count);
    pending_.erase(0, count);
    return {Read::Kind::Bytes, count};
  }
  Wait WaitReadable(int) override { return pending_.empty() ? Wait::TimedOut : Wait::Ready; }
  bool RanDry() const override { return pending_.empty(); }

 private:
  std::string pending_;
};

// What the keyboard sends to the terminal (the mouse mode switches).
class TerminalRecorder final : public platform::TerminalWriter {
 public:
  void Write(std::string_view bytes) override { written += bytes; }
  std::string written;
};

// A keyboard over a script, made fresh by Reset; with mouse reporting when
// the terminal it would switch is given.
class ScriptedKeyboard {
 public:
  explicit ScriptedKeyboard(platform::TerminalWriter* mouseTerminal = nullptr)
      : mouseTerminal_(mouseTerminal) {
    Reset();
  }
  void Reset() {
    keyboard_.reset();
    script_ = KeyScript{};
    keyboard_.emplace(script_, mouseTerminal_);
  }
  void Feed(std::string_view bytes) { script_.Feed(bytes); }
  platform::Keyboard& Keys() { return *keyboard_; }

 private:
  platform::TerminalWriter* mouseTerminal_;
  KeyScript script_;
  std::optional<platform::Keyboard> keyboard_;
};

inline std::string Keys(std::initializer_list<std::string_view> keys) {
  std::string bytes;
  for (std::string_view key : keys) bytes += key;
  return bytes;
}

inline std::string Repeat(std::string_view key, int times) {
  std::string bytes;
  for (int i = 0; i < times; ++i) bytes += key;
  return bytes;
}

// prefix followed by 1, 2, ... in four digits: Item0001, B0002, ...
inline std::vector<std::string> NumberedNames(std::string_view prefix, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", i);
    names.push_back(std::string(prefix) + number);
  }
  return names;
}

}  // namespace drvn::testing
