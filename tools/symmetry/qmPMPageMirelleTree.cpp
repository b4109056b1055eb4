// The symmetry page's result tree and colours: the tree control bound and its click events
// connected, the rows of a part or assembly check with a node each, the result colours of
// the categories chosen in the list, the colour bar and the colour dialog, and the report
// written with the tree's selection and highlights kept round it.
#include <algorithm>
#include <cstdint>

#include "framework/BstrArg.h"
#include "framework/CCvModelDoc.h"
#include "framework/CResHandleScope.h"
#include "platform/host/HostTypes.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/CDialog.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlMirelle.h"
#include "tools/symmetry/qmmrlResultNodes.h"
#include "tools/symmetry/qmmrlTreeNodes.h"
#include "ui/CSpectrolCtrlDriver.h"
#include "ui/ResourceStrings.h"

namespace {

// The tree control's event interface.
constexpr const char* kMirelleTreeEvents = "{736ABEB9-B2E2-4F93-B6A2-81B57AB33BB0}";

enum MirelleTreeText : int {
  kTreeAsmPairs = 130,
  kTreeAsmUnmatched = 131,
  kTreeUnique = 348,
  kTreeUnsymmetric = 349,
  kTreeUnsymmetricSingles = 350,
  kTreeUnsymmetricPairs = 351,
  kTreeSymmetric = 352,
  kTreeSymmetricSingles = 353,
  kTreeSymmetricPairs = 354,
  kTreeSide1 = 387,
  kTreeSide2 = 388,
  kTreeFace = 389,
  kTreePair = 390,
};

// One colour category of the list: where its colour lives in the options and its defaults.
struct ColourCategory {
  // Id of the string shown as the colour bar's tip.
  int tip;
  // A pointer to member lets the list, the colour dialog and the reset share one table instead of
  // a switch each.
  COLORREF qmmrlOptions::*value;
  COLORREF defaultColour;
};

// The row order must match the colour list, because the list's index picks the entry directly.
// Colours are COLORREF values with red in the lowest byte, so these defaults are red, green and
// yellow.
const ColourCategory kPartCategories[] = {
    {394, &qmmrlOptions::UniqueFaceColor, 0x0000FF},
    {395, &qmmrlOptions::SymmetricFaceColor, 0x00FF00},
    {396, &qmmrlOptions::UnSymmetricFaceColor, 0x00FFFF},
};
// The same rule holds for the assembly list; the defaults are blue and magenta.
const ColourCategory kAssemblyCategories[] = {
    {407, &qmmrlOptions::SymmetricComponentColor, 0xFF0000},
    {408, &qmmrlOptions::UnSymmetricComponentColor, 0xFF00FF},
};

// Returns null for an index outside the table, such as -1 for no selection. Index 2 is valid for a
// part but null for an assembly. The limits are written out, so a new category needs them raised.
const ColourCategory* CategoryOf(bool assembly, int index) {
  if (assembly) return index >= 0 && index < 2 ? &kAssemblyCategories[index] : nullptr;
  return index >= 0 && index < 3 ? &kPartCategories[index] : nullptr;
}

// "Faces" and 3 give "Faces (3)".
CString CountText(const CString& text, int count) {
  CString out;
  out.Format("%s (%d)", text.GetString(), count);
  return out;
}

// Gives 0 when there is no face.
long FaceIdOf(IFace2* face) {
  long id = 0;
  if (face) face->GetFaceId(&id);
  return id;
}

}  // namespace

// ---- The tree control -------------------------------------------------------------------------

bool qmPMPageMirelle::CreateTreeDriver() {
  // The control and dispatch references are handled one by one, so each early return leaves none
  // behind.
  IUnknown* control = m_pTreeHolder ? m_pTreeHolder->GetControl() : nullptr;
  if (!control) return false;
  IDispatch* dispatch = nullptr;
  control->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(&dispatch));
  control->Release();
  if (!dispatch) return false;
  // The old tree goes only once the new dispatch is in hand, so a failure above leaves the current
  // tree working.
  TearDownTree();
  m_pTree = new CKetrovaCtrlDriver(dispatch);  // takes the reference
  m_pTree->m_pControl = dispatch;
  // False here means only that the events aren't connected: m_pTree is already set and can still
  // be filled.
  return ConnectTreeEvents(m_pTree);
}

bool qmPMPageMirelle::ConnectTreeEvents(CKetrovaCtrlDriver* driver) {
  IID events{};
  if (!halvory::com::TryParseGuid(kMirelleTreeEvents, events) || !driver || !driver->m_lpDispatch) return false;
  IUnknown* unknown = nullptr;
  driver->m_lpDispatch->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(&unknown));
  if (!unknown) return false;
  // At most one sink exists, so a former one is deleted before its pointer is overwritten.
  delete m_pTreeSink;
  m_pTreeSink = new CKetrovaEventSink(driver, unknown, events);
  unknown->Release();
  return m_pTreeSink->Advise() != 0;
}

// Links a row to its node and puts the node in m_treeNodes, which owns it from then on.
// BuildResultRoots and TearDownTree delete the nodes, so nobody else may.
void qmPMPageMirelle::TagRow(qmmrlTreeNode* node, LONGLONG row) {
  if (!m_pTree || !node) return;
  m_pTree->SetNode(row, node);
  m_treeNodes.push_back(node);
}

// Null for an index past the roots, for a missing tree, or when the row's node is of another type.
qmmrlTreeNode* qmPMPageMirelle::GetRootNode(size_t index) const {
  if (!m_pTree || index >= m_rootRows.size()) return nullptr;
  return dynamic_cast<qmmrlTreeNode*>(m_pTree->GetNode(m_rootRows[index]));
}

// Empties the tree and adds the top rows. The fill methods rely on their order: 0 unique, 1
// symmetric, 2 unsymmetric for a part; 0 pairs, 1 unmatched for an assembly.
void qmPMPageMirelle::BuildResultRoots() {
  if (!m_pTree) return;
  CResHandleScope scope;
  // The rows go before their nodes, so the control never holds a row whose node has been deleted.
  m_pTree->Clear();
  for (qmmrlTreeNode* node : m_treeNodes) delete node;
  m_treeNodes.clear();
  // It may point to one of the nodes just deleted.
  m_pTree->m_pLastNode = nullptr;
  m_rootRows.clear();
  SetMirelleResultPage(this);
  const std::vector<int> roots = m_bIsAssembly ? std::vector<int>{kTreeAsmPairs, kTreeAsmUnmatched}
                                               : std::vector<int>{kTreeUnique, kTreeSymmetric, kTreeUnsymmetric};
  for (int id : roots) {
    const CString text = LoadResString(id);
    // Parent 0 makes it a top-level row.
    const LONGLONG row = m_pTree->Add(text, 0, 0, 0);
    m_rootRows.push_back(row);
    TagRow(new qmmrlTreeNode(row, text), row);
  }
}

// Puts back each record that is still highlighted, then empties both lists. They hold bare
// pointers into the result records, so this has to run before those records are freed. Without a
// tree it does nothing.
void qmPMPageMirelle::ClearHighlights(LONGLONG) {
  if (!m_pTree) return;
  for (FACENODE* record : m_highlightedFaces)
    if (record && record->highlighted) record->Restore();
  m_highlightedFaces.clear();
  for (COMPONENTNODE* record : m_highlightedComponents)
    if (record && record->highlighted) record->Restore();
  m_highlightedComponents.clear();
}

// Safe order matters here: highlights are undone while records and nodes exist, rows go before
// nodes, and the event sink goes before the driver it was built on. Without a tree it returns at
// once, so repeated calls do nothing.
void qmPMPageMirelle::TearDownTree() {
  if (!m_pTree) return;
  ClearHighlights();
  if (m_pModelDoc) {
    if (IModelDoc* host = m_pModelDoc->GetModelDoc()) {
      g_followSelection = 0;
      host->ClearSelection2(VARIANT_TRUE);
      g_followSelection = 1;
    }
    m_pModelDoc->RefreshDisplay();
  }
  m_pTree->Clear();
  for (qmmrlTreeNode* node : m_treeNodes) delete node;
  m_treeNodes.clear();
  m_rootRows.clear();
  // Disconnected before deletion, so no event can reach a sink that is gone.
  if (m_pTreeSink) m_pTreeSink->Unadvise();
  delete m_pTreeSink;
  m_pTreeSink = nullptr;
  delete m_pTree;
  m_pTree = nullptr;
  // Withdraws only its own registration; another page that has registered since keeps its place.
  if (GetMirelleResultPage() == this) SetMirelleResultPage(nullptr);
}

// ---- Part results -------------------------------------------------------------------------------

void qmPMPageMirelle::FillPartResults(FACENODE* symmetric, int nSymmetric, FACENODE* unsymmetric, int nUnsymmetric,
                                      FACENODE* symmetricA, int nSymmetricA, FACENODE* symmetricB, int nSymmetricB,
                                      FACENODE* unsymmetricA, int nUnsymmetricA, FACENODE* unsymmetricB,
                                      int nUnsymmetricB, FACENODE* uniqueUpper, int nUniqueUpper,
                                      FACENODE* uniqueLower, int nUniqueLower) {
  // Highlights of an earlier check point into the records about to go.
  ClearHighlights();
  // The new holder is filled completely before it replaces the old one in m_pPartResults, which
  // destroys the former holder.
  auto results = std::make_unique<qmmrlPartResults>();
  results->symmetric = symmetric;
  results->nSymmetric = nSymmetric;
  results->unsymmetric = unsymmetric;
  results->nUnsymmetric = nUnsymmetric;
  results->symmetricPairsA = symmetricA;
  results->nSymmetricPairsA = nSymmetricA;
  results->symmetricPairsB = symmetricB;
  results->nSymmetricPairsB = nSymmetricB;
  results->unsymmetricPairsA = unsymmetricA;
  results->nUnsymmetricPairsA = nUnsymmetricA;
  results->unsymmetricPairsB = unsymmetricB;
  results->nUnsymmetricPairsB = nUnsymmetricB;
  results->uniqueUpper = uniqueUpper;
  results->nUniqueUpper = nUniqueUpper;
  results->uniqueLower = uniqueLower;
  results->nUniqueLower = nUniqueLower;
  m_pPartResults = std::move(results);
  if (m_pDoc) {
    // Set before the tree test, because RunCheck judges symmetry by these counts even when there
    // is no tree to fill. A pair counts once: four pairs and two single faces give 6.
    m_pDoc->SetUniqueFaceCount(nUniqueUpper + nUniqueLower);
    m_pDoc->SetSymmetricFaceCount(nSymmetricA + nSymmetric);
    m_pDoc->SetUnsymmetricFaceCount(nUnsymmetricA + nUnsymmetric);
  }
  if (!m_pTree) return;
  BuildResultRoots();
  CResHandleScope scope;
  const CString faceText = LoadResString(kTreeFace);
  const CString side1 = LoadResString(kTreeSide1);
  const CString side2 = LoadResString(kTreeSide2);
  const CString pairText = LoadResString(kTreePair);

  auto addFace = [&](LONGLONG parent, FACENODE& record, int kind, const CString* side) {
    // A record without a face gets no row, yet it stays in the group's count, so a count can
    // exceed the rows below it.
    if (!record.face) return;
    CString text;
    // With the text "Face", id 12 and side "Left" the row reads "Face12@Left"; outside a pair it
    // is just "Face12".
    if (side)
      text.Format("%s%ld@%s", faceText.GetString(), FaceIdOf(record.face), side->GetString());
    else
      text.Format("%s%ld", faceText.GetString(), FaceIdOf(record.face));
    const LONGLONG row = m_pTree->Add(text, parent, 0, 0);
    TagRow(new qmmrlFaceNode(row, text, record.face, kind, &record), row);
  };
  // Returns the row so that faces or pairs can be added below it.
  auto addGroup = [&](LONGLONG parent, const CString& text) {
    const LONGLONG row = m_pTree->Add(text, parent, 0, 0);
    TagRow(new qmmrlTreeNode(row, text), row);
    return row;
  };

  // Unique faces, by side.
  const LONGLONG rootA = m_rootRows[0];
  const int unique = nUniqueUpper + nUniqueLower;
  // The count is appended to the text the row already has, so this must run once per fresh root; a
  // second run would add a second number. BuildResultRoots provides fresh roots for each fill.
  m_pTree->SetItemText(rootA, CountText(m_pTree->GetItemText(rootA), unique));
  // With no unique faces the root stays without children. With some, both sides are listed, even
  // one with 0.
  if (unique > 0) {
    const LONGLONG upper = addGroup(rootA, CountText(side1, nUniqueUpper));
    for (int i = 0; i < nUniqueUpper; ++i) addFace(upper, uniqueUpper[i], 0, nullptr);
    const LONGLONG lower = addGroup(rootA, CountText(side2, nUniqueLower));
    for (int i = 0; i < nUniqueLower; ++i) addFace(lower, uniqueLower[i], 0, nullptr);
  }

  // Symmetric and unsymmetric faces: singles and pairs.
  auto fillKind = [&](LONGLONG root, int singlesText, int pairsText, FACENODE* singles, int nSingles, FACENODE* a,
                      FACENODE* b, int nPairs, int kind) {
    // Pairs count once here too, in line with the count given to the document.
    const int count = nPairs + nSingles;
    m_pTree->SetItemText(root, CountText(m_pTree->GetItemText(root), count));
    if (count <= 0) return;
    // Both group rows are added before their contents, which fixes singles above pairs although
    // the pairs are filled first.
    const LONGLONG singlesRow = addGroup(root, CountText(LoadResString(singlesText), nSingles));
    const LONGLONG pairsRow = addGroup(root, CountText(LoadResString(pairsText), nPairs));
    for (int i = 0; i < nPairs; ++i) {
      CString text;
      text.Format("%s%d", pairText.GetString(), i + 1);
      const LONGLONG pair = addGroup(pairsRow, text);
      if (a) addFace(pair, a[i], kind, &side1);
      // The loop runs to the number of A faces, so a B array that is given must have at least that
      // many entries.
      if (b) addFace(pair, b[i], kind, &side2);
    }
    for (int i = 0; i < nSingles; ++i) addFace(singlesRow, singles[i], kind, nullptr);
  };
  // The last argument is the kind stored in each face node: 1 for symmetric and 2 for unsymmetric,
  // while unique faces were added with 0.
  fillKind(m_rootRows[1], kTreeSymmetricSingles, kTreeSymmetricPairs, symmetric, nSymmetric, symmetricA, symmetricB,
           nSymmetricA, 1);
  fillKind(m_rootRows[2], kTreeUnsymmetricSingles, kTreeUnsymmetricPairs, unsymmetric, nUnsymmetric, unsymmetricA,
           unsymmetricB, nUnsymmetricA, 2);

  // Runs last, because a subtree can be highlighted only once its rows and nodes are there.
  for (size_t i = 0; i < m_rootRows.size(); ++i)
    if (qmmrlTreeNode* node = GetRootNode(i)) node->HighlightSubtree(m_rootRows[i]);
}

// ---- Assembly results ---------------------------------------------------------------------------

CString qmPMPageMirelle::ComponentPathText(const CString& fullName, const CString& rootName) {
  // Splits the name at each slash, then adds to every segment the name of its owner: the root for
  // the first, the segment before it for the others. "Sub-1/Bolt-2" under root "Top" becomes
  // "Sub-1@Top/Bolt-2@Sub".
  std::vector<std::string> segments;
  const std::string name = fullName.str();
  for (size_t start = 0;;) {
    const size_t slash = name.find('/', start);
    segments.push_back(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string out;
  for (size_t i = 0; i < segments.size(); ++i) {
    std::string owner = rootName.str();
    if (i > 0) {
      const std::string& previous = segments[i - 1];
      // Cuts at the last hyphen to drop the instance number, so "Arm-Left-1" gives "Arm-Left". A
      // segment without a hyphen gives an empty owner.
      const size_t dash = previous.rfind('-');
      owner = dash == std::string::npos ? std::string() : previous.substr(0, dash);
    }
    if (i > 0) out += '/';
    out += segments[i] + "@" + owner;
  }
  return CString(out.c_str());
}

// Looks up the root component's name through the active configuration. If a step yields nothing,
// the root name stays empty and the first segment ends in a bare "@".
CString qmPMPageMirelle::ComponentPathText(IComponent2* component) {
  if (!component) return CString();
  BSTR full = nullptr;
  component->GetFullName(&full);
  const CString fullName = TakeBstr(full);
  CString rootName;
  if (IModelDoc2* doc = m_pModelDoc ? m_pModelDoc->GetModelDoc2() : nullptr) {
    IConfigurationManager* manager = nullptr;
    doc->GetConfigurationManager(&manager);
    IConfiguration* configuration = nullptr;
    if (manager) {
      manager->GetActiveConfiguration(&configuration);
      // Each interface is released as soon as the next one has been fetched from it, whether or
      // not that fetch gave a result.
      manager->Release();
    }
    if (configuration) {
      IComponent2* root = nullptr;
      configuration->GetRootComponent3(VARIANT_TRUE, &root);
      if (root) {
        BSTR name = nullptr;
        root->GetName2(&name);
        rootName = TakeBstr(name);
        root->Release();
      }
      configuration->Release();
    }
    doc->Release();
  }
  return ComponentPathText(fullName, rootName);
}

// Puts the model back from each record before deleting the arrays. Both pair arrays share one
// count. Pointers and counts are then zeroed, so a second call does nothing.
void qmPMPageMirelle::FreeAssemblyRecords() {
  auto restore = [](COMPONENTNODE* records, int n) {
    for (int i = 0; records && i < n; ++i) records[i].RestoreModel();
    delete[] records;
  };
  restore(m_pPairsA, m_nPairs);
  restore(m_pPairsB, m_nPairs);
  restore(m_pUnmatched, m_nUnmatched);
  m_pPairsA = m_pPairsB = m_pUnmatched = nullptr;
  m_nPairs = m_nUnmatched = 0;
}

// Takes over the three arrays, which must come from new[] because they are deleted with delete[].
// Each pair array that is given must have nPairs entries.
void qmPMPageMirelle::FillAssemblyResults(COMPONENTNODE* pairsA, COMPONENTNODE* pairsB, int nPairs,
                                          COMPONENTNODE* unmatched, int nUnmatched) {
  // The highlight list points into the old records, so it is emptied before FreeAssemblyRecords
  // deletes them.
  ClearHighlights();
  if (!m_pTree) {
    // Nothing shows them: the model goes back as it was.
    for (int i = 0; pairsA && i < nPairs; ++i) pairsA[i].RestoreModel();
    for (int i = 0; pairsB && i < nPairs; ++i) pairsB[i].RestoreModel();
    for (int i = 0; unmatched && i < nUnmatched; ++i) unmatched[i].RestoreModel();
    delete[] pairsA;
    delete[] pairsB;
    delete[] unmatched;
    return;
  }
  FreeAssemblyRecords();
  m_pPairsA = pairsA;
  m_pPairsB = pairsB;
  m_pUnmatched = unmatched;
  m_nPairs = nPairs;
  m_nUnmatched = nUnmatched;
  BuildResultRoots();
  CResHandleScope scope;
  auto addComponent = [&](LONGLONG parent, COMPONENTNODE& record, int kind) {
    // Records without a component get no row but still count in the root's number.
    if (!record.component) return;
    const CString text = ComponentPathText(record.component);
    const LONGLONG row = m_pTree->Add(text, parent, 0, 0);
    TagRow(new qmmrlComponentNode(row, text, record.component, kind, &record), row);
  };
  const LONGLONG pairsRoot = m_rootRows[0];
  m_pTree->SetItemText(pairsRoot, CountText(m_pTree->GetItemText(pairsRoot), nPairs));
  // This count and the unmatched one below decide in RunCheck whether the assembly is reported as
  // symmetric.
  if (m_pDoc) m_pDoc->SetSymmetricPairCount(nPairs);
  const CString pairText = LoadResString(kTreePair);
  for (int i = 0; i < nPairs; ++i) {
    CString text;
    // Pairs are numbered from 1, and both partners become children of the pair's row.
    text.Format("%s %d", pairText.GetString(), i + 1);
    const LONGLONG row = m_pTree->Add(text, pairsRoot, 0, 0);
    TagRow(new qmmrlTreeNode(row, text), row);
    if (pairsA) addComponent(row, pairsA[i], COMPONENT_SYMMETRIC);
    if (pairsB) addComponent(row, pairsB[i], COMPONENT_SYMMETRIC);
  }
  const LONGLONG unmatchedRoot = m_rootRows[1];
  m_pTree->SetItemText(unmatchedRoot, CountText(m_pTree->GetItemText(unmatchedRoot), nUnmatched));
  if (m_pDoc) m_pDoc->SetUnsymmetricComponentCount(nUnmatched);
  for (int i = 0; unmatched && i < nUnmatched; ++i) addComponent(unmatchedRoot, unmatched[i], COMPONENT_UNSYMMETRIC);

  for (size_t i = 0; i < m_rootRows.size(); ++i)
    if (qmmrlTreeNode* node = GetRootNode(i)) node->HighlightSubtree(m_rootRows[i]);
}

// ---- Colours --------------------------------------------------------------------------------------

void qmPMPageMirelle::OnListSelectionChanged(int id, int index) {
  // Changes in other lists are ignored. ResetColours also calls this method to refresh the bar.
  if (id != kMrlListColours || !m_pOptions) return;
  const ColourCategory* category = CategoryOf(m_bIsAssembly, index);
  if (!category) return;
  SetColourBarColour(m_pColourBar, m_pOptions->*(category->value));
  CResHandleScope scope;
  m_pColourBar->SetTip(LoadResString(category->tip));
}

// Splits the colour into its channels, red from the lowest byte: 0xFF8040 gives red 64, green 128
// and blue 255. Without a control nothing happens.
void qmPMPageMirelle::SetColourBarColour(qmPMPageActiveXCtrl* holder, COLORREF colour) {
  IUnknown* control = holder ? holder->GetControl() : nullptr;
  if (!control) return;
  IDispatch* dispatch = nullptr;
  control->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(&dispatch));
  control->Release();
  if (!dispatch) return;
  CSpectrolCtrlDriver bar(dispatch);
  bar.SetColor(double(colour & 0xFF), double((colour >> 8) & 0xFF), float((colour >> 16) & 0xFF));
}

// White stands in when the bar can't be reached, so the colour dialog still has a starting colour.
COLORREF qmPMPageMirelle::GetColourBarColour(qmPMPageActiveXCtrl* holder) {
  IUnknown* control = holder ? holder->GetControl() : nullptr;
  if (!control) return 0xFFFFFF;
  IDispatch* dispatch = nullptr;
  control->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(&dispatch));
  control->Release();
  if (!dispatch) return 0xFFFFFF;
  CSpectrolCtrlDriver bar(dispatch);
  return COLORREF(bar.GetColor());
}

// The dialog starts from the colour in the bar, and cancelling changes nothing. The bar takes the
// new colour even when no category is selected, but an option is written only when one is.
void qmPMPageMirelle::EditColour() {
  CColorDialog dialog(GetColourBarColour(m_pColourBar), 0, nullptr);
  if (dialog.DoModal() != IDOK) return;
  const COLORREF chosen = dialog.GetColor();
  SetColourBarColour(m_pColourBar, chosen);
  if (!m_pOptions) return;
  if (const ColourCategory* category = CategoryOf(m_bIsAssembly, m_pListColours->GetCurrentSelection()))
    m_pOptions->*(category->value) = chosen;
}

// Both tables are reset, whichever kind of document is open. The list handler is then run for the
// current row, so the bar shows the default at once; with no row selected the bar stays as it is.
void qmPMPageMirelle::ResetColours() {
  if (!m_pOptions) return;
  for (const ColourCategory& c : kPartCategories) m_pOptions->*(c.value) = c.defaultColour;
  for (const ColourCategory& c : kAssemblyCategories) m_pOptions->*(c.value) = c.defaultColour;
  OnListSelectionChanged(kMrlListColours, m_pListColours->GetCurrentSelection());
}

// ---- The report ---------------------------------------------------------------------------------

void qmPMPageMirelle::GenerateReport() {
  if (IModelDoc* host = m_pModelDoc ? m_pModelDoc->GetModelDoc() : nullptr) {
    g_followSelection = 0;
    host->ClearSelection2(VARIANT_TRUE);
    g_followSelection = 1;
  }
  // Zero means no selected row, or no tree; then the tree is neither repainted before the report
  // nor restored after it.
  const LONGLONG selected = m_pTree ? m_pTree->GetSelectedItem() : 0;
  if (selected) {
    // Every result painted for the report's pictures.
    m_pTree->SelectItem(0);
    // Only the list is emptied here, whereas ClearHighlights would first put each record back.
    if (m_bIsAssembly)
      m_highlightedComponents.clear();
    else
      m_highlightedFaces.clear();
    for (size_t i = 0; i < m_rootRows.size(); ++i)
      if (qmmrlTreeNode* node = GetRootNode(i)) node->HighlightSubtree(m_rootRows[i]);
  }
  WriteReport();
  if (!selected || !m_pTree) return;
  // The row chosen before, with its highlight.
  for (size_t i = 0; i < m_rootRows.size(); ++i)
    if (qmmrlTreeNode* node = GetRootNode(i)) node->Select();
  if (qmmrlTreeNode* first = GetRootNode(0)) first->Select();
  // The row is selected in the control and its node is then told separately, after the roots, so
  // the chosen row has the last word on the highlight.
  m_pTree->SelectItem(selected);
  if (auto* node = dynamic_cast<qmmrlTreeNode*>(m_pTree->GetNode(selected))) {
    node->Select();
    // Records the restored node as the tree's last one, in line with the row now selected.
    m_pTree->m_pLastNode = node;
  }
}
