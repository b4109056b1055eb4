// The annotation find/replace tool's macro-journal lines. A recorded macro replays the page's
// work through the tool's automation object:
//   '--------------------Lumetras--------------------
//   Set cvHalvory = cvApp.GetAddInObject("Halvory.HalvoryApp")
//   Set cvHalvoryLumetras = cvHalvory.Lumetra
//   longstatus = cvHalvoryLumetras.InitPMPage()
//   cvHalvoryLumetras.FindText="abc"
//   cvHalvoryLumetras.AnnotationFilter=qmLmtNote Or qmLmtDimension
//   longstatus = cvHalvoryLumetras.FindNext()
//   longstatus = cvHalvoryLumetras.Close()
// The tool's lines stand outside the blocks in which the coordination library keeps the host's
// own recording from playing back (skip markers of the tool's id).
#pragma once

#include <memory>

#include "journal/JournalManager.h"
#include "journal/qmMacrocvObject.h"

class qmlmtCvApp;
class qmMacrocvCmdGetToolInterface;

// "<object>.<property>=<value>": a text value is written as a quoted literal of the macro
// language (quotes doubled, line breaks as Chr terms), any other value as it stands.
class qmMacrocvPropertyObject : public qmMacrocvObject {
 public:
  qmMacrocvPropertyObject(int type, qmMacrocvDimObject* object, CString property, CString value);
  ~qmMacrocvPropertyObject() override;

  CString GetText() override;

 private:
  qmMacrocvDimObject* m_pObject;  // not owned
  int m_type;
  CString m_property;
  CString m_value;
};

class qmlmtCvJournalManager : public JournalManager {
 public:
  // A journal action: called with the manager and its one argument (none, a text or an int).
  using Callback = void (*)(qmlmtCvJournalManager* manager, const void* argument);

  explicit qmlmtCvJournalManager(qmlmtCvApp* app);
  ~qmlmtCvJournalManager() override;

  // The banner, the add-in line and the tool line; makes the tool's objects afresh.
  void WriteHeader(const CString& ignored = CString());
  // "longstatus = cvHalvoryLumetras.<method>()".
  void JournalMethod(const CString& method);
  // "cvHalvoryLumetras.<property>=<value>"; nothing for an empty value.
  void JournalProperty(int type, const CString& property, const CString& value);

  // The names of the set bits joined by " Or " in the journal's fixed order; "qmLmtAllTypes"
  // alone when bit 256 is set; empty when no named bit is set.
  static CString FilterNames(int bits);
  static CString OptionNames(int bits);

  // The callbacks of the page's actions.
  static void JournalInitPMPage(qmlmtCvJournalManager* manager, const void*);
  static void JournalClose(qmlmtCvJournalManager* manager, const void*);
  static void JournalFindNext(qmlmtCvJournalManager* manager, const void*);
  static void JournalFindPrevious(qmlmtCvJournalManager* manager, const void*);
  static void JournalReplace(qmlmtCvJournalManager* manager, const void*);
  static void JournalReplaceAll(qmlmtCvJournalManager* manager, const void*);
  static void JournalFindText(qmlmtCvJournalManager* manager, const void* text);         // const CString*
  static void JournalReplaceText(qmlmtCvJournalManager* manager, const void* text);      // const CString*
  static void JournalOptions(qmlmtCvJournalManager* manager, const void* bits);          // const int*
  static void JournalAnnotationFilter(qmlmtCvJournalManager* manager, const void* bits); // const int*

  // Calls the callback with the application's journal manager (nothing without one). Unless
  // `withoutSkipMarkers`, the call is bracketed: the skip of the tool's id ends before and
  // starts again after.
  static void CallJournal(Callback callback, const void* argument, bool withoutSkipMarkers);

  // Null before the first header.
  qmMacrocvDimObject* GetToolVariable() const { return m_pToolVar.get(); }

 private:
  void WriteObjects(std::initializer_list<qmMacrocvObject*> objects);

  std::unique_ptr<qmMacrocvDimObject> m_pToolVar;
  std::unique_ptr<qmMacrocvCmdGetToolInterface> m_pToolLine;
  std::unique_ptr<qmMacrocvCommentObject> m_pBanner;
  // The add-in variable of the newest header (the shared add-in line keeps its own).
  std::unique_ptr<qmMacrocvDimObject> m_pAddinVar;
};
