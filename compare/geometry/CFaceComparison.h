// The face comparison of two compared documents: the body comparison engine pairs the faces of
// both documents; every compared face carries a link mark for the time of the run so that the
// faces the engine hands back can be traced to the documents; the engine's output becomes the
// documents' face records (same, new and changed faces) and the outcome is classified.
#pragma once

#include "framework/QMFpArray.h"

struct IFace2;
class CAddInDoc;
class CDiffSet;
class qmnvtCvFace;

// Results of RunFaceComparison.
enum { qmnvtFaceRunDone = 0, qmnvtFaceRunFailed = 2, qmnvtFaceRunNoFaces = 3 };
// Results of ClassifyFaceResult.
enum { qmnvtFacesNotRun = 0, qmnvtFacesDiffer = 1, qmnvtFacesIdentical = 2, qmnvtFacesNothingInCommon = 3 };

// 0 done, 2 the engine failed or the user stopped the run, 3 a document without faces. On
// 2 and 3 no record is stored and no face keeps a link mark.
int RunFaceComparison(CDiffSet& set, CAddInDoc* doc1, CAddInDoc* doc2);
void AttachLinkAttributes(IFace2** faces, int count);
void RemoveLinkAttributes(IFace2** faces, int count);
// Appends one record per marked face of the engine's array; a face that stands again in the
// list keeps the number it got first.
void MakeFaceRecords(QMFpArray<qmnvtCvFace*>& list, IFace2** faces, int count, CAddInDoc* doc);
int ClassifyFaceResult(const CDiffSet& set);
// The optional body check of both documents (setting "CheckBody" 1): false when the user stops
// the run or declines to go on with a document whose bodies fail the check.
bool CheckDocumentBodies(CAddInDoc* doc1, CAddInDoc* doc2);
// The face comparison without the driver: checks the bodies, compares, and on success shows the
// documents and makes the set the application's current one when it has none. faceStatus
// receives the face status (1 when nothing ran), displayed 0 when the documents were shown.
void RunFaceComparisonOnly(CAddInDoc* doc1, CAddInDoc* doc2, CDiffSet*& set, int& faceStatus, int& displayed);

// The definition of the link marks; null before the first comparison.
class MDLAttribDef;
const MDLAttribDef* GetLinkAttributeDefinition();

// The tolerance a setting gives the engine: the stored value, or the setting's default when
// the value is not a number, infinite or negative.
double FaceComparisonTolerance(double stored, double fallback);
