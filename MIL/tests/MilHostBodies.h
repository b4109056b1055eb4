#pragma once

// Real bodies of the stand-in host for the layer's tests, and the small probes the tests use
// on them (reference counts, faces, edges, an owner with a chosen owner text).

#include <string>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/host/IBody2.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::test {

using com::ComPtr;

// A block made by the host's modeller.
ComPtr<IBody2> MakeBlock(double dx = 10, double dy = 20, double dz = 30);
// The body with most faces of OCCT's CrankArm sample, or null when it cannot be read.
ComPtr<IBody2> LoadCrankArm();

std::vector<ComPtr<IFace2>> FacesOf(IBody2* body);
std::vector<ComPtr<IEdge>> EdgesOf(IBody2* body);
ComPtr<IEntity> EntityOf(IUnknown* object);

// The object's reference count (topology objects answer their body's).
ULONG RefCount(IUnknown* object);

// A document side with a chosen owner text; detaches itself when destroyed.
class TestOwner : public platform::BodyOwner {
public:
    TestOwner(IBody2* body, std::string text);
    ~TestOwner() override;
    std::string OwnerText() const override { return m_text; }

private:
    ComPtr<IBody2> m_body;
    std::string m_text;
};

// A document side that hands out one object of its own as every entity's owner, as a document
// does (TestOwner's entities hand out a new object each time); detaches itself when destroyed.
class ObjectOwner : public platform::BodyOwner {
public:
    ObjectOwner(IBody2* body, std::string text);
    ~ObjectOwner() override;
    std::string OwnerText() const override { return m_object->text; }
    IEntityOwner* EntityOwnerObject() override { return m_object.Get(); }

private:
    struct Object : com::ComObject<IEntityOwner> {
        explicit Object(std::string t) : text(std::move(t)) {}
        HRESULT GetOwnerText(BSTR* out) override;
        std::string text;
    };
    ComPtr<IBody2> m_body;
    ComPtr<Object> m_object;
};

}  // namespace halvory::test
