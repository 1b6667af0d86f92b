// The page's chart: a bar for each listed file as long as its count (or
// gain) against the largest, a trend line where the history gave one, the
// names escaped, and nothing for an empty list.
#include "listing/chart.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace drvn {
namespace {

ListedFile Listed(const char* name, DownloadCount downloads, std::optional<DownloadCount> gained = {},
                  std::vector<DownloadCount> trend = {}) {
  ListedFile file;
  file.fileName = name;
  file.downloads = downloads;
  file.gained = gained;
  file.trend = std::move(trend);
  return file;
}

// Every match of the pattern's first group, in order.
std::vector<std::string> All(const std::string& text, const char* pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1].str());
  return found;
}

TEST(ListChart, BarsAreAsLongAsTheirCountsAgainstTheLargest) {
  const std::string svg =
      ListChart({Listed("A.ZIP", 80), Listed("B.ZIP", 60), Listed("C.ZIP", 1), Listed("D", 0)}, "Downloads");
  EXPECT_EQ(All(svg, "<rect class=\"bar\" [^>]*width=\"([^\"]*)\""),
            (std::vector<std::string>{"100%", "75%", "1.25%", "0%"}));
  EXPECT_EQ(All(svg, "text-anchor=\"end\"[^>]*>([^<]*)<"), (std::vector<std::string>{"80", "60", "1", "0"}));
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(svg.find("href"), std::string::npos) << "nothing fetched";
  EXPECT_NE(svg.find("width=\"100%\""), std::string::npos) << "as wide as the page, a phone's too";
  EXPECT_EQ(All(svg, "<svg class=\"chart\"[^>]* height=\"(\\d+)\""), std::vector<std::string>{"154"});
}

TEST(ListChart, GainsAreWhatTheBarsShow) {
  const std::string svg = ListChart({Listed("A.ZIP", 900, 12), Listed("B.ZIP", 50, 3)}, "Downloads gained");
  EXPECT_EQ(All(svg, "<rect class=\"bar\" [^>]*width=\"([^\"]*)\""),
            (std::vector<std::string>{"100%", "25%"}));
  EXPECT_EQ(All(svg, "data-count=\"(\\d+)\""), (std::vector<std::string>{"12", "3"}));
}

TEST(ListChart, TrendLinesSpanTheRunsFromTheSmallestCountToTheLargest) {
  const std::string svg = ListChart(
      {Listed("A.ZIP", 30, {}, {10, 20, 30}), Listed("B.ZIP", 7, {}, {7, 7}), Listed("C.ZIP", 5, {}, {5})},
      "Downloads");
  EXPECT_EQ(All(svg, "viewBox=\"([^\"]*)\""), (std::vector<std::string>{"0 0 2 100", "0 0 1 100"}));
  EXPECT_EQ(All(svg, "points=\"([^\"]*)\""), (std::vector<std::string>{"0,100 1,50 2,0", "0,50 1,50"}))
      << "a count that never changed lies in the middle; one run draws no line";
}

TEST(ListChart, NamesAreEscapedAndEmptyListsHaveNoChart) {
  const std::string svg = ListChart({Listed("<&\">.\x81", 1)}, "Files & <gains>");
  EXPECT_NE(svg.find(">&lt;&amp;&quot;&gt;.\u00FC</text>"), std::string::npos);
  EXPECT_NE(svg.find("<title id=\"chart-title\">Files &amp; &lt;gains&gt;</title>"), std::string::npos);
  EXPECT_EQ(ListChart({}, "Downloads"), "");
}

}  // namespace
}  // namespace drvn
