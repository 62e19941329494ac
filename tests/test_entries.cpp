// The copy contract of every entry, on the native pack loaded by path.
#include <gtest/gtest.h>

#include <string>

#include "lib/catalogue/entry.h"
#include "tests/support/pack.h"
#include "tests/support/report.h"
#include "tests/support/sweep.h"

namespace {

// Holds the functions the native pack hands out against the compiled catalogue: the key and text
// come from catalogue::compiled(), the function from pack().entry(). The sweeps call the function
// through sweep::copy_fault, where an empty string means no fault, while the other tests read a
// text back with text_of. Some expectations are literals, so a slip that the tables and the pack
// share still shows.
TEST(Entries, PackLoadsAndResolvesEveryKey) {
  // Fatal, because without a loaded library the loop would only repeat the failure for each key.
  ASSERT_TRUE(pack().loaded()) << dlerror();
  for (const auto& e : catalogue::compiled())
    EXPECT_NE(pack().entry(std::string(e.key)), nullptr) << report::line_of(e.key);
}

// Each count runs twice on the same function, once with a 32-bit count and once with a wider one
// whose low half is that count. Both runs must give the same cut text.
TEST(Entries, EveryCountOfEveryEntryKeepsTheContract) {
  for (const auto& e : catalogue::compiled()) {
    TextEntry entry = pack().entry(std::string(e.key));
    // Fatal, since the sweep below calls through this pointer.
    ASSERT_NE(entry, nullptr) << report::line_of(e.key);
    // The step through void (*)() is the generic function pointer that GCC accepts without a cast
    // warning. It changes no code: the same function is called, only with a wider count.
    auto wide = reinterpret_cast<WideTextEntry>(reinterpret_cast<void (*)()>(entry));
    for (std::uint32_t count : sweep::counts_for(e.text.size())) {
      EXPECT_EQ(sweep::copy_fault(e.text, count, entry), "")
          << report::line_of(e.key) << " (count " << count << "), text " << report::quoted(e.text);
      // A caller may leave anything above the low 32 bits of a 32-bit argument's register, so an
      // entry that used the whole register would see a huge count here.
      EXPECT_EQ(sweep::copy_fault(
                    e.text, count,
                    [&](char16_t* b, std::uint32_t n) { return wide(b, sweep::kGarbage | n); }),
                "")
          << report::line_of(e.key) << " (count " << count
          << " with garbage in the upper half), text " << report::quoted(e.text);
    }
  }
}

TEST(Entries, RepeatedCallsLeaveIdenticalBuffers) {
  for (const auto& e : catalogue::compiled()) {
    const std::string key(e.key);
    EXPECT_TEXT_EQ(text_of(key.c_str(), 500), text_of(key.c_str(), 500)) << report::line_of(key);
  }
}

// Fixed expectations written out here, independent of the tables.
TEST(Entries, CutsAtTheCount) {
  const TextCase cases[] = {
      {"GetTrLanguage", 0, u""},
      {"GetTrLanguage", 5, u"Eesti"},
      {"GetTrLanguage", 13, u"Eesti/Estonia"},
      {"GetTrLanguage", 14, u"Eesti/Estonian"},
      {"GetTrLanguage", 200, u"Eesti/Estonian"},
      {"GetTrLanguage", static_cast<std::uint32_t>(-1), u"Eesti/Estonian"},
      {"GetTrCode", 0, u""},
      {"GetTrCode", 1, u"E"},
      {"GetTrCode", 2, u"ET"},
      {"GetTrCode", 3, u"ET"},
      {"GetCompatibility", 1, u"2"},
      {"GetCompatibility", 3, u"2.0"},
      // the date is a release fact, whichever day the tables give
      {"GetTrDate", 5, catalogue::compiled_entry("GetTrDate")->text.substr(0, 5)},
      {"GetTrDate", 10, catalogue::compiled_entry("GetTrDate")->text},
      {"GetTrDate", 11, catalogue::compiled_entry("GetTrDate")->text},
      {"GetTrVersion", 9, ZEVIK_VERSION_TEXT},
      {"GetTrCharset", 100, u""},
      {"GetTrDefaultFont", 100, u""},
      {"GetTrFmtFileDate", 100, u""},
      {"GetTrStaFmtExploring", 100, u"L\u00e4bivaatamine : %d pilti"},
      {"GetTrStaTwain", 100, u"TWAIN"},
      {"GetTrStaFlagRVB", 100, u"16M"},
      {"GetTrHntRetouchTool", 100, u"Retu\u00f0\u00f0"},
      {"GetTrHntLineTool", 100, u"Joonet\u00f6\u00f6rist"},
      // the count is in code units, not bytes
      {"GetTrStaPreparingColor", 6, u"V\u00e4rvit"},
      {"GetTrBtnOk", 100, u"OK"},
      {"GetDlgOk", 100, u"OK"},
      {"GetTrStaSaving", 100, u"Salvestamine"},
      {"GetTrMnuSave", 100, u"Salvestamine"},
      {"GetTrLblSaving", 100, u"Salvestamine"},
  };
  expect_texts(cases);
}

// The credit is the translator's to write; what the host needs of it is its
// one line of entry/identity.def, as written there and cut at the count.
TEST(Entries, TranslatorsCreditIsItsOwnLine) {
  const catalogue::Entry* credit = report::entry_of("GetTrTranslation");
  ASSERT_NE(credit, nullptr) << "no table of the catalogue has GetTrTranslation";
  EXPECT_EQ(credit->file, "entry/identity.def") << report::line_of(credit->key);
  // An empty text would make length - 1 below wrap round to 4294967295.
  ASSERT_FALSE(credit->text.empty()) << report::line_of(credit->key) << ": a credit names someone";
  const auto length = static_cast<std::uint32_t>(credit->text.size());
  // substr stops at the end of the text, so the count 1000 expects the whole credit.
  for (std::uint32_t count : {0u, 1u, length - 1, length, 1000u})
    EXPECT_TEXT_EQ(text_of("GetTrTranslation", count), credit->text.substr(0, count))
        << report::line_of(credit->key) << " (count " << count << ")";
}

// The expected text is a literal, so filling in one of these three in the tables fails here even
// if the pack agrees.
TEST(Entries, EmptyTextsWriteOnlyTheZero) {
  for (const char* key : {"GetTrCharset", "GetTrDefaultFont", "GetTrFmtFileDate"})
    for (std::uint32_t count : {0u, 1u, 144u, 0xFFFFFFFFu})
      EXPECT_EQ(sweep::copy_fault(u"", count, pack().entry(key)), "")
          << report::line_of(key) << " (count " << count << ")";
}

// A key is found by its exact spelling only: other capitals, a prefix, a trailing space or a
// decorated name must give null. The last two names are a C++ function's plain and mangled forms,
// which must not be reachable from outside.
TEST(Entries, OtherSpellingsOfKeysFindNothing) {
  for (const char* key :
       {"GetTrLblBatchSuccess", "gettrcode", "GETTRCODE", "GetTRCode", "Gettrcode",
        "GetTrStaFlagRGB", "GetTrLanguage ", "GetTr", "Get", "GetTrcompatibility",
        "GetTrCompatibility", "GetTrBtnOK", "GetTrHntLineTool2", "GetTrStaExploringFmt",
        "GetTrFmtStaExploring", "_GetTrCode", "GetTrCode@8", "zevik::copy_text",
        "_ZN5zevik9copy_textEPDsjPKDs"})
    EXPECT_EQ(pack().entry(key), nullptr) << key;
}

} // namespace
