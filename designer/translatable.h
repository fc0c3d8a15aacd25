// SPDX-License-Identifier: Apache-2.0
// Texts of the designer's plain tables that the window shows in the user's language. A table keeps
// its text as written (Chinese, UTF-16); the window looks it up in the catalog under the context the
// mark names (designer/ui/texts.h). The mark changes nothing at run time: it turns a plain literal
// into a UTF-16 one ("厅" into u"厅") and tells lupdate, which reads it as QT_TRANSLATE_NOOP, that
// the text is to be translated. Texts that go into documents stay as written whatever the language.
#pragma once

#define DP_TRANSLATE_NOOP(context, text) u"" text
