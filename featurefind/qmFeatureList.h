// The base of the per-feature-type lists of the find/replace control. A part document holds one
// list per supported host feature type; the main window sends every command to the current
// one: find the features of the type that match the find model and show them in the result
// tree, write replacement values into the found or the selected features, suppress or
// unsuppress them. A list class names its host types and makes its models (CreateModel); the
// find walk and the replace write are this base's, the same for every type.
#pragma once

#include <functional>
#include <unordered_set>
#include <string>

#include <vector>

#include "featurefind/qmAPSFeature.h"
#include "framework/QMFpArray.h"
#include "platform/mfc/CString.h"

class CCvModelDoc;
class modFeature;
struct IComponent2;
class qmrvnCvPartDoc;
struct IFeature;
struct IModelDoc;
struct qmrvnComponentRecord;

class qmFeatureList {
 public:
  qmFeatureList();
  // Frees the buffers of the arrays; neither the found features nor the candidates are deleted
  // (the main window's runs call DeleteFound and DeleteCandidates first).
  virtual ~qmFeatureList();
  qmFeatureList(const qmFeatureList&) = delete;
  qmFeatureList& operator=(const qmFeatureList&) = delete;

  // Per type: the replace dialog of `list` prefilled from the first selected feature; on OK
  // the dialog's values go into the replace model (true).
  virtual bool EditReplaceValues(int ignored, qmFeatureList* list) = 0;
  // Per type: the find dialog; on OK its values go into the find model (true).
  virtual bool EditFindValues() = 0;
  // Per type: the feature's definition into the find dialog and model; false for a feature
  // that gives no definition of the list's type.
  virtual bool TakeFindValuesFromFeature(IFeature* feature) = 0;
  // Per type: every find parameter cleared (value 0, operator 0), the find dialog made anew.
  virtual void ResetFindValues() = 0;
  // The replace run over the selected, respectively the found features.
  virtual void ReplaceInSelected();
  virtual void ReplaceInFound();
  virtual void LoadColumnTitles() {}
  // Per type: the row of one found feature through InsertResultItem; state 0 inserts, any
  // other state sets the text of the item at position `index`.
  virtual void AddResultRow(modFeature* feature, int index, int state) = 0;
  // FindAll, keeping a match only when volumeMode is 0, or it is 1 and the volume the match adds
  // lies within tolerancePercent of referenceVolume.
  virtual void FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode,
                                   IFeature* reference, double tolerancePercent, double referenceVolume);
  // Finds every feature of the type that matches the find model.
  virtual void FindAll(bool includeSuppressed, bool includeUnsuppressed);
  virtual CString& GetClassName(CString& out) = 0;
  // Looks every found feature up again after the model changed; refreshes the tree images.
  virtual void RebindFound();
  // Clears the host selection of the current document and the host-selection mark of every
  // found feature.
  virtual void ClearFoundMarks(int ignored);
  // 1 when writing the replace model into the feature could change it.
  virtual int NeedsReplace(modFeature* feature, modFeature* replaceModel) { return 1; }

  // The find walk's step: the next feature of the list's type after the cursor (the first of
  // the document when first), with the match, under the include flags. False when the walk
  // has ended.
  bool FindStep(bool first, bool includeSuppressed, bool includeUnsuppressed, modFeature** current, modFeature** match);

  // Writes `model`'s values (operator 7 skipped) into `feature` and has the host take them.
  // False, changing nothing, for a feature whose host status is not 0, that is suppressed or
  // flagged; a write the host refuses shows message 2703 and writes the feature's earlier
  // values back (false).
  bool ApplyReplace(modFeature* model, modFeature* feature);

  // Empties `selected` and `selectedIndex`.
  void ResetSelected();
  // Remove repeated pointers (the first stays), delete every found feature, respectively every
  // candidate, and empty the list.
  void DeleteFound();
  void DeleteCandidates();

  // The scan of one host type (the small-feature search walks it): the next feature of exactly
  // `typeName` after the last one reached (the first of `document`'s model with `first`), with
  // host status 0 and a definition, read by CreateModel (the caller owns it); null at the end of
  // the document or after a stop.
  modFeature* SeekOfType(CCvModelDoc* document, const CString& typeName, bool first);

  // ---- simplification (qmSimplifyCandidates.cpp) -------------------------------------------
  // The small-feature search of the current part with the main window's factor and categories:
  // mode 1 by volume change, any other by size (mode 0 takes the factor / 0.1). Every candidate's
  // feature joins `found` with its row.
  virtual void FindCandidates(int ignored1, int ignored2, int mode);
  // The same for one component of an assembly on `document`, the component's part document
  // (made the work document by the caller, this list's `found` and `candidates` empty): the
  // component shows its referenced configuration, and every candidate and its feature take the
  // component; `record` and its assembly get them too.
  virtual void FindCandidatesInComponent(qmrvnCvPartDoc* document, qmrvnComponentRecord* record, int mode);
  // The row of a candidate: its display name, label and criterion text, the two sizes (lengths
  // in the document's units, or with volumeSizes volumes, the second times the simplification
  // factor), string 3035; AddCandidateRowWithText puts `leading` first. Both hand the row to
  // InsertResultItem, which shows its first text.
  void AddCandidateRow(qmAPSFeature* candidate, int index, int state, bool volumeSizes);
  void AddCandidateRowWithText(const CString& leading, qmAPSFeature* candidate, int index, int state,
                               bool volumeSizes);
  static std::vector<CString> CandidateRowTexts(qmAPSFeature* candidate, bool volumeSizes);

  // ---- operations on found features (qmFeatureListOps.cpp) --------------------------------
  // The result tree: state 0 inserts found[index] as the root's last child (false when a part
  // already shows that text), another state sets the text of the child at `index`.
  bool InsertResultItem(const CString& text, int index, int state);
  // Items whose text is string 2739 get an empty text; true when one did.
  bool ClearReplacedMarks();
  // which: 1 the selected, 2 the found features; other values count nothing.
  int CountSuppressed(int which, bool suppressed);
  void CountShownSuppressed(int which, int& shownSuppressed, int& other);
  int CountFlagged(int which);
  // The information message of a replace that leaves features unchanged (2704, 114, 112).
  void ShowReplaceSummary(int suppressedCount, int flaggedCount);
  bool SelectForSuppression(modFeature* feature, bool suppress);
  void SelectFeatures(bool onFound, bool suppress);
  void SetSuppression(bool suppress, bool onFound);
  // The volume the named feature adds to the active document's model, measured with the
  // roll-back bar just before and just after it; the bar, the view's graphics updating and the
  // tree's updating are given back on every way out.
  static bool MeasureFeatureVolume(const CString& featureName, double& volume);
  bool IsVolumeWithinTolerance(const CString& featureName, double tolerancePercent, double referenceVolume);

  // ---- work configurations of an assembly's components (qmFeatureListConfigurations.cpp) ----
  // Before an assembly's suppression run: every feature of `found` (onFound) or of `selected`
  // that the run will change gets the work configuration of its component's model as its
  // configuration to use, made (derived from the configuration the component referenced) and
  // referenced by the component where none applies yet.
  void PrepareComponentConfigurations(bool suppress, bool onFound);
  void AssignWorkConfiguration(bool suppress, modFeature* feature, const CString& componentPath);
  // The work configuration of the component's model for `parentConfiguration`: an earlier
  // one of this run reused (the component switched to it), none when the parent already is a
  // work configuration of the model, else a new one. Empty when none applies.
  void GetOrCreateWorkConfiguration(CString& result, const CString& componentName, IComponent2* component,
                                    const CString& parentConfiguration);

  QMFpArray<modFeature*> found;
  QMFpArray<modFeature*> selected;
  QMFpArray<qmAPSFeature*> candidates;
  QMFpArray<int> selectedIndex;
  modFeature* findModel = nullptr;
  modFeature* replaceModel = nullptr;
  bool suppressOnFound = false;

 protected:
  // Whether the list finds features of the host type name (compared exactly).
  virtual bool IsListType(const CString& typeName) const = 0;
  // A new model of the list's kind for a host feature of type `typeName`, reading its
  // definition; with a null feature an empty model (the scratch and work models).
  virtual modFeature* CreateModel(IFeature* feature, IModelDoc* document, const CString& typeName) = 0;
  // The replace run's model for one feature: a work model with the feature's values and the
  // replace model's over them (owned by the caller). A list whose replace writes otherwise
  // overrides it.
  virtual modFeature* PrepareReplaceModel(modFeature* feature);
  // Whether a feature the walk reached meets the criteria: the find model's score lies within
  // 1e-9 of 1 (every feature without a find model).
  virtual bool Matches(modFeature* feature);
  static bool ScoreMatches(modFeature* model, modFeature* feature);
  // The walk shared by FindAll and FindBySimilarVolume.
  void RunFind(bool includeSuppressed, bool includeUnsuppressed, int volumeMode, double tolerancePercent,
               double referenceVolume);
  // One walk of a find: every match the volume filter admits joins the found features and gets
  // its row (AddResultRow with `matches`, which counts the rows of the whole run). False when a
  // stop ended the walk.
  bool FindPass(bool includeSuppressed, bool includeUnsuppressed, int volumeMode, double tolerancePercent,
                double referenceVolume, int& matches);
  // One walk over the work document's features of the list's type under the include flags:
  // `take` gets each match and answers whether the list keeps it (a match not kept is
  // deleted); the stop check follows every match. False when a stop ended the walk.
  bool WalkMatches(bool includeSuppressed, bool includeUnsuppressed, const std::function<bool(modFeature*)>& take);
  // The volume filter of a find: mode 0 admits every match, mode 1 those whose volume lies
  // within the tolerance of the reference, other modes none.
  bool VolumeAdmits(modFeature* match, int volumeMode, double tolerancePercent, double referenceVolume);
  // Whether there is a document to search: the work document with its host document.
  static bool HasWorkDocument();
  // The row of a found feature that has a reader, by its display name, while the application's
  // active document has its host document (InsertResultItem's answer; false otherwise).
  bool InsertFeatureRow(modFeature* feature, int index, int state);
  // The replace run shared by ReplaceInSelected and ReplaceInFound: RunReplaceOver writing the
  // replace values over each feature.
  void RunReplace(bool onSelected);
  // The frame of a list's own replace run: the summary of the features it leaves alone, then,
  // each after a step report, `each` for every selected feature with its line, or for the found
  // feature each result line shows (a line the tree lacks, or one naming no found feature, is
  // skipped); the stop check follows every feature.
  void RunReplaceOver(bool onSelected, const std::function<void(modFeature*, int line)>& each);
  // The found feature result line `line` shows (its item data; line k is found[k] without a
  // tree), or null.
  modFeature* FoundOfLine(int line);

 private:
  // Moves the cursor to the next feature of the list's type and makes its model.
  modFeature* NextFeatureOfType();
  // The same on `host` for features of exactly `typeName` (null: the list's types).
  modFeature* NextFeatureOf(IModelDoc* host, const CString* typeName);
  void ReleaseCursor();

  IFeature* m_pCursor = nullptr;
  // The progress total of the running walk; -1 before its first step.
  int m_nWalkTotal = -1;
  // In an assembly: the number of features the last suppression run left suppressed.
  int m_nAssemblyKeptCount = 0;
  // The row texts the result tree shows, so that a part's duplicate-name test is a lookup.
  std::unordered_set<std::string> m_rowTexts;
  int m_nRowTextsFor = -1;
};

// A text the host answers of a feature through one of its getters (its name, its type name);
// empty without a feature or an answer.
CString RvnFeatureText(IFeature* feature, HRESULT (IFeature::*getter)(BSTR*));

// The host's type name of a feature; empty without a feature or an answer.
CString RvnFeatureTypeName(IFeature* feature);

// The image pair of a feature kind in the result tree (normal image; the suppressed one follows).
int FeatureImageIndex(int typeId);

// The current list := the one of the 24 whose type string (in the part document's table
// order) equals `typeText` exactly; unchanged when none does.
void SelectListByTypeText(const CString& typeText, qmFeatureList* const* lists, qmFeatureList*& current);
