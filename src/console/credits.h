// The maker's credit and board line shown on the screens and in the list
// file's trailer. The names, number and addresses are invented.
#pragma once

#include <string_view>

namespace drvn::credits {

constexpr std::string_view Version = "7.0";                      // followed by E2h wherever shown
constexpr std::string_view ScreenCredit = "by Corwin Halloway";  // 18 cells, screen row 2
constexpr std::string_view MakerName = "Corwin Halloway";
constexpr std::string_view CompanyName = "Lanternfly Software";
constexpr std::string_view BoardName = "Quillback Hollow BBS of Marrowfield";  // 35 cells
constexpr std::string_view BoardPhone = "(555)010-4477";                       // 13 cells
constexpr std::string_view ScreenAddresses = "1:9999/42 & 77:100/3";           // 20 cells
constexpr std::string_view Address1 = "1:9999/42";
constexpr std::string_view Address2 = "77:100/3";
constexpr std::string_view Address3 = "451:12/7";
constexpr std::string_view BannerCredit = "by Corwin Halloway of Lanternfly Software";

static_assert(ScreenCredit.size() == 18);
static_assert(BoardName.size() == 35);
static_assert(BoardPhone.size() == 13);
static_assert(ScreenAddresses.size() == 20);

}  // namespace drvn::credits
