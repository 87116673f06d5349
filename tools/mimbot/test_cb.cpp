#include "test_client_network.h"
void SetUpFileTransfer() {}
void RequestClientFiles() {}
