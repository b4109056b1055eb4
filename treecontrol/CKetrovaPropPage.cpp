#include "treecontrol/CKetrovaPropPage.h"

std::atomic<long> CKetrovaPropPage::s_live{0};
std::atomic<long> CKetrovaPropPage::CKetrovaPropPageFactory::s_locks{0};

HRESULT CKetrovaPropPage::CKetrovaPropPageFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* page = new CKetrovaPropPage;
  HRESULT hr = page->QueryInterface(riid, ppv);
  page->Release();
  return hr;
}

HRESULT CKetrovaPropPage::CKetrovaPropPageFactory::LockServer(BOOL lock) {
  if (lock)
    ++s_locks;
  else if (s_locks.load() > 0)
    --s_locks;
  return S_OK;
}
