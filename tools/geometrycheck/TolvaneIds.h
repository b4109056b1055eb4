// Resource numbers of the geometry check's language library and the ids of its results page.
#pragma once

// Strings.
enum TlvStringId : int {
  kTlvStrHelpFile = 2,
  kTlvStrMenuAnchor = 3,
  kTlvStrMenu = 4,
  kTlvStrMenuItem = 5,
  kTlvStrMenuHint = 116,
  kTlvStrPageTitle = 357,
  kTlvStrBusy = 378,
  kTlvStrNoPart = 399,
  kTlvStrDefaultHelp = 417,
  kTlvStrEmptyPart = 480,
};

// Bitmaps: the page's own, and the two pictures of the number boxes.
enum TlvBitmapId : int {
  kTlvBmpPage = 335,
  kTlvBmpFirstPicture = 345,
  kTlvBmpSecondPicture = 346,
};

// Help topics of the results page.
inline constexpr int kTlvHelpSettings = 1032;
inline constexpr int kTlvHelpResults = 1031;

// The tool's id in the coordination object (running mark, playback skip, modification block).
inline constexpr long kTlvToolId = 3;

// Options the document creates the page with.
inline constexpr int kTlvPageOptions = 4108;
