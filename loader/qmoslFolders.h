// Folder walks of the loader's clean-up: the data folder at shut-down and the report packages
// of the temporary folder. A symbolic link is never followed: it is removed as an entry of its
// own, and a folder reached through one is never entered or emptied.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"

// Deletes the folder with everything in it (nothing for an empty path, or for a path that is
// not a real folder). Single failures are passed over.
void DeleteFolderTree(const CString& folder);
// The full path of the first file called `name` in the folder or below it; empty when none.
CString FindFileInFolderTree(const CString& folder, const CString& name);
// Whether "qmReportIndex.htm" lies in the folder or below it.
bool FolderHasReportIndex(const CString& folder);
// Appends the folder's sub-folders (each before the folders inside it) and files.
void CollectFolderTree(const CString& folder, std::vector<CString>& files, std::vector<CString>& folders);
