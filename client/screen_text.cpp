#include "screen_text.h"

#include <cstdio>

#include "natives.h"

void ShowNotification(const char* text) {
    CallNative(0x202709F4C58A0424, "STRING");
    CallNative(0x5F68520888E69014, text);
    CallNative(0x2ED7843F8F801023, 0, 0);
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
