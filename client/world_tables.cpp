/*
 * Holds the constant data that the world set-up walks through: scripts to stop, map sections to
 * request, sections to remove, and doors. StopGameScripts reads the first table, LoadMapSections
 * the two section lists, and GetDoorEntry picks door rows by index. A door row holds a model name
 * or null, a model hash used when the name is null, the door key, the position and the extra
 * call's value. Door keys are not unique, as rows 107 and 108 share 0x7733A113, so the index is
 * what identifies a row. The numbers behind the door rows are those indices and must stay in step
 * with the order.
 */
#include "world_tables.h"

// The game's own scripts, in the order they are stopped; 1 marks the few the client needs.
const GameScriptRow GameScriptTable[kGameScriptCount] = {
    {"abigail1", 0}, {"abigail2", 0}, {"achievement_controller", 0}, {"act_cinema", 0}, {"af_intro_t_sandy", 0},
    {"agency_heist1", 0}, {"agency_heist2", 0}, {"agency_heist3a", 0}, {"agency_heist3b", 0}, {"agency_prep1", 0},
    {"agency_prep2amb", 0}, {"aicover_test", 0}, {"ainewengland_test", 0}, {"altruist_cult", 0}, {"ambientblimp", 0},
    {"ambient_diving", 0}, {"ambient_mrsphilips", 0}, {"ambient_solomon", 0}, {"ambient_sonar", 0},
    {"ambient_tonya", 0}, {"ambient_tonyacall", 0}, {"ambient_tonyacall2", 0}, {"ambient_tonyacall5", 0},
    {"ambient_ufos", 0}, {"am_airstrike", 0}, {"am_ammo_drop", 0}, {"am_armwrestling", 0}, {"am_armybase", 0},
    {"am_backup_heli", 0}, {"am_boat_taxi", 0}, {"am_bru_box", 0}, {"am_car_mod_tut", 0}, {"am_challenges", 0},
    {"am_contact_requests", 0}, {"am_cp_collection", 0}, {"am_crate_drop", 0}, {"am_criminal_damage", 0},
    {"am_cr_securityvan", 0}, {"am_darts", 0}, {"am_dead_drop", 0}, {"am_destroy_veh", 0}, {"am_distract_cops", 0},
    {"am_doors", 0}, {"am_ferriswheel", 0}, {"am_gang_call", 0}, {"am_ga_pickups", 0}, {"am_heist_int", 0},
    {"am_heli_taxi", 0}, {"am_hold_up", 0}, {"am_hot_property", 0}, {"am_hot_target", 0}, {"am_hunt_the_beast", 0},
    {"am_imp_exp", 0}, {"am_joyrider", 0}, {"am_kill_list", 0}, {"am_king_of_the_castle", 0}, {"am_launcher", 0},
    {"am_lester_cut", 0}, {"am_lowrider_int", 0}, {"am_mission_launch", 0}, {"am_mp_carwash_launch", 0},
    {"am_mp_garage_control", 0}, {"am_mp_property_ext", 0}, {"am_mp_property_int", 0}, {"am_mp_yacht", 0},
    {"am_npc_invites", 0}, {"am_pass_the_parcel", 0}, {"am_penned_in", 0}, {"am_pi_menu", 0},
    {"am_plane_takedown", 0}, {"am_prison", 0}, {"am_prostitute", 0}, {"am_rollercoaster", 0},
    {"am_rontrevor_cut", 0}, {"am_taxi", 0}, {"am_vehicle_spawn", 1}, {"animal_controller", 0}, {"appbroadcast", 0},
    {"appcamera", 0}, {"appchecklist", 0}, {"appcontacts", 0}, {"appemail", 0}, {"appextraction", 0},
    {"apphs_sleep", 0}, {"appinternet", 0}, {"appjipmp", 0}, {"appmedia", 0}, {"appmpbossagency", 0},
    {"appmpemail", 0}, {"appmpjoblistnew", 0}, {"apporganiser", 0}, {"apprepeatplay", 0}, {"appsettings", 0},
    {"appsidetask", 0}, {"apptextmessage", 0}, {"apptrackify", 0}, {"appvlsi", 0}, {"appzit", 0}, {"armenian1", 0},
    {"armenian2", 0}, {"armenian3", 0}, {"assassin_bus", 0}, {"assassin_construction", 0}, {"assassin_hooker", 0},
    {"assassin_multi", 0}, {"assassin_rankup", 0}, {"assassin_valet", 0}, {"atm_trigger", 0}, {"audiotest", 0},
    {"autosave_controller", 0}, {"bailbond1", 0}, {"bailbond2", 0}, {"bailbond3", 0}, {"bailbond4", 0},
    {"bailbond_launcher", 0}, {"barry1", 0}, {"barry2", 0}, {"barry3", 0}, {"barry3a", 0}, {"barry3c", 0},
    {"barry4", 0}, {"benchmark", 0}, {"bigwheel", 0}, {"bj", 0}, {"blimptest", 0}, {"blip_controller", 1},
    {"bootycallhandler", 0}, {"bootycall_debug_controller", 0}, {"buddydeathresponse", 0},
    {"bugstar_mission_export", 0}, {"buildingsiteambience", 0}, {"building_controller", 0}, {"cablecar", 0},
    {"camera_test", 0}, {"cam_coord_sender", 1}, {"candidate_controller", 0}, {"carmod_shop", 0}, {"carsteal1", 0},
    {"carsteal2", 0}, {"carsteal3", 0}, {"carsteal4", 0}, {"carwash1", 0}, {"carwash2", 0}, {"car_roof_test", 0},
    {"celebrations", 0}, {"celebration_editor", 0}, {"cellphone_controller", 0}, {"cellphone_flashhand", 0},
    {"charactergoals", 0}, {"charanimtest", 0}, {"cheat_controller", 0}, {"chinese1", 0}, {"chinese2", 0},
    {"chop", 0}, {"clothes_shop_mp", 0}, {"clothes_shop_sp", 0}, {"code_controller", 0}, {"combat_test", 0},
    {"comms_controller", 0}, {"completionpercentage_controller", 0}, {"component_checker", 0},
    {"context_controller", 0}, {"controller_ambientarea", 0}, {"controller_races", 0}, {"controller_taxi", 0},
    {"controller_towing", 0}, {"controller_trafficking", 0}, {"coordinate_recorder", 1}, {"country_race", 0},
    {"country_race_controller", 0}, {"creation_startup", 0}, {"creator", 0}, {"custom_config", 0},
    {"cutscenemetrics", 0}, {"cutscenesamples", 0}, {"cutscene_test", 0}, {"darts", 0}, {"debug", 0},
    {"debug_app_select_screen", 0}, {"debug_launcher", 0}, {"density_test", 0}, {"dialogue_handler", 0},
    {"director_mode", 0}, {"docks2asubhandler", 0}, {"docks_heista", 0}, {"docks_heistb", 0}, {"docks_prep1", 0},
    {"docks_prep2b", 0}, {"docks_setup", 0}, {"dreyfuss1", 0}, {"drf1", 0}, {"drf2", 0}, {"drf3", 0}, {"drf4", 0},
    {"drf5", 0}, {"drunk", 0}, {"drunk_controller", 0}, {"dynamixtest", 0}, {"email_controller", 0},
    {"emergencycall", 0}, {"emergencycalllauncher", 0}, {"epscars", 0}, {"epsdesert", 0}, {"epsilon1", 0},
    {"epsilon2", 0}, {"epsilon3", 0}, {"epsilon4", 0}, {"epsilon5", 0}, {"epsilon6", 0}, {"epsilon7", 0},
    {"epsilon8", 0}, {"epsilontract", 0}, {"epsrobes", 0}, {"event_controller", 0}, {"exile1", 0}, {"exile2", 0},
    {"exile3", 0}, {"exile_city_denial", 0}, {"extreme1", 0}, {"extreme2", 0}, {"extreme3", 0}, {"extreme4", 0},
    {"fairgroundhub", 0}, {"fake_interiors", 0}, {"fameorshame_eps", 0}, {"fameorshame_eps_1", 0},
    {"fame_or_shame_set", 0}, {"family1", 0}, {"family1taxi", 0}, {"family2", 0}, {"family3", 0}, {"family4", 0},
    {"family5", 0}, {"family6", 0}, {"family_scene_f0", 0}, {"family_scene_f1", 0}, {"family_scene_m", 0},
    {"family_scene_t0", 0}, {"family_scene_t1", 0}, {"fanatic1", 0}, {"fanatic2", 0}, {"fanatic3", 0}, {"fbi1", 0},
    {"fbi2", 0}, {"fbi3", 0}, {"fbi4", 0}, {"fbi4_intro", 0}, {"fbi4_prep1", 0}, {"fbi4_prep2", 0},
    {"fbi4_prep3", 0}, {"fbi4_prep3amb", 0}, {"fbi4_prep4", 0}, {"fbi4_prep5", 0}, {"fbi5a", 0},
    {"filenames.txt", 0}, {"finalea", 0}, {"finaleb", 0}, {"finalec1", 0}, {"finalec2", 0}, {"finale_choice", 0},
    {"finale_credits", 0}, {"finale_endgame", 0}, {"finale_heist1", 0}, {"finale_heist2a", 0}, {"finale_heist2b", 0},
    {"finale_heist2_intro", 0}, {"finale_heist_prepa", 0}, {"finale_heist_prepb", 0}, {"finale_heist_prepc", 0},
    {"finale_heist_prepd", 0}, {"finale_heist_prepeamb", 0}, {"finale_intro", 0}, {"floating_help_controller", 0},
    {"flowintrotitle", 0}, {"flowstartaccept", 0}, {"flow_autoplay", 0}, {"flow_controller", 0}, {"flow_help", 0},
    {"flyunderbridges", 0}, {"fmmc_launcher", 0}, {"fmmc_playlist_controller", 0}, {"fm_bj_race_controler", 0},
    {"fm_capture_creator", 0}, {"fm_deathmatch_controler", 0}, {"fm_deathmatch_creator", 0},
    {"fm_hideout_controler", 0}, {"fm_hold_up_tut", 0}, {"fm_horde_controler", 0}, {"fm_impromptu_dm_controler", 0},
    {"fm_intro", 0}, {"fm_intro_cut_dev", 0}, {"fm_lts_creator", 0}, {"fm_maintain_cloud_header_data", 0},
    {"fm_maintain_transition_players", 0}, {"fm_main_menu", 0}, {"fm_mission_controller", 0},
    {"fm_mission_creator", 0}, {"fm_race_controler", 0}, {"fm_race_creator", 0}, {"forsalesigns", 0},
    {"fps_test", 0}, {"fps_test_mag", 0}, {"franklin0", 0}, {"franklin1", 0}, {"franklin2", 0}, {"freemode", 0},
    {"freemode_init", 0}, {"friendactivity", 0}, {"friends_controller", 0}, {"friends_debug_controller", 0},
    {"fullmap_test", 1}, {"fullmap_test_flow", 1}, {"game_server_test", 0}, {"gb_assault", 0}, {"gb_bellybeast", 0},
    {"gb_carjacking", 0}, {"gb_collect_money", 0}, {"gb_deathmatch", 0}, {"gb_finderskeepers", 0},
    {"gb_fivestar", 0}, {"gb_hunt_the_boss", 0}, {"gb_point_to_point", 0}, {"gb_rob_shop", 0}, {"gb_sightseer", 0},
    {"gb_terminate", 0}, {"gb_yacht_rob", 0}, {"general_test", 0}, {"golf", 0}, {"golf_ai_foursome", 0},
    {"golf_ai_foursome_putting", 0}, {"golf_mp", 0}, {"gpb_andymoon", 0}, {"gpb_baygor", 0}, {"gpb_billbinder", 0},
    {"gpb_clinton", 0}, {"gpb_griff", 0}, {"gpb_jane", 0}, {"gpb_jerome", 0}, {"gpb_jesse", 0}, {"gpb_mani", 0},
    {"gpb_mime", 0}, {"gpb_pameladrake", 0}, {"gpb_superhero", 0}, {"gpb_tonya", 0}, {"gpb_zombie", 0},
    {"gtest_airplane", 0}, {"gtest_avoidance", 0}, {"gtest_boat", 0}, {"gtest_divingfromcar", 0},
    {"gtest_divingfromcarwhilefleeing", 0}, {"gtest_helicopter", 0}, {"gtest_nearlymissedbycar", 0},
    {"gunclub_shop", 0}, {"gunfighttest", 0}, {"hairdo_shop_mp", 0}, {"hairdo_shop_sp", 0}, {"hao1", 0},
    {"headertest", 0}, {"heatmap_test", 0}, {"heatmap_test_flow", 0}, {"heist_ctrl_agency", 0},
    {"heist_ctrl_docks", 0}, {"heist_ctrl_finale", 0}, {"heist_ctrl_jewel", 0}, {"heist_ctrl_rural", 0},
    {"heli_gun", 0}, {"heli_streaming", 1}, {"hud_creator", 1}, {"hunting1", 0}, {"hunting2", 0},
    {"hunting_ambient", 0}, {"idlewarper", 0}, {"ingamehud", 1}, {"initial", 0}, {"jewelry_heist", 0},
    {"jewelry_prep1a", 0}, {"jewelry_prep1b", 0}, {"jewelry_prep2a", 0}, {"jewelry_setup1", 0}, {"josh1", 0},
    {"josh2", 0}, {"josh3", 0}, {"josh4", 0}, {"lamar1", 0}, {"laptop_trigger", 0}, {"launcher_abigail", 0},
    {"launcher_barry", 0}, {"launcher_basejumpheli", 0}, {"launcher_basejumppack", 0}, {"launcher_carwash", 0},
    {"launcher_darts", 0}, {"launcher_dreyfuss", 0}, {"launcher_epsilon", 0}, {"launcher_extreme", 0},
    {"launcher_fanatic", 0}, {"launcher_golf", 0}, {"launcher_hao", 0}, {"launcher_hunting", 0},
    {"launcher_hunting_ambient", 0}, {"launcher_josh", 0}, {"launcher_maude", 0}, {"launcher_minute", 0},
    {"launcher_mrsphilips", 0}, {"launcher_nigel", 0}, {"launcher_offroadracing", 0}, {"launcher_omega", 0},
    {"launcher_paparazzo", 0}, {"launcher_pilotschool", 0}, {"launcher_racing", 0}, {"launcher_rampage", 0},
    {"launcher_range", 0}, {"launcher_stunts", 0}, {"launcher_tennis", 0}, {"launcher_thelastone", 0},
    {"launcher_tonya", 0}, {"launcher_triathlon", 0}, {"launcher_yoga", 0}, {"lester1", 0}, {"lesterhandler", 0},
    {"letterscraps", 0}, {"line_activation_test", 0}, {"liverecorder", 0}, {"locates_tester", 0},
    {"luxe_veh_activity", 0}, {"magdemo", 0}, {"magdemo2", 0}, {"main", 0}, {"maintransition", 0},
    {"main_install", 0}, {"main_persistent", 0}, {"martin1", 0}, {"maude1", 0}, {"maude_postbailbond", 0},
    {"me_amanda1", 0}, {"me_jimmy1", 0}, {"me_tracey1", 0}, {"mg_race_to_point", 0}, {"michael1", 0},
    {"michael2", 0}, {"michael3", 0}, {"michael4", 0}, {"michael4leadout", 0}, {"minigame_ending_stinger", 0},
    {"minigame_stats_tracker", 0}, {"minute1", 0}, {"minute2", 0}, {"minute3", 0}, {"mission_race", 0},
    {"mission_repeat_controller", 0}, {"mission_stat_alerter", 0}, {"mission_stat_watcher", 0},
    {"mission_triggerer_a", 0}, {"mission_triggerer_b", 0}, {"mission_triggerer_c", 0}, {"mission_triggerer_d", 0},
    {"mpstatsinit", 0}, {"mptestbed", 0}, {"mp_awards", 0}, {"mp_fm_registration", 0}, {"mp_menuped", 0},
    {"mp_prop_global_block", 0}, {"mp_prop_special_global_block", 0}, {"mp_registration", 0},
    {"mp_save_game_global_block", 0}, {"mp_unlocks", 0}, {"mp_weapons", 0}, {"mrsphilips1", 0}, {"mrsphilips2", 0},
    {"murdermystery", 0}, {"navmeshtest", 0}, {"net_bot_brain", 0}, {"net_bot_simplebrain", 0},
    {"net_cloud_mission_loader", 0}, {"net_combat_soaktest", 0}, {"net_jacking_soaktest", 0},
    {"net_rank_tunable_loader", 0}, {"net_session_soaktest", 0}, {"net_tunable_check", 0}, {"nigel1", 0},
    {"nigel1a", 0}, {"nigel1b", 0}, {"nigel1c", 0}, {"nigel1d", 0}, {"nigel2", 0}, {"nigel3", 0}, {"nodeviewer", 0},
    {"ob_abatdoor", 0}, {"ob_abattoircut", 0}, {"ob_airdancer", 0}, {"ob_bong", 0}, {"ob_cashregister", 0},
    {"ob_drinking_shots", 0}, {"ob_foundry_cauldron", 0}, {"ob_franklin_beer", 0}, {"ob_franklin_tv", 0},
    {"ob_franklin_wine", 0}, {"ob_huffing_gas", 0}, {"ob_mp_bed_high", 0}, {"ob_mp_bed_low", 0},
    {"ob_mp_bed_med", 0}, {"ob_mp_shower_med", 0}, {"ob_mp_stripper", 0}, {"ob_mr_raspberry_jam", 0},
    {"ob_poledancer", 0}, {"ob_sofa_franklin", 0}, {"ob_sofa_michael", 0}, {"ob_telescope", 0}, {"ob_tv", 0},
    {"ob_vend1", 0}, {"ob_vend2", 0}, {"ob_wheatgrass", 0}, {"offroad_races", 0}, {"omega1", 0}, {"omega2", 0},
    {"paparazzo1", 0}, {"paparazzo2", 0}, {"paparazzo3", 0}, {"paparazzo3a", 0}, {"paparazzo3b", 0},
    {"paparazzo4", 0}, {"paradise", 0}, {"paradise2", 0}, {"pausemenu", 1}, {"pausemenu_example", 1},
    {"pausemenu_map", 1}, {"pausemenu_multiplayer", 1}, {"pausemenu_sp_repeat", 1}, {"pb_busker", 0},
    {"pb_homeless", 0}, {"pb_preacher", 0}, {"pb_prostitute", 0}, {"photographymonkey", 0},
    {"photographywildlife", 0}, {"physics_perf_test", 0}, {"physics_perf_test_launcher", 0}, {"pickuptest", 0},
    {"pickupvehicles", 1}, {"pickup_controller", 0}, {"pilot_school", 0}, {"pilot_school_mp", 0}, {"pi_menu", 0},
    {"placeholdermission", 0}, {"placementtest", 0}, {"planewarptest", 0}, {"player_controller", 0},
    {"player_controller_b", 0}, {"player_scene_ft_franklin1", 0}, {"player_scene_f_lamgraff", 0},
    {"player_scene_f_lamtaunt", 0}, {"player_scene_f_taxi", 0}, {"player_scene_mf_traffic", 0},
    {"player_scene_m_cinema", 0}, {"player_scene_m_fbi2", 0}, {"player_scene_m_kids", 0},
    {"player_scene_m_shopping", 0}, {"player_scene_t_bbfight", 0}, {"player_scene_t_chasecar", 0},
    {"player_scene_t_insult", 0}, {"player_scene_t_park", 0}, {"player_scene_t_tie", 0},
    {"player_timetable_scene", 0}, {"playthrough_builder", 0}, {"pm_defend", 0}, {"pm_delivery", 0},
    {"pm_gang_attack", 0}, {"pm_plane_promotion", 0}, {"pm_recover_stolen", 0}, {"postkilled_bailbond2", 0},
    {"postrc_barry1and2", 0}, {"postrc_barry4", 0}, {"postrc_epsilon4", 0}, {"postrc_nigel3", 0},
    {"profiler_registration", 0}, {"prologue1", 0}, {"prop_drop", 0}, {"racetest", 0}, {"rampage1", 0},
    {"rampage2", 0}, {"rampage3", 0}, {"rampage4", 0}, {"rampage5", 0}, {"rampage_controller", 0},
    {"randomchar_controller", 0}, {"range_modern", 0}, {"range_modern_mp", 0}, {"replay_controller", 0},
    {"rerecord_recording", 0}, {"respawn_controller", 0}, {"restrictedareas", 0}, {"re_abandonedcar", 0},
    {"re_accident", 0}, {"re_armybase", 0}, {"re_arrests", 0}, {"re_atmrobbery", 0}, {"re_bikethief", 0},
    {"re_border", 0}, {"re_burials", 0}, {"re_bus_tours", 0}, {"re_cartheft", 0}, {"re_chasethieves", 0},
    {"re_crashrescue", 0}, {"re_cultshootout", 0}, {"re_dealgonewrong", 0}, {"re_domestic", 0},
    {"re_drunkdriver", 0}, {"re_duel", 0}, {"re_gangfight", 0}, {"re_gang_intimidation", 0},
    {"re_getaway_driver", 0}, {"re_hitch_lift", 0}, {"re_homeland_security", 0}, {"re_lossantosintl", 0},
    {"re_lured", 0}, {"re_monkey", 0}, {"re_mountdance", 0}, {"re_muggings", 0}, {"re_paparazzi", 0},
    {"re_prison", 0}, {"re_prisonerlift", 0}, {"re_prisonvanbreak", 0}, {"re_rescuehostage", 0}, {"re_seaplane", 0},
    {"re_securityvan", 0}, {"re_shoprobbery", 0}, {"re_snatched", 0}, {"re_stag_do", 0}, {"re_yetarian", 0},
    {"rollercoaster", 0}, {"rural_bank_heist", 0}, {"rural_bank_prep1", 0}, {"rural_bank_setup", 0},
    {"savegame_bed", 0}, {"save_anywhere", 0}, {"scaleformgraphictest", 0}, {"scaleformminigametest", 0},
    {"scaleformprofiling", 0}, {"scaleformtest", 0}, {"scene_builder", 0}, {"sclub_front_bouncer", 0},
    {"scripted_cam_editor", 0}, {"scriptplayground", 0}, {"scripttest1", 0}, {"scripttest2", 0}, {"scripttest3", 0},
    {"scripttest4", 0}, {"script_metrics", 0}, {"sctv", 0}, {"sc_lb_global_block", 0}, {"selector", 0},
    {"selector_example", 0}, {"selling_short_1", 0}, {"selling_short_2", 0}, {"shooting_camera", 0},
    {"shoprobberies", 0}, {"shop_controller", 0}, {"shot_bikejump", 0}, {"shrinkletter", 0}, {"sh_intro_f_hills", 0},
    {"sh_intro_m_home", 0}, {"smoketest", 0}, {"social_controller", 0}, {"solomon1", 0}, {"solomon2", 0},
    {"solomon3", 0}, {"spaceshipparts", 0}, {"spawn_activities", 0}, {"speech_reverb_tracker", 0},
    {"spmc_instancer", 0}, {"spmc_preloader", 0}, {"sp_dlc_registration", 0}, {"sp_editor_mission_instance", 0},
    {"sp_menuped", 0}, {"sp_pilotschool_reg", 0}, {"standard_global_init", 0}, {"standard_global_reg", 0},
    {"startup", 0}, {"startup_install", 0}, {"startup_locationtest", 0}, {"startup_positioning", 0},
    {"startup_smoketest", 0}, {"stats_controller", 0}, {"stock_controller", 0}, {"streaming", 0}, {"stripclub", 0},
    {"stripclub_drinking", 0}, {"stripclub_mp", 0}, {"stripperhome", 0}, {"stunt_plane_races", 0}, {"tasklist_1", 0},
    {"tattoo_shop", 0}, {"taxilauncher", 0}, {"taxiservice", 0}, {"taxitutorial", 0}, {"taxi_clowncar", 0},
    {"taxi_cutyouin", 0}, {"taxi_deadline", 0}, {"taxi_followcar", 0}, {"taxi_gotyounow", 0},
    {"taxi_gotyourback", 0}, {"taxi_needexcitement", 0}, {"taxi_procedural", 0}, {"taxi_takeiteasy", 0},
    {"taxi_taketobest", 0}, {"tempalpha", 0}, {"temptest", 0}, {"tennis", 0}, {"tennis_ambient", 0},
    {"tennis_family", 0}, {"tennis_network_mp", 0}, {"test_startup", 0}, {"thelastone", 0}, {"timershud", 1},
    {"title_update_registration", 0}, {"tonya1", 0}, {"tonya2", 0}, {"tonya3", 0}, {"tonya4", 0}, {"tonya5", 0},
    {"towing", 0}, {"traffickingsettings", 0}, {"traffickingteleport", 0}, {"traffick_air", 0},
    {"traffick_ground", 0}, {"train_create_widget", 0}, {"train_tester", 0}, {"trevor1", 0}, {"trevor2", 0},
    {"trevor3", 0}, {"trevor4", 0}, {"triathlonsp", 0}, {"tunables_registration", 0}, {"tuneables_processing", 0},
    {"ufo", 0}, {"ugc_global_registration", 0}, {"underwaterpickups", 0}, {"utvc", 0}, {"vehicle_ai_test", 0},
    {"vehicle_force_widget", 0}, {"vehicle_gen_controller", 0}, {"vehicle_plate", 0}, {"veh_play_widget", 0},
    {"walking_ped", 0}, {"wardrobe_mp", 0}, {"wardrobe_sp", 0}, {"weapon_audio_widget", 0}, {"wp_partyboombox", 0},
    {"xml_menus", 0}, {"yoga", 0}, {"ambjimslocks", 0}, {"respawn_controller", 0},
};

// Passed to the request native one at a time, in this order, after everything in
// RemovedMapSections has been handled. The names are handed over exactly as spelled, including
// their mixed case. The bound comes from kIplRequestCount, so adding or dropping a name means
// changing that constant as well: too many names do not compile, while too few leave null pointers
// at the end that LoadMapSections would pass on without a check. The entry ufo also occurs in
// GameScriptTable, but there it names a script; the two tables are read by different natives and
// do not affect each other.
const char* const IplRequestTable[kIplRequestCount] = {
    "hei_yacht_heist", "hei_yacht_heist_Bar", "hei_yacht_heist_Bedrm", "hei_yacht_heist_Bridge",
    "hei_yacht_heist_DistantLights", "hei_yacht_heist_enginrm", "hei_yacht_heist_LODLights",
    "hei_yacht_heist_Lounge", "post_hiest_unload", "Coroner_Int_on", "cargoship", "hei_carrier",
    "hei_carrier_DistantLights", "hei_Carrier_int1", "hei_Carrier_int2", "hei_Carrier_int3", "hei_Carrier_int4",
    "hei_Carrier_int5", "hei_Carrier_int6", "hei_carrier_LODLights", "farm", "farm_props", "farmint", "FIBlobby",
    "canyonriver01_traincrash", "railing_end?", "CS1_02_cf_onmission1", "CS1_02_cf_onmission2",
    "CS1_02_cf_onmission3", "CS1_02_cf_onmission4", "ufo", "facelobby",
    "hei_dt1_19_interior_0_heist_police_dlc_milo_",
};

// Handled before any request is made. Several names have a counterpart in IplRequestTable:
// facelobbyfake and facelobby, FIBlobbyfake and FIBlobby, farmint_cap and farmint, canyonriver01
// and canyonriver01_traincrash, and CS1_02_cf_offmission with the five CS1_02_cf_onmission
// entries. When one side of such a pair is changed, check the other too, since the lists are
// separate and nothing in the code links them. A name placed in both lists would be removed first
// and then requested. The bound kRemovedMapSectionCount must match the number of names, because
// unfilled places would be null pointers and LoadMapSections does not test for them.
const char* const RemovedMapSections[kRemovedMapSectionCount] = {
    "facelobbyfake", "jewel2fake", "bh1_16_refurb", "farmint_cap", "railing_start", "canyonriver01",
    "CS1_02_cf_offmission", "FIBlobbyfake",
};

// Model, door key, position and the value of the extra door-key call (-1: none). Positions
// not known here are 0, 0, 0 until they are taken from the game.
const DoorRow DoorTable[kDoorCount] = {
    {"v_ilev_bs_door", 0, 0x6B918EA1, {133.0f, -1711.0f, 29.0f}, -1},  // 0
    {"v_ilev_bs_door", 0, 0x53A940AB, {0.0f, 0.0f, 0.0f}, -1},  // 1
    {"v_ilev_bs_door", 0, 0x86EF4558, {0.0f, 0.0f, 0.0f}, -1},  // 2
    {"v_ilev_bs_door", 0, 0x6B1985F9, {0.0f, 0.0f, 0.0f}, -1},  // 3
    {"v_ilev_bs_door", 0, 0x05BB2ED2, {0.0f, 0.0f, 0.0f}, -1},  // 4
    {"v_ilev_bs_door", 0, 0xEF3F0B86, {0.0f, 0.0f, 0.0f}, -1},  // 5
    {"v_ilev_hd_door_l", 0, 0x0AEC2A1A, {0.0f, 0.0f, 0.0f}, -1},  // 6
    {"v_ilev_hd_door_r", 0, 0x2D336EA8, {0.0f, 0.0f, 0.0f}, -1},  // 7
    {"v_ilev_cs_door01", 0, 0xC04458CF, {0.0f, 0.0f, 0.0f}, -1},  // 8
    {"v_ilev_cs_door01_r", 0, 0x75554302, {0.0f, 0.0f, 0.0f}, -1},  // 9
    {"v_ilev_cs_door01", 0, 0x8039A343, {0.0f, 0.0f, 0.0f}, -1},  // 10
    {"v_ilev_cs_door01_r", 0, 0xAC597B82, {0.0f, 0.0f, 0.0f}, -1},  // 11
    {"v_ilev_cs_door01", 0, 0x8BC342BA, {0.0f, 0.0f, 0.0f}, -1},  // 12
    {"v_ilev_cs_door01_r", 0, 0x49173D5F, {0.0f, 0.0f, 0.0f}, -1},  // 13
    {"v_ilev_cs_door01", 0, 0x4104CC95, {0.0f, 0.0f, 0.0f}, -1},  // 14
    {"v_ilev_cs_door01_r", 0, 0x357C3584, {0.0f, 0.0f, 0.0f}, -1},  // 15
    {"v_ilev_cs_door01", 0, 0x4152D190, {0.0f, 0.0f, 0.0f}, -1},  // 16
    {"v_ilev_cs_door01_r", 0, 0x2FCD2E89, {0.0f, 0.0f, 0.0f}, -1},  // 17
    {"v_ilev_cs_door01", 0, 0xF5FC937D, {0.0f, 0.0f, 0.0f}, -1},  // 18
    {"v_ilev_cs_door01_r", 0, 0x8C9DC0BD, {0.0f, 0.0f, 0.0f}, -1},  // 19
    {"v_ilev_cs_door01", 0, 0x70B93241, {0.0f, 0.0f, 0.0f}, -1},  // 20
    {"v_ilev_cs_door01_r", 0, 0x49B4E441, {0.0f, 0.0f, 0.0f}, -1},  // 21
    {"v_ilev_clothmiddoor", 0, 0x7610BDED, {0.0f, 0.0f, 0.0f}, -1},  // 22
    {"v_ilev_clothmiddoor", 0, 0x50A152BD, {0.0f, 0.0f, 0.0f}, -1},  // 23
    {"v_ilev_clothmiddoor", 0, 0xDE3B10AB, {0.0f, 0.0f, 0.0f}, -1},  // 24
    {"v_ilev_clothmiddoor", 0, 0x4C93B88A, {0.0f, 0.0f, 0.0f}, -1},  // 25
    {"v_ilev_ch_glassdoor", 0, 0x0F9B8B5A, {0.0f, 0.0f, 0.0f}, -1},  // 26
    {"v_ilev_ch_glassdoor", 0, 0x0CF90621, {0.0f, 0.0f, 0.0f}, -1},  // 27
    {"v_ilev_ch_glassdoor", 0, 0x6B5B357A, {0.0f, 0.0f, 0.0f}, -1},  // 28
    {"v_ilev_ch_glassdoor", 0, 0x817161A6, {0.0f, 0.0f, 0.0f}, -1},  // 29
    {"v_ilev_ch_glassdoor", 0, 0x4E3E0F3D, {0.0f, 0.0f, 0.0f}, -1},  // 30
    {"v_ilev_ch_glassdoor", 0, 0xDC882BD3, {0.0f, 0.0f, 0.0f}, -1},  // 31
    {"v_ilev_ta_door", 0, 0xF030709F, {0.0f, 0.0f, 0.0f}, -1},  // 32
    {nullptr, 0xB7B3D4C7, 0xB36A7A60, {1859.89f, 3749.79f, 33.18f}, -1},  // 33
    {nullptr, 0xB7B3D4C7, 0x1204D709, {0.0f, 0.0f, 0.0f}, -1},  // 34
    {"v_ilev_ta_door", 0, 0xD75B3EC1, {0.0f, 0.0f, 0.0f}, -1},  // 35
    {"v_ilev_ta_door", 0, 0x83A1ACAC, {0.0f, 0.0f, 0.0f}, -1},  // 36
    {"v_ilev_ta_door", 0, 0xA6CEF378, {0.0f, 0.0f, 0.0f}, -1},  // 37
    {"v_ilev_mm_doorm_l", 0, 0x8301B653, {-817.0f, 179.0f, 73.0f}, 0},  // 38
    {"v_ilev_mm_doorm_r", 0, 0x813232B0, {0.0f, 0.0f, 0.0f}, 0},  // 39
    {"prop_ld_garaged_01", 0, 0x899722D3, {0.0f, 0.0f, 0.0f}, 0},  // 40
    {"prop_bh1_48_backdoor_l", 0, 0x2E413ABC, {0.0f, 0.0f, 0.0f}, 0},  // 41
    {"prop_bh1_48_backdoor_r", 0, 0x29A1143B, {0.0f, 0.0f, 0.0f}, 0},  // 42
    {"prop_bh1_48_backdoor_l", 0, 0x1FE49E03, {0.0f, 0.0f, 0.0f}, 0},  // 43
    {"prop_bh1_48_backdoor_r", 0, 0x1C4AF98F, {0.0f, 0.0f, 0.0f}, 0},  // 44
    {"prop_bh1_48_gate_1", 0, 0x8A139784, {0.0f, 0.0f, 0.0f}, 0},  // 45
    {"v_ilev_mm_windowwc", 0, 0x9AA652E9, {0.0f, 0.0f, 0.0f}, 0},  // 46
    {"v_ilev_fa_frontdoor", 0, 0x249850A4, {0.0f, 0.0f, 0.0f}, 0},  // 47
    {"v_ilev_fh_frntdoor", 0, 0xEFC0E6F6, {0.0f, 0.0f, 0.0f}, 0},  // 48
    {"prop_sc1_21_g_door_01", 0, 0xC1F88B66, {0.0f, 0.0f, 0.0f}, 0},  // 49
    {"v_ilev_fh_frontdoor", 0, 0x479926FE, {0.0f, 0.0f, 0.0f}, 0},  // 50
    {"v_ilev_trevtraildr", 0, 0x677EC742, {0.0f, 0.0f, 0.0f}, 0},  // 51
    {"prop_cs4_10_tr_gd_01", 0, 0x4265A13E, {0.0f, 0.0f, 0.0f}, -1},  // 52
    {"v_ilev_trev_doorfront", 0, 0xAED75F6A, {0.0f, 0.0f, 0.0f}, 0},  // 53
    {"prop_com_ls_door_01", 0, 0x90799222, {0.0f, 0.0f, 0.0f}, -1},  // 54
    {"prop_id2_11_gdoor", 0, 0x459F7C6B, {0.0f, 0.0f, 0.0f}, -1},  // 55
    {"prop_com_ls_door_01", 0, 0x47E780FF, {0.0f, 0.0f, 0.0f}, -1},  // 56
    {"v_ilev_carmod3door", 0, 0xC21E9E89, {0.0f, 0.0f, 0.0f}, -1},  // 57
    {"v_ilev_carmod3door", 0, 0x478DA961, {0.0f, 0.0f, 0.0f}, -1},  // 58
    {"v_ilev_carmod3door", 0, 0x52E90A75, {0.0f, 0.0f, 0.0f}, -1},  // 59
    {"v_ilev_carmod3door", 0, 0xE4A12DDF, {0.0f, 0.0f, 0.0f}, -1},  // 60
    {"v_ilev_janitor_frontdoor", 0, 0xF0F6743C, {0.0f, 0.0f, 0.0f}, -1},  // 61
    {"v_ilev_ss_door8", 0, 0xCEC320E2, {0.0f, 0.0f, 0.0f}, -1},  // 62
    {"v_ilev_ss_door7", 0, 0x2D865E67, {0.0f, 0.0f, 0.0f}, -1},  // 63
    {"v_ilev_ss_door02", 0, 0xCBDAD417, {0.0f, 0.0f, 0.0f}, -1},  // 64
    {"v_ilev_ss_door03", 0, 0xA7BC7A3B, {0.0f, 0.0f, 0.0f}, -1},  // 65
    {"v_ilev_store_door", 0, 0x38968F6D, {0.0f, 0.0f, 0.0f}, -1},  // 66
    {nullptr, 0xB7B3D4C7, 0x0CA5CE57, {0.0f, 0.0f, 0.0f}, -1},  // 67
    {nullptr, 0xB7B3D4C7, 0xF8762600, {0.0f, 0.0f, 0.0f}, -1},  // 68
    {"v_ilev_ss_door04", 0, 0x693E01A8, {0.0f, 0.0f, 0.0f}, -1},  // 69
    {"prop_ron_door_01", 0, 0x2F397905, {0.0f, 0.0f, 0.0f}, 2},  // 70
    {"prop_ron_door_01", 0, 0x2192DDB8, {0.0f, 0.0f, 0.0f}, 2},  // 71
    {"prop_ron_door_01", 0, 0xD4AAF76D, {0.0f, 0.0f, 0.0f}, 2},  // 72
    {"v_ilev_bank4door02", 0, 0x0A9F8B6B, {0.0f, 0.0f, 0.0f}, -1},  // 73
    {"v_ilev_bank4door01", 0, 0x6E67D2FA, {0.0f, 0.0f, 0.0f}, -1},  // 74
    {"v_ilev_lester_doorfront", 0, 0xDE5262E2, {0.0f, 0.0f, 0.0f}, -1},  // 75
    {"v_ilev_lester_doorveranda", 0, 0x621E986A, {0.0f, 0.0f, 0.0f}, -1},  // 76
    {"v_ilev_lester_doorveranda", 0, 0x0C2FEC8E, {0.0f, 0.0f, 0.0f}, -1},  // 77
    {"v_ilev_deviantfrontdoor", 0, 0x7A03D0CA, {0.0f, 0.0f, 0.0f}, -1},  // 78
    {"prop_com_gar_door_01", 0, 0x548188CD, {0.0f, 0.0f, 0.0f}, -1},  // 79
    {"v_ilev_cs_door", 0, 0xF9A7537E, {0.0f, 0.0f, 0.0f}, 2},  // 80
    {"prop_strip_door_01", 0, 0x6DB3F686, {0.0f, 0.0f, 0.0f}, -1},  // 81
    {"prop_magenta_door", 0, 0x526C3FF3, {0.0f, 0.0f, 0.0f}, -1},  // 82
    {"prop_motel_door_09", 0, 0x0DDC38EF, {0.0f, 0.0f, 0.0f}, -1},  // 83
    {"v_ilev_gangsafedoor", 0, 0x4B88A611, {974.0f, -1839.0f, 36.0f}, 3},  // 84
    {"v_ilev_gangsafedoor", 0, 0x8EBCAB6D, {0.0f, 0.0f, 0.0f}, 3},  // 85
    {"v_ilev_ra_door1_l", 0, 0x7BDA4229, {0.0f, 0.0f, 0.0f}, -1},  // 86
    {"v_ilev_ra_door1_r", 0, 0x82B4D16A, {0.0f, 0.0f, 0.0f}, -1},  // 87
    {"prop_cs6_03_door_l", 0, 0x8E67E744, {0.0f, 0.0f, 0.0f}, -1},  // 88
    {"prop_cs6_03_door_r", 0, 0x94E375C7, {0.0f, 0.0f, 0.0f}, -1},  // 89
    {"v_ilev_ra_door1_l", 0, 0xFC4A5DE1, {0.0f, 0.0f, 0.0f}, -1},  // 90
    {"v_ilev_ra_door1_r", 0, 0x990D333D, {0.0f, 0.0f, 0.0f}, -1},  // 91
    {"v_ilev_ra_door1_l", 0, 0xDE752237, {0.0f, 0.0f, 0.0f}, -1},  // 92
    {"v_ilev_ra_door1_r", 0, 0x75CDECBF, {0.0f, 0.0f, 0.0f}, -1},  // 93
    {"prop_gar_door_01", 0, 0x4FEEAB87, {0.0f, 0.0f, 0.0f}, -1},  // 94
    {"prop_gar_door_02", 0, 0x9EC1C92C, {0.0f, 0.0f, 0.0f}, -1},  // 95
    {"prop_map_door_01", 0, 0x956610D7, {0.0f, 0.0f, 0.0f}, -1},  // 96
    {"v_ilev_fib_door1", 0, 0x92D8C222, {0.0f, 0.0f, 0.0f}, -1},  // 97
    {"v_ilev_tort_door", 0, 0x39739866, {0.0f, 0.0f, 0.0f}, -1},  // 98
    {"v_ilev_bl_shutter2", 0, 0x69AF302C, {0.0f, 0.0f, 0.0f}, 2},  // 99
    {"v_ilev_bl_shutter2", 0, 0xB099BE68, {0.0f, 0.0f, 0.0f}, 2},  // 100
    {"v_ilev_rc_door3_l", 0, 0x9402ADFE, {0.0f, 0.0f, 0.0f}, 2},  // 101
    {"v_ilev_rc_door3_r", 0, 0x5FDFC5B9, {0.0f, 0.0f, 0.0f}, 2},  // 102
    {"v_ilev_rc_door3_l", 0, 0xA936772C, {0.0f, 0.0f, 0.0f}, 2},  // 103
    {"v_ilev_rc_door3_r", 0, 0x3842153D, {0.0f, 0.0f, 0.0f}, 2},  // 104
    {"v_ilev_ss_door04", 0, 0xFAB0F874, {0.0f, 0.0f, 0.0f}, -1},  // 105
    {nullptr, 0x1C8F29BC, 0xC8D61D80, {0.0f, 0.0f, 0.0f}, -1},  // 106
    {"prop_epsilon_door_l", 0, 0x7733A113, {0.0f, 0.0f, 0.0f}, -1},  // 107
    {"prop_epsilon_door_r", 0, 0x7733A113, {0.0f, 0.0f, 0.0f}, -1},  // 108
    {"v_ilev_cm_door1", 0, 0x5BB47EBE, {0.0f, 0.0f, 0.0f}, -1},  // 109
    {"prop_ch2_09c_garage_door", 0, 0xC6A92236, {0.0f, 0.0f, 0.0f}, -1},  // 110
    {"v_ilev_door_orangesolid", 0, 0x965A35F0, {0.0f, 0.0f, 0.0f}, -1},  // 111
    {"prop_magenta_door", 0, 0xFD3C6106, {0.0f, 0.0f, 0.0f}, -1},  // 112
    {"prop_cs4_05_tdoor", 0, 0xEAA4BBD7, {0.0f, 0.0f, 0.0f}, -1},  // 113
    {"v_ilev_housedoor1", 0, 0xB6369857, {0.0f, 0.0f, 0.0f}, -1},  // 114
    {"v_ilev_fh_frntdoor", 0, 0x58A7877F, {0.0f, 0.0f, 0.0f}, -1},  // 115
    {"p_cut_door_03", 0, 0xF42192E5, {0.0f, 0.0f, 0.0f}, -1},  // 116
    {"p_cut_door_02", 0, 0xCA87C509, {0.0f, 0.0f, 0.0f}, -1},  // 117
    {"v_ilev_po_door", 0, 0xCC794C91, {0.0f, 0.0f, 0.0f}, -1},  // 118
    {"prop_ss1_10_door_l", 0, 0xF3937748, {0.0f, 0.0f, 0.0f}, -1},  // 119
    {"prop_ss1_10_door_r", 0, 0xC45498DB, {0.0f, 0.0f, 0.0f}, -1},  // 120
    {"v_ilev_fibl_door02", 0, 0x2D1D4AFB, {0.0f, 0.0f, 0.0f}, -1},  // 121
    {"v_ilev_fibl_door01", 0, 0x1C6E29AD, {0.0f, 0.0f, 0.0f}, -1},  // 122
    {"v_ilev_ct_door01", 0, 0x7C136B13, {0.0f, 0.0f, 0.0f}, -1},  // 123
    {"v_ilev_ct_door01", 0, 0x7C136B13, {0.0f, 0.0f, 0.0f}, -1},  // 124
    {"ap1_02_door_l", 0, 0x0A21772D, {0.0f, 0.0f, 0.0f}, -1},  // 125
    {"ap1_02_door_r", 0, 0x128D0804, {0.0f, 0.0f, 0.0f}, -1},  // 126
    {"v_ilev_gtdoor", 0, 0x4B0BD273, {0.0f, 0.0f, 0.0f}, -1},  // 127
    {"v_ilev_fb_doorshortl", 0, 0xA2D4904F, {0.0f, 0.0f, 0.0f}, -1},  // 128
    {"v_ilev_fb_doorshortr", 0, 0x2D3FA523, {0.0f, 0.0f, 0.0f}, -1},  // 129
    {"v_ilev_fb_door01", 0, 0xFAF82BB5, {0.0f, 0.0f, 0.0f}, -1},  // 130
    {"v_ilev_fb_door02", 0, 0xE477FEB5, {0.0f, 0.0f, 0.0f}, -1},  // 131
    {"prop_damdoor_01", 0, 0xCB4E72F0, {0.0f, 0.0f, 0.0f}, -1},  // 132
    {"v_ilev_genbankdoor2", 0, 0x0E87D246, {0.0f, 0.0f, 0.0f}, 2},  // 133
    {"v_ilev_genbankdoor1", 0, 0x2A908A2B, {0.0f, 0.0f, 0.0f}, 2},  // 134
    {nullptr, 0xB965B659, 0x636D4AE0, {-1051.402f, -474.6847f, 36.6199f}, 1},  // 135
    {nullptr, 0xB965B659, 0x5264F117, {0.0f, 0.0f, 0.0f}, 1},  // 136
    {nullptr, 0x4951D513, 0xC65FF0DC, {0.0f, 0.0f, 0.0f}, 1},  // 137
    {nullptr, 0x4951D513, 0x84B160CC, {0.0f, 0.0f, 0.0f}, 1},  // 138
    {"v_ilev_roc_door4", 0, 0x99AFC840, {0.0f, 0.0f, 0.0f}, -1},  // 139
    {"v_ilev_roc_door4", 0, 0x7FF114C7, {0.0f, 0.0f, 0.0f}, -1},  // 140
    {"p_jewel_door_l", 0, 0x6FC17308, {0.0f, 0.0f, 0.0f}, 2},  // 141
    {"p_jewel_door_r1", 0, 0x8AE0294D, {0.0f, 0.0f, 0.0f}, 2},  // 142
    {"v_ilev_j2_door", 0, 0xEE7A4B56, {0.0f, 0.0f, 0.0f}, 2},  // 143
    {"v_ilev_j2_door", 0, 0xD13290C7, {0.0f, 0.0f, 0.0f}, 2},  // 144
    {nullptr, 0x9817FF83, 0x74523DE8, {231.62f, 216.23f, 106.4f}, 2},  // 145
    {nullptr, 0x9817FF83, 0xE649A1DD, {0.0f, 0.0f, 0.0f}, 2},  // 146
    {"v_ilev_bk_door", 0, 0x1A465DD3, {0.0f, 0.0f, 0.0f}, 2},  // 147
    {nullptr, 0xF2C06AFF, 0xEA2D16DE, {0.0f, 0.0f, 0.0f}, 2},  // 148
    {"v_ilev_shrf2door", 0, 0xDCEC4675, {0.0f, 0.0f, 0.0f}, -1},  // 149
    {"v_ilev_shrf2door", 0, 0x6C36650B, {0.0f, 0.0f, 0.0f}, -1},  // 150
    {"v_ilev_shrfdoor", 0, 0x5029B9A4, {0.0f, 0.0f, 0.0f}, -1},  // 151
    {"prop_bhhotel_door_l", 0, 0xECDF96A9, {0.0f, 0.0f, 0.0f}, 2},  // 152
    {"prop_bhhotel_door_r", 0, 0x5A1B7123, {0.0f, 0.0f, 0.0f}, 2},  // 153
    {"prop_bhhotel_door_l", 0, 0xA5896609, {0.0f, 0.0f, 0.0f}, 2},  // 154
    {"prop_bhhotel_door_r", 0, 0xBED718A0, {0.0f, 0.0f, 0.0f}, 2},  // 155
    {"prop_bhhotel_door_l", 0, 0x715EF4EC, {0.0f, 0.0f, 0.0f}, 2},  // 156
    {"prop_bhhotel_door_r", 0, 0xE57D5D27, {0.0f, 0.0f, 0.0f}, 2},  // 157
    {"prop_ch3_04_door_01l", 0, 0x18156DFA, {0.0f, 0.0f, 0.0f}, 2},  // 158
    {"prop_ch3_04_door_01r", 0, 0xAB8314D3, {0.0f, 0.0f, 0.0f}, 2},  // 159
    {"prop_ch3_01_trlrdoor_l", 0, 0xADFA9E01, {0.0f, 0.0f, 0.0f}, 2},  // 160
    {"prop_ch3_01_trlrdoor_r", 0, 0x1B447897, {0.0f, 0.0f, 0.0f}, 2},  // 161
    {"v_ilev_gc_door04", 0, 0x3FE1BF2F, {0.0f, 0.0f, 0.0f}, -1},  // 162
    {"v_ilev_gc_door03", 0, 0x81B242D3, {0.0f, 0.0f, 0.0f}, -1},  // 163
    {"v_ilev_gc_door01", 0, 0x58AC90B5, {0.0f, 0.0f, 0.0f}, 3},  // 164
    {"v_ilev_gc_door04", 0, 0xA7477017, {0.0f, 0.0f, 0.0f}, -1},  // 165
    {"v_ilev_gc_door03", 0, 0xE187E49B, {0.0f, 0.0f, 0.0f}, -1},  // 166
    {"v_ilev_gc_door04", 0, 0xF12F21CD, {0.0f, 0.0f, 0.0f}, -1},  // 167
    {"v_ilev_gc_door03", 0, 0x3AF9B555, {0.0f, 0.0f, 0.0f}, -1},  // 168
    {"v_ilev_gc_door04", 0, 0x78891D35, {0.0f, 0.0f, 0.0f}, -1},  // 169
    {"v_ilev_gc_door03", 0, 0x26BB7997, {0.0f, 0.0f, 0.0f}, -1},  // 170
    {"v_ilev_gc_door04", 0, 0x2008EB12, {0.0f, 0.0f, 0.0f}, -1},  // 171
    {"v_ilev_gc_door03", 0, 0x42D7B0B3, {0.0f, 0.0f, 0.0f}, -1},  // 172
    {"v_ilev_gc_door04", 0, 0xAA5350AA, {0.0f, 0.0f, 0.0f}, -1},  // 173
    {"v_ilev_gc_door03", 0, 0xC7980B3B, {0.0f, 0.0f, 0.0f}, -1},  // 174
    {"v_ilev_gc_door04", 0, 0x70D7184A, {0.0f, 0.0f, 0.0f}, -1},  // 175
    {"v_ilev_gc_door03", 0, 0x19FA6A8E, {0.0f, 0.0f, 0.0f}, -1},  // 176
    {"v_ilev_gc_door04", 0, 0x3889169A, {0.0f, 0.0f, 0.0f}, -1},  // 177
    {"v_ilev_gc_door03", 0, 0x94E84F57, {0.0f, 0.0f, 0.0f}, -1},  // 178
    {"v_ilev_gc_door04", 0, 0xBB245373, {0.0f, 0.0f, 0.0f}, -1},  // 179
    {"v_ilev_gc_door03", 0, 0x2EA3BAA4, {0.0f, 0.0f, 0.0f}, -1},  // 180
    {"v_ilev_gc_door04", 0, 0xB8CDD26F, {0.0f, 0.0f, 0.0f}, -1},  // 181
    {"v_ilev_gc_door03", 0, 0x810F62F3, {0.0f, 0.0f, 0.0f}, -1},  // 182
    {"v_ilev_gc_door04", 0, 0x3FE1BF2F, {0.0f, 0.0f, 0.0f}, -1},  // 183
    {"v_ilev_gc_door03", 0, 0x81B242D3, {0.0f, 0.0f, 0.0f}, -1},  // 184
    {"v_ilev_gc_door01", 0, 0x5B2F1453, {0.0f, 0.0f, 0.0f}, 3},  // 185
    {"prop_lrggate_01c_l", 0, 0x35E72BCB, {0.0f, 0.0f, 0.0f}, -1},  // 186
    {"prop_lrggate_01c_r", 0, 0xD096E0F4, {0.0f, 0.0f, 0.0f}, -1},  // 187
    {"prop_lrggate_01c_l", 0, 0xA672520A, {0.0f, 0.0f, 0.0f}, -1},  // 188
    {"prop_lrggate_01c_r", 0, 0x89231774, {0.0f, 0.0f, 0.0f}, -1},  // 189
    {"v_ilev_bl_doorel_l", 0, 0xDAF08A77, {0.0f, 0.0f, 0.0f}, 2},  // 190
    {"v_ilev_bl_doorel_r", 0, 0x3CB64E01, {0.0f, 0.0f, 0.0f}, 2},  // 191
    {"v_ilev_cbankcountdoor01", 0, 0x19261549, {0.0f, 0.0f, 0.0f}, -1},  // 192
    {"prop_fnclink_03gate5", 0, 0xB0A21F8A, {0.0f, 0.0f, 0.0f}, 2},  // 193
    {"v_ilev_csr_door_l", 0, 0x592B3B2A, {0.0f, 0.0f, 0.0f}, -1},  // 194
    {"v_ilev_csr_door_r", 0, 0x90F3AAD6, {0.0f, 0.0f, 0.0f}, -1},  // 195
    {"v_ilev_csr_door_l", 0, 0xEE8704E3, {0.0f, 0.0f, 0.0f}, -1},  // 196
    {"v_ilev_csr_door_r", 0, 0x1E346455, {0.0f, 0.0f, 0.0f}, -1},  // 197
    {"prop_ron_door_01", 0, 0x87A9D9D8, {0.0f, 0.0f, 0.0f}, 2},  // 198
    {"v_ilev_genbankdoor2", 0, 0xFA66AD40, {0.0f, 0.0f, 0.0f}, 2},  // 199
    {"v_ilev_genbankdoor1", 0, 0x27CC080E, {0.0f, 0.0f, 0.0f}, 2},  // 200
    {"v_ilev_genbankdoor2", 0, 0x6FDCB756, {0.0f, 0.0f, 0.0f}, 2},  // 201
    {"v_ilev_genbankdoor1", 0, 0x82105BAD, {0.0f, 0.0f, 0.0f}, 2},  // 202
    {"v_ilev_genbankdoor2", 0, 0x81DEA14E, {0.0f, 0.0f, 0.0f}, 2},  // 203
    {"v_ilev_genbankdoor1", 0, 0xFB9594BE, {0.0f, 0.0f, 0.0f}, 2},  // 204
    {"v_ilev_abbmaindoor", 0, 0x7A01AE56, {0.0f, 0.0f, 0.0f}, 2},  // 205
    {"v_ilev_abbmaindoor2", 0, 0x48084A64, {0.0f, 0.0f, 0.0f}, 2},  // 206
    {"prop_ch3_04_door_02", 0, 0x76668DA5, {0.0f, 0.0f, 0.0f}, 2},  // 207
    {"prop_ch1_07_door_01l", 0, 0xD4EAF676, {0.0f, 0.0f, 0.0f}, 2},  // 208
    {"prop_ch1_07_door_01r", 0, 0x0C2D650A, {0.0f, 0.0f, 0.0f}, 2},  // 209
    {"prop_ch1_07_door_01l", 0, 0xECEB0B54, {0.0f, 0.0f, 0.0f}, 2},  // 210
    {"prop_ch1_07_door_01r", 0, 0x03E33904, {0.0f, 0.0f, 0.0f}, 2},  // 211
    {"prop_ch1_07_door_01l", 0, 0xC9297F46, {0.0f, 0.0f, 0.0f}, 2},  // 212
    {"prop_ch1_07_door_01r", 0, 0xFC8465FF, {0.0f, 0.0f, 0.0f}, 2},  // 213
    {"prop_ch1_07_door_01l", 0, 0x8859D53B, {0.0f, 0.0f, 0.0f}, 2},  // 214
    {"prop_ch1_07_door_01r", 0, 0x18F5F685, {0.0f, 0.0f, 0.0f}, 2},  // 215
    {"prop_gar_door_04", 0, 0x64147F59, {0.0f, 0.0f, 0.0f}, 2},  // 216
    {"prop_gate_tep_01_l", 0, 0x1891A5FC, {0.0f, 0.0f, 0.0f}, 2},  // 217
    {"prop_gate_tep_01_r", 0, 0xC130F73C, {0.0f, 0.0f, 0.0f}, 2},  // 218
    {"prop_artgallery_02_dr", 0, 0xFCD07A05, {0.0f, 0.0f, 0.0f}, 2},  // 219
    {"prop_artgallery_02_dl", 0, 0x4F829F6C, {0.0f, 0.0f, 0.0f}, 2},  // 220
    {"prop_artgallery_02_dr", 0, 0xFD826383, {0.0f, 0.0f, 0.0f}, 2},  // 221
    {"prop_artgallery_02_dl", 0, 0x6850B91E, {0.0f, 0.0f, 0.0f}, 2},  // 222
    {"prop_fnclink_07gate1", 0, 0x630892AE, {0.0f, 0.0f, 0.0f}, -1},  // 223
    {"prop_abat_slide", 0, 0x9C748513, {962.9084f, -2105.814f, 34.6432f}, -1},  // 224
};
