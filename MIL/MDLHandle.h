#pragma once

// The counted handle every host wrapper is built on: one host interface pointer, one reference
// held while it is not null, no virtual functions. A wrapper derives from MDLHandle<I> and
// brings in its constructors and assignments with `using`.

template <class I>
class MDLHandle {
public:
    MDLHandle() = default;
    MDLHandle(I* host) : m_host(host)
    {
        if (m_host) m_host->AddRef();
    }
    MDLHandle(const MDLHandle& other) : MDLHandle(other.m_host) {}
    ~MDLHandle()
    {
        if (m_host) m_host->Release();
    }

    MDLHandle& operator=(const MDLHandle& other)
    {
        if (this != &other) Assign(other.m_host);
        return *this;
    }
    MDLHandle& operator=(I* host)
    {
        if (host != m_host) Assign(host);
        return *this;
    }

    bool operator==(const I* host) const { return m_host == host; }
    bool operator==(const MDLHandle& other) const { return m_host == other.m_host; }
    bool operator!=(const I* host) const { return m_host != host; }
    bool operator!=(const MDLHandle& other) const { return m_host != other.m_host; }

    // The host pointer without a reference: valid while this handle lives.
    I* GetHostPtr() const { return m_host; }
    bool IsNull() const { return m_host == nullptr; }

private:
    void Assign(I* host)
    {
        // Take the new reference first so that assigning a pointer this handle keeps alive
        // (one of its own sub-objects) never sees it destroyed in between.
        if (host) host->AddRef();
        if (m_host) m_host->Release();
        m_host = host;
    }

    I* m_host = nullptr;
};
