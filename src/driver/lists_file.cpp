// Reading the lists file with toml++, and holding it to what a run can make.
#include "driver/lists_file.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#ifdef DRVN_LISTS
#include <toml++/toml.h>
#endif

namespace drvn {

bool ListsFileAvailable() {
#ifdef DRVN_LISTS
  return true;
#else
  return false;
#endif
}

std::string FromListsDirectory(const std::string& listsFile, std::string_view name) {
  const std::filesystem::path written{std::string(name)};
  if (written.is_absolute() || written.has_root_directory() || written.has_root_name())
    return std::string(name);
  const std::filesystem::path directory = std::filesystem::path(listsFile).parent_path();
  if (directory.empty()) return std::string(name);
  return (directory / written).generic_string();
}

namespace {

// Where two names that differ lead to one file: from the root, links
// followed as far as they lead.
std::string ComparedPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  if (error) return path;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(full, error);
  return (error ? full.lexically_normal() : resolved).string();
}

}  // namespace

void AddTarget(ListEntry& entry, std::string_view key, int line, const std::string& path) {
  entry.targets.push_back({std::string(key), line, ComparedPath(path)});
}

std::string SharedTarget(const ListsFile& lists) {
  for (std::size_t b = 0; b < lists.lists.size(); ++b) {
    for (const ListEntry::Target& target : lists.lists[b].targets) {
      for (std::size_t a = 0; a <= b; ++a) {
        for (const ListEntry::Target& earlier : lists.lists[a].targets) {
          if (&earlier == &target) break;
          if (earlier.path != target.path) continue;
          // Said at the later of the two in the file: a table's keys are
          // not kept in their order.
          const bool swap = a == b && earlier.line > target.line;
          const ListEntry::Target& later = swap ? earlier : target;
          const ListEntry::Target& former = swap ? target : earlier;
          const std::string which = a == b ? "this list's " : "list " + std::to_string(a + 1) + "'s ";
          return lists.name + ":" + std::to_string(later.line) + ": " + later.key + " (list " +
                 std::to_string(b + 1) + "): " + later.path + " is written by " + which + former.key +
                 " (line " + std::to_string(former.line) + ") too: each list needs files of its own";
        }
      }
    }
  }
  return {};
}

#ifdef DRVN_LISTS
namespace {

class Reader {
 public:
  Reader(const std::string& name, std::string& error) : name_(name), error_(error) {}

  bool Fail(const toml::source_region& where, std::string_view key, const std::string& why) {
    if (error_.empty())
      error_ = name_ + ":" + std::to_string(where.begin.line) + ": " + std::string(key) + ": " + why;
    return false;
  }

  bool String(const toml::node& node, std::string_view key, std::string& value, bool mayBeEmpty = false) {
    const auto* text = node.as_string();
    if (text == nullptr) return Fail(node.source(), key, "expected a string");
    if (!mayBeEmpty && text->get().empty())
      return Fail(node.source(), key, "expected a name, not an empty string");
    value = text->get();
    return true;
  }

  bool Bool(const toml::node& node, std::string_view key, bool& value) {
    const auto* flag = node.as_boolean();
    if (flag == nullptr) return Fail(node.source(), key, "expected true or false");
    value = flag->get();
    return true;
  }

  // since (0 up) and new (1 up): a count of days, as --since and --new take.
  bool Days(const toml::node& node, std::string_view key, int least, std::optional<int>& value) {
    const auto* number = node.as_integer();
    if (number == nullptr || number->get() < least || number->get() > 99999) {
      return Fail(node.source(), key, "expected a number of days, " + std::to_string(least) + " to 99999");
    }
    value = static_cast<int>(number->get());
    return true;
  }

  bool Drives(const toml::node& node, ListsFile& lists) {
    const auto* table = node.as_table();
    if (table == nullptr)
      return Fail(node.source(), "drive", "expected a table of drive letters, C = \"/srv/bbs\"");
    for (const auto& [key, value] : *table) {
      const std::string_view letter = key.str();
      if (letter.size() != 1 ||
          !((letter[0] >= 'A' && letter[0] <= 'Z') || (letter[0] >= 'a' && letter[0] <= 'z'))) {
        return Fail(key.source(), "drive." + std::string(letter), "expected a drive letter A-Z");
      }
      std::string directory;
      if (!String(value, "drive." + std::string(letter), directory)) return false;
      lists.drives.emplace_back(letter[0], FromListsDirectory(name_, directory));
    }
    return true;
  }

  // A target's host path, compared with every other list's.
  void Target(ListEntry& entry, std::string_view key, const toml::node& node, const std::string& path) {
    entry.targets.push_back(
        {std::string(key), static_cast<int>(node.source().begin.line), ComparedPath(path)});
  }

  bool Switches(const toml::node& node, ListEntry& entry) {
    std::string text;
    if (!String(node, "switches", text, /*mayBeEmpty=*/true)) return false;
    std::size_t at = 0;
    while (at < text.size()) {
      while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ') ++at;
      std::size_t end = at;
      while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ') ++end;
      if (end == at) break;
      const std::string parameter = text.substr(at, end - at);
      at = end;
      const bool isSwitch = parameter.size() >= 2 && (parameter[0] == '/' || parameter[0] == '-');
      const char letter = isSwitch ? static_cast<char>(parameter[1] & ~0x20) : 0;
      if (letter == 'M') {
        return Fail(
            node.source(), "switches",
            parameter + ": the base tagger (/M) waits for keys, which a lists file's run has none of");
      }
      if (parameter[1] == '?') {
        return Fail(node.source(), "switches", parameter + ": the help screen is no list");
      }
      if (letter == 'C') {
        return Fail(node.source(), "switches", parameter + ": the configuration is the list's config key");
      }
      if (parameter.substr(0, 2) == "--") {
        return Fail(node.source(), "switches",
                    parameter + ": host options are keys of the list, not switches");
      }
      entry.switches.push_back(parameter);
    }
    return true;
  }

  bool List(const toml::table& table, ListEntry& entry, bool history) {
    entry.line = static_cast<int>(table.source().begin.line);
    for (const auto& [key, value] : table) {
      const std::string_view k = key.str();
      std::string path;
      bool ok = true;
      if (k == "config") {
        ok = String(value, k, path);
        entry.config = FromListsDirectory(name_, path);
        entry.configLine = static_cast<int>(value.source().begin.line);
      } else if (k == "switches") {
        ok = Switches(value, entry);
      } else if (k == "since") {
        ok = Days(value, k, 0, entry.sinceDays);
        if (ok && !history) {
          return Fail(value.source(), k,
                      "needs history at the file's top: the gains are counted from the runs stored there");
        }
      } else if (k == "new") {
        ok = Days(value, k, 1, entry.newDays);
      } else if (k == "html" || k == "json" || k == "ans" || k == "output") {
        ok = String(value, k, path);
        if (ok) {
          path = FromListsDirectory(name_, path);
          (k == "html"   ? entry.htmlFile
           : k == "json" ? entry.jsonFile
           : k == "ans"  ? entry.ansFile
                         : entry.outputFile) = path;
          Target(entry, k, value, path);
        }
      } else if (k == "exclude") {
        const auto* patterns = value.as_array();
        if (patterns == nullptr)
          return Fail(value.source(), k, "expected an array of patterns, [\"ALLFILES.*\"]");
        for (const toml::node& pattern : *patterns) {
          std::string text;
          if (!String(pattern, k, text)) return false;
          entry.excluded.push_back(text);
        }
      } else if (k == "unvalidated") {
        ok = Bool(value, k, entry.keepUnvalidated);
      } else {
        return Fail(key.source(), k,
                    "not a key of a list (config, switches, since, new, html, json, ans, output, exclude, "
                    "unvalidated)");
      }
      if (!ok) return false;
    }
    if (entry.config.empty()) return Fail(table.source(), "config", "the list names no configuration file");
    return true;
  }

  bool File(const toml::table& top, ListsFile& lists) {
    const toml::node* listTables = nullptr;
    for (const auto& [key, value] : top) {
      const std::string_view k = key.str();
      if (k == "history") {
        std::string path;
        if (!String(value, k, path)) return false;
        lists.historyFile = FromListsDirectory(name_, path);
      } else if (k == "layout") {
        std::string layoutName;
        if (!String(value, k, layoutName)) return false;
        lists.layout = ParseLayoutName(layoutName);
        if (!lists.layout)
          return Fail(value.source(), k, "unknown layout " + layoutName + ": expected " + KnownLayoutNames());
      } else if (k == "quiet") {
        if (!Bool(value, k, lists.quiet)) return false;
      } else if (k == "drive") {
        if (!Drives(value, lists)) return false;
      } else if (k == "list") {
        listTables = &value;
      } else {
        return Fail(key.source(), k, "not a key of a lists file (history, layout, quiet, drive, list)");
      }
    }
    const toml::array* tables = listTables != nullptr ? listTables->as_array() : nullptr;
    if (listTables != nullptr && (tables == nullptr || !tables->is_array_of_tables())) {
      return Fail(listTables->source(), "list", "expected [[list]] tables");
    }
    if (tables == nullptr || tables->empty()) {
      return Fail(top.source(), "list", "the file names no list: give each one a [[list]] table");
    }
    for (const toml::node& node : *tables) {
      ListEntry& entry = lists.lists.emplace_back();
      if (!List(*node.as_table(), entry, !lists.historyFile.empty())) return false;
    }
    if (std::string shared = SharedTarget(lists); !shared.empty()) {
      error_ = std::move(shared);
      return false;
    }
    return true;
  }

 private:
  const std::string& name_;
  std::string& error_;
};

}  // namespace

bool ParseListsFile(std::string_view text, const std::string& name, ListsFile& lists, std::string& error) {
  lists = ListsFile{};
  lists.name = name;
  error.clear();
  Reader reader(name, error);
  try {
    const toml::table top = toml::parse(text, name);
    return reader.File(top, lists);
  } catch (const toml::parse_error& fault) {
    error = name + ":" + std::to_string(fault.source().begin.line) + ": " + std::string(fault.description());
    return false;
  }
}

#else

bool ParseListsFile(std::string_view, const std::string& name, ListsFile& lists, std::string& error) {
  lists = ListsFile{};
  lists.name = name;
  error = "this drvn was built without toml++, so it reads no lists file (--lists)";
  return false;
}

#endif

}  // namespace drvn
