/*
 * Turns the suite's command callbacks into work of three kinds: opening a task pane, running an
 * exported function of a tool library, or starting a separate program. Pane commands differ only
 * in the bitmap, tip, control id, tool index and mode they hand to OpenPane. Library commands go
 * through RunToolCommand, which has to load the library before it can look up the entry by name.
 * Their enable states go through AskToolOrRule, which prefers an answer from the loaded library
 * and falls back on the loader's rule.
 */
#include "loader/qmoslCommands.h"

#include "framework/CHelpDispatcher.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "loader/qmCvHalvoryAbout.h"
#include "loader/qmoslApp.h"
#include "loader/qmoslEnableRules.h"
#include "loader/qmoslToolModules.h"
#include "platform/win/Module.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Process.h"
#include "ui/ResourceStrings.h"

namespace {

// Loader strings of the command entries.
constexpr int kStrSorvikTip = 162;
constexpr int kStrNuvantaTip = 163;
constexpr int kStrSelvoraTip = 170;
constexpr int kStrDabrinoTip = 171;
constexpr int kStrParolexTip = 191;
constexpr UINT kHelpTopic = 1043;
constexpr int kHelpContextCommand = 15;

// Id 0 stands for no text, as the Ravinta panes use it: an empty string comes back without a
// resource lookup.
CString LoaderString(int id) {
  if (id == 0) return CString();
  CResHandleScope scope;
  return LoadResString(id);
}

void* OpenPane(const char* bitmapFile, int toolTipId, const char* progId, int toolIndex, event mode,
               bool viaDocumentCompare) {
  // The answer is null on both paths, so a caller cannot learn from it whether a pane was opened.
  // The bitmap name brings its own leading slash, because it is appended to the data folder
  // unchanged.
  qmoslApp* app = GetOslApp();
  if (!app) return nullptr;
  CString bitmap = GetDataFolder() + bitmapFile;
  app->CreateTaskPaneView(bitmap, LoaderString(toolTipId), CString(progId), toolIndex, mode, viaDocumentCompare);
  return nullptr;
}

// Loads the tool library (by itself, or through the host as an add-in) and runs its command.
void* RunToolCommand(int index, const char* entry, bool throughHost) {
  // Neither load answer is looked at. LoadToolModule gives 2 for a library already listed and -1
  // for a missing file, and the handle lookup below settles both cases alike.
  if (throughHost)
    LoadToolAddIn(unsigned(index));
  else
    LoadToolModule(unsigned(index));
  HMODULE module = GetToolModuleHandle(index);
  if (!module) return nullptr;
  // A missing export ends the command silently. The cast is unchecked, so the entry must take no
  // arguments.
  if (auto command = reinterpret_cast<void (*)()>(GetProcAddress(module, entry))) command();
  return nullptr;
}

// A loaded tool library answers for its own command; otherwise the loader's rule decides.
int AskToolOrRule(int index, const char* entry, qmoslRule rule) {
  // An index of -1 goes straight to the rule, and the entry name may then be null because it is
  // not read. The handle lookup loads nothing, so until a library is loaded the rule decides.
  if (index >= 0) {
    if (HMODULE module = GetToolModuleHandle(index))
      if (auto ask = reinterpret_cast<int (*)()>(GetProcAddress(module, entry))) return ask();
  }
  // The facts keep only the application pointer, so each update reads the host afresh. With a null
  // application the type is -1 and the document counts as locked: the rules answer 0, except
  // Compare, which answers 1 when no document is active.
  qmoslHostFacts facts(GetOslApp());
  return EvaluateEnableRule(rule, facts);
}

}  // namespace

// ---- panes -----------------------------------------------------------------------------------

void* OnParolex(int toolIndex) {
  // The wait cursor lasts until its destructor runs, which is after OpenPane has come back.
  CWaitCursor wait;
  return OpenPane("/Parolex_tab.bmp", kStrParolexTip, "PAROLEX.ParolexCtrl.28", toolIndex, kModeNone, true);
}
// The four Ravinta commands share one control and one tool index; the mode alone tells them apart.
void* OnRavintaFind() { return OpenPane("/Ravinta_tab.bmp", 0, "RAVINTA.RavintaCtrl.28", kToolRavinta, kModeFind, false); }
void* OnRavintaReplace() {
  return OpenPane("/Ravinta_tab.bmp", 0, "RAVINTA.RavintaCtrl.28", kToolRavinta, kModeReplace, false);
}
void* OnRavintaSuppress() {
  return OpenPane("/Ravinta_tab.bmp", 0, "RAVINTA.RavintaCtrl.28", kToolRavinta, kModeSuppress, false);
}
void* OnRavintaSimplify() {
  return OpenPane("/Ravinta_tab.bmp", 0, "RAVINTA.RavintaCtrl.28", kToolRavinta, kModeSimplify, false);
}
void* OnDabrino() {
  return OpenPane("/Dabrino_tab.bmp", kStrDabrinoTip, "DABRINO.DabrinoCtrl.28", kToolDabrino, kModeNone, false);
}
void* OnSelvora() {
  return OpenPane("/Selvora_tab.bmp", kStrSelvoraTip, "SELVORA.SelvoraCtrl.28", kToolSelvora, kModeNone, false);
}
// Nothing of the suite calls these two; like the automation methods they open the document
// compare control, on its feature or geometry tab (the two controls have no start of their own
// for that road).
void* OnSorvik() {
  return OpenPane("/Sorvik_tab.bmp", kStrSorvikTip, "PAROLEX.ParolexCtrl.28", kToolSorvik, kModeNone, true);
}
void* OnNuvanta() {
  return OpenPane("/Nuvanta_tab.bmp", kStrNuvantaTip, "PAROLEX.ParolexCtrl.28", kToolNuvanta, kModeNone, true);
}

// ---- tool libraries --------------------------------------------------------------------------

void* OnTolvane() { return RunToolCommand(kToolTolvane, "g_OnTolvane", false); }
void* OnWeltham() { return RunToolCommand(kToolWeltham, "g_OnWeltham", false); }
void* OnLumetraEntry() { return RunToolCommand(kToolLumetra, "g_OnLumetra", false); }
void* OnMirelleEntry() { return RunToolCommand(kToolMirelle, "OnMirelle", false); }
// The one command here that passes true, so the host loads the library as an add-in and
// InitUserDLL3 is not called from the loader.
void* OnFolquinEntry() { return RunToolCommand(kToolFolquin, "OnFolquin", true); }

int OnPellumo() {
  qmoslApp* app = GetOslApp();
  if (!app) return 0;
  // The program and the language travel as separate arguments: no command line is parsed and
  // no shell sees them, so blanks or quotes in either change nothing.
  std::vector<std::string> argv = {(app->m_strLoaderFolder + "Pellumo.exe").str(), app->GetCurrentLanguage().str()};
  return halvory::platform::StartProcess(argv) != 0 ? 1 : 0;
}

// ---- enable states ---------------------------------------------------------------------------

int OnUpdateButtonState_Parolex() { return AskToolOrRule(-1, nullptr, qmoslRule::Compare); }
int OnUpdateButtonState_Sorvik() { return AskToolOrRule(-1, nullptr, qmoslRule::Compare); }
int OnUpdateButtonState_Nuvanta() { return AskToolOrRule(-1, nullptr, qmoslRule::Compare); }
int OnUpdateTabrinoEntry() { return AskToolOrRule(-1, nullptr, qmoslRule::Compare); }
int OnUpdateButtonState_Tolvane() { return AskToolOrRule(kToolTolvane, "UpdateButtonState", qmoslRule::Tolvane); }
int OnUpdateButtonState_Weltham() { return AskToolOrRule(kToolWeltham, "UpdateButtonState", qmoslRule::Weltham); }
int OnUpdateLumetraEntry() { return AskToolOrRule(kToolLumetra, "UpdateButtonState", qmoslRule::Lumetra); }
// Mirelle and Folquin export their state under names of their own. A misspelt name would not show
// as an error: the loader's rule would quietly answer instead.
int OnUpdateMirelleEntry() { return AskToolOrRule(kToolMirelle, "OnUpdateMirelle", qmoslRule::Mirelle); }
int OnUpdateFolquinEntry() { return AskToolOrRule(kToolFolquin, "OnUpdateFolquin", qmoslRule::Folquin); }
int OnUpdateButtonState_Ravinta() { return AskToolOrRule(-1, nullptr, qmoslRule::Ravinta); }
int OnUpdateButtonState_RavintaSimplify() { return AskToolOrRule(-1, nullptr, qmoslRule::RavintaSimplify); }
int OnUpdateButtonState_Dabrino() { return AskToolOrRule(-1, nullptr, qmoslRule::Dabrino); }
int OnUpdateButtonState_Selvora() { return AskToolOrRule(-1, nullptr, qmoslRule::Selvora); }

int DefaultUpdateFunc() { return 1; }
int GreyUpdateFunc() { return 0; }
void dummyFunc() {}

// ---- help and about --------------------------------------------------------------------------

void QMHelp() {
  CString helpFile;
  {
    // The inner block ends the scope before the help is shown, so it covers the path lookup alone.
    CResHandleScope scope;
    helpFile = GetLanguageFilePath(kStrHelpFile);
  }
  CHelpDispatcher::GetInstance()->ShowHelp(kHelpTopic, helpFile, kHelpContextCommand);
}

void TarvelonHelpAbout() {
  if (!GetOslApp()) return;
  // Declared before the dialog, the scope outlives it: construction, the modal run and destruction
  // all happen inside it.
  CResHandleScope scope;
  qmCvHalvoryAbout about;
  about.DoModal();
}
