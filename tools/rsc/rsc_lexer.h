#pragma once
// Tokens of the resource source language.
#include <cstdint>
#include <string>
#include <vector>

namespace rsc {

enum class Tok { Word, Number, Cell, String, LBrace, RBrace, Bar, End };

struct Token {
    Tok kind = Tok::End;
    int line = 0;
    std::string text;   // Word: the word; String: the bytes in the library's character set
    int64_t number = 0; // Number: the value; Cell: the cell count
    int64_t pixels = 0; // Cell: the signed pixel offset
};

// Splits a source into tokens. Returns false with "line: message" in `error`.
bool tokenize(const std::string &text, std::vector<Token> &tokens, int &errorLine, std::string &error);

}  // namespace rsc
