// The page's report: the report generator on the page's document.
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlReportGenerator.h"

void qmPMPageMirelle::WriteReport() {
  qmmrlReportGenerator generator(m_pDoc, 0);
  generator.Generate();
}
