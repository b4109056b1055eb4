// Plain-text dumps of a finished comparison for regression runs (the diff set's
// WriteFaceCountDump, WriteVolumeDump and WriteFaceReport): UTF-8 text with "\n" line ends.
// The face report names each changed and new face by the text of its "FaceID" attribute, a
// string attribute the compared models carry on their faces.
#pragma once

#include <cstdio>

#include "framework/QMFpArray.h"

struct IEntity;
class MDLAttribDef;
class qmnvtCvFace;

// The "FaceID" definition, defined through the entity on first use and kept by the
// application (the host defines a name once a process); null while it cannot be had.
const MDLAttribDef* GetFaceIdAttributeDef(IEntity* carrier);

// One "<FACEID> ... </FACEID>" line per face, in list order.
void WriteFaceLines(const QMFpArray<qmnvtCvFace*>& faces, std::FILE* file);
