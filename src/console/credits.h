// The maker's credit and board line shown on the screens and in the list
// file's trailer. The names, number and addresses are invented.
#pragma once

#include <string_view>

namespace drvn::credits {

// Character arrays, not string views: they sit in read-only data whole, with
// no pointer that the loader would have to relocate.
constexpr char Version[] = "7.0";                      // followed by E2h wherever shown
constexpr char ScreenCredit[] = "by Corwin Halloway";  // 18 cells, screen row 2
constexpr char MakerName[] = "Corwin Halloway";
constexpr char CompanyName[] = "Lanternfly Software";
constexpr char BoardName[] = "Quillback Hollow BBS of Marrowfield";  // 35 cells
constexpr char BoardPhone[] = "(555)010-4477";                       // 13 cells
constexpr char ScreenAddresses[] = "1:9999/42 & 77:100/3";           // 20 cells
constexpr char Address1[] = "1:9999/42";
constexpr char Address2[] = "77:100/3";
constexpr char Address3[] = "451:12/7";
constexpr char BannerCredit[] = "by Corwin Halloway of Lanternfly Software";

static_assert(std::string_view(ScreenCredit).size() == 18);
static_assert(std::string_view(BoardName).size() == 35);
static_assert(std::string_view(BoardPhone).size() == 13);
static_assert(std::string_view(ScreenAddresses).size() == 20);

}  // namespace drvn::credits
