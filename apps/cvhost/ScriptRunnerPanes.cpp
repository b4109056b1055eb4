// cvhost's own task panes and pages: a control put into a task pane by its ProgID, connected to
// the host and started as the loader does (dispatch ids 1 and 2), whose close event (dispatch id
// 1 of its event interface) is printed and lets the pane go; and an HTML page (a report's index)
// drawn by headless Chromium into a picture.
#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/host/ITaskpaneView.h"

// Three script commands enter through RunPaneCommand, which returns true with `handled` false for
// any other words. `render` runs a browser as a child process and accepts its picture after
// reading the size from the PNG header. `print report` decodes a stored page to UTF-8, cuts it
// into rows and prints them. `pane` creates a view, puts the control into it, enters it in the
// PaneState list and then links its events, before the control is connected and started. PaneState
// owns the open panes from then on, and both the close event and its destructor let them go
// through Close.
extern char** environ;

namespace halvory::cvhost {

namespace fs = std::filesystem;

const char* const kPaneHelp =
    "  pane <ProgID>                   a task pane with that control, connected (the host) and\n"
    "                                  started as the loader does; its close event is printed and\n"
    "                                  lets the pane go\n"
    "  print report <folder>           the rows of a report's tables, their cells joined by |\n"
    "  render <page> <picture>         an HTML page drawn by headless Chromium into a PNG picture\n"
    "                                  (said and skipped where Chromium is missing)\n";

// The panes the script opened that are still open, with their controls' close-event links.
struct ScriptRunner::PaneState {
  // Each pane sits on the heap behind a unique_ptr, because its event handler keeps a raw pointer
  // to it that must stay valid while the vector grows or shifts. `point` and `cookie` belong
  // together: they are what ends the event link, and `point` is empty when no link was made.
  struct Pane {
    std::string progId;
    com::ComPtr<ITaskpaneView> view;
    com::ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    com::ComPtr<com::EventSink> sink;
  };
  std::vector<std::unique_ptr<Pane>> panes;
  // The sinks of closed panes: a sink may close its pane while its own event runs.
  std::vector<com::ComPtr<com::EventSink>> retired;

  // Lets a pane go as the loader does on its control's close event.
  void Close(Pane* pane) {
    // The pane is looked up by address, so a pointer that has already left the list is never
    // dereferenced and the call does nothing.
    for (auto it = panes.begin(); it != panes.end(); ++it) {
      if (it->get() != pane) continue;
      // Taking the pane out of the list before calling into the control means that a nested Close
      // for the same pane finds nothing, while the object itself lives until this function
      // returns.
      std::unique_ptr<Pane> gone = std::move(*it);
      panes.erase(it);
      // The event link is ended before the view is deleted, so deleting the view does not report
      // back through this connection.
      if (gone->point) gone->point->Unadvise(gone->cookie);
      // The handler now running may belong to this sink. Releasing it here could destroy the
      // handler under its own feet, so it is kept until the PaneState goes.
      retired.push_back(std::move(gone->sink));
      VARIANT_BOOL ok = VARIANT_FALSE;
      if (gone->view) gone->view->DeleteView(&ok);
      return;
    }
  }
  // Close removes the pane it is given, so the loop ends; the pane opened last goes first.
  ~PaneState() {
    while (!panes.empty()) Close(panes.back().get());
  }
};

namespace {

// Reads just the first 24 bytes: the signature (8), the first chunk's length and type (8), then
// width and height (4 each). A shorter file or a wrong signature gives false and leaves both sizes
// untouched.
bool PngSize(const std::string& path, std::uint32_t& width, std::uint32_t& height) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!std::equal(kSignature, kSignature + 8, header)) return false;
  // PNG numbers are big-endian: the bytes 00 00 04 B0 give 4 * 256 + 176 = 1200.
  auto big = [&](int at) {
    return (std::uint32_t(header[at]) << 24) | (std::uint32_t(header[at + 1]) << 16) |
           (std::uint32_t(header[at + 2]) << 8) | std::uint32_t(header[at + 3]);
  };
  width = big(16);
  height = big(20);
  return true;
}

// A file's address for the browser: every byte outside the unreserved set percent-encoded.
std::string FileUrl(const fs::path& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // The bytes are taken as unsigned char because isalnum is undefined for negative values and `c
  // >> 4` indexes the digit table. A space (0x20) becomes %20. The path is made absolute first,
  // since a file URL has no working directory to start from.
  for (unsigned char c : fs::absolute(path).lexically_normal().string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += char(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

// The text of an HTML fragment: tags dropped, the five entities and &nbsp; read, blanks folded.
std::string PageText(const std::string& html) {
  std::string text;
  bool inTag = false;
  // Tags are dropped and entities read in the same pass, so a `<` that comes from `&lt;` is text
  // and cannot open a tag: `<td>a &lt; b</td>` gives `a < b`.
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (c == '<') {
      inTag = true;
      continue;
    }
    if (c == '>') {
      inTag = false;
      continue;
    }
    if (inTag) continue;
    if (c == '&') {
      static const std::pair<const char*, const char*> kEntities[] = {
          {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
      bool read = false;
      for (const auto& [entity, character] : kEntities)
        if (html.compare(i, std::strlen(entity), entity) == 0) {
          text += character;
          // The loop's own increment takes the last step. What an entity yields is not read again,
          // so `&amp;lt;` gives the text `&lt;`.
          i += std::strlen(entity) - 1;
          read = true;
          break;
        }
      // An ampersand that starts none of the listed entities falls through and is kept as it
      // stands.
      if (read) continue;
    }
    text += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  }
  std::string folded;
  // A blank is kept when text stands before it and that text does not already end in one.
  for (char c : text)
    if (c != ' ' || (!folded.empty() && folded.back() != ' ')) folded += c;
  while (!folded.empty() && folded.back() == ' ') folded.pop_back();
  return folded;
}

// The text of a page as stored: UTF-16 little-endian behind its byte-order mark (the reports'
// form) read into UTF-8 by the C library's converter; anything else as it stands.
std::string PageBytesAsUtf8(const std::string& bytes) {
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE)
    return bytes;
  iconv_t convert = iconv_open("UTF-8", "UTF-16LE");
  if (convert == reinterpret_cast<iconv_t>(-1)) return bytes;
  // A two-byte unit needs at most three bytes in UTF-8, and a surrogate pair turns four bytes into
  // four, so the buffer cannot run out: 10 bytes of input need at most 15 and get 36.
  std::string in = bytes.substr(2), out(in.size() * 2 + 16, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t fromLeft = in.size(), toLeft = out.size();
  // iconv moves the pointers and counts as it goes, so after a skipped unit the next call carries
  // on from there. A single odd byte at the end is left unread, and an error other than EILSEQ
  // ends the reading with what was converted so far.
  while (fromLeft > 1 && iconv(convert, &from, &fromLeft, &to, &toLeft) == std::size_t(-1)) {
    if (errno != EILSEQ) break;
    // A unit that is no character (an unpaired surrogate) is skipped.
    from += 2;
    fromLeft -= 2;
  }
  iconv_close(convert);
  out.resize(out.size() - toLeft);
  return out;
}

// Every table row of a report page with text in it, its cells joined by " | ".
std::vector<std::string> ReportRows(const std::string& page) {
  std::vector<std::string> rows;
  std::size_t at = 0;
  while ((at = page.find("<tr", at)) != std::string::npos) {
    std::size_t end = page.find("<tr", at + 3);
    const std::size_t closed = page.find("</tr>", at);
    // A row ends at its `</tr>` or at the next `<tr`, whichever comes first, so a row without a
    // closing tag does not swallow the one after it. With neither, it runs to the end of the page.
    if (closed != std::string::npos && (end == std::string::npos || closed < end)) end = closed;
    const std::string row = page.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::vector<std::string> cells;
    std::size_t cell = 0;
    while ((cell = row.find("<t", cell + 1)) != std::string::npos) {
      if (row.compare(cell, 3, "<td") != 0 && row.compare(cell, 3, "<th") != 0) continue;
      // npos is the largest size_t, so the smaller of the two results is the nearer cell, or npos
      // when this is the last one. Closing tags inside the piece are dropped by PageText.
      const std::size_t next = std::min(row.find("<td", cell + 3), row.find("<th", cell + 3));
      const std::string text = PageText(row.substr(cell, next == std::string::npos ? std::string::npos : next - cell));
      // Empty cells leave no gap: cells `a`, empty and `c` are joined as `a | c`.
      if (!text.empty()) cells.push_back(text);
    }
    if (!cells.empty()) {
      std::string joined;
      for (const std::string& c : cells) joined += (joined.empty() ? "" : " | ") + c;
      rows.push_back(joined);
    }
    at += 3;
  }
  return rows;
}

// Runs the program with its output going to `log`; its exit code, or -1 when it did not start.
int RunQuietly(const std::vector<std::string>& argv, const std::string& log) {
  // The actions run in the child in the order they are added: descriptor 1 must already be the log
  // when 2 is duplicated from it, so that both streams share one file and one offset.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  // The pointers lead into argv's strings, which outlive the spawn call; the list must end with a
  // null pointer.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A program ended by a signal is given as 128 plus the signal's number, as shells do: signal 9
  // gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// Expects at least one word. `handled` tells whether the command belongs here, while the result
// tells whether it went well, so an unknown command gives true with `handled` false.
bool ScriptRunner::RunPaneCommand(const std::vector<std::string>& words, int line, bool& handled) {
  handled = false;
  const std::string& cmd = words[0];
  if (cmd == "render") {
    handled = true;
    if (words.size() != 3) return Fail(line, "usage: render <page> <picture>");
    const fs::path page = ResolvePath(words[1]);
    const fs::path picture = ResolvePath(words[2]);
    if (!fs::is_regular_file(page)) return Fail(line, "no page " + page.string());
    const char* browser = "/usr/bin/chromium";
    if (!fs::exists(browser)) {
      m_out << "render skipped: no Chromium at " << browser << "\n";
      return true;
    }
    // The profile and the log are named after the picture and lie beside it: out/index.png gives
    // out/index.profile and out/index.log. The profile is removed after the run; the log stays,
    // since the failure message points to it.
    const fs::path profile = picture.parent_path() / (picture.stem().string() + ".profile");
    const std::string log = (picture.parent_path() / (picture.stem().string() + ".log")).string();
    fs::create_directories(picture.parent_path());
    const int code = RunQuietly({browser, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                                 "--allow-file-access-from-files", "--virtual-time-budget=5000",
                                 "--user-data-dir=" + profile.string(), "--window-size=1200,900",
                                 "--screenshot=" + picture.string(), FileUrl(page)},
                                log);
    // Passing an error code keeps remove_all from throwing, so a profile that cannot be removed
    // does not fail the command.
    std::error_code ignored;
    fs::remove_all(profile, ignored);
    std::uint32_t width = 0, height = 0;
    if (code != 0 || !PngSize(picture.string(), width, height))
      return Fail(line, "Chromium did not draw " + page.string() + " (exit " + std::to_string(code) + ", see " + log + ")");
    m_out << "rendered " << page.filename().string() << " as " << picture.filename().string() << ": " << width << " x "
          << height << "\n";
    return true;
  }
  if (cmd == "print" && words.size() >= 2 && words[1] == "report") {
    handled = true;
    if (words.size() != 3) return Fail(line, "usage: print report <folder>");
    const fs::path details = fs::path(ResolvePath(words[2])) / "qmReport" / "details.htm";
    std::ifstream in(details);
    if (!in) return Fail(line, "no report in " + words[2]);
    const std::string page =
        PageBytesAsUtf8(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    m_out << "report " << fs::path(ResolvePath(words[2])).filename().string() << ":\n";
    for (const std::string& row : ReportRows(page)) m_out << "  " << row << "\n";
    return true;
  }
  if (cmd != "pane") return true;
  handled = true;
  if (words.size() != 2) return Fail(line, "usage: pane <ProgID>");
  // The deleter is stored with the pointer, so the deleting code is compiled here, where PaneState
  // is a complete type.
  if (!m_panes) m_panes = {new PaneState, [](PaneState* p) { delete p; }};
  auto pane = std::make_unique<PaneState::Pane>();
  pane->progId = words[1];
  BSTR none = SysAllocString(""), id = SysAllocStringFrom(pane->progId);
  // Each step runs if the one before it succeeded, and `hr` keeps the first failure for the
  // message. The two strings stay the caller's and are freed on either outcome.
  HRESULT hr = m_app.CreateTaskpaneView2(none, id, pane->view.Put());
  com::ComPtr<IUnknown> control;
  if (SUCCEEDED(hr)) hr = pane->view->AddControl(id, none, control.Put());
  SysFreeString(none);
  SysFreeString(id);
  com::ComPtr<IDispatch> dispatch;
  if (SUCCEEDED(hr) && control) hr = control->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(dispatch.Put()));
  // A call can succeed and still hand back no control, in which case the code printed is
  // 0x00000000. The pane is not in the list yet, so its view has to be deleted here.
  if (FAILED(hr) || !dispatch) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (pane->view) pane->view->DeleteView(&ok);
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", unsigned(hr));
    return Fail(line, "no control " + words[1] + " in a pane (" + code + ")");
  }
  PaneState::Pane* opened = pane.get();
  // The pane is listed before its events are linked, so a close event raised while the control
  // connects or starts already finds it.
  m_panes->panes.push_back(std::move(pane));
  GUID events{};
  com::ComPtr<IProvideClassInfo2> info;
  if (SUCCEEDED(control->QueryInterface(IID_OF(IProvideClassInfo2), reinterpret_cast<void**>(info.Put()))) &&
      SUCCEEDED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events))) {
    PaneState* state = m_panes.get();
    std::ostream& out = m_out;
    opened->sink = com::ComPtr<com::EventSink>::Attach(new com::EventSink(events, [state, opened, &out](com::DispatchCall& call) {
      // The ProgID is printed before Close, which destroys the pane that `opened` points to;
      // nothing after that call uses the pointer.
      out << "event " << call.Id() << " of " << opened->progId;
      if (call.Id() == 1) {
        out << ": the pane closes\n";
        state->Close(opened);
      } else {
        out << "\n";
      }
      return S_OK;
    }));
    com::ConnectSink(control.Get(), events, opened->sink.Get(), opened->point, opened->cookie);
  }
  com::ComPtr<IUnknown> host;
  m_app.QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(host.Put()));
  // The host is handed over first, then the control is started. A failed call is printed and does
  // not fail the command. `dispatch` holds its own reference, so the second call still has its
  // object if the first one closed the pane.
  for (DISPID step : {DISPID(1), DISPID(2)}) {
    com::Variant result;
    const HRESULT called = step == 1 ? com::InvokeMember(dispatch.Get(), 1, DISPATCH_METHOD, {com::Variant::Unknown(host.Get())}, &result)
                                     : com::InvokeMember(dispatch.Get(), 2, DISPATCH_METHOD, {}, &result);
    m_out << (step == 1 ? "connect" : "start") << " -> "
          << (FAILED(called) ? "failed" : result.vt == VT_BOOL ? (result.boolVal ? "True" : "False") : "done") << "\n";
  }
  return true;
}

}  // namespace halvory::cvhost
