#pragma once

class Db;
class QString;
class QVariant;
class RunContext;

// Reloads the login state's user fields (not the remembered selection) for a staff number,
// after the user saved his own staff, department or office record. Deleted flags are not
// looked at; a missing staff member, department or office is an unexpected error.
void PNX_LoginUserData(RunContext& ctx, int tnno);

// A password kept in the clear from before is replaced by the hash of the password the login
// checked against it, only while the row still holds `storedAsRead` (the value that login read):
// a password the staff editor or an import changed since stays as they wrote it. True when the
// hash was written. A stored hash is left alone.
bool PNX_HashPlainPassword(Db& db, int tnno, const QVariant& storedAsRead, const QString& typed);
