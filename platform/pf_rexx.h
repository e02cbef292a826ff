#pragma once
// The REXX interpreter: external functions under one dispatcher, the system
// exit for the macro's input and output, and running a macro file.
#include <string>
#include <vector>

// Answers a call of a registered function: 0 with *result set, or 40 for a bad call.
using PfRexxDispatch = int (*)(const std::string &name, const std::vector<std::string> &args, std::string *result);
bool pfRexxRegisterFunction(const std::string &name, PfRexxDispatch dispatch);
void pfRexxDeregisterFunction(const std::string &name);

// Input and output of the running macro. A read answers false when it leaves
// the line to the interpreter's own input.
struct PfRexxIo {
    void (*say)(const std::string &line) = nullptr;
    void (*trace)(const std::string &line) = nullptr;
    bool (*pull)(std::string *line) = nullptr;
};

// Runs a macro file with one argument through the exit of that name. Returns
// the interpreter's start result (0 when the macro ran) and the macro's result text.
int pfRexxRun(const std::string &fileName, const std::string &argument, const std::string &exitName,
              const PfRexxIo &io, std::string *returned);
