// Opening a built pack: what kind of file it is, its exports, and its texts
// from the child that runs its code.
#include "lib/packs/library.h"

#include <algorithm>
#include <filesystem>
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

loader::Kind loader::kind_of(const std::string& path) {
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
  const std::string& magic = *head;
  const std::size_t got = magic.size();
  if (got == 4 && magic[0] == '\x7f' && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F')
    return Kind::Elf;
  if (got >= 2 && magic[0] == 'M' && magic[1] == 'Z')
    return Kind::Pe;
  throw BadInput(path + " is not a library: neither a Linux shared library nor a Windows DLL");
}

// The keys worth asking for: the catalogue's, then those only the file lists,
// each once.
std::vector<std::string> loader::keys_of(const std::vector<std::string>& exports) {
  std::vector<std::string> keys;
  std::unordered_set<std::string_view> seen;
  const auto compiled = catalogue::compiled();
  keys.reserve(compiled.size() + exports.size());
  seen.reserve(compiled.size() + exports.size());
  for (const catalogue::Entry& e : compiled)
    if (seen.insert(e.key).second)
      keys.emplace_back(e.key);
  for (const std::string& name : exports)
    if (seen.insert(name).second)
      keys.push_back(name);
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

void serve(const std::string& path, const std::vector<std::string>& keys) {
  void* handle = loader::load(path);
  if (!handle)
    return;
  send_loaded();
  // the count, its zero, and canaries past them: a unit the entry writes there
  // is past what the host provides
  constexpr std::size_t kCanaries = 64;
  constexpr char16_t kCanary = u'\xFFFF';
  std::u16string buffer(kMaxUnits + 1 + kCanaries, kCanary);
  for (const std::string& key : keys) {
    const loader::TextEntry entry = loader::resolve(handle, key);
    if (!entry) {
      send_text(key, nullptr, 0);
      continue;
    }
    std::fill(buffer.begin(), buffer.end(), kCanary);
    entry(buffer.data(), kMaxUnits);
    const std::size_t zero = buffer.find(u'\0');
    const std::size_t after = zero > kMaxUnits ? zero : buffer.find_first_not_of(kCanary, zero + 1);
    if (zero > kMaxUnits || after != buffer.npos) {
      send_broken(key, zero > kMaxUnits    ? Broken::NoZero
                       : after > kMaxUnits ? Broken::PastTheCount
                                           : Broken::PastTheZero);
      return;
    }
    send_text(key, buffer.data(), static_cast<std::uint32_t>(zero));
  }
  send_done();
  // never unloaded: the child ends here, and a damaged pack's clean-up code is not run
}

Library::Library(const std::string& path, std::chrono::seconds time_limit)
    : exports_(loader::checked_exports(path)),
      texts_(texts_from_child(path, loader::keys_of(exports_), time_limit)) {}

std::optional<std::u16string> Library::text(const std::string& key) const {
  const auto found = texts_.find(key);
  if (found == texts_.end())
    return std::nullopt;
  return found->second;
}

} // namespace packs
