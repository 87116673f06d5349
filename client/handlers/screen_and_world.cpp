/*
 * Carries out the rpc calls that show text, fade the screen, run screen effects and set clock,
 * date, weather and blackout, mostly by handing the call's fields to one game native. Message
 * texts and effect names pass through BoundedText first. ApplyTime, ApplyDate and
 * EndAllScreenEffects take plain values or nothing, so they can be used without an rpc object.
 */
#include "screen_and_world.h"

#include <cstdio>
#include <string>

#include "chat_box.h"
#include "handler_context.h"
#include "natives.h"
#include "screen_text.h"

namespace {

constexpr size_t kNotificationKeep = 127;
constexpr size_t kChatMessageKeep = 255;
// Starting and stopping an effect share this limit, so a name shortened at the start is shortened
// the same way at the stop and still matches.
constexpr size_t kEffectNameKeep = 31;

}  // namespace

void ApplyTime(int32_t hour, int32_t minute, int32_t second) {
    InvokeNativeIII(0x47C3B5848C3E45D8, hour, minute, second);
}

void ApplyDate(int32_t day, int32_t month, int32_t year) { InvokeNativeIII(0xB096419DF0D06CE7, day, month, year); }

void EndAllScreenEffects() { CallNative(0xB4EDDC19532BFB85); }

void OnShowMessageToPlayer(const rpc::ShowMessageToPlayer& call) {
    ShowNotification(BoundedText(call.text, kNotificationKeep).c_str());
}

void OnSendMessageToPlayer(const rpc::SendMessageToPlayer& call) {
    const std::string text = BoundedText(call.text, kChatMessageKeep);
    ChatBox::AddLine(text, kDefaultChatColour);
    // The text is written with fputs, not as a printf format, so a percent sign in a message stays
    // literal.
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void OnDoScreenFadeOut(const rpc::DoScreenFadeOut& call) { CallNative(0x891B5B39AC6302AF, call.milliseconds); }

void OnDoScreenFadeIn(const rpc::DoScreenFadeIn& call) { CallNative(0xD4E8E24955024033, call.milliseconds); }

void OnStartScreenEffect(const rpc::StartScreenEffect& call) {
    const std::string name = BoundedText(call.effectName, kEffectNameKeep);
    std::printf("Effect: %s\n", name.c_str());
    std::fflush(stdout);
    CallNative(0x2206BF9A37B7F724, name.c_str(), call.duration, call.looped);
}

void OnStopScreenEffect(const rpc::StopScreenEffect& call) {
    const std::string name = BoundedText(call.effectName, kEffectNameKeep);
    CallNative(0x068E835A1D0DC0E3, name.c_str());
}

void OnStopScreenEffects(const rpc::StopScreenEffects&) { EndAllScreenEffects(); }

void OnSetTime(const rpc::SetTime& call) { ApplyTime(call.hour, call.minute, call.second); }

void OnSetDate(const rpc::SetDate& call) { ApplyDate(call.day, call.month, call.year); }

void OnSetWeather(const rpc::SetWeather& call) {
    // PackArgument picks the slot encoding by type, so the cast matters: 1 as a float is pushed as
    // 0x3F800000, as an integer it would be pushed as 1.
    CallNative(0xFB5045B7C42B75BF, call.weatherName.c_str(), static_cast<float>(call.value));
}

void OnSetBlackout(const rpc::SetBlackout& call) { CallNative(0x1268615ACE24D504, call.on); }
