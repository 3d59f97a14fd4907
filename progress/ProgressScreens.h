#pragma once

// Registers the screens of the sales progress by form name (shell/FormRegistry.h); app/main.cpp
// calls it once before the login.
void registerProgressScreens();
