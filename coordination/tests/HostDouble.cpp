/*
 * Implements the requests the coordination object makes, on in-memory documents. AppDouble holds
 * one reference to each document it opens and adds another for each pointer it hands out, which
 * the caller must release. Documents write their blocking changes into the application's log, so
 * one list shows the order across all of them.
 */
#include "coordination/tests/HostDouble.h"

namespace halvory::test {

HRESULT DocDouble::GetType(long* type) {
  if (!type) return E_POINTER;
  *type = m_type;
  return S_OK;
}

HRESULT DocDouble::GetTitle(BSTR* title) {
  if (!title) return E_POINTER;
  *title = SysAllocStringFrom(m_title);
  return S_OK;
}

HRESULT DocDouble::GetBlockingState(long* state) {
  if (!state) return E_POINTER;
  *state = m_state;
  return S_OK;
}

HRESULT DocDouble::SetBlockingState(long state) {
  m_state = state;
  m_log->push_back(m_title + "=" + std::to_string(state));
  return S_OK;
}

HRESULT DocDouble::ResetBlockingState() {
  m_state = 0;
  m_log->push_back(m_title + "=reset");
  return S_OK;
}

namespace {

// Hands out the open documents one reference each, in the order they were opened.
class EnumDouble : public halvory::com::ComObject<IEnumDocuments2> {
 public:
  // Works on a copy of the list taken at creation and adds no references to it, so the documents
  // must outlive the enumerator.
  explicit EnumDouble(std::vector<DocDouble*> docs) : m_docs(std::move(docs)) {}

  HRESULT Next(ULONG count, IModelDoc** documents, ULONG* fetched) override {
    ULONG n = 0;
    while (n < count && m_next < m_docs.size()) {
      documents[n] = m_docs[m_next++];
      documents[n]->AddRef();
      ++n;
    }
    if (fetched) *fetched = n;
    // With three documents and count 1, three calls answer S_OK and the fourth S_FALSE with
    // fetched 0, which ends the caller's loop.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    m_next += count;
    return m_next <= m_docs.size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    m_next = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumDocuments2** copy) override { return E_NOTIMPL; }

 private:
  std::vector<DocDouble*> m_docs;
  size_t m_next = 0;
};

}  // namespace

AppDouble::AppDouble() = default;

AppDouble::~AppDouble() {
  for (DocDouble* doc : m_docs) doc->Release();
}

DocDouble* AppDouble::Open(const std::string& title, long type) {
  auto* doc = new DocDouble(title, type, &m_blockingLog);
  m_docs.push_back(doc);
  if (!m_active) m_active = doc;
  return doc;
}

HRESULT AppDouble::GetActiveDoc(IModelDoc** doc) {
  if (!doc) return E_POINTER;
  // The caller's pointer is left as it was, so callers that test it must start from null.
  if (!m_active) return S_FALSE;
  *doc = m_active;
  m_active->AddRef();
  return S_OK;
}

HRESULT AppDouble::EnumDocuments2(IEnumDocuments2** documents) {
  if (!documents) return E_POINTER;
  if (m_refuseEnumerator) return E_FAIL;
  *documents = new EnumDouble(m_docs);
  return S_OK;
}

HRESULT AppDouble::RecordLine(BSTR line, VARIANT_BOOL* ok) {
  // A refused line is not stored, and ok keeps the caller's value.
  if (m_refuseJournal) return E_FAIL;
  m_journal.push_back(halvory::com::ToString(line));
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

}  // namespace halvory::test
