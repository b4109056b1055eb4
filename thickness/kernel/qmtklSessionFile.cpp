// The binary session file: the header the caller writes, the table of record sizes, the body
// part of every body (its header record with the vertices, one record per face, the section
// faces) and the session's load and save.
//
// Reading never trusts the file: every count is held against the bytes the file still has
// before anything is allocated from it, every vertex id against the body's vertex record, the
// record offset against the file's size, and every read is checked. A whole file is taken
// apart first and only then put into the session, so a file that is refused leaves the session
// as it was.
#include "thickness/kernel/qmtklSession.h"

#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklSectionFace.h"

#include <sys/types.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qmtklsession_file {

static_assert(std::endian::native == std::endian::little, "the session file's records are little-endian images");

// The record sizes the file states once before its records: int records (two kinds), the
// fixed parts of C, D, E, A and B, the elements of A, B, D (and E's second arrays), C (and E's
// first arrays) and the tail of D.
constexpr int32_t kSizeTable[12] = {4, 4, 96, 4, 12, 12, 12, 40, 32, 32, 24, 80};
constexpr int32_t kSizeTableBytes = sizeof kSizeTable;

// Record C: the body header, followed by its vertices (three doubles each).
struct BodyHeader {
    int32_t faces;
    int32_t sectionFaces;
    int32_t vertices;
    int32_t unused;
    double box[6];
    double sectionNormal[3];
    double sectionSpacing;
};
static_assert(sizeof(BodyHeader) == 96);

// An element of record D: one facet.
struct FacetElement {
    int32_t vertices[3];
    int32_t unused;
    double value;
    int32_t opposite;
    int32_t oppositeFace;
};
static_assert(sizeof(FacetElement) == 32);

// The tail of record D: the face's surface record, field by field.
struct SurfaceTail {
    double axis[3];
    double origin[3];
    double radius;
    double secondRadius;
    int32_t type;
    int32_t number;
    int32_t defined;
    int32_t mark;
};
static_assert(sizeof(SurfaceTail) == 80);

// Smallest sizes on file: a face record with no facets, a section face with an empty outer loop.
constexpr long long kMinFaceRecord = 4 + sizeof(SurfaceTail);
constexpr long long kMinSectionRecord = 12 + 12;

SurfaceTail TailOf(const qmtklSurfaceInfo& s)
{
    SurfaceTail t{};
    std::memcpy(t.axis, s.axis, sizeof t.axis);
    std::memcpy(t.origin, s.origin, sizeof t.origin);
    t.radius = s.radius;
    t.secondRadius = s.secondRadius;
    t.type = s.type;
    t.number = s.number;
    t.defined = s.defined;
    t.mark = s.mark;
    return t;
}

qmtklSurfaceInfo InfoOf(const SurfaceTail& t)
{
    qmtklSurfaceInfo s;
    std::memcpy(s.axis, t.axis, sizeof s.axis);
    std::memcpy(s.origin, t.origin, sizeof s.origin);
    s.radius = t.radius;
    s.secondRadius = t.secondRadius;
    s.type = t.type;
    s.number = t.number;
    s.defined = t.defined;
    s.mark = t.mark;
    return s;
}

bool AllFinite(const double* v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// Reads from a file whose size is known, so that a count can be held against what is left.
class Reader {
public:
    explicit Reader(std::FILE* file) : m_file(file)
    {
        if (!file)
            return;
        const off_t here = ftello(file);
        if (here < 0 || fseeko(file, 0, SEEK_END) != 0)
            return;
        const off_t end = ftello(file);
        if (end < 0 || fseeko(file, here, SEEK_SET) != 0)
            return;
        m_pos = here;
        m_size = end;
        m_ok = here <= end;
    }

    bool Ok() const { return m_ok; }
    std::FILE* File() const { return m_file; }
    long long Remaining() const { return m_size - m_pos; }
    long long Size() const { return m_size; }

    bool Read(void* out, long long bytes)
    {
        if (!m_ok || bytes < 0 || bytes > Remaining())
            return false;
        if (bytes > 0 && std::fread(out, 1, size_t(bytes), m_file) != size_t(bytes))
            return m_ok = false;
        m_pos += bytes;
        return true;
    }

    template <class T>
    bool ReadValue(T& out)
    {
        return Read(&out, sizeof(T));
    }

    // count elements of T, after checking that the file still holds them.
    template <class T>
    bool ReadArray(long long count, std::vector<T>& out)
    {
        if (count < 0 || count > Remaining() / (long long)sizeof(T))
            return false;
        out.resize(size_t(count));
        return Read(out.data(), count * (long long)sizeof(T));
    }

    bool Seek(long long offset)
    {
        if (!m_ok || offset < 0 || offset > m_size || fseeko(m_file, off_t(offset), SEEK_SET) != 0)
            return m_ok = false;
        m_pos = offset;
        return true;
    }

    // After another reader has read from the file directly.
    bool Resync()
    {
        const off_t here = ftello(m_file);
        if (here < 0 || here > m_size || std::ferror(m_file))
            return m_ok = false;
        m_pos = here;
        return true;
    }

private:
    std::FILE* m_file;
    long long m_pos = 0;
    long long m_size = 0;
    bool m_ok = false;
};

bool ReadSizeTable(Reader& r)
{
    int32_t length = 0;
    if (!r.ReadValue(length) || length != kSizeTableBytes)
        return false;
    int32_t table[12];
    if (!r.Read(table, sizeof table))
        return false;
    // The records are read with the sizes this kernel writes; a file that states other sizes
    // was not written by it.
    return std::memcmp(table, kSizeTable, sizeof table) == 0;
}

void WriteSizeTable(std::FILE* file)
{
    const int32_t length = kSizeTableBytes;
    std::fwrite(&length, sizeof length, 1, file);
    std::fwrite(kSizeTable, sizeof kSizeTable, 1, file);
}

struct FacePart {
    std::vector<FacetElement> facets;
    SurfaceTail tail{};
};

// One body part taken apart and checked, not yet put into its body.
struct BodyPart {
    qmtklLibBody* body = nullptr;
    BodyHeader header{};
    std::vector<double> xyz;
    std::vector<FacePart> faces;
    std::vector<std::unique_ptr<qmtklSectionFace>> sections;
};

bool ParseBodyPart(Reader& r, qmtklLibBody* body, int mode, int& sectionCounter, BodyPart& part)
{
    part.body = body;
    BodyHeader& h = part.header;
    if (!r.ReadValue(h) || h.faces < 0 || h.sectionFaces < 0 || h.vertices < 0)
        return false;
    if (!AllFinite(h.box, 6))
        return false;
    if (h.sectionFaces > 0 && (!AllFinite(h.sectionNormal, 3) || !std::isfinite(h.sectionSpacing)))
        return false;
    if (!r.ReadArray(3LL * h.vertices, part.xyz) || !AllFinite(part.xyz.data(), part.xyz.size()))
        return false;
    if (h.faces > r.Remaining() / kMinFaceRecord)
        return false;
    part.faces.resize(size_t(h.faces));
    for (FacePart& face : part.faces) {
        int32_t n = 0;
        if (!r.ReadValue(n) || n < 0 || n > (r.Remaining() - (long long)sizeof(SurfaceTail)) / 32)
            return false;
        if (!r.ReadArray(n, face.facets) || !r.ReadValue(face.tail))
            return false;
        for (const FacetElement& e : face.facets) {
            for (int32_t v : e.vertices)
                if (v < 0 || v >= h.vertices)
                    return false;
            if (e.vertices[0] == e.vertices[1] || e.vertices[1] == e.vertices[2] || e.vertices[2] == e.vertices[0])
                return false;
        }
    }
    if (h.sectionFaces > r.Remaining() / kMinSectionRecord)
        return false;
    for (int k = 0; k < h.sectionFaces; ++k) {
        // Read into a face of its own, put into the body only once the whole file is sound.
        auto face = std::make_unique<qmtklSectionFace>(k, body, h.sectionNormal, nullptr);
        if (!face->ReadBinary(r.File(), mode, h.sectionSpacing, sectionCounter) || !r.Resync())
            return false;
        part.sections.push_back(std::move(face));
    }
    return true;
}

long long FacetCount(const BodyPart& part)
{
    long long n = 0;
    for (const FacePart& face : part.faces)
        n += (long long)face.facets.size();
    return n;
}

// Puts a checked body part into its body. Cannot fail: every id was checked while parsing.
void ApplyBodyPart(BodyPart& part, int& facetCounter)
{
    qmtklLibBody& body = *part.body;
    const BodyHeader& h = part.header;
    body.SetCachedBox(h.box);
    std::vector<qmtklLibVertex*> vertices(size_t(h.vertices), nullptr);
    for (int32_t i = 0; i < h.vertices; ++i)
        vertices[size_t(i)] = body.AppendVertex(part.xyz[3 * size_t(i)], part.xyz[3 * size_t(i) + 1],
                                                part.xyz[3 * size_t(i) + 2], i);

    struct Pending {
        qmtklLibFacet* facet;
        int32_t face;
        int32_t opposite;
    };
    std::vector<Pending> pending;
    for (int32_t i = 0; i < int32_t(part.faces.size()); ++i) {
        const FacePart& record = part.faces[size_t(i)];
        qmtklLibFace* face = body.FindFace(i);
        // The ids the face held before this file: those facets are not read again.
        std::unordered_set<int> held;
        if (face) {
            for (int k = 0; k < face->GetFacetCount(); ++k)
                held.insert(face->GetFacet(k)->GetId());
        } else if ((face = body.AddFace(i, nullptr)) != nullptr) {
            face->SetSurface(InfoOf(record.tail));
        }
        for (const FacetElement& e : record.facets) {
            const int id = facetCounter++;
            if (!face || held.count(id))
                continue;
            qmtklLibFacet* f = face->AddFacet(vertices[size_t(e.vertices[0])], vertices[size_t(e.vertices[1])],
                                              vertices[size_t(e.vertices[2])], id, nullptr);
            if (!f)
                continue;
            f->SetValue(e.value);
            f->ComputeNormal();
            pending.push_back({f, e.oppositeFace, e.opposite});
        }
    }

    // The first face with an id, and in it the first facet with an id, as FindFace and
    // FindFacet answer, without a linear search per link.
    std::unordered_map<int, qmtklLibFace*> faceById;
    for (int i = 0; i < body.GetFaceCount(); ++i)
        faceById.emplace(body.GetFace(i)->GetId(), body.GetFace(i));
    std::unordered_map<const qmtklLibFace*, std::unordered_map<int, qmtklLibFacet*>> facetById;
    auto find = [&](int faceId, int facetId) -> qmtklLibFacet* {
        const auto face = faceById.find(faceId);
        if (face == faceById.end())
            return nullptr;
        auto [index, fresh] = facetById.try_emplace(face->second);
        if (fresh)
            for (int k = 0; k < face->second->GetFacetCount(); ++k)
                index->second.emplace(face->second->GetFacet(k)->GetId(), face->second->GetFacet(k));
        const auto facet = index->second.find(facetId);
        return facet == index->second.end() ? nullptr : facet->second;
    };
    for (const Pending& p : pending)
        p.facet->SetOppositeFacet(p.face == -1 ? nullptr : find(p.face, p.opposite));

    for (std::unique_ptr<qmtklSectionFace>& section : part.sections)
        body.AppendSectionFace(section.release());
    body.BuildTopology();
    // Structures built before hold none of the new facets.
    body.DropSearchStructures();
}

// The algorithm's code from its name: the text up to a line feed or zero byte, without regard
// to case.
int CodeOf(const char* name, size_t length)
{
    std::string text;
    for (size_t i = 0; i < length && name[i] && name[i] != '\n'; ++i)
        text.push_back(char(std::tolower(static_cast<unsigned char>(name[i]))));
    if (text == "section2d")
        return 1;
    if (text == "sectionthickness")
        return 2;
    return 0;
}

} // namespace qmtklsession_file

namespace qsf = qmtklsession_file;

// ---- the body part ---------------------------------------------------------------------------

void qmtklLibBody::SetCachedBox(const double box[6])
{
    if (!m_pBox)
        m_pBox = new double[6];
    std::copy(box, box + 6, m_pBox);
}

qmtklLibVertex* qmtklLibBody::AppendVertex(double x, double y, double z, int id)
{
    auto* vertex = new qmtklLibVertex(x, y, z, id, nullptr);
    if (m_vertices.Add(vertex) < 0) {
        delete vertex;
        return nullptr;
    }
    return vertex;
}

void qmtklLibBody::AppendSectionFace(qmtklSectionFace* face)
{
    if (face && m_sectionFaces.Add(face) < 0)
        delete face;
}

void qmtklLibBody::WriteBinary(std::FILE* file, const double* scale, int mode, int firstFacetNumber) const
{
    if (!file)
        return;
    const double s = scale && *scale != 0.0 && std::isfinite(*scale) ? *scale : 1.0;

    // Every vertex a facet uses gets a number: the body-level ones in list order, then those
    // that live only in the faces (a body built face by face has no others).
    std::unordered_map<const qmtklLibVertex*, int32_t> number;
    std::vector<const qmtklLibVertex*> order;
    auto add = [&](const qmtklLibVertex* v) {
        if (number.emplace(v, int32_t(order.size())).second)
            order.push_back(v);
    };
    for (const qmtklLibVertex* v : m_vertices)
        add(v);
    // An opposite facet is named as the reader will know it: the position of its face in the
    // body (the reader numbers faces so) and its number in the file.
    struct Place {
        int32_t face, number;
    };
    std::unordered_map<const qmtklLibFacet*, Place> place;
    int32_t next = firstFacetNumber;
    for (int32_t fi = 0; fi < m_faces.GetSize(); ++fi) {
        const qmtklLibFace* face = m_faces[fi];
        for (int i = 0; i < face->GetFacetCount(); ++i) {
            const qmtklLibFacet* f = face->GetFacet(i);
            for (int k = 0; k < 3; ++k)
                add(f->GetVertices()[k]);
            place.emplace(f, Place{fi, next});
            next = next < INT_MAX ? next + 1 : next;
        }
    }

    qsf::BodyHeader h{};
    h.faces = m_faces.GetSize();
    h.sectionFaces = m_sectionFaces.GetSize();
    h.vertices = int32_t(order.size());
    double box[6];
    GetBox(box);
    for (int i = 0; i < 6; ++i)
        h.box[i] = box[i] / s;
    if (h.sectionFaces > 0) {
        m_sectionFaces[0]->GetPlaneNormal(h.sectionNormal);
        h.sectionSpacing = m_sectionFaces[0]->GetSpacing();
    }
    std::fwrite(&h, sizeof h, 1, file);
    std::vector<double> xyz;
    xyz.reserve(3 * order.size());
    for (const qmtklLibVertex* v : order)
        for (int k = 0; k < 3; ++k)
            xyz.push_back(v->Position()[k] / s);
    if (!xyz.empty())
        std::fwrite(xyz.data(), sizeof(double), xyz.size(), file);

    std::vector<qsf::FacetElement> elements;
    for (const qmtklLibFace* face : m_faces) {
        const int32_t n = face->GetFacetCount();
        std::fwrite(&n, sizeof n, 1, file);
        elements.clear();
        for (int i = 0; i < n; ++i) {
            const qmtklLibFacet* f = face->GetFacet(i);
            qsf::FacetElement e{};
            for (int k = 0; k < 3; ++k)
                e.vertices[k] = number[f->GetVertices()[k]];
            e.value = f->GetValue();
            e.opposite = e.oppositeFace = -1;
            if (const qmtklLibFacet* o = f->GetOppositeFacet()) {
                const auto it = place.find(o);
                if (it != place.end()) {
                    e.opposite = it->second.number;
                    e.oppositeFace = it->second.face;
                }
            }
            elements.push_back(e);
        }
        if (!elements.empty())
            std::fwrite(elements.data(), sizeof(qsf::FacetElement), elements.size(), file);
        // A face without a surface record (read from a body file) writes the record's defaults.
        const qsf::SurfaceTail tail = qsf::TailOf(face->GetSurfaceRecord() ? *face->GetSurfaceRecord() : qmtklSurfaceInfo{});
        std::fwrite(&tail, sizeof tail, 1, file);
    }
    for (const qmtklSectionFace* section : m_sectionFaces)
        section->WriteBinary(file, mode, s);
}

int qmtklLibBody::ReadBinary(std::FILE* file, int mode, int* facetCounter, int* sectionCounter)
{
    qsf::Reader r(file);
    if (!r.Ok() || !facetCounter || !sectionCounter)
        return 0;
    qsf::BodyPart part;
    int sections = *sectionCounter;
    if (!qsf::ParseBodyPart(r, this, mode, sections, part) || qsf::FacetCount(part) > INT_MAX - (long long)*facetCounter)
        return 0;
    qsf::ApplyBodyPart(part, *facetCounter);
    *sectionCounter = sections;
    return 1;
}

// ---- the session -----------------------------------------------------------------------------

int qmtklAlgorithmCode(const char* name)
{
    return name ? qsf::CodeOf(name, std::strlen(name)) : 0;
}

int qmtklWriteSessionHeader(std::FILE* file, const char* algorithmName)
{
    if (!file)
        return 0;
    const off_t here = ftello(file);
    if (here < 0)
        return 0;
    unsigned char header[72] = {};
    const int64_t records = int64_t(here) + int64_t(sizeof header);
    std::memcpy(header, &records, sizeof records);
    if (algorithmName)
        std::strncpy(reinterpret_cast<char*>(header + 42), algorithmName, 29);
    return std::fwrite(header, sizeof header, 1, file) == 1 ? 1 : 0;
}

int qmtklSaveSession(qmtklSession** handle, std::FILE* file, const char* algorithmName)
{
    if (!handle || !*handle || !file)
        return 0;
    const qmtklSession& session = **handle;
    const int mode = qmtklAlgorithmCode(algorithmName);
    qsf::WriteSizeTable(file);
    const int32_t groups = 1, bodies = session.bodies.GetSize();
    std::fwrite(&groups, sizeof groups, 1, file);
    std::fwrite(&bodies, sizeof bodies, 1, file);
    const double scale = qmtklGetScaleFactor();
    long long first = 0;
    for (const qmtklLibBody* body : session.bodies) {
        body->WriteBinary(file, &scale, mode, int(std::min<long long>(first, INT_MAX)));
        first += body->GetFacetCount();
    }
    // A file that could not be written in full is no saved session.
    return std::fflush(file) == 0 && !std::ferror(file) ? 1 : 0;
}

int qmtklLoadSession(qmtklSession** handle, std::FILE* file)
{
    if (!handle || !*handle || !file)
        return 0;
    qsf::Reader r(file);
    if (!r.Ok())
        return 0;
    int64_t records = 0;
    char unused[15];
    int32_t unusedInt = 0;
    char name[30];
    if (!r.ReadValue(records) || !r.Read(unused, sizeof unused) || !r.Read(unused, sizeof unused) ||
        !r.ReadValue(unusedInt) || !r.Read(name, sizeof name))
        return 0;
    const int mode = qsf::CodeOf(name, sizeof name);
    // The records follow the header; an offset inside it or beyond the end is no session.
    if (records < 72 || records >= r.Size() || !r.Seek(records) || !qsf::ReadSizeTable(r))
        return 0;
    int32_t groups = 0;
    if (!r.ReadValue(groups) || groups < 0 || groups > r.Remaining() / 4)
        return 0;

    std::vector<std::unique_ptr<qmtklLibBody>> created;
    auto target = [&](int id) -> qmtklLibBody* {
        if (qmtklLibBody* body = qmtklFindBody(handle, id))
            return body;
        for (const std::unique_ptr<qmtklLibBody>& body : created)
            if (body->GetId() == id)
                return body.get();
        created.push_back(std::make_unique<qmtklLibBody>(id, nullptr));
        return created.back().get();
    };
    std::vector<qsf::BodyPart> parts;
    int sectionCounter = 0;
    long long facets = 0;
    for (int32_t g = 0; g < groups; ++g) {
        int32_t n = 0;
        if (!r.ReadValue(n) || n < 0 || n > r.Remaining() / (long long)sizeof(qsf::BodyHeader))
            return 0;
        for (int32_t j = 0; j < n; ++j) {
            parts.emplace_back();
            if (!qsf::ParseBodyPart(r, target(j), mode, sectionCounter, parts.back()))
                return 0;
            facets += qsf::FacetCount(parts.back());
            if (facets > INT_MAX)
                return 0; // the facets could not be numbered
        }
    }

    // The whole file is sound: now the session changes.
    qmtklSession& session = **handle;
    std::vector<const qmtklLibBody*> refused;
    for (std::unique_ptr<qmtklLibBody>& body : created)
        if (session.bodies.Add(body.get()) >= 0)
            body.release();
        else
            refused.push_back(body.get()); // the session cannot hold another body
    int facetCounter = 0;
    for (qsf::BodyPart& part : parts)
        if (std::find(refused.begin(), refused.end(), part.body) == refused.end())
            qsf::ApplyBodyPart(part, facetCounter);
    return 1;
}
