/*
 * Assigns a default-built value to every record of six tables, then clears the vehicle handle and
 * the chat; new record fields are covered, but another table needs its own loop.
 */
#include "reset_client_tables.h"

#include "chat_box.h"
#include "entity_tables.h"
#include "local_player.h"

void ResetClientTables() {
    for (ClientPlayer& record : ClientPlayers) record = ClientPlayer{};
    for (ClientVehicle& record : ClientVehicles) record = ClientVehicle{};
    for (ClientObject& record : ClientObjects) record = ClientObject{};
    for (ClientPickup& record : ClientPickups) record = ClientPickup{};
    for (ClientCheckpoint& record : ClientCheckpoints) record = ClientCheckpoint{};
    for (ClientBlip& record : ClientBlips) record = ClientBlip{};
    CurrentVehicleHandle = 0;
    ChatBox::Clear();
}
