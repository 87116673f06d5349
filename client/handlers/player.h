#pragma once
// The named calls that change one player: most act on the local ped, whatever id they carry,
// since the server sends them only to the player concerned.

#include <cstdint>

#include "rpc_catalogue.h"

void OnSetPlayerName(const rpc::SetPlayerName& call);
void OnSetPlayerMoney(const rpc::SetPlayerMoney& call);
void OnSetPlayerFacingAngle(const rpc::SetPlayerFacingAngle& call);
void OnSetPlayerHealth(const rpc::SetPlayerHealth& call);
void OnSetPlayerArmour(const rpc::SetPlayerArmour& call);
void OnSetPlayerInvincible(const rpc::SetPlayerInvincible& call);
void OnSetPlayerMaxNickDrawDistance(const rpc::SetPlayerMaxNickDrawDistance& call);
void OnSetPlayerModelID(const rpc::SetPlayerModelID& call);
void OnSetPlayerModelName(const rpc::SetPlayerModelName& call);
void OnSetPlayerControlable(const rpc::SetPlayerControlable& call);
void OnPutPlayerInVehicle(const rpc::PutPlayerInVehicle& call);
void OnSetPlayerWetness(const rpc::SetPlayerWetness& call);
void OnClearPlayerWetness(const rpc::ClearPlayerWetness& call);
void OnSetPlayerWaypointPos(const rpc::SetPlayerWaypointPos& call);
void OnRevivePlayer(const rpc::RevivePlayer& call);
void OnSetPlayerTeam(const rpc::SetPlayerTeam& call);
void OnSetPlayerVisible(const rpc::SetPlayerVisible& call);
void OnClearTasks(const rpc::ClearTasks& call);
void OnTaskStandStill(const rpc::TaskStandStill& call);

// The game's model hash of a ped model id; the id must lie within the ped model table.
uint32_t GetPedModelHash(int32_t id);
// The three cash statistics of the game all become this amount.
void SetCashStatistics(int32_t money);
