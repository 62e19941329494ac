// Opening a built pack: what kind of file it is, its exports, and its texts
// from the child that runs its code.
#include "lib/packs/library.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/finding.h"
#include "lib/catalogue/host_keys.h"
#include "lib/files/files.h"
#include "lib/packs/child.h"
#include "lib/packs/loader.h"
#include "lib/packs/protocol.h"

namespace packs {

namespace fs = std::filesystem;
using catalogue::BadInput;
using files::path_of;

binary::Format loader::library_format(const std::string& path) {
  std::error_code failed;
  const fs::path file = path_of(path);
  const fs::file_status status = fs::status(file, failed);
  if (failed == std::errc::too_many_symbolic_link_levels)
    throw BadInput(path + " cannot be opened: its symbolic links form a loop");
  if (status.type() == fs::file_type::not_found)
    throw BadInput("no such file: " + path);
  if (failed)
    throw BadInput("cannot read " + path + ": " + failed.message());
  // a pipe or a device is refused before it is opened: reading one might never end
  files::Refusal refusal;
  const std::optional<std::string> head = files::read_head(file, 4, refusal);
  if (!head)
    throw BadInput(files::not_read(path, refusal));
  const binary::Format format = binary::format_of(*head);
  if (format != binary::Format::Other)
    return format;
  throw BadInput(path + " is not a library: neither a Linux shared library nor a Windows DLL");
}

std::vector<std::string> loader::host_keys() {
  // only the host's keys: another export may be anything, and is never called
  std::vector<std::string> keys;
  for (const catalogue::Entry& e : catalogue::compiled())
    keys.emplace_back(e.key);
  return keys;
}

// Checked before loading: only a pack's code is ever run.
std::vector<std::string> loader::checked_exports(const std::string& path) {
  std::vector<std::string> exports;
  for (std::string& name : loader::exports_of(path))
    if (catalogue::is_key(name))
      exports.push_back(std::move(name));
  const std::unordered_set<std::string_view> exported(exports.begin(), exports.end());
  const auto compiled = catalogue::compiled();
  if (std::none_of(compiled.begin(), compiled.end(),
                   [&](const auto& e) { return exported.contains(e.key); }))
    throw BadInput(path + " exports none of the catalogue's keys: it is no language pack");
  loader::refuse_unrunnable(path);
  return exports;
}

namespace {

// The guard units on either side of the buffer, and what fills it: a unit
// the entry writes there is outside what the host provides.
constexpr std::size_t kGuard = 64;
constexpr char16_t kCanary = u'\xFFFF';
constexpr std::size_t kArea = kGuard + kMaxUnits + 1 + kGuard;

// Whether `units` of the area are all the canary: compared as bytes, at once,
// as a unit at a time was most of a sanitized tool's time, the 8 KB area
// being read at every count of every entry.
bool all_canary(std::u16string_view units) {
  static const std::u16string block(kArea, kCanary);
  if (units.size() > block.size())
    return units.find_first_not_of(kCanary) == units.npos;
  return std::memcmp(units.data(), block.data(), units.size() * sizeof(char16_t)) == 0;
}

// Calls `entry` with a count of `count` on a buffer of kMaxUnits + 1 units,
// as the host does, and holds it to the whole contract: the buffer returned,
// nothing written before it or past the count, a zero within it and nothing
// after the zero. Its text in `text` when it keeps to all. The area is all
// canary before, and again after an entry that keeps to the contract: only
// its text and zero are filled back, as nothing else was written.
std::optional<Broken> read_at(loader::TextEntry entry, std::uint32_t count, std::u16string& area,
                              std::u16string& text) {
  char16_t* const buffer = area.data() + kGuard;
  const char16_t* returned = nullptr;
  try {
    returned = entry(buffer, count);
  } catch (...) {
    return Broken::Threw;
  }
  if (!all_canary(std::u16string_view(area).substr(0, kGuard)))
    return Broken::BeforeTheBuffer;
  const std::u16string_view written(area.data() + kGuard, area.size() - kGuard);
  const std::size_t zero = written.find(u'\0');
  if (zero == written.npos)
    return Broken::NoZero;
  if (zero > count)
    return Broken::PastTheCount;
  if (!all_canary(written.substr(zero + 1))) {
    const std::size_t after = written.find_first_not_of(kCanary, zero + 1);
    return after > count ? Broken::PastTheCount : Broken::PastTheZero;
  }
  if (returned != buffer)
    return Broken::NotTheBuffer;
  text.assign(written.substr(0, zero));
  std::fill_n(buffer, zero + 1, kCanary);
  return std::nullopt;
}

// The entry's text from the full count, then held to the same contract at
// every count from 0 to one past its length, where it must be that text
// cut: no sample of counts stops an entry that looks for exact ones.
std::optional<Broken> held_to_contract(loader::TextEntry entry, std::u16string& area,
                                       std::u16string& text) {
  if (auto broken = read_at(entry, kMaxUnits, area, text))
    return broken;
  std::u16string cut;
  for (std::size_t count = 0; count <= text.size() + 1; ++count) {
    if (auto broken = read_at(entry, static_cast<std::uint32_t>(count), area, cut))
      return broken;
    if (cut != std::u16string_view(text).substr(0, count))
      return Broken::NotCut;
  }
  return std::nullopt;
}

} // namespace

void serve(const std::string& path, const std::vector<std::string>& keys) {
  void* handle = loader::load(path);
  if (!handle)
    return;
  send_loaded();
  std::u16string area(kArea, kCanary), text;
  for (const std::string& key : keys) {
    const loader::TextEntry entry = loader::resolve(handle, key);
    if (!entry) {
      send_text(key, nullptr, 0);
      continue;
    }
    // a forwarder, or a name found in another library, runs no code of the pack's
    std::optional<Broken> broken;
    if (!loader::own_code(handle, entry))
      broken = Broken::NotItsOwn;
    else
      broken = held_to_contract(entry, area, text);
    if (broken) {
      send_broken(key, *broken);
      return;
    }
    send_text(key, text.data(), static_cast<std::uint32_t>(text.size()));
  }
  send_done();
  // never unloaded: the child ends here, and a damaged pack's clean-up code is not run
}

Library::Library(const std::string& path, std::chrono::seconds time_limit)
    : exports_(loader::checked_exports(path)),
      texts_(texts_from_child(path, loader::host_keys(), time_limit)) {}

std::optional<std::u16string> Library::text(const std::string& key) const {
  const auto found = texts_.find(key);
  if (found == texts_.end())
    return std::nullopt;
  return found->second;
}

} // namespace packs
