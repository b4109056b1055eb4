// Numbers of the bend sequence tool's strings in its language library (FolquinCvResu).
#pragma once

inline constexpr int kFlqStrEmptyDocument = 102;     // an empty assembly or a part without bodies
inline constexpr int kFlqStrPageTitle = 103;
inline constexpr int kFlqStrSheetFormatFilter = 121;
inline constexpr int kFlqStrNeverSaved = 128;        // Yes/No: save the part first?
inline constexpr int kFlqStrNotPartOrAssembly = 129;
inline constexpr int kFlqStrNoSheetMetalBody = 134;
inline constexpr int kFlqStrStep = 135;              // the word inside step configuration names
inline constexpr int kFlqStrFlatPatternSuppressed = 147;
inline constexpr int kFlqStrSheetFormatTitle = 151;
inline constexpr int kFlqStrDocumentBusy = 154;      // the document's blocking state is set
inline constexpr int kFlqStrDocumentLocked = 160;    // the document is read-only

// Codes of a run and of the automation operations.
inline constexpr long kFlqNoModelDoc = -1;
inline constexpr long kFlqEmptyDocument = 5;
inline constexpr long kFlqNotPartOrAssembly = 6;
inline constexpr long kFlqDrawingExists = 20;
inline constexpr long kFlqToolRunning = 24;          // automation Init: another tool is running
inline constexpr long kFlqNoActiveDocument = 8002;   // automation Init: no active part
inline constexpr long kFlqNoDocumentLeft = 13002;    // automation: the document is gone
inline constexpr long kFlqNotAnArray = -1;           // automation: the bend list holds no array
inline constexpr long kFlqNoDrawing = -1;            // automation: the generation made no drawing
inline constexpr long kFlqFlatPatternSuppressed = 11008;
inline constexpr long kFlqNoSheetMetal = 13004;      // also: never saved
inline constexpr long kFlqBadArgument = 13005;
inline constexpr long kFlqNoSheetFormat = 13006;
inline constexpr long kFlqDocumentBusy = 13008;
inline constexpr long kFlqDocumentLocked = 13011;
