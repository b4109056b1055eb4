// Saving the volume results of a comparison as body features (the diff set's SaveResultsTo...):
// one body feature per result body, named, grouped in feature-tree folders and, in the result
// document of an assembly comparison, coloured.
#pragma once

class CAddInDoc;

// Results of the saves.
enum { qmnvtSaveDone = 0, qmnvtSaveStopped = 2, qmnvtSaveFailed = 3, qmnvtSaveAlreadySaved = 7 };

// Set when the two compared documents are one file opened in two configurations: the saved
// features are then bound to the documents' configurations. One flag for the process.
void SetSameFileComparison(bool sameFile);
bool IsSameFileComparison();

// The number of the next result folder of the document: one more than the largest number that
// follows the characters of the folder's name (message string 87) at the start of a top-level
// feature's name; 1 when there is none. Numbers beyond 32 bits are not numbers of folders.
int NextResultFolderNumber(CAddInDoc* doc);
