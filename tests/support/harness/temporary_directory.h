// A fresh directory under /tmp for one test, removed with everything in it
// when the test is done with it.
#pragma once

#include <string>

namespace testing_support {

class TemporaryDirectory {
  public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    // Empty when no directory could be made.
    const std::string& path() const { return path_; }
    // The text of the file `name` in it; empty when there is none.
    std::string read(const std::string& name) const;

  private:
    std::string path_;
};

}  // namespace testing_support
