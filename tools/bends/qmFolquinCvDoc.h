// The bend sequence tool's wrapper of one host part for one run of the tool: Run checks the
// document, collects the bends of its sheet-metal bodies and leaves out the suppressed ones;
// the part records are kept in tree order and in the user's order, which the page and the
// automation object change and from which the drawings are made.
//
// qmFolquinCvPartDoc follows the host's selection in the same part while the page is open.
#pragma once

#include <list>
#include <vector>

#include "framework/CCvModelDoc.h"
#include "framework/CCvPartDoc.h"
#include "tools/bends/CQMBendPart.h"

struct IBody2;
struct IFeature;
struct IModelDoc;
class qmPMPageFolquin;

// Whether a folder path ends with a path separator ("/" or "\\").
bool FolquinEndsWithSeparator(const CString& folder);

class qmFolquinCvDoc : public CCvModelDoc {
 public:
  using PartList = std::list<CQMBendPart>;

  // Takes over the caller's reference on doc.
  explicit qmFolquinCvDoc(IModelDoc* doc);
  ~qmFolquinCvDoc() override;

  // Checks the document and collects its bends; the codes of FolquinIds.h. Every code but 0
  // and -1 drops the document (this object is deleted). Without `silent` each failure is told
  // to the user.
  long Run(bool silent);
  // After the page closed: generates when it was accepted, then drops the document; the
  // application's answer.
  int Finish();
  // Chooses the run number and makes the drawings; the builder's code.
  long Generate(const CString& sheetFormat, const CString& drawingPath, int allInOne, int saveOutput);
  // Raises the run number until no planned step configuration name is one the part has
  // (ignoring case); the number chosen.
  unsigned long ChooseRunNumber();
  // The step configuration names of a body for run number `run`: step 0 first (empty when the
  // body has neither a flat pattern nor process bends), then one per bend.
  std::vector<CString> StepConfigurationNames(const CQMBendBody& body, unsigned long run);
  void AssignDrawingPaths(int allInOne, const CString& folder, const CString& name);
  // 1 when the drawing file of some body record exists.
  int AnyDrawingFileExists() const;
  int GetBodyCount() const;
  qmPMPageFolquin* GetPage() const { return m_bPageOpen ? m_pPage : nullptr; }

  // The automation object's operations on the body records of the user's order.
  // New references in `features` (the caller releases them); 0 without a record or bends.
  long GetBendList(IBody2* body, std::vector<IFeature*>& features);
  long SetBendOrder(IBody2* body, long count, IFeature* const* features);
  long SetDrawingFileName(IBody2* body, const CString& name);
  long GenerateForAutomation(const CString& sheetFormat, CString folder, int perBody, CString name, int overwrite,
                             std::vector<IModelDoc*>& drawings);

  // What the page reads and writes.
  PartList m_treeOrderParts;
  PartList m_userOrderParts;
  qmPMPageFolquin* m_pPage = nullptr;
  unsigned long m_nRunNumber = 0;
  int m_bFlatPatternSuppressed = 0;
  std::vector<IModelDoc*> m_drawings;  // one reference each
  int m_bBendsLeftOut = 0;
  CString m_strSheetFormatPath;
  CString m_strDrawingPath;
  int m_bAllInOne = 0;
  int m_bSaveOutput = 0;
  int m_bAccepted = 0;
  int m_bBodiesLeftOut = 0;
  int m_bPageOpen = 0;

 private:
  void AssignDrawingPaths(int allInOne, const CString& folder, const CString& name, const qmPMPageFolquin* page);
  // The body record whose name is the host body's (case matters); null when none is.
  CQMBendBody* FindBodyRecord(IBody2* body);
  void RemoveSuppressedBends();
  // Hands the document back to the application, which deletes it.
  int Drop();
  void ReleaseDrawings();
};

class qmFolquinCvPartDoc : public CCvPartDoc {
 public:
  // Takes over the caller's reference on doc.
  explicit qmFolquinCvPartDoc(IModelDoc* doc) : CCvPartDoc(doc) {}
  // A new selection in the part: the last selected feature selects its bend on the open page.
  int OnPartEvent5() override;
};
