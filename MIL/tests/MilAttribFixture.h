#pragma once

// Attribute tests share the host's process-wide definitions: each test takes a prefix of its
// own, and puts the layer's prefix and cached definitions back afterwards.

#include <gtest/gtest.h>

#include <string>

#include "MIL/MDLAttribDef.h"
#include "MIL/tests/MilHostBodies.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {

inline std::string FreshPrefix()
{
    static int n = 0;
    return "MilTest" + std::to_string(++n) + "_";
}

class MilAttribTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A test elsewhere may leave the cache definitions made: start without them.
        MILFreeCacheAttribs();
        prefix = FreshPrefix();
        MILSetAttribPrefix(prefix.c_str());
        body = MakeBlock();
        ASSERT_TRUE(body);
        faces = FacesOf(body.Get());
        ASSERT_EQ(faces.size(), 6u);
        face = MDLEntity(EntityOf(faces[0].Get()).Get());
        ASSERT_FALSE(face.IsNull());
    }
    void TearDown() override
    {
        MILFreeCacheAttribs();
        MILFreeAttribPrefix();
        platform::requestlog::ClearInjections();
    }
    // The raw text the host holds for a definition.
    static std::string Raw(const MDLEntity& entity, const MDLAttribDef* def)
    {
        BSTR text = nullptr;
        if (entity.GetHostPtr()->IGetStringAttribute(def->GetId(), &text) != S_OK) return "<none>";
        std::string s = com::ToString(text);
        SysFreeString(text);
        return s;
    }
    // Whether the host still accepts a name (which defines it).
    static bool HostAccepts(const MDLEntity& entity, const std::string& name)
    {
        BSTR text = SysAllocStringFrom(name);
        long id = 0;
        entity.GetHostPtr()->IDefineStringAttribute(text, &id);
        SysFreeString(text);
        return id != 0;
    }

    std::string prefix;
    ComPtr<IBody2> body;
    std::vector<ComPtr<IFace2>> faces;
    MDLEntity face;
};

}  // namespace halvory::test
