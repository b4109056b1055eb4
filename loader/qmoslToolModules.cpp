/*
 * Locates, loads, initialises and unloads the suite's modules by tool index, building each path
 * from the loader's folder and a fixed base name. A command loads its library, which is noted in a
 * comma-separated list, and then fetches the handle. An automation request goes through
 * GetToolObjectEntry, which first maps the module into the application's map and then looks up the
 * export. The two records are independent: mapping a module adds nothing to the list, and loading
 * a library for a command adds nothing to the map.
 */
#include "loader/qmoslToolModules.h"

#include "loader/qmoslApp.h"
#include "platform/com/ComBase.h"
#include "platform/host/ICorvane.h"
#include "platform/win/Module.h"

namespace {

// The order must follow qmoslToolIndex, because the index is the subscript: 3 gives "Tolvane".
const char* const kBaseNames[kToolModuleCount] = {"Nuvanta", "Sorvik",  "Ravinta", "Tolvane", "Selvora", "Dabrino",
                                                  "Parolex", "Weltham", "Lumetra", "Mirelle", "Tabrino", "Folquin"};

CString& LoadedList() {
  static CString list;
  return list;
}

CString LoaderFolder() {
  qmoslApp* app = GetOslApp();
  return app ? app->m_strLoaderFolder : CString();
}

}  // namespace


using halvory::loader::ModuleFileExists;

const char* GetToolModuleBaseName(int index) {
  return index >= 0 && index < kToolModuleCount ? kBaseNames[index] : "";
}

bool IsToolLibrary(int index) {
  return index == kToolTolvane || index == kToolWeltham || index == kToolLumetra || index == kToolMirelle ||
         index == kToolFolquin;
}

const CString& GetLoadedToolList() { return LoadedList(); }
void ResetLoadedToolList() { LoadedList().Empty(); }

CString GetToolModulePath(int index) {
  if (index < 0 || index >= kToolModuleCount) return CString();
  // Adds neither separator nor extension: the stored folder has to end in a separator, and callers
  // append ".dll" or ".ocx".
  return LoaderFolder() + kBaseNames[index];
}

HMODULE GetToolModuleHandle(int index) {
  if (index < 0 || index >= kToolModuleCount) return nullptr;
  // The library of that name in the loader's folder, when it is loaded: the loader calls into
  // no library of the same name that came from anywhere else.
  return halvory::loader::LoadedModuleFile(GetToolModulePath(index) + ".dll");
}

bool IsToolModuleLoaded(unsigned index) { return halvory::loader::ListHasEntry(LoadedList(), index); }

// Answers -1 for an index out of range or a missing file, 2 when the index is already listed, and
// 0 otherwise. Since 0 does not tell whether LoadLibrary succeeded, callers ask
// GetToolModuleHandle afterwards.
int LoadToolModule(unsigned index) {
  if (index >= unsigned(kToolModuleCount)) return -1;
  CString file = GetToolModulePath(int(index)) + ".dll";
  if (!ModuleFileExists(file)) return -1;
  // Stops a listed library from being initialised again and from gaining a second reference.
  if (IsToolModuleLoaded(index)) return 2;
  HMODULE module = LoadLibrary(file);
  if (module) {
    using InitFn = int (*)(ICorvane*);
    // The export is optional: a library without it is listed all the same.
    if (auto init = reinterpret_cast<InitFn>(GetProcAddress(module, "InitUserDLL3"))) {
      qmoslApp* app = GetOslApp();
      init(app ? app->GetCorvaneApp() : nullptr);
    }
    LoadedList().AppendFormat("%u,", index);
  }
  return 0;
}

int LoadToolAddIn(unsigned index) {
  if (index >= unsigned(kToolModuleCount)) return -1;
  CString file = GetToolModulePath(int(index)) + ".dll";
  int answer = -1;
  qmoslApp* app = GetOslApp();
  if (ModuleFileExists(file) && app)
    answer = app->LoadAddIn(CString(halvory::platform::SharedLibraryName(file.str())));
  // Both answers add an entry without a look at the list, so two runs for index 11 leave "11,11,".
  // The answer stays -1 when the host was not asked.
  if (answer == 0 || answer == 2) LoadedList().AppendFormat("%u,", index);
  return answer;
}

int UnloadToolModule(unsigned index) {
  if (index >= unsigned(kToolModuleCount)) return -1;
  CString file = GetToolModulePath(int(index)) + ".dll";
  if (ModuleFileExists(file) && IsToolModuleLoaded(index)) {
    if (HMODULE module = GetToolModuleHandle(int(index))) FreeLibrary(module);
    // The entry goes whether or not a handle was found, and only the first one if the index is
    // listed twice.
    LoadedList() = halvory::loader::ListWithoutFirstEntry(LoadedList(), index);
  }
  return -1;
}

int UnloadToolAddIn(int index) {
  if (index < 0 || index >= kToolModuleCount) return -1;
  CString file = GetToolModulePath(index) + ".dll";
  qmoslApp* app = GetOslApp();
  if (!ModuleFileExists(file) || !app) return -1;
  return app->UnloadAddIn(CString(halvory::platform::SharedLibraryName(file.str())));
}

// Asks only a module that is already loaded; one that is not, or that lacks the export, counts as
// 0.
int HasToolAutomationObject(int index) {
  if (index < 0 || index >= kToolModuleCount) return 0;
  CString file = GetToolModulePath(index) + (IsToolLibrary(index) ? ".dll" : ".ocx");
  HMODULE module = halvory::loader::LoadedModuleFile(file);
  if (!module) return 0;
  using HasFn = int (*)();
  auto has = reinterpret_cast<HasFn>(GetProcAddress(module, "HasAutomationObject"));
  return has ? has() : 0;
}

// Writes the map entry anew on each valid call, with null after a failed load, so a later call
// tries again.
void MapToolModule(int index) {
  qmoslApp* app = GetOslApp();
  if (!app || !app->m_pToolModules || index < 0 || index >= kToolModuleCount) return;
  bool dll = index == kToolTolvane || index == kToolWeltham || index == kToolLumetra || index == kToolFolquin;
  CString file = GetToolModulePath(index) + (dll ? ".dll" : ".ocx");
  HMODULE module = halvory::loader::LoadedModuleFile(file);
  if (!module) {
    if (index == kToolParolex) {
      // The document compare control links against these three at load time.
      for (int dependency : {kToolSorvik, kToolNuvanta, kToolTabrino})
        LoadLibrary(GetToolModulePath(dependency) + ".ocx");
      // Comes after the three dependencies, so that its links can bind to modules already in the
      // process.
      module = LoadLibrary(file);
    } else if (index != kToolMirelle && index != kToolTabrino) {
      module = LoadLibrary(file);
    }
  }
  (*app->m_pToolModules)[index] = module;
}

HMODULE GetMappedToolModule(int index) {
  MapToolModule(index);
  qmoslApp* app = GetOslApp();
  if (!app || !app->m_pToolModules) return nullptr;
  // find() is used because operator[] would add an entry for an index that MapToolModule had
  // turned away.
  auto it = app->m_pToolModules->find(index);
  return it == app->m_pToolModules->end() ? nullptr : it->second;
}

FARPROC GetToolObjectEntry(int index) {
  HMODULE module = GetMappedToolModule(index);
  if (!module) return nullptr;
  // The digits in the export names are not tool indices: index 1 asks for GetToolObject1, but
  // index 0 for GetToolObject2.
  const char* name = index == kToolSorvik ? "GetToolObject1" : index == kToolNuvanta ? "GetToolObject2" : "GetToolObject";
  return GetProcAddress(module, name);
}

bool RegisterControls() {
  // The order matters: Sorvik, Nuvanta and Tabrino must stand before Parolex, which links against
  // them when it loads.
  static const char* const kControls[] = {"Spectrol.ocx", "Ketrova.ocx", "Textaro.ocx", "Selvora.ocx",
                                          "Dabrino.ocx",  "Sorvik.ocx",  "Nuvanta.ocx", "Tabrino.ocx",
                                          "Parolex.ocx",  "Ravinta.ocx", "Costavo.ocx"};
  CString folder = LoaderFolder();
  bool registered = false;
  HMODULE heldForParolex[3] = {};  // Sorvik, Nuvanta, Tabrino
  for (const char* name : kControls) {
    CString file(name);
    HMODULE module = LoadLibrary(folder + file);
    if (module) {
      if (auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"))) {
        reg();
        // Means that at least one control had the export and was called; the call's own result is
        // not kept.
        registered = true;
      }
    }
    // These three stay loaded until Parolex has had its turn, while the other controls are freed
    // at once. A null handle may be stored too, as the release loop skips it.
    if (file == "Sorvik.ocx") heldForParolex[0] = module;
    else if (file == "Nuvanta.ocx") heldForParolex[1] = module;
    else if (file == "Tabrino.ocx") heldForParolex[2] = module;
    else if (module) FreeLibrary(module);
    if (file == "Parolex.ocx")
      for (HMODULE& held : heldForParolex)
        if (held) {
          FreeLibrary(held);
          held = nullptr;
        }
  }
  return registered;
}
