// The sheet-format file of new drawings: the record's parts, where the chooser opens, and what
// a choice or a cancel leaves.
#include <optional>

#include "framework/BstrArg.h"
#include "platform/host/ICorvane.h"
#include "platform/mfc/CDialog.h"
#include "tools/bends/FolquinIds.h"
#include "tools/bends/qmFolquinApp.h"
#include "tools/bends/qmFolquinTemplateRecord.h"
#include "tools/bends/tests/BendsFixture.h"

namespace halvory::test {
namespace {

using FlqTemplate = BendsTest;

// The scripted user who also keeps what the file chooser was opened with.
class FlqChooserAgent : public platform::ScriptedUserAgent {
 public:
  // Keeps a copy of the request before the base class answers it, so the scripted choice or cancel
  // still comes from ScriptedUserAgent and the test can look at the request afterwards.
  std::optional<std::string> ChooseFile(const platform::FileDialogRequest& request) override {
    requests.push_back(request);
    return ScriptedUserAgent::ChooseFile(request);
  }
  std::vector<platform::FileDialogRequest> requests;
};

// The folder keeps its trailing slash and the title loses folder and extension, so folder, title
// and extension joined give the path again: "/formats/iso/" + "a3-landscape" + ".crvdrt". An empty
// path gives three empty parts.
TEST_F(FlqTemplate, ThePartsOfAPath) {
  qmFolquinTemplateRecord empty{CString()};
  EXPECT_TRUE(empty.GetPath().IsEmpty());
  EXPECT_TRUE(empty.GetFolder().IsEmpty());
  EXPECT_TRUE(empty.GetFileTitle().IsEmpty());
  qmFolquinTemplateRecord record{CString("/formats/iso/a3-landscape.crvdrt")};
  EXPECT_EQ(record.GetPath(), "/formats/iso/a3-landscape.crvdrt");
  EXPECT_EQ(record.GetFolder(), "/formats/iso/");
  EXPECT_EQ(record.GetFileTitle(), "a3-landscape");
}

// Each row sets the host's folders, scripts one answer, browses once and then checks both the
// request and the record.
TEST_F(FlqTemplate, WhereTheChooserOpensAndWhatItLeaves) {
  ASSERT_NE(StartTool(), nullptr);
  struct Row {
    const char* name;
    const char* path;         // the record's path before
    const char* preference;   // the host's sheet-format folders
    std::optional<std::string> chosen;
    const char* initialFolder;
    const char* pathAfter, *folderAfter, *titleAfter;
  };
  const Row rows[] = {
      {"no path: the first of two folders", "", "/sheets/a;/sheets/b", "/sheets/a/a4.crvdrt", "/sheets/a",
       "/sheets/a/a4.crvdrt", "/sheets/a/", "a4"},
      {"no path: the one folder", "", "/sheets/only", "/sheets/only/b.crvdrt", "/sheets/only", "/sheets/only/b.crvdrt",
       "/sheets/only/", "b"},
      {"no path, no folders: none", "", "", "/x/c.crvdrt", "", "/x/c.crvdrt", "/x/", "c"},
      {"a path: its own folder", "/mine/old.crvdrt", "/sheets/a;/sheets/b", "/mine/new.crvdrt", "/mine/",
       "/mine/new.crvdrt", "/mine/", "new"},
      {"cancel keeps path, title and folder", "/mine/old.crvdrt", "/sheets/a", std::nullopt, "/mine/", "/mine/old.crvdrt",
       "/mine/", "old"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_app->SetUserPreferenceStringValue(7, BstrArg(CString(r.preference)), &ok);
    // A new agent for each row starts with no requests, so the count of one and the front element
    // belong to this row's Browse alone.
    FlqChooserAgent agent;
    platform::ScopedUserAgent scope(agent);
    agent.ExpectFile(r.chosen);
    qmFolquinTemplateRecord record{CString(r.path)};
    record.Browse();
    // Must stop the test on a mismatch, as front() on an empty vector is undefined.
    ASSERT_EQ(agent.requests.size(), 1u);
    const platform::FileDialogRequest& q = agent.requests.front();
    EXPECT_TRUE(q.open);
    // A folder from the host's list comes without a trailing slash ("/sheets/a"), while the
    // record's own folder comes with it ("/mine/").
    EXPECT_EQ(q.initialFolder, r.initialFolder);
    EXPECT_EQ(q.title, "Choose a sheet format");
    EXPECT_EQ(q.filter, "Sheet formats (*.crvdrt)|*.crvdrt||");
    EXPECT_EQ(q.defaultExtension, ".crvdrt");
    EXPECT_NE(q.flags & OFN_FILEMUSTEXIST, 0u);
    // After a cancel these three still hold the values from before, which the last row checks with
    // "/mine/old.crvdrt".
    EXPECT_EQ(record.GetPath(), r.pathAfter);
    EXPECT_EQ(record.GetFolder(), r.folderAfter);
    EXPECT_EQ(record.GetFileTitle(), r.titleAfter);
  }
}

}  // namespace
}  // namespace halvory::test
