#pragma once

// Registers the master list screens by form name (core/FormRegistry.h), which brings the
// management menu's buttons to life. Called once from app/main.cpp before the login.
void registerMasterScreens();
