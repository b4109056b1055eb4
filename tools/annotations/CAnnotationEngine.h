// The search and replace engine over one host document's annotations: the find and replace
// texts, the kinds to search and the options, the walk over the annotations with the wrapper
// of the current one and its text part under search, and the current match (character
// positions in that part). Forward, the walk takes the document's annotations (qmlmtCvDoc) and
// then the members of the document's annotation groups; backward, it goes back through the
// annotations where matches were found. Messages come from the tool's language library.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/CString.h"

struct IAnnotation;
struct IModelDoc;
struct IModelDoc2;
struct IUnknown;
struct IAnnotationGroup;
struct IAnnotationGroupMember;
class CAnnotation;
class qmlmtCvDoc;
class qmPMPropPageFindRplAnnot;

// One search or replacement in one text part.
class CAnnotationSearch {
 public:
  CAnnotationSearch(const CString& text, const CString& find, const CString& replace, int matchCase, int wholeWord);
  // The first match at or after `from` (-1: 0); -1 when none.
  int FindForward(int from) const;
  // The last match that ends at or before `from`; -1 when none (and for from -1).
  int FindBackward(int from) const;
  // The text with the find text's length of characters at `position` replaced.
  CString ReplaceAt(int position) const;

 private:
  bool IsWholeWord(size_t at) const;

  std::u32string m_text, m_find, m_replace;
  std::u32string m_textCmp, m_findCmp;
  int m_bMatchCase, m_bWholeWord;
};

class CAnnotationEngine {
 public:
  // Host document types 1 part, 2 assembly, 3 drawing. A page's engine searches the page's
  // document; an engine without a page (the automation object's) the active document's.
  explicit CAnnotationEngine(IModelDoc* document, qmPMPropPageFindRplAnnot* page = nullptr);
  virtual ~CAnnotationEngine();
  CAnnotationEngine(const CAnnotationEngine&) = delete;
  CAnnotationEngine& operator=(const CAnnotationEngine&) = delete;

  // Shows the page (made for this engine on first use): 0, or 12021 when it is shown already.
  long InitPMPage();
  // Closes a shown page: 0, or 12022 when none is shown.
  long Close();
  // Closes the page and deletes it; 0.
  long CloseAndDeletePage();
  qmPMPropPageFindRplAnnot* GetPage() const { return m_pPage; }
  qmlmtCvDoc* GetDocument() const { return m_pDocument; }
  long FindNext();
  long FindPrevious();
  long Replace();
  long ReplaceAll();
  void SetFindText(const CString& text, int fromPage);
  // The shown page's texts while it is shown, the engine's own otherwise.
  CString GetFindText() const;
  void SetReplaceText(const CString& text);
  CString GetReplaceText() const;
  void SetAnnotationFilter(int bits);
  int GetAnnotationFilter() const { return m_nFilter; }
  void SetOptions(int bits);
  int GetOptions() const { return m_nOptions; }

  // The text walk and its state.
  CString NextText();
  CString PreviousText();
  int ContainsFindText(const CString& text) const;
  void RememberAnnotation();
  void Reset();
  CAnnotation* GetCurrentAnnotation() const { return m_pCurrent; }
  IAnnotationGroup* GetCurrentGroup() const { return m_pCurrentGroup; }
  int IsFinished() const { return m_bFinished; }
  int IsAtStart() const { return m_bAtStart; }
  void SetAtStart(int flag) { m_bAtStart = flag; }
  void SetDone(int flag) { m_bDone = flag; }
  int IsDone() const { return m_bDone; }
  void SetFilterBits(int bits) { m_nFilter = bits; }
  void SetOptionBits(int bits) { m_nOptions = bits; }
  int GetMatchStart() const { return m_nMatchStart; }
  int GetMatchEnd() const { return m_nMatchEnd; }
  void SetMatchStart(int at) { m_nMatchStart = at; }
  void SetMatchEnd(int at) { m_nMatchEnd = at; }
  void ClearMatch() { m_nMatchStart = m_nMatchEnd = -1; }
  IModelDoc2* GetHostDocument() const { return m_pHostDocument; }
  const CString& GetCurrentText() const { return m_strCurrent; }
  // Sets the value under the member name on the first placement of the group walk's current
  // group that shows a note of that name; nothing without a current group.
  void SetThroughGroup(const CString& name, const CString& value);
  // Whether the wrapper's annotation is one the kinds and options ask to search.
  bool MatchesFilter(CAnnotation* wrapper) const;

 private:
  void ResetState();
  void Restart();
  void CreateWrapper(IAnnotation* annotation);
  IAnnotation* NextOfWalk();
  // The next member of the document's annotation groups into *out (one reference, or null);
  // false at the end of the groups (the walk's end, message 1105).
  bool NextGroupMember(IAnnotation** out);
  void ClearGroups();
  IAnnotation* PopPrevious();
  void Enter(IAnnotation* previous);
  bool SearchCurrentText(bool forward);
  void Message(int id);
  // The page while it is shown; null otherwise.
  qmPMPropPageFindRplAnnot* ShownPage() const;

  CAnnotation* m_pCurrent = nullptr;
  qmlmtCvDoc* m_pDocument = nullptr;
  qmPMPropPageFindRplAnnot* m_pPage = nullptr;
  // The page was made by this engine (InitPMPage) and goes with it.
  bool m_bOwnsPage = false;
  int m_bDone = 0;
  int m_bAtStart = 0;
  int m_bFirst = 1;
  int m_bFinished = 0;
  int m_nFilter = 0;
  int m_nOptions = 0;
  int m_nDirection = 1;
  CString m_strLastName;
  CString m_strCurrent;
  CString m_strFind;
  CString m_strReplace;
  IModelDoc2* m_pHostDocument = nullptr;
  int m_nDocKind = 0;  // 0 drawing, 1 part, 2 assembly
  IAnnotation* m_pLastPopped = nullptr;
  bool m_bGroupsLoaded = false;
  std::vector<IAnnotationGroup*> m_groups;
  size_t m_nGroupIndex = 0;
  IAnnotationGroup* m_pCurrentGroup = nullptr;
  std::vector<IAnnotationGroupMember*> m_members;
  size_t m_nMemberIndex = 0;
  IAnnotationGroupMember* m_pCurrentMember = nullptr;
  bool m_bInGroupWalk = false;
  int m_nMatchStart = -1;
  int m_nMatchEnd = -1;
};
