// A library with an import nothing provides: loading it must fail, not crash later.
extern "C" int halvory_win_missing_import();

extern "C" __attribute__((visibility("default"))) int WinBrokenModuleCall() {
  return halvory_win_missing_import();
}
