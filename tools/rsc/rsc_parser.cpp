/*
 * Reads the tokens of one source by recursive descent and fills a Library with strings, alerts and
 * blocks of object trees. Parsing methods look at the next token, consume what belongs to them and
 * leave the position on the token after. Errors go two ways: report() notes a message and lets
 * parsing go on, while stop() also throws, which abandons the rest of the source. Calls that pass
 * the same Library share it, so duplicate ids, names and blocks are found across sources. Trees
 * are numbered only once complete, since object numbers depend on the whole nesting order.
 */
#include "tools/rsc/rsc_parser.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "tools/rsc/rsc_lexer.h"

namespace rsc {
namespace {

// Links a word of the source language to the number stored for it; the tables below are searched
// by lookup() and listed in error messages by nameList().
struct Name {
    const char *name;
    unsigned code;
};

// The codes are also compared as plain numbers further on (23 image, 28 string, 31 icon, for
// example) and in the type helpers of the model, so a changed code must be changed there too.
const Name kTypes[] = {
    {"box", 20},     {"text", 21},   {"boxtext", 22}, {"image", 23},  {"ibox", 25},
    {"button", 26},  {"boxchar", 27}, {"string", 28}, {"ftext", 29},  {"fboxtext", 30},
    {"icon", 31},    {"title", 32},
};

const Name kExtTypes[] = {
    {"placeholder", 17}, {"check", 18},     {"title", 19},       {"group", 20},
    {"dropdown", 35},    {"listbox", 36},   {"pushbutton", 37},  {"dotbutton", 38},
    {"multiline", 39},   {"userdraw", 40},  {"framedimage", 41}, {"notebook", 42},
    {"spin", 43},        {"infobar", 57},
};

// 0x0020 is not offered here: numberTree() sets it itself, on the last object of a tree.
const Name kFlags[] = {
    {"selectable", 0x0001}, {"default", 0x0002}, {"exit", 0x0004},  {"editable", 0x0008},
    {"radio", 0x0010},      {"touchexit", 0x0040}, {"hidden", 0x0080}, {"help", 0x0800},
    {"nofocus", 0x4000},    {"small", 0x8000},
};

const Name kStates[] = {
    {"selected", 0x0001}, {"third", 0x0004}, {"disabled", 0x0008}, {"fixedscale", 0x0080},
    {"pressed", 0x0400},
};

// object() takes a word as an attribute only when it stands here, and attribute() holds the code
// for it. A new attribute needs both: with only the list entry the word would be consumed without
// effect, and with only the code it would end the object's attributes.
const char *const kAttributes[] = {"ext",   "flags", "state", "at",    "size",   "id",   "template", "valid",
                                   "font",  "justify", "color", "border", "value", "bitmap", "mask",   "char"};

constexpr uint16_t kFlagLast = 0x0020;
constexpr uint16_t kStateDisabled = 0x0008;

template <size_t N>
int lookup(const Name (&table)[N], const std::string &word) {
    for (auto &n : table)
        if (word == n.name) return static_cast<int>(n.code);
    return -1;
}

template <size_t N>
std::string nameList(const Name (&table)[N]) {
    std::string s;
    for (auto &n : table) {
        if (!s.empty()) s += ", ";
        s += n.name;
    }
    return s;
}

bool isAttribute(const std::string &word) {
    return std::find_if(std::begin(kAttributes), std::end(kAttributes),
                        [&](const char *a) { return word == a; }) != std::end(kAttributes);
}


std::string hex32(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// Thrown by stop() after its message is recorded, so it carries nothing; run() catches it.
struct SyntaxStop {};

class Parser {
public:
    // file, lib and errors are kept as references and must outlive the parser. The tokens must end
    // with an End token.
    Parser(const std::string &file, std::vector<Token> tokens, Library &lib, std::vector<std::string> &errors)
        : file_(file), toks_(std::move(tokens)), lib_(lib), errors_(errors) {}

    // Statements already added to the library stay there when a later one stops the parse; the
    // caller learns of the failure from the errors alone.
    void run() {
        try {
            while (peek().kind != Tok::End) statement();
        } catch (SyntaxStop &) {
        }
    }

private:
    const std::string &file_;
    std::vector<Token> toks_;
    size_t pos_ = 0;
    Library &lib_;
    std::vector<std::string> &errors_;

    const Token &peek() const { return toks_[pos_]; }
    // Never moves past End, so peek() stays within the list. The returned reference, like those
    // from peek(), stays valid after further calls because the token list is not changed once the
    // parser is built.
    const Token &take() {
        const Token &t = toks_[pos_];
        if (t.kind != Tok::End) ++pos_;
        return t;
    }
    Where at(const Token &t) const { return Where{file_, t.line}; }

    void report(int line, const std::string &message) {
        errors_.push_back(file_ + ":" + std::to_string(line) + ": " + message);
    }
    [[noreturn]] void stop(const Token &t, const std::string &message) {
        report(t.line, message);
        throw SyntaxStop{};
    }

    static std::string describe(const Token &t) {
        switch (t.kind) {
        case Tok::Word: return "'" + t.text + "'";
        case Tok::Number:
        case Tok::Cell: return "number " + t.text;
        case Tok::String: return "a string";
        case Tok::LBrace: return "'{'";
        case Tok::RBrace: return "'}'";
        case Tok::Bar: return "'|'";
        case Tok::End: return "the end of the file";
        }
        return "?";
    }

    void expect(Tok kind, const char *what) {
        if (peek().kind != kind) stop(peek(), std::string("expected ") + what + ", found " + describe(peek()));
        take();
    }

    bool isWord(const char *w) const { return peek().kind == Tok::Word && peek().text == w; }

    // Both bounds are inclusive. A Cell token such as 2+3 is refused even though it begins with a
    // number.
    int64_t number(int64_t lo, int64_t hi, const char *what) {
        const Token &t = peek();
        if (t.kind != Tok::Number) stop(t, std::string("expected ") + what + ", found " + describe(t));
        if (t.number < lo || t.number > hi)
            stop(t, std::string(what) + " " + t.text + " is out of range (" + std::to_string(lo) + " to " +
                        std::to_string(hi) + ")");
        take();
        return t.number;
    }

    // One or more adjacent strings, joined.
    std::string strings(const char *what) {
        if (peek().kind != Tok::String) stop(peek(), std::string("expected ") + what + ", found " + describe(peek()));
        std::string s;
        while (peek().kind == Tok::String) s += take().text;
        return s;
    }

    // Reads one coordinate or extent. A plain 12 becomes 0x000C; 3-2 becomes 3 cells and -2
    // pixels, packed as 0xFE03. The limits keep each half within its byte, since cellValue() masks
    // to 8 bits and would silently wrap a larger number.
    uint16_t cell(const char *what) {
        const Token &t = peek();
        if (t.kind == Tok::Number) {
            if (t.number < 0 || t.number > 255)
                stop(t, std::string(what) + " " + t.text + " is out of range (0 to 255 cells)");
            take();
            return cellValue(static_cast<int>(t.number), 0);
        }
        if (t.kind == Tok::Cell) {
            if (t.number > 255) stop(t, std::string(what) + " " + t.text + ": at most 255 cells");
            if (t.pixels < -128 || t.pixels > 127)
                stop(t, std::string(what) + " " + t.text + ": the pixel offset must lie within -128 to 127");
            take();
            return cellValue(static_cast<int>(t.number), static_cast<int>(t.pixels));
        }
        stop(t, std::string("expected ") + what + " (cells, or cells+pixels), found " + describe(t));
    }

    void statement() {
        const Token &t = peek();
        if (isWord("string")) {
            take();
            Where where = at(t);
            uint32_t id = stringId();
            std::string name = idName();
            addString(id, strings("the text"), where, name, false);
        } else if (isWord("alert")) {
            alert();
        } else if (isWord("block")) {
            block();
        } else {
            stop(t, "expected 'string', 'alert' or 'block', found " + describe(t));
        }
    }

    uint32_t stringId() {
        const Token &t = peek();
        uint32_t id = static_cast<uint32_t>(number(0, 0xFFFFFFFFll, "string id"));
        // Tests bit 15 of the lower half only: 0x00017FFF is accepted, 0x00018000 is not.
        if (id & 0x8000) stop(t, "string id " + hex32(id) + ": indices from 0x8000 on can never be looked up");
        return id;
    }

    // The optional name after an id; a word is already a C++ identifier.
    std::string idName() { return peek().kind == Tok::Word ? take().text : std::string(); }

    // The checks come before both inserts, so a refused definition leaves the library as it was
    // and the first one stands. Names are compared with menu commands as well as with string ids,
    // because both share one set of names; addCommand() makes the same check from the other side.
    void addString(uint32_t id, std::string bytes, const Where &where, const std::string &name, bool isAlert) {
        auto it = lib_.strings.find(id);
        if (it != lib_.strings.end()) {
            report(where.line, "string " + hex32(id) + " is already defined at " + it->second.where.file + ":" +
                                   std::to_string(it->second.where.line));
            return;
        }
        if (!name.empty()) {
            for (const CommandDef &c : lib_.commands)
                if (c.name == name) {
                    report(where.line, "the name " + name + " already stands for command " + std::to_string(c.number));
                    return;
                }
            auto named = lib_.names.find(name);
            if (named != lib_.names.end()) {
                report(where.line, "the name " + name + " already stands for " + hex32(named->second));
                return;
            }
            lib_.names[name] = id;
        }
        lib_.strings[id] = StringDef{id, std::move(bytes), where, name, isAlert};
    }

    // Collects the fields in whatever order they appear, checks them together after the closing
    // brace and stores the alert as one '@'-separated string. The line variables double as seen
    // marks: lines count from 1, so 0 means that the field was not given.
    void alert() {
        const Token &head = take();
        Where where = at(head);
        uint32_t id = stringId();
        std::string name = idName();
        expect(Tok::LBrace, "'{'");
        int64_t icon = -1, def = -1, unattended = -1;
        int iconLine = 0, textLine = 0, buttonsLine = 0, defLine = 0, unattendedLine = 0;
        std::string text, buttons;
        while (peek().kind != Tok::RBrace) {
            const Token &f = peek();
            auto once = [&](int &line) {
                if (line) stop(f, "'" + f.text + "' given twice in alert " + hex32(id));
                line = f.line;
                take();
            };
            if (isWord("icon")) {
                once(iconLine);
                icon = number(0, 32767, "icon number");
            } else if (isWord("text")) {
                once(textLine);
                text = strings("the alert text");
            } else if (isWord("buttons")) {
                once(buttonsLine);
                buttons = strings("the button list");
            } else if (isWord("default")) {
                once(defLine);
                def = number(0, 32767, "default button");
            } else if (isWord("unattended")) {
                // The answer a run with no one to answer takes, when not the default.
                once(unattendedLine);
                unattended = number(0, 32767, "unattended button");
            } else {
                stop(f, "expected 'icon', 'text', 'buttons', 'default', 'unattended' or '}', found " + describe(f));
            }
        }
        take();
        const char *missing = !iconLine ? "icon" : !textLine ? "text" : !buttonsLine ? "buttons" : !defLine ? "default" : nullptr;
        if (missing) {
            report(where.line, "alert " + hex32(id) + " has no '" + missing + "'");
            return;
        }
        if (!checkAlert(id, text, textLine, buttons, buttonsLine, def, defLine)) return;
        // The text and button list have already passed the first call, so this second one can only
        // fail on the unattended number.
        if (unattendedLine && !checkAlert(id, text, textLine, buttons, buttonsLine, unattended, unattendedLine,
                                           "unattended button"))
            return;
        // Icon 1, text "Disk full", buttons "Retry|Cancel" and default 0 give 1@Disk
        // full@Retry|Cancel@0@. With unattended 1 the string ends in @0@1@.
        std::string definition = std::to_string(icon) + "@" + text + "@" + buttons + "@" + std::to_string(def) + "@";
        if (unattendedLine) definition += std::to_string(unattended) + "@";
        if (definition.size() > 1023) {
            report(where.line, "alert " + hex32(id) + " is " + std::to_string(definition.size()) +
                                   " characters long; an alert definition holds at most 1023");
            return;
        }
        addString(id, std::move(definition), where, name, true);
    }

    // Goes on after a failed check, so one run can show several problems. The line arguments let
    // each message point at the field in question rather than at the head of the alert.
    bool checkAlert(uint32_t id, const std::string &text, int textLine, const std::string &buttons, int buttonsLine,
                    int64_t def, int defLine, const char *what = "default button") {
        bool ok = true;
        // '@' separates the fields of the stored definition, so one inside a text would shift
        // those after it.
        if (text.find('@') != std::string::npos) {
            report(textLine, "an alert text cannot contain '@'");
            ok = false;
        }
        if (text.size() > 700) {
            report(textLine, "the alert text has " + std::to_string(text.size()) + " characters; at most 700 are shown");
            ok = false;
        }
        std::string formatError = checkFormat(text);
        if (!formatError.empty()) {
            report(textLine, formatError);
            ok = false;
        }
        if (buttons.find('@') != std::string::npos) {
            report(buttonsLine, "a button list cannot contain '@'");
            ok = false;
        }
        if (buttons.size() > 100) {
            report(buttonsLine,
                   "the button list has " + std::to_string(buttons.size()) + " characters; at most 100 are shown");
            ok = false;
        }
        // Counts labels as bars plus one: Yes|No|Cancel gives 3. A label is empty when its end
        // equals its start, which covers a leading, trailing or doubled bar and a wholly empty
        // list.
        int count = 1;
        bool empty = false;
        size_t start = 0;
        for (;;) {
            size_t bar = buttons.find('|', start);
            size_t end = bar == std::string::npos ? buttons.size() : bar;
            if (end == start) empty = true;
            if (bar == std::string::npos) break;
            ++count;
            start = bar + 1;
        }
        if (empty) {
            report(buttonsLine, "a button label is empty (labels are separated by '|')");
            ok = false;
        }
        if (count > 5) {
            report(buttonsLine, "an alert has at most 5 buttons, this one " + std::to_string(count));
            ok = false;
        }
        // Buttons count from 0, so with 3 labels 2 is the highest accepted; alert() has ruled out
        // negative numbers before the call.
        if (def >= count) {
            report(defLine, std::string(what) + " " + std::to_string(def) + " does not exist (buttons count from 0, alert " +
                                hex32(id) + " has " + std::to_string(count) + ")");
            ok = false;
        }
        return ok;
    }

    // Conversions a printf-style alert text may use.
    static std::string checkFormat(const std::string &s) {
        // Walks each conversion in printf order: flags, width, precision, length, then the letter.
        // In %-10.2lf the steps skip '-', 10, .2 and l and stop at f. A width or precision given
        // as * is refused, as is %n, because neither character is in the final list.
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] != '%') continue;
            ++i;
            while (i < s.size() && std::string("-+ #0").find(s[i]) != std::string::npos) ++i;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
            if (i < s.size() && s[i] == '.') {
                ++i;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
            }
            while (i < s.size() && std::string("hlLqjzt").find(s[i]) != std::string::npos) ++i;
            if (i >= s.size()) return "the alert text ends in an incomplete % conversion";
            if (std::string("diouxXeEfgGcs%").find(s[i]) == std::string::npos)
                return std::string("the alert text has the conversion '%") + s[i] +
                       "', which an alert cannot format (write %% for a percent sign)";
        }
        return {};
    }

    // Parses a whole block into a local and adds it to the library at the end, so a block that
    // stops the parse halfway is not stored.
    void block() {
        take();
        const Token &n = peek();
        if (n.kind != Tok::Word) stop(n, "expected the block name, found " + describe(n));
        take();
        if (n.text.size() > 9) stop(n, "block name '" + n.text + "' is longer than 9 characters");
        if (n.text == "ZSTR") stop(n, "the name ZSTR belongs to the string tables");
        for (auto &b : lib_.blocks)
            if (b.name == n.text)
                stop(n, "block " + n.text + " is already defined at " + b.where.file + ":" + std::to_string(b.where.line));
        Block blk;
        blk.name = n.text;
        blk.where = at(n);
        expect(Tok::LBrace, "'{'");
        while (peek().kind != Tok::RBrace) {
            const Token &t = peek();
            bool isMenu = isWord("menu");
            if (!isMenu && !isWord("tree")) stop(t, "expected 'tree', 'menu' or '}', found " + describe(t));
            take();
            const Token &num = peek();
            int64_t index = number(0, 32767, "tree index");
            // The index in the source is only a check on the author's count: a tree's place in the
            // vector is its number.
            if (index != static_cast<int64_t>(blk.trees.size()))
                stop(num, "tree " + std::to_string(blk.trees.size()) + " expected here (trees are numbered in order from 0)");
            Tree tree;
            tree.where = at(t);
            expect(Tok::LBrace, "'{'");
            if (isMenu) {
                // menu() leaves the tree's closing brace unread, and so does object() in the other
                // branch, so the take() below serves both cases.
                tree.root = menu(t);
            } else {
                if (peek().kind == Tok::RBrace) stop(peek(), "a tree needs a root object");
                tree.root = object();
                if (peek().kind != Tok::RBrace) stop(peek(), "a tree has one root object; found " + describe(peek()) + " after it");
            }
            take();
            numberTree(tree);
            blk.trees.push_back(std::move(tree));
        }
        take();
        if (blk.trees.empty()) report(blk.where.line, "block " + blk.name + " has no trees");
        lib_.blocks.push_back(std::move(blk));
    }

    // Checks the object numbers the author wrote down and marks the tree's last object.
    void numberTree(Tree &tree) {
        int next = 0;
        Object *last = nullptr;
        numberObject(tree.root, next, last);
        if (next > 32767) report(tree.where.line, "a tree holds at most 32767 objects, this one " + std::to_string(next));
        if (last) last->flags |= kFlagLast;
    }
    // Numbers parents before their children and each child's descendants before its next sibling.
    // A root with A (holding A1) and B gets root 0, A 1, A1 2, B 3, and B is the last.
    void numberObject(Object &o, int &next, Object *&last) {
        int number = next++;
        last = &o;
        if (o.expectedNumber >= 0 && o.expectedNumber != number)
            report(o.where.line, "this is object " + std::to_string(number) + ", not " + std::to_string(o.expectedNumber));
        if (!o.commandName.empty()) addCommand(o, number);
        for (auto &c : o.children) numberObject(c, next, last);
    }

    // The number kept is the position within the item's own tree, yet the name must be unique
    // across all trees and string ids. The first use of a name wins; a second is reported and
    // dropped.
    void addCommand(const Object &o, int number) {
        if (lib_.names.count(o.commandName)) {
            report(o.where.line, "the name " + o.commandName + " already stands for " + hex32(lib_.names[o.commandName]));
            return;
        }
        for (const CommandDef &c : lib_.commands)
            if (c.name == o.commandName) {
                report(o.where.line, "the name " + c.name + " already stands for command " + std::to_string(c.number));
                return;
            }
        lib_.commands.push_back(CommandDef{o.commandName, number, o.text});
    }

    // Reads a type, an optional text, attributes in free order, then children in braces, for which
    // it calls itself. A word that is not an attribute ends the attributes, which is how the next
    // sibling starts without a separator.
    Object object() {
        const Token &t = peek();
        if (t.kind != Tok::Word) stop(t, "expected an object type, found " + describe(t));
        int type = lookup(kTypes, t.text);
        if (type < 0) stop(t, "unknown object type '" + t.text + "' (one of: " + nameList(kTypes) + ")");
        take();
        Object o;
        o.where = at(t);
        o.type = static_cast<uint8_t>(type);
        if (peek().kind == Tok::String) {
            if (!hasPlainText(o.type) && !hasTextRecord(o.type) && o.type != 31)
                stop(peek(), "a " + t.text + " has no text");
            o.text = strings("the text");
        }
        std::set<std::string> seen;
        bool hasAt = false, hasSize = false;
        while (peek().kind == Tok::Word && isAttribute(peek().text)) {
            const Token &a = take();
            if (!seen.insert(a.text).second) stop(a, "'" + a.text + "' given twice");
            attribute(o, t.text, a, hasAt, hasSize);
        }
        if (!hasAt) report(o.where.line, "the " + t.text + " has no position (write: at X Y)");
        if (!hasSize) report(o.where.line, "the " + t.text + " has no size (write: size W H)");
        // A height of 0 stands for an absent picture; bitmap() also returns it for one it reports
        // as too large.
        if ((o.type == 23 || o.type == 31) && o.bitmap.height == 0)
            report(o.where.line, "the " + t.text + " has no picture (write: bitmap \"#..#\" ...)");
        if (o.type == 31 && o.mask.height == 0)
            report(o.where.line, "the icon has no mask (write: mask \"#..#\" ...)");
        // Compared only when both are present, so a missing one gives no second message. Widths
        // count in padded bytes: rows of 17 and 32 pixels both take 4 and agree.
        if (o.type == 31 && o.mask.height && o.bitmap.height &&
            (o.mask.height != o.bitmap.height || o.mask.widthBytes != o.bitmap.widthBytes))
            report(o.where.line, "the icon's mask and bitmap differ in size");
        if (peek().kind == Tok::LBrace) {
            take();
            while (peek().kind != Tok::RBrace) o.children.push_back(object());
            take();
        }
        return o;
    }

    // Reads the value of an attribute whose keyword is already taken; object() has ruled out
    // repeats. Attributes tied to certain types are refused through notFor(), which throws, so the
    // lines after a call to it do not run.
    void attribute(Object &o, const std::string &typeName, const Token &a, bool &hasAt, bool &hasSize) {
        auto notFor = [&]() { stop(a, "a " + typeName + " has no '" + a.text + "'"); };
        const std::string &k = a.text;
        if (k == "ext") {
            const Token &e = peek();
            if (e.kind != Tok::Word) stop(e, "expected an extended type, found " + describe(e));
            int code = lookup(kExtTypes, e.text);
            if (code < 0) stop(e, "unknown extended type '" + e.text + "' (one of: " + nameList(kExtTypes) + ")");
            take();
            // These three extended types are bound to one base type each: 19 to string (28), 18 to
            // button (26), 41 to image (23). The others are accepted on every type.
            if (code == 19 && o.type != 28) stop(e, "the extended type 'title' belongs to a string");
            if (code == 18 && o.type != 26) stop(e, "the extended type 'check' belongs to a button");
            if (code == 41 && o.type != 23) stop(e, "the extended type 'framedimage' belongs to an image");
            o.ext = static_cast<uint8_t>(code);
        } else if (k == "flags") {
            o.flags = static_cast<uint16_t>(nameSet(kFlags, "flag"));
        } else if (k == "state") {
            o.state = static_cast<uint16_t>(nameSet(kStates, "state"));
        } else if (k == "at") {
            o.x = cell("x");
            o.y = cell("y");
            hasAt = true;
        } else if (k == "size") {
            o.w = cell("width");
            o.h = cell("height");
            hasSize = true;
        } else if (k == "id") {
            // Only remembered here; numberTree() compares it later, when the object's real number
            // is known.
            o.expectedNumber = static_cast<int>(number(0, 32767, "object number"));
        } else if (k == "template" || k == "valid") {
            if (!hasTextRecord(o.type)) notFor();
            (k == "template" ? o.templateText : o.validation) = strings("a string");
        } else if (k == "font") {
            if (!hasTextRecord(o.type)) notFor();
            if (isWord("normal")) o.font = 3;
            else if (isWord("small")) o.font = 5;
            else stop(peek(), "expected 'normal' or 'small', found " + describe(peek()));
            take();
        } else if (k == "justify") {
            if (!hasTextRecord(o.type)) notFor();
            if (isWord("left")) o.justification = 0;
            else if (isWord("right")) o.justification = 1;
            else if (isWord("center")) o.justification = 2;
            else stop(peek(), "expected 'left', 'right' or 'center', found " + describe(peek()));
            take();
        } else if (k == "color") {
            if (!hasTextRecord(o.type) && o.type != 23) notFor();
            o.color = static_cast<int16_t>(number(0, 0xFFFF, "colour"));
        } else if (k == "border") {
            if (!hasTextRecord(o.type)) notFor();
            o.border = static_cast<int16_t>(number(-128, 127, "border thickness"));
        } else if (k == "value") {
            if (!hasValue(o.type)) notFor();
            o.value = static_cast<uint32_t>(number(0, 0xFFFFFFFFll, "value"));
        } else if (k == "bitmap") {
            if (o.type != 23 && o.type != 31) notFor();
            o.bitmap = bitmap(a);
        } else if (k == "mask") {
            if (o.type != 31) notFor();
            o.mask = bitmap(a);
        } else if (k == "char") {
            if (o.type != 31) notFor();
            o.character = static_cast<int16_t>(number(0, 255, "character"));
        }
    }

    // Reads names joined by '|' and combines their bits: selectable | default gives 0x0001 |
    // 0x0002 = 0x0003. A name must follow each bar, and a repeated name changes nothing.
    template <size_t N>
    unsigned nameSet(const Name (&table)[N], const char *what) {
        unsigned bits = 0;
        for (;;) {
            const Token &t = peek();
            if (t.kind != Tok::Word) stop(t, std::string("expected a ") + what + ", found " + describe(t));
            int code = lookup(table, t.text);
            if (code < 0) stop(t, std::string("unknown ") + what + " '" + t.text + "' (one of: " + nameList(table) + ")");
            take();
            bits |= static_cast<unsigned>(code);
            if (peek().kind != Tok::Bar) return bits;
            take();
        }
    }

    // Rows of '#' (set) and '.' (clear), one string per row.
    Bitmap bitmap(const Token &a) {
        if (peek().kind != Tok::String) stop(peek(), "expected the rows of the picture, found " + describe(peek()));
        std::vector<std::string> rows;
        int line = peek().line;
        while (peek().kind == Tok::String) rows.push_back(take().text);
        // In a picture adjacent strings are separate rows, unlike in strings(), which joins them.
        // At least one row exists here, so rows[0] is valid.
        size_t width = rows[0].size();
        for (auto &r : rows) {
            if (r.size() != width) stop(a, "the rows of a picture must all have the same length");
            if (r.find_first_not_of("#.") != std::string::npos)
                stop(a, "a picture row holds only '#' (set) and '.' (clear)");
        }
        if (width == 0) stop(a, "a picture row is empty");
        Bitmap b;
        // Rounds the width up to whole 16-bit words, in bytes: 16 pixels give 31 / 16 * 2 = 2, 17
        // give 32 / 16 * 2 = 4.
        b.widthBytes = static_cast<int>((width + 15) / 16 * 2);
        b.height = static_cast<int>(rows.size());
        if (b.widthBytes > 32767 || b.height > 32767) {
            report(line, "the picture is too large");
            b.height = 0;
            return b;
        }
        b.rows.assign(static_cast<size_t>(b.widthBytes) * rows.size(), 0);
        // Pixel x lies in byte x / 8 of its row, counted from the high bit: x = 10 sets 0x80 >> 2
        // = 0x20 in byte 1. Padding bits stay 0 from the assign above.
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < width; ++x)
                if (rows[y][x] == '#') b.rows[y * b.widthBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        return b;
    }

    // A menu: titles with their drop-downs, laid out as the layer expects a
    // menu tree (root, bar, active area, titles, then the box of drop-downs).
    struct MenuItem {
        Where where;
        std::string text;
        bool separator = false;
        // Stored as the object's ext value; 0 when no mask was written.
        uint8_t mask = 0;
        int expected = -1;
        std::string name;
    };
    struct MenuTitle {
        MenuItem title;
        std::vector<MenuItem> items;
    };

    // A command item may be named for the code: "name cmdSave".
    void menuOptions(MenuItem &m, bool command) {
        std::set<std::string> seen;
        // The options come in any order, each at most once. The first other token ends the loop
        // and is left for the caller.
        while (isWord("mask") || isWord("id") || isWord("name")) {
            const Token &a = take();
            if (!seen.insert(a.text).second) stop(a, "'" + a.text + "' given twice");
            if (a.text == "mask") {
                m.mask = static_cast<uint8_t>(number(1, 255, "mask"));
            } else if (a.text == "id") {
                m.expected = static_cast<int>(number(0, 32767, "object number"));
            } else {
                if (!command) stop(a, "only an item is a command and takes a name");
                const Token &n = peek();
                if (n.kind != Tok::Word) stop(n, "expected the command's name, found " + describe(n));
                m.name = take().text;
            }
        }
    }

    // Works in two passes: the source is first read into titles, then the tree is built from them,
    // because box widths and heights need the texts and item counts in full. The menu's closing
    // brace stays unread for block() to take.
    Object menu(const Token &head) {
        std::vector<MenuTitle> titles;
        while (peek().kind != Tok::RBrace) {
            const Token &t = peek();
            if (!isWord("title")) stop(t, "expected 'title' or '}', found " + describe(t));
            take();
            MenuTitle mt;
            mt.title.where = at(t);
            mt.title.text = strings("the title's text");
            menuOptions(mt.title, false);
            expect(Tok::LBrace, "'{'");
            while (peek().kind != Tok::RBrace) {
                const Token &i = peek();
                MenuItem item;
                item.where = at(i);
                if (isWord("item")) {
                    take();
                    item.text = strings("the item's text");
                    if (!item.text.empty() && item.text[0] == '-')
                        stop(i, "an item text beginning with '-' is a separator (write: separator)");
                    if (item.text.size() > 79) stop(i, "an item text holds at most 79 characters");
                } else if (isWord("separator")) {
                    take();
                    item.separator = true;
                } else {
                    stop(i, "expected 'item', 'separator' or '}', found " + describe(i));
                }
                menuOptions(item, !item.separator);
                mt.items.push_back(std::move(item));
            }
            take();
            if (mt.title.text.size() > 79) stop(t, "a title holds at most 79 characters");
            titles.push_back(std::move(mt));
        }
        if (titles.size() < 2)
            stop(head, "a menu needs at least two titles: the first is not shown, the last is the window menu");
        if (titles.size() > 200) stop(head, "a menu holds at most 200 titles");

        // Sizes are whole cells and limited to 255, since cellValue() would wrap 256 to 0. y is
        // not limited here, so callers must pass at most 255, as they do.
        auto box = [&](uint8_t type, const Where &where, int x, int y, int w, int h) {
            Object o;
            o.where = where;
            o.type = type;
            o.x = cellValue(std::min(x, 255), 0);
            o.y = cellValue(y, 0);
            o.w = cellValue(std::min(w, 255), 0);
            o.h = cellValue(std::min(h, 255), 0);
            return o;
        };
        Where where = at(head);
        Object root = box(25, where, 0, 0, 80, 25);
        Object bar = box(20, where, 0, 0, 80, 1);
        bar.value = 0x00001100;
        int titlesWidth = 0;
        for (auto &mt : titles) titlesWidth += static_cast<int>(mt.title.text.size());
        Object active = box(25, where, 2, 0, titlesWidth, 1);
        int x = 0;
        std::vector<int> titleX;
        for (auto &mt : titles) {
            int w = static_cast<int>(mt.title.text.size());
            Object t = box(32, mt.title.where, x, 0, w, 1);
            t.text = mt.title.text;
            t.ext = mt.title.mask;
            t.expectedNumber = mt.title.expected;
            titleX.push_back(x);
            x += w;
            active.children.push_back(std::move(t));
        }
        // Starts at 1 so that the box holding the drop-downs has a height even when no title has
        // items.
        size_t deepest = 1;
        for (auto &mt : titles) deepest = std::max(deepest, mt.items.size());
        Object screen = box(25, where, 0, 1, 80, static_cast<int>(std::min<size_t>(deepest, 255)));
        for (size_t k = 0; k < titles.size(); ++k) {
            auto &mt = titles[k];
            // Separators have no text of their own and do not count for the width; they are filled
            // with dashes to the final width below. Starting at 1 keeps an empty drop-down from
            // having no width.
            size_t width = 1;
            for (auto &it : mt.items)
                if (!it.separator) width = std::max(width, it.text.size());
            int w = static_cast<int>(width);
            // The drop-down starts under its title: titles are placed from the active area's left
            // edge, which is at column 2, while drop-downs are placed from column 0. A title at 6
            // gets its drop-down at 8.
            Object drop = box(20, mt.title.where, 2 + titleX[k], 0, w, static_cast<int>(std::min<size_t>(mt.items.size(), 255)));
            drop.value = 0x00FF1100;
            for (size_t i = 0; i < mt.items.size(); ++i) {
                auto &it = mt.items[i];
                Object o = box(28, it.where, 0, static_cast<int>(std::min<size_t>(i, 255)), w, 1);
                // A separator becomes an ordinary string object and takes an object number like an
                // item, so adding one shifts the numbers of the commands after it.
                if (it.separator) {
                    o.text = std::string(width, '-');
                    o.state = kStateDisabled;
                } else {
                    o.text = it.text;
                }
                o.ext = it.mask;
                o.expectedNumber = it.expected;
                o.commandName = it.name;
                drop.children.push_back(std::move(o));
            }
            screen.children.push_back(std::move(drop));
        }
        // The order of these pushes fixes the object numbers: root 0, bar 1, active area 2, titles
        // from 3, then the box of drop-downs. With two titles that box is 5, the first drop-down 6
        // and its first item 7. A parent is moved only after its children are in place, since
        // push_back stores the object as it is then.
        bar.children.push_back(std::move(active));
        root.children.push_back(std::move(bar));
        root.children.push_back(std::move(screen));
        return root;
    }
};

}  // namespace

// The source is split into tokens completely before parsing, so an error in the lexer leaves the
// library untouched by this source, and only that one error is recorded. Failure shows only in
// errors: nothing is returned.
void parseSource(const std::string &file, const std::string &text, Library &lib, std::vector<std::string> &errors) {
    std::vector<Token> tokens;
    int line = 0;
    std::string error;
    if (!tokenize(text, tokens, line, error)) {
        errors.push_back(file + ":" + std::to_string(line) + ": " + error);
        return;
    }
    Parser(file, std::move(tokens), lib, errors).run();
}

}  // namespace rsc
