// The conventions checker: clean over the catalogue, and it finds each kind
// of slip a translator can make.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

#include "tools/conventions/conventions.h"

namespace {

using conventions::Entry;

std::string findings_of(std::span<const Entry> entries) {
  std::string all;
  for (const auto& f : conventions::check(entries))
    all += f.file + ":" + std::to_string(f.line) + ": " + f.key + ": " + f.problem + "\n";
  return all;
}

TEST(Conventions, CatalogueKeepsThem) { EXPECT_EQ(findings_of(conventions::catalogue()), ""); }

struct Slip {
  const char* key;
  std::u16string_view text;
  const char* problem; // a fragment of the finding
};

TEST(Conventions, EachSlipIsFoundAndNamed) {
  const Slip slips[] = {
      {"GetTrMnuFile", u"Fail\u2026", "U+2026"},
      {"GetTrMnuFile", u"Fa\u00a0il", "U+00A0"},
      {"GetTrMnuFile", u"Fa\til", "U+0009"},
      {"GetTrMnuFile", u"Fail\n", "line feed"},
      {"GetTrMnuFile", u"\xd83d\xde00", "surrogate"},
      {"GetTrMnuFile", std::u16string_view(u"Fa\0il", 5), "zero code unit"},
      {"GetTrMnuFile", u"Fail...", "three dots"},
      {"GetTrMnuFile", u" Fail", "begins with a space"},
      {"GetTrMnuFile", u"Fail ", "ends with a space"},
      {"GetTrMnuFile", u"Sulge  kõik", "two spaces"},
      {"GetTrMnuFile", u"fail", "lower-case"},
      {"GetTrMnuFile", u"Fail.", "full stop"},
      {"GetTrMnuFile", u"Fail ?", "question mark outside"},
      {"GetTrDlgMain2", u"Kas jätkata?", "question mark without a space"},
      {"GetTrDlgMain2", u"Jätka!", "exclamation mark without a space"},
      {"GetTrMnuFile", u"Fail :", "not a label"},
      {"GetTrLblWidth", u"Laius:", "colon without a space"},
      {"GetTrMnuFile", u"&Fail", "ampersand"},
      {"GetTrMnuFile", u"Tarnavo'i fail", "apostrophe"},
      {"GetTrMnuFile", u"45\u00b0", "degree sign"},
      {"GetTrMnuFile", u"Re\u017eiim", "letter ž"},
      {"GetTrMnuFile", u"Fail \"nimi\"", "double quote"},
      {"GetTrMnuFile", u"<Fail", "angle bracket"},
      {"GetTrMnuFile", u"Fail\rTeine", "line break"},
      {"GetTrDlgMain1", u"Pilt\r", "begins or ends with a line break"},
      {"GetTrDlgMain1", u"Pilt \rmuudetud.", "space beside it"},
      {"GetTrDlgMain1", u"Pilt\r\rmuudetud.", "empty line"},
      {"GetTrMnuFile", u"", "empty"},
      {"GetTrFmtOpacity", u"Läbipaistmatus : %d%", "percent sign that begins no directive"},
      {"GetTrFmtOpacity", u"Läbipaistmatus : %i%%", "percent sign that begins no directive"},
      {"GetTrFmtOpacity", u"Läbipaistmatus : %s%%",
       "the host passes %d, the text has %s: %d missing, %s extra"},
      {"GetTrFmtInfoSel2", u"%d,%d ==> %d,%d (W=%d)",
       "the host passes %d %d %d %d %d %d, the text has %d %d %d %d %d: %d missing"},
      {"GetTrMnuFile", u"Fail %d", "no arguments"},
      {"GetTrMnuFile", u"Fail 100%", "percent sign"},
      {"GetTrMnuFile",
       std::u16string_view(u"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
                           u"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
                           u"XXXXXXXXXXXXXXXXXXXXXXXXX"),
       "more than 144"},
      {"GetTrMnuFile_", u"Fail", "key grammar"},
      {"GetTrXyzFile", u"Fail", "key grammar"},
      {"GetTrMnufile", u"Fail", "key grammar"},
      {"GetTrMnu", u"Fail", "key grammar"},
  };
  for (const Slip& s : slips) {
    const Entry entry{s.key, s.text, "catalogue/fixture.def", 7};
    const std::string found = findings_of(std::span(&entry, 1));
    EXPECT_NE(found.find(std::string("catalogue/fixture.def:7: ") + s.key + ": "),
              std::string::npos)
        << s.key << " / " << conventions::to_utf8(s.text) << "\n"
        << found;
    EXPECT_NE(found.find(s.problem), std::string::npos)
        << "expected \"" << s.problem << "\" for " << conventions::to_utf8(s.text) << "\n"
        << found;
  }
}

TEST(Conventions, NamedExceptionsPass) {
  const Entry allowed[] = {
      {"GetTrMonMay", u"mai", "f", 1},
      {"GetTrDlgPath2", u"Kas salvestada?", "f", 2},
      {"GetTrMnuSelRatio5", u"16:9", "f", 3},
      {"GetTrFmtHue", u"Toon : %d\u00b0", "f", 4},
      {"GetDlgYes", u"&Jah", "f", 5},
      {"GetTrLblPct", u"%", "f", 6},
      {"GetShpMsgStreamError", u"Vigane andmefail.", "f", 7},
      {"GetTrLblbatchSuccess", u"Valmis !", "f", 8},
      {"GetTrLblRGB_BGR", u"RGB ==> BGR", "f", 9},
      {"GetTrLblCustomSize", u"<Kohandatud>", "f", 10},
      {"GetTrFmtBadFormat", u"Vale !\rÕige on <%s>", "f", 11},
      {"GetOeMsgErrorSaving", u"Faili \"%s\" ei saa salvestada.", "f", 12},
  };
  std::string found;
  for (const auto& f : conventions::check(allowed))
    if (f.file == "f")
      found += f.key + ": " + f.problem + "\n";
  EXPECT_EQ(found, "");
}

TEST(Conventions, KeysEqualIgnoringCaseOrTextsSharedUnlistedAreFound) {
  const Entry twice[] = {
      {"GetTrMnuFile", u"Fail", "f", 1}, {"GetTrMnuFILE", u"Teine", "f", 2},
      {"GetTrMnuNew", u"Fail", "f", 3},  {"GetTrBtnOk", u"OK", "f", 4},
      {"GetDlgOk", u"Olgu", "f", 5},
  };
  const std::string found = findings_of(twice);
  EXPECT_NE(found.find("GetTrMnuFILE: key differs only in case from GetTrMnuFile"), found.npos)
      << found;
  EXPECT_NE(found.find("GetTrMnuNew: same text as GetTrMnuFile"), found.npos) << found;
  EXPECT_NE(found.find("GetDlgOk: listed as sharing a text with GetTrBtnOk"), found.npos) << found;
}

// The counts that the scheme states for the whole catalogue.
TEST(Conventions, CatalogueCountsMatchTheScheme) {
  std::map<std::string, int> n;
  std::size_t longest = 0;
  std::string longest_key;
  const std::regex directive("%(\\.2f|[dsf%])");
  for (const auto& e : conventions::catalogue()) {
    const std::u16string_view t = e.text;
    const std::string s = conventions::to_utf8(t);
    n["breaks"] += std::count(t.begin(), t.end(), u'\r');
    n["texts with breaks"] += t.find(u'\r') != t.npos;
    n["empty"] += t.empty();
    n["full stops"] += t.ends_with(u'.');
    n["spaced questions"] += t.ends_with(u" ?");
    n["field labels"] += t.ends_with(u" :");
    n["lower case"] += !t.empty() && t[0] >= u'a' && t[0] <= u'z';
    n["degree signs"] += t.find(u'\u00b0') != t.npos;
    n["apostrophes"] += t.find(u'\'') != t.npos;
    n["directive texts"] += std::regex_search(s, directive);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), directive);
         it != std::sregex_iterator(); ++it)
      ++n[std::string(1, '%').append((*it)[1].str())];
    if (t.size() > longest)
      longest = t.size(), longest_key = e.key;
  }
  const std::map<std::string, int> expected = {
      {"breaks", 36},
      {"texts with breaks", 21},
      {"empty", 3},
      {"full stops", 32},
      {"spaced questions", 19},
      {"field labels", 35},
      {"lower case", 20},
      {"degree signs", 4},
      {"apostrophes", 3},
      {"directive texts", 54},
      {"%d", 46},
      {"%s", 26},
      {"%%", 12},
      {"%f", 6},
      {"%.2f", 5},
  };
  EXPECT_EQ(n, expected);
  EXPECT_EQ(longest, 144u);
  EXPECT_EQ(longest_key, "GetTrFmtImageProperties");
}

} // namespace
