// The whole host API in its order: every family of host functions, of the simulation's and the
// application's, with the numeric constants between them. The level loader hands it to
// ScriptingEngine::Initialize, which sits below the families.
#pragma once

#include "Game/Scripting/HostAPI.h"

// Registers every host function and constant into the registrar's state.
void RegisterHostAPI(HostRegistrar& r);

// The families, in registration order.
void RegisterOrdersFunctions(HostRegistrar& r);
void RegisterScreensFunctions(HostRegistrar& r);
void RegisterDiplomacyFunctions(HostRegistrar& r);
void RegisterSpellRegistrationFunctions(HostRegistrar& r);
void RegisterEffectInstancesFunctions(HostRegistrar& r);
void RegisterListsFunctions(HostRegistrar& r);
void RegisterSelectionFunctions(HostRegistrar& r);
void RegisterUnitsFunctions(HostRegistrar& r);
void RegisterPopulationFunctions(HostRegistrar& r);
void RegisterBuildingsFunctions(HostRegistrar& r);
void RegisterStatisticsFunctions(HostRegistrar& r);
void RegisterPlacementFunctions(HostRegistrar& r);
void RegisterCombatFunctions(HostRegistrar& r);
void RegisterTimeFunctions(HostRegistrar& r);
void RegisterFunctionObjectsFunctions(HostRegistrar& r);
void RegisterResourcesFunctions(HostRegistrar& r);
void RegisterVisionFunctions(HostRegistrar& r);
void RegisterBuildingListsFunctions(HostRegistrar& r);
void RegisterGarrisonsFunctions(HostRegistrar& r);
void RegisterPlayersFunctions(HostRegistrar& r);
void RegisterFeaturesFunctions(HostRegistrar& r);
void RegisterNoticesFunctions(HostRegistrar& r);
void RegisterPanelsFunctions(HostRegistrar& r);
