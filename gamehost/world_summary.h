#pragma once
// The world a host holds, in lines a person can read and a test can search: one line for the
// world's own state, then one per entity in handle order.
//
//   world clock 12:00:00 date 1/6/2016 weather "CLEAR" paused 0 blackout 0
//   ped 1001 model 0x0D7114C9 at 0.00 0.00 72.00 heading 0.0 health 200 armour 0 local
//   vehicle 1004 model 0x... at ... heading 90.0 health 1000 engine 1000.0 fuel 1000.0 ...
//   blip 1005 on 1003 at ... sprite 1 colour 0 name "~r~Error ~w~NoName"

#include <string>
#include <vector>

#include "world.h"

namespace gamehost {

std::vector<std::string> worldSummary(const World& world);
std::string entitySummary(const World& world, const Entity& entity);

}  // namespace gamehost
