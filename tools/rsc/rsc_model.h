#pragma once
// What the sources describe, before it is laid out in the library format.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rsc {

struct Where {
    std::string file;
    int line = 0;
};

struct StringDef {
    uint32_t id = 0;
    std::string bytes;
    Where where;
    std::string name;  // the name code knows the id by; empty when it has none
    bool alert = false;
};

// A picture as byte rows, the leftmost pixel in the high bit; rows are padded
// to whole 16-bit words.
struct Bitmap {
    int widthBytes = 0;
    int height = 0;
    std::vector<uint8_t> rows;
};

struct Object {
    Where where;
    uint8_t type = 0;
    uint8_t ext = 0;
    uint16_t flags = 0;
    uint16_t state = 0;
    std::string text;  // button, string, title; text records; icon label
    std::string templateText;
    std::string validation;
    int16_t font = 3;
    int16_t justification = 0;
    int16_t color = 0;
    int16_t border = 0;
    uint32_t value = 0;
    Bitmap bitmap;
    Bitmap mask;
    int16_t character = 0;
    uint16_t x = 0, y = 0, w = 0, h = 0;  // cell encoding: cells low byte, pixels high byte
    int expectedNumber = -1;  // "id N": the object number the author expects
    std::string commandName;  // a menu item's "name N": the name code knows its command by
    std::vector<Object> children;
};

struct Tree {
    Where where;
    Object root;
};

struct Block {
    std::string name;
    Where where;
    std::vector<Tree> trees;
};

// A named menu item: its command is its object number.
struct CommandDef {
    std::string name;
    int number = 0;
    std::string text;
};

struct Library {
    std::map<uint32_t, StringDef> strings;
    std::map<std::string, uint32_t> names;  // each name stands for one id
    std::vector<CommandDef> commands;       // each name stands for one command
    std::vector<Block> blocks;
};

// Types whose spec is a text-object record, a plain text, or a stored value.
inline bool hasTextRecord(uint8_t type) { return type == 21 || type == 22 || type == 29 || type == 30; }
inline bool hasPlainText(uint8_t type) { return type == 26 || type == 28 || type == 32; }
inline bool hasValue(uint8_t type) { return type == 20 || type == 25 || type == 27; }

// Encodes cells and a signed pixel offset as the library stores a box value.
inline uint16_t cellValue(int cells, int pixels) {
    return static_cast<uint16_t>((cells & 0xFF) | ((pixels & 0xFF) << 8));
}

}  // namespace rsc
