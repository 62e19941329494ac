// The frames in which the child that runs a pack's code sends its texts back
// to the tool, and the parent's check of every frame it reads.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace packs {

// Far longer than any text (catalogue::kMaxLength), so nothing is cut;
// a longer answer is garbage.
constexpr std::uint32_t kMaxUnits = 4096;

// The child's frames, as bytes.
std::string loaded_frame();
std::string load_failed_frame(const std::string& message);
// `units` null when the pack has no entry `key`.
std::string text_frame(const std::string& key, const char16_t* units, std::uint32_t length);
// How an entry broke the contract of the copy, seen through guard units
// before and after the buffer; or threw, or is no code of the pack's own.
enum class Broken : std::uint8_t {
  NoZero = 1,
  PastTheCount = 2,
  PastTheZero = 3,
  BeforeTheBuffer = 4,
  NotTheBuffer = 5,
  NotCut = 6,
  Threw = 7,
  NotItsOwn = 8,
};
std::string broken_frame(const std::string& key, Broken how);
std::string done_frame();

// The most a sound child sends when asked for `keys`: every frame at its
// longest, and room for texts far beyond what a pack holds (the catalogue's
// are a few hundred kilobytes); more is a flood, and the child is ended.
std::size_t most_bytes(const std::vector<std::string>& keys);

// The frames read so far, checked against the keys asked for.
class Answer {
public:
  explicit Answer(const std::vector<std::string>& keys) : keys_(keys) {}

  // Takes every whole frame in `bytes`; false on anything but a frame expected next.
  bool parse(const std::string& bytes);
  // What the child was doing when it stopped.
  std::string reading() const;

  bool loaded = false, done = false;
  // `broken`: the key whose entry broke the contract, and how, in words
  std::optional<std::string> failure, bad, broken;
  std::map<std::string, std::u16string> texts;

private:
  bool garbage(std::string what) {
    bad = std::move(what);
    return false;
  }

  const std::vector<std::string>& keys_;
  std::size_t next_ = 0;
};

} // namespace packs
