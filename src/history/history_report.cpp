// The history's runs and a file's counts as text and as JSON. Every text
// from the database goes out escaped as the lines of standard error are,
// so that a name in a history someone else wrote cannot move the cursor.
#include "history/history_report.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "history/file_key.h"
#include "values/civil_days.h"
#include "values/diagnostic_text.h"

#if defined(DRVN_JSON)
#include <nlohmann/json.hpp>
#endif

namespace drvn {
namespace {

// A table's columns: each cell's width is its column's widest; text is
// left-aligned and numbers right-aligned, two blanks apart.
class Columns {
 public:
  explicit Columns(std::vector<std::string> names, std::vector<bool> numeric) : numeric_(std::move(numeric)) {
    rows_.push_back(std::move(names));
  }
  void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  std::string Text() const {
    std::vector<std::size_t> widths(numeric_.size(), 0);
    for (const auto& row : rows_) {
      for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    std::string text;
    for (const auto& row : rows_) {
      std::string line;
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (c > 0) line += "  ";
        const std::string padding(widths[c] - row[c].size(), ' ');
        line += numeric_[c] ? padding + row[c] : row[c] + padding;
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      text += line + "\n";
    }
    return text;
  }

 private:
  std::vector<bool> numeric_;
  std::vector<std::vector<std::string>> rows_;
};

std::string Number(std::int64_t n) { return std::to_string(n); }

std::string Signed(std::int64_t n) { return n > 0 ? "+" + std::to_string(n) : std::to_string(n); }

// YYYY-MM-DD, empty for no day.
std::string DayText(std::int32_t day) {
  if (day == NoDay) return {};
  const platform::CivilDate date = platform::CivilFromDays(day);
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", date.year, date.month, date.day);
  return text.data();
}

}  // namespace

std::string RunsText(const std::vector<RunSummary>& runs) {
  if (runs.empty()) return "No run is stored in this history.\n";
  Columns table({"RUN", "AT", "NEW", "CHANGED", "BASES"}, {true, false, true, true, true});
  for (const RunSummary& run : runs) {
    table.Add({Number(run.run), platform::EscapedText(run.at), Number(run.newFiles), Number(run.changed),
               Number(run.bases)});
  }
  return table.Text();
}

std::string FileCountsText(std::string_view name, const std::vector<FileOverRuns>& files) {
  if (files.empty()) return "No file named " + platform::EscapedText(name) + " is in this history.\n";
  std::string text;
  for (const FileOverRuns& file : files) {
    if (!text.empty()) text += "\n";
    const std::string uploaded = DayText(file.day);
    text += platform::EscapedText(file.name) + " in " + platform::EscapedText(file.base) +
            (uploaded.empty() ? ", no upload date" : ", uploaded " + uploaded) + "\n";
    Columns table({"RUN", "AT", "COUNT", "GAINED"}, {true, false, true, true});
    for (std::size_t i = 0; i < file.runs.size(); ++i) {
      const FileOverRuns::AtRun& run = file.runs[i];
      table.Add({Number(run.run), platform::EscapedText(run.at), Number(run.count),
                 i == 0 ? std::string() : Signed(std::int64_t{run.count} - file.runs[i - 1].count)});
    }
    text += table.Text();
  }
  return text;
}

#if defined(DRVN_JSON)

namespace {

// A history's text may hold bytes that are no UTF-8: replaced, not thrown on.
std::string Dumped(const nlohmann::ordered_json& json) {
  return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string RunsJson(const std::vector<RunSummary>& runs) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const RunSummary& run : runs) {
    list.push_back({{"run", run.run},
                    {"at", run.at},
                    {"new", run.newFiles},
                    {"changed", run.changed},
                    {"bases", run.bases}});
  }
  return Dumped({{"runs", std::move(list)}});
}

std::string FileCountsJson(std::string_view name, const std::vector<FileOverRuns>& files) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const FileOverRuns& file : files) {
    nlohmann::ordered_json runs = nlohmann::ordered_json::array();
    for (const FileOverRuns::AtRun& run : file.runs) {
      runs.push_back({{"run", run.run}, {"at", run.at}, {"count", run.count}, {"stored", run.stored}});
    }
    const std::string uploaded = DayText(file.day);
    list.push_back(
        {{"base", file.base},
         {"name", file.name},
         {"uploaded", uploaded.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(uploaded)},
         {"runs", std::move(runs)}});
  }
  return Dumped({{"file", std::string(name)}, {"files", std::move(list)}});
}

#else  // a build without nlohmann-json: --json is refused before anything is read

std::string RunsJson(const std::vector<RunSummary>&) { return {}; }
std::string FileCountsJson(std::string_view, const std::vector<FileOverRuns>&) { return {}; }

#endif

}  // namespace drvn
