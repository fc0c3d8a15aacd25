// SPDX-License-Identifier: Apache-2.0
#include "designer/cad/dxfreader.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <unordered_map>

#include "designer/cad/dxftext.h"
#include "platform/unicode.h"

namespace {

constexpr double kPi = std::numbers::pi;

// One group of the file: its code and its value line (the bytes stay in the file's buffer).
struct TGroup
{
    // The group code, from 0 to 1071: TTokenizer throws for any other code line, so every TGroup
    // built here carries a code in that range.
    int Code;
    uint32_t Length;
    // Value and Length point into the bytes given to TReader, with the line's carriage return
    // already dropped, so that buffer must stay alive as long as any TGroup, TRawEntity or
    // string_view taken from them.
    const char* Value;
    std::string_view View() const { return {Value, Length}; }
};

// One entity as read, before any geometry. Type is the trimmed value of its code-0 group, and
// Groups keep its other groups in file order, so repeated codes such as an LWPOLYLINE's vertices
// or a HATCH's edges can be walked in sequence.
struct TRawEntity
{
    std::string_view Type;
    std::vector<TGroup> Groups;
    std::vector<TRawEntity> Children; // a POLYLINE's vertices
};

// A block definition. Base is its group 10/20 point, which EmitInsert moves onto the insertion
// point of each reference that draws the block.
struct TBlock
{
    TCadPoint Base;
    std::vector<TRawEntity> Entities;
};

// A plane affine map: (A, B) is where the unit x vector goes, (C, D) is where the unit y vector
// goes, and (E, F) is where the origin goes.
struct TAffine
{
    // x' = A x + C y + E, y' = B x + D y + F
    double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;
    TCadPoint operator()(TCadPoint p) const { return {A * p.X + C * p.Y + E, B * p.X + D * p.Y + F}; }
    // The composite applies o first and this second, so in a product the rightmost factor acts
    // first. For example, Translation(5, 0) * Scaling(2, 2) takes (1, 1) to (2, 2) and then to (7,
    // 2).
    TAffine operator*(const TAffine& o) const // this after o
    {
        return {A * o.A + C * o.B, B * o.A + D * o.B,     A * o.C + C * o.D,
                B * o.C + D * o.D, A * o.E + C * o.F + E, B * o.E + D * o.F + F};
    }
    // Negative when the map mirrors. Its absolute value is the area factor, and its square root
    // serves below as the length factor for radii and text heights.
    double Det() const { return A * D - B * C; }
};

TAffine Translation(double x, double y)
{
    return {1, 0, 0, 1, x, y};
}
TAffine Rotation(double degrees)
{
    // Counter-clockwise by degrees. At 90 degrees the cosine is 0 and the sine is 1, so (1, 0)
    // maps to (A, B) = (0, 1).
    const double r = degrees * kPi / 180, c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}
TAffine Scaling(double sx, double sy)
{
    return {sx, 0, 0, sy, 0, 0};
}

// Spaces and tabs go from both ends. A carriage return goes only from the end, where CRLF line
// endings leave it.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The whole trimmed text must be a number. from_chars rejects a leading '+', so it is stripped
// first, and trailing characters make the call fail. On failure ok becomes false and 0 is
// returned. On success ok is left as it was, so one flag can collect the failures of many calls.
// from_chars also reads inf and nan, which is why callers test isfinite.
double ToDouble(std::string_view s, bool& ok)
{
    s = Trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        ok = false;
        return 0;
    }
    return v;
}

// Falls back to reading a decimal and truncating it toward zero, so "70.0" gives 70 and "-2.7"
// gives -2.
long long ToInt(std::string_view s, bool& ok)
{
    s = Trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    long long v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        // Some writers put 1.0 where an integer belongs.
        bool dOk = true;
        const double d = ToDouble(s, dOk);
        // The negated comparison also rejects NaN, and the bound keeps the cast to long long
        // within range.
        if (!dOk || !(std::abs(d) < 1e15)) {
            ok = false;
            return 0;
        }
        return static_cast<long long>(d);
    }
    return v;
}

std::u16string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return Utf8ToUtf16(buf);
}

std::u16string Count(size_t n)
{
    return Utf8ToUtf16(std::to_string(n));
}

// Thrown from any depth of the reading when the progress callback asks to stop. ReadDxf turns it
// into a cancelled result.
struct TCancelled
{
};
// Thrown when the file cannot be read further. It carries the message that ReadDxf returns as the
// error.
struct TFailed
{
    TCadMessage Message;
};

// The group pairs of the file, one at a time.
class TTokenizer
{
public:
    // The view is kept rather than copied, so the text must outlive the tokenizer.
    explicit TTokenizer(std::string_view text) : fText(text) {}
    // False at the end of the file. Throws TFailed for a code line that is no number.
    bool Next(TGroup& group)
    {
        if (fPos >= fText.size())
            return false;
        const std::string_view codeLine = Line();
        // A file ending in a newline leaves an empty last line. That line ends the reading instead
        // of failing as a bad code.
        if (fPos >= fText.size() && Trim(codeLine).empty())
            return false;
        ++fLine;
        bool ok = true;
        const long long code = ToInt(codeLine, ok);
        // Text that is not a number, a negative number, or one above 1071 stops the whole read,
        // because the file's code and value lines can no longer be paired.
        if (!ok || code < 0 || code > 1071)
            throw TFailed{{DP_TRANSLATE_NOOP("Cad", "第 %1 行应是组码，却是“%2”：文件已损坏或不是 DXF 文件"),
                           {Count(fLine), Utf8ToUtf16(Clip(codeLine))}}};
        // A code with no value line after it marks the file as truncated and ends the groups
        // there.
        if (fPos >= fText.size()) {
            fTruncated = true;
            return false;
        }
        const std::string_view value = Line();
        ++fLine;
        group = {static_cast<int>(code), static_cast<uint32_t>(value.size()), value.data()};
        return true;
    }
    size_t Position() const { return fPos; }
    size_t LineNumber() const { return fLine; }
    bool Truncated() const { return fTruncated; }

private:
    // Takes the text up to the next '\n' (or to the end of the file), moves past that newline and
    // drops a trailing '\r', so CRLF and LF files read alike.
    std::string_view Line()
    {
        const size_t end = fText.find('\n', fPos);
        std::string_view line =
            fText.substr(fPos, (end == std::string_view::npos ? fText.size() : end) - fPos);
        fPos = end == std::string_view::npos ? fText.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }
    // Keeps the first 20 bytes and turns every control byte and every byte from 0x7F up into '?'.
    // The message therefore shows only plain ASCII, whatever the file's encoding.
    static std::string Clip(std::string_view s)
    {
        std::string out;
        for (char c : s.substr(0, 20))
            out += (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) ? '?' : c;
        return out;
    }
    std::string_view fText;
    size_t fPos = 0;
    size_t fLine = 0;
    bool fTruncated = false;
};

// Values of one entity's groups by code.
class TFields
{
public:
    // Each lookup scans the groups and takes the first group with the code. maxCoordinate is the
    // magnitude beyond which a number counts as bad.
    TFields(const TRawEntity& e, double maxCoordinate) : fE(e), fMax(maxCoordinate) {}
    const TGroup* Find(int code) const
    {
        for (const TGroup& g : fE.Groups)
            if (g.Code == code)
                return &g;
        return nullptr;
    }
    // A missing group gives the fallback and marks nothing. A value that does not parse, is not
    // finite or is larger than the maximum marks the fields bad. A finite value is still returned
    // even when it is too large, so callers test Bad() before keeping what they built from it.
    double D(int code, double fallback = 0) const
    {
        const TGroup* g = Find(code);
        if (!g)
            return fallback;
        bool ok = true;
        const double v = ToDouble(g->View(), ok);
        if (!ok || !std::isfinite(v) || std::abs(v) > fMax)
            fBad = true;
        return ok && std::isfinite(v) ? v : fallback;
    }
    // Unlike D, a value that does not parse gives the fallback without marking the fields bad.
    long long I(int code, long long fallback = 0) const
    {
        const TGroup* g = Find(code);
        if (!g)
            return fallback;
        bool ok = true;
        const long long v = ToInt(g->View(), ok);
        return ok ? v : fallback;
    }
    std::string_view S(int code) const
    {
        const TGroup* g = Find(code);
        return g ? g->View() : std::string_view();
    }
    // Reads the point from an x code and the y code ten above it, such as 10 and 20, or 11 and 21.
    TCadPoint P(int xCode) const { return {D(xCode), D(xCode + 10)}; }
    bool Bad() const { return fBad; }
    void SetBad() const { fBad = true; }
    double Max() const { return fMax; }

private:
    const TRawEntity& fE;
    double fMax;
    // Mutable so that helpers handed a const TFields can still flag it through SetBad.
    mutable bool fBad = false;
};

class TReader
{
public:
    TReader(std::string_view bytes, const TDxfBudget& budget, const TDxfProgress& progress)
        : fBytes(bytes), fBudget(budget), fProgress(progress), fTokens(bytes),
          fStart(std::chrono::steady_clock::now())
    {
    }

    // The whole file is parsed before anything is built. An INSERT can therefore draw a block
    // whatever the order of the sections, and each layer's table entry is known before entities
    // are emitted. fOut is moved out, so a reader yields one drawing.
    TCadDrawing Read()
    {
        Parse();
        Build();
        return std::move(fOut);
    }

private:
    // --- Parsing ------------------------------------------------------------------------------------

    bool Next(TGroup& g)
    {
        // One group can be pushed back with Hold. A section or entity reader that meets the code 0
        // starting the next item holds it for its caller, and the next call here returns that
        // group first.
        if (fHeld) {
            g = *fHeld;
            fHeld.reset();
            return true;
        }
        if (!fTokens.Next(g))
            return false;
        // Every 1024th group checks the time and reports progress. Parsing fills the first 70% of
        // the bar by position in the file, so having read half the bytes shows 0.35.
        if ((++fGroups & 1023) == 0)
            Tick(0.7 * static_cast<double>(fTokens.Position()) / std::max<size_t>(1, fBytes.size()));
        return true;
    }
    void Hold(const TGroup& g) { fHeld = g; }

    // The time budget is checked before the callback, so a read that runs over its time fails even
    // if the callback would continue. A callback that returns false cancels the read.
    void Tick(double done)
    {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - fStart).count();
        if (seconds > fBudget.Seconds)
            throw TFailed{
                {DP_TRANSLATE_NOOP("Cad", "读取图纸超过了 %1 秒的时限，已停止"), {Num(fBudget.Seconds)}}};
        if (fProgress && !fProgress(std::clamp(done, 0.0, 1.0)))
            throw TCancelled{};
    }

    // A note whose template and arguments equal those of an earlier note is dropped, so an event
    // met on thousands of entities is reported once.
    void Note(const TCadMessage& message)
    {
        for (const TCadMessage& m : fOut.Notes)
            if (m.Template == message.Template && m.Args == message.Args)
                return;
        fOut.Notes.push_back(message);
    }

    // Walks the top level. Group 999 comments are skipped, and groups other than code 0 are passed
    // over once a SECTION has been seen. The code-2 name after each SECTION picks the reader, and
    // an unknown section is skipped whole.
    void Parse()
    {
        TGroup g{};
        bool sawSection = false;
        while (Next(g)) {
            if (g.Code == 999)
                continue;
            // A value group before the first SECTION means the file is not DXF, and reading stops
            // instead of finding nothing.
            if (g.Code != 0) {
                if (!sawSection)
                    throw TFailed{{DP_TRANSLATE_NOOP("Cad", "不是 DXF 文件：开头没有 SECTION"), {}}};
                continue;
            }
            const std::string_view v = Trim(g.View());
            if (v == "EOF") {
                fSawEof = true;
                break;
            }
            if (v != "SECTION")
                continue;
            sawSection = true;
            if (!Next(g))
                break;
            // A SECTION without a name is dropped, and the group after it is held so the loop
            // reads it afresh.
            if (g.Code != 2) {
                Hold(g);
                continue;
            }
            const std::string_view name = Trim(g.View());
            if (name == "HEADER")
                ParseHeader();
            else if (name == "TABLES")
                ParseTables();
            else if (name == "BLOCKS")
                ParseBlocks();
            else if (name == "ENTITIES")
                ParseEntities(fModel);
            else
                SkipSection();
        }
        // An empty file, or one holding only 999 comments, fails here.
        if (!sawSection)
            throw TFailed{{DP_TRANSLATE_NOOP("Cad", "不是 DXF 文件：开头没有 SECTION"), {}}};
        // Without EOF the file ended early. What was read is kept, and the line where reading
        // stopped goes into a note.
        if (!fSawEof)
            Note({DP_TRANSLATE_NOOP("Cad", "文件不完整（在第 %1 行中断）：只读入了中断前的部分"),
                  {Count(fTokens.LineNumber())}});
    }

    // Reads up to the section's ENDSEC; a SECTION or EOF before it ends the section too (a section
    // never closed), held for the caller.
    bool SectionEnd(const TGroup& g)
    {
        // Returns true for ENDSEC, which is consumed. Only SECTION and EOF are held.
        if (g.Code != 0)
            return false;
        const std::string_view v = Trim(g.View());
        if (v == "ENDSEC")
            return true;
        if (v == "SECTION" || v == "EOF") {
            Note({DP_TRANSLATE_NOOP("Cad", "文件中有一节没有结束（缺少 ENDSEC）"), {}});
            Hold(g);
            return true;
        }
        return false;
    }

    void SkipSection()
    {
        TGroup g{};
        while (Next(g))
            if (SectionEnd(g))
                return;
    }

    // Group 9 names a variable, and the groups after it, up to the next 9, belong to that
    // variable. Only three variables are kept.
    void ParseHeader()
    {
        TGroup g{};
        std::string_view variable;
        while (Next(g)) {
            if (SectionEnd(g))
                break;
            if (g.Code == 9) {
                variable = Trim(g.View());
                continue;
            }
            bool ok = true;
            if (variable == "$ACADVER" && g.Code == 1)
                fOut.Version = std::string(Trim(g.View()));
            else if (variable == "$DWGCODEPAGE" && g.Code == 3)
                fOut.CodePage = std::string(Trim(g.View()));
            else if (variable == "$INSUNITS" && g.Code == 70) {
                const long long u = ToInt(g.View(), ok);
                // Codes 0 to 24 are the ones MillimetresPerInsUnit knows. Any other code leaves
                // InsUnits as it was.
                if (ok && u >= 0 && u <= 24)
                    fOut.InsUnits = static_cast<int>(u);
            }
        }
    }

    // Made on the first text decoded and kept for the rest of the read. It therefore uses whatever
    // version and code page the HEADER section set before that point.
    TDxfTextDecoder& Decoder()
    {
        if (!fDecoder) {
            // AC1021 (2007) and later keep their texts in UTF-8.
            const bool utf8 = fOut.Version.size() == 6 && fOut.Version.compare(0, 2, "AC") == 0 &&
                              fOut.Version > std::string("AC1018");
            fDecoder = std::make_unique<TDxfTextDecoder>(fOut.CodePage, utf8);
            if (!fDecoder->KnownCodePage())
                Note({DP_TRANSLATE_NOOP("Cad", "不认识图纸的代码页 %1，文字按 UTF-8 或西文读入"),
                      {Utf8ToUtf16(fOut.CodePage)}});
        }
        return *fDecoder;
    }

    // Texts with undecodable bytes are only counted here. Build turns the count into one note.
    std::u16string Text(std::string_view bytes)
    {
        bool bad = false;
        std::u16string t = Decoder().Decode(bytes, bad);
        if (bad)
            ++fBadTexts;
        return t;
    }

    // Cached by the raw bytes, which stay in the file's buffer. Decoding before the lookup lets
    // raw spellings that differ only by surrounding spaces share the layer of the trimmed, decoded
    // name. A layer first met on an entity gets colour 7 and is on.
    int LayerOf(std::string_view raw)
    {
        const auto it = fLayerByRaw.find(raw);
        if (it != fLayerByRaw.end())
            return it->second;
        std::u16string name = Text(Trim(raw));
        int index = fOut.LayerIndex(name);
        if (index < 0) {
            index = static_cast<int>(fOut.Layers.size());
            fOut.Layers.push_back({name, 7, true});
        }
        fLayerByRaw.emplace(raw, index);
        return index;
    }

    // Reads only LAYER entries, each up to the code 0 after it, which is held. Every other table
    // and entry is passed over.
    void ParseTables()
    {
        TGroup g{};
        while (Next(g)) {
            if (SectionEnd(g))
                return;
            if (g.Code != 0 || Trim(g.View()) != "LAYER")
                continue;
            // A LAYER table entry (or the table's own header, which has a 2 too: LAYER).
            std::string_view name;
            long long colour = 7, flags = 0;
            bool isEntry = true;
            while (Next(g)) {
                if (g.Code == 0) {
                    Hold(g);
                    break;
                }
                bool ok = true;
                if (g.Code == 2)
                    name = g.View();
                else if (g.Code == 62)
                    colour = ToInt(g.View(), ok);
                else if (g.Code == 70)
                    flags = ToInt(g.View(), ok);
                else if (g.Code == 100 && Trim(g.View()) == "AcDbSymbolTable")
                    isEntry = false;
            }
            if (!isEntry || name.empty())
                continue;
            const int index = LayerOf(name);
            TCadLayer& layer = fOut.Layers[static_cast<size_t>(index)];
            // The magnitude of the colour gives the colour and its sign gives the state: -3 means
            // colour 3 with the layer off. A magnitude outside 1 to 255 becomes 7. Bit 1 of group
            // 70 also turns the layer off.
            const long long c = std::llabs(colour);
            layer.Colour = c >= 1 && c <= 255 ? static_cast<int>(c) : 7;
            layer.On = colour >= 0 && (flags & 1) == 0;
        }
    }

    // Every complete entity counts, in blocks as well as in the model, including VERTEX and
    // SEQEND. Going over MaxEntities fails the whole read.
    void CountEntity()
    {
        if (++fOut.EntitiesRead > fBudget.MaxEntities)
            throw TFailed{
                {DP_TRANSLATE_NOOP("Cad", "图纸过大：超过 %1 个图元"), {Count(fBudget.MaxEntities)}}};
    }

    // Reads entities up to ENDSEC (or ENDBLK inside a block, held for the caller).
    void ParseEntities(std::vector<TRawEntity>& into, bool inBlock = false)
    {
        TGroup g{};
        // polyline points at the last POLYLINE pushed into into, so the VERTEX entities after it
        // attach to it as children. inAttribs is true from an INSERT whose group 66 is 1 until the
        // next SEQEND.
        TRawEntity* polyline = nullptr;
        bool inAttribs = false;
        while (Next(g)) {
            if (SectionEnd(g))
                return;
            if (g.Code != 0)
                continue;
            const std::string_view type = Trim(g.View());
            // Held so that ParseBlocks sees the end of the block, or a new BLOCK when ENDBLK is
            // absent.
            if (inBlock && (type == "ENDBLK" || type == "BLOCK")) {
                Hold(g);
                return;
            }
            TRawEntity e;
            e.Type = type;
            bool complete = false;
            // Every group up to the next code 0 belongs to this entity. That code 0 is held to
            // start the next entity.
            while (Next(g)) {
                if (g.Code == 0) {
                    Hold(g);
                    complete = true;
                    break;
                }
                e.Groups.push_back(g);
            }
            // An entity cut off by the end of a truncated file is not drawn half.
            if (!complete)
                return;
            CountEntity();
            // A VERTEX with no open POLYLINE is counted and then dropped.
            if (type == "VERTEX") {
                if (polyline)
                    polyline->Children.push_back(std::move(e));
                continue;
            }
            if (type == "SEQEND") {
                polyline = nullptr;
                inAttribs = false;
                continue;
            }
            // ATTRIBs after an INSERT whose group 66 is 1 are dropped until its SEQEND. An ATTRIB
            // found anywhere else is kept and later drawn as text.
            if (type == "ATTRIB" && inAttribs)
                continue;
            // Cleared before push_back, which can move the vector's elements, so the pointer never
            // survives a reallocation. It is set again only when the new entity is itself a
            // POLYLINE.
            polyline = nullptr;
            into.push_back(std::move(e));
            if (type == "POLYLINE")
                polyline = &into.back();
            else if (type == "INSERT")
                inAttribs = TFields(into.back(), fBudget.MaxCoordinate).I(66) == 1;
        }
    }

    // Each BLOCK's header groups give its name (group 2, else group 3) and its base point. Its
    // entities are then read up to ENDBLK.
    void ParseBlocks()
    {
        TGroup g{};
        while (Next(g)) {
            if (SectionEnd(g))
                return;
            if (g.Code != 0 || Trim(g.View()) != "BLOCK")
                continue;
            TRawEntity header;
            header.Type = "BLOCK";
            while (Next(g)) {
                if (g.Code == 0) {
                    Hold(g);
                    break;
                }
                header.Groups.push_back(g);
            }
            const TFields f(header, fBudget.MaxCoordinate);
            std::string_view name = f.S(2);
            if (name.empty())
                name = f.S(3);
            TBlock block;
            block.Base = f.P(10);
            ParseEntities(block.Entities, true);
            // ENDBLK and what follows it up to the next entity.
            if (Next(g)) {
                if (g.Code == 0 && Trim(g.View()) == "ENDBLK") {
                    while (Next(g))
                        if (g.Code == 0) {
                            Hold(g);
                            break;
                        }
                } else {
                    Hold(g);
                }
            }
            // Keyed by the trimmed raw name bytes, the same key EmitInsert and ExpandBlock look
            // up. A later block of the same name replaces the earlier one.
            fBlocks[std::string(Trim(name))] = std::move(block);
        }
    }

    // --- Building: entities to paths and texts, blocks expanded -------------------------------------

    void Build()
    {
        // Layer 0 first, then as declared.
        if (fOut.LayerIndex(u"0") < 0)
            LayerOf("0");
        // Model entities are emitted in file order with the identity map, no inherited layer,
        // depth 0 and no insert. Building moves progress from 70% to 100% by entity count, checked
        // every 256 entities.
        const size_t n = fModel.size();
        for (size_t i = 0; i < n; ++i) {
            if ((i & 255) == 0)
                Tick(0.7 + 0.3 * static_cast<double>(i) / std::max<size_t>(1, n));
            Emit(fModel[i], TAffine{}, -1, 0, -1);
        }
        // The notes are made after emitting, so each kind of trouble gives one note with its
        // count.
        if (fBadCoordinates)
            Note({DP_TRANSLATE_NOOP("Cad", "%1 个图元的坐标无效或过大，已略去"), {Count(fBadCoordinates)}});
        if (fBadTexts)
            Note({DP_TRANSLATE_NOOP("Cad", "%1 段文字含有无法按代码页 %2 解码的字节，已用 � 代替"),
                  {Count(fBadTexts), Utf8ToUtf16(fOut.CodePage.empty() ? "ANSI_1252" : fOut.CodePage)}});
        if (!fUnsupported.empty()) {
            std::u16string types;
            for (const std::string& t : fUnsupported)
                types += (types.empty() ? u"" : u", ") + Utf8ToUtf16(t);
            Note({DP_TRANSLATE_NOOP("Cad", "未读入的图元类型：%1"), {types}});
        }
        // Units come from $INSUNITS through the table below. A code that the table maps to 0 is
        // noted and read as millimetres.
        fOut.MillimetresPerUnit = MillimetresPerInsUnit(fOut.InsUnits);
        if (fOut.MillimetresPerUnit == 0) {
            Note({DP_TRANSLATE_NOOP("Cad", "图纸单位（$INSUNITS = %1）不是长度单位，按毫米读入"),
                  {Count(static_cast<size_t>(fOut.InsUnits))}});
            fOut.MillimetresPerUnit = 1;
        }
        // The extent covers every path point and every text anchor, but not the width of texts.
        // The arc copies of polyline bulges are stored as their centre, so they add their centres.
        // With nothing drawn, Min and Max stay at (0, 0).
        bool any = false;
        TCadPoint lo{0, 0}, hi{0, 0};
        const auto grow = [&](TCadPoint p) {
            if (!any) {
                lo = hi = p;
                any = true;
            }
            lo.X = std::min(lo.X, p.X);
            lo.Y = std::min(lo.Y, p.Y);
            hi.X = std::max(hi.X, p.X);
            hi.Y = std::max(hi.Y, p.Y);
        };
        for (const TCadPath& p : fOut.Paths)
            for (const TCadPoint& q : p.Points)
                grow(q);
        for (const TCadText& t : fOut.Texts)
            grow(t.At);
        fOut.Min = lo;
        fOut.Max = hi;
    }

    // Paths and texts together are limited to MaxExpanded. Once the limit is reached, each further
    // addition is refused, and the deduplicated note appears once.
    bool Room()
    {
        if (fOut.Paths.size() + fOut.Texts.size() < fBudget.MaxExpanded)
            return true;
        Note(
            {DP_TRANSLATE_NOOP("Cad", "图块展开后图元过多：只读入了前 %1 个"), {Count(fBudget.MaxExpanded)}});
        return false;
    }

    bool Valid(TCadPoint p) const
    {
        return std::isfinite(p.X) && std::isfinite(p.Y) && std::abs(p.X) <= fBudget.MaxCoordinate &&
               std::abs(p.Y) <= fBudget.MaxCoordinate;
    }

    // Paths with fewer than two points are dropped, except arcs. One invalid point drops the whole
    // path and counts it as bad.
    void AddPath(TCadPath path)
    {
        if (path.Points.size() < 2 && path.Kind != TCadPath::TKind::pkArc)
            return;
        for (const TCadPoint& p : path.Points)
            if (!Valid(p)) {
                ++fBadCoordinates;
                return;
            }
        if (Room())
            fOut.Paths.push_back(std::move(path));
    }

    // The arc's points (angles in degrees, counter-clockwise), mapped.
    // How far forward from `from` to `to`, in (0, turn] (a whole turn when they meet), in one step:
    // a file's angle of 1e21 degrees would take forever a turn at a time (and never get there, a turn
    // being below its precision). NaN when either is not finite.
    static double Forward(double from, double to, double turn)
    {
        // Examples: from 350 to 10, fmod(-340, 360) gives -340, which becomes 20. From 30 to 90
        // gives 60. From 10 to 10 gives 0, which becomes a full 360.
        const double d = std::fmod(to - from, turn);
        return d <= 0 ? d + turn : d;
    }

    static void ArcPoints(std::vector<TCadPoint>& out, TCadPoint c, double r, double a0, double a1,
                          const TAffine& m, bool skipFirst = false)
    {
        const double sweep = Forward(a0, a1, 360);
        if (!std::isfinite(sweep))
            return;
        // Takes about one step per 5 degrees, at least 2 and at most 72. A 90-degree sweep gives
        // 18 steps and 19 points; a full circle gives 72 steps and 73 points, the last on the
        // first. With skipFirst the start point is left out, so the arc can follow a point already
        // added.
        const int steps = std::clamp(static_cast<int>(std::ceil(sweep / 5)), 2, 72);
        for (int i = skipFirst ? 1 : 0; i <= steps; ++i) {
            const double a = (a0 + sweep * i / steps) * kPi / 180;
            out.push_back(m({c.X + r * std::cos(a), c.Y + r * std::sin(a)}));
        }
    }

    // An arc mapped: its centre, radius and angles in world axes (a mirror swaps its ends).
    TCadPath ArcPath(TCadPoint c, double r, double a0, double a1, const TAffine& m, int layer, int insert)
    {
        TCadPath p;
        p.Kind = TCadPath::TKind::pkArc;
        p.Layer = layer;
        p.Insert = insert;
        ArcPoints(p.Points, c, r, a0, a1, m);
        p.Centre = m(c);
        // The radius is scaled by the square root of the area factor. This is exact for uniform
        // scaling and a mean for unequal scales, where the mapped figure is really an ellipse.
        p.Radius = r * std::sqrt(std::abs(m.Det()));
        // The angles are measured again after mapping, so any rotation or mirror of the insert
        // shows in StartAngle and EndAngle.
        const auto angleOf = [&](double a) {
            const TCadPoint q = m({c.X + r * std::cos(a * kPi / 180), c.Y + r * std::sin(a * kPi / 180)});
            return std::atan2(q.Y - p.Centre.Y, q.X - p.Centre.X) * 180 / kPi;
        };
        p.StartAngle = angleOf(a0);
        p.EndAngle = angleOf(a1);
        // A mirror turns a counter-clockwise arc clockwise. Swapping the ends keeps the run from
        // StartAngle to EndAngle counter-clockwise.
        if (m.Det() < 0)
            std::swap(p.StartAngle, p.EndAngle);
        return p;
    }

    // The bulge's arc from a to b (both unmapped), its points after a added to out.
    static void BulgePoints(std::vector<TCadPoint>& out, TCadPoint a, TCadPoint b, double bulge,
                            const TAffine& m, TCadPoint* centre = nullptr, double* radius = nullptr,
                            double* start = nullptr, double* end = nullptr)
    {
        // A zero chord, a bulge of almost 0, a huge bulge or a non-finite one each give a straight
        // piece to b.
        const double dx = b.X - a.X, dy = b.Y - a.Y, chord = std::hypot(dx, dy);
        if (chord < 1e-12 || std::abs(bulge) < 1e-9 || !std::isfinite(bulge) || std::abs(bulge) > 1e6) {
            out.push_back(m(b));
            return;
        }
        // The bulge is the tangent of a quarter of the sweep. For bulge 1 with a = (0, 0) and b =
        // (2, 0): theta is 180 degrees, r = 2 / (2 sin 90°) = 1 and h = r cos 90° = 0. The centre
        // is then (1, 0), a0 = 180 and a1 = 0, and the counter-clockwise arc passes through (1,
        // -1).
        const double theta = 4 * std::atan(bulge); // signed sweep
        const double r = chord / (2 * std::sin(std::abs(theta) / 2));
        // h is the signed distance of the centre from the chord's middle, along the chord's left
        // normal. It is negative for a clockwise bulge, and also for sweeps over 180 degrees,
        // where the cosine is negative.
        const double h = r * std::cos(theta / 2) * (bulge > 0 ? 1 : -1); // centre from the chord middle
        const TCadPoint mid{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
        const TCadPoint c{mid.X - dy / chord * h, mid.Y + dx / chord * h};
        const double a0 = std::atan2(a.Y - c.Y, a.X - c.X) * 180 / kPi;
        const double a1 = std::atan2(b.Y - c.Y, b.X - c.X) * 180 / kPi;
        std::vector<TCadPoint> pts;
        // Both branches emit the points from a to b without a itself. The clockwise arc is built
        // counter-clockwise from b to a, reversed, and then its first point, which is a, is
        // removed.
        if (bulge > 0) {
            ArcPoints(pts, c, std::abs(r), a0, a1, m, true);
        } else {
            ArcPoints(pts, c, std::abs(r), a1, a0, m);
            std::reverse(pts.begin(), pts.end());
            pts.erase(pts.begin());
        }
        out.insert(out.end(), pts.begin(), pts.end());
        // The arc is reported unmapped, with start and end in counter-clockwise order whichever
        // way the bulge ran.
        if (centre) {
            *centre = c;
            *radius = std::abs(r);
            *start = bulge > 0 ? a0 : a1;
            *end = bulge > 0 ? a1 : a0;
        }
    }

    // The entity's own coordinate system when its extrusion points down: x mirrored.
    static TAffine Ocs(const TFields& f) { return f.D(230, 1) < 0 ? Scaling(-1, 1) : TAffine{}; }

    int EntityLayer(const TFields& f, int inherited)
    {
        const std::string_view raw = f.S(8);
        // An entity without group 8 is on layer 0.
        const int own = LayerOf(raw.empty() ? std::string_view("0") : raw);
        // What sits on layer 0 inside a block takes the layer of the reference.
        if (inherited >= 0 && fOut.Layers[static_cast<size_t>(own)].Name == u"0")
            return inherited;
        return own;
    }

    void Emit(const TRawEntity& e, const TAffine& m, int inheritedLayer, int depth, int insert)
    {
        const TFields f(e, fBudget.MaxCoordinate);
        const int layer = EntityLayer(f, inheritedLayer);
        const std::string_view t = e.Type;
        // The count before emitting tells whether a bad entity produced nothing. Only in that case
        // is it counted as bad, once, at the end.
        const size_t before = fOut.Paths.size() + fOut.Texts.size();
        if (t == "LINE") {
            TCadPath p;
            p.Layer = layer;
            p.Insert = insert;
            // A LINE is mapped without Ocs.
            p.Points = {m(f.P(10)), m(f.P(11))};
            if (!f.Bad())
                AddPath(std::move(p));
        } else if (t == "LWPOLYLINE") {
            EmitLwPolyline(e, f, m * Ocs(f), layer, insert);
        } else if (t == "POLYLINE") {
            EmitPolyline(e, f, m * Ocs(f), layer, insert);
        } else if (t == "ARC" || t == "CIRCLE") {
            const TAffine mm = m * Ocs(f);
            // A negative radius is taken by its size. A zero radius or a bad field leaves the
            // entity out.
            const double r = std::abs(f.D(40));
            const TCadPoint c = f.P(10);
            const double a0 = f.D(50), a1 = f.D(51);
            if (r <= 0 || f.Bad())
                return BadIf(f);
            if (t == "ARC") {
                AddPath(ArcPath(c, r, a0, a1, mm, layer, insert));
            } else {
                TCadPath p;
                p.Kind = TCadPath::TKind::pkCircle;
                p.Layer = layer;
                p.Insert = insert;
                p.Closed = true;
                // A full turn from 0 to 360 ends on its start point, so that last point is popped
                // and the circle is marked closed.
                ArcPoints(p.Points, c, r, 0, 360, mm);
                p.Points.pop_back();
                p.Centre = mm(c);
                p.Radius = r * std::sqrt(std::abs(mm.Det()));
                AddPath(std::move(p));
            }
        } else if (t == "ELLIPSE") {
            EmitEllipse(f, m, layer, insert);
        } else if (t == "SPLINE") {
            EmitSpline(e, f, m, layer, insert);
        } else if (t == "SOLID" || t == "TRACE" || t == "3DFACE") {
            TCadPath p;
            p.Kind = TCadPath::TKind::pkSolid;
            p.Layer = layer;
            p.Insert = insert;
            p.Closed = true;
            // 3DFACE corners are in world coordinates, so no Ocs is applied. SOLID and TRACE store
            // their third and fourth corners in the reverse order of the outline, so they are read
            // as 10, 11, 13, 12 to go round.
            const TAffine mm = t == "3DFACE" ? m : m * Ocs(f);
            if (t == "3DFACE")
                p.Points = {mm(f.P(10)), mm(f.P(11)), mm(f.P(12)), mm(f.P(13))};
            else
                p.Points = {mm(f.P(10)), mm(f.P(11)), mm(f.P(13)), mm(f.P(12))};
            if (!f.Bad())
                AddPath(std::move(p));
        } else if (t == "HATCH") {
            EmitHatch(e, m * Ocs(f), layer, insert);
        } else if (t == "TEXT" || t == "ATTDEF" || t == "ATTRIB") {
            if (t == "ATTDEF")
                return; // the template of a block's attribute, not drawn
            EmitText(f, m * Ocs(f), layer, insert);
        } else if (t == "MTEXT") {
            EmitMText(e, f, m, layer, insert);
        } else if (t == "DIMENSION") {
            EmitDimension(f, m, layer, depth, insert);
        } else if (t == "INSERT") {
            EmitInsert(f, m, layer, depth, insert);
        } else if (t == "POINT" || t == "VIEWPORT" || t == "XLINE" || t == "RAY") {
            // Points, viewports and construction lines carry nothing of the plan.
        } else if (fUnsupported.size() < 12) {
            fUnsupported.insert(std::string(t.substr(0, 32)));
        }
        // Counts an entity whose fields were bad only when nothing of it was added. Early returns
        // through BadIf have already counted it.
        if (f.Bad() && fOut.Paths.size() + fOut.Texts.size() == before)
            ++fBadCoordinates;
    }

    void BadIf(const TFields& f)
    {
        if (f.Bad())
            ++fBadCoordinates;
    }

    // Each group 10 opens a vertex with bulge 0, and the 20 and 42 groups after it set that
    // vertex's y and bulge, so vertices keep file order. A value that fails to parse flags the
    // fields bad, and Emit counts the entity only if nothing of it was added.
    void EmitLwPolyline(const TRawEntity& e, const TFields& f, const TAffine& m, int layer, int insert)
    {
        TCadPath p;
        p.Kind = TCadPath::TKind::pkPolyline;
        p.Layer = layer;
        p.Insert = insert;
        // Bit 1 of group 70 closes the outline.
        p.Closed = (f.I(70) & 1) != 0;
        std::vector<TCadPoint> vertices;
        std::vector<double> bulges;
        bool ok = true;
        for (const TGroup& g : e.Groups) {
            if (g.Code == 10) {
                vertices.push_back({ToDouble(g.View(), ok), 0});
                bulges.push_back(0);
            } else if (g.Code == 20 && !vertices.empty()) {
                vertices.back().Y = ToDouble(g.View(), ok);
            } else if (g.Code == 42 && !bulges.empty()) {
                bulges.back() = ToDouble(g.View(), ok);
            }
        }
        if (!ok)
            f.SetBad();
        Vertices(p, vertices, bulges, m);
    }

    void EmitPolyline(const TRawEntity& e, const TFields& f, const TAffine& m, int layer, int insert)
    {
        const long long flags = f.I(70);
        if (flags & (16 | 64))
            return; // meshes and polyface meshes: 3D bodies, nothing of a plan
        TCadPath p;
        p.Kind = TCadPath::TKind::pkPolyline;
        p.Layer = layer;
        p.Insert = insert;
        p.Closed = (flags & 1) != 0;
        std::vector<TCadPoint> vertices;
        std::vector<double> bulges;
        for (const TRawEntity& v : e.Children) {
            const TFields vf(v, fBudget.MaxCoordinate);
            if (vf.I(70) & 16)
                continue; // a spline's frame point
            vertices.push_back(vf.P(10));
            // Each vertex's bulge belongs to the piece running from that vertex to the next one.
            bulges.push_back(vf.D(42));
            if (vf.Bad())
                f.SetBad();
        }
        Vertices(p, vertices, bulges, m);
    }

    // Shared by LWPOLYLINE, POLYLINE and the polyline boundaries of HATCH, and bulges must be as
    // long as vertices. Every vertex is checked unmapped first, so one bad vertex drops the whole
    // path.
    void Vertices(TCadPath& p, const std::vector<TCadPoint>& vertices, const std::vector<double>& bulges,
                  const TAffine& m)
    {
        if (vertices.empty())
            return;
        for (const TCadPoint& v : vertices)
            if (!Valid(v)) {
                ++fBadCoordinates;
                return;
            }
        p.Points.push_back(m(vertices[0]));
        const size_t n = vertices.size();
        // A closed outline has one more piece, from the last vertex back to the first. Four
        // vertices make four pieces; the last ends on the start point, which is popped below.
        const size_t segments = p.Closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const TCadPoint a = vertices[i], b = vertices[(i + 1) % n];
            if (bulges[i] == 0) {
                p.Points.push_back(m(b));
                continue;
            }
            TCadPath arc;
            BulgePoints(p.Points, a, b, bulges[i], m, &arc.Centre, &arc.Radius, &arc.StartAngle,
                        &arc.EndAngle);
            // The piece once more as an arc of its own, for finding doors drawn as polylines.
            if (arc.Radius > 0 && Room()) {
                TCadPath q =
                    ArcPath(arc.Centre, arc.Radius, arc.StartAngle, arc.EndAngle, m, p.Layer, p.Insert);
                // The arc copy keeps only its mapped centre as a point. It is pushed straight into
                // Paths, because AddPath would drop a one-point path, and the copies follow their
                // polyline in Paths.
                q.Points.clear();
                q.Points.push_back(q.Centre);
                fArcsOnly.push_back(std::move(q));
            }
        }
        if (p.Closed && p.Points.size() > 1)
            p.Points.pop_back();
        // A single vertex is doubled so that the path passes AddPath's two-point rule.
        if (p.Points.size() == 1)
            p.Points.push_back(p.Points[0]);
        AddPath(std::move(p));
        for (TCadPath& q : fArcsOnly)
            if (Room())
                fOut.Paths.push_back(std::move(q));
        // fArcsOnly is scratch space shared between calls and is emptied after each one.
        fArcsOnly.clear();
    }

    void EmitEllipse(const TFields& f, const TAffine& m0, int layer, int insert)
    {
        const TAffine m = m0 * Ocs(f);
        // Group 11 is the major axis measured from the centre, group 40 the ratio of minor to
        // major, and groups 41 and 42 the parameter range in radians, a full turn when absent.
        const TCadPoint c = f.P(10), major = f.P(11);
        const double ratio = f.D(40, 1);
        double t0 = f.D(41, 0), t1 = f.D(42, 2 * kPi);
        if (f.Bad() || std::hypot(major.X, major.Y) == 0 || !(std::abs(ratio) <= 1e6))
            return BadIf(f);
        // The minor axis is the major axis turned a quarter counter-clockwise and scaled by the
        // ratio.
        const TCadPoint minor{-major.Y * ratio, major.X * ratio};
        // Forward from t0 to t1, at most a whole turn (in one step, whatever the parameters' size).
        const double sweep = t1 > t0 ? std::min(t1 - t0, 2 * kPi) : Forward(t0, t1, 2 * kPi);
        if (!std::isfinite(sweep))
            return BadIf(f);
        // One step per 5 degrees of parameter, between 4 and 72 steps. The half ellipse from 0 to
        // pi takes 36 steps and 37 points.
        const int steps = std::clamp(static_cast<int>(std::ceil(sweep / (kPi / 36))), 4, 72);
        TCadPath p;
        p.Kind = TCadPath::TKind::pkEllipse;
        p.Layer = layer;
        p.Insert = insert;
        for (int i = 0; i <= steps; ++i) {
            const double t = t0 + sweep * i / steps;
            p.Points.push_back(m({c.X + major.X * std::cos(t) + minor.X * std::sin(t),
                                  c.Y + major.Y * std::cos(t) + minor.Y * std::sin(t)}));
        }
        // A full turn ends on its start point, so that point is dropped and the path is closed.
        if (sweep >= 2 * kPi - 1e-9) {
            p.Points.pop_back();
            p.Closed = true;
        }
        AddPath(std::move(p));
    }

    void EmitSpline(const TRawEntity& e, const TFields& f, const TAffine& m, int layer, int insert)
    {
        // The degree comes from group 71, is 3 when absent, and is held between 1 and 10.
        const int degree = static_cast<int>(std::clamp<long long>(f.I(71, 3), 1, 10));
        std::vector<double> knots, weights;
        std::vector<TCadPoint> control, fit;
        bool ok = true;
        for (const TGroup& g : e.Groups) {
            if (g.Code == 40)
                knots.push_back(ToDouble(g.View(), ok));
            else if (g.Code == 41)
                weights.push_back(ToDouble(g.View(), ok));
            else if (g.Code == 10)
                control.push_back({ToDouble(g.View(), ok), 0});
            else if (g.Code == 20 && !control.empty())
                control.back().Y = ToDouble(g.View(), ok);
            else if (g.Code == 11)
                fit.push_back({ToDouble(g.View(), ok), 0});
            else if (g.Code == 21 && !fit.empty())
                fit.back().Y = ToDouble(g.View(), ok);
        }
        // Control and fit points are checked unmapped. Any invalid point, or any value that failed
        // to parse, drops the spline and counts it as bad.
        for (const auto* list : {&control, &fit})
            for (const TCadPoint& q : *list)
                if (!Valid(q))
                    ok = false;
        if (!ok) {
            ++fBadCoordinates;
            return;
        }
        TCadPath p;
        p.Kind = TCadPath::TKind::pkSpline;
        p.Layer = layer;
        p.Insert = insert;
        p.Closed = (f.I(70) & 1) != 0;
        const size_t n = control.size();
        // A rational B-spline evaluation needs at least degree+1 control points and exactly
        // n+degree+1 knots. Otherwise the fit points are joined by straight pieces, or the control
        // points when there are fewer than two fit points.
        if (n >= static_cast<size_t>(degree) + 1 && knots.size() == n + degree + 1 && n <= 100000) {
            // Missing or miscounted weights make every weight 1.
            if (weights.size() != n)
                weights.assign(n, 1.0);
            // The curve runs over [knots[degree], knots[n]], sampled at 8 points per control
            // point, up to 2000. Degree 3 with 4 control points and 8 knots runs from knots[3] to
            // knots[4] in 32 steps, giving 33 points.
            const double lo = knots[static_cast<size_t>(degree)], hi = knots[n];
            const int steps = static_cast<int>(std::min<size_t>(n * 8, 2000));
            std::vector<TCadPoint> d(static_cast<size_t>(degree) + 1);
            std::vector<double> w(static_cast<size_t>(degree) + 1);
            for (int s = 0; s <= steps && hi > lo; ++s) {
                const double u = std::min(lo + (hi - lo) * s / steps, hi);
                // The knot span and de Boor's algorithm on the homogeneous points.
                size_t k = static_cast<size_t>(degree);
                // k ends as the last index with knots[k] <= u, held between degree and n-1, so u =
                // hi falls in the last span.
                while (k + 1 < n && knots[k + 1] <= u)
                    ++k;
                for (int j = 0; j <= degree; ++j) {
                    const size_t idx = k - static_cast<size_t>(degree) + static_cast<size_t>(j);
                    w[static_cast<size_t>(j)] = weights[idx];
                    d[static_cast<size_t>(j)] = {control[idx].X * weights[idx],
                                                 control[idx].Y * weights[idx]};
                }
                for (int r = 1; r <= degree; ++r)
                    for (int j = degree; j >= r; --j) {
                        const size_t i = k - static_cast<size_t>(degree) + static_cast<size_t>(j);
                        const double den =
                            knots[i + static_cast<size_t>(degree) + 1 - static_cast<size_t>(r)] - knots[i];
                        // Repeated knots give a zero denominator, in which case the blend factor
                        // is taken as 0.
                        const double a = den > 0 ? (u - knots[i]) / den : 0;
                        const size_t J = static_cast<size_t>(j);
                        d[J] = {(1 - a) * d[J - 1].X + a * d[J].X, (1 - a) * d[J - 1].Y + a * d[J].Y};
                        w[J] = (1 - a) * w[J - 1] + a * w[J];
                    }
                const size_t D = static_cast<size_t>(degree);
                // A point whose blended weight is 0 is skipped.
                if (w[D] != 0)
                    p.Points.push_back(m({d[D].X / w[D], d[D].Y / w[D]}));
            }
        } else if (fit.size() >= 2) {
            for (const TCadPoint& q : fit)
                p.Points.push_back(m(q));
        } else {
            for (const TCadPoint& q : control)
                p.Points.push_back(m(q));
        }
        // When hi <= lo no point is sampled, and AddPath drops the empty path.
        AddPath(std::move(p));
    }

    // Group 91 gives the number of boundary paths, and each starts at a group 92. If bit 2 of that
    // 92 is set, the path is a polyline: group 72 says whether it has bulges, then 73, then group
    // 93 gives the vertex count, followed by 10/20 and an optional 42 per vertex. Otherwise group
    // 93 gives a count of edges, each opened by a group 72 edge type.
    void EmitHatch(const TRawEntity& e, const TAffine& m, int layer, int insert)
    {
        const std::vector<TGroup>& g = e.Groups;
        size_t i = 0;
        while (i < g.size() && g[i].Code != 91)
            ++i;
        if (i >= g.size())
            return;
        bool ok = true;
        const auto num = [&](size_t k) { return k < g.size() ? ToDouble(g[k].View(), ok) : 0.0; };
        const auto integer = [&](size_t k) { return k < g.size() ? ToInt(g[k].View(), ok) : 0LL; };
        // Counts are clamped so that corrupt numbers cannot drive the loops to absurd lengths.
        long long paths = std::clamp<long long>(integer(i), 0, 100000);
        ++i;
        // Reads the value of the next group of that code, passing over others in between that are no
        // 92 (the next boundary path).
        const auto take = [&](int code) -> double {
            // Stopping at a 92 keeps a short boundary from taking the groups of the next one. A
            // code that is not found gives 0 and leaves i at that 92 or at the end.
            while (i < g.size() && g[i].Code != code && g[i].Code != 92)
                ++i;
            if (i < g.size() && g[i].Code == code)
                return num(i++);
            return 0;
        };
        for (long long path = 0; path < paths && i < g.size(); ++path) {
            while (i < g.size() && g[i].Code != 92)
                ++i;
            if (i >= g.size())
                break;
            const long long type = integer(i++);
            TCadPath p;
            p.Kind = TCadPath::TKind::pkHatch;
            p.Layer = layer;
            p.Insert = insert;
            p.Closed = true;
            if (type & 2) {
                const bool hasBulge = take(72) != 0;
                take(73);
                const long long count = std::clamp<long long>(static_cast<long long>(take(93)), 0, 1000000);
                std::vector<TCadPoint> v;
                std::vector<double> b;
                for (long long k = 0; k < count && i < g.size(); ++k) {
                    const double x = take(10), y = take(20);
                    v.push_back({x, y});
                    // A bulge is read only when a group 42 comes straight after the vertex's y.
                    b.push_back(hasBulge && i < g.size() && g[i].Code == 42 ? num(i++) : 0);
                }
                // Any value that fails to parse ends the reading of boundaries here. Boundaries
                // already added stay, and the hatch is counted as bad once below.
                if (!ok)
                    break;
                Vertices(p, v, b, m);
                continue;
            }
            const long long edges = std::clamp<long long>(static_cast<long long>(take(93)), 0, 1000000);
            for (long long k = 0; k < edges && i < g.size(); ++k) {
                while (i < g.size() && g[i].Code != 72 && g[i].Code != 92)
                    ++i;
                if (i >= g.size() || g[i].Code != 72)
                    break;
                const long long edge = integer(i++);
                if (edge == 1) {
                    // Edges are taken to join end to start, so only the first line adds its start
                    // point, and every line adds its end point.
                    const TCadPoint a{take(10), take(20)}, b{take(11), take(21)};
                    if (p.Points.empty())
                        p.Points.push_back(m(a));
                    p.Points.push_back(m(b));
                } else if (edge == 2) {
                    const TCadPoint c{take(10), take(20)};
                    const double r = take(40), a0 = take(50), a1 = take(51);
                    const bool ccw = take(73) != 0;
                    std::vector<TCadPoint> pts;
                    // A clockwise edge keeps its angles mirrored: it runs from -a0 to -a1.
                    if (r > 0 && r <= fBudget.MaxCoordinate) {
                        if (ccw) {
                            ArcPoints(pts, c, r, a0, a1, m);
                        } else {
                            // Example: a clockwise edge from 0 to 90 is sampled counter-clockwise
                            // from -90 to 0, then reversed so it runs from 0 down to -90.
                            ArcPoints(pts, c, r, -a1, -a0, m);
                            std::reverse(pts.begin(), pts.end());
                        }
                    }
                    p.Points.insert(p.Points.end(), pts.begin(), pts.end());
                } else if (edge == 3) {
                    // An elliptic edge is read as centre, major axis, ratio and angles in degrees,
                    // and sampled in 24 equal steps.
                    const TCadPoint c{take(10), take(20)}, major{take(11), take(21)};
                    const double ratio = take(40), a0 = take(50), a1 = take(51);
                    const bool ccw = take(73) != 0;
                    const TCadPoint minor{-major.Y * ratio, major.X * ratio};
                    double s0 = a0 * kPi / 180, s1 = a1 * kPi / 180;
                    // A clockwise edge negates both parameters and the sine, mirroring the sweep
                    // as the arc edge does.
                    if (!ccw)
                        s0 = -s0, s1 = -s1;
                    if (s1 <= s0)
                        s1 = s0 + Forward(s0, s1, 2 * kPi);
                    // A non-finite parameter leaves this edge out but keeps the rest of the
                    // boundary.
                    if (!std::isfinite(s0) || !std::isfinite(s1))
                        continue;
                    for (int st = 0; st <= 24; ++st) {
                        const double t = s0 + (s1 - s0) * st / 24;
                        const double ct = std::cos(t), sn = ccw ? std::sin(t) : -std::sin(t);
                        p.Points.push_back(
                            m({c.X + major.X * ct + minor.X * sn, c.Y + major.Y * ct + minor.Y * sn}));
                    }
                } else if (edge == 4) {
                    // A spline edge: its control points are close enough to its course for a boundary.
                    take(94);
                    take(73);
                    take(74);
                    const long long nk = std::clamp<long long>(static_cast<long long>(take(95)), 0, 100000);
                    const long long nc = std::clamp<long long>(static_cast<long long>(take(96)), 0, 100000);
                    // The knot values are read past, and only the mapped control points join the
                    // boundary.
                    for (long long q = 0; q < nk; ++q)
                        take(40);
                    for (long long q = 0; q < nc && i < g.size(); ++q)
                        p.Points.push_back(m({take(10), take(20)}));
                }
            }
            if (!ok)
                break;
            // Hatch boundary points are checked after mapping. One invalid point ends the hatch
            // and counts it as bad.
            for (const TCadPoint& q : p.Points)
                if (!Valid(q)) {
                    ok = false;
                    break;
                }
            if (!ok)
                break;
            AddPath(std::move(p));
        }
        if (!ok)
            ++fBadCoordinates;
    }

    // A rough width of a line of text: Chinese characters as wide as high, others 0.6 of that.
    static double TextWidth(std::u16string_view line, double height)
    {
        double w = 0;
        // A high surrogate counts 0.6 of the height and a low surrogate counts nothing, so a
        // character outside the Basic Multilingual Plane counts as one narrow character. Example:
        // "AB" followed by a character from U+2E80 up, at height 10, gives 6 + 6 + 10 = 22.
        for (char16_t c : line)
            w += (c >= 0x2E80 && !(c >= 0xD800 && c <= 0xDFFF))
                     ? height
                     : (c >= 0xDC00 && c <= 0xDFFF ? 0 : 0.6 * height);
        return w;
    }

    void AddText(TCadText text)
    {
        // Only the anchor is checked. Trailing spaces and newlines are removed, and a text left
        // empty is dropped without counting as bad.
        if (!Valid(text.At)) {
            ++fBadCoordinates;
            return;
        }
        while (!text.Text.empty() && (text.Text.back() == u' ' || text.Text.back() == u'\n'))
            text.Text.pop_back();
        if (text.Text.empty())
            return;
        if (Room())
            fOut.Texts.push_back(std::move(text));
    }

    static double MappedAngle(const TAffine& m, double degrees)
    {
        // Maps a direction through the linear part only, ignoring translation. Under Scaling(-1,
        // 1), 30 degrees becomes 150.
        const double r = degrees * kPi / 180;
        const double x = m.A * std::cos(r) + m.C * std::sin(r), y = m.B * std::cos(r) + m.D * std::sin(r);
        return std::atan2(y, x) * 180 / kPi;
    }

    void EmitText(const TFields& f, const TAffine& m, int layer, int insert)
    {
        TCadText t;
        t.Layer = layer;
        t.Insert = insert;
        t.Text = ResolvePercentCodes(Text(f.S(1)));
        const double h = std::abs(f.D(40, 1)), angle = f.D(50), widthFactor = std::abs(f.D(41, 1));
        const long long hj = f.I(72), vj = f.I(73);
        // When either justification is set, alignment point 11 is the anchor; with neither, the
        // anchor is insertion point 10.
        TCadPoint anchor = (hj || vj) ? f.P(11) : f.P(10);
        const double w = TextWidth(t.Text, h) * std::clamp(widthFactor, 0.01, 100.0);
        // ox and oy move from the anchor to the middle of the estimated text box, in the text's
        // own axes. Horizontal 0 moves half the width right and 2 half the width left. Vertical 3
        // moves half the height down, 2 not at all, and 0 or 1 half the height up. Example: "AB"
        // at height 10 with both justifications 0, at (100, 0) and angle 0, gives w = 12 and At =
        // (106, 5).
        double ox = 0, oy = 0;
        if (hj == 3 || hj == 5) {
            // For horizontal justifications 3 and 5, which span points 10 and 11, the middle of
            // that span is used, raised by half a height.
            const TCadPoint a = f.P(10), b = f.P(11);
            anchor = {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
            oy = h / 2;
        } else {
            ox = hj == 0 ? w / 2 : (hj == 2 ? -w / 2 : 0);
            oy = hj == 4 ? 0 : (vj == 3 ? -h / 2 : (vj == 2 ? 0 : h / 2));
        }
        const TAffine local = Translation(anchor.X, anchor.Y) * Rotation(angle);
        t.At = m(local({ox, oy}));
        // Height and angle follow the insert's map in the same way as arc radii.
        t.Height = h * std::sqrt(std::abs(m.Det()));
        t.Angle = MappedAngle(m, angle);
        if (!f.Bad())
            AddText(std::move(t));
    }

    void EmitMText(const TRawEntity& e, const TFields& f, const TAffine& m0, int layer, int insert)
    {
        const TAffine m = m0 * Ocs(f);
        TCadText t;
        t.Layer = layer;
        t.Insert = insert;
        // The text comes in pieces of 250 bytes (code 3), the last one code 1.
        std::string bytes;
        // Pieces in group 3 come first in file order, so the text is joined in its written order
        // before decoding.
        for (const TGroup& g : e.Groups)
            if (g.Code == 3)
                bytes += g.View();
        bytes += f.S(1);
        t.Text = PlainMText(Text(bytes));
        const double h = std::abs(f.D(40, 1));
        // The angle comes from group 50 and is replaced by the direction in 11/21 when that
        // direction is given and non-zero.
        double angle = f.D(50);
        if (f.Find(11)) {
            const TCadPoint dir = f.P(11);
            if (dir.X != 0 || dir.Y != 0)
                angle = std::atan2(dir.Y, dir.X) * 180 / kPi;
        }
        // The attachment is held to 1 to 9, counted three per row from the top left, with column
        // (attach-1)%3 and row (attach-1)/3. Attachment 5 gives column 1 and row 1, so point 10 is
        // the middle.
        const long long attach = std::clamp<long long>(f.I(71, 1), 1, 9);
        double w = 0;
        int lines = 1;
        size_t start = 0;
        // Lines are split at '\n' in the decoded text, and the widest line gives w.
        for (size_t k = 0; k <= t.Text.size(); ++k)
            if (k == t.Text.size() || t.Text[k] == u'\n') {
                w = std::max(w, TextWidth(std::u16string_view(t.Text).substr(start, k - start), h));
                if (k < t.Text.size())
                    ++lines;
                start = k + 1;
            }
        // Each line after the first adds 1.67 heights, so three lines at height 10 make 43.4.
        const double total = h * (1 + 1.67 * (lines - 1));
        const long long col = (attach - 1) % 3, row = (attach - 1) / 3;
        const double ox = col == 0 ? w / 2 : (col == 1 ? 0 : -w / 2);
        // Example: attachment 1 with two lines at height 10, the widest 40 units wide, gives total
        // = 26.7 and an offset of (20, -13.35) to the middle.
        const double oy = row == 0 ? -total / 2 : (row == 1 ? 0 : total / 2);
        const TCadPoint at = f.P(10);
        t.At = m((Translation(at.X, at.Y) * Rotation(angle))({ox, oy}));
        t.Height = h * std::sqrt(std::abs(m.Det()));
        t.Angle = MappedAngle(m, angle);
        if (!f.Bad())
            AddText(std::move(t));
    }

    void EmitDimension(const TFields& f, const TAffine& m, int layer, int depth, int insert)
    {
        // A dimension's drawn lines live in the block named by group 2. That block is expanded in
        // place like an INSERT's, but gets no entry in Inserts.
        const std::string_view block = Trim(f.S(2));
        if (!block.empty())
            ExpandBlock(block, m, layer, depth, insert);
        // NaN when group 42 is absent, so no number is formed.
        const double measured = f.D(42, std::numeric_limits<double>::quiet_NaN());
        std::u16string text = Text(f.S(1));
        std::u16string value;
        if (std::isfinite(measured)) {
            char buf[48];
            const double r = std::nearbyint(measured);
            // A value within a millionth of a whole number (relative) is printed whole:
            // 2999.9999999 gives "3000", while 1234.5 gives "1234.50".
            if (std::abs(measured - r) < 1e-6 * std::max(1.0, std::abs(measured)))
                std::snprintf(buf, sizeof buf, "%.0f", r);
            else
                std::snprintf(buf, sizeof buf, "%.2f", measured);
            value = Utf8ToUtf16(buf);
        }
        // An empty override shows the measurement, and the first "<>" in an override stands for
        // it. With no measurement, "<>" becomes nothing.
        if (text.empty())
            text = value;
        else if (const size_t p = text.find(u"<>"); p != std::u16string::npos)
            text.replace(p, 2, value);
        if (text == u" ")
            return; // a text suppressed
        TCadText t;
        t.Layer = layer;
        t.Insert = insert;
        t.Text = PlainMText(text);
        // Placed at the text point 11/21 with height 0 and marked Dimension, which sets it apart
        // from drawn texts.
        t.At = m(f.P(11));
        t.Height = 0;
        t.Angle = MappedAngle(m, f.D(53));
        t.Dimension = true;
        if (!f.Bad())
            AddText(std::move(t));
    }

    void EmitInsert(const TFields& f, const TAffine& m, int layer, int depth, int insert)
    {
        const std::string_view name = Trim(f.S(2));
        const TCadPoint at = f.P(10);
        double sx = f.D(41, 1), sy = f.D(42, 1);
        const double angle = f.D(50);
        const long long cols = std::max<long long>(1, f.I(70, 1)), rows = std::max<long long>(1, f.I(71, 1));
        const double cs = f.D(44), rs = f.D(45);
        if (f.Bad() || sx == 0 || sy == 0)
            return BadIf(f);
        const TAffine ocs = Ocs(f);
        // Only references in the model are recorded in Inserts. Everything a block draws, nested
        // references included, carries the index of the model reference it came from. A reference
        // is recorded even when its block does not exist.
        if (depth == 0) {
            TCadInsert in;
            in.Block = Text(name);
            in.Layer = layer;
            in.At = (m * ocs)(at);
            in.Angle = MappedAngle(m * ocs, angle);
            in.ScaleX = sx;
            in.ScaleY = sy;
            fOut.Inserts.push_back(std::move(in));
            insert = static_cast<int>(fOut.Inserts.size()) - 1;
        }
        const auto it = fBlocks.find(std::string(name));
        if (it == fBlocks.end()) {
            Note({DP_TRANSLATE_NOOP("Cad", "引用了不存在的图块 %1"), {Text(name)}});
            return;
        }
        // The product is taken in double so large counts cannot overflow. A grid with more cells
        // than MaxExpanded is left out whole.
        if (static_cast<double>(cols) * static_cast<double>(rows) >
            static_cast<double>(fBudget.MaxExpanded)) {
            Note({DP_TRANSLATE_NOOP("Cad", "图块 %1 的阵列过大（%2 × %3），已略去"),
                  {Text(name), Count(static_cast<size_t>(rows)), Count(static_cast<size_t>(cols))}});
            return;
        }
        const TCadPoint base = it->second.Base;
        for (long long r = 0; r < rows; ++r)
            for (long long c = 0; c < cols; ++c) {
                if (!Room())
                    return;
                // Read from right to left: the block is moved so its base is at the origin,
                // scaled, shifted to its array cell, rotated, and placed at the insertion point;
                // then Ocs and the outer map apply. Example: base (10, 0), at (100, 50), scale 2,
                // angle 0, one cell: (11, 0) becomes (1, 0), then (2, 0), then (102, 50). The
                // array grid turns with the rotation.
                const TAffine place = m * ocs * Translation(at.X, at.Y) * Rotation(angle) *
                                      Translation(static_cast<double>(c) * cs, static_cast<double>(r) * rs) *
                                      Scaling(sx, sy) * Translation(-base.X, -base.Y);
                ExpandBlock(name, place, layer, depth, insert);
            }
    }

    void ExpandBlock(std::string_view name, const TAffine& m, int layer, int depth, int insert)
    {
        const auto it = fBlocks.find(std::string(name));
        if (it == fBlocks.end())
            return;
        // Depth counts levels of expansion from the model, which is depth 0. A dimension's block
        // and an INSERT's block each add one level.
        if (depth + 1 > fBudget.MaxNesting) {
            Note({DP_TRANSLATE_NOOP("Cad", "图块嵌套超过 %1 层，更深的部分已略去"),
                  {Count(static_cast<size_t>(fBudget.MaxNesting))}});
            return;
        }
        // Names of the blocks being expanded are compared by content. A block that reaches itself,
        // directly or through other blocks, is cut at the repeat.
        if (std::find(fExpanding.begin(), fExpanding.end(), name) != fExpanding.end()) {
            Note({DP_TRANSLATE_NOOP("Cad", "图块 %1 引用了自身，这一引用已略去"), {Text(name)}});
            return;
        }
        fExpanding.push_back(name);
        const TBlock& block = it->second;
        for (const TRawEntity& e : block.Entities) {
            // Every 4096th expanded entity, counted over the whole read, checks the time and
            // reports progress by the number of paths against MaxExpanded.
            if ((++fExpandTicks & 4095) == 0)
                Tick(0.7 +
                     0.3 * static_cast<double>(fOut.Paths.size()) / static_cast<double>(fBudget.MaxExpanded));
            if (!Room())
                break;
            Emit(e, m, layer, depth + 1, insert);
        }
        fExpanding.pop_back();
    }

    std::string_view fBytes;
    TDxfBudget fBudget;
    TDxfProgress fProgress;
    TTokenizer fTokens;
    std::chrono::steady_clock::time_point fStart;
    // The one pushed-back group. A second Hold before a Next would overwrite it.
    std::optional<TGroup> fHeld;
    size_t fGroups = 0;
    bool fSawEof = false;
    TCadDrawing fOut;
    std::unique_ptr<TDxfTextDecoder> fDecoder;
    // Keys view the file's bytes, or the literal "0", so they stay valid for the whole read.
    std::map<std::string_view, int> fLayerByRaw;
    std::unordered_map<std::string, TBlock> fBlocks;
    std::vector<TRawEntity> fModel;
    // The names of the blocks under expansion, with the innermost last, used to stop
    // self-reference.
    std::vector<std::string_view> fExpanding;
    std::vector<TCadPath> fArcsOnly;
    std::set<std::string> fUnsupported;
    // Counts reported as notes at the end of Build, and the expansion tick counter.
    size_t fBadCoordinates = 0, fBadTexts = 0, fExpandTicks = 0;
};

} // namespace

// Returns the first layer whose decoded name matches exactly, or -1 when none does.
int TCadDrawing::LayerIndex(std::u16string_view name) const
{
    for (size_t i = 0; i < Layers.size(); ++i)
        if (Layers[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

// Millimetres in one drawing unit for each $INSUNITS code from 0 to 24. Code 0 shares code 4's
// value of 1, and any other code gives 0, which Build notes and replaces with 1.
double MillimetresPerInsUnit(int insUnits)
{
    switch (insUnits) {
    case 0:
    case 4:
        return 1;
    case 1:
        return 25.4;
    case 2:
        return 304.8;
    case 3:
        return 1609344;
    case 5:
        return 10;
    case 6:
        return 1000;
    case 7:
        return 1e6;
    case 8:
        return 25.4e-6;
    case 9:
        return 0.0254;
    case 10:
        return 914.4;
    case 11:
        return 1e-7;
    case 12:
        return 1e-6;
    case 13:
        return 1e-3;
    case 14:
        return 100;
    case 15:
        return 1e4;
    case 16:
        return 1e5;
    case 17:
        return 1e12;
    case 18:
        return 1.495978707e14;
    case 19:
        return 9.4607e18;
    case 20:
        return 3.0857e19;
    case 21:
        return 304.8006096;
    case 22:
        return 25.4000508;
    case 23:
        return 914.4018288;
    case 24:
        return 1609347.219;
    }
    return 0;
}

TDxfReadResult ReadDxf(std::string_view bytes, const TDxfBudget& budget, const TDxfProgress& progress)
{
    TDxfReadResult result;
    // The size is checked before anything in the content is looked at.
    if (bytes.size() > budget.MaxBytes) {
        result.Error = {DP_TRANSLATE_NOOP("Cad", "文件过大（超过 %1 MB），未读入"),
                        {Count(static_cast<size_t>(budget.MaxBytes >> 20))}};
        return result;
    }
    // The sentinel of a binary DXF file, which the line reader cannot parse.
    if (bytes.substr(0, 18) == "AutoCAD Binary DXF") {
        result.Error = {
            DP_TRANSLATE_NOOP("Cad", "这是二进制 DXF 文件，暂不支持：请在 CAD 程序中另存为 ASCII DXF"), {}};
        return result;
    }
    // Version strings that open a DWG file rather than a DXF file.
    if (bytes.substr(0, 4) == "AC10" || bytes.substr(0, 4) == "AC20") {
        result.Error = {DP_TRANSLATE_NOOP("Cad", "这是 DWG 文件，不是 DXF：请在 CAD 程序中另存为 DXF"), {}};
        return result;
    }
    // A UTF-8 byte-order mark is skipped so that the first code line parses as a number.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    // Only cancellation, TFailed and bad_alloc are caught. On any of them Drawing stays default
    // and Error is set, and cancellation also sets Cancelled.
    try {
        TReader reader(bytes, budget, progress);
        result.Drawing = reader.Read();
    } catch (const TCancelled&) {
        result.Cancelled = true;
        result.Error = {DP_TRANSLATE_NOOP("Cad", "已取消读入"), {}};
    } catch (const TFailed& failed) {
        result.Error = failed.Message;
    } catch (const std::bad_alloc&) {
        result.Error = {DP_TRANSLATE_NOOP("Cad", "内存不足，无法读入这张图纸"), {}};
    }
    return result;
}

TDxfReadResult ReadDxfFile(const std::filesystem::path& path, const TDxfBudget& budget,
                           const TDxfProgress& progress)
{
    TDxfReadResult result;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) {
        result.Error = {DP_TRANSLATE_NOOP("Cad", "无法打开文件 %1"), {Utf8ToUtf16(path.filename().string())}};
        return result;
    }
    // The size is checked before the buffer is allocated, so an oversized file is refused without
    // reading it.
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > budget.MaxBytes) {
        result.Error = {DP_TRANSLATE_NOOP("Cad", "文件过大（超过 %1 MB），未读入"),
                        {Count(static_cast<size_t>(budget.MaxBytes >> 20))}};
        return result;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    std::ifstream in(path, std::ios::binary);
    // An open failure or a short read gives the same error as a missing file.
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        result.Error = {DP_TRANSLATE_NOOP("Cad", "无法打开文件 %1"), {Utf8ToUtf16(path.filename().string())}};
        return result;
    }
    // bytes lives until this call returns, which covers every view the reader takes into it.
    return ReadDxf(bytes, budget, progress);
}
