#pragma once

// A test base that keeps every failure message the layer reports, switches the request log on
// for the test and puts the layer's switches back afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MIL/MILError.h"
#include "MIL/tests/MilTestState.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {

class MilWrapperTest : public MilStateTest {
protected:
    void SetUp() override
    {
        s_messages = &messages;
        MILSetErrorCallback(&MilWrapperTest::Keep, nullptr);
    }
    void TearDown() override
    {
        MILSetErrorCallback(nullptr, nullptr);
        s_messages = nullptr;
        MilStateTest::TearDown();
    }
    // The descriptions reported since the last call, between "MIL : " and the line feed.
    std::vector<std::string> Reported()
    {
        std::vector<std::string> out;
        for (const std::string& m : messages) {
            const std::string head = "MIL : ";
            out.push_back(m.rfind(head, 0) == 0 ? m.substr(head.size(), m.find('\n') - head.size()) : "<bad head>");
        }
        messages.clear();
        return out;
    }
    static bool Logged(const char* request)
    {
        for (const std::string& n : platform::requestlog::Names())
            if (n == request) return true;
        return false;
    }

    std::vector<std::string> messages;
    platform::requestlog::Scope log;

private:
    static int Keep(int level, const void* data)
    {
        if (level == 0 && s_messages) s_messages->push_back(static_cast<const char*>(data));
        return 1;
    }
    static inline std::vector<std::string>* s_messages = nullptr;
};

using Texts = std::vector<std::string>;

}  // namespace halvory::test
