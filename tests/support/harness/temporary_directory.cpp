#include "harness/temporary_directory.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "fixtures/text_file.h"

namespace testing_support {

TemporaryDirectory::TemporaryDirectory() {
    char path[] = "/tmp/test-XXXXXX";
    if (mkdtemp(path) != nullptr)
        path_ = path;
}

TemporaryDirectory::~TemporaryDirectory() {
    if (path_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryDirectory::read(const std::string& name) const {
    return read_file(path_ + "/" + name);
}

}  // namespace testing_support
