// Body files of the faceted model: STL (ASCII and binary) and the kernel's small XML form, read
// into a body and written from it, and plain text dumps for inspection.
#include "thickness/kernel/qmtklLibBody.h"

#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/kernel/qmtklRefineMesh.h"
#include "thickness/kernel/qmtklSectionFace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <cstring>
#include <vector>

namespace {

// Lines of the text forms are short; a longer one is read in pieces rather than overrunning.
constexpr int kLine = 1024;

// Owns an open file and closes it on each way out of a reader or writer. A null path or a failed
// open leaves f null, so users test f before the first access.
struct File {
    explicit File(const char* path, const char* mode) : f(path ? std::fopen(path, mode) : nullptr) {}
    ~File()
    {
        if (f)
            std::fclose(f);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    std::FILE* f;
};

// Compares with regard to case. The length test comes first, since s + n - m would point before
// the string when the ending is longer.
int EndsWith(const char* s, const char* ending)
{
    const size_t n = std::strlen(s), m = std::strlen(ending);
    return n >= m && std::strcmp(s + n - m, ending) == 0;
}

// Only the line is lowered, so word must be given in lower case. A line shorter than word fails at
// its terminating zero, and leading blanks count as a mismatch.
bool BeginsWithNoCase(const char* line, const char* word)
{
    for (; *word; ++line, ++word)
        if (std::tolower(static_cast<unsigned char>(*line)) != *word)
            return false;
    return true;
}

// Binary STL is told from ASCII by the size its triangle count gives, then by the bytes after
// the header: text has no byte with the high bit set. A binary file whose first triangles
// happen to hold only small bytes would pass the byte test, hence the size test first.
int IsAsciiFile(const char* path)
{
    File file(path, "rb");
    if (!file.f)
        return 0;
    // A binary header is 80 free bytes and a 4-byte triangle count, 84 in all.
    unsigned char header[84];
    const size_t got = std::fread(header, 1, sizeof header, file.f);
    if (got == sizeof header && std::fseek(file.f, 0, SEEK_END) == 0) {
        const long size = std::ftell(file.f);
        std::uint32_t count;
        std::memcpy(&count, header + 80, 4);
        // Each binary triangle takes 50 bytes: a count of 2 asks for exactly 84 + 100 = 184 bytes.
        // The 64-bit product keeps a large count from overflowing.
        if (size >= 84 && std::uint64_t(size) == 84 + 50ull * count)
            return 0;
    }
    if (got < sizeof header) {
        // Shorter than a binary header: only the bytes present can be judged.
        for (size_t i = 0; i < got; ++i)
            if (header[i] & 0x80)
                return 0;
        return got > 0;
    }
    // The size test moved the position to the end of the file, so the sample of up to 128 bytes
    // needs its own seek.
    std::fseek(file.f, 84, SEEK_SET);
    unsigned char bytes[128];
    const size_t n = std::fread(bytes, 1, sizeof bytes, file.f);
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] & 0x80)
            return 0;
    return 1;
}

void TruncateAtNewline(char* line)
{
    // Cuts at the first of either character, so lines ending in CR LF lose both.
    if (char* nl = std::strpbrk(line, "\r\n"))
        *nl = '\0';
}

// At the end of the file the buffer keeps its former text, so callers must go by the return value.
bool ReadLine(std::FILE* f, char* line)
{
    if (!std::fgets(line, kLine, f))
        return false;
    TruncateAtNewline(line);
    return true;
}

// Compares the letters of one line with tag, without regard to case, as far as both go.
int MatchTag(std::FILE* f, const char* tag)
{
    char line[kLine];
    // At the end of the file the line counts as empty, and an empty line matches any tag;
    // ReadXmlSession therefore tests feof as well after the opening tag.
    if (!std::fgets(line, kLine, f))
        line[0] = '\0';
    const size_t n = std::strlen(tag);
    size_t k = 0;
    for (const char* c = line; *c && k < n; ++c) {
        // Characters that are not letters are passed over, so "</SESSION>" and "<SESSION> " both
        // match SESSION.
        if (!std::isalpha(static_cast<unsigned char>(*c)) || static_cast<unsigned char>(*c) > 'z')
            continue;
        if (std::tolower(static_cast<unsigned char>(*c)) != std::tolower(static_cast<unsigned char>(tag[k])))
            return 0;
        ++k;
    }
    return 1;
}

// points may hold the three corners of a last triangle whose closing lines are missing; triangles
// does not count it, so loops over triangles must be bounded by that count.
struct Soup {
    std::vector<double> points; // three per point, three points per triangle
    size_t triangles = 0;
};

// Body-level vertices (merged within 1e-5 across the whole body), edges registered once, each
// triangle turned round as the files list them outward.
class SoupBuilder {
public:
    SoupBuilder(qmtklLibBody& body, double scale)
        : m_body(body), m_scale(scale), m_face(body.AddFace(body.GetFaceCount(), body.GetUserData()))
    {
    }

    // Turns corners a, b, c into a facet (c, b, a) and registers its edges. A false answer skips
    // the triangle, but vertices already added for it stay in the body.
    bool Add(const double a[3], const double b[3], const double c[3])
    {
        if (!m_face)
            return false;
        qmtklLibVertex* v[3];
        const double* p[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            // Scaling comes before merging, so the 1e-5 applies to scaled lengths: with a scale of
            // 0.001, corners 0.005 apart in the file end up 5e-6 apart and merge.
            v[k] = m_body.AddVertex(p[k][0] * m_scale, p[k][1] * m_scale, p[k][2] * m_scale, m_body.GetUserData());
            if (!v[k])
                return false;
        }
        // The facet's number is the count accepted so far, so rejected triangles leave no gap in
        // the numbering.
        qmtklLibFacet* facet = m_face->AddFacet(v[2], v[1], v[0], m_accepted, m_body.GetUserData());
        if (!facet)
            return false; // two corners merged into one vertex
        qmtkl3DEdge* e[3];
        for (int k = 0; k < 3; ++k) {
            int found = 0;
            // An edge shared with an earlier triangle comes back as found; registering it again
            // would list it twice in the body.
            e[k] = v[k]->FindOrCreateEdge(v[(k + 1) % 3], &found);
            if (!found)
                m_body.AddEdge(e[k]);
        }
        // Facet (C, B, A): edge 0 joins C-B, edge 1 B-A, edge 2 A-C.
        facet->SetEdges(e[1], e[0], e[2]);
        facet->ComputeNormal();
        ++m_accepted;
        return true;
    }

    int Accepted() const { return m_accepted; }

private:
    qmtklLibBody& m_body;
    double m_scale;
    qmtklLibFace* m_face;
    int m_accepted = 0;
};

// Goes by line positions, not keywords: after the solid line each triangle is seven lines, namely
// facet, outer loop, three vertices, endloop and endfacet. Blank or extra lines would shift the
// pattern.
void ReadAsciiSoup(std::FILE* f, Soup& soup)
{
    char line[kLine];
    if (!ReadLine(f, line) || BeginsWithNoCase(line, "endsolid"))
        return;
    double p[3] = {0, 0, 0};
    for (;;) {
        // A regular file ends here: endsolid is read as the first line of a pair and the second
        // read fails.
        if (!ReadLine(f, line) || !ReadLine(f, line))
            return;
        for (int k = 0; k < 3; ++k) {
            // The keyword is skipped and three numbers are read. p lives outside the loop, so a
            // line without numbers repeats the previous corner.
            if (ReadLine(f, line))
                std::sscanf(line, "%*s %le %le %le", &p[0], &p[1], &p[2]);
            soup.points.insert(soup.points.end(), p, p + 3);
        }
        if (!ReadLine(f, line) || !ReadLine(f, line))
            return;
        ++soup.triangles;
        if (BeginsWithNoCase(line, "endsolid"))
            return;
    }
}

// Reads records until the data runs out rather than trusting the count in the header; a last
// record cut short is dropped.
void ReadBinaryStl(std::FILE* f, SoupBuilder& builder)
{
    unsigned char header[84];
    if (std::fread(header, 1, sizeof header, f) != sizeof header)
        return;
    for (;;) {
        // Three floats of normal and nine of corners. The normal is not used, since the builder
        // computes its own. The 2-byte attribute is read separately because a struct of all the
        // fields would be padded from 50 to 52 bytes.
        float values[12];
        if (std::fread(values, sizeof(float), 3, f) != 3)
            return;
        std::uint16_t attribute;
        if (std::fread(values + 3, sizeof(float), 9, f) != 9 || std::fread(&attribute, 2, 1, f) != 1)
            return;
        double p[9];
        for (int k = 0; k < 9; ++k)
            p[k] = values[3 + k];
        // A rejected triangle, such as one with merged corners, is passed over and reading goes
        // on.
        builder.Add(p, p + 3, p + 6);
    }
}

// Calls fn for each facet in face order. fn is a plain function pointer, so the lambdas passed in
// cannot capture and get the file as an argument.
void ForEachFacet(const qmtklLibBody& body, bool sections, void (*fn)(std::FILE*, const qmtklLibFacet*), std::FILE* f)
{
    if (sections) {
        for (int s = 0; s < body.GetSectionFaceCount(); ++s)
            for (int i = 0; i < body.GetSectionFace(s)->GetFacetCount(); ++i)
                fn(f, body.GetSectionFace(s)->GetFacet(i));
        return;
    }
    for (int s = 0; s < body.GetFaceCount(); ++s)
        for (int i = 0; i < body.GetFace(s)->GetFacetCount(); ++i)
            fn(f, body.GetFace(s)->GetFacet(i));
}

const double* Corner(const qmtklLibFacet* facet, int k)
{
    return facet->GetVertices()[k]->Position();
}

} // namespace

// The ending alone picks the reader. The scale reaches only STL files; the XML form is read in its
// own units.
int qmtklLibBody::LoadFile(const char* path, double scale)
{
    if (!path)
        return 0;
    if (EndsWith(path, ".stl") || EndsWith(path, ".STL"))
        return ReadStl(path, scale);
    if (EndsWith(path, ".xml"))
        return ReadXmlSession(path);
    return 0;
}

int qmtklLibBody::ReadStl(const char* path, double scale)
{
    if (!path)
        return 0;
    // 1 only for an ASCII file whose triangles the refinement took: a binary file, and an
    // ASCII one taken as read, answer 0 with their triangles in the body.
    int refinedCode = 0;
    if (IsAsciiFile(path)) {
        File file(path, "rt");
        if (!file.f)
            return 0;
        Soup soup;
        ReadAsciiSoup(file.f, soup);
        // The soup is refined towards the weld tolerance of its box (which always holds the
        // origin); when neither mode of the refinement takes it, the soup is used as read.
        double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        for (size_t i = 0; i < soup.points.size(); ++i) {
            lo[i % 3] = std::min(lo[i % 3], soup.points[i]);
            hi[i % 3] = std::max(hi[i % 3], soup.points[i]);
        }
        // The factor is 4 * 10^-2.5, about 0.01265, so a box diagonal of 100 gives a weld of about
        // 1.265. It is in file units, as the builder scales only afterwards.
        const double weld = std::sqrt(qmtklDistanceSquared(lo, hi)) * 4.0 * std::pow(10.0, -(50.0 / 100.0 + 2.0));
        // Each corner is its own vertex here, so the index list simply runs 0, 1, 2 and so on.
        std::vector<int> indices(soup.points.size() / 3);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = int(i);
        // The mesh borrows the arrays of soup and indices, which must stay alive and unchanged
        // until the refinement returns.
        qmtklTriMesh input;
        input.vertices = soup.points.data();
        input.n = int(indices.size());
        input.triangles = indices.data();
        input.m = int(soup.triangles);
        qmtklTriMesh* refined = nullptr;
        SoupBuilder builder(*this, scale);
        refinedCode = soup.triangles > 0 && qmtklRefineMeshEitherMode(&input, weld, &refined) ? 1 : 0;
        if (refinedCode) {
            for (int t = 0; t < refined->m; ++t) {
                const int* k = refined->triangles + 3 * size_t(t);
                builder.Add(refined->vertices + 3 * size_t(k[0]), refined->vertices + 3 * size_t(k[1]),
                            refined->vertices + 3 * size_t(k[2]));
            }
            qmtklDeleteTriMesh(refined);
        } else {
            for (size_t t = 0; t < soup.triangles; ++t) {
                const double* p = soup.points.data() + 9 * t;
                builder.Add(p, p + 3, p + 6);
            }
        }
    } else {
        File file(path, "rb");
        if (!file.f)
            return 0;
        SoupBuilder builder(*this, scale);
        ReadBinaryStl(file.f, builder);
    }
    // Comes last, when all the facets and edges of this file are in the body.
    BuildTopology();
    return refinedCode;
}

int qmtklLibBody::ReadXmlSession(const char* path)
{
    File file(path, "rt");
    if (!file.f)
        return 0;
    std::FILE* f = file.f;
    // The face is made before the content is checked, so a file that turns out to be unreadable
    // still leaves it in the body.
    qmtklLibFace* face = AddFace(GetFaceCount(), GetUserData());
    if (!face)
        return 0;
    char line[kLine];
    ReadLine(f, line); // the XML declaration
    if (!MatchTag(f, "SESSION") || std::feof(f))
        return 0;
    for (;;) {
        // Remembers where the triangle starts. The end of the list is found by failing to read one
        // more triangle; going back lets the final MatchTag see the closing SESSION line.
        const long position = std::ftell(f);
        bool ok = !std::feof(f) && ReadLine(f, line);
        qmtklLibVertex* v[3] = {nullptr, nullptr, nullptr};
        for (int k = 0; ok && k < 3; ++k) {
            double p[3];
            // The two skipped words are the opening and closing POINT tags, which must stand apart
            // from the numbers. Only the three numbers count towards the result.
            ok = !std::feof(f) && std::fscanf(f, "%*s %lf %lf %lf %*s", &p[0], &p[1], &p[2]) == 3;
            if (ok)
                v[k] = face->AddVertex(p[0], p[1], p[2], nullptr);
        }
        double value = 0;
        ok = ok && !std::feof(f) && std::fscanf(f, "%*s %lf %*s", &value) == 1;
        // The rest of the value line, then the closing triangle line.
        ok = ok && ReadLine(f, line) && ReadLine(f, line);
        if (!ok) {
            std::fseek(f, position, SEEK_SET);
            break;
        }
        // The corners are turned round, the reverse of the order in which WriteXmlSession lists
        // them, so writing and reading back keeps a facet's orientation.
        if (v[0] && v[1] && v[2])
            if (qmtklLibFacet* facet = face->AddFacet(v[2], v[1], v[0], face->GetFacetCount(), nullptr)) {
                facet->ComputeNormal();
                facet->SetValue(value);
            }
    }
    // Succeeds only with at least one facet and a matching closing line; facets already read stay
    // in the body either way.
    return face->GetFacetCount() > 0 && MatchTag(f, "SESSION");
}

// Undoes the turn made on reading: the corners go out from last to first and the normal is negated
// to agree with them. Coordinates are written as stored, with six decimals and without undoing a
// scale.
void qmtklLibBody::WriteStl(const char* path) const
{
    File file(path, "w");
    if (!file.f)
        return;
    std::fprintf(file.f, "solid \n");
    ForEachFacet(*this, false, [](std::FILE* f, const qmtklLibFacet* facet) {
        const double* n = facet->Normal();
        std::fprintf(f, "\tfacet normal %f %f %f\n", -n[0], -n[1], -n[2]);
        std::fprintf(f, "\t\touter loop\n");
        for (int k = 2; k >= 0; --k)
            std::fprintf(f, "\t\t\tvertex %f %f %f\n", Corner(facet, k)[0], Corner(facet, k)[1], Corner(facet, k)[2]);
        std::fprintf(f, "\t\tendloop\n");
        std::fprintf(f, "\tendfacet\n");
    }, file.f);
    std::fprintf(file.f, "endsolid \n");
}

// The line layout and the blank after each opening tag must stay as ReadXmlSession expects them,
// since it counts lines and skips tags as whole words.
void qmtklLibBody::WriteXmlSession(const char* path) const
{
    File file(path, "w");
    if (!file.f)
        return;
    std::fprintf(file.f, "<?xml version=\"1.0\" ?>\n");
    std::fprintf(file.f, "<SESSION> \n");
    ForEachFacet(*this, false, [](std::FILE* f, const qmtklLibFacet* facet) {
        std::fprintf(f, "<TRIANGLE> \n");
        for (int k = 2; k >= 0; --k)
            std::fprintf(f, "\t<POINT> %f\t %f\t %f </POINT>\n", Corner(facet, k)[0], Corner(facet, k)[1],
                         Corner(facet, k)[2]);
        std::fprintf(f, "\t<VALUE> %f </VALUE>\n", facet->GetValue());
        std::fprintf(f, "</TRIANGLE> \n");
    }, file.f);
    std::fprintf(file.f, "</SESSION>\n");
}

// One line per corner in stored order, so a vertex shared by several facets appears once for each.
void qmtklLibBody::WritePoints(const char* path) const
{
    File file(path, "w");
    if (!file.f)
        return;
    ForEachFacet(*this, false, [](std::FILE* f, const qmtklLibFacet* facet) {
        for (int k = 0; k < 3; ++k)
            std::fprintf(f, "%10.5f\t%10.5f\t%10.5f\n", Corner(facet, k)[0], Corner(facet, k)[1], Corner(facet, k)[2]);
    }, file.f);
}

// Takes the section faces when the body has some, otherwise its ordinary faces. Each line holds 13
// numbers: nine coordinates, the normal as stored, not negated as in WriteStl, and the value.
void qmtklLibBody::WriteValues(const char* path) const
{
    File file(path, "w");
    if (!file.f)
        return;
    ForEachFacet(*this, GetSectionFaceCount() > 0, [](std::FILE* f, const qmtklLibFacet* facet) {
        for (int k = 0; k < 3; ++k)
            std::fprintf(f, "%10.8f\t%10.8f\t%10.8f\t", Corner(facet, k)[0], Corner(facet, k)[1], Corner(facet, k)[2]);
        const double* n = facet->Normal();
        std::fprintf(f, "%10.8f\t%10.8f\t%10.8f\t%10.8f\n", n[0], n[1], n[2], facet->GetValue());
    }, file.f);
}

// The ending, in lower case only, picks the form; another ending writes nothing. The answer is 0
// in each case and tells nothing about success.
int qmtklLibBody::Export(const char* path)
{
    if (!path)
        return 0;
    const std::string p(path);
    auto endsWith = [&p](const char* ending) {
        const std::string e(ending);
        return p.size() >= e.size() && p.compare(p.size() - e.size(), e.size(), e) == 0;
    };
    if (endsWith(".stl"))
        WriteStl(path);
    else if (endsWith(".xml"))
        WriteXmlSession(path);
    else if (endsWith(".pt"))
        WritePoints(path);
    else if (endsWith(".val"))
        WriteValues(path);
    return 0;
}

// Each facet is a closed line of 4 points, the first corner repeated at the end.
void qmtklLibFace::WritePolygons(std::FILE* file) const
{
    if (!file)
        return;
    for (int i = 0; i < GetFacetCount(); ++i) {
        const qmtklLibFacet* facet = GetFacet(i);
        std::fprintf(file, "4\n");
        for (int k : {0, 1, 2, 0})
            std::fprintf(file, "%lf %lf %lf\n", Corner(facet, k)[0], Corner(facet, k)[1], Corner(facet, k)[2]);
    }
}

// The line break comes before each line, not after it, so the polygon can follow text that does
// not end in one.
void qmtklLibFacet::AppendPolygon(std::FILE* file) const
{
    if (!file)
        return;
    std::fprintf(file, "\n4");
    for (int k : {0, 1, 2, 0})
        std::fprintf(file, "\n%f %f %f", Corner(this, k)[0], Corner(this, k)[1], Corner(this, k)[2]);
}
