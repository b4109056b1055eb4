#include "compare/geometry/CDumpHtml.h"

#include "compare/geometry/CDiffSet.h"
#include "ui/qmRepWriter.h"

CDumpHtml::CDumpHtml(CDiffSet* set, bool attach) : m_pDiffSet(set), m_bAttach(attach) {}

CDumpHtml::~CDumpHtml() = default;

// The pages are not written by this build yet: every request answers false and leaves no file.
bool CDumpHtml::CreateReport(int, CString, CString, int, int) { return false; }

bool CDumpHtml::WriteReportPages(const CString&) { return false; }

void CDumpHtml::WriteTitle(CString) {}
void CDumpHtml::WriteResults() {}
void CDumpHtml::WriteViews() {}
void CDumpHtml::WriteOptions() {}
void CDumpHtml::WriteColorKey() {}
void CDumpHtml::GetReportViewNames(std::vector<CString>& names) { names.clear(); }
bool CDumpHtml::ConfirmReportLocation(bool, CString) { return false; }
