// The deliverable: its file name, its exported application pointer and its language file.
#include <dlfcn.h>

#include <filesystem>

#include "compare/features/tests/SorvikFixture.h"

namespace halvory::test {
namespace {

TEST(SorvikModule, IsAControlFileThatExportsItsApplicationPointer) {
  EXPECT_EQ(std::filesystem::path(SORVIK_LIBRARY).filename(), "libSorvik.ocx.so");
  // RTLD_NOW resolves the functions at load, so an unresolved one fails here with dlerror's text
  // instead of at a later call.
  void* module = dlopen(SORVIK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  void* pointer = dlsym(module, "g_pSRVApp");
  ASSERT_NE(pointer, nullptr) << "g_pSRVApp is not exported";
  // dlsym gives the address of the variable, so one dereference reads the application pointer
  // stored in it.
  EXPECT_EQ(*static_cast<void**>(pointer), nullptr) << "no application before the control connects";
  // Here a null result is the pass: the symbol must stay hidden.
  EXPECT_EQ(dlsym(module, "g_pSRVMsgMap"), nullptr) << "only the named exports leave the module";
  dlclose(module);
  EXPECT_TRUE(std::filesystem::is_regular_file(std::string(HALVORY_INSTALL_DIR) + "/lang/english/SorvikCvResu.json"));
}

}  // namespace
}  // namespace halvory::test
