#pragma once

// The body comparison's entry operations.
//
// Array interface: compares two bodies or two face sets and hands the result over as new arrays
// of host pointers (identical pairs, modified pairs, faces only in the first set, faces only in
// the second; edges too for BodyDiffBodiesEx). Each array is made with new[] and holds exactly
// its count of pointers, each with one reference for the caller, who releases every pointer and
// deletes every array with delete[]; an empty group is a count of 0 and a null array. The i-th
// entries of the two arrays of a pair group form one pair. Outputs that are null are not
// written.
//
// Record interface: fills a BdfResult, extends it by topology or promotes its modified pairs,
// and answers an Outcome: 0, BDF_ERROR_exception or BDF_ERROR_general_error.
//
// Every operation makes the comparison's attribute definitions (setting the attribute prefix to
// its module name when none is set), and removes its marks from every face and edge and
// releases the definitions before it returns, whether it succeeds, fails or meets an exception.

#include "MIL/Outcome.h"
#include "bodydiff/BdfFacePair.h"
#include "bodydiff/BodyDiffOptions.h"
#include "bodydiff/engine/BdfTopoDiffControl.h"

struct IBody2;
struct IEdge;
struct IEntity;
struct IFace2;

// Sets the prefix when none is set and makes the four definitions through the entity. True.
bool BodyDiffBegin(IEntity* entity, const char* prefix);
// Releases the four definitions. True.
bool BodyDiffEnd();

bool BodyDiffBodies(IBody2* body1, IBody2* body2, int* nIdentical, IFace2*** identical1, IFace2*** identical2,
                    int* nModified, IFace2*** modified1, IFace2*** modified2, int* nOnly1, IFace2*** only1, int* nOnly2,
                    IFace2*** only2);
bool BodyDiffFaces(int count1, IFace2** faces1, int count2, IFace2** faces2, int* nIdentical, IFace2*** identical1,
                   IFace2*** identical2, int* nModified, IFace2*** modified1, IFace2*** modified2, int* nOnly1,
                   IFace2*** only1, int* nOnly2, IFace2*** only2);
bool BodyDiffBodiesEx(IBody2* body1, IBody2* body2, int* nIdentical, IFace2*** identical1, IFace2*** identical2,
                      int* nModified, IFace2*** modified1, IFace2*** modified2, int* nOnly1, IFace2*** only1,
                      int* nOnly2, IFace2*** only2, int* nIdenticalEdges, IEdge*** identicalEdges1,
                      IEdge*** identicalEdges2, int* nModifiedEdges, IEdge*** modifiedEdges1,
                      IEdge*** modifiedEdges2, int* nEdgesOnly1, IEdge*** edgesOnly1, int* nEdgesOnly2,
                      IEdge*** edgesOnly2);
// All faces of the body against the n faces of *faces (at least one).
bool BodyDiffBodyFaces(IBody2* body, int n, IFace2*** faces, int* nIdentical, IFace2*** identical1,
                       IFace2*** identical2, int* nModified, IFace2*** modified1, IFace2*** modified2, int* nOnly1,
                       IFace2*** only1, int* nOnly2, IFace2*** only2);

// The caller's options replace the process-wide ones (the tolerant comparison off,
// mergeSplitFaces kept) and stay in force after the call.
Outcome BdfCompareBodies(IBody2* body1, IBody2* body2, BdfResult& result, BodyDiffOptions options);
Outcome BdfCompareFaces(int count1, IFace2** faces1, int count2, IFace2** faces2, BdfResult& result,
                        BodyDiffOptions options);
Outcome TopoDiffBody(IBody2* body, void* unused, BdfResult& result, const BdfTopoDiffControl& settings);
Outcome TopoDiffRun(BdfResult& result, const BdfTopoDiffControl& settings);
// Moves every modified pair whose neighbours are all paired to identicalPairs. The options are
// not read.
Outcome OptimiserRun(BdfResult& result, BodyDiffOptions options);
