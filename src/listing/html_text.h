// Text into HTML and SVG markup: the five characters that markup gives a
// meaning written as entities, so a file name or a description can never
// open a tag or end an attribute.
#pragma once

#include <string>
#include <string_view>

namespace drvn {

void AppendHtmlEscaped(std::string& out, std::string_view utf8);

}  // namespace drvn
