#include "temporary_directory.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include "text_file.h"

namespace testing_support {

TemporaryDirectory::TemporaryDirectory() {
    char path[] = "/tmp/test-XXXXXX";
    if (mkdtemp(path) != nullptr)
        path_ = path;
}

TemporaryDirectory::~TemporaryDirectory() {
    if (path_.empty())
        return;
    if (DIR* directory = opendir(path_.c_str())) {
        while (const dirent* entry = readdir(directory)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                unlink((path_ + "/" + name).c_str());
        }
        closedir(directory);
    }
    rmdir(path_.c_str());
}

std::string TemporaryDirectory::read(const std::string& name) const {
    return read_file(path_ + "/" + name);
}

}  // namespace testing_support
