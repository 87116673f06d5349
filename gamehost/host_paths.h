#pragma once
// The host's own paths: its working folder, the plug-in's absolute path and the program file.

#include <string>

namespace gamehost {

std::string currentFolder();  // empty when it cannot be read
bool enterFolder(const std::string& path);
std::string absolutePath(const std::string& path);  // the path itself when it cannot be made absolute
std::string executablePath();                       // empty when unknown

}  // namespace gamehost
