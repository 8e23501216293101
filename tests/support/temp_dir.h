// A fresh folder under /tmp for one test, removed with everything in it when
// the TempDir goes out of scope. Symbolic links inside are removed, never
// followed.
#pragma once

#include <string>

namespace test_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, without a trailing '/'. Empty when it could not be created.
  const std::string& path() const { return path_; }

  // path() + "/" + name.
  std::string Join(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace test_support
