// Field labels, channels, units, directions and the image, colour and
// file-format options: odd keys, exact texts at the host's cuts, and the texts
// that several entries or several groups must keep in step.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tests/support/pack.h"
#include "tests/support/report.h"

namespace {

TEST(LabelsFieldsImage, YieldTheirTextsCutWhereTheHostCutsThem) {
  const TextCase cases[] = {
      // a unit that is a bare percent sign, not a format string
      {"GetTrLblPct", 1000, u"%"},
      {"GetTrLblPct", 1, u"%"},
      {"GetTrLblPct", 0, u""},
      // an Estonian letter is one code unit
      {"GetTrLblUnit", 1, u"\u00dc"},
      {"GetTrLblUnit", 6, u"\u00dchik :"},
      {"GetTrLblResolution", 14, u"Eraldusv\u00f5ime :"},
      {"GetTrLblResolution", 13, u"Eraldusv\u00f5ime "},
      // the longest field labels lose only the colon at 15
      {"GetTrLblOpacity", 15, u"L\u00e4bipaistmatus "},
      {"GetTrLblPaperTexture", 15, u"Paberitekstuur "},
      {"GetTrLblOutputFormat", 15, u"V\u00e4ljundvorming "},
      {"GetTrLblOutputFormat", 16, u"V\u00e4ljundvorming :"},
      {"GetTrLblColor", 1000, u"V\u00e4rv :"},
      {"GetTrLblColor1", 1000, u"V\u00e4rv 1 :"},
      {"GetTrLblColor2", 6, u"V\u00e4rv 2"},
      {"GetTrLblCopies", 1000, u"Koopiaid :"},
      {"GetTrLblChannelAlls", 1000, u"<K\u00f5ik>"},
      {"GetTrLblPixels", 1000, u"pikslit"},
      {"GetTrLblInches", 1000, u"tolli"},
      {"GetTrLblInch", 1000, u"toll"},
      {"GetTrLblBottom", 1000, u"All"},
      {"GetTrLblCounterClockwise", 1000, u"Vastup\u00e4eva"},
      {"GetTrLblCustomSize", 1000, u"<Kohandatud>"},
      {"GetTrLblAspectRation", 1000, u"Kuvasuhte s\u00e4ilitamine"},
      {"GetTrLblStrkeOptions", 1000, u"T\u00f5mbesuvandid"},
      {"GetTrLblSizeMemory", 1000, u"Suurus pikslites / m\u00e4lu"},
      {"GetTrLblSendToClipboard", 1000, u"Saadetakse l\u00f5ikelauale"},
      {"GetTrLblMonochrom", 1000, u"Monokroomne"},
      {"GetTrLblBottomLeft", 1000, u"All / vasakul"},
      {"GetTrlLblCompressLow", 1000, u"Vilets kvaliteet"},
      {"GetTrlLblCompressHigh", 1000, u"Parim kvaliteet"},
      // English kept inside the Estonian pack
      {"GetTrLblSub", 1000, u"Sub (default)"},
      {"GetTrLblSub", 13, u"Sub (default)"},
      {"GetTrLblSub", 12, u"Sub (default"},
      {"GetTrLblPaeth", 1000, u"Paeth"},
      {"GetTrLblPreserveExif", 1000, u"S\u00e4ilitada EXIF/IPTC data"},
      {"GetTrLblPreserveExif", 20, u"S\u00e4ilitada EXIF/IPTC "},
      {"GetTrLblCrossPoint3", 1000, u"Viltune joon 2"},
      // odd keys of the neighbouring label groups
      {"GetTrLbl4bits", 1000, u"16 v\u00e4rvi (4-bitine)"},
      {"GetTrLbl8bits", 1000, u"256 v\u00e4rvi (8-bitine)"},
      {"GetTrLbl24bits", 1000, u"Loomutruud v\u00e4rvid (24-bitine)"},
      {"GetTrLbl8bfDir", 1000, u"8BF-filtrite kaust"},
      {"GetTrLbl8bf", 1000, u"8BF"},
  };
  expect_texts(cases);
}

// Each swap reads "RGB ==> " and the order its key names, and the five orders
// are all the orders of R, G and B other than RGB itself.
TEST(LabelsFieldsImage, ChannelSwapsNameTheOrderOfTheirKeys) {
  const char* orders[] = {"RBG", "GRB", "GBR", "BRG", "BGR"};
  for (const char* order : orders) {
    const std::string key = std::string("GetTrLblRGB_") + order;
    const std::u16string expected = u"RGB ==> " + std::u16string(order, order + 3);
    EXPECT_TEXT_EQ(text_of(key.c_str()), expected) << report::line_of(key);
    EXPECT_EQ(text_of(key.c_str()).size(), 11u) << report::line_of(key);
  }
  expect_text("GetTrLblRGB_BGR", 4, u"RGB ");
  expect_text("GetTrLblRGB_BGR", 7, u"RGB ==>");
  EXPECT_EQ(pack().entry("GetTrLblRGB_RGB"), nullptr);
}

TEST(LabelsFieldsImage, SharedTextsComeBackEqualFromEachKey) {
  const SharedText groups[] = {
      {u"Silumine", {"GetTrLblAntialias", "GetTrLblAntialiasing", "GetTrMnuAntialias"}},
      {u"Keskmine", {"GetTrLblMedium", "GetTrLblAverage"}},
      {u"Automaatne", {"GetTrLblAuto", "GetTrLblAutoFilter"}},
      {u"L\u00e4bipaistvus", {"GetTrLblTransparent", "GetTrLblModeTransparent"}},
      {u"\u00dcles", {"GetTrLblUp", "GetTrMnuUp"}},
      {u"V\u00e4rv", {"GetTrLblModeColor", "GetTrMnuColor"}},
      {u"Punane", {"GetTrLblChannelRed", "GetTrMnuClRed"}},
      {u"Roheline", {"GetTrLblChannelGreen", "GetTrMnuGreen"}},
      {u"Sinine", {"GetTrLblChannelBlue", "GetTrMnuBlue"}},
      {u"Kollane", {"GetTrLblChannelYellow", "GetTrMnuYellow"}},
      {u"Korrigeerimine", {"GetTrLblAdjust", "GetTrMnuAdjust"}},
      {u"Virvtoonimine", {"GetTrLblDithering", "GetTrMnuDithering"}},
      {u"K\u00e4sitsi", {"GetTrLblManual", "GetTrMnuSelParams"}},
      {u"Suurenda", {"GetTrLblIncrease", "GetTrMnuZoomIn"}},
      {u"V\u00e4henda", {"GetTrLblDecrease", "GetTrMnuZoomOut"}},
      {u"Kujund", {"GetTrLblShape", "GetTrMnuSelShape"}},
  };
  expect_shared(groups);
}

// Texts that are built from the words of other entries: a change to one word
// has to reach every text that repeats it.
TEST(LabelsFieldsImage, ComposedTextsKeepTheWordsTheyAreBuiltFrom) {
  auto lower_first = [](std::u16string s) {
    if (!s.empty() && s[0] >= u'A' && s[0] <= u'Z')
      s[0] = static_cast<char16_t>(s[0] - u'A' + u'a');
    return s;
  };
  const struct {
    const char* corner;
    const char* vertical;
    const char* horizontal;
  } corners[] = {
      {"GetTrLblTopLeft", "GetTrLblTop", "GetTrLblLeft"},
      {"GetTrLblBottomLeft", "GetTrLblBottom", "GetTrLblLeft"},
      {"GetTrLblTopRight", "GetTrLblTop", "GetTrLblRight"},
      {"GetTrLblBottomRight", "GetTrLblBottom", "GetTrLblRight"},
  };
  for (const auto& c : corners)
    EXPECT_TEXT_EQ(text_of(c.corner),
                   text_of(c.vertical) + u" / " + lower_first(text_of(c.horizontal)))
        << report::line_of(c.corner) << "\n"
        << report::line_of(c.vertical) << "\n"
        << report::line_of(c.horizontal);

  // a field label is its word, a space and a colon
  const struct {
    const char* composed;
    const char* word;
    std::u16string_view tail;
  } built[] = {
      {"GetTrLblColor", "GetTrLblModeColor", u" :"},
      {"GetTrLblBkg", "GetTrLblLayerBkg", u" :"},
      {"GetTrFmtWidth", "GetTrLblWidth", u" %d"},
      {"GetTrFmtOpacity", "GetTrLblOpacity", u" %d%%"},
      // the colour depths repeat the colour counts of the palette list
      {"GetTrLbl4bits", "GetTrLblColor16", u" (4-bitine)"},
      {"GetTrLbl8bits", "GetTrLblColor256", u" (8-bitine)"},
  };
  for (const auto& b : built)
    EXPECT_TEXT_EQ(text_of(b.composed), text_of(b.word) + std::u16string(b.tail))
        << report::line_of(b.composed) << "\n"
        << report::line_of(b.word);
}

// The number in a colour-count key is the number its text begins with, and
// the three 256 lists stay three different texts.
TEST(LabelsFieldsImage, ColourCountsBeginWithTheNumberOfTheirKeys) {
  const struct {
    const char* key;
    std::u16string_view expected;
  } counts[] = {
      {"GetTrLblColor8", u"8 v\u00e4rvi"},
      {"GetTrLblColor16", u"16 v\u00e4rvi"},
      {"GetTrLblColor32", u"32 v\u00e4rvi"},
      {"GetTrLblColor64", u"64 v\u00e4rvi"},
      {"GetTrLblColor128", u"128 v\u00e4rvi"},
      {"GetTrLblColor256", u"256 v\u00e4rvi"},
      {"GetTrLblGray4", u"4 v\u00e4rviga halliskaala"},
      {"GetTrLblGray16", u"16 v\u00e4rviga halliskaala"},
      {"GetTrLblGray256", u"256 v\u00e4rviga halliskaala"},
      {"GetTrLblWindows20", u"20 Windowsi v\u00e4rvi"},
      {"GetTrLblWindows256", u"256 Windowsi v\u00e4rvi"},
  };
  for (const auto& c : counts)
    expect_text(c.key, 1000, c.expected);
  EXPECT_TEXT_NE(text_of("GetTrLblColor256"), text_of("GetTrLblGray256"));
  EXPECT_TEXT_NE(text_of("GetTrLblGray256"), text_of("GetTrLblWindows256"));
  EXPECT_TEXT_NE(text_of("GetTrLblColor256"), text_of("GetTrLblWindows256"));
}

} // namespace
