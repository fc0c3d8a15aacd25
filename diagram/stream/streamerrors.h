// SPDX-License-Identifier: Apache-2.0
// Errors of the document format. Their messages are what the user reads in the designer's message
// box and what fpdtool prints, so the wording is part of the behaviour.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "diagram/errors.h"

inline constexpr std::string_view SReadError = "Stream read error";
inline constexpr std::string_view SInvalidImage = "Invalid stream format";
inline constexpr std::string_view SInvalidPropertyPath = "Invalid property path";
inline constexpr std::string_view SUnknownProperty = "Property %s does not exist";
inline constexpr std::string_view SInvalidPropertyValue = "Invalid property value";
inline constexpr std::string_view SPropertyException = "Error reading %s%s%s: %s";
inline constexpr std::string_view SClassNotFound = "Class %s not found";
// The class every record names as its own.
inline constexpr std::string_view SRecordClassName = "TGraphStreamableObject";

// Each "%s" of format replaced by the next argument, in order.
std::string FormatStreamMessage(std::string_view format, std::initializer_list<std::string_view> args);

// The stream ended inside something that had to be read whole.
class EReadError : public EGraphStreamError
{
public:
    EReadError() : EGraphStreamError(std::string(SReadError)) {}
    using EGraphStreamError::EGraphStreamError;
};

// The bytes do not begin with the document signature: not a plan document at all, as opposed to one
// that is damaged. The message is EGraphStreamError's own.
class EGraphSignatureError : public EGraphStreamError
{
public:
    EGraphSignatureError() = default;
};

// An object entry names a class that is not registered.
class EClassNotFound : public EGraphStreamError
{
public:
    explicit EClassNotFound(std::string_view name)
        : EGraphStreamError(FormatStreamMessage(SClassNotFound, {name}))
    {
    }
};
