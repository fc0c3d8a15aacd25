// SPDX-License-Identifier: Apache-2.0
// Messages of the CAD reader and writer, written in Chinese and marked for the catalog (context "Cad"):
// the window and fpdtool translate the template and put the arguments in where it has %1, %2, ...
#pragma once

#include <string>
#include <vector>

#include "designer/translatable.h"

struct TCadMessage
{
    std::u16string Template;
    std::vector<std::u16string> Args;
    bool Empty() const { return Template.empty(); }
};

// The message with its arguments put in, untranslated.
std::u16string CadMessageText(const TCadMessage& message);
// The message in the interface language: the caller's catalog lookup of the template, then the
// arguments put in.
using TCadTranslate = std::u16string (*)(const std::u16string& text);
std::u16string CadMessageText(const TCadMessage& message, TCadTranslate translate);
