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
  kWltStrProgressTitle = 559,
  kWltStrNoTessellation = 566,
  kWltStrProgressPercent = 570,
};

// The tool's id in the coordination object (running mark, playback skip, modification block).
inline constexpr long kWltToolId = 7;
