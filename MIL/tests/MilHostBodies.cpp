/*
 * Makes and loads bodies through the platform's modeller and importer, and turns their faces and
 * edges into lists of owning pointers. Failures come back as a null pointer or an empty list and
 * not as a test failure, so callers must check. The two owner classes register themselves with a
 * body when constructed, hold that body, and clear the registration when destroyed.
 */
#include "MIL/tests/MilHostBodies.h"

#include "platform/host/IModeler.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {

ComPtr<IBody2> MakeBlock(double dx, double dy, double dz)
{
    ComPtr<IModeler> modeler;
    if (FAILED(platform::CreateModeler(modeler.Put()))) return {};
    const double values[9] = {0, 0, 0, 0, 0, 1, dx, dy, dz};
    ComPtr<IBody2> body;
    if (FAILED(modeler->ICreateBodyFromBox(values, body.Put()))) return {};
    return body;
}

ComPtr<IBody2> LoadCrankArm()
{
    std::vector<ComPtr<IBody2>> bodies;
    if (FAILED(platform::ImportBodies("/usr/share/opencascade/data/occ/CrankArm.brep", &bodies))) return {};
    ComPtr<IBody2> largest;
    long most = 0;
    for (auto& b : bodies) {
        long n = 0;
        // A body whose count fails or is zero is passed over, and on a tie the earlier body stays.
        if (SUCCEEDED(b->GetFaceCount(&n)) && n > most) {
            most = n;
            largest = b;
        }
    }
    return largest;
}

std::vector<ComPtr<IFace2>> FacesOf(IBody2* body)
{
    std::vector<ComPtr<IFace2>> faces;
    long n = 0;
    if (!body || FAILED(body->GetFaceCount(&n)) || n <= 0) return faces;
    ComPtr<IEnumFaces2> e;
    if (FAILED(body->EnumFaces(e.Put())) || !e) return faces;
    std::vector<IFace2*> raw(static_cast<size_t>(n), nullptr);
    long got = 0;
    e->Next(n, raw.data(), &got);
    // Bounded by got, as the enumerator may deliver fewer than n. Attach takes over the reference
    // each pointer already carries; adding another would leak the face.
    for (long i = 0; i < got; ++i) faces.push_back(ComPtr<IFace2>::Attach(raw[static_cast<size_t>(i)]));
    return faces;
}

std::vector<ComPtr<IEdge>> EdgesOf(IBody2* body)
{
    std::vector<ComPtr<IEdge>> edges;
    ComPtr<IBody2Ex> ex = ComPtr<IBody2>(body).As<IBody2Ex>();
    long n = 0;
    if (!ex || FAILED(ex->GetEdgeCount(&n)) || n <= 0) return edges;
    std::vector<IEdge*> raw(static_cast<size_t>(n), nullptr);
    if (FAILED(ex->IGetEdges(n, raw.data()))) return edges;
    for (IEdge* e : raw)
        if (e) edges.push_back(ComPtr<IEdge>::Attach(e));
    return edges;
}

ComPtr<IEntity> EntityOf(IUnknown* object)
{
    ComPtr<IEntity> entity;
    if (object) object->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(entity.Put()));
    return entity;
}

ULONG RefCount(IUnknown* object)
{
    // Release returns the count after its own decrement, so the pair yields the count on entry and
    // leaves it unchanged. The object must not be null.
    object->AddRef();
    return object->Release();
}

TestOwner::TestOwner(IBody2* body, std::string text) : m_body(body), m_text(std::move(text))
{
    platform::SetBodyOwner(body, this);
}

// Runs before the members are destroyed, so m_body still keeps the body alive here.
TestOwner::~TestOwner() { platform::SetBodyOwner(m_body.Get(), nullptr); }

ObjectOwner::ObjectOwner(IBody2* body, std::string text)
    : m_body(body), m_object(ComPtr<Object>::Attach(new Object(std::move(text))))
{
    platform::SetBodyOwner(body, this);
}

ObjectOwner::~ObjectOwner() { platform::SetBodyOwner(m_body.Get(), nullptr); }

HRESULT ObjectOwner::Object::GetOwnerText(BSTR* out)
{
    // Named like the host's own request, so that a test can count or fail it.
    const auto decision = platform::requestlog::Enter("IEntityOwner::GetOwnerText");
    // An injected failure returns before anything is allocated and leaves *out unwritten.
    if (FAILED(decision.hr)) return decision.hr;
    *out = SysAllocStringFrom(text);
    return S_OK;
}

}  // namespace halvory::test
