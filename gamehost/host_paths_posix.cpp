/*
 * Answers the path questions with POSIX calls and turns each failure into the fallback that the
 * header promises.
 */
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "host_paths.h"

namespace gamehost {

std::string currentFolder() {
    char current[PATH_MAX];
    return getcwd(current, sizeof current) ? std::string(current) : std::string();
}

bool enterFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

// realpath also resolves symbolic links and needs the file to exist; a missing file gives the path
// back unchanged.
std::string absolutePath(const std::string& path) {
    char absolute[PATH_MAX];
    return realpath(path.c_str(), absolute) ? std::string(absolute) : path;
}

std::string executablePath() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink adds no terminating zero, so the string is built from the length.
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

}  // namespace gamehost
