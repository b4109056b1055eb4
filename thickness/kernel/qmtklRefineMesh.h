#pragma once
// Refinement of a triangle mesh given as plain arrays: the mesh is rebuilt as a connected
// surface mesh, refined towards a target edge length with its sharp and boundary edges kept,
// and handed back as plain arrays.

#include <iosfwd>

struct qmtklTriMesh {
    double* vertices = nullptr; // x, y, z of each vertex
    int n = 0;                  // vertices
    int* triangles = nullptr;   // three 0-based vertex indices per triangle
    int m = 0;                  // triangles
};

// A record with arrays for n vertices and m triangles; the caller frees it.
qmtklTriMesh* qmtklNewTriMesh(int n, int m);
void qmtklDeleteTriMesh(qmtklTriMesh* mesh);

// 1 with the refined mesh in *output (made when null, refilled otherwise), 0 when the input is
// refused (no vertices or triangles, an index out of range, target length below 1e-6, two
// corners of a triangle on one vertex, an edge with a third triangle, in mode 0 two
// neighbouring triangles facing opposite ways, any two facing along their edge the same way)
// or when the refined mesh would need more numbers than the refiner has (4,194,304 of each
// kind); *output is then left as it was. Progress lines go to progress when one is given.
int qmtklRefineMesh(const qmtklTriMesh* input, double length, qmtklTriMesh** output, int mode,
                    std::ostream* progress = nullptr);

// Mode 0, then mode 1 when that fails; 1 with *output set. The caller's protocol of the two
// readers that refine.
int qmtklRefineMeshEitherMode(const qmtklTriMesh* input, double length, qmtklTriMesh** output);
