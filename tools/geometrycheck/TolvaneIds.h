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
  kTlvStrNotActive = 380,
  kTlvStrDefaultHelp = 417,
  // The summary file: the marker file's name beside the loader, the ending of the file's name,
  // the unused message of a file that cannot be made, and the file's first line.
  kTlvStrSummaryMarker = 421,
  kTlvStrSummaryEnding = 422,
  kTlvStrSummaryFailed = 423,
  kTlvStrSummaryHeader = 424,
  // The progress window: the findings line ("%d"), the processed line ("%1" of "%2"), its
  // caption, the label of each check's step, and the first message.
  kTlvStrProgressFindings = 425,
  kTlvStrProgressProcessed = 426,
  kTlvStrProgressSliverFaces = 427,
  kTlvStrProgressCaption = 428,
  kTlvStrProgressSmallFaces = 429,
  kTlvStrProgressShortEdges = 430,
  kTlvStrProgressKnifeEdges = 432,
  kTlvStrProgressKnifeVertices = 433,
  kTlvStrProgressDiscontinuousEdges = 434,
  kTlvStrProgressDiscontinuousFaces = 435,
  kTlvStrEmptyPart = 480,
  // The result tree: the count of a group whose label holds none, a result item's text ("%s"
  // label, "%s" value) and a group item's text (count, name).
  kTlvStrGroupNoCount = 482,
  kTlvStrResultItem = 532,
  kTlvStrGroupItem = 533,
  kTlvStrProgressStart = 500,
  kTlvStrBackToSettings = 531,
  kTlvStrTemporaryBody = 539,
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
