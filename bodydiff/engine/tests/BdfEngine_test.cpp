#include "bodydiff/engine/BdfEngine.h"
#include "bodydiff/engine/BodyDiff.h"
#include "bodydiff/engine/tests/EngineBodies.h"
#include "bodydiff/BDiffSurfParams.h"
#include "bodydiff/facediff/FaceDiff.h"
#include <cstdio>
namespace {
using namespace halvory::test;
TEST_F(EngineTest, DebugCyl)
{
    const MILBody a = Make(Cylinder(false)), b = Make(Cylinder(true));
    BodyDiffBegin(a.GetFirstFace().Entity().GetHostPtr(), "BodyDiff");
    for (const MILFace& f : FacesOfBody(b)) {
        bool r = false;
        int k = BDiffFaceKind(f, r);
        BDiffSurfParams* p = nullptr;
        BDiffMakeSurfParams(f, k, p, r);
        printf("kind %d rec %d\n", k, r);
        if (auto* c = dynamic_cast<BDiffConeParams*>(p)) printf(" root %g %g %g axis %g %g %g r %g ha %g\n", c->root.x, c->root.y, c->root.z, c->axis.x, c->axis.y, c->axis.z, c->radius, c->halfAngle);
        delete p;
    }
    for (const MILFace& f : FacesOfBody(a)) {
        bool r = false;
        int k = BDiffFaceKind(f, r);
        BDiffSurfParams* p = nullptr;
        BDiffMakeSurfParams(f, k, p, r);
        printf("A kind %d rec %d\n", k, r);
        if (auto* c = dynamic_cast<BDiffConeParams*>(p)) printf(" root %g %g %g axis %g %g %g r %g ha %g\n", c->root.x, c->root.y, c->root.z, c->axis.x, c->axis.y, c->axis.z, c->radius, c->halfAngle);
        delete p;
    }
    auto fa = HostFaces(a), fb = HostFaces(b);
    BdfEngine e(fa.data(), (int)fa.size(), fb.data(), (int)fb.size());
    printf("cands %d\n", e.SelectCandidates());
    for (auto* c : e.candidates) printf("cand kind %d match %d\n", c->kind, c->SurfacesMatch(true));
    e.TestShapes();
    e.ClassifyTopology();
    e.ClassifyInteractions();
    for (auto* p : e.pairs) printf("pair kind %d rel %d result %d keep %d\n", p->kind, p->relation, p->result, p->keep);
    e.Cleanup();
}
}
