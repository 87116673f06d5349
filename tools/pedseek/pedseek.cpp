// Prints the model id of one ped model name, for gamemodes that set a player's model by id.

#include <cstdio>
#include <iostream>
#include <string>

#include "key_wait.h"
#include "ped_model_table.h"

int main() {
    std::fputs("Please enter a valid skin name\n>", stdout);
    std::fflush(stdout);

    std::string name;
    std::getline(std::cin, name);
    // A line typed on Windows or piped from a Windows file may keep its "\r".
    if (!name.empty() && name.back() == '\r') name.pop_back();

    int id = FindPedModelId(name);
    if (id >= 0) {
        std::printf("skin id is %d\n", id);
    } else {
        std::fputs("could not find skin", stdout);
    }
    std::fflush(stdout);

    WaitForKey();
    return 0;
}
