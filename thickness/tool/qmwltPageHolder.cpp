#include "thickness/tool/qmwltPageHolder.h"

#include "thickness/tool/qmwltCvDoc.h"

void qmwltPageHolder::OnPageClosed() {
  if (m_pDoc) m_pDoc->EndTool(false);
}
