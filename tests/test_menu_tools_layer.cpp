// Tools, View, Window, Help, explorer, Layer and path menus: the captions whose
// keys or texts are easy to get wrong and that the general sweep and the
// conventions check would let through.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "lib/catalogue/entry.h"
#include "tests/support/pack.h"
#include "tests/support/report.h"

namespace {

TEST(MenuToolsLayer, CaptionsComeBackExactlyAndCutWhereTheHostCutsThem) {
  const TextCase cases[] = {
      // the host's own spellings of the keys
      {"GetTrMnuInformations", 1000, u"Kasutusjuhend"},
      {"GetTrMnuPathSymetric", 1000, u"S\u00fcmmeetrilised kontrollpunktid"},
      {"GetTrMnuPathSymetric", 30, u"S\u00fcmmeetrilised kontrollpunktid"},
      {"GetTrMnuPathSymetric", 29, u"S\u00fcmmeetrilised kontrollpunkti"},
      {"GetTrMnuTapezoid", 1000, u"Trapetsoid / perspektiiv"},
      // Redim is a redo in the path menu but a resize in the layer menu
      {"GetTrMnuPathRedim", 1000, u"Tee uuesti"},
      {"GetTrMnuRedimLayer", 1000, u"Muuda kihi suurust"},
      // two keys one letter apart, and two texts one letter apart
      {"GetTrMnuExplore", 1000, u"L\u00e4bivaatus"},
      {"GetTrMnuExplorer", 1000, u"Pildihaldur"},
      {"GetTrMnuImageManager", 1000, u"Pildihaldus"},
      {"GetTrMnuImageManager", 10, u"Pildihaldu"},
      // a plain U+0027 joins the case ending to the name
      {"GetTrMnuAboutTarnavo", 1000, u"Tarnavo\u0027i kohta"},
      {"GetTrMnuAboutTarnavo", 8, u"Tarnavo\u0027"},
      {"GetTrMnuAboutTarnavo", 7, u"Tarnavo"},
      // the name is in the key only
      {"GetTrMnuTarnavoOpen", 1000, u"Ava uue pildina"},
      {"GetTrMnuLoadSellivo", 1000, u"Laadi selle maskiga Sellivo"},
      // spaced solidus with a lower-case word after it
      {"GetTrMnuBatch", 1000, u"Automeerimine / sarit\u00f6\u00f6tlus"},
      {"GetTrMnuBatch", 15, u"Automeerimine /"},
      // z with caron is one code unit; a cut never splits it
      {"GetTrMnuPathBezier", 1000, u"Bezieri re\u017eiim"},
      {"GetTrMnuPathBezier", 11, u"Bezieri re\u017e"},
      {"GetTrMnuPathBezier", 10, u"Bezieri re"},
      {"GetTrMnuModeRGBA", 1000, u"RGBA (alfakanaliga RGB)"},
      {"GetTrMnuModeRGBA", 5, u"RGBA "},
      {"GetTrMnuPathAntialiasAll", 1000, u"Antialias k\u00f5ik punktid"},
      {"GetTrMnuAnimatedGif", 1000, u"Animeeritud GIF"},
      {"GetTrMnuFolderPNG", 1000, u"PNG andmete kaust"},
      // the polite plural ends in the bare word koos
      {"GetTrMnuTwainAcquireWith", 1000, u"Hankige pilt koos"},
      {"GetTrMnuTwainAcquireWith", 17, u"Hankige pilt koos"},
      {"GetTrMnuOpenLayerWith", 1000, u"Avage kiht koos"},
      // and the item above it, in the same form
      {"GetTrMnuOpenLayer", 1000, u"Avage kiht"},
      {"GetTrMnuBringToFront", 1000, u"Tooge ette"},
      {"GetTrMnuPathResetAll", 1000, u"L\u00e4htestage k\u00f5ik punktid"},
      {"GetTrMnuAnimateSel", 1000, u"Animeerige valik"},
      // tool names alone
      {"GetTrMnuKestrun", 1000, u"Kestrun"},
      {"GetTrMnuOrmidel", 1000, u"Ormidel"},
      {"GetTrMnuVessaro", 1000, u"Vessaro"},
      {"GetTrMnuMaximizeWindow", 1000, u"Avades maksimeeritakse aken"},
      {"GetTrMnuWallpaper", 1000, u"T\u00f6\u00f6laua taustaks"},
      {"GetTrMnuWallpaperFit", 1000, u"Sobita kuvarile"},
  };
  expect_texts(cases);
}

TEST(MenuToolsLayer, SharedTextsComeBackEqualFromEveryKey) {
  const SharedText groups[] = {
      {u"Liikumine", {"GetTrMnuNavigate", "GetTrMnuMotionBlur"}},
      {u"Pluginad", {"GetTrMnuToolsPlugin", "GetTrMnuImagePlugin"}},
      {u"Salvestuskaust", {"GetTrMnuExpSavingDir", "GetTrMnuSaveIn"}},
      {u"Kustuta", {"GetTrMnuDelete", "GetTrBtnDel"}},
      {u"Suurenda", {"GetTrMnuZoomIn", "GetTrLblIncrease"}},
      {u"V\u00e4henda", {"GetTrMnuZoomOut", "GetTrLblDecrease"}},
      {u"Originaalsuurus", {"GetTrMnuOriginalSize", "GetTrPrnOriginalSize"}},
      {u"Abi", {"GetTrMnuHelp", "GetTrLblHelp"}},
      {u"Kohandatud filter", {"GetTrMnuCustomFilter", "GetTrLblFilter1"}},
      {u"Sulge", {"GetTrMnuPathClose", "GetTrMnuClose"}},
      {u"Tee uuesti", {"GetTrMnuPathRedim", "GetTrMnuRedo"}},
      {u"\u00dcles", {"GetTrMnuUp", "GetTrLblUp"}},
  };
  expect_shared(groups);
}

// Keys that begin other keys, with the text each of them yields itself.
TEST(MenuToolsLayer, AKeyThatBeginsOtherKeysYieldsOnlyItsOwnText) {
  const TextCase shorter[] = {
      {"GetTrMnuLayer", 1000, u"Kiht"},
      {"GetTrMnuPath", 1000, u"Vektoriaalne tee"},
      {"GetTrMnuPathClose", 1000, u"Sulge"},
      {"GetTrMnuCurve", 1000, u"K\u00f5ver"},
      {"GetTrMnuExplore", 1000, u"L\u00e4bivaatus"},
      {"GetTrMnuMergeAll", 1000, u"Sulanda k\u00f5ik kihid"},
      {"GetTrMnuTools", 1000, u"T\u00f6\u00f6riistad"},
      {"GetTrMnuWallpaper", 1000, u"T\u00f6\u00f6laua taustaks"},
      {"GetTrMnuCopy", 1000, u"Kopeeri"},
      {"GetTrMnuCrop", 1000, u"K\u00e4rbi"},
      {"GetTrMnuOpen", 1000, u"Avamine"},
      {"GetTrMnuPaste", 1000, u"Aseta"},
      {"GetTrMnuSave", 1000, u"Salvestamine"},
      {"GetTrMnuExport", 1000, u"Eksport"},
      {"GetTrMnuTransform", 1000, u"P\u00f6\u00f6ramine"},
  };
  // the longer keys whose texts are fixed
  const TextCase longer[] = {
      {"GetTrMnuPathClosed", 1000, u"Tee suletud"},  {"GetTrMnuCurves", 1000, u"K\u00f5verad"},
      {"GetTrMnuExplorer", 1000, u"Pildihaldur"},    {"GetTrMnuToolsPlugin", 1000, u"Pluginad"},
      {"GetTrMnuWallpaperCenter", 1000, u"Keskele"}, {"GetTrMnuWallpaperTile", 1000, u"Parketina"},
      {"GetTrMnuSaveIn", 1000, u"Salvestuskaust"},
  };
  expect_texts(longer);
  expect_texts(shorter);
  for (const TextCase& s : shorter) {
    const std::string prefix = s.key;
    int found = 0;
    for (const auto& e : catalogue::compiled()) {
      const std::string key(e.key);
      if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0)
        continue;
      ++found;
      const std::u16string text = text_of(key.c_str());
      EXPECT_NE(pack().entry(key.c_str()), nullptr) << report::line_of(key);
      EXPECT_TEXT_NE(text, s.expected)
          << report::line_of(key) << " yields the text of " << report::line_of(prefix);
    }
    EXPECT_GT(found, 0) << prefix << " begins no other key";
  }
}

TEST(MenuToolsLayer, MenuItemsAreNotTheShortcutKeyNames) {
  // GetMnu and GetTrMnu are two families; the arrow-key names must not leak into the order
  // sub-menu or the other way round.
  expect_text("GetTrMnuUp", 1000, u"\u00dcles");
  expect_text("GetMnuUp", 1000, u"Nool \u00fcles");
  expect_text("GetMnuDown", 1000, u"Nool alla");
  EXPECT_NE(pack().entry("GetTrMnuDown"), nullptr);
  EXPECT_TEXT_NE(text_of("GetTrMnuDown"), text_of("GetMnuDown"));
}

} // namespace
