// A program the process tests start: writes how many files it inherited beyond the standard
// three, then each argument after the first followed by a zero byte, into the file named by
// its first argument.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  int inherited = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    int self = dirfd(d);
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      int fd = std::atoi(e->d_name);
      if (fd > 2 && fd != self) ++inherited;
    }
    closedir(d);
  }
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 3;
  std::fprintf(out, "fds=%d\n", inherited);
  for (int i = 2; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, out);
  return std::fclose(out) == 0 ? 0 : 4;
}
