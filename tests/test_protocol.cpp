// The frames the child that runs a pack's code sends: the parent takes each
// only where it is expected, for the key asked next, and within its bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lib/packs/protocol.h"

namespace {

using packs::Answer;
using packs::Broken;

std::string u32(std::uint32_t n) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &n, 4);
  return bytes;
}

// A text frame's head by hand, for lengths the child would never send.
std::string text_head(const std::string& key, std::uint32_t length) {
  std::string frame(1, 'T');
  const std::uint16_t n = static_cast<std::uint16_t>(key.size());
  frame.append(reinterpret_cast<const char*>(&n), 2);
  frame.append(key);
  frame.append(u32(length));
  return frame;
}

std::string too_long_a_message() {
  std::string frame(1, 'F');
  frame.append(u32(4097));
  frame.append(4097, 'x');
  return frame;
}

// A broken entry's frame whose kind is none the child knows.
std::string of_no_kind(const std::string& key) {
  std::string frame = packs::broken_frame(key, Broken::NoZero);
  frame.back() = '\x09';
  return frame;
}

const std::u16string kFail = u"Fail";
const std::string kText = packs::text_frame("GetTrMnuFile", kFail.data(), 4);
const std::string kNone = packs::text_frame("GetTrMnuOpen", nullptr, 0);
const std::string L = packs::loaded_frame(), D = packs::done_frame();

struct Case {
  const char* what;
  std::string bytes;
  bool sound;      // what parse returns
  std::string bad; // what it names, when not sound
  bool done = false;
};

TEST(Protocol, EachFrameIsTakenOnlyWhereAndForTheKeyExpected) {
  const std::vector<std::string> keys = {"GetTrMnuFile", "GetTrMnuOpen"};
  const Case cases[] = {
      {"every key, then done", L + kText + kNone + D, true, "", true},
      {"a text frame for another key", L + packs::text_frame("GetTrMnuOpen", kFail.data(), 4),
       false, "key GetTrMnuOpen where GetTrMnuFile was asked for"},
      {"a broken entry's frame for another key",
       L + kText + packs::broken_frame("GetTrMnuSave", Broken::NoZero), false,
       "key GetTrMnuSave where GetTrMnuOpen was asked for"},
      {"a text of 4,097 units", L + text_head("GetTrMnuFile", 4097), false, "a text of 4097 units"},
      {"a length of 0xFFFFFFFE, never allocated", L + text_head("GetTrMnuFile", 0xFFFFFFFE), false,
       "a text of 4294967294 units"},
      {"a text frame before the pack is loaded", kText, false, "an unexpected frame"},
      {"loaded twice", L + L, false, "an unexpected frame"},
      {"done before every key", L + kText + D, false, "an unexpected frame"},
      {"a text after done", L + kText + kNone + D + kText, false, "an unexpected frame", true},
      {"a broken entry's frame of no known kind", L + kText + of_no_kind("GetTrMnuOpen"), false,
       "an unexpected frame"},
      {"a load failure's message too long", too_long_a_message(), false, "a message too long"},
      {"a byte of no frame", L + "\xFF", false, "an unexpected frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answer answer(keys);
    EXPECT_EQ(answer.parse(c.bytes), c.sound);
    EXPECT_EQ(answer.bad.value_or(""), c.bad);
    EXPECT_EQ(answer.done, c.done);
  }
}

// Frames cut short anywhere are sound so far: the child's end says why, and
// no part of a cut text is kept.
TEST(Protocol, AFrameCutShortIsKeptForNothing) {
  const std::vector<std::string> keys = {"GetTrMnuFile", "GetTrMnuOpen"};
  const std::string whole = L + kText + kNone + D;
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    Answer answer(keys);
    EXPECT_TRUE(answer.parse(whole.substr(0, cut)));
    EXPECT_FALSE(answer.done);
    const bool text_whole = cut >= L.size() + kText.size();
    EXPECT_EQ(answer.texts.count("GetTrMnuFile"), text_whole ? 1u : 0u);
    if (text_whole) {
      EXPECT_EQ(answer.texts.at("GetTrMnuFile"), kFail);
    }
  }
}

// A text of the longest length the protocol allows is taken whole.
TEST(Protocol, ATextOfTheMostUnitsIsTaken) {
  const std::vector<std::string> keys = {"GetTrMnuFile"};
  const std::u16string longest(packs::kMaxUnits, u'a');
  Answer answer(keys);
  EXPECT_TRUE(
      answer.parse(L + packs::text_frame("GetTrMnuFile", longest.data(), packs::kMaxUnits) + D));
  EXPECT_TRUE(answer.done);
  EXPECT_EQ(answer.texts.at("GetTrMnuFile"), longest);
}

} // namespace
