// A small stand-in for the host in the coordination tests: open documents with a type and a
// blocking state, an active document, and the macro being recorded. It logs every
// blocking-state change ("A=2", "C=reset") and can be told to refuse the requests the
// coordination object makes. Requests nobody here makes answer E_NOTIMPL.
#pragma once

#include <string>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"

namespace halvory::test {

// Holds a document's type and blocking state in plain fields. Changes to the state go through
// SetBlockingState and ResetBlockingState, and both also append to the log, so a repeated request
// leaves a second entry even when the state stays the same.
class DocDouble : public halvory::com::ComObject<IModelDoc> {
 public:
  // The log is borrowed, not owned. It must stay alive for as long as the blocking state of this
  // document can be changed.
  DocDouble(std::string title, long type, std::vector<std::string>* log)
      : m_title(std::move(title)), m_type(type), m_log(log) {}

  // Lets a test read the state without an interface call or an out parameter.
  long BlockingState() const { return m_state; }
  const std::string& Title() const { return m_title; }

  HRESULT GetType(long* type) override;
  HRESULT GetTitle(BSTR* title) override;
  HRESULT GetBlockingState(long* state) override;
  // Accepts any value without a range check; setting 2 on a document titled A logs "A=2".
  HRESULT SetBlockingState(long state) override;
  // Puts the state back to 0 but logs "A=reset" rather than "A=0", so a test can tell a reset from
  // a request that sets 0.
  HRESULT ResetBlockingState() override;

  // From here on the requests fail without writing their out parameters. A caller must check the
  // result or set its variables beforehand, since they keep whatever they held.
  HRESULT GetPathName(BSTR* path) override { return E_NOTIMPL; }
  HRESULT GetVisible(VARIANT_BOOL* visible) override { return E_NOTIMPL; }
  HRESULT SetVisible(VARIANT_BOOL visible) override { return E_NOTIMPL; }
  HRESULT IsLocked(VARIANT_BOOL* locked) override { return E_NOTIMPL; }
  HRESULT GetSaveFlag(VARIANT_BOOL* dirty) override { return E_NOTIMPL; }
  HRESULT GetActiveSketch(IUnknown** sketch) override { return E_NOTIMPL; }
  HRESULT FirstFeature(IFeature** feature) override { return E_NOTIMPL; }
  HRESULT GetFeatureCount(long* count) override { return E_NOTIMPL; }
  HRESULT FeatureByPositionReverse(long position, IFeature** feature) override { return E_NOTIMPL; }
  HRESULT GetActiveConfiguration(IConfiguration** configuration) override { return E_NOTIMPL; }
  HRESULT GetConfigurationCount(long* count) override { return E_NOTIMPL; }
  HRESULT GetConfigurationNames(long count, BSTR* names) override { return E_NOTIMPL; }
  HRESULT GetConfigurationByName(BSTR name, IConfiguration** configuration) override { return E_NOTIMPL; }
  HRESULT ShowConfiguration2(BSTR name, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  // No preference is stored: a value passed to a setter is dropped, and the getters cannot return
  // it.
  HRESULT GetUserPreferenceToggle(long id, VARIANT_BOOL* value) override { return E_NOTIMPL; }
  HRESULT SetUserPreferenceToggle(long id, VARIANT_BOOL value, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  HRESULT GetUserPreferenceIntegerValue(long id, long* value) override { return E_NOTIMPL; }
  HRESULT SetUserPreferenceIntegerValue(long id, long value, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  HRESULT GetUserPreferenceDoubleValue(long id, double* value) override { return E_NOTIMPL; }
  HRESULT SetUserPreferenceDoubleValue(long id, double value, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  HRESULT GetUserPreferenceTextValue(long id, BSTR* value) override { return E_NOTIMPL; }
  HRESULT SetUserPreferenceTextValue(long id, BSTR value, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  HRESULT GetLengthUnit(long* unit, double* metresPerUnit) override { return E_NOTIMPL; }
  HRESULT SetLengthUnit(long unit, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  HRESULT GetActiveView(IModelView** view) override { return E_NOTIMPL; }
  HRESULT GetModelViewCount(long* count) override { return E_NOTIMPL; }
  HRESULT GetModelViews(long count, IModelView** views) override { return E_NOTIMPL; }
  HRESULT CreateModelView(IModelView** view) override { return E_NOTIMPL; }
  HRESULT GetModelViewNameCount(long* count) override { return E_NOTIMPL; }
  HRESULT GetModelViewNames(long count, BSTR* names) override { return E_NOTIMPL; }
  HRESULT ShowNamedView2(BSTR name, long id, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  HRESULT NameView(BSTR name, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  HRESULT DeleteNamedView(BSTR name, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  HRESULT GraphicsRedraw2() override { return E_NOTIMPL; }
  HRESULT WindowRedraw() override { return E_NOTIMPL; }
  HRESULT ViewZoomtofit2() override { return E_NOTIMPL; }
  HRESULT UpdateDisplay() override { return E_NOTIMPL; }
  HRESULT ClearSelection2(VARIANT_BOOL all) override { return E_NOTIMPL; }

 private:
  // Used as the prefix of each log entry, so documents in one test need different titles for their
  // entries to be told apart.
  std::string m_title;
  long m_type;
  // 0 means not blocked, both for a new document and after a reset.
  long m_state = 0;
  // Points to the m_blockingLog of the AppDouble that opened the document.
  std::vector<std::string>* m_log;
};

// Owns the documents opened through it and releases them in its destructor. A test that wants to
// use a document after that needs its own reference, and must not change its blocking state then,
// because the log is gone.
class AppDouble : public halvory::com::ComObject<ICorvane> {
 public:
  AppDouble();
  ~AppDouble() override;

  // Opens a document of the given type; the first one opened becomes the active one.
  DocDouble* Open(const std::string& title, long type);
  // Adds no reference and does not check that the document was opened here. Passing null leaves no
  // active document: GetActiveDoc then answers S_FALSE, and the next Open makes its document the
  // active one.
  void SetActive(DocDouble* doc) { m_active = doc; }
  // The pointers are borrowed and stand in the order of opening, which is also the order the
  // enumerator delivers.
  const std::vector<DocDouble*>& Documents() const { return m_docs; }
  // Blocking-state changes in order, and the lines recorded so far.
  std::vector<std::string>& BlockingLog() { return m_blockingLog; }
  // Returned by reference and not const, so a test can clear the lines between two steps and check
  // just the later ones.
  std::vector<std::string>& Journal() { return m_journal; }

  // Makes EnumDocuments2 fail without an enumerator. The coordination object then finds no parts
  // to lock, yet PartialModifyBlock still records the block.
  bool m_refuseEnumerator = false;
  // Makes RecordLine fail and store nothing. The coordination object ignores that result, so its
  // bracket still opens and closes.
  bool m_refuseJournal = false;

  // Adds a reference for the caller, which the coordination object releases after changing the
  // lock.
  HRESULT GetActiveDoc(IModelDoc** doc) override;
  HRESULT EnumDocuments2(IEnumDocuments2** documents) override;
  HRESULT RecordLine(BSTR line, VARIANT_BOOL* ok) override;

  HRESULT OpenDoc6(BSTR path, long type, long options, BSTR configuration, long* errors, long* warnings, IModelDoc2** doc) override { return E_NOTIMPL; }
  HRESULT LoadFile4(BSTR path, BSTR arguments, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  // Tests create documents with Open instead, which returns the double itself and lets them choose
  // its title.
  HRESULT NewDocument(long type, IModelDoc2** doc) override { return E_NOTIMPL; }
  HRESULT CloseDoc(BSTR titleOrPath) override { return E_NOTIMPL; }
  HRESULT CloseAllDocuments(VARIANT_BOOL includeUnsaved, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  HRESULT ActivateDoc3(BSTR titleOrPath, VARIANT_BOOL silent, long* errors, IModelDoc2** doc) override { return E_NOTIMPL; }
  // Unlike GetActiveDoc above, this variant does not report the active document.
  HRESULT GetActiveDoc2(IModelDoc2** doc) override { return E_NOTIMPL; }
  HRESULT GetDocumentCount(long* count) override { return E_NOTIMPL; }
  HRESULT GetCurrentLanguage(BSTR* language) override { return E_NOTIMPL; }
  HRESULT RevisionNumber(BSTR* revision) override { return E_NOTIMPL; }
  HRESULT GetVersion(long* major, long* minor, long* servicePack) override { return E_NOTIMPL; }
  HRESULT GetUserPreferenceToggle(long id, VARIANT_BOOL* value) override { return E_NOTIMPL; }
  HRESULT SetUserPreferenceToggle(long id, VARIANT_BOOL value) override { return E_NOTIMPL; }
  HRESULT GetUserPreferenceIntegerValue(long id, long* value) override { return E_NOTIMPL; }
  HRESULT SetUserPreferenceIntegerValue(long id, long value, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  HRESULT GetUserPreferenceDoubleValue(long id, double* value) override { return E_NOTIMPL; }
  HRESULT SetUserPreferenceDoubleValue(long id, double value, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  HRESULT GetUserPreferenceStringValue(long id, BSTR* value) override { return E_NOTIMPL; }
  HRESULT SetUserPreferenceStringValue(long id, BSTR value, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  // Recorded lines cannot be read back through the interface; tests use Journal().
  HRESULT GetRecordedLineCount(long* count) override { return E_NOTIMPL; }
  HRESULT GetRecordedLine(long index, BSTR* line) override { return E_NOTIMPL; }
  HRESULT GetFrame(IFrame** frame) override { return E_NOTIMPL; }
  HRESULT SetCurrentWorkingDirectory(BSTR folder) override { return E_NOTIMPL; }
  HRESULT GetCurrentWorkingDirectory(BSTR* folder) override { return E_NOTIMPL; }
  HRESULT SendMsgToUser2(BSTR message, long icon, long buttons, long* answer) override { return E_NOTIMPL; }
  HRESULT AddMenu(long docType, BSTR text, long position, long* result) override { return E_NOTIMPL; }
  HRESULT AddMenuItem(long docType, BSTR text, long position, BSTR callback, long* result) override { return E_NOTIMPL; }
  HRESULT RemoveMenu(long docType, BSTR text, BSTR callback, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  HRESULT AddToolbar(BSTR moduleName, BSTR title, long smallBitmap, long largeBitmap, long menuPosition, long docTypes, long* toolbarId) override { return E_NOTIMPL; }
  HRESULT AddToolbarItem(BSTR moduleName, long toolbarId, long index, BSTR callback, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  HRESULT RemoveToolbar(BSTR moduleName, long toolbarId, VARIANT_BOOL* ok) override { return E_NOTIMPL; }
  HRESULT LoadAddIn(BSTR path, long* result) override { return E_NOTIMPL; }
  HRESULT UnloadAddIn(BSTR path, long* result) override { return E_NOTIMPL; }
  HRESULT AddTypeLibraries(long count, BSTR* paths, VARIANT_BOOL* ok) override { return E_NOTIMPL; }

 private:
  // Each entry carries the one reference from its creation, given back in the destructor.
  std::vector<DocDouble*> m_docs;
  // Carries no reference of its own; it relies on m_docs to keep the document alive.
  DocDouble* m_active = nullptr;
  // Each opened document holds a pointer to this vector. The destructor body releases the
  // documents before the members are destroyed, so the log outlives the application's own
  // references to them.
  std::vector<std::string> m_blockingLog;
  std::vector<std::string> m_journal;
};

}  // namespace halvory::test
