// SPDX-License-Identifier: Apache-2.0
#include "tools/fpdtool/dump.h"

#include <cstdio>

#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/graphnode.h"
#include "platform/enumident.h"
#include "platform/picture.h"
#include "platform/unicode.h"

namespace {

// Index i names bit 1 << i of the ToBits value, so the order of each list must follow the options'
// ordinals.
constexpr std::string_view kObjectOptionNames[] = {"goLinkable", "goSelectable", "goShowCaption"};
constexpr std::string_view kNodeOptionNames[] = {"gnoMovable", "gnoResizable", "gnoShowBackground"};

// Writes JSON by appending to Out. fNeedComma records whether the next key or element needs a
// leading comma. Key and Open insert that comma themselves, but Str, Num, Bool and Null do not, so
// a caller writing a second array element must call Comma() first.
class TJson
{
public:
    std::string Out;

    // Appends text verbatim and leaves the comma state untouched.
    TJson& Raw(std::string_view s)
    {
        Out += s;
        return *this;
    }
    TJson& Key(std::string_view k)
    {
        Comma();
        Str(k);
        Out += ':';
        // The comma set by Str for the key is cleared, so the value follows the colon directly.
        fNeedComma = false;
        return *this;
    }
    TJson& Str(std::string_view s)
    {
        Out += '"';
        // Bytes are read as unsigned char so that UTF-8 bytes of 0x80 and above pass through
        // unchanged and never compare below 0x20.
        for (unsigned char c : s) {
            switch (c) {
            case '"':
                Out += "\\\"";
                break;
            case '\\':
                Out += "\\\\";
                break;
            case '\n':
                Out += "\\n";
                break;
            case '\r':
                Out += "\\r";
                break;
            case '\t':
                Out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    Out += buf;
                } else {
                    Out += static_cast<char>(c);
                }
            }
        }
        Out += '"';
        fNeedComma = true;
        return *this;
    }
    TJson& Num(int64_t v)
    {
        Out += std::to_string(v);
        fNeedComma = true;
        return *this;
    }
    TJson& Bool(bool v)
    {
        Out += v ? "true" : "false";
        fNeedComma = true;
        return *this;
    }
    TJson& Null()
    {
        Out += "null";
        fNeedComma = true;
        return *this;
    }
    TJson& Open(char c)
    {
        // The comma is written before the bracket, so a nested object or array that follows
        // another value is separated from it.
        Comma();
        Out += c;
        fNeedComma = false;
        return *this;
    }
    TJson& Close(char c)
    {
        // Closing sets the flag so that a following key or element gets its comma.
        Out += c;
        fNeedComma = true;
        return *this;
    }
    // An array of the names of the members whose bits are set, in ordinal order.
    TJson& Names(std::span<const std::string_view> names, uint32_t bits)
    {
        Open('[');
        for (size_t i = 0; i < names.size(); ++i) {
            if (bits & (1u << i)) {
                // Comma() is needed because Str emits none. For example, bits 0b101 with the node
                // names give ["gnoMovable","gnoShowBackground"].
                Comma();
                Str(names[i]);
            }
        }
        return Close(']');
    }
    void Comma()
    {
        if (fNeedComma)
            Out += ',';
        fNeedComma = false;
    }

private:
    bool fNeedComma = false;
};

int64_t ColorNumber(TColor c)
{
    // Passing through uint32_t makes the colour come out as a non-negative number, which int64_t
    // holds in full.
    return static_cast<uint32_t>(c);
}

template <class E> std::string_view Name(E e)
{
    return EnumToIdent(e);
}

// Writes the members shared by all objects, then the link or node members. An object that is
// neither a link nor a TGraphNode gets the shared members only.
void DumpObject(TJson& j, const TGraphObject& o)
{
    j.Open('{');
    j.Key("class").Str(o.ClassName());
    j.Key("id").Num(o.ID());
    j.Key("kind").Str(o.IsLink() ? "link" : "node");
    j.Key("text").Str(Utf16ToUtf8(o.Text()));
    j.Key("hint").Str(Utf16ToUtf8(o.Hint()));
    j.Key("visible").Bool(o.Visible());
    j.Key("tag").Num(o.Tag());
    j.Key("options").Names(kObjectOptionNames, o.Options().ToBits());
    const TPen& pen = o.Pen();
    j.Key("pen").Open('{');
    j.Key("color").Num(ColorNumber(pen.Color()));
    j.Key("width").Num(pen.Width());
    j.Key("style").Str(Name(pen.Style()));
    j.Key("mode").Str(Name(pen.Mode()));
    j.Close('}');
    j.Key("brush").Open('{');
    j.Key("color").Num(ColorNumber(o.Brush().Color()));
    j.Key("style").Str(Name(o.Brush().Style()));
    j.Close('}');
    j.Key("parentFont").Bool(o.ParentFont());
    const TFont& f = o.Font();
    j.Key("font").Open('{');
    j.Key("name").Str(Utf16ToUtf8(f.Name()));
    j.Key("height").Num(f.Height());
    j.Key("charset").Num(f.Charset());
    j.Key("color").Num(ColorNumber(f.Color()));
    j.Key("style").Names(EnumNames<TFontStyle>(), f.Style().ToBits());
    j.Key("pitch").Str(Name(f.Pitch()));
    j.Key("orientation").Num(f.Orientation());
    j.Key("quality").Str(Name(f.Quality()));
    j.Close('}');
    j.Key("hasCustomData").Bool(o.HasCustomData());
    if (o.IsLink()) {
        // static_cast relies on IsLink() being true only for TGraphLink objects.
        const auto& link = static_cast<const TGraphLink&>(o);
        j.Key("points").Open('[');
        for (const TPoint& p : link.Polyline()) {
            j.Open('[').Num(p.X);
            // Num writes no comma, so one is inserted between x and y. Open supplies the comma
            // between one point and the next.
            j.Comma();
            j.Num(p.Y).Close(']');
        }
        j.Close(']');
        j.Key("source");
        // The source and target are written as object IDs, or null when absent.
        link.Source() ? j.Num(link.Source()->ID()) : j.Null();
        j.Key("target");
        link.Target() ? j.Num(link.Target()->ID()) : j.Null();
        j.Key("beginStyle").Str(Name(link.BeginStyle()));
        j.Key("beginSize").Num(link.BeginSize());
        j.Key("endStyle").Str(Name(link.EndStyle()));
        j.Key("endSize").Num(link.EndSize());
        j.Key("linkOptions").Names(EnumNames<TGraphLinkOption>(), link.LinkOptions().ToBits());
        j.Key("textPosition").Num(link.TextPosition());
        j.Key("textSpacing").Num(link.TextSpacing());
    } else if (const auto* node = dynamic_cast<const TGraphNode*>(&o)) {
        j.Key("left").Num(node->Left());
        j.Key("top").Num(node->Top());
        j.Key("width").Num(node->Width());
        j.Key("height").Num(node->Height());
        j.Key("alignment").Str(Name(node->Alignment()));
        j.Key("layout").Str(Name(node->Layout()));
        j.Key("margin").Num(node->Margin());
        j.Key("nodeOptions").Names(kNodeOptionNames, node->NodeOptions().ToBits());
        j.Key("background");
        // Only the graphic's class and size are written, or null when the node has no background
        // graphic.
        if (const TGraphic* g = node->Background().Graphic()) {
            j.Open('{');
            j.Key("class").Str(g->ClassName());
            j.Key("width").Num(g->Width());
            j.Key("height").Num(g->Height());
            j.Close('}');
        } else {
            j.Null();
        }
        const TRect& m = node->BackgroundMargins();
        // The margins are written as [left, top, right, bottom], with a Comma() call between each
        // number.
        j.Key("backgroundMargins").Open('[').Num(m.Left);
        j.Comma();
        j.Num(m.Top);
        j.Comma();
        j.Num(m.Right);
        j.Comma();
        j.Num(m.Bottom).Close(']');
    }
    j.Close('}');
}

} // namespace

// Each object is written into its own TJson so that its comma state starts fresh. The separators
// between objects are written raw, each object on its own line, and an empty graph gives
// {"objects":[]}.
std::string DumpGraphJson(const TGraphControl& graph)
{
    TJson j;
    j.Raw("{\"objects\":[");
    const TGraphObjectList& objects = graph.Objects();
    for (int i = 0; i < objects.Count(); ++i) {
        j.Raw(i == 0 ? "\n" : ",\n");
        TJson one;
        DumpObject(one, *objects.Items(i));
        j.Raw(one.Out);
    }
    j.Raw(objects.Count() > 0 ? "\n]}\n" : "]}\n");
    return j.Out;
}
