// Filter menu: the captions whose keys or texts are easy to get wrong and that
// the general sweep and the conventions check would let through.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tests/support/pack.h"
#include "tests/support/report.h"

namespace {

TEST(MenuFilter, CaptionsComeBackExactlyAndCutWhereTheHostCutsThem) {
  const TextCase cases[] = {
      // the host's own spellings of the keys
      {"GetTrMnyCrystallize", 1000, u"Kristalliseerimine"},
      {"GetTrMnuPhotocopoy", 1000, u"Fotokoopia"},
      {"GetTrMnuTapezoid", 1000, u"Trapetsoid / perspektiiv"},
      {"GetTrMnuEdgePreservBlur", 1000, u"\u00c4\u00e4ri s\u00e4ilitav \u00e4hmastamine"},
      // a letter with umlaut is one code unit, also as the first one
      {"GetTrMnuEdgePreservBlur", 1, u"\u00c4"},
      {"GetTrMnuEdgePreservBlur", 2, u"\u00c4\u00e4"},
      {"GetTrMnuEdges", 2, u"\u00c4\u00e4"},
      // a digit first and a hyphen before the case ending
      {"GetTrMnuTxt1Pixel2", 1000, u"1 piksel 2-st"},
      {"GetTrMnuTxt1Pixel2", 1, u"1"},
      {"GetTrMnuTxt1Pixel2", 11, u"1 piksel 2-"},
      // spaced solidus with a lower-case word after it; a cut may end on the space
      {"GetTrMnuSpherize", 1000, u"Sf\u00e4riseerimine / l\u00e4\u00e4tsed"},
      {"GetTrMnuSpherize", 15, u"Sf\u00e4riseerimine "},
      {"GetTrMnuTapezoid", 12, u"Trapetsoid /"},
      // the colour tints keep their mixed keys, each with its own word
      {"GetTrMnuBlue", 1000, u"Sinine"},
      {"GetTrMnuGreen", 1000, u"Roheline"},
      {"GetTrMnuClRed", 1000, u"Punane"},
      {"GetTrMnuClPurple", 1000, u"Lilla"},
      {"GetTrMnuYellow", 1000, u"Kollane"},
      // 3D stays in capitals, joined by a hyphen
      {"GetTrMnuButton3D", 1000, u"3D-nupp"},
      {"GetTrMnuLargeButton3D", 1000, u"Suur 3D-nupp"},
      {"GetTrMnuSmoothedFrame3D", 1000, u"Pehmendatud 3D-raam"},
      // the two blur nouns: the action and the quality
      {"GetTrMnuBlur", 1000, u"\u00c4hmastamine"},
      {"GetTrMnuGaussianBlur", 1000, u"Gauss-\u00e4hmastamine"},
      {"GetTrMnuRadialBlur", 1000, u"Kiirjas \u00e4hmasus"},
      {"GetTrMnuArtisticBlur", 1000, u"Kunstip\u00e4rane \u00e4hmasus"},
      {"GetTrMnuArtisticBlur", 10, u"Kunstip\u00e4ra"},
      // motion blur is named by the motion alone
      {"GetTrMnuMotionBlur", 1000, u"Liikumine"},
      // items that complete their sub-menu's caption
      {"GetTrMnuFog", 1000, u"Udu"},
      {"GetTrMnuFogBlack", 1000, u"Must"},
      {"GetTrMnuFogWhite", 1000, u"Valge"},
      {"GetTrMnuWatercolor", 1000, u"Vesiv\u00e4rv"},
      {"GetTrMnuWatercolor1", 1000, u"Meetod 1"},
      {"GetTrMnuWatercolor2", 1000, u"Meetod 2"},
      {"GetTrMnuPastels", 1000, u"J\u00e4medad pastellid"},
      {"GetTrMnuPastels2", 1000, u"Tasane paber"},
      {"GetTrMnuScanlines", 1000, u"Skannimisjooned"},
      {"GetTrMnuScanlines1", 1000, u"Mustad jooned"},
      {"GetTrMnuScanlines2", 1000, u"Valged jooned"},
  };
  expect_texts(cases);
}

TEST(MenuFilter, KeyThatBeginsAnotherYieldsOnlyItsOwnText) {
  struct Prefix {
    const char* key;
    std::u16string_view text;
    std::initializer_list<const char*> longer;
  };
  const Prefix prefixes[] = {
      {"GetTrMnuTxtSand", u"Liiv", {"GetTrMnuTxtSandstone"}},
      {"GetTrMnuFrame", u"Raam", {"GetTrMnuFrame3D"}},
      {"GetTrMnuPaste", u"Aseta", {"GetTrMnuPastels", "GetTrMnuPastels1", "GetTrMnuPastels2"}},
      {"GetTrMnuPastels", u"J\u00e4medad pastellid", {"GetTrMnuPastels1", "GetTrMnuPastels2"}},
      {"GetTrMnuFog", u"Udu", {"GetTrMnuFogBlack", "GetTrMnuFogWhite"}},
      {"GetTrMnuWatercolor", u"Vesiv\u00e4rv", {"GetTrMnuWatercolor1", "GetTrMnuWatercolor2"}},
      {"GetTrMnuScanlines", u"Skannimisjooned", {"GetTrMnuScanlines1", "GetTrMnuScanlines2"}},
      {"GetTrMnuBlur", u"\u00c4hmastamine", {"GetTrMnuBlurMore"}},
      {"GetTrMnuSharpen", u"Teravdamine", {"GetTrMnuSharpenEdges", "GetTrMnuSharpenMore"}},
      {"GetTrMnuRelief", u"Reljeef", {"GetTrMnuReliefMore"}},
      {"GetTrMnuColor",
       u"V\u00e4rv",
       {"GetTrMnuColorize", "GetTrMnuColoredEdges", "GetTrMnuColoredLayer",
        "GetTrMnuColoredPencil"}},
  };
  for (const Prefix& p : prefixes) {
    expect_text(p.key, 1000, p.text);
    for (const char* longer : p.longer) {
      EXPECT_NE(pack().entry(longer), nullptr) << longer;
      EXPECT_TEXT_NE(text_of(longer), p.text)
          << report::line_of(longer) << " yields the text of " << report::line_of(p.key);
    }
  }
}

TEST(MenuFilter, SharedTextsComeBackEqualFromEveryKey) {
  const SharedText groups[] = {
      {u"Granuleeritud paber", {"GetTrMnuTxtGrainedPaper", "GetTrMnuPastels1"}},
      {u"Liikumine", {"GetTrMnuMotionBlur", "GetTrMnuNavigate"}},
      {u"Varjuheit", {"GetTrMnuDropShadow", "GetTrMnuOutsideShadow"}},
      {u"Silumine", {"GetTrMnuAntialias", "GetTrLblAntialias", "GetTrLblAntialiasing"}},
      {u"V\u00e4rv", {"GetTrMnuColor", "GetTrLblModeColor"}},
      {u"Sinine", {"GetTrMnuBlue", "GetTrLblChannelBlue"}},
      {u"Roheline", {"GetTrMnuGreen", "GetTrLblChannelGreen"}},
      {u"Punane", {"GetTrMnuClRed", "GetTrLblChannelRed"}},
      {u"Kollane", {"GetTrMnuYellow", "GetTrLblChannelYellow"}},
  };
  expect_shared(groups);
  // the purple tint has no channel label of its own to share a text with
  EXPECT_TEXT_NE(text_of("GetTrMnuClPurple"), text_of("GetTrLblChannelMagenta"));
}

} // namespace
