// The final screen as text for a log.
#include "terminal/plain_presenter.h"

#include <utility>

#include "values/cp437.h"

namespace drvn::platform {

PlainPresenter::PlainPresenter(Sink sink) : sink_(std::move(sink)) {}

std::string PlainPresenter::PlainText(const TextPage& page, std::string_view runtimeErrorLine) {
  // Only the rows up to the last one with something to see.
  int lastRow = 0;
  for (int row = 1; row <= TextPage::Rows; ++row) {
    for (int column = 1; column <= TextPage::Columns; ++column) {
      if (!ShowsAsBlank(page.At(column, row).ch)) {
        lastRow = row;
        break;
      }
    }
  }

  std::string text;
  for (int row = 1; row <= lastRow; ++row) {
    int lastColumn = TextPage::Columns;
    while (lastColumn > 0 && ShowsAsBlank(page.At(lastColumn, row).ch)) {
      --lastColumn;
    }
    for (int column = 1; column <= lastColumn; ++column) {
      AppendCp437Glyph(text, page.At(column, row).ch);
    }
    text += '\n';
  }
  if (!runtimeErrorLine.empty()) {
    text += Cp437ToUtf8(runtimeErrorLine);
    text += '\n';
  }
  return text;
}

void PlainPresenter::Finish(const TextPage& page, std::string_view runtimeErrorLine) {
  sink_(PlainText(page, runtimeErrorLine));
}

}  // namespace drvn::platform
