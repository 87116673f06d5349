#include "key_wait.h"

#include <cstdio>

void WaitForKey() { std::getchar(); }
