// SPDX-License-Identifier: Apache-2.0
#include "diagram/persistent.h"

#include "diagram/errors.h"

// A null Source goes straight to AssignError, which reports it as "nil"; otherwise Source decides
// through its own AssignTo whether it can fill this object.
void TPersistent::Assign(const TPersistent* Source)
{
    if (Source) {
        Source->AssignTo(this);
        return;
    }
    AssignError(nullptr);
}

// This is reached when neither class knows the other, so the error is raised on Dest and names
// this object as the source.
void TPersistent::AssignTo(TPersistent* Dest) const
{
    Dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* Source) const
{
    const std::string from = Source ? std::string(Source->ClassName()) : std::string("nil");
    throw EConvertError("Cannot assign a " + from + " to a " + std::string(ClassName()));
}
