#include "platform/host/geometry/BrepText.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <BndLib_AddSurface.hxx>
#include <Bnd_Box.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Precision.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

#include "platform/host/geometry/ValidityCheck.h"

namespace halvory::platform::geometry {
namespace {

constexpr int kMaxDegree = 25;          // the modeller's B-spline and Bezier maximum
constexpr int kMaxBasisNesting = 16;    // trimmed or offset curves on trimmed or offset curves ...
constexpr long long kMaxLocationPower = 100;
constexpr double kMaxToleranceShare = 0.05;
constexpr double kToleranceFloor = 1e-4;

struct Fault {
  std::string what;
};

// The set bits of x, in line: without the processor's own count (not in the baseline
// instruction set) the compiler calls a library routine for it.
inline unsigned SetBits(std::uint64_t x) {
#if defined(__POPCNT__)
  return static_cast<unsigned>(__builtin_popcountll(x));
#else
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
#endif
}

VectorPath BestVectorPath() {
  static const VectorPath best = [] {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi"))
      return VectorPath::kAvx2;
#endif
#if defined(__SSE2__)
    return VectorPath::kSse2;
#else
    return VectorPath::kPlain;
#endif
  }();
  return best;
}

// The path a test asked for on this thread, or -1.
thread_local int t_scopedPath = -1;

VectorPath CurrentVectorPath() {
  if (t_scopedPath < 0) return BestVectorPath();
  const VectorPath path = static_cast<VectorPath>(t_scopedPath);
  return HasVectorPath(path) ? path : VectorPath::kPlain;
}

// Space, tab, line feed, vertical tab, form feed and carriage return: the characters 9 to 13
// and 32.
inline bool IsSpace(char c) {
  const unsigned u = static_cast<unsigned char>(c);
  return u == ' ' || (u - 9u) <= 4u;
}

// Where a skip over whole blocks of text stands: the characters from `pos` on are still to be
// looked at, `count` words still to be skipped, and `afterSpace` whether the character before
// `pos` is a space (or the skip started there).
struct BlockSkip {
  size_t pos;
  unsigned long long count;
  bool afterSpace;
};

// What a skip over whole blocks leaves to the plain loop: the words still to be skipped from
// `pos` on, where the last word counted has ended (two words, handed back in registers).
struct WordsLeft {
  size_t pos;
  unsigned long long count;
};

// The rest of a word already counted.
[[gnu::always_inline]] inline WordsLeft EndBlockSkip(const char* text, size_t size, BlockSkip s) {
  if (!s.afterSpace)
    while (s.pos < size && !IsSpace(text[s.pos])) ++s.pos;
  return {s.pos, s.count};
}

// One block of `width` characters at s.pos, bit k of `spaces` set where its character k is a
// space: the words that start in it are counted, up to the block that holds the start of the
// last word to skip; that word ends at the first space after its start in the block, or beyond
// the block. A word is counted from its first character on: the first character looked at
// starts one unless it is a space. `kCountInstruction`: the caller runs where the processor has
// its own count of set bits.
template <bool kCountInstruction>
[[gnu::always_inline]] inline void SkipBlock(BlockSkip& s, std::uint64_t spaces, int width) {
  const std::uint64_t all = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
  std::uint64_t starts = ~spaces & all & ((spaces << 1) | (s.afterSpace ? 1u : 0u));
  const unsigned long long found = kCountInstruction ? __builtin_popcountll(starts) : SetBits(starts);
  if (found < s.count) {
    s.count -= found;
    s.afterSpace = (spaces >> (width - 1)) & 1u;
    s.pos += static_cast<size_t>(width);
    return;
  }
  for (unsigned long long k = 1; k < s.count; ++k) starts &= starts - 1;
  const int start = __builtin_ctzll(starts);
  // The spaces after the word's first character: none where it starts the last one, as
  // 2 << 63 is 0 and the mask below then keeps no bit.
  const std::uint64_t after = spaces & all & ~((std::uint64_t{2} << start) - 1);
  s.count = 0;
  if (after) {
    s.pos += static_cast<size_t>(__builtin_ctzll(after));
    s.afterSpace = true;
  } else {
    s.pos += static_cast<size_t>(width);
    s.afterSpace = false;
  }
}

#if defined(__SSE2__)
// Bit k: at[k] is a space.
inline std::uint64_t SpacesSse2(const char* at) {
  const __m128i blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), four = _mm_set1_epi8(4);
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i control = _mm_sub_epi8(c, tab);  // tab to carriage return: 0 to 4
  const __m128i space =
      _mm_or_si128(_mm_cmpeq_epi8(c, blank), _mm_cmpeq_epi8(_mm_min_epu8(control, four), control));
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(space)));
}

// Sixty-four characters at a time, sixteen near the end.
[[gnu::always_inline]] inline WordsLeft SkipBlocksSse2(const char* text, size_t size, size_t pos, unsigned long long count) {
  BlockSkip s{pos, count, true};
  while (s.count > 0 && size - s.pos >= 64) {
    const char* at = text + s.pos;
    SkipBlock<false>(s, SpacesSse2(at) | SpacesSse2(at + 16) << 16 | SpacesSse2(at + 32) << 32 | SpacesSse2(at + 48) << 48, 64);
  }
  while (s.count > 0 && size - s.pos >= 16) SkipBlock<false>(s, SpacesSse2(text + s.pos), 16);
  return EndBlockSkip(text, size, s);
}
#endif

#if defined(__x86_64__)
// The spaces by their low four bits: a character's low half picks the space with that low half,
// or, where there is none, a character whose own low half differs, so that only a space equals
// what it picks. The shuffle gives 0 for characters from 128 up, which equal none of these.
__attribute__((target("avx2"))) inline __m256i SpaceTableAvx2() {
  return _mm256_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0,
                          ' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0);
}

// Bit k: at[k] is a space, for 32 and for 16 characters.
__attribute__((always_inline, target("avx2"))) inline std::uint64_t Spaces32Avx2(const char* at, __m256i table) {
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, c), c)));
}
__attribute__((always_inline, target("avx2"))) inline std::uint64_t Spaces16Avx2(const char* at, __m128i table) {
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_shuffle_epi8(table, c), c)));
}

__attribute__((target("avx2,popcnt,bmi"))) WordsLeft SkipBlocksAvx2(const char* text, size_t size, size_t pos,
                                                                    unsigned long long count) {
  BlockSkip s{pos, count, true};
  const __m256i table = SpaceTableAvx2();
  // Two blocks at a time while more words are to be skipped than 128 characters can start.
  while (s.count > 64 && size - s.pos >= 128) {
    const char* at = text + s.pos;
    const std::uint64_t first = Spaces32Avx2(at, table) | Spaces32Avx2(at + 32, table) << 32;
    const std::uint64_t second = Spaces32Avx2(at + 64, table) | Spaces32Avx2(at + 96, table) << 32;
    const std::uint64_t starts = ~first & ((first << 1) | (s.afterSpace ? 1u : 0u));
    s.count -= __builtin_popcountll(starts) + __builtin_popcountll(~second & ((second << 1) | (first >> 63)));
    s.afterSpace = second >> 63;
    s.pos += 128;
  }
  while (s.count > 0 && size - s.pos >= 64) {
    const char* at = text + s.pos;
    SkipBlock<true>(s, Spaces32Avx2(at, table) | Spaces32Avx2(at + 32, table) << 32, 64);
  }
  const __m128i table16 = _mm256_castsi256_si128(table);
  while (s.count > 0 && size - s.pos >= 16) SkipBlock<true>(s, Spaces16Avx2(text + s.pos, table16), 16);
  return EndBlockSkip(text, size, s);
}
#endif

// The whitespace-separated words of the text, as the modeller's reader takes them.
class Words {
 public:
  Words(std::string_view text, VectorPath path) : m_text(text), m_path(path) {}

  std::string_view Next() {
    const char* const text = m_text.data();
    const size_t size = m_text.size();
    size_t pos = m_pos;
    while (pos < size && IsSpace(text[pos])) ++pos;
    const size_t start = pos;
    while (pos < size && !IsSpace(text[pos])) ++pos;
    m_pos = pos;
    if (start == pos) throw Fault{"the text ends early"};
    return m_text.substr(start, pos - start);
  }
  long long Integer(const char* what) {
    std::string_view w = Next();
    if (!w.empty() && w[0] == '+') w.remove_prefix(1);
    long long v = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || end != w.data() + w.size())
      throw Fault{std::string(what) + " is not a whole number"};
    return v;
  }
  void Expect(std::string_view word) {
    if (Next() != word) throw Fault{"\"" + std::string(word) + "\" was expected"};
  }
  void Skip(unsigned long long count) {
    Room(count, 1, "numbers");
    // Next() without its views: a model's text is millions of numbers.
    const char* const text = m_text.data();
    const size_t size = m_text.size();
    size_t pos = m_pos;
    WordsLeft left{pos, count};
    switch (m_path) {
#if defined(__x86_64__)
      case VectorPath::kAvx2: left = SkipBlocksAvx2(text, size, pos, count); break;
#endif
#if defined(__SSE2__)
      case VectorPath::kSse2: left = SkipBlocksSse2(text, size, pos, count); break;
#endif
      default: break;
    }
    pos = left.pos;
    count = left.count;
    for (unsigned long long i = 0; i < count; ++i) {
      while (pos < size && IsSpace(text[pos])) ++pos;
      if (pos == size) {
        m_pos = pos;
        throw Fault{"the text ends early"};
      }
      while (pos < size && !IsSpace(text[pos])) ++pos;
    }
    m_pos = pos;
  }
  // Every item takes at least `wordsEach` words of one character and a separator: a count the
  // rest of the text cannot hold is refused before anything is made for it.
  void Room(unsigned long long count, unsigned long long wordsEach, const char* what) {
    const unsigned long long left = (m_text.size() - m_pos + 1) / 2;
    if (wordsEach && count > left / wordsEach) TooMany(count, what);
  }
  long long Count(const char* what, unsigned long long wordsEach) {
    long long n = Integer(what);
    if (n < 0) throw Fault{std::string("a negative count of ") + what};
    Room(static_cast<unsigned long long>(n), wordsEach, what);
    return n;
  }
  long long Flag(const char* what) {
    long long v = Integer(what);
    if (v != 0 && v != 1) throw Fault{std::string(what) + " is neither 0 nor 1"};
    return v;
  }
  long long Degree() {
    long long d = Integer("a degree");
    if (d < 1 || d > kMaxDegree) throw Fault{"a degree of " + std::to_string(d) + " (1 to 25)"};
    return d;
  }
  size_t Position() const { return m_pos; }

 private:
  [[noreturn, gnu::noinline]] static void TooMany(unsigned long long count, const char* what) {
    throw Fault{"a count of " + std::to_string(count) + " " + what + " is more than the text holds"};
  }
  std::string_view m_text;
  VectorPath m_path;
  size_t m_pos = 0;
};

// Poles of dimension `dim` (plus a weight when rational) and knots with multiplicities.
void BSpline(Words& w, int dim) {
  long long rational = w.Flag("the rational flag");
  w.Flag("the periodic flag");
  w.Degree();
  long long poles = w.Count("poles", dim + rational);
  long long knots = w.Count("knots", 2);
  if (poles < 2 || knots < 2) throw Fault{"a B-spline needs two poles and two knots"};
  w.Room(static_cast<unsigned long long>(poles) * (dim + rational) + 2ull * knots, 1, "B-spline values");
  w.Skip(static_cast<unsigned long long>(poles) * (dim + rational));
  w.Skip(2ull * knots);
}

void Bezier(Words& w, int dim) {
  long long rational = w.Flag("the rational flag");
  long long degree = w.Degree();
  w.Skip(static_cast<unsigned long long>(degree + 1) * (dim + rational));
}

void Curve(Words& w, int dim, int depth) {
  if (depth > kMaxBasisNesting) throw Fault{"curves are built on curves more than 16 deep"};
  long long type = w.Integer("a curve type");
  // Lines, circles, ellipses, parabolas, hyperbolas: their numbers in 2D and in 3D.
  static const int k2d[] = {0, 4, 7, 8, 7, 8};
  static const int k3d[] = {0, 6, 13, 14, 13, 14};
  switch (type) {
    case 1: case 2: case 3: case 4: case 5: w.Skip(dim == 2 ? k2d[type] : k3d[type]); return;
    case 6: Bezier(w, dim); return;
    case 7: BSpline(w, dim); return;
    case 8: w.Skip(2); Curve(w, dim, depth + 1); return;                  // trimmed
    case 9: w.Skip(dim == 2 ? 1 : 4); Curve(w, dim, depth + 1); return;   // offset
    default: throw Fault{"unknown curve type " + std::to_string(type)};
  }
}

void Surface(Words& w, int depth) {
  if (depth > kMaxBasisNesting) throw Fault{"surfaces are built on surfaces more than 16 deep"};
  long long type = w.Integer("a surface type");
  switch (type) {
    case 1: w.Skip(12); return;  // plane
    case 2: w.Skip(13); return;  // cylinder
    case 3: w.Skip(14); return;  // cone
    case 4: w.Skip(13); return;  // sphere
    case 5: w.Skip(14); return;  // torus
    case 6: w.Skip(3); Curve(w, 3, depth + 1); return;  // linear extrusion
    case 7: w.Skip(6); Curve(w, 3, depth + 1); return;  // revolution
    case 8: {                                           // Bezier
      long long ur = w.Flag("the rational flag"), vr = w.Flag("the rational flag");
      long long ud = w.Degree(), vd = w.Degree();
      w.Skip(static_cast<unsigned long long>((ud + 1) * (vd + 1)) * (3 + (ur || vr)));
      return;
    }
    case 9: {  // B-spline
      long long ur = w.Flag("the rational flag"), vr = w.Flag("the rational flag");
      w.Flag("the periodic flag");
      w.Flag("the periodic flag");
      w.Degree();
      w.Degree();
      const int each = 3 + (ur || vr ? 1 : 0);
      long long nu = w.Count("poles", each), nv = w.Count("poles", each);
      long long ku = w.Count("knots", 2), kv = w.Count("knots", 2);
      if (nu < 2 || nv < 2 || ku < 2 || kv < 2) throw Fault{"a B-spline needs two poles and two knots each way"};
      // Each factor fits the text, so the product does not overflow 64 bits.
      w.Room(static_cast<unsigned long long>(nu) * static_cast<unsigned long long>(nv), each, "poles");
      w.Skip(static_cast<unsigned long long>(nu) * static_cast<unsigned long long>(nv) * each);
      w.Skip(2ull * ku);
      w.Skip(2ull * kv);
      return;
    }
    case 10: w.Skip(4); Surface(w, depth + 1); return;  // rectangular trimmed
    case 11: w.Skip(1); Surface(w, depth + 1); return;  // offset
    default: throw Fault{"unknown surface type " + std::to_string(type)};
  }
}

void Walk(std::string_view text, VectorPath path) {
  const std::string_view header = "CASCADE Topology V";
  size_t at = text.find(header);
  if (at == std::string_view::npos) throw Fault{"no BREP header"};
  int version = text.size() > at + header.size() ? text[at + header.size()] - '0' : 0;
  if (version < 1 || version > 3) throw Fault{"an unknown BREP version"};
  size_t line = text.find('\n', at);
  if (line == std::string_view::npos) throw Fault{"the text ends early"};
  Words w(text.substr(line + 1), path);

  w.Expect("Locations");
  long long locations = w.Count("locations", 2);
  for (long long i = 1; i <= locations; ++i) {
    long long kind = w.Integer("a location kind");
    if (kind == 1) {
      w.Skip(12);
    } else if (kind == 2) {
      for (;;) {
        long long index = w.Integer("a location index");
        if (index == 0) break;
        if (index < 1 || index >= i) throw Fault{"a location built on one not yet read"};
        long long power = w.Integer("a location power");
        if (power > kMaxLocationPower || power < -kMaxLocationPower)
          throw Fault{"a location power of " + std::to_string(power)};
      }
    } else {
      throw Fault{"unknown location kind " + std::to_string(kind)};
    }
  }
  w.Expect("Curve2ds");
  for (long long i = 0, n = w.Count("2D curves", 2); i < n; ++i) Curve(w, 2, 0);
  w.Expect("Curves");
  for (long long i = 0, n = w.Count("curves", 2); i < n; ++i) Curve(w, 3, 0);
  w.Expect("Polygon3D");
  for (long long i = 0, n = w.Count("polygons", 3); i < n; ++i) {
    long long nodes = w.Count("polygon nodes", 3);
    long long params = w.Flag("the parameter flag");
    w.Skip(1);  // deflection
    w.Skip(static_cast<unsigned long long>(nodes) * 3);
    if (params) w.Skip(static_cast<unsigned long long>(nodes));
  }
  w.Expect("PolygonOnTriangulations");
  for (long long i = 0, n = w.Count("polygons", 3); i < n; ++i) {
    long long nodes = w.Count("polygon nodes", 1);
    w.Skip(static_cast<unsigned long long>(nodes));
    w.Expect("p");
    w.Skip(1);  // deflection
    if (w.Flag("the parameter flag")) w.Skip(static_cast<unsigned long long>(nodes));
  }
  w.Expect("Surfaces");
  for (long long i = 0, n = w.Count("surfaces", 2); i < n; ++i) Surface(w, 0);
  w.Expect("Triangulations");
  for (long long i = 0, n = w.Count("triangulations", 4); i < n; ++i) {
    long long nodes = w.Count("triangulation nodes", 3);
    long long triangles = w.Count("triangles", 3);
    long long uv = w.Flag("the UV flag");
    long long normals = version >= 3 ? w.Flag("the normal flag") : 0;
    w.Skip(1);  // deflection
    w.Skip(static_cast<unsigned long long>(nodes) * 3);
    if (uv) w.Skip(static_cast<unsigned long long>(nodes) * 2);
    w.Skip(static_cast<unsigned long long>(triangles) * 3);
    if (normals) w.Skip(static_cast<unsigned long long>(nodes) * 3);
  }
  w.Expect("TShapes");
  w.Count("shapes", 3);
}

bool Finite(const gp_Pnt& p) {
  return std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z()) &&
         !Precision::IsInfinite(p.X()) && !Precision::IsInfinite(p.Y()) && !Precision::IsInfinite(p.Z());
}

bool SaneTolerance(double t) { return std::isfinite(t) && t >= 0; }

// The largest tolerance of the known edges and vertices; false where one of them is at no
// finite point or has no valid tolerance.
bool KnownTolerance(const KnownSubShapes& known, double& tolerance) {
  tolerance = 0;
  for (int i = 1; i <= known.vertices.Extent(); ++i) {
    const TopoDS_Vertex& v = TopoDS::Vertex(known.vertices(i));
    const double t = BRep_Tool::Tolerance(v);
    if (!Finite(BRep_Tool::Pnt(v)) || !SaneTolerance(t)) return false;
    tolerance = std::max(tolerance, t);
  }
  for (int i = 1; i <= known.edges.Extent(); ++i) {
    const double t = BRep_Tool::Tolerance(TopoDS::Edge(known.edges(i)));
    if (!SaneTolerance(t)) return false;
    tolerance = std::max(tolerance, t);
  }
  return true;
}

std::string CheckShapeUnguarded(const TopoDS_Shape& shape, bool modellerCheck, const FaceUVBox* uvBox,
                                const KnownSubShapes* known) {
  if (shape.IsNull()) return "the shape is empty";
  if (!TopExp_Explorer(shape, TopAbs_FACE).More() && !TopExp_Explorer(shape, TopAbs_EDGE).More())
    return "the shape holds no face and no edge";
  for (TopExp_Explorer e(shape, TopAbs_SOLID); e.More(); e.Next())
    if (!TopExp_Explorer(e.Current(), TopAbs_FACE).More()) return "a solid holds no face";
  for (TopExp_Explorer e(shape, TopAbs_SHELL); e.More(); e.Next())
    if (!TopExp_Explorer(e.Current(), TopAbs_FACE).More()) return "a shell holds no face";
  double tolerance = 0;
  int n = 0;
  // Every use of a shared vertex or edge, where the caller knows them not (or one of them is
  // at fault: the fault is named by its first use).
  if (!known || !KnownTolerance(*known, tolerance)) {
    tolerance = 0;
    for (TopExp_Explorer e(shape, TopAbs_VERTEX); e.More(); e.Next(), ++n) {
      const TopoDS_Vertex& v = TopoDS::Vertex(e.Current());
      if (!Finite(BRep_Tool::Pnt(v))) return "vertex " + std::to_string(n) + " is not at a finite point";
      double t = BRep_Tool::Tolerance(v);
      if (!SaneTolerance(t)) return "vertex " + std::to_string(n) + " has no valid tolerance";
      tolerance = std::max(tolerance, t);
    }
    n = 0;
    for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next(), ++n) {
      double t = BRep_Tool::Tolerance(TopoDS::Edge(e.Current()));
      if (!SaneTolerance(t)) return "edge " + std::to_string(n) + " has no valid tolerance";
      tolerance = std::max(tolerance, t);
    }
  }
  n = 0;
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next(), ++n) {
    const TopoDS_Face& f = TopoDS::Face(e.Current());
    double t = BRep_Tool::Tolerance(f);
    if (!SaneTolerance(t)) return "face " + std::to_string(n) + " has no valid tolerance";
    tolerance = std::max(tolerance, t);
    if (!TopExp_Explorer(f, TopAbs_EDGE).More() && BRep_Tool::Surface(f).IsNull())
      return "face " + std::to_string(n) + " has no surface";
    double box[4];
    if (!uvBox || !(*uvBox)(f, box)) BRepTools::UVBounds(f, box[0], box[1], box[2], box[3]);
    for (double x : box)
      if (!std::isfinite(x) || Precision::IsInfinite(x)) return "face " + std::to_string(n) + " has no bounds";
  }
  Bnd_Box box;
  AddShapeBox(shape, uvBox, box);
  if (box.IsVoid() || box.IsOpen()) return "the shape has no finite bounds";
  double lo[3], hi[3];
  box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  if (!Finite(gp_Pnt(lo[0], lo[1], lo[2])) || !Finite(gp_Pnt(hi[0], hi[1], hi[2])))
    return "the shape has no finite bounds";
  const double size = std::sqrt(box.SquareExtent());
  // Tiny models keep the modeller's usual tolerances: the share applies above a tenth of a
  // millimetre.
  if (tolerance > std::max(kMaxToleranceShare * size, kToleranceFloor))
    return "a tolerance of " + std::to_string(tolerance) + " on a shape " + std::to_string(size) + " across";
  // The modeller's answer, with faces of many loops checked in time linear in their loops: the
  // analyzer alone takes minutes on a plate of thousands of holes.
  if (modellerCheck && !CheckShapeValidity(shape)) return "the shape fails the modeller's check";
  return "";
}

static_assert(sizeof(gp_Pnt) == 3 * sizeof(double), "poles side by side are their coordinates side by side");

// The least and greatest x, y and z of all the poles; false where a coordinate is not finite.
bool PoleBoundsPlain(const TColgp_Array2OfPnt& poles, double lo[3], double hi[3]) {
  const gp_Pnt& first = poles(poles.LowerRow(), poles.LowerCol());
  double x0 = first.X(), y0 = first.Y(), z0 = first.Z(), x1 = x0, y1 = y0, z1 = z0;
  // c - c is 0 for every finite c and not a number for the rest, which the sum then keeps.
  double unfinite = 0;
  const int columns = poles.RowLength();
  for (int i = poles.LowerRow(); i <= poles.UpperRow(); ++i) {
    const gp_Pnt* row = &poles(i, poles.LowerCol());  // a row's poles lie side by side
    for (int j = 0; j < columns; ++j) {
      const double x = row[j].X(), y = row[j].Y(), z = row[j].Z();
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      z0 = std::min(z0, z);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
      z1 = std::max(z1, z);
      unfinite += (x - x) + (y - y) + (z - z);
    }
  }
  if (std::isnan(unfinite)) return false;
  lo[0] = x0, lo[1] = y0, lo[2] = z0;
  hi[0] = x1, hi[1] = y1, hi[2] = z1;
  return true;
}

#if defined(__SSE2__)
// The walks over the poles' coordinates as they lie, x, y, z, x, ..., two or four to a register:
// each lane meets one coordinate throughout, so that two lanes hold [x y], [z x] or [y z].
// They find each bound's value; where it is 0 its sign is the plain loop's, that of the first
// pole at 0 there, which the lanes do not keep (the first in each lane is not the first of all).
struct PairLanes {
  __m128d lo[3], hi[3];  // [x y], [z x], [y z]
  __m128d unfinite;      // c - c of every coordinate met, or-ed: 0 while all are finite
};

inline PairLanes StartPairLanes() {
  const __m128d up = _mm_set1_pd(std::numeric_limits<double>::infinity());
  const __m128d down = _mm_set1_pd(-std::numeric_limits<double>::infinity());
  return PairLanes{{up, up, up}, {down, down, down}, _mm_setzero_pd()};
}

[[gnu::always_inline]] inline void AddToLanes(__m128d& lo, __m128d& hi, __m128d& unfinite, __m128d c) {
  lo = _mm_min_pd(c, lo);
  hi = _mm_max_pd(c, hi);
  unfinite = _mm_or_pd(unfinite, _mm_sub_pd(c, c));
}

// `n` poles' coordinates from p on: four poles at a time, then two, then the one left.
[[gnu::always_inline]] inline void AddPoles(PairLanes& l, const double* p, int n) {
  __m128d lo0 = l.lo[0], lo1 = l.lo[1], lo2 = l.lo[2], hi0 = l.hi[0], hi1 = l.hi[1], hi2 = l.hi[2];
  __m128d unfinite = l.unfinite;
  int j = 0;
  for (; j + 4 <= n; j += 4, p += 12) {
    AddToLanes(lo0, hi0, unfinite, _mm_loadu_pd(p));
    AddToLanes(lo1, hi1, unfinite, _mm_loadu_pd(p + 2));
    AddToLanes(lo2, hi2, unfinite, _mm_loadu_pd(p + 4));
    AddToLanes(lo0, hi0, unfinite, _mm_loadu_pd(p + 6));
    AddToLanes(lo1, hi1, unfinite, _mm_loadu_pd(p + 8));
    AddToLanes(lo2, hi2, unfinite, _mm_loadu_pd(p + 10));
  }
  if (j + 2 <= n) {
    AddToLanes(lo0, hi0, unfinite, _mm_loadu_pd(p));
    AddToLanes(lo1, hi1, unfinite, _mm_loadu_pd(p + 2));
    AddToLanes(lo2, hi2, unfinite, _mm_loadu_pd(p + 4));
    j += 2;
    p += 6;
  }
  if (j < n) {
    AddToLanes(lo0, hi0, unfinite, _mm_loadu_pd(p));      // x y
    AddToLanes(lo2, hi2, unfinite, _mm_loadu_pd(p + 1));  // y z
  }
  l = PairLanes{{lo0, lo1, lo2}, {hi0, hi1, hi2}, unfinite};
}

// The lanes' bounds as the plain loop gives them; false where a coordinate met is not finite.
bool EndPairLanes(const PairLanes& l, const TColgp_Array2OfPnt& poles, double lo[3], double hi[3]) {
  double unfinite[2];
  _mm_storeu_pd(unfinite, l.unfinite);
  if (std::isnan(unfinite[0]) || std::isnan(unfinite[1])) return false;
  double a[3][2], b[3][2];
  for (int k = 0; k < 3; ++k) {
    _mm_storeu_pd(a[k], l.lo[k]);
    _mm_storeu_pd(b[k], l.hi[k]);
  }
  lo[0] = std::min(a[0][0], a[1][1]), lo[1] = std::min(a[0][1], a[2][0]), lo[2] = std::min(a[1][0], a[2][1]);
  hi[0] = std::max(b[0][0], b[1][1]), hi[1] = std::max(b[0][1], b[2][0]), hi[2] = std::max(b[1][0], b[2][1]);
  // A bound of 0: every pole lies at or above (below) it, and the plain loop keeps the first
  // pole at 0 in that coordinate, +0 or -0.
  auto firstZero = [&poles](int k) {
    for (int i = poles.LowerRow(); i <= poles.UpperRow(); ++i)
      for (int j = poles.LowerCol(); j <= poles.UpperCol(); ++j)
        if (const double c = poles(i, j).Coord(k + 1); c == 0) return c;
    return 0.0;
  };
  for (int k = 0; k < 3; ++k) {
    if (lo[k] == 0) lo[k] = firstZero(k);
    if (hi[k] == 0) hi[k] = firstZero(k);
  }
  return true;
}

bool PoleBoundsSse2(const TColgp_Array2OfPnt& poles, double lo[3], double hi[3]) {
  PairLanes l = StartPairLanes();
  for (int i = poles.LowerRow(); i <= poles.UpperRow(); ++i)
    AddPoles(l, poles(i, poles.LowerCol()).XYZ().GetData(), poles.RowLength());
  return EndPairLanes(l, poles, lo, hi);
}
#endif

#if defined(__x86_64__)
// Four poles to three registers of four lanes: [x y z x], [y z x y], [z x y z]; then the pairs
// and the one left as on SSE2.
__attribute__((target("avx2"))) bool PoleBoundsAvx2(const TColgp_Array2OfPnt& poles, double lo[3], double hi[3]) {
  const __m256d up = _mm256_set1_pd(std::numeric_limits<double>::infinity());
  const __m256d down = _mm256_set1_pd(-std::numeric_limits<double>::infinity());
  __m256d low[3] = {up, up, up}, high[3] = {down, down, down}, unfinite = _mm256_setzero_pd();
  PairLanes l = StartPairLanes();
  const int columns = poles.RowLength();
  for (int i = poles.LowerRow(); i <= poles.UpperRow(); ++i) {
    const double* p = poles(i, poles.LowerCol()).XYZ().GetData();
    int j = 0;
    for (; j + 4 <= columns; j += 4, p += 12)
      for (int k = 0; k < 3; ++k) {
        const __m256d c = _mm256_loadu_pd(p + 4 * k);
        low[k] = _mm256_min_pd(c, low[k]);
        high[k] = _mm256_max_pd(c, high[k]);
        unfinite = _mm256_or_pd(unfinite, _mm256_sub_pd(c, c));
      }
    AddPoles(l, p, columns - j);
  }
  // Each register's halves to the pair lanes that hold the same coordinates.
  static constexpr int kLowHalf[3] = {0, 2, 1}, kHighHalf[3] = {1, 0, 2};
  for (int k = 0; k < 3; ++k) {
    l.lo[kLowHalf[k]] = _mm_min_pd(_mm256_castpd256_pd128(low[k]), l.lo[kLowHalf[k]]);
    l.lo[kHighHalf[k]] = _mm_min_pd(_mm256_extractf128_pd(low[k], 1), l.lo[kHighHalf[k]]);
    l.hi[kLowHalf[k]] = _mm_max_pd(_mm256_castpd256_pd128(high[k]), l.hi[kLowHalf[k]]);
    l.hi[kHighHalf[k]] = _mm_max_pd(_mm256_extractf128_pd(high[k], 1), l.hi[kHighHalf[k]]);
  }
  l.unfinite = _mm_or_pd(l.unfinite, _mm_or_pd(_mm256_castpd256_pd128(unfinite), _mm256_extractf128_pd(unfinite, 1)));
  return EndPairLanes(l, poles, lo, hi);
}
#endif

// The modeller's box of a B-spline surface over a parameter box that is its whole range, added
// to `box`: the box of all its poles, enlarged by the tolerance. The modeller's routine takes the
// poles' hull there too, from a fresh copy of all the poles (megabytes on a terrain); here they
// are read where the surface keeps them. False, with `box` as it was, where the routine would
// take another road (a box inside the range or beyond it, infinite bounds) or a pole is not at a
// finite point.
bool AddWholeBSplineBox(const Handle(Geom_Surface)& surface, const double uv[4], double tolerance, Bnd_Box& box,
                        VectorPath path) {
  const Handle(Geom_BSplineSurface) spline = Handle(Geom_BSplineSurface)::DownCast(surface);
  if (spline.IsNull()) return false;
  for (int k = 0; k < 4; ++k)
    if (!std::isfinite(uv[k]) || Precision::IsInfinite(uv[k])) return false;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  spline->Bounds(u0, u1, v0, v1);
  // The modeller's tests, as it writes them: within its parametric confusion of the range's
  // ends and not inside them.
  const double near = Precision::PConfusion();
  if (uv[0] - u0 < -near || uv[2] - v0 < -near || uv[1] - u1 > near || uv[3] - v1 > near) return false;
  if (uv[0] > u0 || uv[1] < u1 || uv[2] > v0 || uv[3] < v1) return false;
  const TColgp_Array2OfPnt& poles = spline->Poles();
  double lo[3], hi[3];
  switch (path) {
#if defined(__x86_64__)
    case VectorPath::kAvx2:
      if (!PoleBoundsAvx2(poles, lo, hi)) return false;
      break;
#endif
#if defined(__SSE2__)
    case VectorPath::kSse2:
      if (!PoleBoundsSse2(poles, lo, hi)) return false;
      break;
#endif
    default:
      if (!PoleBoundsPlain(poles, lo, hi)) return false;
  }
  box.Add(gp_Pnt(lo[0], lo[1], lo[2]));
  box.Add(gp_Pnt(hi[0], hi[1], hi[2]));
  box.Enlarge(tolerance);
  return true;
}

}  // namespace

void AddShapeBox(const TopoDS_Shape& shape, const FaceUVBox* uvBox, Bnd_Box& box) {
  if (!uvBox) {
    BRepBndLib::Add(shape, box, false);
    return;
  }
  const VectorPath path = CurrentVectorPath();
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
    const TopoDS_Face& f = TopoDS::Face(e.Current());
    TopLoc_Location location;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(f, location);
    double uv[4];
    if (!surface.IsNull() && (*uvBox)(f, uv)) {
      if (location.IsIdentity()) {
        if (AddWholeBSplineBox(surface, uv, BRep_Tool::Tolerance(f), box, path)) continue;
        const GeomAdaptor_Surface adaptor(surface, uv[0], uv[1], uv[2], uv[3]);
        if (adaptor.GetType() != GeomAbs_Plane) {
          BndLib_AddSurface::Add(adaptor, BRep_Tool::Tolerance(f), box);
          continue;
        }
      } else {
        // A placed face through the modeller's own adaptor, loaded over the kept box as the
        // modeller loads it over the box it works out.
        BRepAdaptor_Surface placed(f, false);
        if (placed.GetType() != GeomAbs_Plane) {
          placed.ChangeSurface().Load(surface, uv[0], uv[1], uv[2], uv[3]);
          BndLib_AddSurface::Add(placed, BRep_Tool::Tolerance(f), box);
          continue;
        }
      }
    }
    BRepBndLib::Add(f, box, false);
  }
  // The edges outside the faces and the vertices outside the edges, as the modeller adds them.
  for (TopExp_Explorer e(shape, TopAbs_EDGE, TopAbs_FACE); e.More(); e.Next()) BRepBndLib::Add(e.Current(), box, false);
  for (TopExp_Explorer e(shape, TopAbs_VERTEX, TopAbs_EDGE); e.More(); e.Next())
    BRepBndLib::Add(e.Current(), box, false);
}

bool HasVectorPath(VectorPath path) {
  switch (path) {
    case VectorPath::kPlain: return true;
#if defined(__SSE2__)
    case VectorPath::kSse2: return true;
#endif
    case VectorPath::kAvx2: return BestVectorPath() == VectorPath::kAvx2;
    default: return false;
  }
}

ScopedVectorPath::ScopedVectorPath(VectorPath path) : m_before(t_scopedPath) {
  t_scopedPath = static_cast<int>(path);
}

ScopedVectorPath::~ScopedVectorPath() { t_scopedPath = m_before; }

std::string CheckBrepCounts(std::string_view text) {
  try {
    Walk(text, CurrentVectorPath());
    return "";
  } catch (const Fault& f) {
    return f.what;
  }
}

std::string CheckBodyShape(const TopoDS_Shape& shape, bool modellerCheck, const FaceUVBox& uvBox) {
  try {
    return CheckShapeUnguarded(shape, modellerCheck, uvBox ? &uvBox : nullptr, nullptr);
  } catch (...) {
    return "the shape cannot be examined";
  }
}

std::string CheckBodyShape(const TopoDS_Shape& shape, bool modellerCheck, const FaceUVBox& uvBox,
                           const KnownSubShapes& known) {
  try {
    return CheckShapeUnguarded(shape, modellerCheck, uvBox ? &uvBox : nullptr, &known);
  } catch (...) {
    return "the shape cannot be examined";
  }
}

std::string CheckBodyShape(const TopoDS_Shape& shape, bool modellerCheck) {
  return CheckBodyShape(shape, modellerCheck, FaceUVBox());
}

}  // namespace halvory::platform::geometry
