// The frames between the child and the tool, little-endian: 'L' the pack is
// loaded; 'F' u32 n, n bytes: it could not be loaded, and why; 'T' u16 n, the
// key's n bytes, u32 length (or kNone), length UTF-16 units: one key's text;
// 'B' u16 n, the key's n bytes, u8 how: that key's entry broke the contract of
// the copy, and the child stopped; 'D' every key sent.
#include "lib/packs/protocol.h"

#include <cstring>
#include <iterator>

#include "lib/text/notation.h"

namespace packs {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::size_t kMaxMessage = 4096;
// all the texts of a read together, at most
constexpr std::size_t kMaxTextBytes = std::size_t{4} << 20;

template <typename T> void put(std::string& frame, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  frame.append(bytes, sizeof(T));
}

} // namespace

std::string loaded_frame() { return "L"; }

std::string load_failed_frame(const std::string& message) {
  std::string frame = "F";
  const std::string cut = message.substr(0, kMaxMessage);
  put(frame, static_cast<std::uint32_t>(cut.size()));
  return frame + cut;
}

std::string text_frame(const std::string& key, const char16_t* units, std::uint32_t length) {
  std::string frame = "T";
  put(frame, static_cast<std::uint16_t>(key.size()));
  frame += key;
  put(frame, units ? length : kNone);
  if (units)
    frame.append(reinterpret_cast<const char*>(units), 2 * std::size_t{length});
  return frame;
}

std::string broken_frame(const std::string& key, Broken how) {
  std::string frame = "B";
  put(frame, static_cast<std::uint16_t>(key.size()));
  frame += key;
  put(frame, static_cast<std::uint8_t>(how));
  return frame;
}

std::string done_frame() { return "D"; }

std::size_t most_bytes(const std::vector<std::string>& keys) {
  std::size_t most = 1 + 5 + kMaxMessage + 1 + kMaxTextBytes;
  for (const std::string& key : keys)
    most += 1 + 2 + key.size() + 4;
  return most;
}

bool Answer::parse(const std::string& bytes) {
  std::size_t at = 0;
  const auto take = [&](void* into, std::size_t n) {
    if (bytes.size() - at < n)
      return false;
    std::memcpy(into, bytes.data() + at, n);
    at += n;
    return true;
  };
  // the key that a text or a broken entry's frame begins with; false when cut short
  const auto take_key = [&](std::string& key) {
    std::uint16_t n = 0;
    if (!take(&n, 2))
      return false;
    key.resize(n);
    return take(key.data(), n);
  };
  const auto not_asked = [&](const std::string& key) {
    return garbage("key " + text::outside(key, 64) + " where " + keys_[next_] + " was asked for");
  };
  while (at < bytes.size()) {
    char type = 0;
    take(&type, 1);
    if (type == 'L' && !loaded) {
      loaded = true;
    } else if (type == 'F' && !loaded && !failure) {
      std::uint32_t n = 0;
      if (!take(&n, 4) || n > kMaxMessage)
        return garbage("a message too long");
      std::string message(n, '\0');
      if (!take(message.data(), n))
        return true; // cut short: the child's end says why
      failure = std::move(message);
    } else if (type == 'T' && loaded && !done && next_ < keys_.size()) {
      std::uint32_t length = 0;
      std::string key;
      if (!take_key(key) || !take(&length, 4))
        return true;
      if (key != keys_[next_])
        return not_asked(key);
      if (length != kNone && length > kMaxUnits)
        return garbage("a text of " + std::to_string(length) + " units");
      if (length != kNone) {
        std::u16string text(length, u'\0');
        if (!take(text.data(), 2 * std::size_t{length}))
          return true;
        texts.emplace(key, std::move(text));
      }
      ++next_;
    } else if (type == 'B' && loaded && !done && next_ < keys_.size()) {
      std::uint8_t how = 0;
      std::string key;
      if (!take_key(key) || !take(&how, 1))
        return true;
      if (key != keys_[next_])
        return not_asked(key);
      static constexpr const char* kHow[] = {
          nullptr,
          "wrote no zero within the count of units it was given",
          "wrote past the count of units it was given",
          "wrote past the zero that ends its text",
          "wrote before the buffer it was given",
          "returned another pointer than the buffer it was given",
          "did not give its text cut to a smaller count",
          "threw a C++ exception",
          "is no code of the pack's own (it leads into another module) and was not called"};
      if (how < 1 || how >= std::size(kHow))
        return garbage("an unexpected frame");
      broken = key + " " + kHow[how];
      done = true; // nothing may follow
      next_ = keys_.size();
    } else if (type == 'D' && loaded && next_ == keys_.size() && !broken) {
      done = true;
    } else {
      return garbage("an unexpected frame");
    }
  }
  return true;
}

std::string Answer::reading() const {
  if (!loaded)
    return "the pack was loaded";
  if (next_ < keys_.size())
    return keys_[next_] + " was read";
  return "the pack was closed";
}

} // namespace packs
