// File, Edit, Selection, Image and Adjust menus: the captions whose keys or
// texts are easy to get wrong and that the general sweep and the conventions
// check would let through.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tests/support/pack.h"

namespace {

TEST(MenuFileImage, CaptionsComeBackExactlyAndCutWhereTheHostCutsThem) {
  const TextCase cases[] = {
      // a key that begins another key yields its own text, not its neighbour's
      {"GetTrMnuPaste", 1000, u"Aseta"},
      {"GetTrMnuPastels", 1000, u"J\u00e4medad pastellid"},
      {"GetTrMnuClose", 1000, u"Sulge"},
      {"GetTrMnuCloseAll", 1000, u"Sulge k\u00f5ik"},
      {"GetTrMnuText", 1000, u"Tekst"},
      {"GetTrMnuTexture", 1000, u"Tekstuur"},
      {"GetTrMnuRotate", 1000, u"P\u00f6\u00f6ramine"},
      {"GetTrMnuRotateFree", 1000, u"Vabalt"},
      {"GetTrMnuMode", 1000, u"Resiim"},
      {"GetTrMnuModeRVB", 1000, u"RGB-v\u00e4rvid"},
      {"GetTrMnuModeRGBA", 1000, u"RGBA (alfakanaliga RGB)"},
      {"GetTrMnuSelRatio", 1000, u"K\u00fclgede suhe"},
      {"GetTrMnuSelRatio1", 1000, u"1:1"},
      {"GetTrMnuSelShape", 1000, u"Kujund"},
      {"GetTrMnuSelShape2", 1000, u"Kujundvalik"},
      {"GetTrMnuPurge", 1000, u"T\u00fchjenda"},
      {"GetTrMnuPurgeHistory", 1000, u"Ajalood"},
      {"GetTrMnuTwain", 1000, u"Import TWAIN-allikast"},
      {"GetTrMnuTwainAcquireWith", 1000, u"Hankige pilt koos"},
      // the degree sign is one code unit right after the digits
      {"GetTrMnuRotate180", 1000, u"180\u00b0"},
      {"GetTrMnuRotate180", 4, u"180\u00b0"},
      {"GetTrMnuRotate180", 3, u"180"},
      {"GetTrMnuRotate90cw", 1000, u"90\u00b0 p\u00e4rip\u00e4eva"},
      {"GetTrMnuRotate90cw", 3, u"90\u00b0"},
      {"GetTrMnuRotate90ccw", 1000, u"90\u00b0 vastup\u00e4eva"},
      {"GetTrMnuRotate90ccw", 2, u"90"},
      // ratios have no space around their colon, unlike field labels
      {"GetTrMnuSelRatio5", 1000, u"16:9"},
      {"GetTrMnuSelRatio3", 1000, u"3:2"},
      // the numbered variants map to fixed meanings
      {"GetTrMnuSelTriangle1", 1000, u"Alt l\u00e4htuv kolmnurk"},
      {"GetTrMnuSelTriangle2", 1000, u"Vasakult l\u00e4htuv kolmnurk"},
      {"GetTrMnuSelTriangle3", 1000, u"\u00dclalt l\u00e4htuv kolmnurk"},
      {"GetTrMnuSelTriangle4", 1000, u"Paremalt l\u00e4htuv kolmnurk"},
      {"GetTrMnuSelInvert", 1000, u"Inverdi v\u00e4rvid"},
      {"GetTrMnuSelInvert2", 1000, u"Inverdi valik"},
      // the longest caption here, 31 code units
      {"GetTrMnuSelPastBounds", 1000, u"Teksti ja piirdekasti asetamine"},
      {"GetTrMnuSelPastBounds", 31, u"Teksti ja piirdekasti asetamine"},
      {"GetTrMnuSelPastBounds", 30, u"Teksti ja piirdekasti asetamin"},
      {"GetTrMnuPastSpecial", 1000, u"Teisiti asetamine"},
      // spaced solidus with a capital after it
      {"GetTrMnuBC", 1000, u"Heledus / Kontrast"},
      {"GetTrMnuHS", 1000, u"Toon / K\u00fcllastus"},
      {"GetTrMnuBC", 8, u"Heledus "},
      // RGB in the key is colour balance; the channel swap is another key
      {"GetTrMnuRGB", 1000, u"V\u00e4rvitasakaal"},
      {"GetTrMnuSwapChannel", 1000, u"RGB-kanalite vahetamine"},
      {"GetTrMnuAutoCtr", 1000, u"Automaatkontrast"},
      // "mode" is spelt with s here and with z-caron in the path menu
      {"GetTrMnuPathBezier", 1000, u"Bezieri re\u017eiim"},
  };
  expect_texts(cases);
}

TEST(MenuFileImage, SharedTextsComeBackEqualFromEveryKey) {
  const SharedText groups[] = {
      {u"P\u00f6\u00f6ramine", {"GetTrMnuTransform", "GetTrMnuRotate"}},
      {u"Sulge", {"GetTrMnuClose", "GetTrMnuPathClose"}},
      {u"Tee uuesti", {"GetTrMnuRedo", "GetTrMnuPathRedim"}},
      {u"Salvestamine", {"GetTrMnuSave", "GetTrStaSaving", "GetTrLblSaving"}},
      {u"Avamine", {"GetTrMnuOpen", "GetTrStaOpening"}},
      {u"Liitmine", {"GetTrMnuAssemblePaste", "GetTrLblMergeAddition"}},
      {u"Ajalood", {"GetTrMnuPurgeHistory", "GetTrLblHistory"}},
      {u"Muster", {"GetTrMnuPurgePattern", "GetTrLblPattern"}},
      {u"Valik", {"GetTrMnuSelection", "GetTrLblSelFileName"}},
      {u"K\u00e4sitsi", {"GetTrMnuSelParams", "GetTrLblManual"}},
      {u"Kujund", {"GetTrMnuSelShape", "GetTrLblShape"}},
      {u"Varjuheit", {"GetTrMnuOutsideShadow", "GetTrMnuDropShadow"}},
      {u"Pluginad", {"GetTrMnuImagePlugin", "GetTrMnuToolsPlugin"}},
      {u"Pilt", {"GetTrMnuImage", "GetTrLblPicture"}},
      {u"Korrigeerimine", {"GetTrMnuAdjust", "GetTrLblAdjust"}},
      {u"Virvtoonimine", {"GetTrMnuDithering", "GetTrLblDithering"}},
  };
  expect_shared(groups);
}

} // namespace
