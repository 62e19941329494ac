// Loads the native pack as the host does: by path, then each entry by its key.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <source_location>
#include <span>
#include <string>

#include "entry/signature.h"
#include "tests/support/report.h"

using zevik::TextEntry;
// The same entry seen through a 64-bit count, to put garbage in the upper half.
using WideTextEntry = char16_t* (*)(char16_t* buffer, std::uint64_t count);

class Pack {
public:
  explicit Pack(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~Pack() {
    if (handle_)
      dlclose(handle_);
  }
  Pack(const Pack&) = delete;
  Pack& operator=(const Pack&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  TextEntry entry(const std::string& key) const {
    return reinterpret_cast<TextEntry>(dlsym(handle_, key.c_str()));
  }

private:
  void* handle_;
};

// The pack the tests were built with.
inline const Pack& pack() {
  static const Pack loaded(ZEVIK_LIBRARY);
  return loaded;
}

// What the entry `key` yields with `count`, as the host reads it back;
// "<missing>" when the pack has no such key.
inline std::u16string text_of(const char* key, std::uint32_t count = 1000) {
  TextEntry entry = pack().entry(key);
  if (!entry)
    return u"<missing>";
  std::u16string buffer(1001, u'#');
  entry(buffer.data(), count);
  return buffer.substr(0, buffer.find(u'\0'));
}

// What an entry must leave in the buffer for a count, written out in a test.
struct TextCase {
  const char* key;
  std::uint32_t count;
  std::u16string_view expected;
};

// A pinned text. A wrong one fails at the row of the test that pins it,
// naming the key's table line of the catalogue and both texts, so that
// whoever changed either finds the other.
inline void expect_text_at(const std::source_location& call, const char* key, std::uint32_t count,
                           std::u16string_view expected, const std::string& note = {}) {
  const bool found = pack().entry(key) != nullptr;
  const std::u16string yields = text_of(key, count);
  if (found && yields == expected)
    return;
  // built by append: GCC 12 warns falsely on "..." + std::string
  const std::string quoted_key = std::string("\"").append(key).append("\"");
  ADD_FAILURE_AT(
      call.file_name(),
      report::row_line(call, {quoted_key + ", " + std::to_string(count) + ",", quoted_key}))
      << report::line_of(key) << " (count " << count << "): the pack "
      << (found ? "yields " + report::quoted(yields) : std::string("has no such entry"))
      << ", the test expects " << report::quoted(expected) << note;
}

inline void expect_text(const char* key, std::uint32_t count, std::u16string_view expected,
                        std::source_location call = std::source_location::current()) {
  expect_text_at(call, key, count, expected);
}

inline void expect_texts(std::span<const TextCase> cases,
                         std::source_location call = std::source_location::current()) {
  for (const TextCase& c : cases)
    expect_text_at(call, c.key, c.count, c.expected);
}

// Keys that must all yield one text, each from an entry of its own.
struct SharedText {
  std::u16string_view text;
  std::initializer_list<const char*> keys;
};

inline void expect_shared(std::span<const SharedText> groups,
                          std::source_location call = std::source_location::current()) {
  for (const SharedText& g : groups)
    for (const char* key : g.keys) {
      std::string note = ", the text it shares with";
      for (const char* other : g.keys)
        if (other != key)
          note += std::string(" ") + other;
      // cut inside the text too: the copies agree code unit for code unit
      expect_text_at(call, key, 1000, g.text, note);
      expect_text_at(call, key, 3, g.text.substr(0, 3), note);
    }
}
