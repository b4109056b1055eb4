#include "MIL/Outcome.h"

Outcome::Outcome(const Outcome& other) : code(other.code), m_detail(other.m_detail ? other.m_detail->Clone() : nullptr) {}

Outcome& Outcome::operator=(const Outcome& other)
{
    if (this == &other) return *this;
    code = other.code;
    // The target becomes what the source is: a detail kept from an earlier outcome would
    // describe a code it no longer carries.
    OutcomeDetail* copy = other.m_detail ? other.m_detail->Clone() : nullptr;
    delete m_detail;
    m_detail = copy;
    return *this;
}

void Outcome::reset()
{
    delete m_detail;
    m_detail = nullptr;
}

void Outcome::SetDetail(OutcomeDetail* detail)
{
    if (!detail || detail == m_detail) return;
    delete m_detail;
    m_detail = detail;
}

const char* Outcome::ModuleName() const
{
    const MILErrorModule* module = MILErrorModuleOf(code);
    return module ? module->Name() : nullptr;
}

void Outcome::Print(FILE* stream) const
{
    if (!stream) return;
    if (code == 0)
        std::fputs("Outcome: ok\n", stream);
    else
        std::fprintf(stream, "Outcome: error number %d\n", code);
}
