// cvhost's automation side: calls on the objects the add-in hands out, with out-values, and the
// play-back of a macro journal in the line forms the suite records.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/host/app/HostObjects.h"

namespace halvory::cvhost {

class AutomationSession {
 public:
  AutomationSession(host::HostApplication& app, std::ostream& out);

  // Calls `path` ("Method", or "Object.Method" with each name before the last read from the
  // object before it) on root with the argument words: whole numbers as longs, other numbers as
  // doubles, True and False as booleans, "body:<name>", "feature:<name>" and
  // "features:<name>,<name>,..." the active document's body, feature or an array of features
  // (VT_UNKNOWN), anything else as text. Objects in results are printed by name. Arguments the method declares
  // beyond those given are out-values: each gets a reference of the kind the method takes (a
  // long, else a double, text, a boolean or a variant) and is printed after the call:
  // "Method -> result (out: value, ...)". False with `error` set when a step fails.
  // "Object.Property=value" (the value may stand in the next words: a number, True or False,
  // names of the suite's enumerations joined by Or, a quoted literal, else text) puts the
  // property and prints "Property = value".
  bool Call(IDispatch* root, const std::string& path, const std::vector<std::string>& words, std::string& error);

  // Plays journal lines back: "Dim <name> As <type>", "Set <name> = <object>.<member>[(...)]",
  // "<name> = <object>.<member>(<arguments>)", "<name> = <literal>", "<object>.<member>(...)",
  // "<object>.<property>=<value>" (a property put; enumeration names joined by Or are read),
  // comments ('...), and "#IF 0 THEN" ... "#END IF" blocks, which are skipped. cvApp is the host
  // application. Each value a call gives a plain variable is printed ("longstatus = 0"). Stops at
  // the first line that fails; `error` names the line ("<name>:<line>: ...").
  bool PlayJournal(const std::vector<std::string>& lines, const std::string& name, std::string& error);

 private:
  struct Value;
  bool Evaluate(const std::string& text, com::Variant& result, std::string& error);
  bool CallChain(IDispatch* root, const std::vector<std::string>& names, std::vector<com::Variant> args,
                 bool printOut, com::Variant& result, std::string& error);
  bool Invoke(IDispatch* object, const std::string& member, std::vector<com::Variant> args, bool printOut,
              com::Variant& result, std::string& error);
  // Puts the last member of `path` (the names before it read as in CallChain) to `value`; prints
  // "<member> = <value>" when asked.
  bool PutChain(IDispatch* root, const std::string& path, const com::Variant& value, bool printOut,
                std::string& error);
  bool ApplicationCall(const std::string& member, const std::vector<com::Variant>& args, com::Variant& result,
                       std::string& error);
  // An argument word that names an object of the active document: true with the object (or
  // an array of them) in `value`; false with `error` set when it names none, false with `error`
  // empty when the word is no such name.
  bool ObjectArgument(const std::string& word, com::Variant& value, std::string& error);

  host::HostApplication& m_app;
  std::ostream& m_out;
  std::map<std::string, com::Variant> m_values;  // by upper-case name
  std::map<std::string, std::string> m_types;    // Dim types, by upper-case name
};

}  // namespace halvory::cvhost
