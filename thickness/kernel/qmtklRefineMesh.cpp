/*
 * Rebuilds a plain vertex-and-index mesh inside a qmmshRemesher, refines it there and copies the
 * nodes and remaining faces back to plain arrays. The order is fixed: check the arrays, load nodes
 * and triangles, mark feature edges, refine up to three times, then write the output. Each refusal
 * returns before the output record is touched, so a caller may try again with another mode.
 */
#include "thickness/kernel/qmtklRefineMesh.h"

#include "thickness/kernel/qmmshRemesher.h"

#include <new>
#include <vector>

qmtklTriMesh* qmtklNewTriMesh(int n, int m)
{
    auto* mesh = new qmtklTriMesh;
    mesh->n = n;
    mesh->m = m;
    mesh->vertices = new double[3 * size_t(n > 0 ? n : 0)]();
    mesh->triangles = new int[3 * size_t(m > 0 ? m : 0)]();
    return mesh;
}

void qmtklDeleteTriMesh(qmtklTriMesh* mesh)
{
    if (!mesh)
        return;
    delete[] mesh->vertices;
    delete[] mesh->triangles;
    delete mesh;
}

int qmtklRefineMesh(const qmtklTriMesh* input, double length, qmtklTriMesh** output, int mode,
                    std::ostream* progress)
{
    // The negated comparison also refuses a NaN length, which a plain length < 1e-6 would let
    // through.
    if (!input || !output || input->n <= 0 || input->m <= 0 || !(length >= 1e-6) || !input->vertices ||
        !input->triangles)
        return 0;
    // These indices later subscript handles without a check, so one bad index has to end the call
    // here.
    for (int i = 0; i < 3 * input->m; ++i)
        if (input->triangles[i] < 0 || input->triangles[i] >= input->n)
            return 0;
    qmmshRemesher remesher;
    remesher.SetProgress(progress);
    qmmshMesh& mesh = remesher.Mesh();
    mesh.SetTolerance(1e-6);
    std::vector<qmmshNode*> handles(size_t(input->n));
    for (int i = 0; i < input->n; ++i) {
        const double* v = input->vertices + 3 * size_t(i);
        handles[size_t(i)] = mesh.FindOrAddNode(qmtklCoord3(v[0], v[1], v[2]));
    }
    for (int i = 0; i < input->m; ++i) {
        const int* t = input->triangles + 3 * size_t(i);
        if (remesher.AddTriangle(handles[size_t(t[0])], handles[size_t(t[1])], handles[size_t(t[2])]))
            return 0;
    }
    handles.clear();
    remesher.FreeNodeEdgeLists();
    remesher.SetTargetLength(length);
    remesher.SetFeatureAngle(2.0);
    if (remesher.MarkFeatureEdges(mode) < 0)
        return 0;
    double q = remesher.Refine(mode);
    // A result above 0.05 is answered by relaxing the feature edges, first with 5.0 and then with
    // 10.0, and refining again. The third result is not looked at.
    if (q > 0.05) {
        remesher.RelaxFeatureEdges(5.0);
        q = remesher.Refine(mode);
        if (q > 0.05) {
            remesher.RelaxFeatureEdges(10.0);
            remesher.Refine(mode);
        }
    }
    // Past 22 bits the numbers repeat and no longer index the nodes: no answer rather than a
    // wrong one.
    if (mesh.NumbersExhausted())
        return 0;
    qmmshBlockList<qmmshNode>& nodes = mesh.Nodes();
    qmmshBlockList<qmmshFace>& faces = mesh.Faces();
    int faceCount = 0;
    // The face list can hold empty slots, so only occupied ones are counted; k below numbers the
    // same ones.
    for (int i = 0; i < faces.Count(); ++i)
        faceCount += faces.At(i) ? 1 : 0;
    qmtklTriMesh* out = *output;
    if (out) {
        delete[] out->vertices;
        delete[] out->triangles;
        out->n = nodes.Count();
        out->m = faceCount;
        out->vertices = new double[3 * size_t(out->n)]();
        out->triangles = new int[3 * size_t(out->m)]();
    } else {
        out = qmtklNewTriMesh(nodes.Count(), faceCount);
    }
    for (int i = 0; i < nodes.Count(); ++i) {
        const qmmshNode* node = nodes.At(i);
        out->vertices[3 * size_t(i)] = node->position.x;
        out->vertices[3 * size_t(i) + 1] = node->position.y;
        out->vertices[3 * size_t(i) + 2] = node->position.z;
    }
    int k = 0;
    for (int i = 0; i < faces.Count(); ++i) {
        const qmmshFace* f = faces.At(i);
        if (!f)
            continue;
        // Bits 9 to 30 of the word hold the node's number: 5 is stored as 5 << 9 = 2560, and 2560
        // >> 9 gives 5 back. The numbers have to match positions in the node list, because the
        // vertices were written in that order.
        for (int c = 0; c < 3; ++c)
            out->triangles[3 * size_t(k) + size_t(c)] = int((f->nodes[c]->word.word >> 9) & 0x3FFFFFu);
        ++k;
    }
    *output = out;
    return 1;
}

int qmtklRefineMeshEitherMode(const qmtklTriMesh* input, double length, qmtklTriMesh** output)
{
    // A failed call leaves its record untouched, so the second mode starts from nothing too.
    qmtklTriMesh* result = nullptr;
    for (int mode : {0, 1}) {
        try {
            if (qmtklRefineMesh(input, length, &result, mode)) {
                *output = result;
                return 1;
            }
        } catch (const std::bad_alloc&) {
            qmtklDeleteTriMesh(result);
            result = nullptr;
        }
    }
    return 0;
}
