/*
 * Turns script calls into network calls for chat lines, notifications, screen fades and named
 * effects. Functions aimed at one player look him up from argument 1 and send only when he has
 * joined; either way the script gets no result. The notification pair shares ShowMessage and the
 * fade pair shares ScreenFade, while the two chat functions each shorten long text by a rule of
 * their own.
 */
#include "functions_messages.h"

#include "rpc_catalogue.h"
#include "script_host.h"
#include "server_network.h"

namespace {

constexpr size_t kChatLineBytes = 128;
constexpr size_t kChatLineCharacters = 127;

// UTF-8 continuation bytes have the top bits 10, so of the pair 0xC3 0xA9 the first byte counts
// and the second does not.
bool BeginsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The notification calls go out alike to one player and to everybody.
int ShowMessage(lua_State* L, const char* scriptName, bool toOnePlayer) {
    const int n = BeginScriptCall(L, scriptName);
    SendTarget target = ToAllClients();
    if (toOnePlayer) {
        const Player* player = FindJoinedPlayer(ReadId(L, 1));
        if (player == nullptr) return ReturnNothing(L, n);
        target = ToPlayerSlot(player->id);
    }
    // Without a player argument the text moves from position 2 to position 1.
    SendCall(rpc::ShowMessageToPlayer{ReadText(L, toOnePlayer ? 2 : 1)}, target);
    return ReturnNothing(L, n);
}

template <class Fade>
int ScreenFade(lua_State* L, const char* scriptName) {
    const int n = BeginScriptCall(L, scriptName);
    if (const Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        SendCall(Fade{ReadClampedInteger(L, 2)}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

}  // namespace

// The source is taken by value, so a caller may pass the same string for both parameters, as
// SendMessageToAll does.
void TruncateUtf8String(std::string text, std::string& destination) {
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (!BeginsCharacter(text[at])) continue;
        // Reached at the first byte of the 128th character, so the last one kept stays whole; with
        // 200 ASCII letters the cut is at 127.
        if (characters == kChatLineCharacters) {
            text.resize(at);
            break;
        }
        ++characters;
    }
    destination = std::move(text);
}

int SendMessageToPlayer(lua_State* L) {
    const int n = BeginScriptCall(L, "SendMessageToPlayer");
    if (const Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        const std::string text = ReadText(L, 2);
        // The limit here is in bytes: 128 ASCII letters fit, but only 42 three-byte characters
        // (126 bytes).
        SendCall(rpc::SendMessageToPlayer{std::string(CutAtCharacterBoundary(text, kChatLineBytes))},
                 ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

int SendMessageToAll(lua_State* L) {
    const int n = BeginScriptCall(L, "SendMessageToAll");
    rpc::SendMessageToPlayer call{ReadText(L, 1)};
    // The test counts bytes and the cut counts characters: 129 ASCII letters shrink to 127, while
    // 100 two-byte characters (200 bytes) go out whole.
    if (call.text.size() > kChatLineBytes) TruncateUtf8String(call.text, call.text);
    SendCall(call, ToAllClients());
    return ReturnNothing(L, n);
}

int ShowMessageToPlayer(lua_State* L) { return ShowMessage(L, "ShowMessageToPlayer", true); }

int ShowMessageToAll(lua_State* L) { return ShowMessage(L, "ShowMessageToAll", false); }

int PlayerScreenFadeOut(lua_State* L) { return ScreenFade<rpc::DoScreenFadeOut>(L, "PlayerScreenFadeOut"); }

int PlayerScreenFadeIn(lua_State* L) { return ScreenFade<rpc::DoScreenFadeIn>(L, "PlayerScreenFadeIn"); }

int StartPlayerScreenEffect(lua_State* L) {
    const int n = BeginScriptCall(L, "StartPlayerScreenEffect");
    if (const Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        SendCall(rpc::StartScreenEffect{ReadText(L, 2), ReadClampedInteger(L, 3), ReadBoolean(L, 4)},
                 ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

int StopPlayerScreenEffect(lua_State* L) {
    const int n = BeginScriptCall(L, "StopPlayerScreenEffect");
    if (const Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        SendCall(rpc::StopScreenEffect{ReadText(L, 2)}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

int StopPlayerScreenEffects(lua_State* L) {
    const int n = BeginScriptCall(L, "StopPlayerScreenEffects");
    if (const Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        SendCall(rpc::StopScreenEffects{}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}
