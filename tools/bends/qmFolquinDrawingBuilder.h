// The bend drawings of a sheet-metal part: for every body an overview sheet (its flat pattern)
// and one sheet per bend step, each step a configuration of the part that suppresses (flat
// pattern) or unsuppresses (process bends) one more bend of the body's list, every sheet holding
// four views at one scale. One drawing per body or one for all bodies of the part; saved to the
// bodies' drawing files or left open. Before every step the free memory is compared with the
// options' share of the total: when it runs short, the part and the drawing are saved, closed
// and opened again, after asking the user once.
#pragma once

#include <list>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/mfc/CString.h"
#include "tools/bends/CQMBendPart.h"
#include "tools/bends/qmFolquinSheetLayout.h"

struct IConfigurationManager;
struct IDrawingDoc;
struct IFeature;
struct IModelDoc;
struct IModelDoc2;
struct IPartDoc;
struct ISheet;
struct IView;
class CProgressWnd;

// The machine's physical memory (the system's extended memory status).
class qmFolquinMemoryMonitor {
 public:
  void Init();
  // The available physical memory in bytes; false when the system gives no answer.
  bool GetAvailablePhysicalMemory(double& bytes) const;

  double m_dTotalPhysicalMemory = 0;
};

// Codes of a build.
inline constexpr long kFlqBuildDone = 0;
inline constexpr long kFlqBuildOutOfMemory = 13009;
inline constexpr long kFlqBuildCancelled = 13010;
inline constexpr long kFlqBuildNoTemplate = 13012;

class qmFolquinDrawingBuilder {
 public:
  // Takes its own reference on the part; `parts` is copied. Unless silent the progress window
  // is shown at once.
  qmFolquinDrawingBuilder(IModelDoc2* part, const std::list<CQMBendPart>& parts, const CString& sheetFormat,
                          const CString& secondPath, unsigned long runNumber, int allInOne, int saveToFiles, bool silent);
  ~qmFolquinDrawingBuilder();
  qmFolquinDrawingBuilder(const qmFolquinDrawingBuilder&) = delete;
  qmFolquinDrawingBuilder& operator=(const qmFolquinDrawingBuilder&) = delete;

  long Build();
  // The drawings made, in the order they were made, each with a new reference.
  std::vector<IModelDoc*> Drawings() const;

  // The steps of a build (members so that the tests can drive them one by one).
  long NewDrawing();
  void CopyDocumentSettings(IModelDoc2* part, IModelDoc2* drawing);
  void BuildBody(CQMBendBody& body);
  bool CreateStepConfiguration(long n, IFeature* feature, halvory::com::ComPtr<IConfigurationManager>& manager,
                               const CString& parent, CQMBendBody& body, bool& reopened);
  // action 0 suppresses, 1 unsuppresses the feature in the part's active configuration.
  void SetFeatureSuppression(IFeature* feature, int action);
  int RebindFeatures(IPartDoc* part, CQMBendBody& body);
  int ReopenDocuments(const CString& parent, CQMBendBody& body);
  void FinishDrawing(const CString& path);
  void AddSheet(const CString& name, bool overview, const CString& bodyName, const CString& start);
  double FitViews(ISheet* sheet, IView* base, IView* right, IView* below, IView* named);
  // The fit of a view in a quadrant; false when there is no view or it has no width or height.
  bool FitScale(IView* view, const qmFolquinBox& quadrant, double& fit);
  void ChooseSheetGeometry(ISheet* sheet);

  // What a build holds, for the tests.
  IModelDoc2* GetPart() const { return m_part.Get(); }
  IDrawingDoc* GetDrawing() const { return m_drawing.Get(); }
  const qmFolquinBox& GetSheetGeometry() const { return m_sheetGeometry; }
  const qmFolquinBox& GetQuadrant(int i) const { return m_quadrants[i]; }
  CProgressWnd* GetProgress() const { return m_pProgress; }
  int IsReopened() const { return m_bReopened; }
  int IsAborted() const { return m_bAborted; }
  int WasLowMemoryAsked() const { return m_bLowMemoryAsked; }
  double GetMemoryFactor() const { return m_dMemoryFactor; }

 private:
  bool MemoryShort();
  void Pump();
  bool Cancelled() const;
  void ShowConfiguration(const CString& name);
  CString ActiveConfigurationName() const;
  void StepProgress(int steps = 1);
  void ProgressText(int id, const CString& argument = CString());
  // The drawing opened again in place of the current one (in the list too).
  void ReplaceCurrentDrawing(const halvory::com::ComPtr<IDrawingDoc>& drawing);
  // Closes the part and the drawing (by their titles) and opens them again: the drawing from
  // `drawingFile`, the part from its file in `configuration` ("": its own), without its window
  // when asked. Null where one did not open.
  void CloseAndReopen(const CString& drawingFile, const CString& configuration, bool partInvisible,
                      halvory::com::ComPtr<IModelDoc2>& drawing, halvory::com::ComPtr<IModelDoc2>& part);

  halvory::com::ComPtr<IModelDoc2> m_part;
  std::vector<CQMBendPart> m_parts;
  CString m_strSheetFormat;
  CString m_strSecondPath;
  std::vector<halvory::com::ComPtr<IDrawingDoc>> m_drawingList;
  CString m_strRunNumber;
  qmFolquinBox m_sheetGeometry;
  qmFolquinBox m_quadrants[4];
  int m_bAllInOne = 0;
  CProgressWnd* m_pProgress = nullptr;
  int m_bSaveToFiles = 0;
  bool m_bSilent = false;
  qmFolquinMemoryMonitor m_memory;
  int m_bReopened = 0;
  int m_bLowMemoryAsked = 0;
  int m_bAborted = 0;
  double m_dAvailableMemory = 0;
  double m_dMemoryFactor = 0.1;
  // The drawing being made (one of the list, or its reopened document).
  halvory::com::ComPtr<IDrawingDoc> m_drawing;
};
