// The small object between the thickness document and its property-manager page: the document
// makes it when the tool starts and deletes it when the tool ends. It makes the page, relays
// the run command with its checks and the page's close back to the document.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"

class qmwltCvDoc;
class qmwltAnalysisParams;
class qmPMPropPageWeltham;
class qmwltDebugToolDlg;
class qmtklLibFacet;
class qmtklLibBody;
struct ICorvane;
struct IBody2;
struct IFace2;

class qmwltPageHolder {
 public:
  // Makes and shows the page.
  explicit qmwltPageHolder(qmwltCvDoc* doc);
  ~qmwltPageHolder();
  qmwltPageHolder(const qmwltPageHolder&) = delete;
  qmwltPageHolder& operator=(const qmwltPageHolder&) = delete;

  qmPMPropPageWeltham* CreatePage(ICorvane* app);
  qmwltCvDoc* GetDocument() const { return m_pDoc; }
  qmPMPropPageWeltham* GetPage() const { return m_pPage; }
  // The parameters into the page's copy and its controls.
  void LoadParams(const qmwltAnalysisParams& params);
  // Refuses a thick analysis whose limit is not above its target and a body the host's check
  // refuses (messages, shown unless a macro drives the tool); otherwise the document runs.
  bool Run(const std::vector<IBody2*>& bodies, const std::vector<IFace2*>& faces);
  // The page closed: the document ends the tool (and goes).
  void OnPageClosed();
  // The facet the display picked, for the debug window when there is one.
  void ForwardPickedFacet(qmtklLibFacet* facet, qmtklLibBody* body);
  // The debug window (only when the debug switch file asks for it), else null.
  qmwltDebugToolDlg* GetDebugDialog() const { return m_pDebugDlg; }
  bool SaveColorBarImage(const CString& path);

 private:
  qmPMPropPageWeltham* m_pPage = nullptr;
  qmwltDebugToolDlg* m_pDebugDlg = nullptr;
  qmwltCvDoc* m_pDoc;  // not owned
};
