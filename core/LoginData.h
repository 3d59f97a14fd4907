#pragma once

class RunContext;

// Reloads the login state's user fields (not the remembered selection) for a staff number,
// after the user saved his own staff, department or office record. Deleted flags are not
// looked at; a missing staff member, department or office is an unexpected error.
void PNX_LoginUserData(RunContext& ctx, int tnno);
