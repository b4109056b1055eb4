/*
 * Turns the find/replace page's actions into lines of a recorded macro. CallJournal is the way in:
 * it finds the application's manager and runs one of the static callbacks, which passes a method
 * name or a property with its value to JournalMethod or JournalProperty. These build a short-lived
 * line object, and WriteObjects sends it to the journal file. WriteHeader has to run first, since
 * it makes the tool variable that the other lines name; until then they write nothing. The add-in
 * variable is shared through a global pointer, which is cleared before the object behind it is
 * destroyed.
 */
#include "tools/annotations/qmlmtCvJournalManager.h"

#include "coordination/qmcvAdminInterface.h"
#include "journal/qmMacrocvCmdObject.h"
#include "journal/qmMacrocvFile.h"
#include "tools/annotations/LumetraIds.h"
#include "tools/annotations/qmlmtCvApp.h"

namespace {

// The names go into the macro unquoted, so they have to be spelled as the constants the macro
// knows.
struct LmtJournalBitName {
  int bit;
  const char* name;
};

// The order in which the journal names the bits (not the bits' order).
constexpr LmtJournalBitName kLmtJournalFilterOrder[] = {
    {qmLmtSFSymbol, "qmLmtSFSymbol"},     {qmLmtHoleCallOut, "qmLmtHoleCallOut"},
    {qmLmtGtol, "qmLmtGtol"},             {qmLmtWeldSymbol, "qmLmtWeldSymbol"},
    {qmLmtDatumTarget, "qmLmtDatumTarget"}, {qmLmtBalloon, "qmLmtBalloon"},
    {qmLmtNote, "qmLmtNote"},             {qmLmtDatumFeatureSymbol, "qmLmtDatumFeatureSymbol"},
    {qmLmtDimension, "qmLmtDimension"},
};
constexpr LmtJournalBitName kLmtJournalOptionOrder[] = {
    {qmLmtMatchCase, "qmLmtMatchCase"},
    {qmLmtWholeWord, "qmLmtWholeWord"},
    {qmLmtIncludeHiddenAnnotation, "qmLmtIncludeHiddenAnnotation"},
};

// The table's order decides, not the order of the bits: qmLmtBalloon and qmLmtGtol together give
// "qmLmtGtol Or qmLmtBalloon". Bits without an entry are left out.
template <size_t N>
CString LmtJournalJoinNames(int bits, const LmtJournalBitName (&order)[N]) {
  CString joined;
  for (const LmtJournalBitName& entry : order) {
    if (!(bits & entry.bit)) continue;
    if (!joined.IsEmpty()) joined += " Or ";
    joined += entry.name;
  }
  return joined;
}

}  // namespace

// ---- qmMacrocvPropertyObject ---------------------------------------------------------------------

qmMacrocvPropertyObject::qmMacrocvPropertyObject(int type, qmMacrocvDimObject* object, CString property,
                                                 CString value)
    : m_pObject(object), m_type(type), m_property(std::move(property)), m_value(std::move(value)) {}

qmMacrocvPropertyObject::~qmMacrocvPropertyObject() = default;

// The object's name is read at this point, so the variable has to outlive the line. A FindText of
// a"b ends in FindText="a""b", while a value of another type, such as qmLmtMatchCase, goes in
// bare.
CString qmMacrocvPropertyObject::GetText() {
  if (!m_pObject) return CString();
  // A text goes between quotes with its quotes doubled and its line breaks as Chr terms, so
  // that no find or replace text can end the literal and add statements to the macro.
  const CString value = m_type == qmcvMacroVarString ? QuoteText(m_value) : m_value;
  return m_pObject->GetName() + "." + m_property + "=" + value;
}

// ---- qmlmtCvJournalManager -----------------------------------------------------------------------

qmlmtCvJournalManager::qmlmtCvJournalManager(qmlmtCvApp* app) : JournalManager(app) {
  // The header makes the add-in variable its lines name; the shared add-in line keeps the
  // declaration it was made with.
  if (g_pMacroAddinVariable == GetAddinVariable()) g_pMacroAddinVariable = nullptr;
}

qmlmtCvJournalManager::~qmlmtCvJournalManager() {
  // Another manager's variable may be the shared one by now, so the pointer is cleared only when
  // it is this manager's, which is destroyed right after.
  if (g_pMacroAddinVariable == m_pAddinVar.get()) g_pMacroAddinVariable = nullptr;
}

void qmlmtCvJournalManager::WriteObjects(std::initializer_list<qmMacrocvObject*> objects) {
  qmMacrocvFile* file = GetFile();
  if (!file) return;
  file->Reset();
  for (qmMacrocvObject* object : objects) file->AddObject(object);
  file->WriteToJournal();
  // Comes before the return because callers pass objects from their own stack, which the file must
  // not keep.
  file->Reset();
}

void qmlmtCvJournalManager::WriteHeader(const CString&) {
  auto addin = std::make_unique<qmMacrocvDimObject>(qmcvMacroVarObject, "cvHalvory");
  auto toolVar = std::make_unique<qmMacrocvDimObject>(qmcvMacroVarObject, "cvHalvoryLumetras");
  // The tool line names the add-in object's property of tool 10 as the journal library's
  // table spells it, the property that a replayed macro finds.
  auto toolLine = std::make_unique<qmMacrocvCmdGetToolInterface>(toolVar.get(), addin.get(), int(kLmtSkipId));
  auto banner = std::make_unique<qmMacrocvCommentObject>("Lumetras", 0);
  // The tool line was built from raw pointers to both variables, and moving the unique_ptrs leaves
  // those addresses valid. The old tool line is replaced before the variables it was made with.
  m_pToolLine = std::move(toolLine);
  m_pToolVar = std::move(toolVar);
  m_pBanner = std::move(banner);
  // The old variable is destroyed by the next assignment, so the shared pointer must let go of it
  // first.
  if (g_pMacroAddinVariable == m_pAddinVar.get()) g_pMacroAddinVariable = nullptr;
  m_pAddinVar = std::move(addin);
  g_pMacroAddinVariable = m_pAddinVar.get();
  // The add-in line comes before the tool line, which reads from the variable it sets.
  WriteObjects({m_pBanner.get(), GetAddinLine(), m_pToolLine.get()});
}

void qmlmtCvJournalManager::JournalMethod(const CString& method) {
  qmMacrocvCmdVoid line(GetStatusVariable(), m_pToolVar.get(), method);
  if (!m_pToolVar) return;
  WriteObjects({&line});
}

void qmlmtCvJournalManager::JournalProperty(int type, const CString& property, const CString& value) {
  // An empty number value would leave the assignment with nothing after the equals sign.
  if (value.IsEmpty() || !m_pToolVar) return;
  qmMacrocvPropertyObject line(type, m_pToolVar.get(), property, value);
  WriteObjects({&line});
}

CString qmlmtCvJournalManager::FilterNames(int bits) {
  if (bits & qmLmtAllTypes) return "qmLmtAllTypes";
  return LmtJournalJoinNames(bits, kLmtJournalFilterOrder);
}

CString qmlmtCvJournalManager::OptionNames(int bits) { return LmtJournalJoinNames(bits, kLmtJournalOptionOrder); }

// The callbacks share one signature so that CallJournal can run any of them; those without a value
// ignore the argument.
void qmlmtCvJournalManager::JournalInitPMPage(qmlmtCvJournalManager* m, const void*) { m->JournalMethod("InitPMPage"); }
void qmlmtCvJournalManager::JournalClose(qmlmtCvJournalManager* m, const void*) { m->JournalMethod("Close"); }
void qmlmtCvJournalManager::JournalFindNext(qmlmtCvJournalManager* m, const void*) { m->JournalMethod("FindNext"); }
void qmlmtCvJournalManager::JournalFindPrevious(qmlmtCvJournalManager* m, const void*) {
  m->JournalMethod("FindPrevious");
}
void qmlmtCvJournalManager::JournalReplace(qmlmtCvJournalManager* m, const void*) { m->JournalMethod("Replace"); }
void qmlmtCvJournalManager::JournalReplaceAll(qmlmtCvJournalManager* m, const void*) {
  m->JournalMethod("ReplaceAll");
}
void qmlmtCvJournalManager::JournalFindText(qmlmtCvJournalManager* m, const void* text) {
  m->JournalProperty(qmcvMacroVarString, "FindText", *static_cast<const CString*>(text));
}
void qmlmtCvJournalManager::JournalReplaceText(qmlmtCvJournalManager* m, const void* text) {
  m->JournalProperty(qmcvMacroVarString, "ReplaceText", *static_cast<const CString*>(text));
}
void qmlmtCvJournalManager::JournalOptions(qmlmtCvJournalManager* m, const void* bits) {
  m->JournalProperty(qmcvMacroVarLong, "options", OptionNames(*static_cast<const int*>(bits)));
}
void qmlmtCvJournalManager::JournalAnnotationFilter(qmlmtCvJournalManager* m, const void* bits) {
  m->JournalProperty(qmcvMacroVarLong, "AnnotationFilter", FilterNames(*static_cast<const int*>(bits)));
}

void qmlmtCvJournalManager::CallJournal(Callback callback, const void* argument, bool withoutSkipMarkers) {
  qmlmtCvApp* app = GetLmtApp();
  qmlmtCvJournalManager* manager = app ? app->GetJournalManager() : nullptr;
  // Null when markers are not wanted, which drops both bracket calls below together.
  qmcvAdminInterface* admin = app && !withoutSkipMarkers ? app->GetQMAdmin() : nullptr;
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  if (admin) admin->UnSkipPlayBack(kLmtSkipId, host);
  if (manager && callback) callback(manager, argument);
  if (admin) admin->SkipPlayBack(kLmtSkipId, host);
}
