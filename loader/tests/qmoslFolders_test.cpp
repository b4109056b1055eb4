/*
 * Runs the loader's folder walks on real trees on disk: deleting a tree, finding a file by name
 * below a folder, and listing a tree's files and folders. Each test fills its own TestFolder
 * through Touch and then checks the file system or the returned paths. Links are the recurring
 * edge case, because a walk has to treat a link as an entry and not enter its target. The last
 * test goes through the platform's request log to count deletions and make one fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "loader/qmoslFolders.h"
#include "platform/testing/TestFolder.h"
#include "platform/win/RequestLog.h"

namespace {

namespace fs = std::filesystem;
using halvory::test::TestFolder;

void Touch(const fs::path& p) {
  // An output stream does not create missing folders, so without this the file would silently not
  // appear.
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

TEST(FolderTree, DeletingRemovesEverythingButNeverFollowsLinks) {
  TestFolder root;
  fs::path tree = root / "tree", outside = root / "outside";
  Touch(tree / "a.txt");
  Touch(tree / "sub" / "deeper" / "b.txt");
  Touch(outside / "keep.txt");
  fs::create_directory_symlink(outside, tree / "sub" / "link-to-outside");
  fs::create_symlink(outside / "keep.txt", tree / "file-link");
  DeleteFolderTree(CString(tree.string()));
  // symlink_status looks at the name itself and does not follow it.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  // A link given as the folder itself is not emptied either.
  fs::create_directory_symlink(outside, root / "link");
  DeleteFolderTree(CString(root / "link"));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  DeleteFolderTree(CString());  // nothing to do
}

TEST(FolderTree, FindsAFileTwoLevelsDownInALaterSubFolder) {
  TestFolder root;
  fs::path package = root / "PKG1";
  Touch(package / "a" / "report.htm");
  Touch(package / "b" / "c" / "qmReportIndex.htm");
  EXPECT_TRUE(FolderHasReportIndex(CString(package.string())));
  EXPECT_EQ(FindFileInFolderTree(CString(package.string()), CString("qmReportIndex.htm")).str(),
            (package / "b" / "c" / "qmReportIndex.htm").string());
  EXPECT_FALSE(FolderHasReportIndex(CString((package / "a").string())));
  // An index page reached only through a link does not count.
  Touch(fs::path(root / "elsewhere") / "qmReportIndex.htm");
  fs::create_directory_symlink(fs::path(root / "elsewhere"), package / "a" / "link");
  EXPECT_FALSE(FolderHasReportIndex(CString((package / "a").string())));
}

TEST(FolderTree, CollectsFoldersBeforeTheFoldersInsideThem) {
  TestFolder root;
  fs::path top = root / "top";
  Touch(top / "x" / "y" / "f1");
  Touch(top / "f0");
  std::vector<CString> files, folders;
  CollectFolderTree(CString(top.string()), files, folders);
  // The top folder itself is not in the list. Going through the list backwards therefore reaches y
  // before x, the order in which folders can be removed.
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0].str(), (top / "x").string());
  EXPECT_EQ(folders[1].str(), (top / "x" / "y").string());
  ASSERT_EQ(files.size(), 2u);
}

// The walks make their requests through the platform: a file that cannot be deleted stays,
// with its folders, and the rest goes.
TEST(FolderTree, ASingleFailedDeletionIsPassedOver) {
  namespace log = halvory::platform::requestlog;
  TestFolder root;
  fs::path tree = root / "tree";
  Touch(tree / "a.txt");
  Touch(tree / "sub" / "b.txt");
  log::Scope scope;
  log::InjectFailure("DeleteFile", E_FAIL, 1);
  DeleteFolderTree(CString(tree.string()));
  const std::vector<std::string> names = log::Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "DeleteFile"), 2);
  // Both folders are still tried: sub goes, but tree cannot, because a.txt is left in it.
  EXPECT_EQ(std::count(names.begin(), names.end(), "RemoveDirectory"), 2);
  EXPECT_TRUE(fs::exists(tree / "a.txt"));
  EXPECT_FALSE(fs::exists(tree / "sub"));
}

}  // namespace
