#include "estimates/EstimatesScreens.h"

#include "estimates/EstimateSeams.h"
#include "estimates/frmReport_ES.h"

void registerEstimatesScreens() { PNX_RegisterEstimateSheet(); }
