#pragma once

// Base of the modeller-independent classes (MILBody, MILFace, MILEdge, MILCoEdge, MILLoop,
// MILVertex, MILSurface, MILCurve). Each holds exactly its host wrapper, one counted host
// pointer and nothing else, so an object passes to any method of that wrapper as it is (the
// conversions below hand out the wrapper itself, no copy and no host call). Copies, assignments
// and comparisons are those of the wrapper's counted handle; a default-constructed object is
// null.

#include <type_traits>
#include <utility>

#include "MIL/MILResult.h"

template <class W>
class MILHandle {
public:
    using Wrapper = W;
    using Host = std::remove_pointer_t<decltype(std::declval<const W&>().GetHostPtr())>;

    MILHandle() = default;
    MILHandle(Host* host) : m_mdl(host) {}
    explicit MILHandle(const W& mdl) : m_mdl(mdl) {}

    // Keeps the object as it is when it already holds the pointer.
    MILHandle& operator=(Host* host)
    {
        m_mdl = host;
        return *this;
    }

    bool operator==(const MILHandle& other) const { return m_mdl == other.m_mdl; }
    bool operator!=(const MILHandle& other) const { return m_mdl != other.m_mdl; }
    bool operator==(const Host* host) const { return m_mdl == host; }
    bool operator!=(const Host* host) const { return m_mdl != host; }
    explicit operator bool() const { return !m_mdl.IsNull(); }

    // The host pointer without a reference: valid while this object lives.
    Host* GetHostPtr() const { return m_mdl.GetHostPtr(); }
    bool IsNull() const { return m_mdl.IsNull(); }

    operator const W&() const { return m_mdl; }
    operator W&() { return m_mdl; }

protected:
    const W& Mdl() const { return m_mdl; }

private:
    W m_mdl;
};

// A wrapper's record as the modeller-independent class M: the status kept, the handle converted.
template <class M, class W>
MILResult<M> MILAsRecord(const MILResult<W>& record)
{
    MILResult<M> result;
    result.status = record.status;
    result.value = M(record.value);
    return result;
}
