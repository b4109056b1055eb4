// Resource numbers of the annotation find/replace tool's language library, the annotation kind
// filter and option bits, and the tool's result codes.
#pragma once

// Strings.
enum LmtStringId : int {
  kLmtStrHelpFile = 2,
  kLmtStrPageStatus = 357,
  kLmtStrNoDocument = 1079,
  kLmtStrPageTitle = 1080,
  kLmtStrFindLabel = 1081,
  kLmtStrReplaceLabel = 1082,
  kLmtStrFindNext = 1083,
  kLmtStrFindPrevious = 1084,
  kLmtStrReplace = 1085,
  kLmtStrReplaceAll = 1086,
  kLmtStrTextGroup = 1087,
  kLmtStrOptionsGroup = 1088,
  kLmtStrKindsGroup = 1089,
  kLmtStrWholeWord = 1090,
  kLmtStrMatchCase = 1091,
  kLmtStrNotes = 1092,
  kLmtStrBalloons = 1093,
  kLmtStrDimensions = 1094,
  kLmtStrGtols = 1095,
  kLmtStrSurfaceFinish = 1096,
  kLmtStrWeldSymbols = 1097,
  kLmtStrDatumFeatures = 1098,
  kLmtStrDatumTargets = 1099,
  kLmtStrHidden = 1100,
  kLmtStrAllKinds = 1101,
  kLmtStrHoleCallOuts = 1102,
  kLmtStrDefaultLanguageFile = 1103,
  kLmtStrTableQuestion = 1104,
  kLmtStrEndOfDocument = 1105,
  kLmtStrStartOfDocument = 1106,
  kLmtStrTables = 1107,
  kLmtStrNoKindChosen = 1108,
  kLmtStrYes = 1109,
  kLmtStrNo = 1110,
  kLmtStrYesToAll = 1111,
  kLmtStrNoToAll = 1112,
  kLmtStrCancel = 1113,
};

// Annotation kinds to search (the "Filter" setting).
enum qmLmtFilterType_e : int {
  qmLmtNote = 1,
  qmLmtGtol = 2,
  qmLmtBalloon = 4,
  qmLmtSFSymbol = 8,
  qmLmtWeldSymbol = 16,
  qmLmtDatumFeatureSymbol = 32,
  qmLmtDatumTarget = 64,
  qmLmtDimension = 128,
  qmLmtAllTypes = 256,
  qmLmtHoleCallOut = 512,
};
// Tables have a bit of their own, set by the page, without a name in the automation enum.
inline constexpr int kLmtTableBit = 1024;

// Search options (the "Search Options" setting).
enum qmLmtOptionType_e : int {
  qmLmtIncludeHiddenAnnotation = 1,
  qmLmtMatchCase = 2,
  qmLmtWholeWord = 4,
};

// Result codes of the engine and the automation object.
enum LmtResult : long {
  kLmtOk = 0,
  kLmtEmptyFindText = 12019,
  kLmtPageShown = 12021,
  kLmtNoShownPage = 12022,
  kLmtNoMatch = 12023,
};

// The page: its options and its help topic.
inline constexpr int kLmtPageOptions = 4101;
inline constexpr long kLmtHelpTopic = 1075;
// The whole filter the all-kinds box sets: every kind bit and bit 256.
inline constexpr int kLmtAllFilterBits = 2047;

// The journal's skip markers.
inline constexpr long kLmtSkipId = 10;
