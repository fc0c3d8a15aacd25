// SPDX-License-Identifier: Apache-2.0
// The exceptions of the diagram engine. Each carries the message the user sees in the message box of
// the designer's event loop, so the wording of the messages below is part of the behaviour.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

inline constexpr std::string_view SListIndexError = "Index out of range (%d)";
inline constexpr std::string_view SListEnumNotInitialized = "List enumeration is not initialized";
inline constexpr std::string_view SInvalidStreamContent = "Invalid stream content";
inline constexpr std::string_view SCannotCreateLink = "Cannot create link with the specified parameters";
inline constexpr std::string_view SInvalidPointIndex = "Invalid point index. (%d)";

// Format with its first "%d" replaced by Value.
std::string FormatIndexMessage(std::string_view Format, int Value);

// The root of the family: catch this to catch any engine error.
class EGraphError : public std::runtime_error
{
public:
    explicit EGraphError(const std::string& Message) : std::runtime_error(Message) {}
};

// Raised by the object lists: a bad index or a step without a running enumeration.
class EListError : public EGraphError
{
public:
    using EGraphError::EGraphError;
    static EListError IndexOutOfRange(int Index)
    {
        return EListError(FormatIndexMessage(SListIndexError, Index));
    }
    static EListError EnumNotInitialized() { return EListError(std::string(SListEnumNotInitialized)); }
};

// A stream that does not hold what the reader expects.
class EGraphStreamError : public EGraphError
{
public:
    EGraphStreamError() : EGraphError(std::string(SInvalidStreamContent)) {}
    using EGraphError::EGraphError;
};

// An operation refused in the graph's current state.
class EGraphInvalidOperation : public EGraphError
{
public:
    EGraphInvalidOperation() : EGraphError(std::string(SCannotCreateLink)) {}
    using EGraphError::EGraphError;
};

// A picture of the graph (export, clipboard bitmap) larger than the output budget allows; carries
// the size it would have had, so a program can say so in its own words.
class EGraphPictureTooLarge : public EGraphInvalidOperation
{
public:
    EGraphPictureTooLarge(const std::string& message, int64_t width, int64_t height)
        : EGraphInvalidOperation(message), Width(width), Height(height)
    {
    }
    int64_t Width, Height;
};

// A link point index outside 0..PointCount - 1.
class EPointListError : public EGraphError
{
public:
    using EGraphError::EGraphError;
    static EPointListError InvalidIndex(int Index)
    {
        return EPointListError(FormatIndexMessage(SInvalidPointIndex, Index));
    }
};

// An object asked to take the state of an object it cannot copy from.
class EConvertError : public EGraphError
{
public:
    using EGraphError::EGraphError;
};
