// The link rule on Windows: whose symbolic links and junctions are followed,
// the words a refusal says them in, a path's root and names, a link's
// target read from its reparse data, and the walk along a path, on a disk
// of names that the test says how the system would answer for (Wine makes
// neither links nor owners of anyone else's).
#include "host/windows/reparse_walk.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/reparse_data.h"

namespace drvn::platform::windows {
namespace {

using drvn::testing::JunctionData;
using drvn::testing::ReparseData;
using Bytes = std::vector<std::uint8_t>;

// A SID of the NT authority (S-1-5-...) with these sub-authorities.
Sid NtSid(std::initializer_list<DWORD> subAuthorities) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  DWORD sub[8] = {};
  std::size_t count = 0;
  for (const DWORD value : subAuthorities) sub[count++] = value;
  PSID made = nullptr;
  AllocateAndInitializeSid(&nt, static_cast<BYTE>(count), sub[0], sub[1], sub[2], sub[3], sub[4], sub[5],
                           sub[6], sub[7], &made);
  Sid bytes = SidBytes(made);  // none where it could not be made: the cases with it then fail
  if (made != nullptr) FreeSid(made);
  return bytes;
}

Sid WellKnown(WELL_KNOWN_SID_TYPE type) {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof sid;
  return CreateWellKnownSid(type, nullptr, sid, &size) != 0 ? SidBytes(sid) : Sid{};
}

// Users of one machine, S-1-5-21-1-2-3-RID, and one of another's.
const Sid Sysop = NtSid({21, 1, 2, 3, 1001});
const Sid Mallory = NtSid({21, 1, 2, 3, 1002});
const Sid DirectoryOwner = NtSid({21, 1, 2, 3, 1003});
const Sid SysopElsewhere = NtSid({21, 1, 2, 4, 1001});  // the same RID on another machine
const Sid Administrators = WellKnown(WinBuiltinAdministratorsSid);
const Sid System = WellKnown(WinLocalSystemSid);
const Sid TrustedInstaller = NtSid({80, 956008885, 3418522649, 1831038044, 1853292631, 2271478464});
const Sid NotTrustedInstaller = NtSid({80, 956008885, 3418522649, 1831038044, 1853292631, 2271478465});
const Sid Everyone = WellKnown(WinWorldSid);
const Sid Users = WellKnown(WinBuiltinUsersSid);
const Sid LocalService = WellKnown(WinLocalServiceSid);

TEST(ReparseRule, ALinkIsFollowedForItsOwnersAndTheSystemsOnly) {
  Sid cut = Sysop;
  cut.resize(cut.size() - 4);  // its last sub-authority missing
  struct Case {
    const char* what;
    Sid owner;
    Sid defaultOwner;
    Sid directoryOwner;
    bool followed;
  };
  const Case cases[] = {
      {"the running user's", Sysop, Sysop, DirectoryOwner, true},
      {"the directory owner's", DirectoryOwner, Sysop, DirectoryOwner, true},
      {"another user's", Mallory, Sysop, DirectoryOwner, false},
      {"another user's, in that user's directory", Mallory, Sysop, Mallory, true},
      {"another user's, the directory's owner not read", Mallory, Sysop, {}, false},
      {"the same RID of another machine", SysopElsewhere, Sysop, DirectoryOwner, false},
      {"an elevated run's own (Administrators its new files' owner)", Administrators, Administrators,
       DirectoryOwner, true},
      {"Administrators', for a run not elevated", Administrators, Sysop, DirectoryOwner, true},
      {"SYSTEM's", System, Sysop, DirectoryOwner, true},
      {"TrustedInstaller's", TrustedInstaller, Sysop, DirectoryOwner, true},
      {"a service's one number from TrustedInstaller", NotTrustedInstaller, Sysop, DirectoryOwner, false},
      {"Everyone's", Everyone, Sysop, DirectoryOwner, false},
      {"the Users group's", Users, Sysop, DirectoryOwner, false},
      {"LOCAL SERVICE's", LocalService, Sysop, DirectoryOwner, false},
      {"the default owner's where it is a group of the user's", Users, Users, DirectoryOwner, true},
      {"no owner read", {}, Sysop, DirectoryOwner, false},
      {"no owner read, nor anyone else", {}, {}, {}, false},
      {"an owner cut short", cut, Sysop, DirectoryOwner, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReparseMayBeFollowed(c.owner, Sysop, c.defaultOwner, c.directoryOwner), c.followed) << c.what;
  }
}

TEST(ReparseRule, OwnersAreNamedByAccountAndSid) {
  EXPECT_EQ(AccountName(Mallory), "S-1-5-21-1-2-3-1002") << "no account of that SID: the SID alone";
  EXPECT_EQ(AccountName({}), "an owner that cannot be read");
  const std::string system = AccountName(System);
  EXPECT_NE(system.find("\\"), std::string::npos) << system;
  EXPECT_EQ(system.substr(system.size() - 11), " (S-1-5-18)") << system;
  EXPECT_EQ(SidBytes(nullptr), Sid{});
}

TEST(ReparseRule, ARefusalNamesTheLinkAndItsOwnerInThePosixWords) {
  EXPECT_EQ(
      RefusedReparse("C:\\BBS\\PUB", "a junction", false, "HOST\\mallory").reason,
      "it leads through C:\\BBS\\PUB, a junction owned by HOST\\mallory, who is neither the user running "
      "drvn nor the owner of its directory: it is not followed");
  const DiskError last = RefusedReparse("C:\\BBS\\TOPTEN.ASC", "a symbolic link", true, "HOST\\mallory");
  EXPECT_EQ(last.code, 5);
  EXPECT_EQ(
      last.reason,
      "it is a symbolic link owned by HOST\\mallory, who is neither the user running drvn nor the owner "
      "of its directory: it is not followed");
}

TEST(ReparsePaths, AFullPathSplitsIntoItsRootAndNames) {
  using Names = std::vector<std::wstring>;
  struct Case {
    std::wstring full;
    bool split;
    std::wstring root;
    Names names;
  };
  const Case cases[] = {
      {L"C:\\BBS\\DATA\\GAMES.DIR", true, L"C:\\", {L"BBS", L"DATA", L"GAMES.DIR"}},
      {L"c:/bbs//data/", true, L"c:\\", {L"bbs", L"data"}},
      {L"C:\\", true, L"C:\\", {}},
      {L"\\\\server\\share\\BBS\\x", true, L"\\\\server\\share\\", {L"BBS", L"x"}},
      {L"\\\\server\\share", true, L"\\\\server\\share\\", {}},
      {L"\\\\?\\C:\\BBS\\x", true, L"\\\\?\\C:\\", {L"BBS", L"x"}},
      {L"\\\\?\\UNC\\server\\share\\BBS", true, L"\\\\?\\UNC\\server\\share\\", {L"BBS"}},
      {L"\\\\?\\Volume{0a1b}\\BBS\\x", true, L"\\\\?\\Volume{0a1b}\\", {L"BBS", L"x"}},
      {L"\\\\.\\C:\\BBS", true, L"\\\\.\\C:\\", {L"BBS"}},
      {L"\\\\.\\NUL", false, L"", {}},
      {L"\\\\.\\pipe\\drvn", false, L"", {}},
      {L"\\\\server", false, L"", {}},
      {L"\\\\?\\UNC\\server", false, L"", {}},
      {L"BBS\\DATA", false, L"", {}},
      {L"", false, L"", {}},
  };
  for (const Case& c : cases) {
    std::wstring root = L"left over";
    Names names{L"left over"};
    EXPECT_EQ(SplitFullPath(c.full, root, names), c.split) << c.full.size();
    if (!c.split) continue;
    EXPECT_EQ(root, c.root) << c.full.size();
    EXPECT_EQ(names, c.names) << c.full.size();
  }
}

TEST(ReparsePaths, TheSystemsFormsOfAPathAreMadePlain) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"\\\\?\\C:\\BBS", L"C:\\BBS"},
      {L"\\??\\D:\\pub", L"D:\\pub"},
      {L"\\\\?\\UNC\\server\\share\\BBS", L"\\\\server\\share\\BBS"},
      {L"\\??\\UNC\\server\\share", L"\\\\server\\share"},
      {L"\\??\\Volume{0a1b}\\BBS", L"\\\\?\\Volume{0a1b}\\BBS"},
      {L"\\\\?\\Volume{0a1b}\\", L"\\\\?\\Volume{0a1b}\\"},
      {L"C:\\BBS", L"C:\\BBS"},
      {L"\\\\server\\share", L"\\\\server\\share"},
  };
  for (const auto& [system, plain] : cases) EXPECT_EQ(PlainPath(system), plain) << system.size();
}

Bytes Junction(const std::wstring& target) { return JunctionData(target); }
Bytes AbsoluteLink(const std::wstring& target) {
  return ReparseData(SymbolicLinkTag, L"\\??\\" + target, target, 0);
}
Bytes RelativeLink(const std::wstring& target) { return ReparseData(SymbolicLinkTag, target, target, 1); }

TEST(ReparsePaths, ALinksTargetIsReadFromItsReparseData) {
  Bytes cutShort = Junction(L"C:\\BBS\\FILES");
  cutShort.resize(cutShort.size() - 6);
  Bytes longerThanSaid = Junction(L"C:\\BBS\\FILES");
  longerThanSaid[4] = 200;
  Bytes nameBeyondData = Junction(L"C:\\BBS\\FILES");
  nameBeyondData[10] = 120;  // the substitute name 120 bytes long
  Bytes oddLength = Junction(L"C:\\BBS\\FILES");
  oddLength[10] = 3;
  struct Case {
    const char* what;
    Bytes data;
    std::wstring directory;
    bool read;
    std::wstring target;
  };
  const Case cases[] = {
      {"a junction", Junction(L"C:\\BBS\\FILES"), L"C:\\pub", true, L"C:\\BBS\\FILES"},
      {"a junction to a volume", ReparseData(JunctionTag, L"\\??\\Volume{0a1b}\\", L"", 0), L"C:\\pub", true,
       L"\\\\?\\Volume{0a1b}\\"},
      {"a symbolic link", AbsoluteLink(L"D:\\pub\\TOPTEN.ASC"), L"C:\\pub", true, L"D:\\pub\\TOPTEN.ASC"},
      {"a symbolic link to a share", AbsoluteLink(L"UNC\\server\\share\\x"), L"C:\\pub", true,
       L"\\\\server\\share\\x"},
      {"the substitute name, not the print name",
       ReparseData(JunctionTag, L"\\??\\C:\\real", L"C:\\shown", 0), L"C:\\pub", true, L"C:\\real"},
      {"a relative link", RelativeLink(L"..\\other\\x"), L"C:\\BBS\\pub", true, L"C:\\BBS\\other\\x"},
      {"a relative link, from a final path", RelativeLink(L"x"), L"\\\\?\\C:\\BBS", true, L"C:\\BBS\\x"},
      {"a relative link with dots", RelativeLink(L".\\a\\.\\b\\..\\c"), L"C:\\BBS", true, L"C:\\BBS\\a\\c"},
      {"a relative link above the root", RelativeLink(L"..\\..\\..\\x"), L"C:\\a", true, L"C:\\x"},
      {"a link relative to the drive's root", RelativeLink(L"\\x\\y"), L"C:\\BBS\\pub", true, L"C:\\x\\y"},
      {"a relative link on a share", RelativeLink(L"..\\x"), L"\\\\server\\share\\a", true,
       L"\\\\server\\share\\x"},
      {"no header", Bytes{0x03, 0x00, 0x00, 0xA0}, L"C:\\pub", false, L""},
      {"cut short", cutShort, L"C:\\pub", false, L""},
      {"longer than its data", longerThanSaid, L"C:\\pub", false, L""},
      {"a name beyond its data", nameBeyondData, L"C:\\pub", false, L""},
      {"a name of an odd length", oddLength, L"C:\\pub", false, L""},
      {"an absolute target not in the system's form", ReparseData(JunctionTag, L"C:\\BBS", L"C:\\BBS", 0),
       L"C:\\pub", false, L""},
      {"an empty target", ReparseData(SymbolicLinkTag, L"", L"", 1), L"C:\\pub", false, L""},
      {"another tag (deduplicated data)", ReparseData(0x80000013, L"\\??\\C:\\BBS", L"", 0), L"C:\\pub",
       false, L""},
      {"a relative link from no known directory", RelativeLink(L"x"), L"pub", false, L""},
  };
  for (const Case& c : cases) {
    std::wstring target;
    EXPECT_EQ(ReparseTargetPath(c.data, c.directory, target), c.read) << c.what;
    if (c.read) {
      EXPECT_EQ(target, c.target) << c.what;
    }
  }
}

// A disk of names: what the system answers for each name asked, as it would
// with the links on the way followed. A name not listed is not there.
class NamedDisk : public ReparseCalls {
 public:
  void Directory(const std::wstring& path, Sid owner, std::wstring finalPath = {}) {
    names_[path] = {FILE_ATTRIBUTE_DIRECTORY, {}};
    directories_[path] = {std::move(owner), finalPath.empty() ? L"\\\\?\\" + path : std::move(finalPath)};
  }
  void File(const std::wstring& path) { names_[path] = {FILE_ATTRIBUTE_ARCHIVE, {}}; }
  // A reparse point; a directory link (a junction, a symbolic link to a
  // directory) unless file.
  void Link(const std::wstring& path, unsigned long tag, Sid owner, Bytes data, bool file = false) {
    ReparsePoint point;
    point.known = true;
    point.tag = tag;
    point.owner = std::move(owner);
    if (point.owner.empty()) point.failure = "Access is denied";
    point.data = std::move(data);
    Point(path, std::move(point), file);
  }
  void Point(const std::wstring& path, ReparsePoint point, bool file = false) {
    names_[path] = {static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT |
                                       (file ? FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_DIRECTORY)),
                    std::move(point)};
  }

  unsigned long Attributes(const std::wstring& path) override {
    ++looks[path];
    const auto found = names_.find(path);
    return found == names_.end() ? INVALID_FILE_ATTRIBUTES : found->second.attributes;
  }
  ReparsePoint ReadReparsePoint(const std::wstring& path) override {
    ++opens[path];
    const auto found = names_.find(path);
    if (found != names_.end()) return found->second.point;
    ReparsePoint gone;
    gone.gone = true;
    return gone;
  }
  DirectoryFacts ReadDirectory(const std::wstring& path) override {
    const auto found = directories_.find(path);
    return found == directories_.end() ? DirectoryFacts{} : found->second;
  }

  std::map<std::wstring, int> looks;  // Attributes, by name
  std::map<std::wstring, int> opens;  // ReadReparsePoint, by name

 private:
  struct Name {
    DWORD attributes;
    ReparsePoint point;
  };
  std::map<std::wstring, Name> names_;
  std::map<std::wstring, DirectoryFacts> directories_;
};

// The sysop's board in C:\BBS, a directory all may write (C:\pub, the
// administrators'), Mallory's links in both, and the sysop's own.
class ReparseWalkTest : public ::testing::Test {
 protected:
  ReparseWalkTest() {
    disk_.Directory(L"C:\\", Administrators);
    disk_.Directory(L"C:\\BBS", Sysop);
    disk_.Directory(L"C:\\BBS\\DATA", Sysop);
    disk_.File(L"C:\\BBS\\DATA\\GAMES.DIR");
    disk_.Directory(L"C:\\pub", Administrators);
    disk_.Link(L"C:\\pub\\mine", JunctionTag, Sysop, Junction(L"C:\\BBS\\DATA"));
    disk_.Link(L"C:\\pub\\theirs", JunctionTag, Mallory, Junction(L"C:\\BBS\\DATA"));
    disk_.Link(L"C:\\pub\\TOPTEN.ASC", SymbolicLinkTag, Mallory, AbsoluteLink(L"C:\\BBS\\DATA\\GAMES.DIR"),
               /*file=*/true);
    disk_.Link(L"C:\\pub\\admins", SymbolicLinkTag, Administrators, AbsoluteLink(L"C:\\BBS\\DATA"));
    disk_.Link(L"C:\\BBS\\mallory", JunctionTag, Mallory, Junction(L"C:\\BBS\\DATA"));
    disk_.Link(L"C:\\BBS\\Documents", JunctionTag, System, Junction(L"C:\\BBS\\DATA"));
    // The sysop's link to Mallory's junction, absolute and relative.
    disk_.Link(L"C:\\BBS\\chain", SymbolicLinkTag, Sysop, AbsoluteLink(L"C:\\pub\\theirs"));
    disk_.Directory(L"C:\\real", Sysop);
    disk_.Directory(L"C:\\BBS\\via", Sysop, L"\\\\?\\C:\\real");  // where it leads, as the system says
    disk_.Link(L"C:\\BBS\\via", JunctionTag, Sysop, Junction(L"C:\\real"));
    disk_.Link(L"C:\\BBS\\via\\up", SymbolicLinkTag, Sysop, RelativeLink(L"..\\pub\\theirs"));
    disk_.Link(L"C:\\BBS\\loop", SymbolicLinkTag, Sysop, AbsoluteLink(L"C:\\BBS\\loop"));
    disk_.Link(L"C:\\BBS\\garbled", JunctionTag, Sysop, Bytes{0x03, 0x00, 0x00, 0xA0, 0x40, 0x00});
    disk_.Link(L"C:\\pub\\unowned", JunctionTag, {}, Junction(L"C:\\BBS\\DATA"));
    disk_.Link(L"C:\\pub\\cloud", 0x9000001AUL, Mallory, {});  // a cloud file's placeholder: no link
    ReparsePoint closed;
    closed.failure = "Access is denied";
    disk_.Point(L"C:\\pub\\closed", closed);
    ReparsePoint gone;
    gone.gone = true;
    disk_.Point(L"C:\\pub\\gone", gone);
    disk_.Directory(L"\\\\server\\share\\", Administrators);
    disk_.Link(L"\\\\server\\share\\theirs", JunctionTag, Mallory, Junction(L"C:\\BBS\\DATA"));
  }

  NamedDisk disk_;
  ReparseWalk walk_{disk_, Sysop, Sysop};
};

TEST_F(ReparseWalkTest, EveryLinkOnTheWayIsJudgedAndAnotherUsersRefused) {
  const std::string refusedEnd =
      " owned by S-1-5-21-1-2-3-1002, who is neither the user running drvn nor the owner of its directory: "
      "it is "
      "not followed";
  const std::string theirs = "it leads through C:\\pub\\theirs, a junction" + refusedEnd;
  struct Case {
    const char* path;
    bool includeLast;
    std::string refusal;  // empty: followed
  };
  const Case cases[] = {
      {"C:\\BBS\\DATA\\GAMES.DIR", true, ""},
      {"C:\\pub\\mine\\GAMES.DIR", true, ""},
      {"C:\\pub\\theirs\\GAMES.DIR", true, theirs},
      {"C:\\pub\\theirs\\GAMES.DIR", false, theirs},
      {"C:/pub/theirs/GAMES.DIR", true, theirs},
      {"C:\\BBS\\DATA\\..\\..\\pub\\theirs\\GAMES.DIR", true, theirs},
      {"C:\\pub\\theirs", true, "it is a junction" + refusedEnd},
      {"C:\\pub\\theirs", false, ""},  // the name itself renamed over or removed, not followed
      {"C:\\pub\\TOPTEN.ASC", true, "it is a symbolic link" + refusedEnd},
      {"C:\\pub\\TOPTEN.ASC", false, ""},
      {"C:\\BBS\\mallory\\GAMES.DIR", true, "it leads through C:\\BBS\\mallory, a junction" + refusedEnd},
      {"C:\\pub\\admins\\GAMES.DIR", true, ""},
      {"C:\\BBS\\Documents\\GAMES.DIR", true, ""},
      {"C:\\BBS\\chain\\GAMES.DIR", true, theirs},
      {"C:\\BBS\\chain", true, theirs},               // the target's own last name is on the way
      {"C:\\BBS\\via\\up\\GAMES.DIR", true, theirs},  // relative to where via leads, not to C:\BBS
      {"C:\\BBS\\loop\\GAMES.DIR", true,
       "it leads through C:\\BBS\\loop, a symbolic link on a way through more than 63 links: it is not "
       "followed"},
      {"C:\\BBS\\garbled\\GAMES.DIR", true,
       "it leads through C:\\BBS\\garbled, a junction whose target drvn cannot read: it is not followed"},
      {"C:\\pub\\unowned\\GAMES.DIR", true,
       "it leads through C:\\pub\\unowned, a junction whose owner cannot be read (Access is denied): it is "
       "not "
       "followed"},
      {"C:\\pub\\cloud\\GAMES.DIR", true, ""},
      {"C:\\pub\\closed\\GAMES.DIR", true,
       "it leads through C:\\pub\\closed, a reparse point that drvn cannot look at (Access is denied): it is "
       "not followed"},
      {"C:\\pub\\gone\\GAMES.DIR", true, ""},
      {"C:\\nothing\\theirs\\GAMES.DIR", true, ""},
      {"\\\\server\\share\\theirs\\GAMES.DIR", true,
       "it leads through \\\\server\\share\\theirs, a junction" + refusedEnd},
      {"\\\\.\\pipe\\theirs", true, ""},
  };
  for (const Case& c : cases) {
    walk_.Forget();
    const DiskError result = walk_.Check(c.path, c.includeLast);
    EXPECT_EQ(result.code, c.refusal.empty() ? 0 : 5) << c.path << " " << c.includeLast;
    EXPECT_EQ(result.reason, c.refusal) << c.path << " " << c.includeLast;
  }
}

TEST_F(ReparseWalkTest, AnElevatedRunsOwnLinksAreTheSysops) {
  disk_.Link(L"C:\\BBS\\elevated", JunctionTag, Users, Junction(L"C:\\BBS\\DATA"));
  ReparseWalk elevated{disk_, Sysop, Users};
  EXPECT_EQ(elevated.Check("C:\\BBS\\elevated\\GAMES.DIR", true).code, 0);
  EXPECT_EQ(walk_.Check("C:\\BBS\\elevated\\GAMES.DIR", true).code, 5);
}

TEST_F(ReparseWalkTest, ADirectoryFoundGoodIsLookedAtOnceARefusedLinkEveryTime) {
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(walk_.Check("C:\\BBS\\DATA\\F" + std::to_string(i) + ".DIR", true).code, 0);
    ASSERT_EQ(walk_.Check("C:\\pub\\mine\\F" + std::to_string(i) + ".DIR", true).code, 0);
    ASSERT_EQ(walk_.Check("C:\\pub\\theirs\\F" + std::to_string(i) + ".DIR", true).code, 5);
  }
  EXPECT_EQ(disk_.looks[L"C:\\BBS"], 1);
  EXPECT_EQ(disk_.looks[L"C:\\BBS\\DATA"], 1) << "looked at again on the way through C:\\pub\\mine";
  EXPECT_EQ(disk_.opens[L"C:\\pub\\mine"], 1);
  EXPECT_EQ(disk_.opens[L"C:\\pub\\theirs"], 300);
  // A file is looked at every time: it may have become a link since.
  ASSERT_EQ(walk_.Check("C:\\BBS\\DATA\\GAMES.DIR", true).code, 0);
  ASSERT_EQ(walk_.Check("C:\\BBS\\DATA\\GAMES.DIR", true).code, 0);
  EXPECT_EQ(disk_.looks[L"C:\\BBS\\DATA\\GAMES.DIR"], 2);
  walk_.Forget();
  ASSERT_EQ(walk_.Check("C:\\BBS\\DATA\\GAMES.DIR", true).code, 0);
  EXPECT_EQ(disk_.looks[L"C:\\BBS\\DATA"], 2);
}

TEST(ReparseWalkOnTheDisk, TheRunningUsersOwnDirectoryIsTheirs) {
  // What a new directory of this process's is owned by, read as the walk
  // reads an owner: the rule takes it for the running user's.
  wchar_t temp[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring directory = std::wstring(temp) + L"drvn-owner-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_NE(CreateDirectoryW(directory.c_str(), nullptr), 0);
  wchar_t longName[MAX_PATH];
  const DWORD longLength = GetLongPathNameW(directory.c_str(), longName, MAX_PATH);
  const DirectoryFacts facts = HostReparseCalls().ReadDirectory(directory);
  RemoveDirectoryW(directory.c_str());
  ASSERT_FALSE(facts.owner.empty());
  EXPECT_FALSE(ProcessUser().empty());
  EXPECT_TRUE(ReparseMayBeFollowed(facts.owner, ProcessUser(), ProcessDefaultOwner(), Mallory))
      << AccountName(facts.owner);
  ASSERT_TRUE(longLength > 0 && longLength < MAX_PATH);
  EXPECT_EQ(_wcsicmp(PlainPath(facts.finalPath).c_str(), longName), 0) << "where it is, its own path";
}

}  // namespace
}  // namespace drvn::platform::windows
