// SPDX-License-Identifier: Apache-2.0
// Mouse and keyboard input as the engine receives it: buttons, the set of modifier keys and held
// buttons, virtual key codes and pointer shapes. The widget hosting a graph translates toolkit
// events into these, so the engine never sees a toolkit event.
#pragma once

#include <cstdint>

#include "platform/types.h"

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Modifier keys and mouse buttons held during an event; ssDouble marks the press of a double click.
enum class TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

// Virtual key codes. Digits and letters are their ASCII upper-case codes ('0'..'9', 'A'..'Z').
using TVirtualKey = uint16_t;
inline constexpr TVirtualKey VK_BACK = 8;
inline constexpr TVirtualKey VK_TAB = 9;
inline constexpr TVirtualKey VK_CLEAR = 12;
inline constexpr TVirtualKey VK_RETURN = 13;
inline constexpr TVirtualKey VK_SHIFT = 16;
inline constexpr TVirtualKey VK_CONTROL = 17;
inline constexpr TVirtualKey VK_MENU = 18; // Alt
inline constexpr TVirtualKey VK_PAUSE = 19;
inline constexpr TVirtualKey VK_CAPITAL = 20;
inline constexpr TVirtualKey VK_ESCAPE = 27;
inline constexpr TVirtualKey VK_SPACE = 32;
inline constexpr TVirtualKey VK_PRIOR = 33; // Page Up
inline constexpr TVirtualKey VK_NEXT = 34;  // Page Down
inline constexpr TVirtualKey VK_END = 35;
inline constexpr TVirtualKey VK_HOME = 36;
inline constexpr TVirtualKey VK_LEFT = 37;
inline constexpr TVirtualKey VK_UP = 38;
inline constexpr TVirtualKey VK_RIGHT = 39;
inline constexpr TVirtualKey VK_DOWN = 40;
inline constexpr TVirtualKey VK_SNAPSHOT = 44;
inline constexpr TVirtualKey VK_INSERT = 45;
inline constexpr TVirtualKey VK_DELETE = 46;
inline constexpr TVirtualKey VK_APPS = 93; // context-menu key
inline constexpr TVirtualKey VK_NUMPAD0 = 96;
inline constexpr TVirtualKey VK_MULTIPLY = 106;
inline constexpr TVirtualKey VK_ADD = 107;
inline constexpr TVirtualKey VK_SUBTRACT = 109;
inline constexpr TVirtualKey VK_DECIMAL = 110;
inline constexpr TVirtualKey VK_DIVIDE = 111;
inline constexpr TVirtualKey VK_F1 = 112; // VK_F1 + n - 1 is Fn, up to F24
inline constexpr TVirtualKey VK_F2 = 113;
inline constexpr TVirtualKey VK_F3 = 114;
inline constexpr TVirtualKey VK_F4 = 115;
inline constexpr TVirtualKey VK_F5 = 116;
inline constexpr TVirtualKey VK_F6 = 117;
inline constexpr TVirtualKey VK_F7 = 118;
inline constexpr TVirtualKey VK_F8 = 119;
inline constexpr TVirtualKey VK_F9 = 120;
inline constexpr TVirtualKey VK_F10 = 121;
inline constexpr TVirtualKey VK_F11 = 122;
inline constexpr TVirtualKey VK_F12 = 123;
inline constexpr TVirtualKey VK_OEM_PLUS = 187;  // '=' / '+' on the main keyboard
inline constexpr TVirtualKey VK_OEM_MINUS = 189; // '-' / '_' on the main keyboard

// Pointer shapes: the standard ones are negative, the graph's own images are registered under
// positive numbers (51 to 57) by the engine.
using TCursor = int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

// The graph's own pointer shapes.
inline constexpr TCursor crHandFlat = 51;
inline constexpr TCursor crHandGrab = 52;
inline constexpr TCursor crHandPnt = 53;
inline constexpr TCursor crXHair1 = 54;    // inserting a link point
inline constexpr TCursor crXHair2 = 55;    // moving a link point
inline constexpr TCursor crXHair3 = 56;    // removing a link point
inline constexpr TCursor crXHairLink = 57; // a dragged link end that would hook where it is
