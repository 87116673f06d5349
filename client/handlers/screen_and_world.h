#pragma once
// Messages, fades and screen effects for the player, and the game's clock, date, weather and
// blackout for everybody.

#include <cstdint>

#include "rpc_catalogue.h"

void OnShowMessageToPlayer(const rpc::ShowMessageToPlayer& call);
void OnSendMessageToPlayer(const rpc::SendMessageToPlayer& call);
void OnDoScreenFadeOut(const rpc::DoScreenFadeOut& call);
void OnDoScreenFadeIn(const rpc::DoScreenFadeIn& call);
void OnStartScreenEffect(const rpc::StartScreenEffect& call);
void OnStopScreenEffect(const rpc::StopScreenEffect& call);
void OnStopScreenEffects(const rpc::StopScreenEffects& call);
void OnSetTime(const rpc::SetTime& call);
void OnSetDate(const rpc::SetDate& call);
void OnSetWeather(const rpc::SetWeather& call);
void OnSetBlackout(const rpc::SetBlackout& call);

void ApplyTime(int32_t hour, int32_t minute, int32_t second);
void ApplyDate(int32_t day, int32_t month, int32_t year);
void EndAllScreenEffects();
