/*
 * Describes each named call as a struct: its static info says how the call is named and delivered,
 * and its Fields template visits the members in wire order. A sender fills a struct,
 * WriteRpcPayload runs Fields with a writer, and WriteRpcFrame puts the name in front. The
 * receiver gets the name from ReadRpcFrame and runs the same Fields with a reader over the bytes
 * behind it. The name is all that tells payloads apart, so it has to be unique. RpcCatalogue
 * collects the info of the listed structs; a new struct must be added to that list by hand.
 */
#pragma once
// Every named call between the server and its clients, one definition each, grouped by what
// it acts on. A definition holds the exact name, the default delivery and the payload fields in
// wire order; WriteRpcPayload and ReadRpcPayload (rpc_call.h) walk that one field list, so the
// sender and the handler cannot disagree. Names are case-sensitive and spelled as the peers
// expect, misspellings included.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bit_stream.h"
#include "rpc_call.h"

// The kind numbers the calls on an entity of any kind carry.
enum EntityKind : int32_t {
    // These numbers travel in the kind fields below, so renumbering one breaks agreement with a
    // peer that was built with the old value. As ENTITY_PLAYER is 0, a kind left at its default
    // names a player.
    ENTITY_PLAYER = 0,
    ENTITY_VEHICLE = 1,
    ENTITY_OBJECT = 2,
    ENTITY_BLIP = 3,
    ENTITY_PICKUP = 4,
    ENTITY_CHECKPOINT = 5,
};

namespace rpc {

// Entities of any kind (server to client); kind is an EntityKind number.

struct SetPosition {
    // A static constexpr member is implicitly inline, so several source files can include this
    // header. The name views a string literal and stays valid for the whole run.
    static constexpr RpcInfo info = ToClient("SetPosition", net::RELIABLE_ORDERED);
    // kind has to be a plain int32_t: FieldReader binds fields by non-const reference, and an
    // EntityKind member would convert for the writer but not compile for the reader.
    int32_t kind = 0, id = 0;
    float x = 0, y = 0, z = 0;
    // S is the const struct when WriteRpcPayload calls this and the plain struct when
    // ReadRpcPayload does, so one list serves both ways. The order of the v calls sets the wire
    // order, not the order of the members above. If a payload ends after y, then kind, id, x and y
    // are already overwritten, z keeps its 0 and ReadRpcPayload returns false.
    template <class S, class V> static void Fields(S& s, V& v) { v(s.kind); v(s.id); v(s.x); v(s.y); v(s.z); }
};

// Has the same field types in the same order as SetPosition, so either payload would read without
// error as the other.
struct SetRotation {
    static constexpr RpcInfo info = ToClient("SetRotation", net::RELIABLE_ORDERED);
    int32_t kind = 0, id = 0;
    float x = 0, y = 0, z = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.kind); v(s.id); v(s.x); v(s.y); v(s.z); }
};

// health is a whole number: a float assigned to it is cut toward zero, 99.9 to 99, before anything
// is written.
struct SetHealth {
    static constexpr RpcInfo info = ToClient("SetHealth", net::RELIABLE_ORDERED);
    int32_t kind = 0, id = 0, health = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.kind); v(s.id); v(s.health); }
};

struct SetLodDistance {
    static constexpr RpcInfo info = ToClient("SetLodDistance", net::RELIABLE_ORDERED);
    int32_t kind = 0, id = 0, distance = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.kind); v(s.id); v(s.distance); }
};

// The first kind and id name the entity that is attached, the target pair the one it is attached
// to. Each id has its own kind, so the two may differ, as with an ENTITY_OBJECT (2) on an
// ENTITY_VEHICLE (1).
struct AttachToEntity {
    static constexpr RpcInfo info = ToClient("AttachToEntity", net::RELIABLE_ORDERED);
    int32_t kind = 0, id = 0, targetKind = 0, targetId = 0, intParam1 = 0;
    float offsetX = 0, offsetY = 0, offsetZ = 0, rotationX = 0, rotationY = 0, rotationZ = 0;
    bool flag1 = false, flag2 = false;
    int32_t intParam2 = 0;
    bool flag3 = false;
    // flag3 comes after intParam2. Gathering the three flags into one run would move intParam2 and
    // misread it on a peer that keeps the present order.
    template <class S, class V> static void Fields(S& s, V& v) {
        v(s.kind); v(s.id); v(s.targetKind); v(s.targetId); v(s.intParam1); v(s.offsetX); v(s.offsetY); v(s.offsetZ);
        v(s.rotationX); v(s.rotationY); v(s.rotationZ); v(s.flag1); v(s.flag2); v(s.intParam2); v(s.flag3);
    }
};

// Players (server to client). A call on the receiving client's own player carries its id, and
// the client acts on its local player whatever the value.

struct SetPlayerName {
    // The one SetPlayer call that defaults to RELIABLE_ORDERED; the others default to
    // RELIABLE_SEQUENCED.
    static constexpr RpcInfo info = ToClient("SetPlayerName", net::RELIABLE_ORDERED);
    int32_t player = 0;
    std::string name;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.name); }
};

// Sequenced delivery drops an older packet that arrives behind a newer one, so a receiver may
// never see some of the values in between. money is a signed 32-bit number and ends at
// 2,147,483,647.
struct SetPlayerMoney {
    static constexpr RpcInfo info = ToClient("SetPlayerMoney", net::RELIABLE_SEQUENCED);
    int32_t player = 0, money = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.money); }
};

// The payload walk neither wraps nor limits the angle: 370 arrives as 370.
struct SetPlayerFacingAngle {
    static constexpr RpcInfo info = ToClient("SetPlayerFacingAngle", net::RELIABLE_SEQUENCED);
    int32_t player = 0;
    float angle = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.angle); }
};

// Not interchangeable with SetHealth: there is no kind field, so the first number is already the
// player id, and the default delivery is sequenced instead of ordered.
struct SetPlayerHealth {
    static constexpr RpcInfo info = ToClient("SetPlayerHealth", net::RELIABLE_SEQUENCED);
    int32_t player = 0, health = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.health); }
};

struct SetPlayerArmour {
    static constexpr RpcInfo info = ToClient("SetPlayerArmour", net::RELIABLE_SEQUENCED);
    int32_t player = 0, armour = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.armour); }
};

// Has no player field, unlike SetPlayerVisible, so whom it concerns is settled by the client it is
// sent to.
struct SetPlayerInvincible {
    static constexpr RpcInfo info = ToClient("SetPlayerInvincible", net::RELIABLE_SEQUENCED);
    bool invincible = false;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.invincible); }
};

// Picks the model by text where SetPlayerModelID sends a number. The second field has another type
// in each, so the call name decides how it must be read.
struct SetPlayerModelName {
    static constexpr RpcInfo info = ToClient("SetPlayerModelName", net::RELIABLE_SEQUENCED);
    int32_t player = 0;
    std::string modelName;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.modelName); }
};

// modelIndex is an index into the ped model table.
struct SetPlayerModelID {
    // The index picks the same model on both sides only while their tables have the same order;
    // SetPlayerModelName does not depend on that.
    static constexpr RpcInfo info = ToClient("SetPlayerModelID", net::RELIABLE_SEQUENCED);
    int32_t player = 0, modelIndex = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.modelIndex); }
};

// The name is spelled so on the wire.
struct SetPlayerControlable {
    // Correcting the spelling on one side alone would keep the peer from matching the call. Member
    // names are not sent, so controllable can be spelled properly.
    static constexpr RpcInfo info = ToClient("SetPlayerControlable", net::RELIABLE_SEQUENCED);
    int32_t player = 0;
    bool controllable = false;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.controllable); }
};

// vehicle -1 takes the player out of his vehicle.
struct PutPlayerInVehicle {
    static constexpr RpcInfo info = ToClient("PutPlayerInVehicle", net::RELIABLE_SEQUENCED);
    // The default vehicle is 0 and not -1, so a sender that wants the player out must set -1
    // itself. seat is written in that case too.
    int32_t player = 0, vehicle = 0, seat = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.vehicle); v(s.seat); }
};

// ammo stands behind a string, so its place in the payload depends on the length of weaponName; it
// can be reached only by reading the fields in order.
struct GivePlayerWeapon {
    static constexpr RpcInfo info = ToClient("GivePlayerWeapon", net::RELIABLE_SEQUENCED);
    int32_t player = 0;
    std::string weaponName;
    int32_t ammo = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.weaponName); v(s.ammo); }
};

// Acts on the one weapon it names. RemovePlayerWeapons differs by a single letter and takes no
// weapon, so check the type name at the send site.
struct RemovePlayerWeapon {
    static constexpr RpcInfo info = ToClient("RemovePlayerWeapon", net::RELIABLE_SEQUENCED);
    int32_t player = 0;
    std::string weaponName;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.weaponName); }
};

struct GivePlayerAmmo {
    static constexpr RpcInfo info = ToClient("GivePlayerAmmo", net::RELIABLE_SEQUENCED);
    int32_t player = 0;
    std::string weaponName;
    int32_t ammo = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.weaponName); v(s.ammo); }
};

// Shares its field list with GivePlayerAmmo, so whether ammo is added or taken lies in the call
// name alone.
struct RemovePlayerAmmo {
    static constexpr RpcInfo info = ToClient("RemovePlayerAmmo", net::RELIABLE_SEQUENCED);
    int32_t player = 0;
    std::string weaponName;
    int32_t ammo = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.weaponName); v(s.ammo); }
};

// Its only field is also the first one of RemovePlayerWeapon. Read as that call, this payload
// would give the player, an empty weaponName and a result of false.
struct RemovePlayerWeapons {
    static constexpr RpcInfo info = ToClient("RemovePlayerWeapons", net::RELIABLE_SEQUENCED);
    int32_t player = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); }
};

struct SetPlayerWetness {
    static constexpr RpcInfo info = ToClient("SetPlayerWetness", net::RELIABLE_SEQUENCED);
    int32_t player = 0;
    float wetness = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.wetness); }
};

// Not the same on the wire as SetPlayerWetness with wetness 0: the name differs and there is no
// second field, so a client needs a slot for each.
struct ClearPlayerWetness {
    static constexpr RpcInfo info = ToClient("ClearPlayerWetness", net::RELIABLE_SEQUENCED);
    int32_t player = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); }
};

// visible starts as false, so a struct with only player filled in asks for that player to be
// hidden.
struct SetPlayerVisible {
    static constexpr RpcInfo info = ToClient("SetPlayerVisible", net::RELIABLE_SEQUENCED);
    int32_t player = 0;
    bool visible = false;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.visible); }
};

// set false hides the waypoint; the stored position still travels.
struct SetPlayerWaypointPos {
    static constexpr RpcInfo info = ToClient("SetPlayerWaypointPos", net::RELIABLE_SEQUENCED);
    bool set = false;
    float x = 0, y = 0;
    // Fields has no branches: x and y are visited whatever set holds, so the reader can walk the
    // list without looking at a value it has just read.
    template <class S, class V> static void Fields(S& s, V& v) { v(s.set); v(s.x); v(s.y); }
};

// Without a player id, each player to be revived needs a send to his own client.
struct RevivePlayer {
    static constexpr RpcInfo info = ToClient("RevivePlayer", net::RELIABLE_SEQUENCED);
    bool atSpawnPoint = false;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.atSpawnPoint); }
};

// Carries a team but not whose it is, so it can tell a client only about its own player.
struct SetPlayerTeam {
    static constexpr RpcInfo info = ToClient("SetPlayerTeam", net::RELIABLE_SEQUENCED);
    int32_t team = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.team); }
};

// distance is a float, while SetLodDistance takes a whole number: 12.5 stays 12.5 here and would
// become 12 there.
struct SetPlayerMaxNickDrawDistance {
    static constexpr RpcInfo info = ToClient("SetPlayerMaxNickDrawDistance", net::RELIABLE_SEQUENCED);
    int32_t player = 0;
    float distance = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.distance); }
};

// Some senders use RELIABLE_SEQUENCED instead.
struct ClearTasks {
    // A send site that passes another reliability changes only the delivery; name and payload stay
    // the same, so one handler serves both.
    static constexpr RpcInfo info = ToClient("ClearTasks", net::RELIABLE_ORDERED);
    int32_t player = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); }
};

// Nothing sends it; clients keep a handler.
struct TaskStandStill {
    // Its place in RpcCatalogue is what gives clients a slot for it. The struct would still
    // compile after being taken off that list, but the registration would be gone.
    static constexpr RpcInfo info = ToClient("TaskStandStill", net::RELIABLE_ORDERED);
    int32_t player = 0, milliseconds = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.milliseconds); }
};

// Names only the player and no blip, in contrast to HideBlipForPlayer, which needs a blip id.
struct RemoveDefaultBlipForPlayer {
    static constexpr RpcInfo info = ToClient("RemoveDefaultBlipForPlayer", net::RELIABLE_ORDERED);
    int32_t player = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); }
};

// Ped look (server to client): player is the one whose ped changes, local or remote.

struct SetPedComponentVariation {
    // Changes one component per call, so a whole outfit takes as many calls as it has components.
    static constexpr RpcInfo info = ToClient("SetPedComponentVariation", net::RELIABLE_SEQUENCED);
    int32_t player = 0, component = 0, drawable = 0, texture = 0, palette = 0;
    template <class S, class V> static void Fields(S& s, V& v) {
        v(s.player); v(s.component); v(s.drawable); v(s.texture); v(s.palette);
    }
};

// Whole numbers come first and the three mixes last. An int32_t and a float are both 32 bits wide,
// so a peer that expected shapeMix one place early would read the bits of skinThird as a float and
// still report success.
struct SetPedHeadBlend {
    static constexpr RpcInfo info = ToClient("SetPedHeadBlend", net::RELIABLE_SEQUENCED);
    int32_t player = 0, shapeFirst = 0, shapeSecond = 0, shapeThird = 0, skinFirst = 0, skinSecond = 0, skinThird = 0;
    float shapeMix = 0, skinMix = 0, thirdMix = 0;
    template <class S, class V> static void Fields(S& s, V& v) {
        v(s.player); v(s.shapeFirst); v(s.shapeSecond); v(s.shapeThird); v(s.skinFirst); v(s.skinSecond);
        v(s.skinThird); v(s.shapeMix); v(s.skinMix); v(s.thirdMix);
    }
};

// color is a single number, not a red, green and blue triple as in SetVehicleCustomColor.
struct SetPedEyeColor {
    static constexpr RpcInfo info = ToClient("SetPedEyeColor", net::RELIABLE_SEQUENCED);
    int32_t player = 0, color = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.color); }
};

// overlay selects which overlay is changed and index what it shows. opacity starts at 0 and has to
// be set for the overlay to be seen.
struct SetPedHeadOverlay {
    static constexpr RpcInfo info = ToClient("SetPedHeadOverlay", net::RELIABLE_SEQUENCED);
    int32_t player = 0, overlay = 0, index = 0;
    float opacity = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.overlay); v(s.index); v(s.opacity); }
};

// Leaves out index and opacity, so a complete change of an overlay takes this call and
// SetPedHeadOverlay with the same player and overlay numbers.
struct SetPedHeadOverlayColor {
    static constexpr RpcInfo info = ToClient("SetPedHeadOverlayColor", net::RELIABLE_SEQUENCED);
    int32_t player = 0, overlay = 0, colorType = 0, color = 0, secondColor = 0;
    template <class S, class V> static void Fields(S& s, V& v) {
        v(s.player); v(s.overlay); v(s.colorType); v(s.color); v(s.secondColor);
    }
};

// Both colours are sent each time. To change the highlight alone, a sender must repeat the present
// color, or 0 goes out in its place.
struct SetPedHairColor {
    static constexpr RpcInfo info = ToClient("SetPedHairColor", net::RELIABLE_SEQUENCED);
    int32_t player = 0, color = 0, highlightColor = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.color); v(s.highlightColor); }
};

// Sets one feature per call, and value passes through with its sign and fraction.
struct SetPedFaceFeature {
    static constexpr RpcInfo info = ToClient("SetPedFaceFeature", net::RELIABLE_SEQUENCED);
    int32_t player = 0, feature = 0;
    float value = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.feature); v(s.value); }
};

// One number shorter than SetPedComponentVariation, as it has no palette. Read as that call, it
// would leave palette at 0 and return false.
struct SetPedProp {
    static constexpr RpcInfo info = ToClient("SetPedProp", net::RELIABLE_SEQUENCED);
    int32_t player = 0, prop = 0, drawable = 0, texture = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.prop); v(s.drawable); v(s.texture); }
};

// Vehicles (server to client).

struct CreateVehicle {
    // The other calls of this group default to RELIABLE_ORDERED as well, so on a shared channel a
    // colour or mod sent after the creation is not delivered before it.
    static constexpr RpcInfo info = ToClient("CreateVehicle", net::RELIABLE_ORDERED);
    int32_t vehicle = 0;
    std::string modelName;
    // heading is a single angle; turning a vehicle about the other axes takes a SetRotation with
    // kind ENTITY_VEHICLE (1).
    float x = 0, y = 0, z = 0, heading = 0;
    int32_t primaryColor = 0, secondaryColor = 0;
    bool respawnEnabled = false;
    int32_t respawnDelay = 0;
    template <class S, class V> static void Fields(S& s, V& v) {
        v(s.vehicle); v(s.modelName); v(s.x); v(s.y); v(s.z); v(s.heading); v(s.primaryColor); v(s.secondaryColor);
        // respawnDelay is written even when respawnEnabled is false, so the list keeps its length
        // in both cases.
        v(s.respawnEnabled); v(s.respawnDelay);
    }
};

// removedForGood starts as false, so a sender has to set it when the removal is final.
struct RemoveVehicle {
    static constexpr RpcInfo info = ToClient("RemoveVehicle", net::RELIABLE_ORDERED);
    int32_t vehicle = 0;
    bool removedForGood = false;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.vehicle); v(s.removedForGood); }
};

// layer 1 is the primary colour, 2 the secondary. The script setter sends it LOW_PRIORITY.
struct SetVehicleColor {
    static constexpr RpcInfo info = ToClient("SetVehicleColor", net::RELIABLE_ORDERED);
    // The default layer 0 is neither of the two layers, so it must be set along with the colour.
    int32_t vehicle = 0, layer = 0, paintType = 0, color = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.vehicle); v(s.layer); v(s.paintType); v(s.color); }
};

// The script setter sends it LOW_PRIORITY.
struct SetVehicleCustomColor {
    // Gives the colour as three channels where SetVehicleColor gives a paint type and a colour
    // number; the fourth field is green here and color there.
    static constexpr RpcInfo info = ToClient("SetVehicleCustomColor", net::RELIABLE_ORDERED);
    int32_t vehicle = 0, layer = 0, red = 0, green = 0, blue = 0;
    template <class S, class V> static void Fields(S& s, V& v) {
        v(s.vehicle); v(s.layer); v(s.red); v(s.green); v(s.blue);
    }
};

// The script setter sends it LOW_PRIORITY.
struct SetVehicleNumberPlate {
    static constexpr RpcInfo info = ToClient("SetVehicleNumberPlate", net::RELIABLE_ORDERED);
    int32_t vehicle = 0;
    std::string plateText;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.vehicle); v(s.plateText); }
};

// Selects the plate by number, while SetVehicleNumberPlate sets the text on it; changing both
// takes two calls.
struct SetVehiclePlate {
    static constexpr RpcInfo info = ToClient("SetVehiclePlate", net::RELIABLE_ORDERED);
    int32_t vehicle = 0, plateType = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.vehicle); v(s.plateType); }
};

// The script setter sends it LOW_PRIORITY.
struct SetVehicleMod {
    // Covers one modType per call, so fitting several mods takes a call for each.
    static constexpr RpcInfo info = ToClient("SetVehicleMod", net::RELIABLE_ORDERED);
    int32_t vehicle = 0, modType = 0, modIndex = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.vehicle); v(s.modType); v(s.modIndex); }
};

// on starts as false, so leaving it unset asks for the extra to be switched off.
struct SetVehicleExtra {
    static constexpr RpcInfo info = ToClient("SetVehicleExtra", net::RELIABLE_ORDERED);
    int32_t vehicle = 0, extra = 0;
    bool on = false;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.vehicle); v(s.extra); v(s.on); }
};

struct SetVehicleLivery {
    static constexpr RpcInfo info = ToClient("SetVehicleLivery", net::RELIABLE_ORDERED);
    int32_t vehicle = 0, livery = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.vehicle); v(s.livery); }
};

// The name is spelled so on the wire.
struct SetVehcicleEngineHealth {
    // A vehicle has three separate health numbers on the wire: SetHealth with ENTITY_VEHICLE, this
    // one and SetVehicleFuelTankHealth. Setting one sends nothing about the other two.
    static constexpr RpcInfo info = ToClient("SetVehcicleEngineHealth", net::RELIABLE_ORDERED);
    int32_t vehicle = 0, health = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.vehicle); v(s.health); }
};

struct SetVehicleFuelTankHealth {
    static constexpr RpcInfo info = ToClient("SetVehicleFuelTankHealth", net::RELIABLE_ORDERED);
    int32_t vehicle = 0, health = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.vehicle); v(s.health); }
};

// Leaving on unset asks for the engine to be off.
struct SetVehicleEngineState {
    static constexpr RpcInfo info = ToClient("SetVehicleEngineState", net::RELIABLE_ORDERED);
    int32_t vehicle = 0;
    bool on = false;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.vehicle); v(s.on); }
};

// lockState is a number and not a bool, so it has room for more than two states. No player is
// named: the receiving client is the one the state holds for.
struct SetVehicleDoorsLockedForPlayer {
    static constexpr RpcInfo info = ToClient("SetVehicleDoorsLockedForPlayer", net::RELIABLE_ORDERED);
    int32_t vehicle = 0, lockState = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.vehicle); v(s.lockState); }
};

// Objects, pickups, checkpoints and blips (server to client).

struct CreateObject {
    // object is the id that RemoveObject and SetObjectQuaternion use afterwards; the calls for any
    // kind reach the object by ENTITY_OBJECT and an id.
    static constexpr RpcInfo info = ToClient("CreateObject", net::RELIABLE_ORDERED);
    int32_t object = 0;
    std::string modelName;
    float x = 0, y = 0, z = 0, rotationX = 0, rotationY = 0, rotationZ = 0;
    bool objectFlag = false;
    template <class S, class V> static void Fields(S& s, V& v) {
        v(s.object); v(s.modelName); v(s.x); v(s.y); v(s.z); v(s.rotationX); v(s.rotationY); v(s.rotationZ);
        v(s.objectFlag);
    }
};

// Has no counterpart to removedForGood, so a handler cannot tell a passing removal from a final
// one.
struct RemoveObject {
    static constexpr RpcInfo info = ToClient("RemoveObject", net::RELIABLE_ORDERED);
    int32_t object = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.object); }
};

// All four parts start at 0, which is no valid rotation. An unturned object is 0, 0, 0, 1, so w
// must be set even then.
struct SetObjectQuaternion {
    static constexpr RpcInfo info = ToClient("SetObjectQuaternion", net::RELIABLE_ORDERED);
    int32_t object = 0;
    float x = 0, y = 0, z = 0, w = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.object); v(s.x); v(s.y); v(s.z); v(s.w); }
};

// Sends the whole description with each show, model and placement included. The scales start at 0
// and not at 1, so a sender has to fill them in even for a model at its normal size.
struct ShowPickupForPlayer {
    static constexpr RpcInfo info = ToClient("ShowPickupForPlayer", net::RELIABLE_SEQUENCED);
    int32_t pickup = 0;
    std::string modelName;
    float x = 0, y = 0, z = 0, rotationX = 0, rotationY = 0, rotationZ = 0, scaleX = 0, scaleY = 0, scaleZ = 0;
    int32_t respawnTimeMs = 0;
    template <class S, class V> static void Fields(S& s, V& v) {
        v(s.pickup); v(s.modelName); v(s.x); v(s.y); v(s.z); v(s.rotationX); v(s.rotationY); v(s.rotationZ);
        v(s.scaleX); v(s.scaleY); v(s.scaleZ); v(s.respawnTimeMs);
    }
};

// Shares the sequenced default of ShowPickupForPlayer, so on the same channel a show that arrives
// late cannot undo a hide sent after it.
struct HidePickupForPlayer {
    static constexpr RpcInfo info = ToClient("HidePickupForPlayer", net::RELIABLE_SEQUENCED);
    int32_t pickup = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.pickup); }
};

// The longest list of plain numbers here: 2 integers, 7 floats, 5 integers and 2 floats make 16
// fields of 4 bytes, a payload of 64 bytes.
struct ShowCheckpointForPlayer {
    static constexpr RpcInfo info = ToClient("ShowCheckpointForPlayer", net::RELIABLE_ORDERED);
    int32_t checkpoint = 0, type = 0;
    float x = 0, y = 0, z = 0, targetX = 0, targetY = 0, targetZ = 0, radius = 0;
    // alpha starts at 0 like the colour channels, so a sender that sets only red, green and blue
    // sends a colour without opacity.
    int32_t red = 0, green = 0, blue = 0, alpha = 0, extra = 0;
    float height = 0, height2 = 0;
    template <class S, class V> static void Fields(S& s, V& v) {
        v(s.checkpoint); v(s.type); v(s.x); v(s.y); v(s.z); v(s.targetX); v(s.targetY); v(s.targetZ); v(s.radius);
        v(s.red); v(s.green); v(s.blue); v(s.alpha); v(s.extra); v(s.height); v(s.height2);
    }
};

struct HideCheckpointForPlayer {
    static constexpr RpcInfo info = ToClient("HideCheckpointForPlayer", net::RELIABLE_ORDERED);
    int32_t checkpoint = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.checkpoint); }
};

// Repeats the two heights that end ShowCheckpointForPlayer, so they can change without sending
// position and colour again.
struct SetCheckpointHeight {
    static constexpr RpcInfo info = ToClient("SetCheckpointHeight", net::RELIABLE_ORDERED);
    int32_t checkpoint = 0;
    float height = 0, height2 = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.checkpoint); v(s.height); v(s.height2); }
};

// Re-sends to viewers use RELIABLE_SEQUENCED.
struct ShowBlipForPlayer {
    static constexpr RpcInfo info = ToClient("ShowBlipForPlayer", net::RELIABLE_ORDERED);
    // Position and entityId are both written whatever locationType holds. Unlike the id in
    // SetPosition, entityId comes with no kind number of its own.
    int32_t blip = 0, locationType = 0;
    float x = 0, y = 0, z = 0;
    int32_t entityId = 0, color = 0, image = 0;
    std::string name;
    template <class S, class V> static void Fields(S& s, V& v) {
        v(s.blip); v(s.locationType); v(s.x); v(s.y); v(s.z); v(s.entityId); v(s.color); v(s.image); v(s.name);
    }
};

// Re-sends to viewers use RELIABLE_SEQUENCED.
struct HideBlipForPlayer {
    static constexpr RpcInfo info = ToClient("HideBlipForPlayer", net::RELIABLE_ORDERED);
    int32_t blip = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.blip); }
};

// World, messages and screen (server to client).

// second is always 0.
struct SetTime {
    // The only call here whose default is not HIGH_PRIORITY; the third argument of ToClient
    // replaces it.
    static constexpr RpcInfo info = ToClient("SetTime", net::RELIABLE_ORDERED, net::LOW_PRIORITY);
    int32_t hour = 0, minute = 0, second = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.hour); v(s.minute); v(s.second); }
};

// Day comes first. All three are plain integers, so a sender that mixes up day and month gets no
// error from the reader.
struct SetDate {
    static constexpr RpcInfo info = ToClient("SetDate", net::RELIABLE_ORDERED);
    int32_t day = 0, month = 0, year = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.day); v(s.month); v(s.year); }
};

// value is the script's integer argument.
struct SetWeather {
    static constexpr RpcInfo info = ToClient("SetWeather", net::RELIABLE_ORDERED);
    std::string weatherName;
    int32_t value = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.weatherName); v(s.value); }
};

// Holds the wanted state rather than a toggle, so sending the same value twice asks for nothing
// new.
struct SetBlackout {
    static constexpr RpcInfo info = ToClient("SetBlackout", net::RELIABLE_ORDERED);
    bool on = false;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.on); }
};

// The packet loop's answers go LOW_PRIORITY, RELIABLE_SEQUENCED.
struct SendMessageToPlayer {
    static constexpr RpcInfo info = ToClient("SendMessageToPlayer", net::RELIABLE_ORDERED);
    std::string text;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.text); }
};

// Kicks and the version check use RELIABLE_SEQUENCED.
struct ShowMessageToPlayer {
    // Has the same single text field as SendMessageToPlayer, so the name alone selects the
    // handler.
    static constexpr RpcInfo info = ToClient("ShowMessageToPlayer", net::RELIABLE_ORDERED);
    std::string text;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.text); }
};

// The duration is in whole milliseconds: 1500 is one and a half seconds.
struct DoScreenFadeOut {
    static constexpr RpcInfo info = ToClient("DoScreenFadeOut", net::RELIABLE_SEQUENCED);
    int32_t milliseconds = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.milliseconds); }
};

// Neither fade call mentions the other, so a sender that wants the picture back after
// DoScreenFadeOut has to send this one too.
struct DoScreenFadeIn {
    static constexpr RpcInfo info = ToClient("DoScreenFadeIn", net::RELIABLE_SEQUENCED);
    int32_t milliseconds = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.milliseconds); }
};

// effectName is also what StopScreenEffect goes by, so a sender that means to end one effect must
// use the same text again.
struct StartScreenEffect {
    static constexpr RpcInfo info = ToClient("StartScreenEffect", net::RELIABLE_SEQUENCED);
    std::string effectName;
    int32_t duration = 0;
    bool looped = false;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.effectName); v(s.duration); v(s.looped); }
};

struct StopScreenEffect {
    static constexpr RpcInfo info = ToClient("StopScreenEffect", net::RELIABLE_SEQUENCED);
    std::string effectName;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.effectName); }
};

struct StopScreenEffects {
    static constexpr RpcInfo info = ToClient("StopScreenEffects", net::RELIABLE_SEQUENCED);
    // With no fields the payload is empty and the frame ends after the name and its padding.
    // ReadRpcPayload returns true here for any stream, even an empty one. The parameters are
    // unnamed because nothing uses them.
    template <class S, class V> static void Fields(S&, V&) {}
};

// Client to server.

struct PlayerConnect {
    // ToServer takes nothing but the name, so the calls of this group share one default:
    // HIGH_PRIORITY and RELIABLE_ORDERED.
    static constexpr RpcInfo info = ToServer("PlayerConnect");
    int32_t player = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); }
};

// pickup is the id that ShowPickupForPlayer carried to the client.
struct OnPlayerPickUpPickup {
    static constexpr RpcInfo info = ToServer("OnPlayerPickUpPickup");
    int32_t player = 0, pickup = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.pickup); }
};

// Enter and exit have equal payloads and the same ordered default, so on one channel the server
// gets them in the order they were sent.
struct OnPlayerEnterCheckpoint {
    static constexpr RpcInfo info = ToServer("OnPlayerEnterCheckpoint");
    int32_t player = 0, checkpoint = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.checkpoint); }
};

struct OnPlayerExitCheckpoint {
    static constexpr RpcInfo info = ToServer("OnPlayerExitCheckpoint");
    int32_t player = 0, checkpoint = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.checkpoint); }
};

// vehicle is -1 when the client knows no id for it.
struct OnPlayerEnteringVehicle {
    static constexpr RpcInfo info = ToServer("OnPlayerEnteringVehicle");
    // The default is 0, an ordinary number, so the client must write the -1 itself when it has no
    // id.
    int32_t player = 0, vehicle = 0, seat = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.vehicle); v(s.seat); }
};

// Same three fields as OnPlayerEnteringVehicle; only the name tells leaving from entering.
struct OnPlayerExitingVehicle {
    static constexpr RpcInfo info = ToServer("OnPlayerExitingVehicle");
    int32_t player = 0, vehicle = 0, seat = 0;
    template <class S, class V> static void Fields(S& s, V& v) { v(s.player); v(s.vehicle); v(s.seat); }
};

}  // namespace rpc

// Turns a list of call types into data that can be looped over at run time. A type has to have a
// static info member, or the list does not compile.
template <class... Calls>
struct RpcList {
    // Counts types and not bytes: the list below gives 78, of which 72 go to the client and 6 to
    // the server.
    static constexpr size_t kCount = sizeof...(Calls);
    // Keeps the order of the list, so entry 0 is SetPosition. An entry holds name, delivery and
    // direction but not the fields, so reading a payload still needs the struct type.
    static constexpr std::array<RpcInfo, kCount> kInfos{Calls::info...};
};

// Both sides register their slots from this list: a client every kToClient call, the server
// every kToServer call.
using RpcCatalogue = RpcList<
    rpc::SetPosition, rpc::SetRotation, rpc::SetHealth, rpc::SetLodDistance, rpc::AttachToEntity,
    rpc::SetPlayerName, rpc::SetPlayerMoney, rpc::SetPlayerFacingAngle, rpc::SetPlayerHealth,
    rpc::SetPlayerArmour, rpc::SetPlayerInvincible, rpc::SetPlayerModelName, rpc::SetPlayerModelID,
    rpc::SetPlayerControlable, rpc::PutPlayerInVehicle, rpc::GivePlayerWeapon, rpc::RemovePlayerWeapon,
    rpc::GivePlayerAmmo, rpc::RemovePlayerAmmo, rpc::RemovePlayerWeapons, rpc::SetPlayerWetness,
    rpc::ClearPlayerWetness, rpc::SetPlayerVisible, rpc::SetPlayerWaypointPos, rpc::RevivePlayer,
    rpc::SetPlayerTeam, rpc::SetPlayerMaxNickDrawDistance, rpc::ClearTasks, rpc::TaskStandStill,
    rpc::RemoveDefaultBlipForPlayer, rpc::SetPedComponentVariation, rpc::SetPedHeadBlend, rpc::SetPedEyeColor,
    rpc::SetPedHeadOverlay, rpc::SetPedHeadOverlayColor, rpc::SetPedHairColor, rpc::SetPedFaceFeature,
    rpc::SetPedProp, rpc::CreateVehicle, rpc::RemoveVehicle, rpc::SetVehicleColor, rpc::SetVehicleCustomColor,
    rpc::SetVehicleNumberPlate, rpc::SetVehiclePlate, rpc::SetVehicleMod, rpc::SetVehicleExtra,
    rpc::SetVehicleLivery, rpc::SetVehcicleEngineHealth, rpc::SetVehicleFuelTankHealth,
    rpc::SetVehicleEngineState, rpc::SetVehicleDoorsLockedForPlayer, rpc::CreateObject, rpc::RemoveObject,
    rpc::SetObjectQuaternion, rpc::ShowPickupForPlayer, rpc::HidePickupForPlayer,
    rpc::ShowCheckpointForPlayer, rpc::HideCheckpointForPlayer, rpc::SetCheckpointHeight,
    rpc::ShowBlipForPlayer, rpc::HideBlipForPlayer, rpc::SetTime, rpc::SetDate, rpc::SetWeather,
    rpc::SetBlackout, rpc::SendMessageToPlayer, rpc::ShowMessageToPlayer, rpc::DoScreenFadeOut,
    rpc::DoScreenFadeIn, rpc::StartScreenEffect, rpc::StopScreenEffect, rpc::StopScreenEffects,
    rpc::PlayerConnect, rpc::OnPlayerPickUpPickup, rpc::OnPlayerEnterCheckpoint, rpc::OnPlayerExitCheckpoint,
    rpc::OnPlayerEnteringVehicle, rpc::OnPlayerExitingVehicle>;

// A reference to the one array and not a copy. Registration code walks it and picks entries by
// direction.
inline constexpr const auto& kRpcCatalogue = RpcCatalogue::kInfos;

// Frame of a named call: ID_RPC_PLUGIN, the signal marker, the name as a string field, zero
// bits to the byte boundary, then the payload from its first bit.
inline constexpr uint8_t kRpcSignalMarker = 2;

// Start with an empty out, since ReadRpcFrame looks for the id in the first byte of the packet.
// The name is written as given and not looked up in the catalogue, and the payload must be
// complete, as its bits are copied here.
void WriteRpcFrame(BitStream& out, std::string_view name, const BitStream& payload);
// On success the payload is the bytes from payloadOffsetBytes to the end of the packet. False,
// with name and offset untouched, for a packet that is no named call or ends inside the name.
bool ReadRpcFrame(const uint8_t* data, size_t length, std::string& name, size_t& payloadOffsetBytes);
