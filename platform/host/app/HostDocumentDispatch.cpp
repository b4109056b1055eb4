/*
 * Wraps a document in a small object that answers IDispatch itself and sends queries for other ids
 * back to the document, which it keeps alive through its own reference.
 */
#include "platform/host/app/HostDocumentDispatch.h"

#include "platform/com/Dispatch.h"
#include "platform/host/app/HostObjects.h"

namespace halvory::host {

namespace {

class HostDocumentDispatch final : public com::DispatchObject<HostDocumentDispatch, IDispatch> {
 public:
  explicit HostDocumentDispatch(HostDocument* doc) : m_doc(doc) {}

  static const com::DispatchTable<HostDocumentDispatch>& GetDispatchTable() {
    static const com::DispatchTable<HostDocumentDispatch> table;
    return table;
  }

  // The document's identity stays the document's.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_OF(IDispatch)) {
      *ppv = GetIDispatch();
      AddRef();
      return S_OK;
    }
    // IUnknown goes this way too, so a caller comparing object identities gets the document's
    // answer and not the wrapper's pointer.
    return m_doc->QueryInterface(riid, ppv);
  }

 private:
  ComPtr<HostDocument> m_doc;
};

}  // namespace

bool QueryDocumentDispatch(HostDocument* doc, REFIID riid, void** ppv) {
  if (riid != IID_OF(IDispatch)) return false;
  *ppv = static_cast<IDispatch*>(new HostDocumentDispatch(doc));
  return true;
}

}  // namespace halvory::host
