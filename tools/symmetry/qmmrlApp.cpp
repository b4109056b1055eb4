/*
 * Starts and ends the tool's application object and carries its options between sessions. Init
 * runs the base start, loads the language library, copies the stored settings into the options and
 * then takes in the documents already open. OnAppDestroyNotify goes the other way and writes the
 * options back before the base class ends the application. The view name methods pass straight to
 * one lookup table.
 */
#include "tools/symmetry/qmmrlApp.h"

#include "framework/CCvModulePaths.h"
#include "framework/CResHandleScope.h"
#include "framework/CvToolApp.h"
#include "platform/mfc/UserAgent.h"
#include "tools/symmetry/qmmrlCvAsmDoc.h"
#include "tools/symmetry/qmmrlCvPrtDoc.h"
#include "tools/symmetry/qmmrlSettings.h"
#include "ui/ResourceStrings.h"

qmmrlApp* g_pToolApp = nullptr;

namespace {

// A language name is one folder name: no separator of either form and no parent step.
bool IsPlainFolderName(const CString& name) {
  const std::string& s = name.str();
  // Both separators are refused, and so is a double dot at any position: "english" passes, while
  // "a/b", ".." and even "a..b" fail, as does an empty name.
  return !s.empty() && s.find('/') == std::string::npos && s.find('\\') == std::string::npos &&
         s.find("..") == std::string::npos;
}

}  // namespace

// The options exist from construction, so GetSettings has an object to give before Init has run.
qmmrlApp::qmmrlApp() : m_pOptions(new qmmrlOptions) {}

qmmrlApp::~qmmrlApp() {
  // Each global is cleared only while it still points at this object, so another application set
  // there is left alone.
  if (g_pToolApp == this) g_pToolApp = nullptr;
  if (GetToolApp() == this) SetToolApp(nullptr);
  delete m_pOptions;
  m_pOptions = nullptr;
}

CString qmmrlApp::GetResourceLibraryPath() {
  CCvModulePaths paths(this);
  const CString language = GetCurrentLanguage();
  if (!IsPlainFolderName(language)) return CString();
  return paths.GetLoaderFolder() + "lang/" + language + "/MirelleRes" + paths.GetBuildSuffix() + ".dll";
}

bool qmmrlApp::Init(ICorvane* app) {
  if (!CCvApp::Init(app)) return false;

  // A failed load stops Init before the settings key is made, so m_pSettings stays null and
  // OnAppDestroyNotify skips the saving.
  const CString path = GetResourceLibraryPath();
  // A refused language name (no path) still names what was asked for.
  if (!LoadToolResourceLibrary(path, path.IsEmpty() ? CString("lang/") + GetCurrentLanguage() + "/MirelleResu.dll" : path))
    return false;

  m_pSettings = new qmmrlSettings;
  m_pSettings->LoadFromRegistry();
  m_pSettings->GetValue(kMrlDefinedBy, m_pOptions->DefinedBy);
  m_pSettings->GetValue(kMrlUniqueFaceColor, m_pOptions->UniqueFaceColor);
  m_pSettings->GetValue(kMrlSymmetricFaceColor, m_pOptions->SymmetricFaceColor);
  m_pSettings->GetValue(kMrlUnSymmetricFaceColor, m_pOptions->UnSymmetricFaceColor);
  m_pSettings->GetValue(kMrlSymmetricComponentColor, m_pOptions->SymmetricComponentColor);
  m_pSettings->GetValue(kMrlUnSymmetricComponentColor, m_pOptions->UnSymmetricComponentColor);
  // The flag is a 16-bit value; the key keeps it as an int.
  int treatSubAsm = m_pOptions->TreatSubAsmAsComponent;
  m_pSettings->GetValue(kMrlTreatSubAsm, treatSubAsm);
  m_pOptions->TreatSubAsmAsComponent = static_cast<short>(treatSubAsm);

  BuildViewNameMaps();
  AddOpenDocs();
  return true;
}

CCvModelDoc* qmmrlApp::CreateNewDoc(IModelDoc* doc) const { return new qmmrlCvPrtDoc(doc); }

CCvModelDoc* qmmrlApp::CreateNewAssemblyDoc(IModelDoc* doc) const { return new qmmrlCvAsmDoc(doc); }

CCvModelDoc* qmmrlApp::CreateNewDrawingDoc(IModelDoc*) const { return nullptr; }

int qmmrlApp::OnAppDestroyNotify() {
  FreeResourceDll();
  if (m_pSettings) {
    m_pSettings->SetValue(kMrlDefinedBy, int(m_pOptions->DefinedBy));
    m_pSettings->SetValue(kMrlUniqueFaceColor, m_pOptions->UniqueFaceColor);
    m_pSettings->SetValue(kMrlSymmetricFaceColor, m_pOptions->SymmetricFaceColor);
    m_pSettings->SetValue(kMrlUnSymmetricFaceColor, m_pOptions->UnSymmetricFaceColor);
    m_pSettings->SetValue(kMrlSymmetricComponentColor, m_pOptions->SymmetricComponentColor);
    m_pSettings->SetValue(kMrlUnSymmetricComponentColor, m_pOptions->UnSymmetricComponentColor);
    // The flag goes through short to int, so sixteen set bits are stored as -1, not 65535, and
    // Init's cast reads them back.
    m_pSettings->SetValue(kMrlTreatSubAsm, int(static_cast<short>(m_pOptions->TreatSubAsmAsComponent)));
    m_pSettings->SaveToRegistry();
    delete m_pSettings;
    m_pSettings = nullptr;
  }
  // The base call comes last because it deletes this object; no member may be touched after it.
  return CCvApp::OnAppDestroyNotify();
}

void qmmrlApp::GetViewIdByName(CString name, CString& idText) { m_viewNames.GetIdByName(name, idText); }

void qmmrlApp::GetViewNameById(CString idText, CString& name) { m_viewNames.GetNameById(idText, name); }

void qmmrlApp::AddViewName(CString name, CString idText) { m_viewNames.Add(name, idText); }

void qmmrlApp::BuildViewNameMaps() { m_viewNames.Build(); }
