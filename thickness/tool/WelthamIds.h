// Resource numbers of the wall-thickness tool's language library and its id in the
// coordination object.
#pragma once

enum WltStringId : int {
  kWltStrHelpFile = 2,
  kWltStrMenuAnchor = 3,
  kWltStrMenu = 4,
  kWltStrMenuItem = 5,
  kWltStrMenuHint = 116,
  kWltStrBusy = 378,
  kWltStrDefaultHelp = 417,
  kWltStrNoSolidBody = 480,
  kWltStrColorBarLabel = 548,
  kWltStrProgressTitle = 559,
  kWltStrNoTessellation = 566,
  kWltStrResolutionLow = 567,
  kWltStrResolutionMedium = 568,
  kWltStrResolutionHigh = 569,
  kWltStrProgressPercent = 570,
  kWltStrAnalysisTypeLabel = 572,
  kWltStrLimitLabel = 573,
  kWltStrCornersLabel = 574,
  kWltStrLegendTitle = 575,
  kWltStrFullRangeLabel = 576,
  kWltStrThinExtremeLabel = 577,
  kWltStrThickExtremeLabel = 578,
  kWltStrBodyLabel = 579,
  kWltStrFacesLabel = 580,
  kWltStrResolutionLabel = 581,
  kWltStrThinAnalysis = 582,
  kWltStrThickAnalysis = 583,
  kWltStrYes = 584,
  kWltStrNo = 585,
  kWltStrTargetLabel = 586,
  kWltStrAllFaces = 587,
  kWltStrFacesUnit = 588,
  kWltStrViewerFileInUse = 618,
};

// The tool's id in the coordination object (running mark, playback skip, modification block).
inline constexpr long kWltToolId = 7;
