#include "system_error.h"

#include <cerrno>
#include <system_error>

std::string LastSystemErrorText() {
    const int error = errno;
    if (error == 0) return "the system gave no reason";
    // The category's message is strerror's text without its shared buffer.
    return std::generic_category().message(error);
}
