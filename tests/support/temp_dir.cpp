#include "tests/support/temp_dir.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace test_support {
namespace {

int RemoveEntry(const char* path, const struct stat* /*st*/, int type, struct FTW* /*ftw*/) {
  if (type == FTW_DP) {
    ::rmdir(path);
  } else {
    ::unlink(path);  // files and symbolic links alike; a link's target stays
  }
  return 0;
}

}  // namespace

TempDir::TempDir() {
  std::string templ = "/tmp/cuepad_test_XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) != nullptr) {
    path_ = buf.data();
  } else {
    ::perror("mkdtemp");
  }
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  // Make folders writable first so a test that removed write permission does
  // not leave its folder behind.
  ::nftw(
      path_.c_str(),
      [](const char* p, const struct stat* st, int type, struct FTW*) {
        if (type == FTW_D) ::chmod(p, (st->st_mode & 07777) | S_IRWXU);
        return 0;
      },
      16, FTW_PHYS);
  ::nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace test_support
