#include "compare/features/qmsrvDiffSet.h"

qmsrvDiffSet::qmsrvDiffSet(qmsrvDoc* document1, qmsrvDoc* document2) : m_pDoc1(document1), m_pDoc2(document2) {}

qmsrvDiffSet::~qmsrvDiffSet() = default;
