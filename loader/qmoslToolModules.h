// The loader's table of tool modules: one fixed list of the suite's other deliverables, named
// everywhere in the loader by their index (the tool index), and the two records of what is
// loaded: the loaded list of the command road (tool libraries started with their
// InitUserDLL3, or loaded by the host as add-ins) and the tool-module map of the automation
// road (qmoslApp::m_pToolModules). Nothing is loaded before it is asked for, except for the
// controls' self-registration at start-up.
#pragma once

#include <map>

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

// Tool indices.
enum qmoslToolIndex : int {
  kToolNuvanta = 0,
  kToolSorvik = 1,
  kToolRavinta = 2,
  kToolTolvane = 3,
  kToolSelvora = 4,
  kToolDabrino = 5,
  kToolParolex = 6,
  kToolWeltham = 7,
  kToolLumetra = 8,
  kToolMirelle = 9,
  kToolTabrino = 10,
  kToolFolquin = 11,
  kToolModuleCount = 12,
};

// The tool-module map of the automation road: index -> module (null when it did not load).
using qmoslToolModuleMap = std::map<int, HMODULE>;

// The base name of an index ("Tolvane"), empty outside 0..11.
const char* GetToolModuleBaseName(int index);
// Whether the index names a tool library (3, 7, 8, 9, 11) rather than a control.
bool IsToolLibrary(int index);

CString GetToolModulePath(int index);
HMODULE GetToolModuleHandle(int index);
bool IsToolModuleLoaded(unsigned index);
int LoadToolModule(unsigned index);
int LoadToolAddIn(unsigned index);
int UnloadToolModule(unsigned index);
int UnloadToolAddIn(int index);
int HasToolAutomationObject(int index);
void MapToolModule(int index);
HMODULE GetMappedToolModule(int index);
FARPROC GetToolObjectEntry(int index);
bool RegisterControls();

// The loaded list (one entry "%d," per loaded tool library; an index may stand in it twice).
const CString& GetLoadedToolList();
void ResetLoadedToolList();

namespace halvory::loader {

// The list rules, apart from the process-wide list: whether `index` is one of the
// comma-separated entries (exactly: 1 does not match 11), and the list without the first
// entry of `index`.
bool ListHasEntry(const CString& list, unsigned index);
CString ListWithoutFirstEntry(const CString& list, unsigned index);

// Whether the library file of a module path (with its ".dll"/".ocx" name) lies on disk.
bool ModuleFileExists(const CString& modulePath);
// The module loaded from exactly that library file; null when that file is not loaded (a
// module of the same name loaded from another folder does not count).
HMODULE LoadedModuleFile(const CString& modulePath);

}  // namespace halvory::loader
