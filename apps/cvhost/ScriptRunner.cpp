/*
 * Runs a line-based script against a hosted application and prints what the host holds. A script
 * line is split into words, variables are expanded inside those words, and RunWords hands them to
 * groups of command handlers before it tries its own commands. Failure is a false that travels
 * back up through Fail, which words the message, and the first false ends the script. Between
 * lines the runner keeps the add-in's path and handle, the controls collected for a coming dialog
 * and the count of journal lines played, so the order of script lines matters. RunCvhost sets this
 * up from the command line: it defines the variables, loads add-ins, opens the models, runs the
 * script, shuts the host down and turns the outcome into an exit code.
 */
#include "apps/cvhost/ScriptRunner.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include "apps/cvhost/AutomationCalls.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/host/app/HostAddInUi.h"
#include "platform/host/app/HostCallout.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/win/Files.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"

namespace halvory::cvhost {
namespace {

namespace fs = std::filesystem;
using host::HostDocument;

// Splits a line into words: blanks separate, "double quotes" group (\" and \\ inside), '#'
// outside quotes starts a comment. False with a message for an unterminated quote.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
  std::string word;
  // inWord is kept apart from word being empty so that a pair of quotes with nothing between them
  // still counts as a word: a line of echo and "" gives two words, the second one empty.
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      // A backslash escapes nothing but a quote or another backslash. Before other characters it
      // stays in the word, so "a\b" keeps its three characters.
      if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        word += line[++i];
      } else if (c == '"') {
        // The closing quote ends the quoting, not the word: a"b c"d is read as the one word ab cd.
        quoted = false;
      } else {
        word += c;
      }
      continue;
    }
    // The comment sign counts in the middle of a word too: from ab#c the word ab is kept and the
    // rest of the line is dropped. A name that holds the sign must be quoted.
    if (c == '#') break;
    if (c == '"') {
      quoted = true;
      // Marks the word as begun although it has no character yet; without this an empty quoted
      // argument would vanish and the words after it would move up one place.
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      // A carriage return separates like a blank, so a script with CR LF line ends does not get
      // the CR stuck to its last word.
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quoted) {
    error = "a quoted word is not closed";
    return false;
  }
  // The last word has no blank after it, so the loop has not stored it yet.
  if (inWord) words.push_back(word);
  return true;
}

// Holds a BSTR made from a string for one call to the host. The destructor frees it, on early
// returns too, so the object has to stay in scope until the call that receives b has come back.
struct BstrArg {
  explicit BstrArg(const std::string& s) : b(SysAllocStringFrom(s)) {}
  ~BstrArg() { SysFreeString(b); }
  BSTR b;
};

// The help command prints this text followed by the lists of the other command groups, while
// --help prints the usage and this text alone. Nothing ties it to the code in RunWords, so a
// command that is added or changed there needs its line here changed by hand.
const char* const kHelp =
    "Commands (one per line; words in \"quotes\" may hold blanks; # starts a comment):\n"
    "  open <path> [configuration] [unit mm|cm|m|inch|foot]\n"
    "                                  open a model file (host files, .step/.stp/.iges/.igs/.brep, .stl);\n"
    "                                  the unit is that of a file's numbers when it states none\n"
    "  new part|assembly|drawing       a new document\n"
    "  activate <title or path>        make a document active\n"
    "  close [<title or path>]         close a document (the active one without argument)\n"
    "  configuration <name>            show a configuration of the active document\n"
    "  select <type> <name> [mark] [append]   select by name (feature, face, component, body,\n"
    "                                  sheet, drawingview)\n"
    "  clear-selection                 clear the selection\n"
    "  click <x> <y>                   click the left mouse button in the active view\n"
    "  hover <x> <y>                   rest the mouse in the active view\n"
    "  edit-sketch [<sketch>]          open the selected (or named) sketch for editing\n"
    "  end-sketch                      end the sketch edit\n"
    "  suppress|unsuppress <feature> [configuration]\n"
    "  set-parameter <feature> <parameter> <value>   change a feature's definition\n"
    "  rebuild                         re-validate the active document\n"
    "  save [path]                     save the active document (to path: save as)\n"
    "  reload                          reload the active document from its file\n"
    "  addin <path>                    load an add-in library as the host does\n"
    "  addin <ProgID or {CLSID}>       load the add-in registered for that COM class\n"
    "  register <library>              run a library's DllRegisterServer (an installation's step)\n"
    "  unload                          unload the add-in (its ExitUserDLL may refuse)\n"
    "  press <item id>                 press an item of the add-in's command group\n"
    "  print commands|panes|tools      the add-in's command groups with their enable states, the\n"
    "                                  open task panes, the suite's libraries loaded so far\n"
    "  print page                      the open property-manager page with its controls' states\n"
    "  page check <id> 0|1             check or clear a check box of the open page\n"
    "  page number <id> <value>        type a value into a number box (metres, radians)\n"
    "  page press <id>                 press a button of the open page\n"
    "  page help                       press the page's help button\n"
    "  page close ok|cancel|host|document|escape|<reason>   close the page with a reason\n"
    "  command <name>                  run an add-in command by name\n"
    "  call <method> [arguments...]    call a method of the add-in's automation object\n"
    "  call <object.property>=<value>  set a property of it (enumeration names joined by Or)\n"
    "  answer ok|cancel|yes|no [text]  answer the next message box (text: part of its message)\n"
    "  control <id> <value>            set a control of the next dialog (text, or check 0/1)\n"
    "  dialog ok|cancel|<button id>    press a button of the next dialog (after its controls)\n"
    "  record <text>                   add a line to the recorded macro\n"
    "  status <text>                   set the status-bar text\n"
    "  print state|journal|features|messages|status|selection   print what the host holds\n"
    "  print annotations               the active document's annotations: kind, name, shown, texts\n"
    "  print mass                      volume, area, centre of mass and box of the active part or\n"
    "                                  assembly (metres)\n"
    "  expect-refusal <command...>     run a command that must fail: print why and go on (a\n"
    "                                  command that succeeds fails the line)\n"
    "  play-journal [path|new]         replay a recorded macro (the host's, a file, or the host's\n"
    "                                  lines not yet played by \"play-journal new\")\n"
    "  echo <text>                     print a text\n"
    "  expect-documents <n>            fail unless n documents are open\n"
    "  help                            this list\n";

// Gives the word printed for a control's type number. Numbers without a case, 12 for example, read
// as "control". PrintControl switches on the same numbers, so a new type may need a case in both.
const char* ControlKind(short type) {
  switch (type) {
    case 1: return "label";
    case 2: return "check";
    case 3: return "button";
    case 4: return "option";
    case 5: return "text";
    case 6: return "list";
    case 7: return "combo";
    case 8: return "number";
    case 9: return "selection";
    case 10: return "activex";
    case 11: return "bitmap-button";
    case 13: return "slider";
    default: return "control";
  }
}

// One annotation record: where it stands, its kind, name, visibility and texts.
void PrintAnnotation(std::ostream& out, const std::string& place, const host::AnnotationRecord& a) {
  // Kinds missing from this table are still printed, with their number: a record of kind 9 reads
  // "kind 9".
  static const std::map<long, const char*> kKinds = {{2, "datum feature"}, {3, "datum target"}, {4, "dimension"},
                                                     {5, "tolerance"},     {6, "note"},          {7, "surface finish"},
                                                     {8, "weld"},          {14, "table"}};
  auto kind = kKinds.find(a.kind);
  std::string kindName = kind == kKinds.end() ? "kind " + std::to_string(a.kind) : kind->second;
  // The two flags refine one kind each: balloon counts for kind 6 and holeCallout for kind 4. On a
  // record of another kind they are ignored.
  if (a.kind == 6 && a.balloon) kindName = "balloon";
  if (a.kind == 4 && a.holeCallout) kindName = "hole callout";
  out << "  " << place << ": " << kindName << " \"" << Printable(a.name) << "\" " << (a.hidden ? "hidden" : "shown")
      << " \"" << Printable(a.text) << "\"";
  for (const std::string& t : a.texts) out << " | \"" << Printable(t) << "\"";
  out << "\n";
}

// Every annotation of a document: the model's own, those its features carry, the sheets' and
// views', and the annotation groups' members and placements.
void PrintAnnotations(std::ostream& out, const host::HostDocument& doc) {
  const host::DocumentModel& m = doc.Model();
  out << "annotations of " << Printable(doc.Title()) << ":\n";
  for (const auto& a : m.annotations) PrintAnnotation(out, "model", a);
  // A std::function rather than a plain lambda, because the walk calls itself by name for the
  // sub-features. A feature's own annotation is printed before those of its sub-features.
  std::function<void(const std::vector<host::FeatureRecord>&)> features = [&](const std::vector<host::FeatureRecord>& list) {
    for (const auto& f : list) {
      if (f.annotation) PrintAnnotation(out, "feature " + Printable(f.name), *f.annotation);
      features(f.subFeatures);
    }
  };
  features(m.features);
  for (const auto& sheet : m.sheets) {
    for (const auto& a : sheet.annotations) PrintAnnotation(out, "sheet " + Printable(sheet.name), a);
    for (const auto& v : sheet.views)
      for (const auto& a : v.annotations) PrintAnnotation(out, "view " + Printable(v.name), a);
  }
  for (const auto& g : m.annotationGroups) {
    for (const auto& a : g.members) PrintAnnotation(out, "group " + Printable(g.name), a);
    // Placements are counted from 1 in the output: the members of instances[0] appear under
    // "placement 1".
    for (std::size_t i = 0; i < g.instances.size(); ++i)
      for (const auto& a : g.instances[i]) PrintAnnotation(out, "group " + Printable(g.name) + " placement " + std::to_string(i + 1), a);
  }
}

// The text and selection of a hosted rich-edit text box (Textaro: text dispatch id 1, GetSel 2).
void PrintTextBox(std::ostream& out, IUnknown* control) {
  // Adds nothing to the control's line when there is no control, when it has no IDispatch, or when
  // property 1 does not come back as a string. The caller ends the line in either case.
  com::ComPtr<IDispatch> box;
  if (!control || FAILED(control->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(box.Put()))) || !box)
    return;
  com::Variant text;
  if (FAILED(com::InvokeMember(box.Get(), 1, DISPATCH_PROPERTYGET, {}, &text)) || text.vt != VT_BSTR) return;
  // The control writes both ends of the selection through the references built below, so these
  // locals must live until the call returns. The call's result is not looked at: if nothing is
  // written, the line shows 0..0.
  LONG start = 0, end = 0;
  VARIANT args[2];
  args[0].vt = VT_BYREF | VT_I4;
  args[0].plVal = &start;
  args[1].vt = VT_BYREF | VT_I4;
  args[1].plVal = &end;
  com::InvokeMember(box.Get(), 2, DISPATCH_METHOD, args, 2);
  out << " text \"" << Printable(com::ToString(text.bstrVal)) << "\" selection " << start << ".." << end;
}

// A background colour that was set (negative: none), in hex with six digits at least. The page
// keeps any long, so the text has room for all of its digits.
void PrintBackground(std::ostream& out, long colour) {
  if (colour < 0) return;
  // sizeof "0x" is 3, as it counts the closing zero, and a byte takes two hex digits. That makes
  // 11 characters for a long of four bytes and 19 for one of eight.
  char text[sizeof "0x" + 2 * sizeof colour];
  // Six digits are a minimum, filled up with zeros: 255 is printed as 0x0000FF, and a larger value
  // simply takes more digits.
  std::snprintf(text, sizeof text, "0x%06lX", colour);
  out << " colour " << text;
}

// One line per control: id, kind, caption, state, and what differs from a plain control.
void PrintControl(std::ostream& out, const host::HostPageControl& c, const char* indent) {
  out << indent << c.Id() << " " << ControlKind(c.Type());
  if (!c.Caption().empty()) out << " \"" << c.Caption() << "\"";
  switch (c.Type()) {
    // States 1 and 2 have words of their own; 0 and whatever else the control may hold read as
    // off.
    case 2: out << (c.State() == 1 ? " on" : c.State() == 2 ? " undecided" : " off"); break;
    case 4: out << (c.State() == 1 ? " chosen" : ""); break;
    case 5: out << " text \"" << c.Text() << "\""; break;
    case 6:
    case 7:
      // A negative index means that no entry is chosen, and then no item is printed. Entry 0 is a
      // valid choice, hence the test for >= 0.
      if (c.Selection() >= 0) out << " item " << c.Selection();
      // A list box: its entries.
      if (c.Type() == 6 && !c.Items().empty()) {
        out << " entries [";
        for (std::size_t i = 0; i < c.Items().size(); ++i) out << (i ? ", " : "") << "\"" << Printable(c.Items()[i]) << "\"";
        out << "]";
      }
      // A combo box the user types into: its text and its entries.
      if (c.Type() == 7 && (c.Style() & 1)) {
        // Bit 1 of the style is what makes the text worth printing. A combo box without it shows
        // just the index of its chosen item.
        out << " text \"" << Printable(c.Text()) << "\" entries [";
        for (std::size_t i = 0; i < c.Items().size(); ++i) out << (i ? ", " : "") << "\"" << Printable(c.Items()[i]) << "\"";
        out << "]";
      }
      break;
    case 8: {
      // Units 1 to 4 index this table. The range is tested before the lookup, so unit 0 or 7 reads
      // "number" and the empty first entry merely keeps the indexes in step.
      static const char* const kUnits[] = {"", "integer", "number", "length", "angle"};
      out << " " << c.Value() << " (" << (c.Unit() >= 1 && c.Unit() <= 4 ? kUnits[c.Unit()] : "number") << " "
          << c.Minimum() << ".." << c.Maximum() << ", step " << c.Increment() << ")";
      break;
    }
    case 10:
      if (!c.ClassId().empty()) out << " " << c.ClassId();
      out << " height " << c.Height();
      // PrintTextBox relies on the dispatch ids of this one control, so the class name is compared
      // exactly. Other ActiveX controls show their class and height and no content.
      if (c.ClassId() == "QMCVTEXTARO.TextaroCtrl.1") PrintTextBox(out, c.Control());
      break;
    default: break;
  }
  if (!c.Visible()) out << " hidden";
  if (!c.Enabled()) out << " disabled";
  PrintBackground(out, c.BackgroundColor());
  // Position and width are left out when the three are zero, which keeps the line of a control
  // that sets no place of its own short. One value that is not zero prints the whole bracket.
  if (c.Top() || c.Left() || c.Width()) out << " [top " << c.Top() << " left " << c.Left() << " width " << c.Width() << "]";
  if (!c.Tip().empty()) out << " tip \"" << c.Tip() << "\"";
  out << "\n";
}

// Prints the groups in their order, with the controls that belong to them indented below. The page
// keeps its controls in one flat list, so that list is scanned again for each group.
void PrintPage(std::ostream& out, const host::HostPropertyPage& page) {
  out << "page \"" << page.Title() << "\"\n";
  for (const auto& group : page.Groups()) {
    out << "  group " << group->Id() << " \"" << group->Caption() << "\"";
    // Bit 8 of the options gives the group a check box. Without it Checked says nothing of use,
    // and neither word is printed.
    if (group->Options() & 8) out << (group->Checked() ? " checked" : " unchecked");
    if (!group->Expanded()) out << " collapsed";
    if (!group->Visible()) out << " hidden";
    if (!group->Enabled()) out << " disabled";
    PrintBackground(out, group->BackgroundColor());
    out << "\n";
    // Membership is decided by comparing pointers to the group object, not by comparing ids.
    for (const auto& c : page.Controls())
      if (c->Group() == group.Get()) PrintControl(out, *c, "    ");
  }
  // Controls without a group come last, at the indent of the group lines, wherever they stand in
  // the page's own list.
  for (const auto& c : page.Controls())
    if (!c->Group()) PrintControl(out, *c, "  ");
}

}  // namespace

// Accepts a decimal number that fills the whole string: "12" and "-3" pass, while "12a" and "1.5"
// fail because strtol stops before the end. On failure out keeps its old value, which callers use
// for defaults. A number too large for a long is not refused: strtol returns the nearest limit.
bool ParseLong(const std::string& s, long& out) {
  // Needed because strtol on an empty string also leaves end at the closing zero, and the test
  // below would take that for a number, 0.
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end) return false;
  out = v;
  return true;
}

// The counterpart of ParseLong for strtod, with the same rule that the whole string must be used
// and that out is left alone on failure. Exponents such as 1e-3 pass, and so do the words inf and
// nan, which strtod knows. The decimal sign follows the C locale in force.
bool ParseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (*end) return false;
  out = v;
  return true;
}

// Makes text fit for one line of output by writing control characters as escapes: a line feed
// becomes \n and the byte 0x1B becomes \x1B. Bytes from 0x80 up pass unchanged, so UTF-8 names
// stay readable. A backslash in the text is not doubled, so the output cannot be turned back into
// the text with certainty.
std::string Printable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // The loop variable must be unsigned: as a signed char, a UTF-8 byte such as 0xC3 would be
  // negative, fall below 0x20 and be escaped.
  for (unsigned char c : text) {
    if (c >= 0x20 && c != 0x7F) {
      out += char(c);
      continue;
    }
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        static const char kHex[] = "0123456789ABCDEF";
        out += "\\x";
        // The high half of the byte comes first: for 0x1B, 0x1B >> 4 is 1 and 0x1B & 15 is 11,
        // giving the digits 1 and B.
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
  }
  return out;
}

// Searches from the end of the list, so when several pages are shown the one added last is found.
// Pages that were closed stay in the list and are passed over. Null when none is open; callers
// must test for that.
host::HostPropertyPage* OpenPage(host::HostApplication& app) {
  const auto& pages = app.PropertyPages().Pages();
  for (auto it = pages.rbegin(); it != pages.rend(); ++it)
    if ((*it)->Shown() && !(*it)->Closed()) return *it;
  return nullptr;
}

ScriptRunner::ScriptRunner(host::HostApplication& app, std::ostream& out, std::ostream& err)
    : m_app(app), m_out(out), m_err(err) {
  // The scope is built on m_agent, the object that the answer and dialog lines fill and that
  // "print messages" reads. It is held as a member, so it lasts as long as the runner.
  m_agentScope = std::make_unique<platform::ScopedUserAgent>(m_agent);
}

ScriptRunner::~ScriptRunner() = default;

// Replaces the value of a known name in place, so the variable keeps its position in the list;
// Expand applies the variables in that order. RunFile uses this to set "script" anew for the file
// it runs.
void ScriptRunner::SetVariable(const std::string& name, const std::string& value) {
  for (auto& [n, v] : m_variables)
    if (n == name) {
      v = value;
      return;
    }
  m_variables.emplace_back(name, value);
}

// Replaces ${name} by its value, one variable after the other in the order they were first set. A
// value that mentions a variable set later is therefore expanded further, and one that mentions an
// earlier variable is not. Names that were not set stay in the word as written.
std::string ScriptRunner::Expand(const std::string& word) const {
  std::string r = word;
  for (const auto& [n, v] : m_variables) {
    std::string key = "${" + n + "}";
    // The search goes on behind the inserted text. If it started over at pos, a value that
    // contains its own ${name} would be replaced without end.
    for (size_t pos = r.find(key); pos != std::string::npos; pos = r.find(key, pos + v.size()))
      r.replace(pos, key.size(), v);
  }
  return r;
}

// A relative path counts from the current directory, not from the script's folder; a script
// reaches files beside it through ${script}. The path is tidied as text only, a/../b becoming b,
// so the file need not exist and symbolic links are not followed.
std::string ScriptRunner::ResolvePath(const std::string& path) const {
  fs::path p(path);
  if (p.is_absolute()) return p.lexically_normal().string();
  std::error_code ec;
  return fs::absolute(p, ec).lexically_normal().string();
}

// Returns false whatever happens, so that callers can write "return Fail(...)". While
// expect-refusal runs a command, the bare message goes to its buffer instead of the error stream,
// without script name and line.
bool ScriptRunner::Fail(int line, const std::string& message) {
  if (m_refusal) *m_refusal << message;
  else m_err << m_scriptName << ":" << line << ": " << message << "\n";
  return false;
}

// Reports the missing document itself. A caller that gets null just returns false; calling Fail
// again would give the script's user two messages for one fault.
HostDocument* ScriptRunner::Active(int line) {
  HostDocument* d = m_app.Active();
  if (!d) Fail(line, "no document is active");
  return d;
}

bool ScriptRunner::LoadAddIn(const std::string& pathOrClass) {
  // A library path, or a COM class ("{CLSID}" or ProgID) whose registered library is loaded.
  std::error_code ec;
  // A word that holds a slash is taken as a path even when no such file exists, so that a mistyped
  // path is reported as a path and not looked up as a class name.
  bool isFile = fs::exists(pathOrClass, ec) || pathOrClass.find('/') != std::string::npos;
  std::string path = pathOrClass;
  // Zero means loaded. Starting at 1 lets an unknown class, for which nothing sets the value, end
  // in the failure branch.
  long result = 1;
  if (isFile) {
    BstrArg p(path);
    m_app.LoadAddIn(p.b, &result);
  } else if (m_app.LoadAddInByClass(pathOrClass)) {
    result = 0;
    // A class name does not tell which library was loaded, so the path is read from the host's
    // list, whose last entry is taken as the new one. If the list is empty, path stays the class
    // name.
    std::vector<std::string> loaded = m_app.AddIns();
    if (!loaded.empty()) path = loaded.back();
  }
  if (result != 0) {
    // This goes straight to the error stream and not through Fail, as the method also runs from
    // the command line where there is no script line. Under expect-refusal it is therefore still
    // printed, and only the message of the addin command is caught.
    m_err << "cvhost: " << (m_app.LastError().empty() ? path + ": the add-in did not start" : m_app.LastError())
          << "\n";
    return false;
  }
  // The host holds the library; only its handle is kept (no reference of ours).
  m_addIn = GetModuleHandle(path.c_str());
  // The path serves unload, "print state" and "print tools", which looks for libraries in the same
  // folder. Loading a second add-in replaces path and handle, so those commands then speak of the
  // later one.
  m_addInPath = path;
  return true;
}

bool ScriptRunner::RunFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    m_err << "cvhost: " << path << ": the script cannot be opened\n";
    return false;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  // Set before the first line runs, so a script can name the files lying beside it as
  // ${script}/name, whatever the current directory is.
  SetVariable("script", fs::absolute(path).parent_path().string());
  return RunText(buf.str(), path);
}

// Runs the lines in turn and stops at the first that fails. Blank and comment lines count as well,
// so the numbers in messages match those an editor shows.
bool ScriptRunner::RunText(const std::string& text, const std::string& name) {
  m_scriptName = name;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!RunLine(line, number)) return false;
  }
  // Reached when the lines have all succeeded. Controls that no dialog line took over were never
  // handed to the agent, so this is reported as an error in the script rather than passed over.
  if (m_pendingDialog) return Fail(number, "controls were set but no \"dialog\" line follows them");
  return CheckPlannedInput(number) && CheckWindowProblems(number);
}

void ScriptRunner::PrintFeatures(HostDocument* doc) {
  std::function<void(const std::vector<host::FeatureRecord>&, int)> walk = [&](const std::vector<host::FeatureRecord>& list, int depth) {
    for (const auto& f : list) {
      // The bar stands before the feature named by rollbackBefore. Only the top level is compared,
      // so a sub-feature of the same name does not print a second bar.
      if (depth == 0 && !doc->Model().rollbackBefore.empty() && f.name == doc->Model().rollbackBefore) m_out << "  -- roll-back bar --\n";
      // Two blanks, and two more per level: a top-level feature is indented by 2, its sub-feature
      // by 4.
      m_out << std::string(2 + 2 * depth, ' ') << Printable(f.name) << " (" << Printable(f.typeName) << ")";
      if (f.IsSuppressedIn(doc->ActiveConfigurationName())) m_out << " suppressed";
      if (f.errorCode) m_out << " error " << f.errorCode;
      if (!f.parameters.empty()) {
        m_out << ":";
        for (const auto& [n, v] : f.parameters) {
          m_out << " " << n << "=";
          // Numbers, whole numbers and booleans share the field number, and the kind tells how to
          // print it; text has a field of its own.
          switch (v.kind) {
            case host::kParamText: m_out << '"' << Printable(v.text) << '"'; break;
            case host::kParamBool: m_out << (v.number != 0 ? "true" : "false"); break;
            case host::kParamLong: m_out << long(v.number); break;
            default: m_out << v.number; break;
          }
        }
      }
      // The feature's own appearance: its colour (0 to 255 a channel) and textures.
      if (f.display) {
        // Turns a channel from 0..1 into 0..255 and rounds halves up: 0.5 gives 127.5 and prints
        // 128. Values outside the range are clamped first, so 1.2 prints 255.
        auto channel = [](double v) { return long(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
        m_out << " colour=(" << channel((*f.display)[0]) << "," << channel((*f.display)[1]) << ","
              << channel((*f.display)[2]) << ")";
      }
      // A texture tied to a configuration shows its name in brackets; one with an empty
      // configuration is printed without them.
      for (const auto& [configuration, t] : f.textures)
        m_out << " texture" << (configuration.empty() ? std::string() : "[" + Printable(configuration) + "]") << "=\""
              << Printable(t.name) << "\" scale=" << t.scale << " angle=" << t.degrees
              << " blend=" << (t.blend ? "true" : "false");
      m_out << "\n";
      walk(f.subFeatures, depth + 1);
    }
  };
  walk(doc->Model().features, 0);
}

// A document without mass properties prints "no solid" on the heading's line and returns. That is
// a result like another and does not fail the script line.
void ScriptRunner::PrintMass(HostDocument* doc) {
  m_out << "mass of " << Printable(doc->Title()) << ":";
  com::ComPtr<IModelDocExtension> extension;
  doc->GetExtension(extension.Put());
  // Begins at a value that is not 0, so a call that succeeds but leaves the status alone is still
  // taken as "no solid".
  long status = -1;
  // Of the twelve values, 0 to 2 are printed as the centre of mass, 3 as the volume and 4 as the
  // area; the rest are not used here.
  double v[12] = {};
  if (!extension || FAILED(extension->GetMassProperties(0, &status, v)) || status != 0) {
    m_out << " no solid\n";
    return;
  }
  // The box of the part's visible bodies, or of the assembly's shown components.
  double box[6] = {};
  bool haveBox = false;
  // An assembly is asked for its box as a whole. For other documents the box is put together from
  // the bodies, and one whose box cannot be had is left out.
  if (doc->Type() == host::kDocAssembly) {
    haveBox = SUCCEEDED(doc->GetBox(0, box));
  } else {
    for (const auto& b : doc->Bodies()) {
      double one[6] = {};
      if (FAILED(b->IGetBodyBox(one))) continue;
      for (int i = 0; i < 3; ++i) {
        // The first body's box is taken as it is. Merging it with the zeros in box would pull the
        // origin in: for a body reaching from 1 to 2, min(0, 1) would give a lower bound of 0.
        // Entries 0 to 2 hold the lower corner and 3 to 5 the upper one.
        box[i] = haveBox ? std::min(box[i], one[i]) : one[i];
        box[i + 3] = haveBox ? std::max(box[i + 3], one[i + 3]) : one[i + 3];
      }
      haveBox = true;
    }
  }
  // Twelve significant digits hide the rounding noise of a double, so that 0.1 + 0.2 prints as 0.3
  // and results can be compared as text.
  auto number = [](double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%.12g", x);
    return std::string(text);
  };
  m_out << "\n  volume " << number(v[3]) << " m3\n  area " << number(v[4]) << " m2\n  centre of mass " << number(v[0]) << " "
        << number(v[1]) << " " << number(v[2]) << " m\n";
  if (haveBox)
    m_out << "  box " << number(box[0]) << " " << number(box[1]) << " " << number(box[2]) << " to " << number(box[3]) << " "
          << number(box[4]) << " " << number(box[5]) << " m\n";
}

void ScriptRunner::PrintState() {
  m_out << "documents: " << m_app.Documents().size() << "\n";
  for (const auto& d : m_app.Documents())
    m_out << (d.Get() == m_app.Active() ? "* " : "  ") << Printable(d->Describe()) << "\n";
  if (!m_addInPath.empty()) m_out << "add-in: " << m_addInPath << "\n";
}

bool ScriptRunner::RunLine(const std::string& rawLine, int line) {
  std::vector<std::string> words;
  std::string error;
  // Splitting comes before expansion. A variable's value may then hold blanks, quotes or the
  // comment sign and still stay inside its one word: with ${samples} set to /a b, the word
  // ${samples}/x becomes /a b/x.
  if (!SplitWords(rawLine, words, error)) return Fail(line, error);
  if (words.empty()) return true;
  for (auto& w : words) w = Expand(w);
  return RunWords(words, line);
}

// Runs one command whose words are already split and expanded. It needs at least one word: RunLine
// returns early on an empty line, and expect-refusal checks its count before it calls back in
// here.
bool ScriptRunner::RunWords(const std::vector<std::string>& words, int line) {
  const std::string cmd = words[0];
  const size_t argc = words.size() - 1;
  // Checks the number of words after the command. It reports the usage itself, so callers return
  // false without another message.
  auto needArgs = [&](size_t min, size_t max, const char* usage) {
    if (argc < min || argc > max) {
      Fail(line, std::string("usage: ") + usage);
      return false;
    }
    return true;
  };

  if (cmd == "help") {
    m_out << kHelp << kViewHelp << kTreeHelp << kDialogHelp << kPageItemHelp << kInputHelp << kWindowHelp << kDrawingHelp
          << kPaneHelp;
    return true;
  }
  // The groups are asked in a fixed order and the first to set handled settles the line; its
  // return value counts only then. A word claimed by one of them does not reach the commands
  // further down, so a new command name must not clash with theirs.
  bool handled = false;
  const bool done = RunViewCommand(words, line, handled);
  if (handled) return done;
  const bool treeDone = RunTreeCommand(words, line, handled);
  if (handled) return treeDone;
  const bool answered = RunDialogCommand(words, line, handled);
  if (handled) return answered;
  const bool chosen = RunPageItemCommand(words, line, handled);
  if (handled) return chosen;
  const bool planned = RunInputCommand(words, line, handled);
  if (handled) return planned;
  const bool windowDone = RunWindowCommand(words, line, handled);
  if (handled) return windowDone;
  const bool drawingDone = RunDrawingCommand(words, line, handled);
  if (handled) return drawingDone;
  const bool paneDone = RunPaneCommand(words, line, handled);
  if (handled) return paneDone;
  if (cmd == "echo") {
    for (size_t i = 1; i < words.size(); ++i) m_out << (i > 1 ? " " : "") << words[i];
    m_out << "\n";
    return true;
  }
  if (cmd == "expect-refusal") {
    // The command must fail: its message is printed and the script goes on.
    if (argc < 1) return Fail(line, "usage: expect-refusal <command> [arguments...]");
    // A second level would clear m_refusal when it ends, and the outer one would then have lost
    // its buffer.
    if (words[1] == "expect-refusal") return Fail(line, "expect-refusal takes another command");
    std::ostringstream message;
    // While this points at the local stream, Fail writes there. It must be cleared again before
    // message goes out of scope.
    m_refusal = &message;
    const bool done = RunWords(std::vector<std::string>(words.begin() + 1, words.end()), line);
    // Cleared before the next Fail as well: otherwise the complaint that the command was not
    // refused would land in the buffer and be lost.
    m_refusal = nullptr;
    if (done) return Fail(line, "\"" + words[1] + "\" was not refused");
    m_out << "refused as expected: " << Printable(message.str()) << "\n";
    return true;
  }
  if (cmd == "open") {
    // A trailing "unit <name>" answers what an import dialog asks of a file that states no
    // unit (BREP, STL): the unit its numbers are in. It holds for this file only.
    static const char* const kUnitNames[] = {"mm", "cm", "m", "inch", "foot"};
    long unit = -1;
    size_t given = argc;
    // words has argc + 1 entries, so words[argc] is the last and words[argc - 1] the one before
    // it. For "open a.stl unit mm", argc is 3, words[2] is "unit" and words[3] is "mm": the unit
    // becomes 0 and given is 1, the path alone. At least three arguments are asked for, so the
    // path is not mistaken for the keyword.
    if (argc >= 3 && words[argc - 1] == "unit") {
      for (long u = 0; u < 5; ++u)
        if (words[argc] == kUnitNames[u]) unit = u;
      if (unit < 0) return Fail(line, "\"" + words[argc] + "\" is not mm, cm, m, inch or foot");
      given = argc - 2;
    }
    if (given < 1 || given > 2) return Fail(line, "usage: open <path> [configuration] [unit mm|cm|m|inch|foot]");
    std::string path = ResolvePath(words[1]);
    long errors = 0, warnings = 0;
    std::string reason;
    const std::string configuration = given > 1 ? words[2] : "";
    // The unit is a setting of the host and not an argument of Open, so it is saved, set for this
    // one call and put back before the outcome is looked at. A failed open leaves it as it was
    // too.
    const long unitless = m_app.UnitlessImportUnit();
    if (unit >= 0) m_app.SetUnitlessImportUnit(unit);
    HostDocument* d = m_app.Open(path, 0, host::kOpenSilent, configuration, errors, warnings, reason);
    m_app.SetUnitlessImportUnit(unitless);
    if (!d) return Fail(line, "open failed: " + reason);
    // The document has been opened by now; this catches a configuration name that was not taken
    // up. Case does not matter in the comparison.
    if (given > 1 && !host::EqualNoCase(d->ActiveConfigurationName(), configuration))
      return Fail(line, "\"" + configuration + "\" is not a configuration of " + d->Title());
    m_out << "opened " << Printable(d->Describe()) << "\n";
    // Missing referenced models give a warning, and the line still succeeds.
    if (errors & host::kFileReferenceMissing) m_out << "warning: some referenced models are missing\n";
    return true;
  }
  if (cmd == "new") {
    if (!needArgs(1, 1, "new part|assembly|drawing")) return false;
    long type = words[1] == "part" ? 1 : words[1] == "assembly" ? 2 : words[1] == "drawing" ? 3 : 0;
    if (!type) return Fail(line, "\"" + words[1] + "\" is not part, assembly or drawing");
    IModelDoc2* doc = nullptr;
    if (FAILED(m_app.NewDocument(type, &doc)) || !doc) return Fail(line, "the host made no new document");
    // The reference handed out by NewDocument is given back at once, since the lines that follow
    // reach the document through the host's Active.
    doc->Release();
    m_out << "new " << Printable(m_app.Active()->Describe()) << "\n";
    return true;
  }
  if (cmd == "activate") {
    if (!needArgs(1, 1, "activate <title or path>")) return false;
    // The word is tried as given first, which finds titles, and then as a full path, so a relative
    // path works as well.
    HostDocument* d = m_app.FindDocument(words[1]);
    if (!d) d = m_app.FindDocument(ResolvePath(words[1]));
    if (!d) return Fail(line, "no open document is called \"" + words[1] + "\"");
    m_app.Activate(d);
    return true;
  }
  if (cmd == "close") {
    if (!needArgs(0, 1, "close [<title or path>]")) return false;
    HostDocument* d = argc ? m_app.FindDocument(words[1]) : Active(line);
    if (argc && !d) d = m_app.FindDocument(ResolvePath(words[1]));
    // Without an argument it was Active that found nothing, and it has already said so; a second
    // message is needed only for a name that was given.
    if (!d) return argc ? Fail(line, "no open document is called \"" + words[1] + "\"") : false;
    // Printed first, because d may no longer be valid once the document is closed.
    m_out << "closed " << Printable(d->Title()) << "\n";
    m_app.CloseDocument(d);
    return true;
  }
  if (cmd == "configuration") {
    if (!needArgs(1, 1, "configuration <name>")) return false;
    HostDocument* d = Active(line);
    if (!d) return false;
    BstrArg n(words[1]);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The verdict is read from ok, which starts out false; a call that fails without setting it
    // counts as an unknown configuration.
    d->ShowConfiguration2(n.b, &ok);
    if (!ok) return Fail(line, "\"" + words[1] + "\" is not a configuration of " + d->Title());
    return true;
  }
  if (cmd == "select") {
    if (!needArgs(2, 4, "select <type> <name> [mark] [append]")) return false;
    HostDocument* d = Active(line);
    if (!d) return false;
    long mark = 0;
    if (argc > 2 && !ParseLong(words[3], mark)) return Fail(line, "the mark \"" + words[3] + "\" is not a whole number");
    // "append" is accepted as the fourth argument only, so a selection that is to be added must
    // state a mark, 0 if none is wanted.
    bool append = argc > 3 && words[4] == "append";
    if (argc > 3 && !append) return Fail(line, "the last word of select may only be \"append\"");
    // The script names the type first and then the name, while SelectByName takes them the other
    // way round.
    if (!d->SelectByName(words[2], words[1], append, mark))
      return Fail(line, "nothing of type " + words[1] + " is called \"" + words[2] + "\"");
    return true;
  }
  if (cmd == "clear-selection") {
    if (!needArgs(0, 0, "clear-selection")) return false;
    HostDocument* d = Active(line);
    if (!d) return false;
    d->ClearSelection2(VARIANT_TRUE);
    return true;
  }
  if (cmd == "edit-sketch" || cmd == "end-sketch") {
    const bool edit = cmd == "edit-sketch";
    if (!needArgs(0, edit ? 1 : 0, edit ? "edit-sketch [<sketch>]" : "end-sketch")) return false;
    HostDocument* d = Active(line);
    if (!d) return false;
    // Naming a sketch replaces the current selection by it, and EditSketch then works on what is
    // selected. Without a name, an earlier select line has to have chosen the sketch.
    if (edit && argc > 0 && !d->SelectByName(words[1], "SKETCH", false, 0))
      return Fail(line, "no sketch is called \"" + words[1] + "\"");
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (edit)
      d->EditSketch(&ok);
    else
      d->EndSketchEdit(&ok);
    if (!ok) return Fail(line, edit ? "no sketch to edit is selected" : "no sketch is being edited");
    m_out << (edit ? "editing the sketch\n" : "sketch edit ended\n");
    return true;
  }
  if (cmd == "suppress" || cmd == "unsuppress") {
    if (!needArgs(1, 2, "suppress|unsuppress <feature> [configuration]")) return false;
    HostDocument* d = Active(line);
    if (!d) return false;
    host::FeatureRecord* f = d->FindFeatureByName(words[1]);
    if (!f) return Fail(line, "no feature is called \"" + words[1] + "\"");
    BstrArg cfg(argc > 1 ? words[2] : "");
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The state passed is 0 to suppress and 1 to bring the feature back.
    d->FeatureObject(f->id)->SetSuppression(cmd == "suppress" ? 0 : 1, cfg.b, &ok);
    if (!ok) return Fail(line, "\"" + (argc > 1 ? words[2] : std::string()) + "\" is not a configuration of " + d->Title());
    return true;
  }
  if (cmd == "set-parameter") {
    if (!needArgs(3, 3, "set-parameter <feature> <parameter> <value>")) return false;
    HostDocument* d = Active(line);
    if (!d) return false;
    host::FeatureRecord* f = d->FindFeatureByName(words[1]);
    if (!f) return Fail(line, "no feature is called \"" + words[1] + "\"");
    host::HostFeature* feature = d->FeatureObject(f->id);
    com::ComPtr<IFeatureData> data;
    feature->GetDefinition(data.Put());
    BstrArg name(words[2]);
    long kind = 0;
    // The kind is asked first because it decides how the word is parsed and which setter is
    // called. An unknown parameter name ends the command here.
    if (FAILED(data->GetParameterKind(name.b, &kind)))
      return Fail(line, "\"" + f->typeName + "\" has no parameter \"" + words[2] + "\"");
    HRESULT hr = E_INVALIDARG;
    if (kind == host::kParamDouble) {
      double v;
      if (!ParseDouble(words[3], v)) return Fail(line, "\"" + words[3] + "\" is not a number");
      hr = data->SetDouble(name.b, v);
    } else if (kind == host::kParamLong) {
      long v;
      if (!ParseLong(words[3], v)) return Fail(line, "\"" + words[3] + "\" is not a whole number");
      hr = data->SetLong(name.b, v);
    } else if (kind == host::kParamBool) {
      if (words[3] != "true" && words[3] != "false") return Fail(line, "\"" + words[3] + "\" is not true or false");
      hr = data->SetBool(name.b, words[3] == "true" ? VARIANT_TRUE : VARIANT_FALSE);
    } else {
      // Kinds other than the three above take the word as text, unparsed.
      BstrArg v(words[3]);
      hr = data->SetText(name.b, v.b);
    }
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The host says why it refuses in its status bar.
    const std::string said = "\"" + f->name + "\" keeps its definition: ";
    // The setter changes the definition object alone; the feature takes it over in
    // ModifyDefinition. If the setter refuses, that call is skipped and ok stays false.
    if (SUCCEEDED(hr)) feature->ModifyDefinition(data.Get(), &ok);
    // The status text is used only if it begins with the expected phrase, since it may be left
    // over from something else. The phrase is then cut off: "Hole1" keeps its definition: too deep
    // leaves "too deep".
    const std::string why = !ok && m_app.StatusText().rfind(said, 0) == 0 ? m_app.StatusText().substr(said.size()) : std::string();
    if (!ok) return Fail(line, "the definition of \"" + words[1] + "\" was not changed" + (why.empty() ? "" : ": " + why));
    return true;
  }
  if (cmd == "rebuild") {
    if (!needArgs(0, 0, "rebuild")) return false;
    HostDocument* d = Active(line);
    if (!d) return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    d->ForceRebuild3(VARIANT_FALSE, &ok);
    // A rebuild that finds errors is printed and does not fail the line, so a script can go on to
    // print the features with their error codes.
    m_out << "rebuild " << (ok ? "ok" : "found errors") << "\n";
    return true;
  }
  if (cmd == "save") {
    if (!needArgs(0, 1, "save [path]")) return false;
    HostDocument* d = Active(line);
    if (!d) return false;
    host::FileResult r = d->SaveTo(argc ? ResolvePath(words[1]) : "");
    if (!r.ok) return Fail(line, "save failed: " + r.message);
    m_out << "saved " << d->Path() << "\n";
    return true;
  }
  if (cmd == "reload") {
    if (!needArgs(0, 0, "reload")) return false;
    HostDocument* d = Active(line);
    if (!d) return false;
    long errors = 0;
    d->ReloadOrReplace(VARIANT_FALSE, nullptr, VARIANT_TRUE, &errors);
    // errors starts at 0, and a value other than that is the sole sign of failure looked at here;
    // the reason shown is the host's status text.
    if (errors) return Fail(line, "reload failed: " + m_app.StatusText());
    return true;
  }
  if (cmd == "addin") {
    if (!needArgs(1, 1, "addin <path>")) return false;
    // A COM class (a ProgID or "{CLSID}") is loaded through the registry; anything else is a path.
    std::error_code ec;
    // The same test as in LoadAddIn, made on the word as written. A path is then made absolute and
    // so holds a slash, which makes LoadAddIn treat it as a path as well; a class name must be
    // passed on unchanged.
    bool isClass = words[1].find('/') == std::string::npos && !fs::exists(words[1], ec);
    return LoadAddIn(isClass ? words[1] : ResolvePath(words[1])) ? true : Fail(line, "the add-in was not loaded");
  }
  if (cmd == "register") {
    if (!needArgs(1, 1, "register <library>")) return false;
    HRESULT hr = com::RegisterServer(ResolvePath(words[1]));
    if (FAILED(hr)) {
      // A library that loaded but could not write its entries failed on the registry: say why.
      std::string registry = hr == SELFREG_E_CLASS ? platform::RegistryOpenError() : "";
      // Takes the most exact reason there is: the registry's own error, then a general one if the
      // library reported a class entry it could not write, and for other failures the loader's
      // last error.
      std::string why = !registry.empty() ? registry
                        : hr == SELFREG_E_CLASS ? "the registry refused a write"
                                                : platform::ModuleLastError();
      return Fail(line, words[1] + " did not register (" + why + ")");
    }
    m_out << "registered " << words[1] << "\n";
    return true;
  }
  if (cmd == "unload") {
    if (!needArgs(0, 0, "unload")) return false;
    if (m_addInPath.empty()) return Fail(line, "no add-in loaded");
    BstrArg p(m_addInPath);
    long result = 1;
    m_app.UnloadAddIn(p.b, &result);
    // A refusal to unload is printed, and the line succeeds. The path and handle are then kept, so
    // the add-in can still be used and unloaded later.
    m_out << (result == 0 ? "unloaded " : "the add-in refused to unload: ") << m_addInPath << "\n";
    if (result == 0) {
      // The library is gone: neither its path nor its handle may be used again.
      m_addInPath.clear();
      m_addIn = nullptr;
    }
    return true;
  }
  if (cmd == "press") {
    long id = 0;
    if (!needArgs(1, 1, "press <item id>")) return false;
    if (!ParseLong(words[1], id)) return Fail(line, "\"" + words[1] + "\" is not an item id");
    // Looks through the groups of all managers and presses the first item with this id. If two
    // groups hold the same id, the later one cannot be reached from here.
    for (const auto& manager : m_app.AddInUi().Managers())
      for (const auto& group : manager->Groups())
        if (const host::CommandItemRecord* item = group->FindItem(id)) {
          std::string error;
          if (!m_app.AddInUi().Press(manager->Cookie(), group->UserId(), id, error)) return Fail(line, error);
          m_out << "pressed " << item->name << "\n";
          return true;
        }
    return Fail(line, "no command group has an item " + words[1]);
  }
  if (cmd == "command" || cmd == "call") {
    if (cmd == "command" && !needArgs(1, 1, "command <name>")) return false;
    if (cmd == "call" && !needArgs(1, 32, "call <method> [arguments...]")) return false;
    // The host reaches an add-in's commands and automation methods through the automation
    // object the add-in registered, by name; before it registers one, through its
    // GetAddInObject export.
    std::vector<IDispatch*> registered = m_app.AddInObjects();
    // Of several registered objects the first is used. With none, the export of the add-in loaded
    // last is tried, for which both its path and its handle must still be set.
    IDispatch* object = registered.empty() ? nullptr : registered.front();
    if (!object) {
      if (m_addInPath.empty() || !m_addIn) return Fail(line, "no add-in loaded");
      using GetObjectFn = int (*)(IDispatch**);
      auto getObject = reinterpret_cast<GetObjectFn>(GetProcAddress(m_addIn, "GetAddInObject"));
      if (!getObject || getObject(&object) != 0 || !object)
        return Fail(line, "the add-in offers no automation object");
    }
    if (cmd == "call") {
      // Members of the objects the add-in hands out, with out-values: AutomationCalls.cpp.
      std::string error;
      if (!AutomationSession(m_app, m_out).Call(object, words[1], {words.begin() + 2, words.end()}, error))
        return Fail(line, error);
      return true;
    }
    // A copy, because the name is passed as a pointer to characters that may be written to, and
    // words is const.
    std::string buffer = words[1];
    LPOLESTR names[1] = {buffer.data()};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
      return Fail(line, "the add-in has no method \"" + words[1] + "\"");
    std::vector<com::Variant> args;
    for (size_t i = 2; i < words.size(); ++i) {
      long l;
      double d;
      if (ParseLong(words[i], l)) args.push_back(com::Variant::Int(LONG(l)));
      else if (ParseDouble(words[i], d)) args.push_back(com::Variant::Double(d));
      else args.push_back(com::Variant::Text(words[i]));
    }
    com::Variant result;
    HRESULT hr = com::InvokeMember(object, id, DISPATCH_METHOD, args.empty() ? nullptr : args.data(),
                                   UINT(args.size()), &result);
    if (FAILED(hr)) {
      std::ostringstream os;
      os << "\"" << words[1] << "\" failed (0x" << std::hex << std::uppercase << unsigned(hr) << ")";
      return Fail(line, os.str());
    }
    // A method that returns nothing prints no line.
    if (result.vt != VT_EMPTY) m_out << words[1] << " -> " << result.ToText() << "\n";
    return true;
  }
  if (cmd == "play-journal") {
    if (!needArgs(0, 1, "play-journal [path|new]")) return false;
    std::vector<std::string> lines;
    std::string name = "journal";
    const bool onlyNew = words.size() > 1 && words[1] == "new";
    if (onlyNew) {
      const std::vector<std::string>& all = m_app.Journal();
      // Skips the lines already played: of 10 journal lines with 7 played, the last 3 are taken.
      // Should the journal now be shorter, say 5 lines, min(7, 5) makes the start the end of the
      // list, and nothing is played rather than reading past it.
      lines.assign(all.begin() + std::ptrdiff_t(std::min(m_journalPlayed, all.size())), all.end());
    } else if (words.size() > 1) {
      // Becomes the name in front of the line number in messages. A file that is itself called new
      // has to be written as ./new, as the bare word is a keyword here.
      name = words[1];
      std::ifstream in(ResolvePath(words[1]));
      if (!in) return Fail(line, "cannot read \"" + words[1] + "\"");
      for (std::string text; std::getline(in, text);) lines.push_back(text);
    } else {
      lines = m_app.Journal();  // a copy: the calls played may record lines of their own
    }
    std::string error;
    // The session is a temporary, so the variables a journal sets last for this one play; a later
    // play-journal starts with none of them.
    const bool played = AutomationSession(m_app, m_out).PlayJournal(lines, name, error);
    // Counted after the play, so lines that the played calls recorded themselves are not played
    // the next time. It is also done before the failure check: a journal that failed half way is
    // not repeated by the next "new". Plain play-journal leaves the count alone.
    if (onlyNew) m_journalPlayed = m_app.Journal().size();
    if (!played) return Fail(line, error);
    return true;
  }
  if (cmd == "answer") {
    if (!needArgs(1, 2, "answer ok|cancel|yes|no [text]")) return false;
    static const std::map<std::string, int> kAnswers = {{"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}};
    auto it = kAnswers.find(words[1]);
    if (it == kAnswers.end()) return Fail(line, "\"" + words[1] + "\" is not ok, cancel, yes or no");
    // The answer is queued for a box still to come, so this line has to stand before the command
    // that raises it. Without a text an empty one is passed.
    m_agent.ExpectMessageBox(it->second, argc > 1 ? words[2] : "");
    return true;
  }
  if (cmd == "control") {
    if (!needArgs(2, 2, "control <id> <value>")) return false;
    long id;
    if (!ParseLong(words[1], id)) return Fail(line, "the control id \"" + words[1] + "\" is not a whole number");
    // The first control line starts the dialog script and later ones add to it, until a dialog
    // line takes it over.
    if (!m_pendingDialog) m_pendingDialog = std::make_unique<platform::DialogScript>();
    m_pendingDialog->SetText(int(id), words[2]);
    return true;
  }
  if (cmd == "dialog") {
    if (!needArgs(1, 1, "dialog ok|cancel|<button id>")) return false;
    long id = 0;
    if (words[1] == "ok") id = IDOK;
    else if (words[1] == "cancel") id = IDCANCEL;
    else if (!ParseLong(words[1], id)) return Fail(line, "\"" + words[1] + "\" is not ok, cancel or a button id");
    // Without control lines before it, this is an empty script that does nothing but press the
    // button.
    platform::DialogScript script = m_pendingDialog ? *m_pendingDialog : platform::DialogScript();
    // Added after the controls, so that they are set before the button closes the dialog.
    script.Click(int(id));
    m_agent.ExpectDialog(std::move(script));
    // Lets the next dialog start without these controls, and tells RunText that none are left
    // over.
    m_pendingDialog.reset();
    return true;
  }
  if (cmd == "record") {
    if (!needArgs(1, 1, "record <text>")) return false;
    BstrArg t(words[1]);
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_app.RecordLine(t.b, &ok);
    return true;
  }
  if (cmd == "status") {
    if (!needArgs(1, 1, "status <text>")) return false;
    m_app.SetStatusText(words[1]);
    return true;
  }
  if (cmd == "expect-documents") {
    long n;
    if (!needArgs(1, 1, "expect-documents <n>")) return false;
    if (!ParseLong(words[1], n)) return Fail(line, "\"" + words[1] + "\" is not a whole number");
    if (long(m_app.Documents().size()) != n)
      return Fail(line, "expected " + words[1] + " open documents, found " + std::to_string(m_app.Documents().size()));
    return true;
  }
  if (cmd == "page") {
    if (!needArgs(1, 3, "page check|number|press|option|slide|help|close ...")) return false;
    // Looked up before the sub-command is read, so even an unknown sub-command reports the missing
    // page first.
    host::HostPropertyPage* page = OpenPage(m_app);
    if (!page) return Fail(line, "no property-manager page is open");
    const std::string& what = words[1];
    long id = 0;
    // Checks the count and reads words[2] into id for the sub-commands that address a control. The
    // count includes the sub-command's own word: "page check 5 1" has 3.
    auto needId = [&](size_t count, const char* usage) {
      if (!needArgs(count, count, usage)) return false;
      if (!ParseLong(words[2], id)) return Fail(line, "the control id \"" + words[2] + "\" is not a whole number");
      return true;
    };
    if (what == "check") {
      if (!needId(3, "page check <id> 0|1")) return false;
      if (words[3] != "0" && words[3] != "1") return Fail(line, "\"" + words[3] + "\" is not 0 or 1");
      if (!page->UserCheck(id, words[3] == "1")) return Fail(line, "the page does not let check box " + words[2] + " be changed");
      m_out << (words[3] == "1" ? "checked " : "cleared ") << id << "\n";
      return true;
    }
    if (what == "number") {
      if (!needId(3, "page number <id> <value>")) return false;
      double value = 0;
      if (!ParseDouble(words[3], value)) return Fail(line, "\"" + words[3] + "\" is not a number");
      if (!page->UserSetNumber(id, value)) return Fail(line, "number box " + words[2] + " does not take " + words[3]);
      m_out << "number " << id << " = " << value << "\n";
      return true;
    }
    if (what == "press") {
      if (!needId(2, "page press <id>")) return false;
      if (!page->UserPress(id)) return Fail(line, "button " + words[2] + " cannot be pressed");
      m_out << "pressed " << id << "\n";
      return true;
    }
    if (what == "help") {
      if (!needArgs(1, 1, "page help")) return false;
      // The host's list of help requests keeps growing. Remembering its length limits the print to
      // what this press added: with 2 before and 3 after, just index 2 is shown.
      const size_t before = platform::HelpRequests().size();
      SHORT handled = page->UserHelp();
      m_out << "help " << (handled ? "handled" : "not handled") << "\n";
      std::vector<platform::HelpRequest> requests = platform::HelpRequests();
      for (size_t i = before; i < requests.size(); ++i)
        m_out << "  help file " << requests[i].file << " topic " << requests[i].context << "\n";
      return true;
    }
    if (what == "close") {
      if (!needArgs(2, 2, "page close ok|cancel|host|document|escape|<reason>")) return false;
      static const std::map<std::string, long> kReasons = {
          {"ok", host::kPageCloseOkay},     {"cancel", host::kPageCloseCancel},
          {"host", host::kPageCloseByHost}, {"document", host::kPageCloseParentClosed},
          {"escape", host::kPageCloseEscape}};
      long reason = 0;
      auto it = kReasons.find(words[2]);
      // The named reasons come first; otherwise a number from 0 to 6 is taken, which lets a script
      // use reasons that have no word.
      if (it != kReasons.end()) reason = it->second;
      else if (!ParseLong(words[2], reason) || reason < 0 || reason > 6)
        return Fail(line, "\"" + words[2] + "\" is not a close reason");
      // A page that refuses to close is printed as such and does not fail the line, so scripts can
      // show that an add-in keeps its page open.
      m_out << (page->UserClose(reason) ? "page closed" : "the page stayed open") << "\n";
      return true;
    }
    return Fail(line, "page knows check, number, press, option, slide, help and close, not \"" + what + "\"");
  }
  if (cmd == "click" || cmd == "hover") {
    if (!needArgs(2, 2, cmd == "click" ? "click <x> <y>" : "hover <x> <y>")) return false;
    // The limit tested below is the largest signed 16-bit number. A larger one would change its
    // sign when the word is read as signed: 40000 would arrive as -25536.
    long x = 0, y = 0;
    // Client coordinates travel as two 16-bit words of the message.
    if (!ParseLong(words[1], x) || !ParseLong(words[2], y) || x < 0 || y < 0 || x > 32767 || y > 32767)
      return Fail(line, "the point \"" + words[1] + " " + words[2] + "\" is not two whole numbers from 0 to 32767");
    HostDocument* d = Active(line);
    if (!d) return false;
    host::HostModelView* view = d->ActiveView();
    if (!view) return Fail(line, d->Title() + " shows no view");
    if (cmd == "click") view->Click(int(x), int(y));
    else view->Hover(int(x), int(y));
    return true;
  }
  if (cmd == "print") {
    if (!needArgs(1, 1, "print state|journal|features|mass|messages|status|selection|commands|panes|tools|page|annotations")) return false;
    const std::string& what = words[1];
    if (what == "state") {
      PrintState();
    } else if (what == "annotations") {
      HostDocument* d = Active(line);
      if (!d) return false;
      PrintAnnotations(m_out, *d);
    } else if (what == "journal") {
      m_out << "journal: " << m_app.Journal().size() << " lines\n";
      for (const auto& l : m_app.Journal()) m_out << "  " << l << "\n";
    } else if (what == "features") {
      HostDocument* d = Active(line);
      if (!d) return false;
      m_out << "features of " << Printable(d->Title()) << ":\n";
      PrintFeatures(d);
    } else if (what == "mass") {
      HostDocument* d = Active(line);
      if (!d) return false;
      // Tested before PrintMass, which prints its heading at once, so that a drawing gives an
      // error without half a result.
      if (d->Type() == host::kDocDrawing) return Fail(line, Printable(d->Title()) + " is a drawing: it has no mass");
      PrintMass(d);
    } else if (what == "messages") {
      // The output is grouped by source and not by time: the agent's events, balloons, commands
      // run, help requests, then problems. Printing does not empty the lists, so a second "print
      // messages" repeats the earlier entries.
      for (const auto& e : m_agent.Events())
        if (e.kind == platform::UserAgentEvent::Kind::MessageBox) {
          m_out << "  message: " << e.text << " -> " << e.answer << "\n";
        } else if (e.kind == platform::UserAgentEvent::Kind::ColourDialog) {
          m_out << "  colour dialog: " << (e.answer == IDOK ? "chose " : "cancelled on ") << int(GetRValue(e.colour)) << " "
                << int(GetGValue(e.colour)) << " " << int(GetBValue(e.colour)) << "\n";
        } else if (e.kind == platform::UserAgentEvent::Kind::ToolTip) {
          m_out << "  tip: " << e.text << " (control " << e.answer << ", tool " << e.type << ")\n";
        }
      for (const auto& b : m_app.BalloonEvents()) {
        // A hide event may come without a tip, when none was shown; a show event is expected to
        // carry one, as it is read below without a test.
        if (!b.show) {
          m_out << "  balloon hidden" << (b.tip ? ": \"" + b.tip->title + "\"" : std::string(" (none shown)")) << "\n";
          continue;
        }
        const auto& t = *b.tip;
        m_out << "  balloon at " << t.x << " " << t.y << " anchor " << t.anchor << " icon " << t.icon << ": \"" << t.title
              << "\" \"" << t.text << "\"";
        // The second part is printed when one of its fields is set, which keeps plain balloons
        // short.
        if (!t.pictureFile.empty() || !t.linkText.empty() || t.linkCommand || t.linkArgument || !t.hideKey.empty() || t.options)
          m_out << " (picture \"" << t.pictureFile << "\", link \"" << t.linkText << "\" " << t.linkCommand << " "
                << t.linkArgument << ", key \"" << t.hideKey << "\", options " << t.options << ")";
        m_out << "\n";
      }
      for (const auto& r : m_app.RunCommands())
        m_out << "  command " << r.command << " \"" << r.title << "\" -> " << (r.ok ? "true" : "false") << ": " << r.outcome
              << "\n";
      for (const auto& h : platform::HelpRequests())
        m_out << "  help file " << h.file << " topic " << h.context << "\n";
      for (const auto& p : m_agent.Problems()) m_out << "  problem: " << p << "\n";
    } else if (what == "selection") {
      HostDocument* d = Active(line);
      if (!d) return false;
      m_out << "selection: " << d->Selection().size() << "\n";
      for (const auto& e : d->Selection()) {
        m_out << "  type " << e.type << " mark " << e.mark;
        if (e.callout) m_out << " callout \"" << static_cast<host::HostCallout*>(e.callout.Get())->Describe() << "\"";
        m_out << "\n";
      }
    } else if (what == "commands") {
      host::HostAddInUi& ui = m_app.AddInUi();
      for (const auto& manager : ui.Managers())
        for (const auto& group : manager->Groups()) {
          m_out << "command group " << group->UserId() << " \"" << group->Title() << "\""
                << (group->Active() ? "" : " (not active)") << "\n";
          for (const auto& item : group->Items()) {
            if (item.separator) {
              m_out << "  ----\n";
              continue;
            }
            // Asked anew for each item at the time of printing, so it shows the state that fits
            // the present document and selection. An answer other than 0 or 1 reads "no answer".
            long state = ui.EnableState(manager->Cookie(), item);
            m_out << "  " << item.userId << " " << item.name << " [" << item.callback << "] "
                  << (state == 1 ? "enabled" : state == 0 ? "greyed" : "no answer") << "\n";
          }
        }
    } else if (what == "panes") {
      auto panes = m_app.AddInUi().OpenPanes();
      m_out << "task panes: " << panes.size() << "\n";
      for (auto* pane : panes)
        m_out << "  \"" << pane->ToolTip() << "\" " << (pane->ProgId().empty() ? "(no control)" : pane->ProgId()) << "\n";
    } else if (what == "tools") {
      // The suite's libraries beside the add-in, and whether they are loaded by now.
      // Libraries are "<name>.dll", controls "<name>.ocx".
      static const char* const kLibraries[] = {"Zembrol.dll", "Ketrova.ocx", "Tolvane.dll", "Weltham.dll",
                                               "Lumetra.dll", "Mirelle.dll", "Folquin.dll", "Parolex.ocx",
                                               "Sorvik.ocx",  "Nuvanta.ocx", "Ravinta.ocx", "Dabrino.ocx"};
      // Without an add-in there is no folder to look in; the loop then ends at once and the line
      // reads "tools:" with nothing after it.
      std::string folder = m_addInPath.empty() ? std::string() : fs::path(m_addInPath).parent_path().string() + "/";
      m_out << "tools:";
      for (const char* name : kLibraries) {
        if (folder.empty()) break;
        // Loaded from that very file: a library of the same name from elsewhere does not count.
        std::string file = platform::SharedLibraryName(folder + name);
        // GetModuleHandle finds libraries that are in the process already and loads none, so
        // printing does not alter what it reports.
        HMODULE module = fs::exists(file) ? GetModuleHandle(file.c_str()) : nullptr;
        std::error_code ec;
        // Compares the files themselves and not their names, so a path that leads there through a
        // link still matches.
        if (module && fs::equivalent(platform::ModuleFileName(module), file, ec))
          m_out << " " << fs::path(name).stem().string();
      }
      m_out << "\n";
    } else if (what == "status") {
      m_out << "status: " << m_app.StatusText() << "\n";
    } else if (what == "page") {
      host::HostPropertyPage* page = OpenPage(m_app);
      if (!page) return Fail(line, "no property-manager page is open");
      PrintPage(m_out, *page);
    } else {
      return Fail(line, "print knows state, journal, features, mass, messages, status, selection, commands, panes, tools and page, not \"" +
                            what + "\"");
    }
    return true;
  }
  return Fail(line, "unknown command \"" + cmd + "\" (see help)");
}

// Returns 0 when everything succeeded or help was asked for, 1 when an add-in, a model or the
// script failed, and 2 when the command line itself is wrong. Options are read completely before
// the host is created, so a wrong one has no side effects.
int RunCvhost(int argc, char** argv, std::ostream& out, std::ostream& err) {
  std::string script, samples, addin;
  std::vector<std::string> files;
  const char* usage =
      "usage: cvhost [--script FILE] [--samples FOLDER] [--addin LIBRARY|CLASS] [--registered-addins]\n"
      "              [MODEL...]\n"
      "Runs the stand-in host headless: loads the add-in (by library path, by COM class, or every\n"
      "add-in registered for the host), opens the models, runs the script.\n";
  bool registered = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as the option's value and moves i past it. The value is not
    // examined, so an option name standing there is taken as the value.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        err << "cvhost: " << a << " needs a value\n" << usage;
        return false;
      }
      into = argv[++i];
      return true;
    };
    if (a == "--script") {
      if (!value(script)) return 2;
    } else if (a == "--samples") {
      if (!value(samples)) return 2;
    } else if (a == "--addin") {
      if (!value(addin)) return 2;
    } else if (a == "--registered-addins") {
      registered = true;
    } else if (a == "--help" || a == "-h") {
      out << usage << "\n" << kHelp;
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      err << "cvhost: unknown option " << a << "\n" << usage;
      return 2;
    } else {
      files.push_back(a);
    }
  }
  auto app = host::CreateHostApplication();
  bool ok = true;
  {
    // The runner refers to the host, so it lives in an inner block and is gone before app is.
    // Shutdown is called inside the block, while the runner and its agent still exist.
    ScriptRunner runner(*app, out, err);
    std::error_code ec;
    runner.SetVariable("samples", samples.empty() ? fs::current_path(ec).string() : fs::absolute(samples, ec).string());
    // ${tmp}: a fresh folder for the files a script writes.
    const char* base = std::getenv("HALVORY_TEST_TMP");
    // A base from the environment counts only if it is not empty; otherwise the system's temporary
    // folder is used. A new folder is then made below it, so that runs do not share files.
    fs::path tmpBase = base && *base ? fs::path(base) : fs::temp_directory_path(ec);
    fs::create_directories(tmpBase, ec);
    const std::string tmpl = platform::CreateTempDirectory(tmpBase.c_str(), "cvhost-");
    // If the folder could not be made, tmp stays unset and a script's ${tmp} is left in its words
    // as written.
    const bool haveTmp = !tmpl.empty();
    if (haveTmp) runner.SetVariable("tmp", tmpl);
    // ${halvory}: the install folder, where cvhost lies beside the suite's libraries.
    std::string installFolder = platform::ModuleFolder(GetModuleHandle(nullptr));
    // Cuts the closing slash so that ${halvory}/name holds a single one. The length test keeps the
    // root folder "/" from becoming empty.
    if (installFolder.size() > 1 && installFolder.back() == '/') installFolder.pop_back();
    runner.SetVariable("halvory", installFolder);
    // Under the tests, a script that registers an add-in writes a registry of its own.
    if (base && *base && haveTmp && !std::getenv("HALVORY_REGISTRY"))
      setenv("HALVORY_REGISTRY", (fs::path(tmpl) / "registry.sqlite").c_str(), 0);
    if (registered) {
      // These add-ins are loaded by the host directly, and the runner learns no path or handle for
      // them. Commands can reach them through an object they registered with the host, while
      // "unload" and "print tools" do not know them.
      app->LoadRegisteredAddIns();
      if (!app->LastError().empty()) {
        err << "cvhost: " << app->LastError() << "\n";
        ok = false;
      }
    }
    if (ok && !addin.empty() && !runner.LoadAddIn(addin)) ok = false;
    // Each model goes through the open command as if it stood in a script, quoted so that blanks
    // in its path are kept. The line number given in a message is the model's place among the
    // models. The first that fails ends the loop, and the script is then not run.
    for (size_t i = 0; ok && i < files.size(); ++i)
      ok = runner.RunLine("open \"" + files[i] + "\"", int(i + 1));
    if (ok && !script.empty()) ok = runner.RunFile(script);
    // Done after a failure as well, since the steps above are skipped by testing ok and not by
    // returning.
    app->Shutdown();
  }
  return ok ? 0 : 1;
}

}  // namespace halvory::cvhost
