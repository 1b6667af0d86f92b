// The chart as SVG: lengths in percent of its width, so that the bars keep
// their proportions at any width; each trend line in a nested viewport of
// its own whose drawing stretches with it.
#include "listing/chart.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "listing/html_text.h"
#include "values/cp437.h"

namespace drvn {
namespace {

// The page's colours: the heading's light cyan for names, the list's light
// red for counts, light green for the trend, grey for the caption.
constexpr const char* NameColour = "#55ffff";
constexpr const char* CountColour = "#ff5555";
constexpr const char* BarColour = "#aa0000";
constexpr const char* TrendColour = "#55ff55";
constexpr const char* CaptionColour = "#aaaaaa";

constexpr int CaptionHeight = 26;  // with one line; each more adds a line's height
constexpr int CaptionLineHeight = 18;
constexpr int RowHeight = 32;

// A number with up to four decimals, trailing zeros dropped: 37.5, 100, 0.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string shown = text;
  shown.erase(shown.find_last_not_of('0') + 1);
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

// The trend's points in a box of (points - 1) x 100, the file's smallest
// count at the bottom and its largest at the top; a count that never
// changed lies in the middle.
std::string TrendPoints(const std::vector<DownloadCount>& trend) {
  const auto [low, high] = std::minmax_element(trend.begin(), trend.end());
  std::string points;
  for (std::size_t i = 0; i < trend.size(); ++i) {
    const double y = *high == *low ? 50.0 : 100.0 - 100.0 * (trend[i] - *low) / double(*high - *low);
    if (i > 0) points += ' ';
    points += std::to_string(i) + "," + Number(y);
  }
  return points;
}

}  // namespace

std::string ListChart(const std::vector<ListedFile>& files, std::string_view caption) {
  if (files.empty()) return {};
  DownloadCount most = 0;
  for (const ListedFile& file : files) most = std::max(most, file.Shown());
  // The caption's lines, each short enough for a phone's width.
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at <= caption.size();) {
    const std::size_t end = std::min(caption.find('\n', at), caption.size());
    lines.push_back(caption.substr(at, end - at));
    at = end + 1;
  }
  const int captionHeight = CaptionHeight + CaptionLineHeight * (static_cast<int>(lines.size()) - 1);
  const int height = captionHeight + RowHeight * static_cast<int>(files.size());

  std::string svg =
      "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-labelledby=\"chart-title\""
      " width=\"100%\" height=\"" +
      std::to_string(height) +
      "\" style=\"display:block;max-width:80ch;margin-top:1.5em;font-family:inherit;font-size:14px\">\n";
  svg += "<title id=\"chart-title\">";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) svg += ". ";
    AppendHtmlEscaped(svg, lines[i]);
  }
  svg += "</title>\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    svg += "<text x=\"0\" y=\"" + std::to_string(16 + CaptionLineHeight * static_cast<int>(i)) +
           "\" fill=\"" + CaptionColour + "\">";
    AppendHtmlEscaped(svg, lines[i]);
    svg += "</text>\n";
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const ListedFile& file = files[i];
    const int top = captionHeight + RowHeight * static_cast<int>(i);
    const std::string name = platform::Cp437ToUtf8(file.fileName.view());
    const std::string count = std::to_string(file.Shown());
    const double share = most == 0 ? 0.0 : 100.0 * file.Shown() / most;
    svg += "<g class=\"file\" data-count=\"" + count + "\"><title>";
    AppendHtmlEscaped(svg, name);
    svg += ": " + count + "</title>\n";
    svg += "<text x=\"0\" y=\"" + std::to_string(top + 13) + "\" fill=\"" + NameColour + "\">";
    AppendHtmlEscaped(svg, name);
    svg += "</text>\n";
    svg += "<text x=\"100%\" y=\"" + std::to_string(top + 13) + "\" text-anchor=\"end\" fill=\"" +
           CountColour + "\">" + count + "</text>\n";
    if (file.trend.size() >= 2) {
      svg += "<svg class=\"trend\" x=\"50%\" y=\"" + std::to_string(top + 1) +
             "\" width=\"32%\" height=\"14\" viewBox=\"0 0 " + std::to_string(file.trend.size() - 1) +
             " 100\" preserveAspectRatio=\"none\"><polyline points=\"" + TrendPoints(file.trend) +
             "\" fill=\"none\" stroke=\"" + TrendColour +
             "\" stroke-width=\"1.5\" vector-effect=\"non-scaling-stroke\"/></svg>\n";
    }
    svg += "<rect class=\"bar\" x=\"0\" y=\"" + std::to_string(top + 19) + "\" width=\"" + Number(share) +
           "%\" height=\"9\" fill=\"" + BarColour + "\"/>\n";
    svg += "</g>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace drvn
