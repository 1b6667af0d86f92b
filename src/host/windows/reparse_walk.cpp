// ReparseWalk: the links on the way to a path judged by the rule.
#include "host/windows/reparse_walk.h"

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <utility>

#include "dosfiles/dos_error.h"
#include "host/windows/host_path.h"

namespace drvn::platform::windows {
namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// How many links one path may lead through: the system gives up after as
// many (ERROR_CANT_RESOLVE_FILENAME).
constexpr int MaxLinkHops = 63;

// The largest reparse data a file system keeps (MAXIMUM_REPARSE_DATA_BUFFER_SIZE).
constexpr std::size_t MaxReparseData = 16 * 1024;

// The symbolic link's flag for a target relative to its directory (SYMLINK_FLAG_RELATIVE).
constexpr std::uint32_t RelativeLink = 1;

// Whether the bytes hold one whole SID: revision 1, and as many
// sub-authorities as it says.
bool WholeSid(const Sid& sid) {
  return sid.size() >= 8 && sid[0] == SID_REVISION && sid.size() == 8 + 4 * std::size_t{sid[1]} &&
         IsValidSid(const_cast<std::uint8_t*>(sid.data())) != 0;
}

bool SameSid(const Sid& a, const Sid& b) {
  return WholeSid(a) && WholeSid(b) &&
         EqualSid(const_cast<std::uint8_t*>(a.data()), const_cast<std::uint8_t*>(b.data())) != 0;
}

bool IsWellKnown(const Sid& sid, WELL_KNOWN_SID_TYPE type) {
  return WholeSid(sid) && IsWellKnownSid(const_cast<std::uint8_t*>(sid.data()), type) != 0;
}

// NT SERVICE\TrustedInstaller, the owner of Windows' own files:
// S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464.
const Sid& TrustedInstaller() {
  static const Sid sid = [] {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID made = nullptr;
    Sid bytes;
    if (AllocateAndInitializeSid(&nt, 6, SECURITY_SERVICE_ID_BASE_RID, 956008885, 3418522649, 1831038044,
                                 1853292631, 2271478464, 0, 0, &made) != 0) {
      bytes = SidBytes(made);
      FreeSid(made);
    }
    return bytes;
  }();
  return sid;
}

// An owner that only the system or an administrator can give a file.
bool IsSystemsOwn(const Sid& owner) {
  return IsWellKnown(owner, WinBuiltinAdministratorsSid) || IsWellKnown(owner, WinLocalSystemSid) ||
         SameSid(owner, TrustedInstaller());
}

// The owner from a handle opened with READ_CONTROL; empty with failure set
// when it cannot be read.
Sid OwnerOf(HANDLE file, std::string& failure) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD result = GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                       nullptr, nullptr, &descriptor);
  Sid bytes;
  if (result == ERROR_SUCCESS) {
    bytes = SidBytes(owner);
    if (bytes.empty()) failure = "it has no owner";
  } else {
    failure = ErrorMessage(result);
  }
  if (descriptor != nullptr) LocalFree(descriptor);
  return bytes;
}

// A little-endian number of the reparse data.
std::uint32_t Number(const std::vector<std::uint8_t>& data, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(data[at + i]) << (8 * i);
  return value;
}

// The UTF-16 name at offset, of length bytes, in the path buffer at start;
// false when it does not lie whole in the data.
bool NameIn(const std::vector<std::uint8_t>& data, std::size_t start, std::size_t end, std::size_t offset,
            std::size_t length, std::wstring& name) {
  if (length % 2 != 0 || offset % 2 != 0 || start + offset + length > end) return false;
  name.clear();
  for (std::size_t i = 0; i < length; i += 2) {
    name += static_cast<wchar_t>(Number(data, start + offset + i, 2));
  }
  return true;
}

// The path after a directory: its names put after the directory's, "." left
// out and ".." taking the one before it away (never the root), as the
// system joins a relative link's target to its directory; a target that
// starts with a separator is from the root of the directory's drive.
bool JoinRelative(const std::wstring& directory, const std::wstring& relative, std::wstring& joined) {
  std::wstring root;
  std::vector<std::wstring> names;
  if (!SplitFullPath(directory, root, names)) return false;
  if (!relative.empty() && (relative[0] == L'\\' || relative[0] == L'/')) names.clear();
  std::wstring name;
  const auto take = [&] {
    if (name == L"..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != L".") {
      names.push_back(name);
    }
    name.clear();
  };
  for (const wchar_t c : relative) {
    if (c == L'\\' || c == L'/') {
      take();
    } else {
      name += c;
    }
  }
  take();
  joined = root;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) joined += L'\\';
    joined += names[i];
  }
  return true;
}

// What a link is, for a message.
std::string KindOf(unsigned long tag) {
  if (tag == SymbolicLinkTag) return "a symbolic link";
  if (tag == JunctionTag) return "a junction";
  return "a link";
}

// The start of a refusal: the link itself, or the link on the way.
std::string Naming(const std::string& link, const std::string& kind, bool last) {
  return last ? "it is " + kind : "it leads through " + link + ", " + kind;
}

}  // namespace

Sid SidBytes(const void* sid) {
  auto* id = const_cast<void*>(sid);
  if (id == nullptr || IsValidSid(id) == 0) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(id);
  return Sid(bytes, bytes + GetLengthSid(id));
}

bool ReparseMayBeFollowed(const Sid& owner, const Sid& user, const Sid& defaultOwner,
                          const Sid& directoryOwner) {
  if (!WholeSid(owner)) return false;
  return SameSid(owner, user) || SameSid(owner, defaultOwner) || SameSid(owner, directoryOwner) ||
         IsSystemsOwn(owner);
}

std::string AccountName(const Sid& sid) {
  if (!WholeSid(sid)) return "an owner that cannot be read";
  auto* id = const_cast<std::uint8_t*>(sid.data());
  std::string text;
  wchar_t* sidText = nullptr;
  if (ConvertSidToStringSidW(id, &sidText) != 0 && sidText != nullptr) {
    text = Utf8Name(sidText);
    LocalFree(sidText);
  }
  DWORD nameLength = 0;
  DWORD domainLength = 0;
  SID_NAME_USE use{};
  LookupAccountSidW(nullptr, id, nullptr, &nameLength, nullptr, &domainLength, &use);
  if (nameLength == 0) return text;
  std::wstring name(nameLength, L'\0');
  std::wstring domain(domainLength, L'\0');
  if (LookupAccountSidW(nullptr, id, name.data(), &nameLength, domain.data(), &domainLength, &use) == 0)
    return text;
  name.resize(nameLength);
  domain.resize(domainLength);
  std::string account = domain.empty() ? Utf8Name(name) : Utf8Name(domain) + "\\" + Utf8Name(name);
  return text.empty() ? account : account + " (" + text + ")";
}

DiskError RefusedReparse(const std::string& link, const std::string& kind, bool last,
                         const std::string& owner) {
  return {DosError::AccessDenied,
          Naming(link, kind, last) + " owned by " + owner +
              ", who is neither the user running drvn nor the owner of its directory: it is not followed"};
}

bool SplitFullPath(const std::wstring& full, std::wstring& root, std::vector<std::wstring>& names) {
  root.clear();
  names.clear();
  const auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  const auto isDrive = [](std::wstring_view at) {
    return at.size() >= 2 && at[1] == L':' &&
           ((at[0] >= L'A' && at[0] <= L'Z') || (at[0] >= L'a' && at[0] <= L'z'));
  };
  // The end of the name that starts at from.
  const auto nameEnd = [&](std::size_t from) {
    std::size_t end = from;
    while (end < full.size() && !isSeparator(full[end])) ++end;
    return end;
  };
  std::size_t rest = 0;
  if (isDrive(full) && full.size() >= 3 && isSeparator(full[2])) {
    rest = 3;
  } else if (full.size() >= 4 && isSeparator(full[0]) && isSeparator(full[1]) &&
             (full[2] == L'?' || full[2] == L'.') && isSeparator(full[3])) {
    // \\?\ and \\.\: a drive, UNC\server\share, or (\\?\ only) a volume.
    const std::wstring_view after = std::wstring_view(full).substr(4);
    if (isDrive(after) && (after.size() == 2 || isSeparator(after[2]))) {
      rest = 7;
    } else if (after.size() >= 4 && _wcsnicmp(after.data(), L"UNC", 3) == 0 && isSeparator(after[3])) {
      const std::size_t serverEnd = nameEnd(8);
      if (serverEnd == 8 || serverEnd >= full.size()) return false;
      const std::size_t shareEnd = nameEnd(serverEnd + 1);
      if (shareEnd == serverEnd + 1) return false;
      rest = shareEnd + 1;
    } else if (full[2] == L'?') {
      const std::size_t volumeEnd = nameEnd(4);
      if (volumeEnd == 4) return false;
      rest = volumeEnd + 1;
    } else {
      return false;  // a device: \\.\NUL, \\.\pipe\name, \\.\PhysicalDrive0
    }
  } else if (full.size() >= 3 && isSeparator(full[0]) && isSeparator(full[1]) && !isSeparator(full[2])) {
    const std::size_t serverEnd = nameEnd(2);
    if (serverEnd >= full.size()) return false;
    const std::size_t shareEnd = nameEnd(serverEnd + 1);
    if (shareEnd == serverEnd + 1) return false;
    rest = shareEnd + 1;
  } else {
    return false;
  }
  root = full.substr(0, std::min(rest, full.size()));
  for (wchar_t& c : root) c = isSeparator(c) ? L'\\' : c;
  if (root.back() != L'\\') root += L'\\';
  for (std::size_t at = rest; at < full.size();) {
    const std::size_t end = nameEnd(at);
    if (end > at) names.push_back(full.substr(at, end - at));
    at = end + 1;
  }
  return true;
}

std::wstring PlainPath(const std::wstring& path) {
  const bool system = path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\??\\", 0) == 0;
  if (!system) return path;
  const std::wstring rest = path.substr(4);
  if (rest.size() >= 2 && rest[1] == L':') return rest;
  if (rest.size() >= 4 && _wcsnicmp(rest.c_str(), L"UNC\\", 4) == 0) return L"\\\\" + rest.substr(4);
  return L"\\\\?\\" + rest;
}

bool ReparseTargetPath(const std::vector<std::uint8_t>& data, const std::wstring& directory,
                       std::wstring& target) {
  // The header: the tag (4 bytes), the length of the data after the header
  // (2) and a reserved word (2); then the names' offsets and lengths (2
  // each: substitute name, then print name), a symbolic link's flags (4),
  // and the names themselves, their offsets counted from there.
  if (data.size() < 8) return false;
  const std::uint32_t tag = Number(data, 0, 4);
  const std::size_t end = 8 + Number(data, 4, 2);
  if (end > data.size()) return false;
  std::size_t names = 16;
  if (tag == SymbolicLinkTag) {
    names = 20;
  } else if (tag != JunctionTag) {
    return false;
  }
  if (end < names) return false;
  std::wstring substitute;
  if (!NameIn(data, names, end, Number(data, 8, 2), Number(data, 10, 2), substitute) || substitute.empty())
    return false;
  if (tag == SymbolicLinkTag && (Number(data, 16, 4) & RelativeLink) != 0) {
    return JoinRelative(PlainPath(directory), substitute, target);
  }
  // An absolute target is in the system's \??\ form.
  if (substitute.rfind(L"\\??\\", 0) != 0) return false;
  target = PlainPath(substitute);
  return true;
}

unsigned long ReparseCalls::Attributes(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

ReparsePoint ReparseCalls::ReadReparsePoint(const std::wstring& path) {
  ReparsePoint point;
  const HANDLE file =
      CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    point.gone = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    point.failure = ErrorMessage(code);
    return point;
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) != 0) {
    point.known = true;
    point.tag = (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? tag.ReparseTag : 0;
  } else {
    point.failure = ErrorMessage(GetLastError());
  }
  if (point.known && IsNameSurrogate(point.tag)) {
    point.owner = OwnerOf(file, point.failure);
    std::vector<std::uint8_t> data(MaxReparseData);
    DWORD got = 0;
    if (DeviceIoControl(file, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                        static_cast<DWORD>(data.size()), &got, nullptr) != 0) {
      data.resize(got);
      point.data = std::move(data);
    }
  }
  CloseHandle(file);
  return point;
}

DirectoryFacts ReparseCalls::ReadDirectory(const std::wstring& path) {
  DirectoryFacts facts;
  const HANDLE directory = CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, ShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) return facts;
  std::string ignored;
  facts.owner = OwnerOf(directory, ignored);
  std::wstring final(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(directory, final.data(), static_cast<DWORD>(final.size()), 0);
  if (length >= final.size()) {
    final.resize(length + 1);
    length = GetFinalPathNameByHandleW(directory, final.data(), static_cast<DWORD>(final.size()), 0);
  }
  if (length > 0 && length < final.size()) {
    final.resize(length);
    facts.finalPath = std::move(final);
  }
  CloseHandle(directory);
  return facts;
}

ReparseCalls& HostReparseCalls() {
  static ReparseCalls calls;
  return calls;
}

namespace {

// The SID of a part of the process's token (its user, or the owner of its
// new files); empty where the token cannot be read.
Sid TokenSid(TOKEN_INFORMATION_CLASS part) {
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) return {};
  DWORD needed = 0;
  GetTokenInformation(token, part, nullptr, 0, &needed);
  std::vector<std::uint8_t> information(needed);
  Sid sid;
  if (needed > 0 && GetTokenInformation(token, part, information.data(), needed, &needed) != 0) {
    if (part == TokenUser) {
      sid = SidBytes(reinterpret_cast<const TOKEN_USER*>(information.data())->User.Sid);
    } else if (part == TokenOwner) {
      sid = SidBytes(reinterpret_cast<const TOKEN_OWNER*>(information.data())->Owner);
    }
  }
  CloseHandle(token);
  return sid;
}

}  // namespace

Sid ProcessUser() { return TokenSid(TokenUser); }
Sid ProcessDefaultOwner() { return TokenSid(TokenOwner); }

ReparseWalk::ReparseWalk(ReparseCalls& calls, Sid user, Sid defaultOwner)
    : calls_(calls), user_(std::move(user)), defaultOwner_(std::move(defaultOwner)) {}

DiskError ReparseWalk::Check(const std::string& path, bool includeLast) {
  const std::wstring name = WideName(path.empty() ? "." : path);
  const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};  // a name the system cannot place: the operation reports it
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  int hops = 0;
  return CheckFull(full, includeLast, /*own=*/true, hops);
}

// own: the path is the one the operation names, whose last component is
// said to be the link itself; else a link's target, judged on the way.
DiskError ReparseWalk::CheckFull(const std::wstring& full, bool includeLast, bool own, int& hops) {
  std::wstring root;
  std::vector<std::wstring> names;
  if (!SplitFullPath(full, root, names)) return {};
  const std::size_t judged = includeLast || names.empty() ? names.size() : names.size() - 1;
  std::wstring here = root;
  for (std::size_t i = 0; i < judged; ++i) {
    const std::wstring parent = here;
    if (i > 0) here += L'\\';
    here += names[i];
    if (checked_.count(here) != 0) continue;
    const DWORD attributes = calls_.Attributes(here);
    // Not there (or not to be looked at): nothing below it is reached
    // either, and the operation says why.
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      if (DiskError refused = Judge(parent, here, own && i + 1 == names.size(), hops)) return refused;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) checked_.insert(here);
  }
  return {};
}

// One reparse point: a link by its tag judged by its owner, and the path it
// leads to judged in turn.
DiskError ReparseWalk::Judge(const std::wstring& parent, const std::wstring& here, bool last, int& hops) {
  const ReparsePoint point = calls_.ReadReparsePoint(here);
  if (point.gone) return {};
  const std::string shown = Utf8Name(here);
  if (!point.known) {
    return {DosError::AccessDenied, Naming(shown, "a reparse point", last) + " that drvn cannot look at (" +
                                        point.failure + "): it is not followed"};
  }
  if (!IsNameSurrogate(point.tag)) return {};  // the file itself, kept some other way (cloud files, dedup)
  const std::string kind = KindOf(point.tag);
  if (point.owner.empty()) {
    return {DosError::AccessDenied, Naming(shown, kind, last) + " whose owner cannot be read (" +
                                        point.failure + "): it is not followed"};
  }
  const DirectoryFacts directory = calls_.ReadDirectory(parent);
  if (!ReparseMayBeFollowed(point.owner, user_, defaultOwner_, directory.owner))
    return RefusedReparse(shown, kind, last, AccountName(point.owner));
  if (++hops > MaxLinkHops) {
    return {DosError::AccessDenied, Naming(shown, kind, last) + " on a way through more than " +
                                        std::to_string(MaxLinkHops) + " links: it is not followed"};
  }
  // Another kind of name surrogate (a container's link): followed where its
  // owner may be, its target not known here.
  if (point.tag != SymbolicLinkTag && point.tag != JunctionTag) return {};
  std::wstring target;
  if (!ReparseTargetPath(point.data, directory.finalPath.empty() ? parent : directory.finalPath, target)) {
    return {DosError::AccessDenied,
            Naming(shown, kind, last) + " whose target drvn cannot read: it is not followed"};
  }
  return CheckFull(target, /*includeLast=*/true, /*own=*/false, hops);
}

}  // namespace drvn::platform::windows
