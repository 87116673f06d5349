#pragma once
// Attaching one entity to another on every client. The last attachment of each player, vehicle,
// object and pickup stays in its record, so that a player who joins later is sent it too.

struct lua_State;

// AttachEntityToEntity(kind, id, targetKind, targetId, intParam1, offsetX, offsetY, offsetZ,
// rotationX, rotationY, rotationZ, flag1, flag2, intParam2, flag3): true when stored and sent.
// False for blips and checkpoints (which can only be targets), an entity not in use, a target
// kind word outside the six, or an entity named as its own target. The target itself is not
// looked up: the clients decide whether it exists.
int AttachToEntity(lua_State* L);
