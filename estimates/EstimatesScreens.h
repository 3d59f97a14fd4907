#pragma once

// Registers the estimate screens: the estimate sheet and the estimate workbook hand-over,
// each through its seam in EstimateSeams.h. Called once from app/main.cpp.
void registerEstimatesScreens();
