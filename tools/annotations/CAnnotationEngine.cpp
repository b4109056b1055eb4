/*
 * Finds and replaces text in the annotations of a host document, one text part at a time. NextText
 * takes annotations from the tool document's walk and then from the annotation groups, wraps each
 * in m_pCurrent and draws parts from it; PreviousText goes back over the annotations the document
 * remembers as visited. CAnnotationSearch looks for the find text in the part held in
 * m_strCurrent, and m_nMatchStart and m_nMatchEnd carry the match from one call to the next, so
 * Replace and FindPrevious need an earlier find. While the property page is open, find and replace
 * requests go to the page instead, and its texts take precedence over the engine's.
 */
#include "tools/annotations/CAnnotationEngine.h"

#include "framework/BstrArg.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IAnnotation.h"
#include "platform/host/IAnnotationGroup.h"
#include "platform/host/IAnnotationKinds.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IView.h"
#include "platform/mfc/UserAgent.h"
#include "platform/mfc/Utf8Chars.h"
#include "tools/annotations/CAnnotation.h"
#include "tools/annotations/CAnnotationWalkers.h"
#include "tools/annotations/LmtText.h"
#include "tools/annotations/LumetraIds.h"
#include "tools/annotations/qmlmtCvApp.h"
#include "tools/annotations/qmlmtCvDoc.h"
#include "tools/annotations/qmPMPropPageFindRplAnnot.h"
#include "ui/ResourceStrings.h"

namespace {

// Only these characters and the ends of the text bound a whole word. A hyphen, a tab or a bracket
// does not: "M6" is a whole word in "M6, 2" but not in "M6-2".
const std::u32string kWordDelimiters = U" ,.;:!?\r\n";

// Maps character by character, so the length stays the same and a position found in the upper-case
// copy is valid in the original text too.
std::u32string UpperText(std::u32string text) {
  for (char32_t& c : text) c = halvory::platform::UpperChar(c);
  return text;
}

bool IsDelimiter(char32_t c) { return kWordDelimiters.find(c) != std::u32string::npos; }

}  // namespace

// ---- CAnnotationSearch ---------------------------------------------------------------------------

CAnnotationSearch::CAnnotationSearch(const CString& text, const CString& find, const CString& replace, int matchCase,
                                     int wholeWord)
    : m_text(LmtChars(text)), m_find(LmtChars(find)), m_replace(LmtChars(replace)), m_bMatchCase(matchCase),
      m_bWholeWord(wholeWord) {
  // The comparison copies serve only to find positions. ReplaceAt works on m_text, so the case of
  // the text around a match is kept.
  m_textCmp = m_bMatchCase ? m_text : UpperText(m_text);
  m_findCmp = m_bMatchCase ? m_find : UpperText(m_find);
}

// Expects a position where the find text was found. An end of the text counts as a delimiter on
// that side.
bool CAnnotationSearch::IsWholeWord(size_t at) const {
  const bool before = at == 0 || IsDelimiter(m_text[at - 1]);
  const size_t end = at + m_find.size();
  const bool after = end >= m_text.size() || IsDelimiter(m_text[end]);
  return before && after;
}

// Returns the first match at or after from, or -1; a negative from means the start. An empty find
// text never matches.
int CAnnotationSearch::FindForward(int from) const {
  if (m_findCmp.empty()) return -1;
  size_t at = from < 0 ? 0 : size_t(from);
  while (at <= m_textCmp.size()) {
    at = m_textCmp.find(m_findCmp, at);
    if (at == std::u32string::npos) return -1;
    if (!m_bWholeWord || IsWholeWord(at)) return int(at);
    // A match inside a word is passed over by one character, not by its length, so that an
    // overlapping one is not missed. Whole word "ab" in "cab ab": position 1 is refused because of
    // the "c", the search goes on from 2 and returns 4.
    ++at;
  }
  return -1;
}

// Here from is an exclusive end: the match must lie wholly before it. With "ab" in "ab ab", from 5
// the search starts at 5 - 2 = 3 and returns 3; from 3 it starts at 1 and returns 0. Passing the
// start of the current match therefore never gives that match again.
int CAnnotationSearch::FindBackward(int from) const {
  if (m_findCmp.empty() || from < 0 || size_t(from) < m_findCmp.size()) return -1;
  size_t at = std::min(size_t(from), m_textCmp.size()) - m_findCmp.size();
  for (;;) {
    at = m_textCmp.rfind(m_findCmp, at);
    if (at == std::u32string::npos) return -1;
    if (!m_bWholeWord || IsWholeWord(at)) return int(at);
    // Stops before the unsigned position would wrap below zero.
    if (at == 0) return -1;
    --at;
  }
}

// Returns the whole text with the one match replaced, and the text unchanged for a position
// outside it. The length removed is cut to what is left of the text.
CString CAnnotationSearch::ReplaceAt(int position) const {
  std::u32string out = m_text;
  if (position < 0 || size_t(position) > out.size()) return LmtUtf8(out);
  out.replace(size_t(position), std::min(m_find.size(), out.size() - size_t(position)), m_replace);
  return LmtUtf8(out);
}

// ---- CAnnotationEngine ---------------------------------------------------------------------------

CAnnotationEngine::CAnnotationEngine(IModelDoc* document, qmPMPropPageFindRplAnnot* page) : m_pPage(page) {
  if (document) {
    document->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(&m_pHostDocument));
    long type = 0;
    document->GetType(&type);
    // Any other type, and a null document, gives 0, which NextOfWalk treats as a drawing.
    m_nDocKind = type == 1 ? 1 : type == 2 ? 2 : 0;
  }
  ResetState();
}

CAnnotationEngine::~CAnnotationEngine() {
  if (m_bOwnsPage) {
    // m_pPage is cleared before the delete, so ShownPage answers null to any call back into the
    // engine while the page is being destroyed. A page handed in from outside is not owned and is
    // left alone.
    qmPMPropPageFindRplAnnot* page = m_pPage;
    m_pPage = nullptr;
    delete page;
  }
  delete m_pCurrent;
  ClearGroups();
  ReleaseAndClear(m_pLastPopped);
  ReleaseAndClear(m_pHostDocument);
}

void CAnnotationEngine::Message(int id) {
  CResHandleScope scope;
  AfxMessageBox(LoadResString(id), MB_OK);
}

// Brings the engine back to the state before a first search, with filter and options at 0; with a
// filter of 0 FindNext only shows a message. The match positions are not touched here, which is
// why Restart calls ClearMatch itself.
void CAnnotationEngine::ResetState() {
  m_nFilter = 0;
  m_nOptions = 0;
  delete m_pCurrent;
  m_pCurrent = nullptr;
  m_bDone = 0;
  m_bAtStart = 0;
  m_bFirst = 1;
  ClearGroups();
  m_pDocument = nullptr;
  qmlmtCvApp* app = GetLmtApp();
  // The page's own document goes before the active one, which may be another by now.
  if (m_pPage && m_pPage->GetDocument())
    m_pDocument = m_pPage->GetDocument();
  else if (app)
    m_pDocument = GetLmtToolDoc(app->GetActiveDoc());
  if (m_pDocument) m_pDocument->Reset();
  m_bFinished = 0;
  ReleaseAndClear(m_pLastPopped);
  m_strLastName.Empty();
  m_strCurrent.Empty();
  if (app) app->m_nTableAnswer = 6;
}

void CAnnotationEngine::Reset() { ResetState(); }

// Starts the search over but keeps filter and options, which ResetState would set to 0.
void CAnnotationEngine::Restart() {
  const int filter = m_nFilter, options = m_nOptions;
  ClearMatch();
  ResetState();
  m_nFilter = filter;
  m_nOptions = options;
}

bool CAnnotationEngine::MatchesFilter(CAnnotation* wrapper) const {
  if (!wrapper || !wrapper->IsSearchable()) return false;
  // Starts as visible, so a wrapper without an annotation is not filtered out as hidden.
  long state = 1;
  if (IAnnotation* a = wrapper->GetAnnotation()) a->GetVisible(&state);
  if (state != 1 && !(m_nOptions & qmLmtIncludeHiddenAnnotation)) return false;
  if (m_nFilter & qmLmtAllTypes) return true;
  return (AnnotationKindBit(wrapper->GetAnnotation()) & m_nFilter) != 0;
}

// The wrapper is given m_nDirection, so NextText and PreviousText set the direction before
// anything else.
void CAnnotationEngine::CreateWrapper(IAnnotation* annotation) {
  delete m_pCurrent;
  m_pCurrent = CreateAnnotationWrapper(annotation, this, m_nDirection);
}

// Returns the next annotation with a reference the caller releases, or null when the walk has
// ended or the active document is not of the kind the engine was made for.
IAnnotation* CAnnotationEngine::NextOfWalk() {
  qmlmtCvApp* app = GetLmtApp();
  qmlmtCvDoc* doc = app ? GetLmtToolDoc(app->GetActiveDoc()) : nullptr;
  if (!doc || !doc->GetWrapper()) return nullptr;
  const int kind = doc->GetWrapper()->GetDocKind();  // 0 part, 1 assembly, 2 drawing
  // The two numberings differ: the engine's 1, 2 and 0 stand for the wrapper's 0 (part), 1
  // (assembly) and 2 (drawing).
  const int expected = m_nDocKind == 1 ? 0 : m_nDocKind == 2 ? 1 : 2;
  if (kind != expected) return nullptr;
  IAnnotation* next = nullptr;
  doc->NextAnnotation(&next);
  return next;
}

void CAnnotationEngine::ClearGroups() {
  // ReleaseAndClear clears only the loop's copy of the pointer; the clear that follows removes the
  // released pointers from the vector.
  for (IAnnotationGroup* g : m_groups) ReleaseAndClear(g);
  m_groups.clear();
  for (IAnnotationGroupMember* m : m_members) ReleaseAndClear(m);
  m_members.clear();
  m_nGroupIndex = m_nMemberIndex = 0;
  ReleaseAndClear(m_pCurrentGroup);
  ReleaseAndClear(m_pCurrentMember);
  m_bGroupsLoaded = false;
  m_bInGroupWalk = false;
}

namespace {

// The host's active document (one reference), null when there is none.
IModelDoc* ActiveHostDocument() {
  qmlmtCvApp* app = GetLmtApp();
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  IModelDoc* active = nullptr;
  if (host) host->GetActiveDoc(&active);
  return active;
}

}  // namespace

// Moves one step through the groups. True with a null annotation means "nothing here, ask again".
// With two groups of 0 and 2 members, the first call opens the empty group and returns true with
// null, the next two return the members' annotations, and the fourth reports the end.
bool CAnnotationEngine::NextGroupMember(IAnnotation** out) {
  *out = nullptr;
  // From now on NextText no longer asks the document walk, until ClearGroups drops the flag.
  m_bInGroupWalk = true;
  if (!m_bGroupsLoaded) {
    if (IModelDoc* active = ActiveHostDocument()) {
      IAnnotationGroupSource* source = nullptr;
      active->QueryInterface(IID_OF(IAnnotationGroupSource), reinterpret_cast<void**>(&source));
      long count = 0;
      if (source && SUCCEEDED(source->GetGroupCount(&count)) && count > 0) {
        m_groups.assign(size_t(count), nullptr);
        if (FAILED(source->GetGroups(count, m_groups.data()))) m_groups.clear();
      }
      ReleaseAndClear(source);
      active->Release();
    }
    // Set even when the groups could not be read, so that later calls do not ask the host again.
    m_bGroupsLoaded = true;
  }
  if (m_nGroupIndex < m_groups.size() && m_nMemberIndex >= m_members.size()) {
    ReleaseAndClear(m_pCurrentGroup);
    m_pCurrentGroup = m_groups[m_nGroupIndex++];
    // The list keeps its own reference until ClearGroups, and m_pCurrentGroup is released
    // separately, so it needs one of its own. The same goes for m_pCurrentMember below.
    if (m_pCurrentGroup) m_pCurrentGroup->AddRef();
    for (IAnnotationGroupMember* m : m_members) ReleaseAndClear(m);
    m_members.clear();
    m_nMemberIndex = 0;
    long count = 0;
    if (m_pCurrentGroup && SUCCEEDED(m_pCurrentGroup->GetMemberCount(&count)) && count > 0) {
      m_members.assign(size_t(count), nullptr);
      if (FAILED(m_pCurrentGroup->GetMembers(count, m_members.data()))) m_members.clear();
    }
  }
  if (m_nMemberIndex < m_members.size()) {
    ReleaseAndClear(m_pCurrentMember);
    m_pCurrentMember = m_members[m_nMemberIndex++];
    if (m_pCurrentMember) {
      m_pCurrentMember->AddRef();
      m_pCurrentMember->GetAnnotation(out);
    }
    // NextText makes a wrapper only when there is none, so the old one has to go before the new
    // member's annotation can be wrapped.
    delete m_pCurrent;
    m_pCurrent = nullptr;
  }
  m_bDone = 1;
  if (m_nGroupIndex < m_groups.size() || m_nMemberIndex < m_members.size() || *out) return true;

  // The end of the walk.
  m_bFinished = 1;
  if (qmPMPropPageFindRplAnnot* page = ShownPage()) page->UpdateFindPreviousButton();
  ReleaseAndClear(m_pCurrentMember);
  ReleaseAndClear(m_pCurrentGroup);
  delete m_pCurrent;
  m_pCurrent = nullptr;
  if (IModelDoc* active = ActiveHostDocument()) {
    active->ClearSelection2(VARIANT_TRUE);
    active->Release();
  }
  Message(kLmtStrEndOfDocument);
  return false;
}

// Sets the value on the first instance of the current group that has a member note with the tag
// name. It does nothing outside a group walk, when m_pCurrentGroup is null.
void CAnnotationEngine::SetThroughGroup(const CString& name, const CString& value) {
  if (!m_pCurrentGroup) return;
  long count = 0;
  if (FAILED(m_pCurrentGroup->GetInstanceCount(&count)) || count <= 0) return;
  std::vector<IAnnotationGroupInstance*> instances(size_t(count), nullptr);
  if (FAILED(m_pCurrentGroup->GetInstances(count, instances.data()))) instances.assign(size_t(count), nullptr);
  bool set = false;
  for (IAnnotationGroupInstance* instance : instances) {
    if (!instance || set) continue;
    long notes = 0;
    instance->GetMemberNoteCount(&notes);
    std::vector<INote*> members(size_t(notes > 0 ? notes : 0), nullptr);
    if (notes > 0 && FAILED(instance->GetMemberNotes(notes, members.data()))) members.assign(size_t(notes), nullptr);
    for (INote* note : members) {
      // After the value is set, the loop still runs over the remaining notes, because each holds a
      // reference to be released.
      if (!note) continue;
      BSTR tag = nullptr;
      if (!set) note->GetTagName(&tag);
      if (!set && TakeBstr(tag) == name) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        instance->SetValue(BstrArg(name), BstrArg(value), &ok);
        set = true;
      }
      note->Release();
    }
  }
  for (IAnnotationGroupInstance* instance : instances) ReleaseAndClear(instance);
}

// Returns the next non-empty part of an annotation that passes the filter. An empty text comes
// back only at the end of the walk, after NextGroupMember has set m_bFinished.
CString CAnnotationEngine::NextText() {
  m_nDirection = 1;
  m_bFinished = 0;
  CString result;
  while (result.IsEmpty()) {
    IAnnotation* taken = nullptr;
    if (m_bFirst) {
      taken = NextOfWalk();
      m_bFirst = 0;
      if (!taken) m_bDone = 1;
    }
    // m_bDone means the current annotation is used up. An empty part does not move the loop on by
    // itself: while m_bDone is 0 the next pass asks the same wrapper again, so running out of
    // parts has to be signalled through this flag.
    if (m_bDone) {
      if (!m_bInGroupWalk) {
        ReleaseAndClear(taken);
        taken = NextOfWalk();
        m_bDone = 0;
        delete m_pCurrent;
        m_pCurrent = nullptr;
      }
      if (!taken && !NextGroupMember(&taken)) return CString();
    }
    if (!m_pCurrent && taken) CreateWrapper(taken);
    ReleaseAndClear(taken);
    if (!m_pCurrent) continue;
    if (MatchesFilter(m_pCurrent))
      result = m_pCurrent->NextPart();
    else
      m_bDone = 1;
  }
  return result;
}

// Returns the last visited annotation other than the current one, with a reference for the caller.
// The current one is usually on top of the list, since RememberAnnotation puts it there after a
// find, and without the comparison the backward walk would enter it again.
IAnnotation* CAnnotationEngine::PopPrevious() {
  if (!m_pDocument) return nullptr;
  if (!m_pDocument->HasVisited()) {
    if (qmPMPropPageFindRplAnnot* page = ShownPage()) page->UpdateFindPreviousButton();
    return nullptr;
  }
  IAnnotation* current = m_pCurrent ? m_pCurrent->GetAnnotation() : nullptr;
  while (IAnnotation* a = m_pDocument->PopVisited()) {
    if (a != current) return a;
    a->Release();
  }
  return nullptr;
}

// Takes over the caller's reference to the annotation and keeps it in m_pLastPopped until the next
// Enter or reset.
void CAnnotationEngine::Enter(IAnnotation* previous) {
  CreateWrapper(previous);
  IView* owner = nullptr;
  previous->GetOwnerView(&owner);
  // The view is only tested for, so its reference is dropped at once. An annotation without an
  // owner view is still searched, but neither selected nor remembered again.
  if (owner) {
    owner->Release();
    m_pCurrent->Select(nullptr);
    RememberAnnotation();
    if (m_pDocument) m_pDocument->PositionAt(previous);
  }
  // Released only now, because the former wrapper may stand on this annotation and was deleted by
  // CreateWrapper above.
  ReleaseAndClear(m_pLastPopped);
  m_pLastPopped = previous;
}

// Steps back within the current annotation until m_bAtStart is set, then enters the previous
// visited one. The text can be empty without the walk being over; only m_bFinished says that.
CString CAnnotationEngine::PreviousText() {
  m_nDirection = 0;
  m_bFinished = 0;
  if (m_pCurrent && !m_bAtStart) return m_pCurrent->PreviousPart();
  if (IAnnotation* previous = PopPrevious()) {
    m_bAtStart = 0;
    Enter(previous);
    return m_pCurrent->PreviousPart();
  }
  m_bFinished = 1;
  // The next forward search has to take an annotation from the walk again, as no wrapper is left.
  m_bFirst = 1;
  if (qmPMPropPageFindRplAnnot* page = ShownPage()) page->UpdateFindPreviousButton();
  delete m_pCurrent;
  m_pCurrent = nullptr;
  Message(kLmtStrStartOfDocument);
  return CString();
}

void CAnnotationEngine::RememberAnnotation() {
  if (!m_pCurrent) return;
  const CString name = m_pCurrent->GetName();
  if (name.IsEmpty()) return;
  // Several matches in one annotation leave a single entry. Once the list has been emptied by
  // walking back, the same name is added again.
  if (!m_strLastName.IsEmpty() && m_strLastName == name && m_pDocument && m_pDocument->HasVisited()) return;
  m_strLastName = name;
  if (m_pDocument) m_pDocument->AddVisited(m_pCurrent->GetAnnotation());
}

// Searches on from the current match in either direction and stores the new one. On failure the
// match is cleared, so that the next part is not searched from a position belonging to this one.
bool CAnnotationEngine::SearchCurrentText(bool forward) {
  const CAnnotationSearch search(m_strCurrent, GetFindText(), GetReplaceText(), m_nOptions & qmLmtMatchCase,
                                 m_nOptions & qmLmtWholeWord);
  int at = -1;
  if (forward) {
    at = search.FindForward(m_nMatchEnd);
  } else {
    // A part the backward walk has just entered is searched whole; the part that holds the
    // current match, before it.
    const int from = m_nMatchStart >= 0 ? m_nMatchStart : LmtLength(m_strCurrent);
    at = search.FindBackward(from);
  }
  if (at < 0) {
    ClearMatch();
    return false;
  }
  m_nMatchStart = at;
  m_nMatchEnd = at + LmtLength(GetFindText());
  return true;
}

int CAnnotationEngine::ContainsFindText(const CString& text) const {
  std::u32string t = LmtChars(text), f = LmtChars(GetFindText());
  if (!(m_nOptions & qmLmtMatchCase)) {
    t = UpperText(t);
    f = UpperText(f);
  }
  // With whole word the text holds the find text when a search would find it as a word there:
  // a text that holds it only inside other words does not.
  if (m_nOptions & qmLmtWholeWord) {
    // The replace text plays no part in a search, so an empty one is passed.
    const CAnnotationSearch search(text, GetFindText(), CString(), m_nOptions & qmLmtMatchCase, 1);
    return search.FindForward(-1) >= 0 ? 1 : 0;
  }
  // Without whole word, an empty find text counts as contained in any text.
  return t.find(f) != std::u32string::npos ? 1 : 0;
}

// Searches the rest of the current part first, then part after part. kLmtOk is also returned when
// the end is reached without a match, so a caller has to look at m_bFinished as well, as
// ReplaceAll does.
long CAnnotationEngine::FindNext() {
  const long result = m_strFind.IsEmpty() ? kLmtEmptyFindText : kLmtOk;
  if (m_nFilter == 0) {
    Message(kLmtStrNoKindChosen);
    return result;
  }
  if (result == kLmtEmptyFindText) return result;
  if (qmPMPropPageFindRplAnnot* page = ShownPage()) {
    page->FindNext(true);
    return kLmtOk;
  }
  while (!SearchCurrentText(true)) {
    m_strCurrent = NextText();
    if (m_bFinished) break;
  }
  if (m_pCurrent && !m_bFinished) {
    m_pCurrent->Select(nullptr);
    RememberAnnotation();
  }
  return kLmtOk;
}

long CAnnotationEngine::FindPrevious() {
  if (m_nMatchStart < 0) return kLmtNoMatch;
  if (qmPMPropPageFindRplAnnot* page = ShownPage()) {
    page->FindPrevious();
    return m_nMatchStart;
  }
  // A wrapper's first backward step can hand out the part that holds the current match again:
  // that part is searched only before the match, so that the match is not found once more.
  IAnnotation* matchAnnotation = m_pCurrent ? m_pCurrent->GetAnnotation() : nullptr;
  const CString matchText = m_strCurrent;
  const int matchStart = m_nMatchStart;
  if (m_strCurrent.IsEmpty()) m_strCurrent = PreviousText();
  while (!SearchCurrentText(false)) {
    m_strCurrent = PreviousText();
    if (m_bFinished) break;
    // The failed search has cleared the match, so its start is put back for the same part. With
    // "ab" matched at 0 in "ab ab", the part handed out again is searched before 0, gives nothing,
    // and the walk moves on.
    if (m_pCurrent && m_pCurrent->GetAnnotation() == matchAnnotation && m_strCurrent == matchText)
      m_nMatchStart = matchStart;
  }
  return m_nMatchStart;
}

// Needs the match of an earlier find. The changed part becomes m_strCurrent, so the next search
// runs on the new text.
long CAnnotationEngine::Replace() {
  if (m_nMatchStart < 0) return kLmtNoMatch;
  if (qmPMPropPageFindRplAnnot* page = ShownPage()) {
    page->Replace(true);
    return kLmtOk;
  }
  const CAnnotationSearch search(m_strCurrent, GetFindText(), GetReplaceText(), m_nOptions & qmLmtMatchCase,
                                 m_nOptions & qmLmtWholeWord);
  m_strCurrent = search.ReplaceAt(m_nMatchStart);
  // The search resumes behind the inserted text, never inside it. Replacing "a" by "aa" in "a a"
  // gives "aa a" with the end at 2; the next match is at 3, and ReplaceAll comes to an end.
  m_nMatchEnd = m_nMatchStart + LmtLength(GetReplaceText());
  if (m_pCurrent) m_pCurrent->WriteText(m_strCurrent);
  return kLmtOk;
}

long CAnnotationEngine::ReplaceAll() {
  if (m_nFilter == 0) {
    Message(kLmtStrNoKindChosen);
    return kLmtOk;
  }
  // Starts from the first annotation whatever was found before; filter and options survive.
  Restart();
  if (qmPMPropPageFindRplAnnot* page = ShownPage()) page->ResetTextBox();
  long result = kLmtOk;
  for (;;) {
    result = FindNext();
    if (result != kLmtOk || m_bFinished) break;
    result = Replace();
    if (result != kLmtOk) break;
  }
  if (m_pDocument) m_pDocument->Reset();
  return result;
}

// A page that exists but is closed counts as none, so the engine then works with its own texts.
qmPMPropPageFindRplAnnot* CAnnotationEngine::ShownPage() const {
  return m_pPage && m_pPage->IsOpen() ? m_pPage : nullptr;
}

// Creates the page, shows a closed one again, or reports kLmtPageShown for an open one. Without a
// document or application no page is made, and the result is still kLmtOk.
long CAnnotationEngine::InitPMPage() {
  long result = kLmtOk;
  qmlmtCvApp* app = GetLmtApp();
  if (!m_pPage) {
    if (!m_pDocument || !app) return kLmtOk;
    CString title;
    {
      CResHandleScope scope;
      title = LoadResString(kLmtStrPageTitle);
    }
    m_pPage = new qmPMPropPageFindRplAnnot(app->GetCorvaneApp(), m_pDocument, title, kLmtPageOptions, 1, this);
    // Only a page made here is deleted by the engine.
    m_bOwnsPage = true;
  } else if (m_pPage->IsOpen()) {
    result = kLmtPageShown;
  } else {
    m_pPage->Show();
  }
  if (app) app->ApplySearchSettings(m_pPage);
  // The page goes on with what the macro set before it was shown, not with the settings the
  // page last stored: a replace text set by the macro must not become empty.
  if (m_pPage->IsOpen()) m_pPage->TakeSettings(m_strFind, m_strReplace, m_nFilter, m_nOptions);
  return result;
}

long CAnnotationEngine::Close() {
  qmPMPropPageFindRplAnnot* page = ShownPage();
  if (!page) return kLmtNoShownPage;
  page->CloseOk();
  return kLmtOk;
}

long CAnnotationEngine::CloseAndDeletePage() {
  // The result is ignored, since a page that is not shown can be deleted as well.
  Close();
  if (m_bOwnsPage) delete m_pPage;
  m_pPage = nullptr;
  m_bOwnsPage = false;
  return kLmtOk;
}

CString CAnnotationEngine::GetFindText() const {
  if (qmPMPropPageFindRplAnnot* page = ShownPage()) return page->m_strFind;
  return m_strFind;
}

CString CAnnotationEngine::GetReplaceText() const {
  if (qmPMPropPageFindRplAnnot* page = ShownPage()) return page->m_strReplace;
  return m_strReplace;
}

void CAnnotationEngine::SetFindText(const CString& text, int fromPage) {
  m_strFind = text;
  // A text that comes from the page is not written back to it; only the engine's copy changes.
  qmPMPropPageFindRplAnnot* page = fromPage ? nullptr : ShownPage();
  if (!page) return;
  page->m_strFind = text;
  page->SyncControls(false);
  page->UpdateReplaceAllButton();
  page->UpdateFindNextButton();
  page->UpdateReplaceButton();
  if (qmlmtCvApp* app = GetLmtApp()) app->ResetAllDocuments();
}

void CAnnotationEngine::SetReplaceText(const CString& text) {
  m_strReplace = text;
  qmPMPropPageFindRplAnnot* page = ShownPage();
  if (!page) return;
  page->m_strReplace = text;
  page->SyncControls(false);
  page->UpdateReplaceAllButton();
  page->UpdateFindNextButton();
  page->UpdateReplaceButton();
  if (qmlmtCvApp* app = GetLmtApp()) app->ResetAllDocuments();
}

void CAnnotationEngine::SetAnnotationFilter(int bits) {
  // Must be set before Restart, which saves the field and puts it back after the reset. SetOptions
  // relies on the same order.
  m_nFilter = bits;
  Restart();
  if (qmPMPropPageFindRplAnnot* page = ShownPage()) {
    page->m_nFilter = bits;
    page->OnFilterChanged(bits & qmLmtAllTypes ? kLmtAllKindsCheck : -1);
  }
}

void CAnnotationEngine::SetOptions(int bits) {
  m_nOptions = bits;
  Restart();
  if (qmPMPropPageFindRplAnnot* page = ShownPage()) {
    page->m_nOptions = bits;
    page->OnOptionChanged();
  }
}
