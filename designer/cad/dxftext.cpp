// SPDX-License-Identifier: Apache-2.0
#include "designer/cad/dxftext.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "platform/unicode.h"

namespace {

// Tests for an ASCII hex digit in either case; the escape parsers in Decode test every digit with
// it before HexValue reads it.
bool IsHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Expects a digit IsHex accepted: OR-ing 0x20 folds 'A'..'F' onto 'a'..'f', so 'B' gives 'b' - 'a'
// + 10 = 11.
int HexValue(char16_t c)
{
    if (c <= u'9')
        return c - u'0';
    return (c | 0x20) - u'a' + 10;
}

// Checks each lead byte's range and its continuation bytes; a lead byte from 0x80 to 0xC1 or above
// 0xF4 fails at once. Decode uses it to prefer UTF-8 over CP1252.
bool ValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int more = 0;
        if (c < 0x80)
            more = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        else
            return false;
        // For a lead byte with continuations, fails when they would run past the end; for a single
        // byte the added 1 keeps the test false.
        if (i + more >= s.size() + (more ? 0 : 1))
            return false;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += more + 1;
    }
    return true;
}

// Values above the basic plane become a surrogate pair; lone surrogate values and anything past
// 0x10FFFF become U+FFFD. Example: 0x1F600 less 0x10000 is 0xF600, giving 0xD83D then 0xDE00.
void AppendCodePoint(std::u16string& out, uint32_t cp)
{
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else if (cp < 0xD800 || (cp > 0xDFFF && cp < 0x10000)) {
        out += static_cast<char16_t>(cp);
    } else {
        out += u'\uFFFD';
    }
}

// The code pages of \M+n escapes: 1 Japanese, 2 Traditional Chinese, 3 Korean (Wansung), 4 Korean
// (Johab), 5 Simplified Chinese.
const char* MbcsCharset(int n)
{
    switch (n) {
    case 1:
        return "CP932";
    case 2:
        return "BIG5";
    case 3:
        return "CP949";
    case 4:
        return "JOHAB";
    case 5:
        return "GB18030";
    }
    // Null for any other n; Decode only gets here with n from 1 to 5, checked on the escape's
    // digit.
    return nullptr;
}

} // namespace

// Owns one iconv handle converting to UTF-8; a failed iconv_open leaves the -1 handle, which Ok
// reports and the destructor does not close.
struct TDxfTextDecoder::TConverter
{
    iconv_t Handle = reinterpret_cast<iconv_t>(-1);
    explicit TConverter(const char* from) { Handle = iconv_open("UTF-8", from); }
    ~TConverter()
    {
        if (Handle != reinterpret_cast<iconv_t>(-1))
            iconv_close(Handle);
    }
    bool Ok() const { return Handle != reinterpret_cast<iconv_t>(-1); }
};

// The value is uppercased (ASCII letters only) and matched exactly against the table, so
// "ansi_936" also gives GB18030, while any spelling the table lacks gives the empty string.
std::string IconvNameOfCodePage(std::string_view codePage)
{
    std::string cp;
    for (char c : codePage)
        cp += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    struct TName
    {
        const char* Dxf;
        const char* Iconv;
    };
    static const TName kNames[] = {
        {"ANSI_936", "GB18030"}, {"GB2312", "GB18030"},      {"GBK", "GB18030"},      {"ANSI_950", "BIG5"},
        {"BIG5", "BIG5"},        {"ANSI_932", "CP932"},      {"DOS932", "CP932"},     {"ANSI_949", "CP949"},
        {"ANSI_1361", "JOHAB"},  {"ANSI_874", "CP874"},      {"ANSI_1250", "CP1250"}, {"ANSI_1251", "CP1251"},
        {"ANSI_1252", "CP1252"}, {"ANSI_1253", "CP1253"},    {"ANSI_1254", "CP1254"}, {"ANSI_1255", "CP1255"},
        {"ANSI_1256", "CP1256"}, {"ANSI_1257", "CP1257"},    {"ANSI_1258", "CP1258"}, {"DOS437", "CP437"},
        {"DOS850", "CP850"},     {"DOS852", "CP852"},        {"DOS866", "CP866"},     {"UTF8", "UTF-8"},
        {"UTF-8", "UTF-8"},      {"ISO8859-1", "ISO-8859-1"}};
    for (const TName& n : kNames)
        if (cp == n.Dxf)
            return n.Iconv;
    return {};
}

// The main converter reads UTF-8 for files from 2007 on, else the code page's charset. An unknown
// code page falls back to CP1252 and counts as unknown only when one was written. If iconv cannot
// open the chosen charset, CP1252 is used and fLatin set, so Decode still tries UTF-8 first.
TDxfTextDecoder::TDxfTextDecoder(std::string_view codePage, bool utf8) : fUtf8(utf8)
{
    std::string name = utf8 ? std::string("UTF-8") : IconvNameOfCodePage(codePage);
    if (name.empty()) {
        fKnown = codePage.empty();
        name = "CP1252";
    }
    fLatin = name == "CP1252";
    fMain = std::make_unique<TConverter>(name.c_str());
    if (!fMain->Ok()) {
        fMain = std::make_unique<TConverter>("CP1252");
        fLatin = true;
    }
    // A code page that names UTF-8 is read like a 2007 file.
    if (name == "UTF-8")
        fUtf8 = true;
}

TDxfTextDecoder::~TDxfTextDecoder() = default;

// Opens the converter of an \M+n code page on first use and keeps it, a failed one included, so
// later escapes of that page give U+FFFD without reopening.
TDxfTextDecoder::TConverter& TDxfTextDecoder::MbcsConverter(int n)
{
    if (!fMbcs[n])
        fMbcs[n] = std::make_unique<TConverter>(MbcsCharset(n));
    return *fMbcs[n];
}

// Converts through iconv to UTF-8, then to UTF-16. The first iconv call resets the handle's shift
// state, so nothing carries over from the previous text.
std::u16string TDxfTextDecoder::Convert(TConverter& converter, std::string_view bytes, bool& bad)
{
    std::string out;
    if (!converter.Ok()) {
        bad = true;
        return u"\uFFFD";
    }
    iconv(converter.Handle, nullptr, nullptr, nullptr, nullptr);
    // Room for four output bytes per input byte and a little more; E2BIG below doubles it, keeping
    // what was written.
    out.resize(bytes.size() * 4 + 8);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    static const char kReplacement[] = "\xEF\xBF\xBD";
    while (inLeft > 0) {
        // A result other than -1 means the whole input went through.
        if (iconv(converter.Handle, &in, &inLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            const size_t used = static_cast<size_t>(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        // A byte that is no character here (EILSEQ) or a character cut off at the end (EINVAL).
        bad = true;
        // Each undecodable byte is replaced by the three-byte replacement sequence and skipped
        // alone, with the state reset, so one bad byte costs one replacement and the rest still
        // decodes.
        if (dstLeft < 3) {
            const size_t used = static_cast<size_t>(dst - out.data());
            out.resize(out.size() + 16);
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        std::memcpy(dst, kReplacement, 3);
        dst += 3;
        dstLeft -= 3;
        ++in;
        --inLeft;
        iconv(converter.Handle, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    return Utf8ToUtf16(out);
}

// Turns the bytes into UTF-16 by the quickest path that fits, then resolves escapes in a second
// pass that runs only when a backslash byte was seen.
std::u16string TDxfTextDecoder::Decode(std::string_view bytes, bool& bad)
{
    bool plain = true, ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        if (c == '\\')
            plain = false;
    }
    std::u16string text;
    // Pure ASCII reads the same in every supported code page, so each byte is widened as it is.
    if (ascii) {
        text.assign(bytes.begin(), bytes.end());
    } else if (fUtf8 || (fLatin && ValidUtf8(bytes))) {
        // Many writers put UTF-8 into files that say CP1252 (or nothing); such bytes are hardly ever
        // meant as CP1252, where each multi-byte sequence would read as two or three odd letters.
        if (ValidUtf8(bytes))
            text = Utf8ToUtf16(bytes);
        else
            text = Convert(*fMain, bytes, bad);
    } else {
        text = Convert(*fMain, bytes, bad);
    }
    if (plain)
        return text;
    // \U+XXXX and \M+nXXXX.
    std::u16string out;
    out.reserve(text.size());
    // Escapes are sought in the decoded text, so a double-byte character whose second byte equals
    // the backslash byte is not taken for one.
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\\' && i + 6 < text.size() && (text[i + 1] == u'U' || text[i + 1] == u'u') &&
            text[i + 2] == u'+' && IsHex(text[i + 3]) && IsHex(text[i + 4]) && IsHex(text[i + 5]) &&
            IsHex(text[i + 6])) {
            uint32_t cp = 0;
            size_t k = i + 3;
            // Reads up to six hex digits after "\U+": k stops before i + 9.
            for (; k < text.size() && k < i + 9 && IsHex(text[k]); ++k)
                cp = cp * 16 + static_cast<uint32_t>(HexValue(text[k]));
            // Four digits are the rule; five or six only reach past the basic plane.
            if (k - (i + 3) > 4 && cp > 0x10FFFF) {
                // Falls back to the first four digits; the rest stay ordinary text. Example:
                // "\U+4E2D99" reads 0x4E2D99, past 0x10FFFF, so 0x4E2D is taken and "99" follows
                // as text.
                k = i + 7;
                cp = 0;
                for (size_t j = i + 3; j < k; ++j)
                    cp = cp * 16 + static_cast<uint32_t>(HexValue(text[j]));
            }
            AppendCodePoint(out, cp);
            // k is one past the last digit used; the loop's increment moves there.
            i = k - 1;
            continue;
        }
        // After "\M+" and a digit n from 1 to 5, four hex digits give two bytes, converted
        // together through the code page MbcsCharset gives for n.
        if (c == u'\\' && i + 7 < text.size() && (text[i + 1] == u'M' || text[i + 1] == u'm') &&
            text[i + 2] == u'+' && text[i + 3] >= u'1' && text[i + 3] <= u'5' && IsHex(text[i + 4]) &&
            IsHex(text[i + 5]) && IsHex(text[i + 6]) && IsHex(text[i + 7])) {
            const int n = text[i + 3] - u'0';
            const char two[2] = {static_cast<char>(HexValue(text[i + 4]) * 16 + HexValue(text[i + 5])),
                                 static_cast<char>(HexValue(text[i + 6]) * 16 + HexValue(text[i + 7]))};
            out += Convert(MbcsConverter(n), std::string_view(two, 2), bad);
            // Skips the seven units after the backslash; the loop's increment passes the last
            // digit.
            i += 7;
            continue;
        }
        out += c;
    }
    return out;
}

// Returns the text unchanged when it has no "%%". Letter codes match either case through the OR
// with 0x20, and %%k is dropped as well as %%u and %%o.
std::u16string ResolvePercentCodes(std::u16string_view text)
{
    if (text.find(u"%%") == std::u16string_view::npos)
        return std::u16string(text);
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%%" at the very end, with nothing after it, stays as it is.
        if (text[i] != u'%' || i + 2 >= text.size() || text[i + 1] != u'%') {
            out += text[i];
            continue;
        }
        const char16_t c = text[i + 2];
        switch (c | 0x20) {
        case u'c':
            out += u'\u2300';
            i += 2;
            continue;
        case u'd':
            out += u'\u00B0';
            i += 2;
            continue;
        case u'p':
            out += u'\u00B1';
            i += 2;
            continue;
        case u'u':
        case u'o':
        case u'k':
            i += 2;
            continue;
        default:
            break;
        }
        if (c == u'%') {
            out += u'%';
            i += 2;
        } else if (c >= u'0' && c <= u'9') {
            uint32_t cp = 0;
            size_t k = i + 2;
            for (; k < text.size() && k < i + 5 && text[k] >= u'0' && text[k] <= u'9'; ++k)
                cp = cp * 10 + (text[k] - u'0');
            AppendCodePoint(out, cp);
            i = k - 1;
        } else {
            // Any other "%%x" keeps its first '%' and goes on at the second, so the text comes out
            // unchanged.
            out += text[i];
        }
    }
    return out;
}

// One pass over the text: unescaped braces are dropped, a backslash at the very end is kept, and
// each code after a backslash is replaced, dropped or skipped up to its semicolon.
std::u16string PlainMText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'{' || c == u'}')
            continue;
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const char16_t code = text[++i];
        switch (code) {
        case u'P':
        case u'n':
            out += u'\n';
            break;
        case u'~':
            out += u'\u00A0';
            break;
        case u'\\':
        case u'{':
        case u'}':
            out += code;
            break;
        // Underline, overline and strike-through toggles and \X take no argument, so only the two
        // units go.
        case u'L':
        case u'l':
        case u'O':
        case u'o':
        case u'K':
        case u'k':
        case u'X':
            break;
        case u'S': {
            // \Sa^b; \Sa/b; \Sa#b; : a stacked fraction.
            const size_t end = text.find(u';', i + 1);
            // Example: "\S1^2;" yields "1/2". Without a closing semicolon the rest of the text is
            // taken as the fraction.
            const std::u16string_view body =
                text.substr(i + 1, (end == std::u16string_view::npos ? text.size() : end) - i - 1);
            for (char16_t s : body)
                out += (s == u'^' || s == u'#') ? u'/' : s;
            i = end == std::u16string_view::npos ? text.size() : end;
            break;
        }
        default:
            // \f...; \F...; \H...; \W...; \Q...; \T...; \A...; \C...; \c...; \p...; and the like: a
            // code up to its semicolon.
            if ((code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z')) {
                const size_t end = text.find(u';', i + 1);
                i = end == std::u16string_view::npos ? text.size() : end;
            } else {
                // A backslash before any other character that is no letter yields just that
                // character.
                out += code;
            }
            break;
        }
    }
    return out;
}
