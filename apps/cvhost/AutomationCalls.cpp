/*
 * Calls members of automation objects by name, either from a script command (Call) or from the
 * lines of a recorded journal (PlayJournal), and prints the answers as text. Both turn text into
 * variants with the same literal readers, walk a dotted path one object at a time and end in
 * Invoke or PutChain. Invoke works out undeclared out-values by retrying. A journal keeps its
 * variables and their declared types in m_values and m_types under upper-case names, which
 * Evaluate reads back; a VT_ERROR variant there marks the host application. Failures return false
 * with a message in error.
 */
#include "apps/cvhost/AutomationCalls.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <map>
#include <sstream>
#include <string_view>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"

namespace halvory::cvhost {
namespace {

// The cast matters: toupper is undefined for negative values, which a plain char above 127 may
// have. The length stays the same, so positions found in the upper-case text also hold in the
// original.
std::string UpperName(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

bool IsIdentifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// A number written in full: a whole number gives a long, any other a double.
bool NumberLiteral(const std::string& s, com::Variant& value) {
  // 12 becomes a long. 3000000000 does not fit in 32 bits, and for 1.5 and 1e3 strtoll stops
  // early, so these go on to strtod and become doubles. A word with something left over, such as
  // 12mm, is no number.
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long whole = std::strtoll(s.c_str(), &end, 10);
  if (end && *end == '\0' && errno == 0 && whole >= INT32_MIN && whole <= INT32_MAX) {
    value = com::Variant::Int(LONG(whole));
    return true;
  }
  // An overflow in strtoll leaves ERANGE behind, which would make a good double look bad.
  errno = 0;
  const double d = std::strtod(s.c_str(), &end);
  if (end && *end == '\0' && errno == 0 && end != s.c_str()) {
    value = com::Variant::Double(d);
    return true;
  }
  return false;
}

// The names of the suite's enumerations that recorded macros write (no type library is read
// here): the annotation tool's kinds and options.
bool EnumerationValue(const std::string& name, LONG& value) {
  // Keys are in upper case because the lookup upper-cases the name. Kinds and options reuse the
  // same bits, so a note joined with the hidden-annotation option gives 1, not two separate flags.
  static const std::map<std::string, LONG> kNames = {
      {"QMLMTNOTE", 1},          {"QMLMTGTOL", 2},         {"QMLMTBALLOON", 4},
      {"QMLMTSFSYMBOL", 8},      {"QMLMTWELDSYMBOL", 16},  {"QMLMTDATUMFEATURESYMBOL", 32},
      {"QMLMTDATUMTARGET", 64},  {"QMLMTDIMENSION", 128},  {"QMLMTALLTYPES", 256},
      {"QMLMTHOLECALLOUT", 512}, {"QMLMTINCLUDEHIDDENANNOTATION", 1}, {"QMLMTMATCHCASE", 2},
      {"QMLMTWHOLEWORD", 4},
  };
  auto it = kNames.find(UpperName(name));
  if (it == kNames.end()) return false;
  value = it->second;
  return true;
}

// "<name or whole number> Or <name or whole number> ...": the bits joined; false for any other
// form.
bool OrExpression(const std::string& s, com::Variant& value) {
  // QMLMTNOTE Or QMLMTBALLOON gives 1 | 4 = 5. A single name or whole number without Or is
  // accepted as well, which is how a bare constant gets its value in Evaluate.
  LONG bits = 0;
  std::size_t start = 0;
  bool any = false;
  while (start <= s.size()) {
    // The space before the next Or, or npos for the last term. The spaces are part of the match,
    // so the letters "or" inside a name do not split it.
    std::size_t next = std::string::npos;
    for (std::size_t i = start; i + 4 <= s.size(); ++i)
      if (s[i] == ' ' && UpperName(s.substr(i, 4)) == " OR ") {
        next = i;
        break;
      }
    const std::string term = Trimmed(s.substr(start, next == std::string::npos ? std::string::npos : next - start));
    LONG v = 0;
    com::Variant number;
    if (EnumerationValue(term, v)) {
      bits |= v;
    } else if (NumberLiteral(term, number) && number.vt == VT_I4) {
      bits |= number.lVal;
    } else {
      return false;
    }
    any = true;
    if (next == std::string::npos) break;
    start = next + 4;
  }
  if (!any) return false;
  value = com::Variant::Int(bits);
  return true;
}

// A text literal of the journal: "..." parts ("" for a quote) joined by & with Chr(n) for
// control characters. False when the text is not of that form.
bool TextLiteral(const std::string& s, std::string& text) {
  // "a""b" & Chr(10) gives a"b and a line feed. After an & another part has to follow, so a
  // trailing & fails. On false, text may hold a partial result, which callers must not use.
  text.clear();
  std::size_t i = 0;
  bool any = false;
  while (true) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size() && s[i] == '"') {
      ++i;
      while (true) {
        if (i >= s.size()) return false;
        if (s[i] == '"') {
          if (i + 1 < s.size() && s[i + 1] == '"') {
            text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        text += s[i++];
      }
    } else if (s.compare(i, 4, "Chr(") == 0) {
      const std::size_t close = s.find(')', i);
      if (close == std::string::npos) return false;
      char* end = nullptr;
      const std::string digits = s.substr(i + 4, close - i - 4);
      const long code = std::strtol(digits.c_str(), &end, 10);
      // The empty check is needed because strtol reads an empty text as 0 and leaves end at the
      // terminator, so Chr() would pass as Chr(0).
      if (digits.empty() || *end != '\0' || code < 0 || code > 255) return false;
      text += char(code);
      i = close + 1;
    } else {
      return false;
    }
    any = true;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size()) return any;
    if (s[i] != '&') return false;
    ++i;
  }
}

// Splits at commas outside quotes and brackets.
std::vector<std::string> SplitArguments(const std::string& s) {
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false;
  int depth = 0;
  for (char c : s) {
    // A doubled quote flips the state twice, so the text stays quoted after it. Brackets keep
    // nested arguments together: a, F(b, c) gives two parts.
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')') --depth;
    if (!quoted && depth == 0 && c == ',') {
      parts.push_back(Trimmed(current));
      current.clear();
    } else {
      current += c;
    }
  }
  // Blank input gives no arguments at all, while "a," gives a and an empty second part, which
  // Evaluate then refuses.
  if (!Trimmed(current).empty() || !parts.empty()) parts.push_back(Trimmed(current));
  return parts;
}

// What the output calls a host object: a feature or body by its name, a document by its title,
// anything else "(object)".
std::string ObjectText(IUnknown* object) {
  if (!object) return "(nothing)";
  com::ComPtr<IFeature> feature;
  com::ComPtr<IBody2Ex> body;
  com::ComPtr<IModelDoc> doc;
  BSTR name = nullptr;
  if (SUCCEEDED(object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(feature.Put()))) && feature)
    feature->GetName(&name);
  else if (SUCCEEDED(object->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(body.Put()))) && body)
    body->GetName(&name);
  else if (SUCCEEDED(object->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(doc.Put()))) && doc)
    doc->GetTitle(&name);
  else
    return "(object)";
  std::string text = "(" + Printable(com::ToString(name)) + ")";
  SysFreeString(name);
  return text;
}

// A value as the script's output shows it: an array as its elements in brackets, texts among
// them quoted (a name may hold a comma), objects by name (ObjectText), anything else as its text.
std::string ValueText(const VARIANT& value, std::string_view fallback) {
  if (!(value.vt & VT_ARRAY)) {
    // Ahead of the conversion, because VariantChangeType would ask an object for its default value
    // instead of its name.
    if (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) return ObjectText(value.punkVal);
    com::Variant text;
    return SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR)) ? com::ToString(text.bstrVal)
                                                                     : std::string(fallback);
  }
  // A by-reference array is one more pointer away, and that pointer may be null.
  SAFEARRAY* array = (value.vt & VT_BYREF) ? (value.pparray ? *value.pparray : nullptr) : value.parray;
  // Bounds are inclusive, so 0 to 2 means three elements, and an empty array has high below low.
  // Dimension 1 is the one that is read.
  LONG low = 0, high = -1;
  if (!array || FAILED(SafeArrayGetLBound(array, 1, &low)) || FAILED(SafeArrayGetUBound(array, 1, &high)))
    return "[]";
  const VARTYPE kind = VARTYPE(value.vt & VT_TYPEMASK);
  std::string out = "[";
  for (LONG i = low; i <= high; ++i) {
    if (i > low) out += ", ";
    com::Variant element;
    // Elements carry their own type here, so nested arrays and objects go through ValueText again.
    if (kind == VT_VARIANT) {
      if (SUCCEEDED(SafeArrayGetElement(array, &i, &element))) out += ValueText(element, "(empty)");
    } else if (kind == VT_BSTR) {
      BSTR text = nullptr;
      if (SUCCEEDED(SafeArrayGetElement(array, &i, &text))) out += "\"" + com::ToString(text) + "\"";
      SysFreeString(text);
    } else if (kind == VT_DISPATCH || kind == VT_UNKNOWN) {
      com::ComPtr<IUnknown> object;
      SafeArrayGetElement(array, &i, object.Put());
      out += ObjectText(object.Get());
    } else if (SUCCEEDED(SafeArrayGetElement(array, &i, &element.llVal))) {
      // The plain value was copied into the union through llVal; the type is set only after that
      // succeeded, so a failed read leaves an empty variant.
      element.vt = kind;
      out += ValueText(element, "?");
    }
  }
  return out + "]";
}

// The kinds of reference an out-value may take, in the order they are offered.
constexpr VARTYPE kOutKinds[] = {VT_I4, VT_R8, VT_BSTR, VT_BOOL};

// Storage for one out-value and the reference that points at it. Before its kind is known
// the slot offers a reference to nothing: a member that takes a reference refuses it as a type
// mismatch, one that takes a value cannot read it, and one that takes any variant receives
// it as an out variant.
struct OutSlot {
  int kind = -1;  // index into kOutKinds; -1 not known yet
  // One store per kind: the callee writes straight through the reference, so the slot has to live
  // until its Text has been read.
  LONG longValue = 0;
  double doubleValue = 0;
  BSTR text = nullptr;
  VARIANT_BOOL flag = VARIANT_FALSE;
  com::Variant variant;

  // The callee allocates the string it puts in text, so the slot frees it.
  ~OutSlot() { SysFreeString(text); }
  // The VARIANT returned borrows the slot's storage and owns nothing. It has to be made anew after
  // kind changes, since its type and pointer are fixed when it is built.
  VARIANT Reference() {
    VARIANT v;
    VariantInit(&v);
    if (kind < 0) {
      v.vt = VARTYPE(VT_BYREF | VT_EMPTY);
      v.pvarVal = &variant;
      return v;
    }
    v.vt = VARTYPE(VT_BYREF | kOutKinds[kind]);
    switch (kOutKinds[kind]) {
      case VT_I4: v.plVal = &longValue; break;
      case VT_R8: v.pdblVal = &doubleValue; break;
      case VT_BSTR: v.pbstrVal = &text; break;
      default: v.pboolVal = &flag; break;
    }
    return v;
  }
  std::string Text() const {
    if (kind < 0) return ValueText(variant, "(empty)");
    switch (kOutKinds[kind]) {
      case VT_I4: return std::to_string(longValue);
      case VT_R8: return com::Variant::Double(doubleValue).ToText();
      case VT_BSTR: return "\"" + com::ToString(text) + "\"";
      default: return flag ? "True" : "False";
    }
  }
};

std::string HexCode(HRESULT hr) {
  std::ostringstream os;
  // The cast keeps a failure code to eight digits: a type mismatch shows as 0x80020005.
  os << "0x" << std::hex << std::uppercase << unsigned(hr);
  return os.str();
}

}  // namespace

AutomationSession::AutomationSession(host::HostApplication& app, std::ostream& out) : m_app(app), m_out(out) {}

// Looks the member up by name, then calls it until it accepts the arguments. Say one argument is
// given and the member also has a text out-value: the first call fails on the count and adds a
// slot, the reference to nothing fails on the type, long and double fail too, and the string
// reference is accepted on the fifth call.
bool AutomationSession::Invoke(IDispatch* object, const std::string& member, std::vector<com::Variant> args,
                               bool printOut, com::Variant& result, std::string& error) {
  if (!object) {
    error = "there is no object to call \"" + member + "\" on";
    return false;
  }
  std::string buffer = member;
  LPOLESTR names[1] = {buffer.data()};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
    error = "the object has no member \"" + member + "\"";
    return false;
  }
  // Out-values the member declares beyond the given arguments are found from its answers: a
  // missing argument (wrong count) adds one, a reference of the wrong kind tries the next kind.
  // The member runs only once its arguments are accepted.
  const std::size_t given = args.size();
  std::vector<std::unique_ptr<OutSlot>> outs;
  // Stops the growth for a member that goes on answering with a wrong count.
  constexpr std::size_t kMostOuts = 8;
  HRESULT first = S_OK;  // the answer to the arguments as given
  std::string firstDescription;
  while (true) {
    // Rebuilt on each round because a slot's reference changes with its kind. The entries are
    // shallow copies; args and outs keep ownership.
    std::vector<VARIANT> all;
    for (const com::Variant& a : args) all.push_back(a);
    for (auto& o : outs) all.push_back(o->Reference());
    // Larger than any index, so a call that leaves it alone reads as naming no argument.
    UINT argErr = UINT(-1);
    EXCEPINFO info{};
    result = com::Variant();
    const HRESULT hr = com::InvokeMember(object, id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, all.data(),
                                         UINT(all.size()), &result, &info, &argErr);
    const std::string description = com::ToString(info.bstrDescription);
    com::ClearExcepInfo(&info);
    if (outs.empty()) {
      first = hr;
      firstDescription = description;
    }
    if (SUCCEEDED(hr)) break;
    // Arguments travel last first, so the index counts from the end: with three arguments 0 means
    // position 2 and 2 means position 0. An unset index becomes all.size(), which is no position.
    const std::size_t position = argErr < all.size() ? all.size() - 1 - argErr : all.size();
    const bool atOut = position >= given && position < all.size();
    if (hr == DISP_E_BADPARAMCOUNT && outs.size() < kMostOuts && (outs.empty() || first == DISP_E_BADPARAMCOUNT)) {
      outs.push_back(std::make_unique<OutSlot>());
      continue;
    }
    // kind runs from -1 to 3; once a flag reference has been refused too, nothing is left to offer
    // and the error below is reported.
    if (hr == DISP_E_TYPEMISMATCH && atOut && outs[position - given]->kind + 1 < int(std::size(kOutKinds))) {
      ++outs[position - given]->kind;
      continue;
    }
    // Anything else: a given argument is wrong (its own answer), or a value is missing, not
    // only out-values (the answer to the arguments as given).
    const bool missing = !outs.empty() && position >= given;
    const HRESULT shown = missing ? first : hr;
    const std::string& text = missing ? firstDescription : description;
    error = "\"" + member + "\" failed (" + HexCode(shown) + (text.empty() ? "" : ": " + text) + ")";
    return false;
  }
  if (printOut) {
    // A member that answers nothing and has no out-values prints no line. Otherwise the form is,
    // for example: GetSize -> (nothing) (out: 3, 4).
    if (result.vt != VT_EMPTY || !outs.empty()) {
      m_out << member << " -> " << (result.vt == VT_EMPTY ? std::string("(nothing)") : ValueText(result, ""));
      if (!outs.empty()) {
        m_out << " (out:";
        for (std::size_t i = 0; i < outs.size(); ++i) m_out << (i ? ", " : " ") << outs[i]->Text();
        m_out << ")";
      }
      m_out << "\n";
    }
  }
  return true;
}

// For A.B.C the members A and B are called without arguments and must answer objects; C gets args,
// and its answer may be printed. names must not be empty. A null root needs no check here because
// Invoke reports it.
bool AutomationSession::CallChain(IDispatch* root, const std::vector<std::string>& names, std::vector<com::Variant> args,
                                  bool printOut, com::Variant& result, std::string& error) {
  com::ComPtr<IDispatch> object(root);
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    com::Variant step;
    if (!Invoke(object.Get(), names[i], {}, false, step, error)) return false;
    if (step.vt != VT_DISPATCH || !step.pdispVal) {
      error = "\"" + names[i] + "\" answered no object";
      return false;
    }
    object = com::ComPtr<IDispatch>(step.pdispVal);
  }
  return Invoke(object.Get(), names.back(), std::move(args), printOut, result, error);
}

// Three outcomes: true with a value; false with error empty, when the word is no object reference
// and is to be read as text; false with error set, when it is one that cannot be resolved. The
// caller tells the last two apart by error alone, so error has to be empty on entry.
bool AutomationSession::ObjectArgument(const std::string& word, com::Variant& value, std::string& error) {
  // "body:<name>", "feature:<name>" and "features:<name>,<name>,..." name objects of the active
  // document (the host's bodies and features are no IDispatch: they travel as VT_UNKNOWN).
  const std::size_t colon = word.find(':');
  if (colon == std::string::npos) return false;
  const std::string kind = word.substr(0, colon), rest = word.substr(colon + 1);
  if (kind != "body" && kind != "feature" && kind != "features") return false;
  host::HostDocument* doc = m_app.Active();
  if (!doc) {
    error = "\"" + word + "\" names an object of the active document, and there is none";
    return false;
  }
  auto feature = [&](const std::string& name) -> IUnknown* {
    host::FeatureRecord* f = doc->FindFeatureByName(name);
    return f ? static_cast<IFeature*>(doc->FeatureObject(f->id)) : nullptr;
  };
  if (kind == "body") {
    // The i-th body object belongs to the i-th record of the model, which holds the name; checking
    // both sizes keeps the index within either list.
    for (size_t i = 0; i < doc->Bodies().size() && i < doc->Model().bodies.size(); ++i)
      if (doc->Model().bodies[i].name == rest) {
        value = com::Variant::Unknown(doc->Bodies()[i].Get());
        return true;
      }
    error = Printable(doc->Title()) + " has no body \"" + rest + "\"";
    return false;
  }
  if (kind == "feature") {
    IUnknown* f = feature(rest);
    if (!f) {
      error = Printable(doc->Title()) + " has no feature \"" + rest + "\"";
      return false;
    }
    value = com::Variant::Unknown(f);
    return true;
  }
  // The names are looked up before the array is made, so an unknown one leaves no half-filled
  // array. The comma separates, so a feature with a comma in its name cannot be listed this way.
  std::vector<IUnknown*> found;
  std::stringstream names(rest);
  for (std::string name; std::getline(names, name, ',');) {
    IUnknown* f = feature(Trimmed(name));
    if (!f) {
      error = Printable(doc->Title()) + " has no feature \"" + Trimmed(name) + "\"";
      return false;
    }
    found.push_back(f);
  }
  SAFEARRAYBOUND bound{ULONG(found.size()), 0};
  SAFEARRAY* array = SafeArrayCreate(VT_UNKNOWN, 1, &bound);
  for (LONG i = 0; i < LONG(found.size()); ++i) SafeArrayPutElement(array, &i, found[size_t(i)]);
  value = com::Variant::Array(array, VT_UNKNOWN);
  return true;
}

bool AutomationSession::Call(IDispatch* root, const std::string& path, const std::vector<std::string>& words,
                             std::string& error) {
  // "Object.Property=value" (the value may also follow in the next words) puts the property.
  if (const std::size_t equals = path.find('='); equals != std::string::npos) {
    // The following words are joined again with single spaces: Title=My and part give the text My
    // part.
    std::string valueText = path.substr(equals + 1);
    for (const std::string& w : words) valueText += (valueText.empty() ? "" : " ") + w;
    valueText = Trimmed(valueText);
    com::Variant value;
    std::string text;
    // The order decides the type: "5" in quotes stays text, while 5 is a number. What none of the
    // readers accepts is passed as text, where a journal line would fail.
    if (TextLiteral(valueText, text))
      value = com::Variant::Text(text);
    else if (NumberLiteral(valueText, value) || OrExpression(valueText, value))
      ;
    else if (valueText == "True" || valueText == "False")
      value = com::Variant::Bool(valueText == "True");
    else
      value = com::Variant::Text(valueText);
    return PutChain(root, Trimmed(path.substr(0, equals)), value, true, error);
  }
  std::vector<std::string> names;
  std::stringstream parts(path);
  for (std::string name; std::getline(parts, name, '.');) names.push_back(name);
  if (names.empty() || std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.empty(); })) {
    error = "\"" + path + "\" is not a member path";
    return false;
  }
  std::vector<com::Variant> args;
  for (const std::string& w : words) {
    com::Variant v;
    if (NumberLiteral(w, v)) args.push_back(std::move(v));
    else if (w == "True" || w == "False") args.push_back(com::Variant::Bool(w == "True"));
    else if (ObjectArgument(w, v, error)) args.push_back(std::move(v));
    else if (!error.empty()) return false;
    else args.push_back(com::Variant::Text(w));
  }
  com::Variant result;
  return CallChain(root, names, std::move(args), true, result, error);
}

// Walks to the owner as CallChain does, then puts the last name as a property instead of calling
// it. Names are trimmed and must be identifiers, which is stricter than the check in Call.
bool AutomationSession::PutChain(IDispatch* root, const std::string& path, const com::Variant& value, bool printOut,
                                 std::string& error) {
  std::vector<std::string> names;
  std::stringstream parts(path);
  for (std::string name; std::getline(parts, name, '.');) names.push_back(Trimmed(name));
  if (names.empty() || !std::all_of(names.begin(), names.end(), IsIdentifier)) {
    error = "\"" + path + "\" is not a member path";
    return false;
  }
  com::ComPtr<IDispatch> object(root);
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    com::Variant step;
    if (!Invoke(object.Get(), names[i], {}, false, step, error)) return false;
    if (step.vt != VT_DISPATCH || !step.pdispVal) {
      error = "\"" + names[i] + "\" answered no object";
      return false;
    }
    object = com::ComPtr<IDispatch>(step.pdispVal);
  }
  // With a single name the loop above does not run, so a null root first shows here.
  if (!object) {
    error = "there is no object to set \"" + names.back() + "\" on";
    return false;
  }
  std::string buffer = names.back();
  LPOLESTR member[1] = {buffer.data()};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(object->GetIDsOfNames(IID_NULL, member, 1, LOCALE_USER_DEFAULT, &id))) {
    error = "the object has no member \"" + names.back() + "\"";
    return false;
  }
  const HRESULT hr = com::PutProperty(object.Get(), id, value);
  if (FAILED(hr)) {
    error = "setting \"" + names.back() + "\" failed (" + HexCode(hr) + ")";
    return false;
  }
  if (printOut) m_out << names.back() << " = " << ValueText(value, "") << "\n";
  return true;
}

// The application is reached through a marker rather than an IDispatch, so its members are spelled
// out here; GetAddInObject with one text argument is the one supported.
bool AutomationSession::ApplicationCall(const std::string& member, const std::vector<com::Variant>& args,
                                        com::Variant& result, std::string& error) {
  if (UpperName(member) == "GETADDINOBJECT" && args.size() == 1 && args[0].vt == VT_BSTR) {
    IDispatch* object = nullptr;
    if (m_app.GetAddInObject(args[0].bstrVal, &object) != S_OK || !object) {
      error = "no add-in object is registered as \"" + com::ToString(args[0].bstrVal) + "\"";
      return false;
    }
    result = com::Variant::Dispatch(object);
    // The variant holds its own reference, so the one received from GetAddInObject is given back.
    object->Release();
    return true;
  }
  error = "the host application has no member \"" + member + "\" in play-back";
  return false;
}

// Tries the forms in a fixed order: text, number, constants, True or False, variable, then call.
// Text comes first so that dots and brackets inside quotes are not read as a call; constants come
// before variables, so a variable named like one of them is not seen.
bool AutomationSession::Evaluate(const std::string& raw, com::Variant& result, std::string& error) {
  const std::string text = Trimmed(raw);
  std::string literal;
  if (TextLiteral(text, literal)) {
    result = com::Variant::Text(literal);
    return true;
  }
  if (NumberLiteral(text, result)) return true;
  if (OrExpression(text, result)) return true;
  if (text == "True" || text == "False") {
    result = com::Variant::Bool(text == "True");
    return true;
  }
  if (IsIdentifier(text)) {
    auto it = m_values.find(UpperName(text));
    if (it == m_values.end()) {
      error = "\"" + text + "\" is not declared";
      return false;
    }
    result = it->second;
    return true;
  }
  // object.member[.member...][(arguments)]
  std::string chain = text, argumentText;
  const std::size_t open = text.find('(');
  if (open != std::string::npos) {
    if (text.back() != ')') {
      error = "cannot read \"" + text + "\"";
      return false;
    }
    chain = Trimmed(text.substr(0, open));
    // For part.Find("a", 2) open is 9 and the length 17, so 17 - 9 - 2 = 6 characters remain: "a",
    // 2.
    argumentText = text.substr(open + 1, text.size() - open - 2);
  }
  std::vector<std::string> names;
  std::stringstream parts(chain);
  for (std::string name; std::getline(parts, name, '.');) names.push_back(Trimmed(name));
  if (names.size() < 2 || !std::all_of(names.begin(), names.end(), IsIdentifier)) {
    error = "cannot read \"" + text + "\"";
    return false;
  }
  std::vector<com::Variant> args;
  // Arguments go through this same method, so they may be variables or nested calls. They are
  // evaluated before the owner is looked up.
  for (const std::string& a : SplitArguments(argumentText)) {
    com::Variant v;
    if (!Evaluate(a, v, error)) return false;
    args.push_back(std::move(v));
  }
  const std::string owner = UpperName(names[0]);
  if (owner == "APPLICATION" && names.size() == 2 && UpperName(names[1]) == "CORVANE") {
    result = com::Variant();  // the application itself: kept by name
    // VT_ERROR marks the application in m_values; the check further down and the Set check in
    // PlayJournal test for it.
    result.vt = VT_ERROR;
    result.scode = S_OK;
    return true;
  }
  auto it = m_values.find(owner);
  if (it == m_values.end()) {
    error = "\"" + names[0] + "\" is not declared";
    return false;
  }
  const bool isApplication = it->second.vt == VT_ERROR;
  if (isApplication) {
    if (names.size() != 2) {
      error = "the host application has no member \"" + names[1] + "\" in play-back";
      return false;
    }
    return ApplicationCall(names[1], args, result, error);
  }
  if (it->second.vt != VT_DISPATCH || !it->second.pdispVal) {
    error = "\"" + names[0] + "\" holds no object";
    return false;
  }
  names.erase(names.begin());
  return CallChain(it->second.pdispVal, names, std::move(args), false, result, error);
}

// Plays the lines in order and stops at the first that fails, with name and line number in error.
// What earlier lines did is not undone.
bool AutomationSession::PlayJournal(const std::vector<std::string>& lines, const std::string& name,
                                    std::string& error) {
  m_values.clear();
  m_types.clear();
  // cvApp stands for the host application until a line sets it otherwise.
  com::Variant application;
  application.vt = VT_ERROR;
  application.scode = S_OK;
  m_values["CVAPP"] = application;
  int skipping = 0;  // depth inside #IF 0 blocks
  int calls = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string line = Trimmed(lines[n]);
    auto fail = [&](const std::string& why) {
      error = name + ":" + std::to_string(n + 1) + ": " + why;
      return false;
    };
    const std::string upper = UpperName(line);
    if (upper.rfind("#IF ", 0) == 0) {
      if (skipping > 0) {
        // Nested blocks are counted so that the inner #END IF does not end the outer skip.
        ++skipping;
        continue;
      }
      // In "#IF 0 THEN" the text " THEN" starts at 5, so one character from position 4 is taken:
      // 0.
      const std::string condition = Trimmed(line.substr(4, upper.rfind(" THEN") == std::string::npos
                                                              ? std::string::npos
                                                              : upper.rfind(" THEN") - 4));
      com::Variant value;
      if (!NumberLiteral(condition, value)) return fail("cannot read the condition of \"" + line + "\"");
      if (value.ToDouble() == 0) skipping = 1;
      continue;
    }
    if (upper == "#END IF" || upper == "#ENDIF") {
      // At depth 0 this line closes a block whose condition held, and there is nothing to undo.
      if (skipping > 0) --skipping;
      continue;
    }
    if (skipping > 0 || line.empty() || line[0] == '\'') continue;
    if (upper.rfind("DIM ", 0) == 0) {
      // In "Dim n As Long" the text " AS " starts at 5: the name is the one character at 4, and
      // the type starts at 9.
      const std::size_t as = upper.find(" AS ");
      const std::string variable = Trimmed(line.substr(4, as == std::string::npos ? std::string::npos : as - 4));
      if (!IsIdentifier(variable)) return fail("cannot read \"" + line + "\"");
      const std::string key = UpperName(variable);
      m_types[key] = as == std::string::npos ? "VARIANT" : UpperName(Trimmed(line.substr(as + 4)));
      if (key != "CVAPP" || !m_values.count(key)) m_values[key] = com::Variant();
      // Declaring cvApp must not blank it, so that later lines can use it with no Set before them.
      if (key == "CVAPP") m_values[key] = application;
      continue;
    }
    std::string statement = line;
    const bool isSet = upper.rfind("SET ", 0) == 0;
    if (isSet) statement = Trimmed(line.substr(4));
    // An assignment has a plain name left of the first '=' outside quotes.
    std::string target;
    // In x = "a=b" the sign comes before the quote, so this is an assignment; in obj.F("a=b") it
    // comes after and belongs to the text.
    const std::size_t quote = statement.find('"');
    const std::size_t equals = statement.find('=');
    if (equals != std::string::npos && (quote == std::string::npos || equals < quote) &&
        IsIdentifier(Trimmed(statement.substr(0, equals)))) {
      target = Trimmed(statement.substr(0, equals));
      statement = Trimmed(statement.substr(equals + 1));
    } else if (isSet) {
      return fail("cannot read \"" + line + "\"");
    } else if (equals != std::string::npos && (quote == std::string::npos || equals < quote) &&
               Trimmed(statement.substr(0, equals)).find('.') != std::string::npos) {
      // "<object>.<property>=<value>": a property put on a declared object.
      const std::string left = Trimmed(statement.substr(0, equals));
      // The first dot ends the variable name; the rest may be a longer path, which PutChain walks.
      const std::size_t dot = left.find('.');
      com::Variant value;
      std::string why;
      if (!Evaluate(statement.substr(equals + 1), value, why)) return fail(why);
      auto it = m_values.find(UpperName(Trimmed(left.substr(0, dot))));
      if (it == m_values.end() || it->second.vt != VT_DISPATCH || !it->second.pdispVal)
        return fail("\"" + Trimmed(left.substr(0, dot)) + "\" holds no object");
      if (!PutChain(it->second.pdispVal, left.substr(dot + 1), value, false, why)) return fail(why);
      ++calls;
      continue;
    }
    com::Variant value;
    std::string why;
    if (!Evaluate(statement, value, why)) return fail(why);
    if (statement.find('.') != std::string::npos) ++calls;
    if (target.empty()) continue;
    const std::string key = UpperName(target);
    // A target without a Dim is accepted and treated as a variant.
    const std::string type = m_types.count(key) ? m_types[key] : "VARIANT";
    if (type == "LONG" || type == "INTEGER") {
      // Stored in the declared type, so that later calls receive a long even if the member
      // answered a short or a text such as "12".
      com::Variant converted;
      if (FAILED(VariantChangeType(&converted, &value, 0, VT_I4))) return fail("\"" + target + "\" takes a whole number");
      value = std::move(converted);
    } else if (type == "DOUBLE") {
      com::Variant converted;
      if (FAILED(VariantChangeType(&converted, &value, 0, VT_R8))) return fail("\"" + target + "\" takes a number");
      value = std::move(converted);
    }
    // Set needs an object; the application marker passes for cvApp alone, as in Set cvApp =
    // Application.Corvane.
    if (isSet && !(value.vt == VT_DISPATCH || (key == "CVAPP" && value.vt == VT_ERROR)))
      return fail("\"" + statement + "\" answered no object");
    if (value.vt != VT_DISPATCH && value.vt != VT_ERROR && statement.find('.') != std::string::npos)
      m_out << target << " = " << value.ToText("(nothing)") << "\n";
    m_values[key] = std::move(value);
  }
  m_out << "played " << calls << " call" << (calls == 1 ? "" : "s") << " from " << name << "\n";
  // Drops the variables and with them the objects they hold.
  m_values.clear();
  return true;
}

}  // namespace halvory::cvhost
