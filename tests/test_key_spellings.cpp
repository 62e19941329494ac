// The host resolves each key exactly as it spells it, odd spellings and all: a
// "corrected" key, other capitals, the beginning of a key or a number past a
// series must be no key, or a fix in the tables would silently lose the real
// entry. One table, held against the host's key list and the built pack.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <source_location>
#include <string>

#include "lib/catalogue/host_keys.h"
#include "tests/support/pack.h"
#include "tests/support/report.h"

namespace {

struct Spelling {
  const char* key;                             // as the host spells it
  std::initializer_list<const char*> not_keys; // near spellings the host never asks for
};

// Where `key` stands in the host's list, by line; 0 when it is not there.
int host_line(const std::string& key) {
  static const std::map<std::string, int> lines = [] {
    std::map<std::string, int> all;
    for (const catalogue::HostKey& h : catalogue::read_host_keys(ZEVIK_SOURCE_DIR).keys)
      all.emplace(h.key, h.line);
    return all;
  }();
  const auto found = lines.find(key);
  return found == lines.end() ? 0 : found->second;
}

TEST(KeySpellings, OnlyTheHostsSpellingOfAKeyResolves) {
  const Spelling spellings[] = {
      // labels of fields, image formats and channels
      {"GetTrlLblCompressLow", {"GetTrLblCompressLow", "GetTrILblCompressLow"}},
      {"GetTrlLblCompressHigh", {"GetTrLblCompressHigh"}},
      {"GetTrLblAspectRation", {"GetTrLblAspectRatio"}},
      {"GetTrLblStrkeOptions", {"GetTrLblStrokeOptions"}},
      {"GetTrLblChannelAlls", {"GetTrLblChannelAll"}},
      {"GetTrLblMonochrom", {"GetTrLblMonochrome"}},
      {"GetTrLbl4bits", {"GetTrLbl4Bits"}},
      {"GetTrLbl8bits", {"GetTrLbl8Bits"}},
      {"GetTrLbl24bits", {"GetTrLbl24Bits"}},
      {"GetTrLbl8bfDir", {"GetTrLbl8BFDir", "GetTrLbl8BfDir"}},
      {"GetTrLbl8bf", {"GetTrLbl8BF"}},
      {"GetTrLblRGB_BGR", {"GetTrLblRGBBGR", "GetTrLblRgb_Bgr"}},
      // labels of preferences, batch, tool options and layers
      {"GetTrLblbatchSuccess", {"GetTrLblBatchSuccess"}},
      {"GetTrLblBatchInterrupted", {"GetTrLblbatchInterrupted"}},
      {"GetTrCharSpacingX", {"GetTrLblCharSpacingX"}},
      {"GetTrCharSpacingY", {"GetTrLblCharSpacingY"}},
      {"GetTrButtonsSize", {"GetTrLblButtonsSize"}},
      {"GetTrLblMergeSubstract", {"GetTrLblMergeSubtract"}},
      {"GetTrLblHistogramm", {"GetTrLblHistogram"}},
      {"GetTrLblFilterBSpline", {"GetTrLblFilterBspline"}},
      {"GetTrLbl3D", {"GetTrLbl3d"}},
      // the first three later blend modes carry no Merge
      {"GetTrLblDivide", {"GetTrLblMergeDivide"}},
      {"GetTrLblLighten", {"GetTrLblMergeLighten"}},
      {"GetTrLblDarken", {"GetTrLblMergeDarken"}},
      // the thumbnail choices are numbered from 0, up to 3
      {"GetTrLblLayerThumb3", {"GetTrLblLayerThumb4"}},
      // the file, edit, selection and image menus
      {"GetTrMnuPastSpecial", {"GetTrMnuPasteSpecial", "GetTrMnuPastspecial", "GetTrMnuPast"}},
      {"GetTrMnuSelPastBounds", {"GetTrMnuSelPasteBounds"}},
      {"GetTrMnuModeRVB", {"GetTrMnuModeRGB", "GetTrMnuModeRvb"}},
      {"GetTrMnuModeRGBA", {"GetTrMnuModeRgba"}},
      {"GetTrMnuAutoCtr", {"GetTrMnuAutoContrast"}},
      {"GetTrMnuRotate90cw", {"GetTrMnuRotate90CW", "GetTrMnuRotate90"}},
      {"GetTrMnuRotate90ccw", {}},
      {"GetTrMnuBC", {"GetTrMnuBc"}},
      {"GetTrMnuRGB", {"GetTrMnuRgb"}},
      {"GetTrMnuSelection", {"GetTrMnuselection", "GetTrMnuSel"}},
      {"GetTrMnuTwainAcquire", {"GetTrMnuTwainAcq"}},
      {"GetTrMnuSelTriangle1", {"GetTrMnuSelTriangle"}},
      {"GetTrMnuSelRatio", {"GetTrMnuSelRatio0", "GetTrMnuSelRatio6"}},
      // the filter menu
      {"GetTrMnyCrystallize",
       {"GetTrMnuCrystallize", "GetTrMnyCrystalLize", "GetTrMNyCrystallize", "GetTrMny"}},
      {"GetTrMnuPhotocopoy", {"GetTrMnuPhotocopy"}},
      {"GetTrMnuTapezoid", {"GetTrMnuTrapezoid"}},
      {"GetTrMnuEdgePreservBlur", {"GetTrMnuEdgePreserveBlur"}},
      // Cl only where the host put it
      {"GetTrMnuClRed", {"GetTrMnuRed", "GetTrMnuCl"}},
      {"GetTrMnuClPurple", {"GetTrMnuPurple"}},
      {"GetTrMnuBlue", {"GetTrMnuClBlue"}},
      {"GetTrMnuGreen", {"GetTrMnuClGreen"}},
      {"GetTrMnuYellow", {"GetTrMnuClYellow"}},
      {"GetTrMnuTxt1Pixel2", {"GetTrMnuTxt1Pixel"}},
      {"GetTrMnuScanlines", {"GetTrMnuScanLines", "GetTrMnuScanlines0", "GetTrMnuScanlines3"}},
      {"GetTrMnuWatercolor", {"GetTrMnuWaterColor", "GetTrMnuWatercolor0", "GetTrMnuWatercolor3"}},
      {"GetTrMnuPastels", {"GetTrMnuPastel", "GetTrMnuPastels0", "GetTrMnuPastels3"}},
      {"GetTrMnuTxtSandstone", {"GetTrMnuTxtSandStone"}},
      {"GetTrMnuGrayscale", {"GetTrMnuGrayScale"}},
      {"GetTrMnuFrame3D", {"GetTrMnuFrame3d"}},
      {"GetTrMnuButton3D", {"GetTrMnuButton3d"}},
      {"GetTrMnuTxtZigzag", {"GetTrMnuTxtZigZag"}},
      {"GetTrMnuTxtChessboard", {"GetTrMnuTxtChessBoard"}},
      {"GetTrMnuTxtFissured", {"GetTrMnuTxt"}},
      {"GetTrMnuFog", {"GetTrMnuFogGray"}},
      // the tools, layer and help menus
      {"GetTrMnuInformations", {"GetTrMnuInformation", "GetTrMnuInformationS"}},
      {"GetTrMnuPathSymetric", {"GetTrMnuPathSymmetric", "GetTrMnuPathsymetric"}},
      {"GetTrMnuPathRedim", {"GetTrMnuPathRedo"}},
      {"GetTrMnuRedimLayer", {"GetTrMnuResizeLayer"}},
      {"GetTrMnuAnimatedGif", {"GetTrMnuAnimatedGIF"}},
      {"GetTrMnuFolderPNG", {"GetTrMnuFolderPng"}},
      {"GetTrMnuTileHorz", {"GetTrMnuTileHorizontal"}},
      {"GetTrMnuTileVert", {"GetTrMnuTileVertical"}},
      {"GetTrMnuInsertBkg", {"GetTrMnuInsertBackground"}},
      {"GetTrMnuExpTxtDir", {"GetTrMnuExpTextureDir"}},
      {"GetTrMnuAboutTarnavo", {"GetTrMnuAboutTARNAVO"}},
      // the shortcut-key family (GetMnu) is another family
      {"GetMnuCtrl", {"GetTrMnuCtrl"}},
      {"GetTrMnuLayer", {"GetMnuLayer"}},
      {"GetTrMnuPath", {"GetMnuPath"}},
      {"GetMnuShift", {"GetTrMnuShift"}},
      // messages and formats: numbers and spellings no row shows
      {"GetTrDldGlb4", {"GetTrDldGlb3", "GetTrDldGlb5"}},
      {"GetTrDlgGlb5", {"GetTrDlgGlb1", "GetTrDlgGlb4", "GetTrDlgGlb8"}},
      {"GetTrFmtSkewTopBootom", {"GetTrFmtSkewTopBottom"}},
      {"GetTrFmtMediane", {"GetTrFmtMedian"}},
      {"GetTrPlgAlls", {"GetTrPlgAll"}},
      {"GetDlgYes", {"GetTrDlgYes"}},
      {"GetDlgOk", {"GetTrDlgOk"}},
      {"GetOeMsgErrorSaving", {"GetTrOeMsgErrorSaving"}},
      {"GetTrWallpaperFileName", {"GetTrFmtWallpaperFileName"}},
      {"GetTrStaFmtExploring", {"GetTrStaExploringFmt"}},
  };
  const std::source_location call = std::source_location::current();
  for (const Spelling& s : spellings) {
    const std::string key = s.key;
    const int row = report::row_line(call, {"{\"" + key + "\""});
    if (host_line(key) == 0)
      ADD_FAILURE_AT(call.file_name(), row)
          << report::line_of(key) << ": not in " << catalogue::kHostKeyFile;
    if (pack().entry(s.key) == nullptr)
      ADD_FAILURE_AT(call.file_name(), row)
          << report::line_of(key) << ": the pack does not resolve it";
    for (const char* other : s.not_keys) {
      const int listed = host_line(other);
      if (listed != 0)
        ADD_FAILURE_AT(call.file_name(), row)
            << catalogue::kHostKeyFile << ":" << listed << ": " << other << " is listed beside "
            << report::line_of(key);
      if (pack().entry(other) != nullptr)
        ADD_FAILURE_AT(call.file_name(), row)
            << report::line_of(other) << ": resolves, yielding " << report::quoted(text_of(other))
            << ", beside " << report::line_of(key) << ", yielding "
            << report::quoted(text_of(s.key));
    }
  }
}

} // namespace
