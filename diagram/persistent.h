// SPDX-License-Identifier: Apache-2.0
// The assignable base object: an object copies its state from another through Assign, and a source
// that knows a destination better may do the copying itself through AssignTo.
#pragma once

#include <string>
#include <string_view>

class TPersistent
{
public:
    virtual ~TPersistent() = default;

    // Copies Source's state into this object. The base rule: let Source assign itself to this
    // object; when it cannot either, raise EConvertError.
    virtual void Assign(const TPersistent* Source);

    // The name the class is known by (documents and messages use it).
    virtual std::string_view ClassName() const = 0;

protected:
    // Copies this object's state into Dest; the base rule raises EConvertError.
    virtual void AssignTo(TPersistent* Dest) const;

private:
    [[noreturn]] void AssignError(const TPersistent* Source) const;
};
