// SPDX-License-Identifier: Apache-2.0
#include "designer/cad/cadmessage.h"

namespace {

// Copies the text, replacing each %1 to %9 whose digit names an existing argument. Any other % is
// kept as is: "%1 of %3" with one argument "12" gives "12 of %3".
std::u16string PutArgs(std::u16string text, const std::vector<std::u16string>& args)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
            const size_t n = static_cast<size_t>(text[i + 1] - u'1');
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

std::u16string CadMessageText(const TCadMessage& message)
{
    return PutArgs(message.Template, message.Args);
}

std::u16string CadMessageText(const TCadMessage& message, TCadTranslate translate)
{
    // The catalog lookup sees only the template, never the arguments; a null translate uses the
    // template unchanged.
    return PutArgs(translate ? translate(message.Template) : message.Template, message.Args);
}
