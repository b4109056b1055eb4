// What the journal tests share: a host application of the stand-in host reached through a
// small application object, a derived journal manager that writes a tool run as the tools
// do, and the golden files.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "journal/JournalManager.h"
#include "journal/qmMacrocvCmdObject.h"
#include "journal/qmMacrocvFile.h"
#include "platform/host/app/HostObjects.h"

namespace halvory::test {

// The application object's part the journal manager relies on.
struct TestApp {
  ICorvane* host = nullptr;
  ICorvane* GetCorvaneApp() const { return host; }
};

// A tool's manager: banner, the shared add-in line, the tool's interface line and its Init.
class ToolJournal : public JournalManager {
 public:
  explicit ToolJournal(TestApp* app, int toolId = 3, const char* toolVariable = "cvHalvoryTolvane")
      : JournalManager(app),
        m_banner(new qmMacrocvCommentObject(qmMacrocvCmdGetToolInterface::ToolName(toolId), 0)),
        m_tool(new qmMacrocvDimObject(3, toolVariable)),
        m_toolLine(new qmMacrocvCmdGetToolInterface(m_tool.get(), GetAddinVariable(), toolId)),
        m_init(new qmMacrocvCmdVoid(GetStatusVariable(), m_tool.get(), "Init")) {}

  void BuildRun() {
    GetFile()->Reset();
    GetFile()->AddObject(m_banner.get());
    GetFile()->AddObject(GetAddinLine());
    GetFile()->AddObject(m_toolLine.get());
    GetFile()->AddObject(m_init.get());
  }

 private:
  std::unique_ptr<qmMacrocvCommentObject> m_banner;
  std::unique_ptr<qmMacrocvDimObject> m_tool;
  std::unique_ptr<qmMacrocvCmdGetToolInterface> m_toolLine;
  std::unique_ptr<qmMacrocvCmdVoid> m_init;
};

// The stand-in host of this test process. It lives until the process ends; each test reads
// the lines recorded since it began.
inline host::HostApplication& SharedHost() {
  static host::HostApplication* const host = host::CreateHostApplication().Detach();
  return *host;
}

class RecordedLines {
 public:
  RecordedLines() : m_start(SharedHost().Journal().size()) {}
  std::vector<std::string> Lines() const {
    const std::vector<std::string>& all = SharedHost().Journal();
    return std::vector<std::string>(all.begin() + std::ptrdiff_t(m_start), all.end());
  }

 private:
  std::size_t m_start;
};

inline std::vector<std::string> GoldenLines(const std::string& name) {
  std::ifstream in(std::string(JOURNAL_TEST_DATA) + "/" + name, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace halvory::test
