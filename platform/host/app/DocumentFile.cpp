/*
 * Turns documents into JSON text and back, and moves such text to and from disk. Reading goes from
 * an opened regular file through a scan and the JSON parser into one reader per record, which
 * throws a SchemaError with the place of the first fault; the caller's model is replaced only
 * after the whole text has been read. Writing mirrors this with one writer per record, whose text
 * goes to a temporary file that is renamed over the target. Readers and writers must agree on
 * member names and on what a missing member means. Sheet-format files take the same route with a
 * smaller schema.
 */
#include "platform/host/app/DocumentFile.h"

#include "platform/host/IAnnotation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/win/RequestLog.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostTextFormats.h"

namespace halvory::host {
namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Indexed by DocumentType, so the order must follow its values 1 to 3. Entry 0 is empty and
// ReadModel's search starts at 1, so an empty format text is refused rather than matched.
const char* const kFormatNames[] = {"", "corvane-part", "corvane-assembly", "corvane-drawing"};

// --- base64 for attachment contents ---------------------------------------------------------
const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Takes three bytes as one 24-bit number and cuts it into four 6-bit indexes into kB64: "Man" (77,
// 97, 110) gives 19, 22, 5 and 46, which is "TWFu". Padding makes the length a multiple of 4,
// which Base64Decode demands.
std::string Base64Encode(const std::string& in) {
  std::string out;
  // Groups of three, rounded up: 5 bytes give (5 + 2) / 3 * 4 = 8 characters.
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap round to a huge number for inputs shorter
  // than two bytes.
  for (; i + 2 < in.size(); i += 3) {
    // Without the casts a byte of 0x80 or more would be negative where char is signed, and its
    // sign bits would spill over the bytes above it.
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += kB64[v & 63];
  }
  // One byte left over fills two characters: "M" gives 19 and 16, so "TQ==". Two bytes fill three,
  // so "Ma" gives "TWE=".
  if (i + 1 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16;
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// The strict inverse of Base64Encode: no blanks or line breaks, a length that is a multiple of 4,
// and padding at the very end only. `out` is assigned only on success; an empty input decodes to
// an empty content.
bool Base64Decode(const std::string& in, std::string& out) {
  if (in.size() % 4 != 0) return false;
  std::string r;
  r.reserve(in.size() / 4 * 3);
  auto val = [](char c) -> int {
    // strchr also finds the zero that ends kB64, so a zero character is ruled out by the test of c
    // below; otherwise it would count as index 64.
    const char* p = std::strchr(kB64, c);
    return (c && p) ? int(p - kB64) : -1;
  };
  for (size_t i = 0; i < in.size(); i += 4) {
    int a = val(in[i]), b = val(in[i + 1]);
    // Padding counts as zero bits in the third and fourth place only. In the first two places val
    // answers -1 for it and the group is refused.
    int c = in[i + 2] == '=' ? 0 : val(in[i + 2]);
    int d = in[i + 3] == '=' ? 0 : val(in[i + 3]);
    if (a < 0 || b < 0 || c < 0 || d < 0) return false;
    // After a padded third character the fourth must be padding too, so "TQ=u" is refused. The
    // next check refuses padding in any group but the last.
    if (in[i + 2] == '=' && in[i + 3] != '=') return false;
    if ((in[i + 2] == '=' || in[i + 3] == '=') && i + 4 != in.size()) return false;
    unsigned v = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6 | unsigned(d);
    r += char(v >> 16);
    // One padding character drops the last byte of the group, two drop the last two: "TQ==" yields
    // the single byte 77.
    if (in[i + 2] != '=') r += char((v >> 8) & 255);
    if (in[i + 3] != '=') r += char(v & 255);
  }
  out = std::move(r);
  return true;
}

// --- reading with a place for every fault ----------------------------------------------------
struct SchemaError {
  // The path of the faulty value in the manner of a JSON Pointer, such as /features/2/name; "/"
  // stands for the root.
  std::string place;
  std::string what;
};

// Checked access to parsed values. Each accessor tests the JSON type before it converts and throws
// through Fail on a mismatch, so the readers below run straight on without testing results.
// `place` serves the message only; callers extend it as they descend.
class Reader {
 public:
  explicit Reader(std::string place) : m_place(std::move(place)) {}

  // Has to be marked noreturn because KindOfJson ends in it without returning a value.
  [[noreturn]] static void Fail(const std::string& place, const std::string& what) {
    throw SchemaError{place.empty() ? "/" : place, what};
  }

  // The reference points into the parsed tree, so it must not outlive the root.
  static const json& Member(const json& obj, const std::string& place, const char* key) {
    if (!obj.is_object()) Fail(place, "an object was expected");
    auto it = obj.find(key);
    if (it == obj.end()) Fail(place, std::string("member \"") + key + "\" is missing");
    return *it;
  }
  // Null means that the member is missing. A member that is present with the value null is handed
  // out and then fails the caller's type check: "display": null is a fault, not a request for the
  // default.
  static const json* Optional(const json& obj, const std::string& place, const char* key) {
    if (!obj.is_object()) Fail(place, "an object was expected");
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
  }
  static std::string Text(const json& v, const std::string& place) {
    if (!v.is_string()) Fail(place, "a text was expected");
    return v.get<std::string>();
  }
  // Whole numbers pass too: 5 and 5.0 both read as 5.
  static double Number(const json& v, const std::string& place) {
    if (!v.is_number()) Fail(place, "a number was expected");
    double d = v.get<double>();
    if (!std::isfinite(d)) Fail(place, "the number is not finite");
    return d;
  }
  // Whole numbers are the host's 32-bit longs unless the caller allows another range; a value
  // outside the range is refused, never wrapped.
  static long Integer(const json& v, const std::string& place, long lo = INT32_MIN, long hi = INT32_MAX) {
    // The parser takes a number with a fraction or an exponent as floating point, so 2.0 is
    // refused here although its value is whole.
    if (!v.is_number_integer()) Fail(place, "a whole number was expected");
    // The parser keeps whole numbers of 0 or more as unsigned 64-bit values. They are compared
    // unsigned because 18446744073709551615 read as a signed number would be -1 and pass for a
    // small value.
    bool inRange = v.is_number_unsigned()
                       ? v.get<std::uint64_t>() <= std::uint64_t(hi)
                       : v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= hi;
    if (!inRange)
      Fail(place, "the number is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
    return long(v.get<std::int64_t>());
  }
  static bool Bool(const json& v, const std::string& place) {
    if (!v.is_boolean()) Fail(place, "true or false was expected");
    return v.get<bool>();
  }
  static const json& Array(const json& v, const std::string& place) {
    if (!v.is_array()) Fail(place, "an array was expected");
    return v;
  }
  // Takes exactly N numbers; a shorter or longer array is refused. A fault in one of them names
  // its index, as in /display/3.
  template <size_t N>
  static std::array<double, N> Numbers(const json& v, const std::string& place) {
    Array(v, place);
    if (v.size() != N) Fail(place, "an array of " + std::to_string(N) + " numbers was expected");
    std::array<double, N> r{};
    for (size_t i = 0; i < N; ++i) r[i] = Number(v[i], place + "/" + std::to_string(i));
    return r;
  }

 private:
  std::string m_place;
};

// Tags need the full 64 bits, so they bypass Reader::Integer, whose default range is 32 bits. With
// feature id 7 in the upper half the smallest tag is already 7 * 4294967296 = 30064771072.
std::uint64_t ReadTag(const json& v, const std::string& place) {
  if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<long long>() >= 0))
    Reader::Fail(place, "a face tag is a whole number of 0 or more");
  return v.get<std::uint64_t>();
}

// Escapes a member name for use in a place, as JSON Pointer does: "a/b" becomes "a~1b" and "~"
// becomes "~0", so a slash inside a name is not taken for a step down. Working character by
// character keeps the added "~" from being escaped again.
std::string Escape(const std::string& key) {
  std::string r;
  for (char c : key) {
    if (c == '~') r += "~0";
    else if (c == '/') r += "~1";
    else r += c;
  }
  return r;
}

// A box on a sheet {left, bottom, right, top} in metres: inside the paper, not empty.
std::array<double, 4> ReadSheetBox(const json& v, const std::string& place, double width, double height) {
  std::array<double, 4> b = Reader::Numbers<4>(v, place);
  // A nanometre of tolerance lets a box that touches the paper's edge pass despite rounding in the
  // stored numbers. Left below right and bottom below top are tested without it, so a box of no
  // width or height is refused.
  const double slack = 1e-9;
  if (!(b[0] >= -slack && b[1] >= -slack && b[0] < b[2] && b[1] < b[3] && b[2] <= width + slack && b[3] <= height + slack))
    Reader::Fail(place, "a box on the sheet is left, bottom, right and top inside the paper");
  return b;
}

// Keeps the file's order and does not look for repeated names. Members other than name and value
// are passed over; for the document's own properties ReadModel goes over the same array again to
// pick up "type".
std::vector<std::pair<std::string, std::string>> ReadProperties(const json& v, const std::string& place) {
  std::vector<std::pair<std::string, std::string>> out;
  Reader::Array(v, place);
  for (size_t i = 0; i < v.size(); ++i) {
    std::string p = place + "/" + std::to_string(i);
    out.emplace_back(Reader::Text(Reader::Member(v[i], p, "name"), p + "/name"),
                     Reader::Text(Reader::Member(v[i], p, "value"), p + "/value"));
  }
  return out;
}

// A text format: every member is optional (a missing one keeps the default); the whole must be
// a format the document can keep.
TextFormatRecord ReadTextFormat(const json& v, const std::string& place) {
  TextFormatRecord f;
  if (!v.is_object()) Reader::Fail(place, "an object was expected");
  auto flag = [&](const char* key, bool& out) {
    if (const json* x = Reader::Optional(v, place, key)) out = Reader::Bool(*x, place + "/" + key);
  };
  auto number = [&](const char* key, double& out) {
    if (const json* x = Reader::Optional(v, place, key)) out = Reader::Number(*x, place + "/" + key);
  };
  if (const json* x = Reader::Optional(v, place, "font")) f.font = Reader::Text(*x, place + "/font");
  flag("italic", f.italic);
  flag("bold", f.bold);
  flag("underline", f.underline);
  flag("strikeout", f.strikeout);
  flag("vertical", f.vertical);
  flag("backwards", f.backwards);
  flag("upsideDown", f.upsideDown);
  number("widthFactor", f.widthFactor);
  number("charSpacing", f.charSpacing);
  number("obliqueAngle", f.obliqueAngle);
  number("lineSpacing", f.lineSpacing);
  if (const json* x = Reader::Optional(v, place, "sizeMode")) f.sizeMode = short(Reader::Integer(*x, place + "/sizeMode", 0, 1));
  number("height", f.height);
  number("lineLength", f.lineLength);
  if (const json* x = Reader::Optional(v, place, "points")) f.points = Reader::Integer(*x, place + "/points");
  // Checked once all members are in, so that defaults and values from the file are judged
  // together. TextFormatProblem answers null for a format that can be kept.
  if (const char* problem = TextFormatProblem(f)) Reader::Fail(place, problem);
  return f;
}

// Writes each member that ReadTextFormat knows, defaults too, so a stored format does not depend
// on the defaults in force when it is read again.
json WriteTextFormat(const TextFormatRecord& f) {
  return {{"font", f.font},
          {"italic", f.italic},
          {"bold", f.bold},
          {"underline", f.underline},
          {"strikeout", f.strikeout},
          {"vertical", f.vertical},
          {"backwards", f.backwards},
          {"upsideDown", f.upsideDown},
          {"widthFactor", f.widthFactor},
          {"charSpacing", f.charSpacing},
          {"obliqueAngle", f.obliqueAngle},
          {"lineSpacing", f.lineSpacing},
          {"sizeMode", f.sizeMode},
          {"height", f.height},
          {"lineLength", f.lineLength},
          {"points", f.points}};
}

// All kinds but text travel in `number`. A long fits a double exactly because Reader::Integer
// keeps it within 32 bits, and a flag becomes 1 or 0; WriteParameter turns them back according to
// `kind`.
ParameterValue ReadParameter(const json& v, ParameterKind kind, const std::string& place) {
  ParameterValue r;
  r.kind = kind;
  switch (kind) {
    case kParamDouble: r.number = Reader::Number(v, place); break;
    case kParamLong: r.number = double(Reader::Integer(v, place)); break;
    case kParamBool: r.number = Reader::Bool(v, place) ? 1 : 0; break;
    case kParamText: r.text = Reader::Text(v, place); break;
    default: Reader::Fail(place, "unknown parameter kind");
  }
  return r;
}

// Chooses the kind for features whose type is not in the table, from the way the value is written:
// 5 is a long, 5.0 a double. The whole-number test has to come before is_number, which is true for
// whole numbers as well. The difference survives a save, as a double of 5 is dumped as 5.0.
ParameterKind KindOfJson(const json& v, const std::string& place) {
  if (v.is_boolean()) return kParamBool;
  if (v.is_number_integer()) return kParamLong;
  if (v.is_number()) return kParamDouble;
  if (v.is_string()) return kParamText;
  Reader::Fail(place, "a parameter must be a number, true/false or a text");
}

// Unlike Reader::Numbers this takes an array of any length, empty included, so the caller has to
// check the count.
std::vector<double> ReadNumberList(const json& v, const std::string& place) {
  Reader::Array(v, place);
  std::vector<double> out;
  for (size_t i = 0; i < v.size(); ++i) out.push_back(Reader::Number(v[i], place + "/" + std::to_string(i)));
  return out;
}

// Points each segment kind needs at least (x, y pairs).
size_t SegmentPointsNeeded(long kind) {
  switch (kind) {
    case platform::kSegmentLine: return 2;
    case platform::kSegmentArc: return 3;
    case platform::kSegmentEllipse: return 3;
    case platform::kSegmentSpline: return 2;
    case platform::kSegmentText: return 1;
    case platform::kSegmentParabola: return 4;
    default: return 0;
  }
}

// Builds a sketch from its placement, which is required, and its segments and points, which may
// both be missing. Ids are unique among the segments and among the points but not across the two,
// as the set is cleared in between: a segment 1 and a point 1 may stand side by side.
platform::SketchData ReadSketch(const json& v, const std::string& place) {
  platform::SketchData s;
  s.placement = Reader::Numbers<13>(Reader::Member(v, place, "placement"), place + "/placement");
  const auto& p = s.placement;
  auto length = [&](int i) { return std::sqrt(p[i] * p[i] + p[i + 1] * p[i + 1] + p[i + 2] * p[i + 2]); };
  // Vectors start at 0, 3 and 6 and may differ from unit length by 1e-6, which leaves room for
  // rounded numbers in the file. The same tolerance applies to the product of the first two; p[12]
  // is the scale.
  if (std::abs(length(0) - 1) > 1e-6 || std::abs(length(3) - 1) > 1e-6 || std::abs(length(6) - 1) > 1e-6 ||
      std::abs(p[0] * p[3] + p[1] * p[4] + p[2] * p[5]) > 1e-6 || !(p[12] > 0))
    Reader::Fail(place + "/placement", "the placement needs unit axes at right angles and a scale above 0");
  std::set<long> ids;
  if (const json* segs = Reader::Optional(v, place, "segments")) {
    Reader::Array(*segs, place + "/segments");
    for (size_t i = 0; i < segs->size(); ++i) {
      std::string q = place + "/segments/" + std::to_string(i);
      const json& x = (*segs)[i];
      platform::SketchSegmentData seg;
      seg.id = Reader::Integer(Reader::Member(x, q, "id"), q + "/id", 0, INT32_MAX);
      seg.kind = Reader::Integer(Reader::Member(x, q, "kind"), q + "/kind", 0, 5);
      seg.points = ReadNumberList(Reader::Member(x, q, "points"), q + "/points");
      // Coordinates come as x, y pairs: an arc needs three points and so six numbers, four are too
      // few, and seven are refused as odd.
      if (seg.points.size() % 2 || seg.points.size() / 2 < SegmentPointsNeeded(seg.kind))
        Reader::Fail(q + "/points", "the segment has too few points (x and y of each)");
      if (const json* c = Reader::Optional(x, q, "construction")) seg.construction = Reader::Bool(*c, q + "/construction");
      if (const json* t = Reader::Optional(x, q, "text")) seg.text = Reader::Text(*t, q + "/text");
      // insert answers false in `second` when the id is already in the set, which finds a
      // duplicate without a separate search.
      if (!ids.insert(seg.id).second) Reader::Fail(q + "/id", "another segment of the sketch has that id");
      s.segments.push_back(std::move(seg));
    }
  }
  ids.clear();
  if (const json* pts = Reader::Optional(v, place, "points")) {
    Reader::Array(*pts, place + "/points");
    for (size_t i = 0; i < pts->size(); ++i) {
      std::string q = place + "/points/" + std::to_string(i);
      const json& x = (*pts)[i];
      platform::SketchPointData pt;
      pt.id = Reader::Integer(Reader::Member(x, q, "id"), q + "/id", 0, INT32_MAX);
      pt.x = Reader::Number(Reader::Member(x, q, "x"), q + "/x");
      pt.y = Reader::Number(Reader::Member(x, q, "y"), q + "/y");
      if (!ids.insert(pt.id).second) Reader::Fail(q + "/id", "another point of the sketch has that id");
      s.points.push_back(pt);
    }
  }
  return s;
}

platform::EntityReference ReadReference(const json& v, const std::string& place) {
  platform::EntityReference r;
  r.kind = Reader::Integer(Reader::Member(v, place, "kind"), place + "/kind", 1, 3);
  const json& faces = Reader::Array(Reader::Member(v, place, "faces"), place + "/faces");
  for (size_t i = 0; i < faces.size(); ++i) r.faces.push_back(ReadTag(faces[i], place + "/faces/" + std::to_string(i)));
  // The largest number of tags that may name the entity: 2 for kind 1, 1 for kind 2, else 16. At
  // least one tag is needed for each kind, so an empty array is refused as well.
  const size_t most = r.kind == 1 ? 2 : r.kind == 2 ? 1 : 16;
  if (r.faces.empty() || r.faces.size() > most)
    Reader::Fail(place + "/faces", r.kind == 1   ? "an edge is named by one or two face tags"
                                   : r.kind == 2 ? "a face is named by one face tag"
                                                 : "a vertex is named by one to 16 face tags");
  if (const json* x = Reader::Optional(v, place, "index")) r.index = Reader::Integer(*x, place + "/index", 0, INT32_MAX);
  return r;
}

// Declared ahead because a feature can carry an annotation of its own.
AnnotationRecord ReadAnnotation(const json& v, const std::string& place);

// Reads one feature and, recursively, its sub-features. For a type in the feature table the
// parameters come out complete and in the table's order; for another type whatever the file holds
// is kept, so such a feature survives loading and saving. bodyCount is the number of bodies
// already read and bounds the body index.
FeatureRecord ReadFeature(const json& v, const std::string& place, size_t bodyCount, int depth) {
  // Top-level features come in at depth 1 and each level adds one, so the recursion stops before
  // it goes deeper than the limit.
  if (depth > kMaxTreeNesting)
    Reader::Fail(place, "features are nested more than " + std::to_string(kMaxTreeNesting) + " deep");
  FeatureRecord f;
  // Tags carry the id in their upper 32 bits.
  f.id = Reader::Integer(Reader::Member(v, place, "id"), place + "/id", 0, INT32_MAX);
  f.typeName = Reader::Text(Reader::Member(v, place, "type"), place + "/type");
  f.name = Reader::Text(Reader::Member(v, place, "name"), place + "/name");
  if (f.typeName.empty()) Reader::Fail(place + "/type", "the type name is empty");
  // Thin sweeps and lofts of earlier files: the plain type with "Thin" on.
  const std::string_view plain = PlainThinTypeName(f.typeName);
  // Remembered because the type name is replaced at once, while "Thin" can only be switched on
  // after the parameters have been filled in below.
  const bool earlierThin = !plain.empty();
  if (earlierThin) f.typeName = std::string(plain);
  if (const json* s = Reader::Optional(v, place, "suppressedIn")) {
    Reader::Array(*s, place + "/suppressedIn");
    for (size_t i = 0; i < s->size(); ++i)
      f.suppressedIn.push_back(Reader::Text((*s)[i], place + "/suppressedIn/" + std::to_string(i)));
  }
  const FeatureTypeSpec* spec = FindFeatureType(f.typeName);
  const json* params = Reader::Optional(v, place, "parameters");
  if (params && !params->is_object()) Reader::Fail(place + "/parameters", "an object was expected");
  if (spec) {
    // Each parameter of the table gets an entry, with the file's value if there is one and the
    // default otherwise. A file that lacks a parameter therefore still loads with the full list.
    for (const ParameterSpec& p : *spec->parameters) {
      ParameterValue value;
      value.kind = p.kind;
      value.number = p.defaultNumber;
      value.text = p.defaultText;
      if (params) {
        auto it = params->find(p.name);
        if (it != params->end())
          value = ReadParameter(*it, p.kind, place + "/parameters/" + Escape(p.name));
      }
      f.parameters.emplace_back(p.name, std::move(value));
    }
    // A name the table does not know is a fault; if it were passed over, its value would be lost
    // at the next save.
    if (params) {
      for (auto it = params->begin(); it != params->end(); ++it)
        if (!FindParameter(*spec, it.key()))
          Reader::Fail(place + "/parameters/" + Escape(it.key()),
                       "\"" + f.typeName + "\" has no parameter of that name");
    }
    // The type name settles it for these files: Thin becomes 1 even when the parameters in the
    // file say otherwise.
    if (earlierThin)
      for (auto& [name, value] : f.parameters)
        if (name == "Thin") value.number = 1;
  } else if (params) {
    // Without a table entry the kind of each value is inferred from its JSON form. The order of
    // the file is kept, since ordered_json iterates in the order of insertion.
    for (auto it = params->begin(); it != params->end(); ++it) {
      std::string p = place + "/parameters/" + Escape(it.key());
      f.parameters.emplace_back(it.key(), ReadParameter(it.value(), KindOfJson(it.value(), p), p));
    }
  }
  if (const json* faces = Reader::Optional(v, place, "faces")) {
    Reader::Array(*faces, place + "/faces");
    for (size_t i = 0; i < faces->size(); ++i)
      f.faceTags.push_back(ReadTag((*faces)[i], place + "/faces/" + std::to_string(i)));
  }
  if (const json* b = Reader::Optional(v, place, "body")) {
    f.bodyIndex = Reader::Integer(*b, place + "/body");
    // -1 stands for no body and passes. With two bodies in the file, 0 and 1 are accepted and 2 is
    // refused.
    if (f.bodyIndex < -1 || f.bodyIndex >= long(bodyCount))
      Reader::Fail(place + "/body", "no body has that index");
  }
  if (const json* b = Reader::Optional(v, place, "bodyAfter"))
    f.bodyAfter = Reader::Text(*b, place + "/bodyAfter");
  if (const json* d = Reader::Optional(v, place, "display"))
    f.display = Reader::Numbers<9>(*d, place + "/display");
  if (const json* t = Reader::Optional(v, place, "textures")) {
    Reader::Array(*t, place + "/textures");
    for (size_t i = 0; i < t->size(); ++i) {
      const json& x = (*t)[i];
      const std::string at = place + "/textures/" + std::to_string(i);
      TextureRecord r;
      std::string configuration = Reader::Text(Reader::Member(x, at, "configuration"), at + "/configuration");
      r.name = Reader::Text(Reader::Member(x, at, "name"), at + "/name");
      if (const json* file = Reader::Optional(x, at, "file")) r.file = Reader::Text(*file, at + "/file");
      r.scale = Reader::Number(Reader::Member(x, at, "scale"), at + "/scale");
      r.degrees = Reader::Number(Reader::Member(x, at, "degrees"), at + "/degrees");
      if (const json* b = Reader::Optional(x, at, "blend")) r.blend = Reader::Bool(*b, at + "/blend");
      // The map is keyed by the configuration's name, so emplace leaves the first entry in place
      // and reports the second, which is then refused.
      if (!f.textures.emplace(configuration, r).second) Reader::Fail(at + "/configuration", "a second texture for this configuration");
    }
  }
  if (const json* e = Reader::Optional(v, place, "errorCode"))
    f.errorCode = Reader::Integer(*e, place + "/errorCode");
  if (const json* s = Reader::Optional(v, place, "sketch")) f.sketch = ReadSketch(*s, place + "/sketch");
  if (const json* r = Reader::Optional(v, place, "references")) {
    Reader::Array(*r, place + "/references");
    for (size_t i = 0; i < r->size(); ++i)
      f.references.push_back(ReadReference((*r)[i], place + "/references/" + std::to_string(i)));
  }
  if (const json* a = Reader::Optional(v, place, "annotation")) f.annotation = ReadAnnotation(*a, place + "/annotation");
  if (const json* subs = Reader::Optional(v, place, "subFeatures")) {
    Reader::Array(*subs, place + "/subFeatures");
    for (size_t i = 0; i < subs->size(); ++i)
      f.subFeatures.push_back(
          ReadFeature((*subs)[i], place + "/subFeatures/" + std::to_string(i), bodyCount, depth + 1));
  }
  return f;
}

// Reads an annotation in the present form, with "type", or in the earlier one, with "kind".
// WriteAnnotation writes "type", so an annotation of an earlier file is converted by the next
// save.
AnnotationRecord ReadAnnotation(const json& v, const std::string& place) {
  AnnotationRecord a;
  if (const json* t = Reader::Optional(v, place, "type")) {
    a.kind = Reader::Integer(*t, place + "/type");
  } else {
    // Files written before the kinds had their present numbers.
    a.kind = Reader::Integer(Reader::Member(v, place, "kind"), place + "/kind");
    // What was a kind of its own is now a note with the balloon flag on. The flag read further
    // down leaves it on unless the file also has a "balloon" member.
    if (a.kind == kLegacyAnnotationBalloon) {
      a.kind = kAnnotationNote;
      a.balloon = true;
    } else if (a.kind == kLegacyAnnotationTable) {
      a.kind = kAnnotationTable;
    }
  }
  a.name = Reader::Text(Reader::Member(v, place, "name"), place + "/name");
  a.text = Reader::Text(Reader::Member(v, place, "text"), place + "/text");
  if (const json* p = Reader::Optional(v, place, "position")) a.position = Reader::Numbers<3>(*p, place + "/position");
  auto text = [&](const char* key, std::string& out) {
    if (const json* x = Reader::Optional(v, place, key)) out = Reader::Text(*x, place + "/" + key);
  };
  auto flag = [&](const char* key, bool& out) {
    if (const json* x = Reader::Optional(v, place, key)) out = Reader::Bool(*x, place + "/" + key);
  };
  auto integers = [&](const char* key, std::vector<long>& out) {
    if (const json* x = Reader::Optional(v, place, key)) {
      Reader::Array(*x, place + "/" + key);
      for (size_t i = 0; i < x->size(); ++i) out.push_back(Reader::Integer((*x)[i], place + "/" + key + "/" + std::to_string(i)));
    }
  };
  text("formatted", a.formatted);
  flag("balloon", a.balloon);
  text("tagName", a.tagName);
  flag("hidden", a.hidden);
  flag("holeCallout", a.holeCallout);
  text("dimensionName", a.dimensionName);
  if (const json* x = Reader::Optional(v, place, "texts")) {
    Reader::Array(*x, place + "/texts");
    for (size_t i = 0; i < x->size(); ++i) a.texts.push_back(Reader::Text((*x)[i], place + "/texts/" + std::to_string(i)));
  }
  integers("attributes", a.attributes);
  if (const json* x = Reader::Optional(v, place, "rows")) a.rows = Reader::Integer(*x, place + "/rows");
  if (const json* x = Reader::Optional(v, place, "columns")) a.columns = Reader::Integer(*x, place + "/columns");
  integers("columnTypes", a.columnTypes);
  integers("refusedCells", a.refusedCells);
  // Two rows of three columns need exactly six texts. The sign tests come first, since -1 times -1
  // would otherwise pass as a table of one cell.
  if (a.kind == kAnnotationTable && (a.rows < 0 || a.columns < 0 || a.texts.size() != size_t(a.rows * a.columns)))
    Reader::Fail(place + "/texts", "a table holds rows times columns texts");
  return a;
}

// A missing "annotations" member gives an empty list. `obj` may be the root, a sheet, a view, an
// annotation group or an instance of a group, as each keeps its list under the same member name.
std::vector<AnnotationRecord> ReadAnnotations(const json& obj, const std::string& place) {
  std::vector<AnnotationRecord> out;
  if (const json* a = Reader::Optional(obj, place, "annotations")) {
    Reader::Array(*a, place + "/annotations");
    for (size_t i = 0; i < a->size(); ++i)
      out.push_back(ReadAnnotation((*a)[i], place + "/annotations/" + std::to_string(i)));
  }
  return out;
}

// Recursive like ReadFeature, with the same depth limit counted from 1. Name and path are required
// and must not be empty; the other members leave the record's defaults alone when they are
// missing.
ComponentRecord ReadComponent(const json& v, const std::string& place, int depth) {
  if (depth > kMaxTreeNesting)
    Reader::Fail(place, "components are nested more than " + std::to_string(kMaxTreeNesting) + " deep");
  ComponentRecord c;
  c.name = Reader::Text(Reader::Member(v, place, "name"), place + "/name");
  c.path = Reader::Text(Reader::Member(v, place, "path"), place + "/path");
  if (c.name.empty()) Reader::Fail(place + "/name", "the component name is empty");
  if (c.path.empty()) Reader::Fail(place + "/path", "the component path is empty");
  if (const json* x = Reader::Optional(v, place, "configuration"))
    c.configuration = Reader::Text(*x, place + "/configuration");
  if (const json* s = Reader::Optional(v, place, "configurations")) {
    if (!s->is_object()) Reader::Fail(place + "/configurations", "an object was expected");
    // The member names are data here, so Escape is applied for the place in the message only, and
    // the map gets the raw key. The same holds for the states below.
    for (auto it = s->begin(); it != s->end(); ++it)
      c.configurations[it.key()] = Reader::Text(it.value(), place + "/configurations/" + Escape(it.key()));
  }
  if (const json* s = Reader::Optional(v, place, "states")) {
    if (!s->is_object()) Reader::Fail(place + "/states", "an object was expected");
    for (auto it = s->begin(); it != s->end(); ++it) {
      std::string p = place + "/states/" + Escape(it.key());
      long state = Reader::Integer(it.value(), p);
      if (state < 0 || state > 4) Reader::Fail(p, "a component state is 0 to 4");
      c.states[it.key()] = state;
    }
  }
  if (const json* x = Reader::Optional(v, place, "hidden")) c.hidden = Reader::Bool(*x, place + "/hidden");
  if (const json* x = Reader::Optional(v, place, "fixed")) c.fixed = Reader::Bool(*x, place + "/fixed");
  if (const json* x = Reader::Optional(v, place, "transform")) c.transform = Reader::Numbers<16>(*x, place + "/transform");
  if (const json* x = Reader::Optional(v, place, "hiddenBodies")) {
    Reader::Array(*x, place + "/hiddenBodies");
    for (size_t i = 0; i < x->size(); ++i)
      c.hiddenBodies.push_back(Reader::Integer((*x)[i], place + "/hiddenBodies/" + std::to_string(i), 0));
  }
  if (const json* x = Reader::Optional(v, place, "children")) {
    Reader::Array(*x, place + "/children");
    for (size_t i = 0; i < x->size(); ++i)
      c.children.push_back(ReadComponent((*x)[i], place + "/children/" + std::to_string(i), depth + 1));
  }
  return c;
}

// Fills `m` in an order that later checks rely on: the type before bodies, components, sheets and
// layers, the configurations before the active one, the bodies before the features. It throws at
// the first fault and may leave `m` half filled, so ParseDocumentText hands in a local model.
// Top-level members it does not ask for are passed over without a fault and are gone after the
// next save.
void ReadModel(const json& root, DocumentModel& m) {
  const std::string top;
  std::string format = Reader::Text(Reader::Member(root, top, "format"), "/format");
  long version = Reader::Integer(Reader::Member(root, top, "version"), "/version");
  if (version < 1) Reader::Fail("/version", "the version must be 1 or more");
  // A newer file may hold members that this reader would pass over and a save would then drop, so
  // it is refused outright.
  if (version > kDocumentFileVersion)
    Reader::Fail("/version", "version " + std::to_string(version) +
                                 " is newer than this host reads (" +
                                 std::to_string(kDocumentFileVersion) + ")");
  int type = 0;
  for (int t = 1; t <= 3; ++t)
    if (format == kFormatNames[t]) type = t;
  if (!type) Reader::Fail("/format", "\"" + format + "\" is not a document format of this host");
  m.type = DocumentType(type);

  if (const json* p = Reader::Optional(root, top, "properties")) {
    m.properties = ReadProperties(*p, "/properties");
    // The document's own properties may carry their type (text when left out).
    for (size_t i = 0; i < p->size(); ++i) {
      // Element i of the array is entry i of m.properties, because ReadProperties adds exactly one
      // pair for each element.
      const std::string place = "/properties/" + std::to_string(i);
      if (const json* t = Reader::Optional((*p)[i], place, "type")) {
        const long type = Reader::Integer(*t, place + "/type", 0, 64);
        if (type != 0 && type != 3 && type != 5 && type != 11 && type != 30 && type != 64)
          Reader::Fail(place + "/type", "not a custom property type of this host");
        // Type 30 is handled like a missing type: nothing is stored, and WriteModel then writes
        // none. The key is the name put through Lower, which WriteModel must use as well to find
        // the type again.
        if (type != 30) m.propertyTypes[Lower(m.properties[i].first)] = type;
      }
    }
  }
  if (const json* refs = Reader::Optional(root, top, "externalReferences")) {
    Reader::Array(*refs, "/externalReferences");
    for (size_t i = 0; i < refs->size(); ++i) {
      const std::string place = "/externalReferences/" + std::to_string(i);
      ExternalReferenceRecord r;
      if (const json* src = Reader::Optional((*refs)[i], place, "source")) r.source = Reader::Text(*src, place + "/source");
      r.name = Reader::Text(Reader::Member((*refs)[i], place, "name"), place + "/name");
      if (r.name.empty()) Reader::Fail(place + "/name", "an external reference has a name");
      r.path = Reader::Text(Reader::Member((*refs)[i], place, "path"), place + "/path");
      r.status = Reader::Integer(Reader::Member((*refs)[i], place, "status"), place + "/status", 0, 3);
      m.externalReferences.push_back(r);
    }
  }
  if (const json* info = Reader::Optional(root, top, "fileInfo")) {
    if (const json* x = Reader::Optional(*info, "/fileInfo", "created")) m.fileInfo.created = Reader::Text(*x, "/fileInfo/created");
    if (const json* x = Reader::Optional(*info, "/fileInfo", "saved")) m.fileInfo.saved = Reader::Text(*x, "/fileInfo/saved");
    if (const json* x = Reader::Optional(*info, "/fileInfo", "savedBy")) m.fileInfo.savedBy = Reader::Text(*x, "/fileInfo/savedBy");
  }
  const json& cfgs = Reader::Array(Reader::Member(root, top, "configurations"), "/configurations");
  if (cfgs.empty()) Reader::Fail("/configurations", "a document has at least one configuration");
  for (size_t i = 0; i < cfgs.size(); ++i) {
    std::string p = "/configurations/" + std::to_string(i);
    ConfigurationRecord c;
    c.name = Reader::Text(Reader::Member(cfgs[i], p, "name"), p + "/name");
    if (c.name.empty()) Reader::Fail(p + "/name", "the configuration name is empty");
    // Compared through EqualNoCase and not with ==, so names that differ only in case clash too.
    // Only the configurations read so far are searched, hence the fault names the later one of the
    // two.
    for (const auto& other : m.configurations)
      if (EqualNoCase(other.name, c.name)) Reader::Fail(p + "/name", "the name \"" + c.name + "\" is used twice");
    if (const json* x = Reader::Optional(cfgs[i], p, "comment")) c.comment = Reader::Text(*x, p + "/comment");
    if (const json* x = Reader::Optional(cfgs[i], p, "alternateName")) c.alternateName = Reader::Text(*x, p + "/alternateName");
    if (const json* x = Reader::Optional(cfgs[i], p, "description")) c.description = Reader::Text(*x, p + "/description");
    if (const json* x = Reader::Optional(cfgs[i], p, "parent")) c.parent = Reader::Text(*x, p + "/parent");
    if (const json* x = Reader::Optional(cfgs[i], p, "properties")) c.properties = ReadProperties(*x, p + "/properties");
    m.configurations.push_back(std::move(c));
  }
  // Runs after all configurations are in, so that one may name a parent that is listed after it.
  for (size_t i = 0; i < m.configurations.size(); ++i)
    if (!m.configurations[i].parent.empty() && !m.FindConfiguration(m.configurations[i].parent))
      Reader::Fail("/configurations/" + std::to_string(i) + "/parent", "no configuration has that name");
  m.activeConfiguration = Reader::Text(Reader::Member(root, top, "activeConfiguration"), "/activeConfiguration");
  if (!m.FindConfiguration(m.activeConfiguration))
    Reader::Fail("/activeConfiguration", "no configuration has that name");

  if (const json* prefs = Reader::Optional(root, top, "preferences")) {
    // Walks one group of preferences. JSON member names are texts, so an id is stored as "47" and
    // turned back into a number here; fn then receives the id, the value and the place for its
    // messages.
    auto each = [&](const char* key, auto fn) {
      if (const json* x = Reader::Optional(*prefs, "/preferences", key)) {
        if (!x->is_object()) Reader::Fail(std::string("/preferences/") + key, "an object was expected");
        for (auto it = x->begin(); it != x->end(); ++it) {
          std::string p = std::string("/preferences/") + key + "/" + Escape(it.key());
          char* end = nullptr;
          // strtol sets errno on overflow but does not clear it on success, so an older error
          // would look like a range fault without this line. `end` shows whether the whole name
          // was used up: "47" passes and "47x" is refused.
          errno = 0;
          long id = std::strtol(it.key().c_str(), &end, 10);
          if (it.key().empty() || *end) Reader::Fail(p, "a preference id is a whole number");
          if (errno == ERANGE || id < INT32_MIN || id > INT32_MAX) Reader::Fail(p, "the preference id is out of range");
          fn(id, it.value(), p);
        }
      }
    };
    each("toggles", [&](long id, const json& v, const std::string& p) { m.preferences.toggles[id] = Reader::Bool(v, p); });
    each("integers", [&](long id, const json& v, const std::string& p) { m.preferences.integers[id] = Reader::Integer(v, p); });
    each("doubles", [&](long id, const json& v, const std::string& p) { m.preferences.doubles[id] = Reader::Number(v, p); });
    each("texts", [&](long id, const json& v, const std::string& p) { m.preferences.texts[id] = Reader::Text(v, p); });
    each("textFormats", [&](long kind, const json& v, const std::string& p) {
      // The kind comes from a member name, for which `each` has only checked the 32-bit range, so
      // its own range is tested here.
      if (kind < 0 || kind >= kTextFormatKinds) Reader::Fail(p, "a text format kind is 0 to 8");
      m.preferences.textFormats[kind] = ReadTextFormat(v, p);
    });
  }
  if (const json* x = Reader::Optional(root, top, "lengthUnit")) {
    m.lengthUnit = Reader::Integer(*x, "/lengthUnit");
    if (m.lengthUnit < 0 || m.lengthUnit > 10) Reader::Fail("/lengthUnit", "a length unit is 0 to 10");
  }
  if (const json* x = Reader::Optional(root, top, "material")) {
    m.material = Reader::Text(Reader::Member(*x, "/material", "name"), "/material/name");
    m.density = Reader::Number(Reader::Member(*x, "/material", "density"), "/material/density");
  }
  if (const json* x = Reader::Optional(root, top, "display")) m.display = Reader::Numbers<9>(*x, "/display");
  if (const json* x = Reader::Optional(root, top, "namedViews")) {
    Reader::Array(*x, "/namedViews");
    for (size_t i = 0; i < x->size(); ++i) {
      std::string p = "/namedViews/" + std::to_string(i);
      NamedViewRecord nv;
      nv.name = Reader::Text(Reader::Member((*x)[i], p, "name"), p + "/name");
      nv.orientation = Reader::Numbers<16>(Reader::Member((*x)[i], p, "orientation"), p + "/orientation");
      nv.scale = Reader::Number(Reader::Member((*x)[i], p, "scale"), p + "/scale");
      nv.translation = Reader::Numbers<3>(Reader::Member((*x)[i], p, "translation"), p + "/translation");
      m.namedViews.push_back(nv);
    }
  }
  if (const json* x = Reader::Optional(root, top, "attachments")) {
    Reader::Array(*x, "/attachments");
    for (size_t i = 0; i < x->size(); ++i) {
      std::string p = "/attachments/" + std::to_string(i);
      AttachmentRecord a;
      a.path = Reader::Text(Reader::Member((*x)[i], p, "path"), p + "/path");
      std::string b64 = Reader::Text(Reader::Member((*x)[i], p, "content"), p + "/content");
      // The decoder does not tell which character is wrong, so the place names the content as a
      // whole.
      if (!Base64Decode(b64, a.content)) Reader::Fail(p + "/content", "the content is not valid base64");
      m.attachments.push_back(std::move(a));
    }
  }
  if (const json* x = Reader::Optional(root, top, "bodies")) {
    Reader::Array(*x, "/bodies");
    // An empty array passes in the other document types as well; only entries are refused.
    // Components, sheets and layers follow the same rule.
    if (m.type != kDocPart && !x->empty()) Reader::Fail("/bodies", "only parts hold bodies");
    for (size_t i = 0; i < x->size(); ++i) {
      std::string p = "/bodies/" + std::to_string(i);
      BodyRecord b;
      b.name = Reader::Text(Reader::Member((*x)[i], p, "name"), p + "/name");
      // Taken over as plain text: nothing beyond its being a JSON string is checked here, so a
      // fault inside it does not show up while the document is read.
      b.brep = Reader::Text(Reader::Member((*x)[i], p, "brep"), p + "/brep");
      if (const json* h = Reader::Optional((*x)[i], p, "hidden")) b.hidden = Reader::Bool(*h, p + "/hidden");
      if (const json* t = Reader::Optional((*x)[i], p, "faceTags")) {
        Reader::Array(*t, p + "/faceTags");
        for (size_t k = 0; k < t->size(); ++k)
          b.faceTags.push_back(ReadTag((*t)[k], p + "/faceTags/" + std::to_string(k)));
      }
      m.bodies.push_back(std::move(b));
    }
  }
  // Read after the bodies because ReadFeature checks each "body" index against their number.
  const json& feats = Reader::Array(Reader::Member(root, top, "features"), "/features");
  // Collects the ids of the whole tree, so a sub-feature clashes with a top-level feature of the
  // same id. checkIds is a std::function because it has to call itself for the sub-features, which
  // a lambda held in an auto variable cannot do by name.
  std::vector<long> ids;
  for (size_t i = 0; i < feats.size(); ++i) {
    std::string p = "/features/" + std::to_string(i);
    m.features.push_back(ReadFeature(feats[i], p, m.bodies.size(), 1));
  }
  if (const json* x = Reader::Optional(root, top, "freezeBefore")) m.freezeBefore = Reader::Text(*x, "/freezeBefore");
  if (const json* x = Reader::Optional(root, top, "rebuiltFrom")) m.rebuiltFrom = Reader::Text(*x, "/rebuiltFrom");
  // Feature ids identify features for the life of the document: they must be unique.
  std::function<void(const std::vector<FeatureRecord>&, const std::string&)> checkIds =
      [&](const std::vector<FeatureRecord>& list, const std::string& place) {
        for (size_t i = 0; i < list.size(); ++i) {
          std::string p = place + "/" + std::to_string(i);
          if (std::find(ids.begin(), ids.end(), list[i].id) != ids.end())
            Reader::Fail(p + "/id", "the feature id " + std::to_string(list[i].id) + " is used twice");
          ids.push_back(list[i].id);
          checkIds(list[i].subFeatures, p + "/subFeatures");
        }
      };
  checkIds(m.features, "/features");

  if (const json* x = Reader::Optional(root, top, "components")) {
    Reader::Array(*x, "/components");
    if (m.type != kDocAssembly && !x->empty()) Reader::Fail("/components", "only assemblies hold components");
    for (size_t i = 0; i < x->size(); ++i)
      m.components.push_back(ReadComponent((*x)[i], "/components/" + std::to_string(i), 1));
  }
  if (const json* x = Reader::Optional(root, top, "sheets")) {
    Reader::Array(*x, "/sheets");
    if (m.type != kDocDrawing && !x->empty()) Reader::Fail("/sheets", "only drawings hold sheets");
    for (size_t i = 0; i < x->size(); ++i) {
      std::string p = "/sheets/" + std::to_string(i);
      const json& s = (*x)[i];
      SheetRecord sh;
      sh.name = Reader::Text(Reader::Member(s, p, "name"), p + "/name");
      if (const json* y = Reader::Optional(s, p, "format")) sh.format = Reader::Text(*y, p + "/format");
      // Width and height have to be read before the border and the title block, which are checked
      // against this paper size.
      if (const json* y = Reader::Optional(s, p, "width")) sh.width = Reader::Number(*y, p + "/width");
      if (const json* y = Reader::Optional(s, p, "height")) sh.height = Reader::Number(*y, p + "/height");
      if (const json* y = Reader::Optional(s, p, "scale")) {
        auto sc = Reader::Numbers<2>(*y, p + "/scale");
        if (sc[0] <= 0 || sc[1] <= 0) Reader::Fail(p + "/scale", "a scale is two positive numbers");
        // Kept as two numbers and not as a quotient, so [1, 2] is written back as [1, 2].
        sh.scaleNumerator = sc[0];
        sh.scaleDenominator = sc[1];
      }
      if (const json* y = Reader::Optional(s, p, "firstAngle")) sh.firstAngle = Reader::Bool(*y, p + "/firstAngle");
      sh.annotations = ReadAnnotations(s, p);
      if (const json* y = Reader::Optional(s, p, "formatFile")) sh.formatFile = Reader::Text(*y, p + "/formatFile");
      if (const json* y = Reader::Optional(s, p, "paperSize")) sh.paperSize = Reader::Integer(*y, p + "/paperSize");
      if (const json* y = Reader::Optional(s, p, "border")) sh.border = ReadSheetBox(*y, p + "/border", sh.width, sh.height);
      if (const json* y = Reader::Optional(s, p, "titleBlock"))
        sh.titleBlock = ReadSheetBox(*y, p + "/titleBlock", sh.width, sh.height);
      if (const json* vs = Reader::Optional(s, p, "views")) {
        Reader::Array(*vs, p + "/views");
        for (size_t j = 0; j < vs->size(); ++j) {
          std::string q = p + "/views/" + std::to_string(j);
          const json& v = (*vs)[j];
          DrawingViewRecord dv;
          dv.name = Reader::Text(Reader::Member(v, q, "name"), q + "/name");
          dv.modelPath = Reader::Text(Reader::Member(v, q, "model"), q + "/model");
          if (const json* y = Reader::Optional(v, q, "configuration")) dv.configuration = Reader::Text(*y, q + "/configuration");
          if (const json* y = Reader::Optional(v, q, "orientation")) dv.orientation = Reader::Text(*y, q + "/orientation");
          if (const json* y = Reader::Optional(v, q, "scale")) dv.scale = Reader::Number(*y, q + "/scale");
          // Stands outside the `if`, so it covers the record's default as well as a value from the
          // file.
          if (dv.scale <= 0) Reader::Fail(q + "/scale", "a view scale is positive");
          if (const json* y = Reader::Optional(v, q, "position")) {
            auto pos = Reader::Numbers<2>(*y, q + "/position");
            dv.x = pos[0];
            dv.y = pos[1];
          }
          dv.annotations = ReadAnnotations(v, q);
          if (const json* y = Reader::Optional(v, q, "kind")) dv.kind = Reader::Text(*y, q + "/kind");
          if (dv.kind != "" && dv.kind != "flat" && dv.kind != "projected")
            Reader::Fail(q + "/kind", "a view is a model view (\"\"), \"flat\" or \"projected\"");
          if (const json* y = Reader::Optional(v, q, "parent")) dv.parent = Reader::Text(*y, q + "/parent");
          if (const json* y = Reader::Optional(v, q, "rotation")) dv.rotation = Reader::Numbers<9>(*y, q + "/rotation");
          if (const json* y = Reader::Optional(v, q, "bendNotes")) dv.bendNotes = Reader::Bool(*y, q + "/bendNotes");
          sh.views.push_back(std::move(dv));
        }
      }
      m.sheets.push_back(std::move(sh));
    }
    if (const json* a = Reader::Optional(root, top, "activeSheet")) m.activeSheet = Reader::Text(*a, "/activeSheet");
    if (!m.sheets.empty()) {
      bool found = false;
      // Compared with ==, case included, unlike the names of configurations and layers. A drawing
      // without sheets skips the check altogether.
      for (const auto& s : m.sheets) found = found || s.name == m.activeSheet;
      if (!found) Reader::Fail("/activeSheet", "no sheet has that name");
    }
  }
  if (const json* x = Reader::Optional(root, top, "layers")) {
    Reader::Array(*x, "/layers");
    if (m.type != kDocDrawing && !x->empty()) Reader::Fail("/layers", "only drawings hold layers");
    for (size_t i = 0; i < x->size(); ++i) {
      const std::string place = "/layers/" + std::to_string(i);
      std::string name = Reader::Text((*x)[i], place);
      if (name.empty()) Reader::Fail(place, "a layer has a name");
      for (const auto& known : m.layers)
        if (EqualNoCase(known, name)) Reader::Fail(place, "the layer \"" + name + "\" is listed twice");
      m.layers.push_back(name);
    }
  }
  // A part's or assembly's own annotations; a drawing keeps its on sheets and views.
  m.annotations = ReadAnnotations(root, top);
  if (m.type == kDocDrawing && !m.annotations.empty())
    Reader::Fail("/annotations", "a drawing keeps its annotations on its sheets and views");
  // Annotation groups: member notes and placements, every note of them a note.
  if (const json* groups = Reader::Optional(root, top, "annotationGroups")) {
    Reader::Array(*groups, "/annotationGroups");
    for (size_t i = 0; i < groups->size(); ++i) {
      const std::string p = "/annotationGroups/" + std::to_string(i);
      const json& g = (*groups)[i];
      AnnotationGroupRecord group;
      group.name = Reader::Text(Reader::Member(g, p, "name"), p + "/name");
      group.members = ReadAnnotations(g, p);
      if (const json* instances = Reader::Optional(g, p, "instances")) {
        Reader::Array(*instances, p + "/instances");
        for (size_t k = 0; k < instances->size(); ++k)
          group.instances.push_back(ReadAnnotations((*instances)[k], p + "/instances/" + std::to_string(k)));
      }
      // Balloons of earlier files pass this test, as ReadAnnotation has already turned them into
      // notes.
      auto notNote = [](const AnnotationRecord& a) { return a.kind != kAnnotationNote; };
      bool allNotes = std::none_of(group.members.begin(), group.members.end(), notNote);
      for (const auto& notes : group.instances) allNotes = allNotes && std::none_of(notes.begin(), notes.end(), notNote);
      if (!allNotes) Reader::Fail(p, "an annotation group holds notes only");
      m.annotationGroups.push_back(std::move(group));
    }
  }
}

// --- writing ---------------------------------------------------------------------------------
json WriteProperties(const std::vector<std::pair<std::string, std::string>>& props) {
  // Starting from json::array() matters: a default-made json is null, and an empty list written as
  // null would be refused by Reader::Array at the next load. The same goes for the json::array()
  // and json::object() starts in the writers below.
  json a = json::array();
  for (const auto& [n, v] : props) a.push_back({{"name", n}, {"value", v}});
  return a;
}

json WriteParameter(const ParameterValue& v) {
  switch (v.kind) {
    case kParamDouble: return v.number;
    // The cast makes the number print as 5; as a double it would print as 5.0, which
    // Reader::Integer refuses.
    case kParamLong: return long(v.number);
    case kParamBool: return v.number != 0;
    default: return v.text;
  }
}

// Type, name, text and position are written each time. The others are left out when they are empty
// or off, and ReadAnnotation then leaves the record's defaults in place.
json WriteAnnotation(const AnnotationRecord& a) {
  json j = {{"type", a.kind}, {"name", a.name}, {"text", a.text}, {"position", a.position}};
  if (!a.formatted.empty()) j["formatted"] = a.formatted;
  if (a.balloon) j["balloon"] = true;
  if (!a.tagName.empty()) j["tagName"] = a.tagName;
  if (a.hidden) j["hidden"] = true;
  if (a.holeCallout) j["holeCallout"] = true;
  if (!a.dimensionName.empty()) j["dimensionName"] = a.dimensionName;
  if (!a.texts.empty()) j["texts"] = a.texts;
  if (!a.attributes.empty()) j["attributes"] = a.attributes;
  // Written as a pair as soon as one of them is not 0, so a table with rows but no columns keeps
  // both counts.
  if (a.rows || a.columns) {
    j["rows"] = a.rows;
    j["columns"] = a.columns;
  }
  if (!a.columnTypes.empty()) j["columnTypes"] = a.columnTypes;
  if (!a.refusedCells.empty()) j["refusedCells"] = a.refusedCells;
  return j;
}

// Counterpart of ReadFeature. The parameters are written in full, even those at their defaults, so
// a later change of a default does not alter features already saved. Most other parts appear only
// when they hold something; a body index below 0 is left out.
json WriteFeature(const FeatureRecord& f) {
  json j = {{"id", f.id}, {"type", f.typeName}, {"name", f.name}};
  if (!f.suppressedIn.empty()) j["suppressedIn"] = f.suppressedIn;
  json params = json::object();
  for (const auto& [n, v] : f.parameters) params[n] = WriteParameter(v);
  j["parameters"] = params;
  if (!f.faceTags.empty()) j["faces"] = f.faceTags;
  if (f.bodyIndex >= 0) j["body"] = f.bodyIndex;
  if (!f.bodyAfter.empty()) j["bodyAfter"] = f.bodyAfter;
  if (f.display) j["display"] = *f.display;
  if (!f.textures.empty()) {
    json t = json::array();
    // The key of the map becomes the "configuration" member, from which ReadFeature builds the map
    // again.
    for (const auto& [configuration, r] : f.textures) {
      json x = {{"configuration", configuration}, {"name", r.name}, {"scale", r.scale}, {"degrees", r.degrees}};
      if (!r.file.empty()) x["file"] = r.file;
      if (r.blend) x["blend"] = true;
      t.push_back(x);
    }
    j["textures"] = t;
  }
  if (f.errorCode) j["errorCode"] = f.errorCode;
  if (f.sketch) {
    json segs = json::array(), pts = json::array();
    for (const auto& s : f.sketch->segments) {
      json x = {{"id", s.id}, {"kind", s.kind}, {"points", s.points}};
      if (s.construction) x["construction"] = true;
      if (!s.text.empty()) x["text"] = s.text;
      segs.push_back(std::move(x));
    }
    for (const auto& p : f.sketch->points) pts.push_back({{"id", p.id}, {"x", p.x}, {"y", p.y}});
    j["sketch"] = {{"placement", f.sketch->placement}, {"segments", segs}, {"points", pts}};
  }
  if (!f.references.empty()) {
    json refs = json::array();
    for (const auto& r : f.references) refs.push_back({{"kind", r.kind}, {"faces", r.faces}, {"index", r.index}});
    j["references"] = refs;
  }
  if (f.annotation) j["annotation"] = WriteAnnotation(*f.annotation);
  if (!f.subFeatures.empty()) {
    json subs = json::array();
    for (const auto& s : f.subFeatures) subs.push_back(WriteFeature(s));
    j["subFeatures"] = subs;
  }
  return j;
}

json WriteAnnotations(const std::vector<AnnotationRecord>& list) {
  json a = json::array();
  for (const auto& x : list) a.push_back(WriteAnnotation(x));
  return a;
}

// Counterpart of ReadComponent, which treats the configurations, hidden bodies and children as
// optional, so leaving out an empty one changes nothing on reading. Children are written by the
// same function and keep their order.
json WriteComponent(const ComponentRecord& c) {
  json j = {{"name", c.name}, {"path", c.path}, {"configuration", c.configuration}};
  if (!c.configurations.empty()) {
    json referenced = json::object();
    for (const auto& [cfg, name] : c.configurations) referenced[cfg] = name;
    j["configurations"] = referenced;
  }
  json states = json::object();
  for (const auto& [cfg, s] : c.states) states[cfg] = s;
  j["states"] = states;
  j["hidden"] = c.hidden;
  j["fixed"] = c.fixed;
  j["transform"] = c.transform;
  if (!c.hiddenBodies.empty()) j["hiddenBodies"] = c.hiddenBodies;
  if (!c.children.empty()) {
    json ch = json::array();
    for (const auto& x : c.children) ch.push_back(WriteComponent(x));
    j["children"] = ch;
  }
  return j;
}

// Counterpart of ReadModel. ordered_json keeps members in the order in which they are set here,
// format and version first. Bodies, components and sheets are written only for the type they
// belong to, since ReadModel refuses entries of them elsewhere.
json WriteModel(const DocumentModel& m) {
  json j;
  j["format"] = kFormatNames[m.type];
  // The present version, whatever version the model was read from, so saving an earlier file
  // brings it to the present form.
  j["version"] = kDocumentFileVersion;
  j["properties"] = WriteProperties(m.properties);
  // WriteProperties adds one entry per property, so i addresses the same property in the JSON
  // array and in the model. A property without a stored type gets no "type" member.
  for (size_t i = 0; i < m.properties.size(); ++i) {
    auto t = m.propertyTypes.find(Lower(m.properties[i].first));
    if (t != m.propertyTypes.end()) j["properties"][i]["type"] = t->second;
  }
  // Written whole as soon as one of the three is set, and left out when all are empty.
  if (!m.fileInfo.created.empty() || !m.fileInfo.saved.empty() || !m.fileInfo.savedBy.empty())
    j["fileInfo"] = {{"created", m.fileInfo.created}, {"saved", m.fileInfo.saved}, {"savedBy", m.fileInfo.savedBy}};
  if (!m.externalReferences.empty()) {
    json refs = json::array();
    for (const ExternalReferenceRecord& r : m.externalReferences)
      refs.push_back({{"source", r.source}, {"name", r.name}, {"path", r.path}, {"status", r.status}});
    j["externalReferences"] = refs;
  }
  json cfgs = json::array();
  for (const auto& c : m.configurations) {
    json x = {{"name", c.name}, {"comment", c.comment}, {"alternateName", c.alternateName},
              {"description", c.description}, {"parent", c.parent},
              {"properties", WriteProperties(c.properties)}};
    cfgs.push_back(x);
  }
  j["configurations"] = cfgs;
  j["activeConfiguration"] = m.activeConfiguration;
  json prefs = json::object();
  json t = json::object(), i = json::object(), d = json::object(), s = json::object();
  // Ids become decimal member names, 47 being written as "47", and `each` in ReadModel parses them
  // back.
  for (const auto& [id, v] : m.preferences.toggles) t[std::to_string(id)] = v;
  for (const auto& [id, v] : m.preferences.integers) i[std::to_string(id)] = v;
  for (const auto& [id, v] : m.preferences.doubles) d[std::to_string(id)] = v;
  for (const auto& [id, v] : m.preferences.texts) s[std::to_string(id)] = v;
  prefs["toggles"] = t;
  prefs["integers"] = i;
  prefs["doubles"] = d;
  prefs["texts"] = s;
  if (!m.preferences.textFormats.empty()) {
    json f = json::object();
    for (const auto& [kind, v] : m.preferences.textFormats) f[std::to_string(kind)] = WriteTextFormat(v);
    prefs["textFormats"] = f;
  }
  j["preferences"] = prefs;
  j["lengthUnit"] = m.lengthUnit;
  j["material"] = {{"name", m.material}, {"density", m.density}};
  if (m.display) j["display"] = *m.display;
  json nvs = json::array();
  for (const auto& nv : m.namedViews)
    nvs.push_back({{"name", nv.name}, {"orientation", nv.orientation}, {"scale", nv.scale},
                   {"translation", nv.translation}});
  j["namedViews"] = nvs;
  json atts = json::array();
  // A JSON string must be valid Unicode while an attachment may hold any bytes, so its content
  // goes through base64, at four characters for three bytes.
  for (const auto& a : m.attachments) atts.push_back({{"path", a.path}, {"content", Base64Encode(a.content)}});
  j["attachments"] = atts;
  json feats = json::array();
  for (const auto& f : m.features) feats.push_back(WriteFeature(f));
  j["features"] = feats;
  if (!m.freezeBefore.empty()) j["freezeBefore"] = m.freezeBefore;
  if (m.type == kDocPart && !m.rebuiltFrom.empty()) j["rebuiltFrom"] = m.rebuiltFrom;
  if (m.type == kDocPart) {
    json bodies = json::array();
    for (const auto& b : m.bodies)
      bodies.push_back({{"name", b.name}, {"hidden", b.hidden}, {"faceTags", b.faceTags}, {"brep", b.brep}});
    j["bodies"] = bodies;
  }
  if (m.type == kDocAssembly) {
    json comps = json::array();
    for (const auto& c : m.components) comps.push_back(WriteComponent(c));
    j["components"] = comps;
  }
  if (m.type == kDocDrawing) {
    json sheets = json::array();
    for (const auto& sh : m.sheets) {
      // The inner pair of scale numbers becomes a JSON array: nlohmann's list constructor makes an
      // object only when each element is itself a pair that begins with a text. ReadModel expects
      // this array through Numbers<2>, and the same holds for a view's position.
      json x = {{"name", sh.name}, {"format", sh.format}, {"width", sh.width}, {"height", sh.height},
                {"scale", {sh.scaleNumerator, sh.scaleDenominator}}, {"firstAngle", sh.firstAngle},
                {"annotations", WriteAnnotations(sh.annotations)}};
      if (!sh.formatFile.empty()) x["formatFile"] = sh.formatFile;
      if (sh.paperSize != 0) x["paperSize"] = sh.paperSize;
      if (sh.border) x["border"] = *sh.border;
      if (sh.titleBlock) x["titleBlock"] = *sh.titleBlock;
      json views = json::array();
      for (const auto& v : sh.views) {
        json y = {{"name", v.name}, {"model", v.modelPath}, {"configuration", v.configuration},
                  {"orientation", v.orientation}, {"scale", v.scale}, {"position", {v.x, v.y}},
                  {"annotations", WriteAnnotations(v.annotations)}};
        if (!v.kind.empty()) y["kind"] = v.kind;
        if (!v.parent.empty()) y["parent"] = v.parent;
        if (v.rotation) y["rotation"] = *v.rotation;
        if (v.bendNotes) y["bendNotes"] = true;
        views.push_back(y);
      }
      x["views"] = views;
      sheets.push_back(x);
    }
    j["sheets"] = sheets;
    j["activeSheet"] = m.activeSheet;
    if (!m.layers.empty()) j["layers"] = m.layers;
  }
  if (!m.annotations.empty()) j["annotations"] = WriteAnnotations(m.annotations);
  if (!m.annotationGroups.empty()) {
    json groups = json::array();
    for (const auto& g : m.annotationGroups) {
      json instances = json::array();
      // Each instance is an object with an "annotations" member and not a bare array, because
      // ReadModel hands it to ReadAnnotations, which looks for that member.
      for (const auto& notes : g.instances) instances.push_back({{"annotations", WriteAnnotations(notes)}});
      groups.push_back({{"name", g.name}, {"annotations", WriteAnnotations(g.members)}, {"instances", instances}});
    }
    j["annotationGroups"] = groups;
  }
  return j;
}

// A short, printable piece of the text from `byte` on (to the end of its line).
std::string Excerpt(const std::string& text, size_t byte) {
  constexpr size_t kLength = 24;
  std::string r;
  for (size_t i = byte; i < text.size() && i < byte + kLength && text[i] != '\n' && text[i] != '\r'; ++i)
    r += (unsigned char)text[i] < 0x20 || text[i] == 0x7f ? '?' : text[i];
  // A piece shorter than 24 bytes ended at a line break or at the end of the text and gets no
  // dots; they mark a cut made by the length limit.
  if (byte + kLength < text.size() && r.size() == kLength) r += "...";
  return r;
}

// What the JSON parser would choke on in a way that is no syntax error, found before it runs:
// arrays and objects nested too deep for the readers, and numbers beyond a double. Answers the
// byte and the fault, or an empty fault.
std::pair<size_t, std::string> ScanJson(const std::string& text) {
  // Brackets and digits inside strings do not count, hence the string state. Other malformed text
  // is let through for the parser to report.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonNesting)
        return {i, "arrays and objects are nested more than " + std::to_string(kMaxJsonNesting) + " deep"};
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      // Gathers the run of characters that can occur in a number; the test of text[end] keeps
      // strchr from matching its own closing zero. A run that is no number, such as 1-2, goes
      // through, as strtod reads just its start, and is left to the parser.
      size_t end = i + 1;
      while (end < text.size() && text[end] && std::strchr("0123456789+-.eE", text[end])) ++end;
      std::string token = text.substr(i, end - i);
      // strtod answers infinity beyond the range of a double, so 1e999 is caught here with its
      // position while 1e308 passes.
      if (!std::isfinite(std::strtod(token.c_str(), nullptr)))
        return {i, "the number is out of range"};
      // Steps to the last character of the number; the loop's own ++i then moves past it.
      i = end - 1;
    }
  }
  return {0, ""};
}

std::string LineColumn(const std::string& text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

// Decides by the extension alone, put through Lower first; the content is not looked at. For
// std::filesystem a name such as ".prt" has no extension, because its leading dot begins the name,
// so it answers kDocNone.
DocumentType DocumentTypeOfExtension(const std::string& path) {
  std::string ext = Lower(fs::path(path).extension().string());
  if (ext == ".crvprt" || ext == ".prt") return kDocPart;
  if (ext == ".crvasm" || ext == ".asm") return kDocAssembly;
  if (ext == ".crvdrw" || ext == ".drw") return kDocDrawing;
  return kDocNone;
}

bool IsImportExtension(const std::string& path) {
  std::string ext = Lower(fs::path(path).extension().string());
  return ext == ".step" || ext == ".stp" || ext == ".iges" || ext == ".igs" || ext == ".brep" ||
         ext == ".stl";
}

namespace {

// The JSON text of a host file; false with the fault in `r` (kFileBadFormat).
bool ParseJsonText(const std::string& text, const std::string& name, json& root, FileResult& r) {
  // Set up front for the failures below. It stays set on success too, so a caller has to reset it
  // at its own end, as ParseDocumentText does.
  r.error = kFileBadFormat;
  if (auto [byte, fault] = ScanJson(text); !fault.empty()) {
    r.message = name + ": " + LineColumn(text, byte) + ": " + fault + " at \"" + Excerpt(text, byte) + "\"";
    return false;
  }
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    // The parser's text reads "[json.exception.parse_error.101] parse error at line 1, column 4:
    // <what>; last read: '<the whole token>'": keep <what>, and quote a short excerpt instead
    // of a token that may be a line of any length.
    std::string what = e.what();
    // Looks for ": " after "column " and not from the start, because the text before it may hold a
    // colon. If either search fails the message falls back to "syntax error"; without a "last
    // read" part the substr below keeps all of the rest.
    auto column = what.find("column ");
    auto start = column == std::string::npos ? std::string::npos : what.find(": ", column);
    what = start == std::string::npos ? "syntax error" : what.substr(start + 2);
    what = what.substr(0, what.find("; last read"));
    // e.byte counts the characters read, so the last of them has the index one below. 0 means that
    // there is no position, and the start of the text is quoted.
    size_t byte = e.byte ? e.byte - 1 : 0;
    r.message = name + ": " + LineColumn(text, byte) + ": malformed JSON (" + what + ") at \"" +
                Excerpt(text, byte) + "\"";
    return false;
  } catch (const json::exception& e) {
    // parse_error derives from json::exception, so this clause has to come second. There is no
    // position to give here, and the message is cut to 200 characters.
    r.message = name + ": malformed JSON (" + std::string(e.what()).substr(0, 200) + ")";
    return false;
  }
  return true;
}

}  // namespace

// Parses the text, reads the schema into a local model and moves that over at the end, so `model`
// keeps its former content on a fault. `name` only labels the messages. Schema faults and JSON
// exceptions from reading are turned into a message here and do not leave the function.
FileResult ParseDocumentText(const std::string& text, const std::string& name, DocumentModel& model) {
  FileResult r;
  json root;
  if (!ParseJsonText(text, name, root, r)) return r;
  DocumentModel m;
  try {
    ReadModel(root, m);
  } catch (const SchemaError& e) {
    r.error = kFileBadFormat;
    r.message = name + ": at " + e.place + ": " + e.what;
    return r;
  } catch (const json::exception& e) {
    r.error = kFileBadFormat;
    r.message = name + ": " + e.what();
    return r;
  }
  model = std::move(m);
  r.ok = true;
  r.error = kFileErrorNone;
  return r;
}

namespace {

// Opens without waiting (a pipe without writer would block) and checks the kind and the size.
// Answers the descriptor (or -1 with r filled).
int OpenRegularFile(const std::string& path, long long maxBytes, FileResult& r, long long& size) {
  r.ok = false;
  // O_NOCTTY keeps a terminal named by the path from becoming the controlling terminal of the
  // process, and O_CLOEXEC keeps the descriptor from being inherited by programs it starts.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // ENOTDIR means that an earlier part of the path is no folder, so the file cannot exist
    // either. Other reasons, such as missing permission, come out as kFileBadFormat with the
    // system's text.
    r.error = errno == ENOENT || errno == ENOTDIR ? kFileNotFound : kFileBadFormat;
    r.message = path + ": the file cannot be opened for reading (" + std::strerror(errno) + ")";
    return -1;
  }
  struct stat st {};
  // Asks the open descriptor and not the path, so kind and size belong to the very file that is
  // read, even if the path is renamed in between. A folder can be opened for reading and is sorted
  // out only here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const char* kind = S_ISDIR(st.st_mode)    ? "a folder"
                       : S_ISFIFO(st.st_mode) ? "a pipe"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                      : "no regular file";
    r.error = kFileBadFormat;
    r.message = path + ": not a regular file (" + kind + ")";
    ::close(fd);
    return -1;
  }
  if (st.st_size > maxBytes) {
    r.error = kFileBadFormat;
    // Shifting by 20 divides by 1048576 and rounds down: a limit of 67108864 bytes reads as 64 MB.
    r.message = path + ": the file is larger than " + std::to_string(maxBytes >> 20) + " MB";
    ::close(fd);
    return -1;
  }
  size = st.st_size;
  r.ok = true;
  r.error = kFileErrorNone;
  // The descriptor passes to the caller, who has to close it; on the failing paths above it is
  // closed already or was not opened.
  return fd;
}

}  // namespace

// Opens the file only to run the checks of OpenRegularFile and closes it again. The file may
// change afterwards, so a good answer does not replace the checks that ReadRegularFile makes
// itself.
FileResult CheckRegularFile(const std::string& path, long long maxBytes) {
  FileResult r;
  long long size = 0;
  int fd = OpenRegularFile(path, maxBytes, r, size);
  if (fd >= 0) ::close(fd);
  return r;
}

// `content` is assigned only after the last byte has been read; on a fault it keeps what it held.
FileResult ReadRegularFile(const std::string& path, long long maxBytes, std::string& content) {
  FileResult r;
  long long size = 0;
  int fd = OpenRegularFile(path, maxBytes, r, size);
  if (fd < 0) return r;
  // The file may grow while it is read: never past the limit.
  std::string data;
  // The size only saves reallocations. The loop runs until read answers 0, whatever size was
  // reported.
  data.reserve(size_t(size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal broke off the call before it delivered anything, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.ok = false;
      r.error = kFileBadFormat;
      r.message = path + ": the file cannot be read (" + std::strerror(errno) + ")";
      ::close(fd);
      return r;
    }
    if (n == 0) break;
    data.append(buffer, size_t(n));
    // Tested after each block, so at most one buffer of 65536 bytes is held beyond the limit
    // before reading is given up. A file of exactly maxBytes passes.
    if ((long long)data.size() > maxBytes) {
      r.ok = false;
      r.error = kFileBadFormat;
      r.message = path + ": the file is larger than " + std::to_string(maxBytes >> 20) + " MB";
      ::close(fd);
      return r;
    }
  }
  ::close(fd);
  content = std::move(data);
  return r;
}

// Asks the file system first, so two links to one file count as the same. When it cannot tell, for
// example because neither file exists, the normalised paths are compared as text: "a/./b" equals
// "a/b". An empty path equals nothing, not even another empty one.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  bool same = fs::equivalent(a, b, ec);
  if (!ec) return same;
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// weakly_canonical follows a chain of links and accepts a target that does not exist yet. A path
// that is no link, or one that cannot be resolved, is answered as it was given.
std::string SaveTarget(const std::string& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  fs::path target = fs::weakly_canonical(path, ec);
  return ec ? path : target.string();
}

FileResult ReadDocumentFile(const std::string& path, DocumentModel& model) {
  std::string text;
  FileResult r = ReadRegularFile(path, kMaxDocumentFileBytes, text);
  if (!r.ok) return r;
  return ParseDocumentText(text, path, model);
}

// Indents by one blank per level and ends with a line break. dump throws on text that is not valid
// UTF-8, so the texts in the model have to be UTF-8.
std::string FormatDocumentText(const DocumentModel& model) { return WriteModel(model).dump(1) + "\n"; }

// The whole text is built before a file is touched, so a fault in formatting leaves the file on
// disk as it was.
FileResult WriteDocumentFile(const std::string& linkOrPath, const DocumentModel& model) {
  return WriteFileText(linkOrPath, FormatDocumentText(model));
}

// Replaces a file in one step: the text goes to a temporary file beside it, is flushed, and is
// then renamed over the target. Whoever opens the target finds the old content or the new one, not
// a mixture, and a fault before the rename leaves the old file alone.
FileResult WriteFileText(const std::string& linkOrPath, const std::string& text) {
  FileResult r;
  // Holds for each early return below and is reset only after the rename.
  r.error = kFileWriteFailed;
  // Through a link to its target: renaming over the link itself would turn it into a file.
  const std::string path = SaveTarget(linkOrPath);
  fs::path target(path);
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // In the target's own folder, because rename cannot move a file across file systems. For
  // "a.crvprt" the name is ".a.crvprt." followed by six characters that mkstemp chooses.
  std::string tmpl = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp writes the chosen name into its argument, so it needs a changeable buffer that ends in
  // a zero.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    r.message = path + ": no temporary file can be made beside it (" + std::strerror(errno) + ")";
    return r;
  }
  const std::string tmp(name.data());
  size_t done = 0;
  while (done < text.size()) {
    // write may take fewer bytes than it is offered, so `done` advances by what was taken and the
    // loop offers the rest again.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.message = path + ": writing failed (" + std::string(std::strerror(errno)) + ")";
      ::close(fd);
      ::unlink(tmp.c_str());
      return r;
    }
    done += size_t(n);
  }
  // Keep the mode an existing file had (mkstemp makes 0600).
  struct stat st{};
  // The mask keeps the permission, set-id and sticky bits and drops the file type. This comes
  // before the rename, so the file does not appear under its final name with the narrow mode
  // first.
  if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  else ::fchmod(fd, 0644);
  // Without fsync before the rename, a power cut could leave the new name pointing at an empty or
  // partial file. close can report a late write error, so its result counts as well.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    r.message = path + ": writing failed (" + std::string(std::strerror(errno)) + ")";
    ::unlink(tmp.c_str());
    return r;
  }
  // A failure injected here stands for a crash between writing and renaming: the temporary
  // file stays behind and the target is untouched.
  if (FAILED(platform::requestlog::Enter("DocumentFile::Rename").hr)) {
    r.message = path + ": interrupted before the new file replaced the old one";
    return r;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    r.message = path + ": the new file cannot replace the old one (" + std::strerror(errno) + ")";
    ::unlink(tmp.c_str());
    return r;
  }
  r.ok = true;
  r.error = kFileErrorNone;
  return r;
}

// ---- Sheet-format files ------------------------------------------------------------------------

namespace {

constexpr const char* kSheetFormatFileFormat = "corvane-sheet-format";

// Checks format and version first, then the paper, the border and the title block in that order,
// as the border is measured against the paper and the title block against both. The title block
// may be missing, the border may not.
void ReadSheetFormat(const json& root, SheetFormatRecord& f) {
  const std::string top;
  if (!root.is_object()) Reader::Fail(top, "a sheet-format file is a JSON object");
  if (Reader::Text(Reader::Member(root, top, "format"), "/format") != kSheetFormatFileFormat)
    Reader::Fail("/format", std::string("the format is not \"") + kSheetFormatFileFormat + "\"");
  // Sheet formats share kDocumentFileVersion with documents, so raising that constant also raises
  // the version WriteSheetFormatFile writes.
  const long version = Reader::Integer(Reader::Member(root, top, "version"), "/version");
  if (version < 1 || version > kDocumentFileVersion) Reader::Fail("/version", "version " + std::to_string(version) + " is not read here");
  f.name = Reader::Text(Reader::Member(root, top, "name"), "/name");
  std::array<double, 2> paper = Reader::Numbers<2>(Reader::Member(root, top, "paper"), "/paper");
  // Sizes are metres: 0.297 by 0.21 passes, while 297 by 210, as it would be in millimetres, is
  // refused.
  if (!(paper[0] > 0 && paper[1] > 0 && paper[0] <= 10 && paper[1] <= 10))
    Reader::Fail("/paper", "the paper is a width and a height above 0 and at most 10 m");
  f.width = paper[0];
  f.height = paper[1];
  f.border = ReadSheetBox(Reader::Member(root, top, "border"), "/border", f.width, f.height);
  f.titleBlock.reset();
  if (const json* t = Reader::Optional(root, top, "titleBlock")) {
    f.titleBlock = ReadSheetBox(*t, "/titleBlock", f.width, f.height);
    const auto& b = *f.titleBlock;
    const double slack = 1e-9;
    // ReadSheetBox has only placed the title block on the paper; this narrows it to the border,
    // with the same tolerance for shared edges. If the border starts at 0.01 on the left, a title
    // block starting at 0.005 lies on the paper but is refused here.
    if (b[0] < f.border[0] - slack || b[1] < f.border[1] - slack || b[2] > f.border[2] + slack || b[3] > f.border[3] + slack)
      Reader::Fail("/titleBlock", "the title block lies inside the border");
  }
}

}  // namespace

// Takes the steps of ReadDocumentFile with a size limit and a schema reader of its own. `format`
// is assigned only once ReadSheetFormat has got through the whole root.
FileResult ReadSheetFormatFile(const std::string& path, SheetFormatRecord& format) {
  std::string text;
  FileResult r = ReadRegularFile(path, kMaxSheetFormatFileBytes, text);
  if (!r.ok) return r;
  json root;
  if (!ParseJsonText(text, path, root, r)) return r;
  SheetFormatRecord f;
  try {
    ReadSheetFormat(root, f);
  } catch (const SchemaError& e) {
    r.error = kFileBadFormat;
    r.message = path + ": at " + e.place + ": " + e.what;
    return r;
  } catch (const json::exception& e) {
    r.error = kFileBadFormat;
    r.message = path + ": " + e.what();
    return r;
  }
  format = std::move(f);
  r.ok = true;
  r.error = kFileErrorNone;
  return r;
}

// Writes the members ReadSheetFormat asks for, the paper as [width, height], and replaces an
// existing file through WriteFileText. The values are not checked here, so the caller has to hand
// in boxes that ReadSheetFormat accepts, or the file cannot be read back.
FileResult WriteSheetFormatFile(const std::string& path, const SheetFormatRecord& format) {
  json j = {{"format", kSheetFormatFileFormat}, {"version", kDocumentFileVersion}, {"name", format.name},
            {"paper", {format.width, format.height}}, {"border", format.border}};
  if (format.titleBlock) j["titleBlock"] = *format.titleBlock;
  return WriteFileText(path, j.dump(1) + "\n");
}

}  // namespace halvory::host
