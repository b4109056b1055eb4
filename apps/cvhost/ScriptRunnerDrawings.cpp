// cvhost's commands for the application's preferences and for what the drawings and
// configurations of the open documents hold: a user's setting of a text preference (the
// folders of the sheet formats, the template of new drawings), the sheets and views of the
// active drawing, the configurations of the active document.
#include <array>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "apps/cvhost/ScriptRunner.h"

namespace halvory::cvhost {

// Reads and changes what the host keeps for the application and the active document. The
// preference and sheet commands pass text to the host as BSTRs and turn its VARIANT_BOOL answer
// into success or a failed line. The two print commands only read the document's model and write
// it as text, with lengths turned from metres into millimetres and model text escaped through
// Printable, so that output stays one item to a line.
const char* const kDrawingHelp =
    "  preference text <id> <value>    set a text preference of the application (7: the folders of\n"
    "                                  sheet formats, separated by \";\", 10: the template of new\n"
    "                                  drawings)\n"
    "  sheet <name>                    make a sheet of the active drawing its active sheet\n"
    "  print sheets                    the sheets of the active drawing: format, paper, border, title\n"
    "                                  block, scale, projection, and each view's kind, model,\n"
    "                                  configuration, scale, position and outline (millimetres)\n"
    "  print configurations            the configurations of the active document, the active one\n"
    "                                  marked, each with its parent and the features suppressed in it\n";

namespace {

// Two decimals are always written, so a width of 0.2974 metres prints as "297.40".
std::string Millimetres(double metres) {
  char text[40];
  std::snprintf(text, sizeof text, "%.2f", metres * 1000);
  return text;
}

// Six significant digits without trailing zeros, so a scale prints as "1" or "0.5" and not as
// "1.000000".
std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", x);
  return text;
}

// The four values are two corners, x then y of each, in metres.
std::string Box(const std::array<double, 4>& b) {
  return Millimetres(b[0]) + " " + Millimetres(b[1]) + " to " + Millimetres(b[2]) + " " + Millimetres(b[3]);
}

void PrintSheets(std::ostream& out, host::HostDocument& doc) {
  const host::DocumentModel& m = doc.Model();
  out << "sheets of " << Printable(doc.Title()) << ": " << m.sheets.size() << "\n";
  for (const host::SheetRecord& s : m.sheets) {
    // The asterisk marks the sheet whose name equals the model's active sheet; the others get
    // blanks so that the columns line up.
    out << (s.name == m.activeSheet ? "* " : "  ") << "sheet \"" << Printable(s.name) << "\" format \"" << Printable(s.format)
        << "\"";
    // The stored path is resolved by the document first, but only the file name is printed, which
    // keeps the output the same whatever folder the samples are in.
    if (!s.formatFile.empty())
      out << " file " << Printable(std::filesystem::path(doc.ResolveStoredPath(s.formatFile)).filename().string());
    out << " paper " << Millimetres(s.width) << " x " << Millimetres(s.height) << " scale " << Number(s.scaleNumerator)
        << ":" << Number(s.scaleDenominator) << (s.firstAngle ? " first angle" : " third angle") << "\n";
    // Border and title block are optional in the record, and a sheet without one simply has no
    // such line.
    if (s.border) out << "    border " << Box(*s.border) << "\n";
    if (s.titleBlock) out << "    title block " << Box(*s.titleBlock) << "\n";
    for (const host::DrawingViewRecord& v : s.views) {
      // A view with an empty kind is shown by its orientation, as "named" and the orientation's
      // name; for other views the kind itself is printed.
      out << "    view \"" << Printable(v.name) << "\" " << (v.kind.empty() ? "named " + v.orientation : v.kind);
      if (!v.parent.empty()) out << " of \"" << Printable(v.parent) << "\"";
      out << " model " << Printable(std::filesystem::path(v.modelPath).filename().string()) << " configuration \""
          << Printable(v.configuration) << "\" scale " << Number(v.scale) << " at " << Millimetres(v.x) << " "
          << Millimetres(v.y);
      if (v.bendNotes) out << " bend notes";
      // The array is not initialised, so it may be read only when ViewOutline returns true;
      // otherwise the outline is left out of the line.
      double outline[4];
      if (doc.ViewOutline(v, outline)) out << " outline " << Box({outline[0], outline[1], outline[2], outline[3]});
      out << "\n";
    }
  }
}

// Walks the feature tree depth first and appends each match to `names` with a leading blank.
// Sub-features are tested on their own even when their parent is suppressed, so a parent and its
// children can both be listed.
void SuppressedIn(const std::vector<host::FeatureRecord>& list, const std::string& configuration, std::string& names) {
  for (const host::FeatureRecord& f : list) {
    if (f.IsSuppressedIn(configuration)) names += " " + Printable(f.name);
    SuppressedIn(f.subFeatures, configuration, names);
  }
}

void PrintConfigurations(std::ostream& out, host::HostDocument& doc) {
  const host::DocumentModel& m = doc.Model();
  out << "configurations of " << Printable(doc.Title()) << ": " << m.configurations.size() << "\n";
  for (const host::ConfigurationRecord& c : m.configurations) {
    out << (c.name == m.activeConfiguration ? "* " : "  ") << "\"" << Printable(c.name) << "\"";
    if (!c.parent.empty()) out << " from \"" << Printable(c.parent) << "\"";
    std::string suppressed;
    // The whole feature tree is walked again for each configuration, because suppression is asked
    // per configuration name. An empty result leaves the "suppressed:" part out.
    SuppressedIn(m.features, c.name, suppressed);
    if (!suppressed.empty()) out << " suppressed:" << suppressed;
    out << "\n";
  }
}

}  // namespace

bool ScriptRunner::RunDrawingCommand(const std::vector<std::string>& words, int line, bool& handled) {
  handled = false;
  const std::string& cmd = words[0];
  if (cmd == "preference") {
    handled = true;
    if (words.size() != 4 || words[1] != "text") return Fail(line, "usage: preference text <id> <value>");
    long id = 0;
    if (!ParseLong(words[2], id)) return Fail(line, "the preference id \"" + words[2] + "\" is not a whole number");
    BSTR value = SysAllocStringFrom(words[3]);
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_app.SetUserPreferenceStringValue(id, value, &ok);
    // Freed before the answer is tested, so the failing return below does not leak the string. The
    // sheet command keeps the same order.
    SysFreeString(value);
    if (!ok) return Fail(line, "the host refused text preference " + words[2]);
    m_out << "preference text " << id << " = \"" << Printable(words[3]) << "\"\n";
    return true;
  }
  if (cmd == "sheet") {
    handled = true;
    if (words.size() != 2) return Fail(line, "usage: sheet <name>");
    host::HostDocument* doc = Active(line);
    if (!doc) return false;
    BSTR name = SysAllocStringFrom(words[1]);
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->ActivateSheet(name, &ok);
    SysFreeString(name);
    if (!ok) return Fail(line, Printable(doc->Title()) + " has no sheet \"" + Printable(words[1]) + "\"");
    m_out << "sheet \"" << Printable(words[1]) << "\"\n";
    return true;
  }
  // Other forms of `print` fall through with `handled` still false, so that another group can take
  // them.
  if (cmd == "print" && words.size() == 2 && (words[1] == "sheets" || words[1] == "configurations")) {
    handled = true;
    host::HostDocument* doc = Active(line);
    if (!doc) return false;
    // Configurations are printed before the type test because any document type may have them;
    // only `print sheets` demands a drawing.
    if (words[1] == "configurations") {
      PrintConfigurations(m_out, *doc);
      return true;
    }
    if (doc->Type() != host::kDocDrawing) return Fail(line, Printable(doc->Title()) + " is no drawing: it has no sheets");
    PrintSheets(m_out, *doc);
    return true;
  }
  return true;
}

}  // namespace halvory::cvhost
