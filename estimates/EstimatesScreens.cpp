#include "estimates/EstimatesScreens.h"

#include "estimates/EstimateSeams.h"

void registerEstimatesScreens() {}
