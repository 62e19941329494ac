// Format strings, dialog messages, shared component texts, months, print
// placement, plug-in bar and wallpaper name: the cases that the general sweep
// and the conventions check would let through.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/pack.h"
#include "tests/support/report.h"

namespace {

// The texts are compared as raw printf formats, before any value is filled in, so a percent sign
// to be shown stays doubled as %% and counts as two units.
TEST(Messages, YieldTheirTextsCutWhereTheHostCutsThem) {
  // The number is the count of UTF-16 units asked for: 1000 is more than any text here needs and
  // yields it whole, a smaller one cuts. "Faili nimi : %s" is 15 units, so 16 takes in the \r
  // after it.
  const TextCase cases[] = {
      {"GetTrFmtOpacity", 1000, u"L\u00e4bipaistmatus : %d%%"},
      {"GetTrFmtHue", 1000, u"Toon : %d\u00b0"},
      {"GetTrFmtResolution", 1000, u"%.2f dpi"},
      {"GetTrFmtLevel", 1000, u"Tase : %.2f"},
      {"GetTrFmtLevel2", 1000, u"Tase : %d"},
      {"GetTrFmtInfoSel", 1000, u"%d,%d ==> %d,%d (W=%d, H=%d, W/H=%s)"},
      {"GetTrFmtInfoSel2", 1000, u"%d,%d ==> %d,%d (W=%d, H=%d)"},
      {"GetTrFmtSkewTopBootom", 1000, u"Kiivamine \u00fclal/all : %d%%"},
      {"GetTrFmtMediane", 1000, u"Mediaanne : %d"},
      {"GetTrFmtBadFormat", 1000, u"Failivorming ei kehti !\r\u00d5ige formaat on <%s>"},
      // the first line of the image properties, cut right before its break
      {"GetTrFmtImageProperties", 15, u"Faili nimi : %s"},
      {"GetTrFmtImageProperties", 16, u"Faili nimi : %s\r"},
      {"GetTrFmtFileDate", 1000, u""},
      {"GetTrDlgImage5", 1000, u"Uus nimi (laiend s\u00e4ilitatakse)"},
      {"GetTrDlgImage9", 1000, u"Teisaldada pilt \"%s\"\rasukohta \"%s\" ?"},
      {"GetTrDlgPath1", 1000, u"Enne j\u00e4tkamist peate vektoriaalse tee sulgema!"},
      {"GetTrDlgPath2", 1000, u"Kas soovite enne j\u00e4tkamist tee salvestada?"},
      {"GetTrDlgMain11", 12, u"See pildivor"},
      {"GetTrDldGlb4", 1000, u"Faili ei leitud."},
      {"GetDlgYes", 1000, u"&Jah"},
      {"GetDlgNo", 1000, u"&Ei"},
      {"GetDlgYes", 1, u"&"},
      {"GetMnuShift", 1000, u"Shift+"},
      {"GetDlgPictureFmt", 1000, u"%dx%d pikslit"},
      {"GetDlgPictureNone", 1000, u"(puudub)"},
      {"GetDlgKb", 1000, u"KiB"},
      {"GetOeMsgErrorSaving", 1000, u"Pildi salvestamine failiks \"%s\" pole v\u00f5imalik."},
      {"GetTrMonMay", 1000, u"mai"},
      {"GetTrMonMarch", 1000, u"m\u00e4rts"},
      {"GetTrPrnUnit", 1000, u"0"},
      {"GetTrPlgAlls", 1000, u"<Pluginaid pole>"},
  };
  expect_texts(cases);
}

// Long texts are pinned by size and number of breaks instead of being spelt out again, so a
// changed word of equal length passes here.
TEST(Messages, MultiLineTextsHaveTheirLengthsAndBreaks) {
  struct Lines {
    const char* key;
    // Length is in UTF-16 units and includes the breaks; a placeholder such as %s counts as its
    // two characters.
    std::size_t length, breaks;
  };
  // GetTrFmtBadFormat, for one: 23 units before the \r, the \r itself and 20 after it make 44,
  // with 1 break.
  const Lines cases[] = {
      {"GetTrFmtImageProperties", 144, 9}, {"GetTrFmtExploreProperties", 96, 7},
      {"GetTrFmtBadFormat", 44, 1},        {"GetTrDlgMain6", 125, 2},
      {"GetTrDlgImage9", 36, 1},           {"GetTrStaFmtExploring", 24, 0},
      {"GetOeMsgErrorSaving", 46, 0},
  };
  for (const Lines& c : cases) {
    const std::u16string t = text_of(c.key);
    const std::string which = report::line_of(c.key) + ": the pack yields " + report::quoted(t);
    EXPECT_EQ(t.size(), c.length) << which;
    // std::count returns a signed number; the cast keeps the comparison with the unsigned field
    // free of mixed signs.
    EXPECT_EQ(static_cast<std::size_t>(std::count(t.begin(), t.end(), u'\r')), c.breaks) << which;
    // A break is \r alone. With \r\n the count of \r would still be right, so the line feed is
    // looked for by itself.
    EXPECT_EQ(t.find(u'\n'), t.npos) << which;
  }
  // The count of breaks does not tell where they fall; the leading \r here proves that the
  // question stands on a line of its own.
  const std::u16string_view last_line = u"\rKas j\u00e4tkata ?";
  EXPECT_TRUE(text_of("GetTrDlgMain6").ends_with(last_line))
      << report::line_of("GetTrDlgMain6") << ": the pack yields "
      << report::quoted(text_of("GetTrDlgMain6")) << ", the test expects it to end in "
      << report::quoted(last_line);
}

TEST(Messages, WallpaperNameHoldsNoPathSeparator) {
  const std::u16string name = text_of("GetTrWallpaperFileName");
  // An empty name would pass the search below, which finds nothing in it.
  EXPECT_FALSE(name.empty()) << report::line_of("GetTrWallpaperFileName");
  EXPECT_EQ(name.find_first_of(u"\\/:"), name.npos)
      << report::line_of("GetTrWallpaperFileName") << ": " << report::quoted(name)
      << " must be a bare file name";
}

} // namespace
