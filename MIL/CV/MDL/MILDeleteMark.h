#pragma once

// Marks on faces that are to be deleted. The host copies attributes with a body, so the
// marked faces of a copy are found again by their marks. Only a mark's presence counts.
// Marking, testing and clearing work without MILDefineDeleteMark: the first mark made
// defines the attribute through the entity it marks.

#include "MIL/CV/MDL/MDLBody.h"
#include "MIL/CV/MDL/MDLFace.h"
#include "MIL/MDLAttribDef.h"

// Defines the mark's attribute (prefix + "TRV_AFR_DELFAS_ATTRIB_DEF") unless it exists.
void MILDefineDeleteMark(const MDLEntity& entity);
void MILReleaseDeleteMark();
// The definition, null until defined.
const MDLAttribDef* MILDeleteMarkDef();

void MILSetDeleteMark(const MDLEntity& entity);
void MILSetDeleteMark(const MDLFace& face);
bool MILHasDeleteMark(const MDLFace& face);
// Removes the mark only; an object attached under another definition stays.
void MILClearDeleteMark(const MDLFace& face);
void MILClearDeleteMarks(const MDLBody& body);
