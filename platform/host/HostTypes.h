// Values the stand-in host shares with every caller: document types, open options and codes,
// component states, feature parameter kinds. Numbers a caller compares against live here once.
#pragma once

#include "platform/com/ComBase.h"

namespace halvory::host {

// Document types as the host reports them.
enum DocumentType : long {
  kDocNone = 0,
  kDocPart = 1,
  kDocAssembly = 2,
  kDocDrawing = 3,
};

// Options of ICorvane::OpenDoc6 (bits).
enum OpenOptions : long {
  kOpenSilent = 1,
  kOpenReadOnly = 2,
};

// Error bits an open or save request reports through its errors out value.
enum FileError : long {
  kFileErrorNone = 0,
  kFileNotFound = 1,         // no file at the path
  kFileBadFormat = 2,        // malformed, truncated or of a newer version
  kFileTypeMismatch = 4,     // the file holds another document type than asked for
  kFileUnknownExtension = 8, // the extension names no document kind the host opens
  kFileWriteFailed = 16,     // save: the file could not be written; the old file is intact
  kFileReferenceMissing = 32,// assembly: a component's file could not be opened
};

// Warning bits of open and save requests.
enum FileWarning : long {
  kFileWarningNone = 0,
  kFileAlreadyOpen = 1,  // the document was open already; the open one was returned
  kFileOpenedReadOnly = 2,
};

// Component suppression states (IComponent2::GetSuppression).
enum ComponentState : long {
  kComponentSuppressed = 0,
  kComponentLightweight = 1,
  kComponentFullyResolved = 2,
  kComponentFullyLightweight = 3,
  kComponentResolved = 4,
};

// Kinds of a feature parameter (IFeatureData::GetParameterKind).
enum ParameterKind : long {
  kParamNone = 0,
  kParamDouble = 1,
  kParamLong = 2,
  kParamBool = 3,
  kParamText = 4,
};

// Kinds of objects in the selection (ISelectionMgr::GetSelectedObjectType).
enum SelectType : long {
  kSelNothing = 0,
  kSelEdge = 1,
  kSelFace = 2,
  kSelVertex = 3,
  kSelRefPlane = 4,  // a reference plane feature ("RefPlane")
  kSelRefAxis = 5,   // a reference axis feature ("RefAxis")
  kSelRefPoint = 6,  // a reference point feature ("RefPoint")
  kSelSketch = 9,    // a sketch feature ("ProfileFeature")
  kSelCurveFeature = 26,  // a curve feature ("CompositeCurve", "3DSplineCurve", "Helix", "CurveInFile")
  kSelFeature = 22,
  kSelComponent = 20,
  kSelBody = 76,
  kSelDrawingView = 12,
  kSelSheet = 13,
  kSelNote = 15,
};

// Body kinds of the part's body requests.
enum BodyKind : long {
  kBodyAll = -1,
  kBodySolid = 0,
  kBodySheet = 1,
};

// Application event dispatch ids.
enum AppEvent : DISPID {
  kAppEventFileOpen = 1,
  kAppEventFileNew = 2,
  kAppEventDestroy = 3,
  kAppEventActiveDocChange = 4,
};

// Document event dispatch ids (parts, assemblies and drawings alike).
enum DocEvent : DISPID {
  kDocEventRegenerate = 1,
  kDocEventDestroy = 2,
  kDocEventFileSave = 3,
  kDocEventActiveViewChange = 4,
  kDocEventSelectionChange = 5,
  kDocEventRebuilt = 6,
  kDocEventViewNew = 14,
  kDocEventConfigurationChange = 27,
  kDocEventSuppressionChange = 29,
  // Saved under a new file: the save kind (kSaveAsNewFile) and the new path.
  kDocEventFileSaveAs = 31,
};

// The save kind of document event 31.
enum SaveKind : long { kSaveAsNewFile = 2 };

// Model view event dispatch ids.
enum ViewEvent : DISPID {
  kViewEventRepaint = 1,
  kViewEventChange = 2,
  kViewEventDestroy = 3,
  kViewEventDisplayModeChange = 4,
  // The view is being drawn: listeners draw with OpenGL into it (the context is current).
  kViewEventRedraw = 5,
};

// Message-box icons and buttons of ICorvane::SendMsgToUser, and its answers.
enum MessageIcon : long { kMsgInfo = 0, kMsgWarning = 1, kMsgError = 2, kMsgQuestion = 3 };
enum MessageButtons : long { kMsgOk = 0, kMsgOkCancel = 1, kMsgYesNo = 2, kMsgYesNoCancel = 3 };
enum MessageAnswer : long { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

}  // namespace halvory::host
