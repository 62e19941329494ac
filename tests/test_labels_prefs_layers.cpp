// Preferences, batch, tool-option, layer, blend-mode and later labels: the odd
// keys the host spells its own way, exact texts at the host's cuts, and the
// word patterns that whole groups of options have to keep.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "lib/catalogue/entry.h"
#include "tests/support/pack.h"
#include "tests/support/report.h"

namespace {

TEST(LabelsPrefsLayers, YieldTheirTextsCutWhereTheHostCutsThem) {
  const TextCase cases[] = {
      // the host's name, then an ASCII apostrophe before the genitive ending
      {"GetTrLblNeedRestart", 1000, u"Tarnavo'i taask\u00e4ivitamine"},
      {"GetTrLblNeedRestart", 8, u"Tarnavo'"},
      // the two batch results: a full stop, and a spaced exclamation mark
      {"GetTrLblBatchInterrupted", 1000, u"Sarit\u00f6\u00f6tlus katkestatud."},
      {"GetTrLblbatchSuccess", 1000, u"Sarit\u00f6\u00f6tlus edukalt l\u00f5petatud !"},
      {"GetTrLblbatchSuccess", 30, u"Sarit\u00f6\u00f6tlus edukalt l\u00f5petatud "},
      // colour picker fields: one letter each, no colon; the web field is a label
      {"GetTrLblRed", 1000, u"R"},
      {"GetTrLblGreen", 1000, u"G"},
      {"GetTrLblBlue", 1000, u"B"},
      {"GetTrLblBlue", 0, u""},
      {"GetTrLblWeb", 1000, u"HTML :"},
      // the filter pattern keeps its wildcards and semicolon, 23 code units
      {"GetTrLblFilter2", 1000, u"Filter (nt *.jpg;*.bmp)"},
      {"GetTrLblFilter2", 23, u"Filter (nt *.jpg;*.bmp)"},
      {"GetTrLblFilter2", 22, u"Filter (nt *.jpg;*.bmp"},
      {"GetTrLblMonoDithering", 40, u"Must ja valge (2 v\u00e4rvi, virvtoonimisega)"},
      {"GetTrLblMonoDithering", 39, u"Must ja valge (2 v\u00e4rvi, virvtoonimisega"},
      {"GetTrLblMonoDuotone", 1000, u"Must ja valge (2 v\u00e4rvi, dupleks)"},
      {"GetTrLblNoSaved", 1000, u"<Salvestamata>"},
      // the plural of "Pilt"
      {"GetTrLblPicture", 1000, u"Pilt"},
      {"GetTrLblPictures", 1000, u"Pildid"},
      {"GetTrLblRequiredMemory", 1000, u"Vajaminev m\u00e4lu (MiB)"},
      // layers: a field label for the new name; the background without a colon
      {"GetTrLblName", 1000, u"Uus nimi :"},
      {"GetTrLblLayerBkg", 1000, u"Taust"},
      {"GetTrLblBkg", 1000, u"Taust :"},
      // the only blend mode in lower case
      {"GetTrLblDarken", 1000, u"tumedamaks"},
      {"GetTrLblDarken", 1, u"t"},
      // gamma modes: the word, a space and an ASCII sign
      {"GetTrLblMergeGDarken", 1000, u"Gamma -"},
      {"GetTrLblMergeGDarken", 6, u"Gamma "},
      {"GetTrLblMergeGLighten", 1000, u"Gamma +"},
      {"GetTrLblMergeGHLight", 1000, u"Gamma valgus"},
      {"GetTrLblMergeSubstract", 1000, u"Lahuta"},
      {"GetTrLblStepAuto", 1000, u"<Auto>"},
      {"GetTrLblFilterBSpline", 1000, u"B-Spline"},
      {"GetTrLbl3D", 1000, u"3D"},
      {"GetTrLbl3D", 1, u"3"},
      {"GetTrLbl8bf", 3, u"8BF"},
      {"GetTrLbl8bf", 2, u"8B"},
      {"GetTrLblHistogramm", 1000, u"Histogramm"},
      {"GetTrLblSymmetry", 1000, u"Peegeldamine"},
      {"GetTrLblSymmetry2", 1000, u"S\u00fcmmeetria"},
      {"GetTrLblDeltaX", 1000, u"Nihe X"},
      {"GetTrLblDeltaY", 1000, u"Nihe Y"},
      {"GetTrCharSpacingX", 1000, u"X Vahekaugused"},
      {"GetTrCharSpacingY", 1000, u"Y Vahekaugused"},
      {"GetTrButtonsSize", 1000, u"Nuppude suurus"},
      {"GetTrLblVistaW7", 1000, u"Vista +"},
      {"GetTrLblApplyToAlpha", 1000, u"Rakenda Alpha kanalile"},
      {"GetTrLblZoom", 1000, u"Zoom"},
      {"GetTrLblAutoToneMap", 1000, u"Automaatne toonide kaardistamine (HDR/RAW)"},
      // the longest fixed text of the later labels, 49 code units
      {"GetTrLblRawWB", 49, u"RAW-piltidel automaatse valgetasakaalu kasutamine"},
      {"GetTrLblRawWB", 48, u"RAW-piltidel automaatse valgetasakaalu kasutamin"},
  };
  expect_texts(cases);
}

TEST(LabelsPrefsLayers, SharedTextsComeBackEqualFromEachKey) {
  const SharedText groups[] = {
      {u"Salvestamine", {"GetTrLblSaving", "GetTrStaSaving", "GetTrMnuSave"}},
      {u"Ajalood", {"GetTrLblHistory", "GetTrMnuPurgeHistory"}},
      {u"Valik", {"GetTrLblSelFileName", "GetTrMnuSelection"}},
      {u"Kohandatud filter", {"GetTrLblFilter1", "GetTrMnuCustomFilter"}},
      {u"Pilt", {"GetTrLblPicture", "GetTrMnuImage"}},
      {u"Muster", {"GetTrLblPattern", "GetTrMnuPurgePattern"}},
      {u"Abi", {"GetTrLblHelp", "GetTrMnuHelp"}},
      {u"Liitmine", {"GetTrLblMergeAddition", "GetTrMnuAssemblePaste"}},
  };
  expect_shared(groups);
}

// Options of one kind end in the same verbal noun, so that a dialog reads as
// one list; a rewording has to keep the ending.
TEST(LabelsPrefsLayers, OptionsOfOneKindKeepTheirEnding) {
  auto ends_with = [](const std::u16string& text, std::u16string_view tail) {
    return text.size() > tail.size() && text.ends_with(tail) &&
           text[text.size() - tail.size() - 1] == u' ';
  };
  const struct {
    std::u16string_view tail;
    std::initializer_list<const char*> keys;
  } kinds[] = {
      {u"keelamine",
       {"GetTrLblDisableDisplay", "GetTrLblMenuXP", "GetTrLblDisableBkgTexture",
        "GetTrLblDisableZoom"}},
      {u"kasutamine",
       {"GetTrLblRawWB", "GetTrLblCursorBig", "GetTrLblDialogXP", "GetTrLblLayerOptions"}},
      {u"sundimine", {"GetTrLblForceDPI", "GetTrLblForce16M"}},
  };
  for (const auto& k : kinds)
    for (const char* key : k.keys)
      EXPECT_TRUE(ends_with(text_of(key), k.tail))
          << report::line_of(key) << ": the pack yields " << report::quoted(text_of(key))
          << ", which should end in the word " << report::quoted(k.tail);
}

} // namespace
