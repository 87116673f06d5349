#pragma once
// Checkpoints, shown and hidden player by player. The server keeps no list of who sees one:
// removing it and changing its heights go to every client.

struct lua_State;

// CreateCheckpoint(type, x, y, z, targetX, targetY, targetZ, radius, red, green, blue, alpha,
// extra): the new id, or -1 when all 100 are taken. No client hears of it until it is shown.
int CreateCheckpoint(lua_State* L);
// RemoveCheckpoint(checkpoint): hidden on every client, whether or not it exists, and freed.
int RemoveCheckpoint(lua_State* L);
// ShowCheckpointForPlayer(checkpoint, player) and HideCheckpointForPlayer(checkpoint, player),
// for a checkpoint in use and a joined player. They write no log line.
int ShowCheckpointForPlayer(lua_State* L);
int HideCheckpointForPlayer(lua_State* L);
// SetCheckpointHeight(checkpoint, height, height2): stored and sent to every client.
// SetCheckpointPointsTo(checkpoint, x, y, z): stored for the next showing. Both write the slot
// whether or not a checkpoint lives there.
int SetCheckpointHeight(lua_State* L);
int SetCheckpointPointsTo(lua_State* L);
