// SPDX-License-Identifier: Apache-2.0
// The texts of a DXF file: bytes in the drawing's code page (or UTF-8 from 2007 on) to UTF-16, the
// \U+XXXX and \M+nXXXX escapes that older files use for characters outside their code page, the %%
// codes of single-line texts and the formatting codes of multi-line texts.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class TDxfTextDecoder
{
public:
    // codePage is $DWGCODEPAGE as written ("ANSI_936"); utf8 when the file is from 2007 on, whose
    // texts are UTF-8 whatever it says.
    TDxfTextDecoder(std::string_view codePage, bool utf8);
    ~TDxfTextDecoder();
    TDxfTextDecoder(const TDxfTextDecoder&) = delete;
    TDxfTextDecoder& operator=(const TDxfTextDecoder&) = delete;

    // The text with its escapes resolved; bytes that do not decode become U+FFFD and set bad.
    std::u16string Decode(std::string_view bytes, bool& bad);
    // Whether the code page is one the decoder knows (an unknown one is read as UTF-8, else CP1252).
    bool KnownCodePage() const { return fKnown; }

private:
    struct TConverter;
    std::u16string Convert(TConverter& converter, std::string_view bytes, bool& bad);
    TConverter& MbcsConverter(int n);
    std::unique_ptr<TConverter> fMain;
    std::unique_ptr<TConverter> fMbcs[6];
    bool fUtf8 = false;
    bool fKnown = true;
    bool fLatin = false; // CP1252, said or assumed
};

// The iconv name of a $DWGCODEPAGE value ("ANSI_936" -> "GB18030"); empty for one we do not know.
std::string IconvNameOfCodePage(std::string_view codePage);

// A single-line text's %% codes: %%c ⌀, %%d °, %%p ±, %%% %, %%nnn the character; %%u and %%o
// (underline, overline) dropped.
std::u16string ResolvePercentCodes(std::u16string_view text);
// A multi-line text as plain text: \P line breaks to '\n', stacked fractions as a/b, font, height,
// colour and other codes and the braces that group them removed, \\ \{ \} as the characters.
std::u16string PlainMText(std::u16string_view text);
